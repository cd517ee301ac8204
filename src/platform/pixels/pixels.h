// From the game's screen to a window's pixel layout: the layout of the game inside the window at
// a whole zoom or one and a half, and the copy that scales and converts rectangles of it. No X
// calls, so that it is tested on plain memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "gdi/gdi.h"

namespace pixels {

// How the game sits in a window: its screen is the window's size divided by the zoom, shown
// scaled up by it and centred, the few left-over pixels black.
struct Layout {
  int zoom = 1;
  int gameWidth = 0;
  int gameHeight = 0;
  int left = 0;  // where the game screen's top-left pixel lands in the window
  int top = 0;
  // One and a half instead (zoom 1): each 2 x 2 block of game pixels becomes 3 x 3 window pixels,
  // its even column and row shown twice. For screens where 2 does not fit the playfield (1080p).
  bool oneAndAHalf = false;
};

Layout LayoutFor(int windowWidth, int windowHeight, int zoom);
Layout OneAndAHalfLayout(int windowWidth, int windowHeight);

// Whether the playfield (at most 400 x 600) fits a window at one and a half.
bool OneAndAHalfFits(int windowWidth, int windowHeight);

// A zoom as a command line gives it: 1 to 32, or "auto" (0).
std::optional<int> ParseZoom(std::string_view text);
// The whole zoom to use in a window: the requested factor, cut down so that the game keeps at
// least one pixel each way; for auto (0), the largest factor at which the whole playfield fits,
// and at least 1.
int WholeZoom(int requested, int windowWidth, int windowHeight);
// The layout for a requested zoom: as WholeZoom, but auto takes one and a half where no whole
// zoom above 1 fits the playfield and that does (1080p).
Layout ChooseLayout(int requested, int windowWidth, int windowHeight);

// A true-colour pixel layout: 2 or 4 bytes a pixel in the machine's byte order, a mask per channel.
struct PixelFormat {
  int bytesPerPixel = 4;
  std::uint32_t redMask = 0xFF0000;
  std::uint32_t greenMask = 0x00FF00;
  std::uint32_t blueMask = 0x0000FF;
  // Bits set in every pixel: a window with an alpha channel (depth 32) shows pixels with alpha 0
  // transparent under a compositing manager.
  std::uint32_t alphaMask = 0;
};

// Whether the copy can write this layout.
bool Supported(const PixelFormat& format);

// A window-sized image to draw into.
struct Image {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes a row
  PixelFormat format;
  // Last written some frames back (one of several images taken by turns), so that the cache has
  // long let go of its lines: long rows are then written around the cache. Not for an image the
  // server reads as soon as it is put: it would then read from memory what the cache still held.
  bool cold = false;
};

// Whether the game's screen can be the image itself and draw straight into it: no zoom, the same
// size, and the screen's own pixels (0x00RRGGBB, rows packed).
bool SharesPixels(const Layout& layout, const Image& image);

// Copies the game screen's area (pixels 0x00RRGGBB, gameWidth a row) into the image, each pixel
// as a zoom x zoom block, and returns the rectangle of the image it covered (clipped to both).
gdi::Rect CopyScaled(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                     const Image& image);

// Which 16-column stretches of game row y may hold anything but black, as gdi::ScreenInk gives
// them: bit k of word k / 64 for columns [16k, 16k + 16); null: any of them may.
using InkRows = std::function<const std::uint64_t*(int y)>;

// As CopyScaled, but only the 16-column stretches of each row of the area that may hold ink now
// or did at the last copy this made: the rest were black then and are black now. Returns the
// rectangle of the image it wrote (empty when nothing). Zoomed by 2 or more, such a stretch is
// also compared with the last copy and left alone when it is the same. Without an ink record
// every stretch may have changed. A new layout, area or image, or Forget, makes the next copy
// whole.
class ChangedCopy {
 public:
  gdi::Rect Copy(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                 const Image& image, const InkRows& ink = nullptr);
  void Forget() { lastInk_.clear(); }

 private:
  std::vector<std::uint64_t> scratch_;
  std::vector<std::uint32_t> last_;  // zoomed by 2 or more: the area as last copied
  std::vector<std::uint64_t> lastInk_;  // the ink words of the area's rows at the last copy
  int inkWords_ = 0;
  gdi::Rect area_{0, 0, 0, 0};
  Layout layout_;
  const std::uint8_t* image_ = nullptr;
};

// Copies each of the game's changed rectangles (gdi::TakeScreenChanges gives them) as CopyScaled
// does, and puts the image rectangles they cover into `shown` (emptied first): what to put on
// the window. At one and a half, neighbouring rectangles widened to whole blocks may overlap.
void CopyChanges(const std::uint32_t* game, const Layout& layout,
                 const std::vector<gdi::Rect>& changes, const Image& image,
                 std::vector<gdi::Rect>& shown);

// A frame's changes (gdi::TakeScreenChanges gives them) cut down against the frame before, into
// out (emptied first): each rectangle clipped to the screen, without the rows at its top that
// are the same in both frames, and none where all are. Both frames are width x height pixels,
// rows packed. The record says where the game drew, and some of it is drawn the same every frame
// (the score, the gauges): a copy of out alone brings an image of the frame before up to this
// one. Comparing stops at a rectangle's first row that differs: cutting finer, to the 16-pixel
// stretches that differ, cost more to compare than it saved in the copies.
void CutChanges(const std::uint32_t* now, const std::uint32_t* before, int width, int height,
                const std::vector<gdi::Rect>& changes, std::vector<gdi::Rect>& out);

// The game's screen drawn by turns into two memories of its size, for a host that copies the
// frames into images of its own. The bitmap the game composes each frame in draws straight into
// the screen's memory (gdi::ShareScreenMemory), so that no frame is copied onto the screen, and
// the memory left holds the frame before, to cut the frame's changes down with.
class FramesByTurns {
 public:
  FramesByTurns() = default;
  FramesByTurns(const FramesByTurns&) = delete;
  FramesByTurns& operator=(const FramesByTurns&) = delete;
  // Puts a screen not yet on these memories on the first of them, with what it shows: before its
  // first frame, or just after its changes were taken. Until Stop or DestroyScreen, this must
  // outlive the screen.
  void Start(gdi::Window screen);
  // Back on memory of the screen's own, with what it shows.
  void Stop();
  // Around every paint of the game: before it, the screen goes onto the other memory; after it,
  // where it drew no frame, back onto the one with the last frame.
  void BeforePaint();
  void AfterPaint(bool drawn);
  // Within a paint that drew a frame, after its changes are taken: CutChanges against the frame
  // before. Not started, or outside a paint, out is the changes as they are.
  void Cut(const std::vector<gdi::Rect>& changes, std::vector<gdi::Rect>& out) const;

 private:
  gdi::Window screen_ = nullptr;
  std::vector<std::uint32_t> memory_[2];
  int on_ = 0;  // the memory the screen is on
  bool painting_ = false;
};

// What each of a host's images has missed, for a host that copies each frame into the next of
// several images: a frame's changes are missing from every image until that image is next taken.
class MissedChanges {
 public:
  // For `images` images of a game screen width x height, each missing all of it.
  void Reset(int images, int width, int height);
  // This frame's changes, now missing from every image. Clipped to the screen.
  void Add(const std::vector<gdi::Rect>& changes);
  // What the image has missed since it was last taken, as rectangles that do not overlap, into
  // out (emptied first); then it misses nothing. Out of range: nothing.
  void Take(int image, std::vector<gdi::Rect>& out);

 private:
  // Per image: the changes added since it was last taken, or all of the screen.
  struct Missed {
    std::vector<gdi::Rect> rects;
    bool all = true;
  };
  std::vector<Missed> images_;
  std::vector<std::uint64_t> bits_;  // while taking: a bit per game pixel, words_ a row
  std::vector<gdi::Rect> runs_;      // one row's, while taking
  std::vector<std::uint64_t> above_;  // while taking: the words of the row above
  int width_ = 0, height_ = 0, words_ = 0;
};

// The smallest rectangle of the game's area that holds every 16-column stretch that may hold
// ink (empty when none may); without an ink record, the whole area.
gdi::Rect InkBounds(gdi::Rect area, int gameWidth, const InkRows& ink);

// The image rectangle that the game's area covers under the layout (at one and a half, in whole
// blocks), clipped to width x height.
gdi::Rect ScaledArea(const Layout& layout, gdi::Rect area, int width, int height);

// The smallest rectangle holding both.
gdi::Rect Union(gdi::Rect a, gdi::Rect b);

// Copies width x height pixels (0x00RRGGBB, tightly packed) unscaled to (x, y) of the image, and
// returns the rectangle covered.
gdi::Rect CopyPlain(const std::uint32_t* pixels, int width, int height, int x, int y,
                    const Image& image);

// Fills the whole image with (opaque) black.
void ClearImage(const Image& image);

}  // namespace pixels
