// A window's own shared images, on an X connection of their own: the one presentation path of
// the saver and the hack. The screen draws straight into a shared segment, and a frame goes to
// the server as small requests that it reads the pixels for itself, with no wait: the server
// reports when it has read them, and only the next frame that writes the same segment waits for
// that report if it has not come yet.
//
// Further images take frames drawn ahead. Their puts go out at once, each held back by the server
// until the server's own clock reaches the frame's tick (the synchronisation extension's
// server-time counter), so that the program need not wake for them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"
#include "platform/x11/server_time.h"
#include "platform/x11/shm.h"

namespace x11 {

// Whether a window of this visual and depth holds pixels as the game's screen does: one 32-bit
// word a pixel, 0x00RRGGBB.
bool ScreenVisual(const Visual& visual, int depth);

// Fewer, larger puts: each request costs the server about as much as copying some hundreds of
// pixels, so a rectangle goes into an earlier one of the list where their union covers at most
// slack pixels more than the two do. One pass, in the list's order (the drawing layer's changes
// come row by row); what is merged may overlap the rest, which costs only a second copy.
void MergeNearby(std::vector<gdi::Rect>& areas, long long slack);

class SharedPresenter {
 public:
  // The window's image, and up to five for frames drawn ahead (1 on).
  static constexpr int Main = 0, MaxImages = 6;
  // What the images ahead may take together: five at 1920 x 1080, two at 3840 x 2160.
  static constexpr long long AheadBytes = 64LL << 20;

  // How many images ahead a screen of width x height gets.
  static int ImagesAheadFor(int width, int height);

  SharedPresenter() = default;
  SharedPresenter(const SharedPresenter&) = delete;
  SharedPresenter& operator=(const SharedPresenter&) = delete;
  ~SharedPresenter() { Close(!Holding()); }

  // A width x height image for the window (which display already knows), laid out as the
  // screen's pixels (0x00RRGGBB, rows packed), and where the server allows, the images ahead; they
  // land at (x, y) of the window. False when the window's visual holds pixels another way, or the
  // system or the server refuses shared memory: the caller presents otherwise.
  bool Open(Display* display, Window window, int width, int height, int x = 0, int y = 0);
  // Detaches the segments; call while the display is still open. Nothing to do when not open.
  // With wait false nothing waits for the server (see Holding), and the connection stays open:
  // for a process about to end.
  void Close(bool wait = true);
  bool IsOpen() const { return images_[Main].shared.image != nullptr; }
  // The images ahead, with puts held back for their tick; 0 for none.
  int ImagesAhead() const { return ahead_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  std::uint32_t* Pixels(int image = Main) const;
  // Puts rectangles of an image on the window, with a report when the server has read them.
  // Buffered: the next flush sends them. None puts nothing.
  void Put(const gdi::Rect& area, int image = Main) { Put(&area, 1, image); }
  void Put(const std::vector<gdi::Rect>& areas, int image = Main) {
    Put(areas.data(), static_cast<int>(areas.size()), image);
  }
  void Put(const gdi::Rect* areas, int count, int image);
  // Puts rectangles of an image ahead once the server's clock reaches tick. Every later request
  // waits behind them in the server. No report: the next put of the first image tells that the
  // server is done with it. None puts nothing and holds nothing back.
  void PutAt(const std::vector<gdi::Rect>& areas, int image, std::uint32_t tick);
  // Sends what is buffered, and takes in the reports that have come.
  void Flush();
  // Returns once the server has read the image for its last put; costs nothing when its report,
  // or any later answer, has been read already.
  void WaitUntilRead(int image = Main);
  // Whether a put held back may still be waiting in the server, so that a round trip now would
  // wait for its tick. Reads what has come, without waiting; what has not come counts as waiting.
  bool Holding();
  // Returns once the server has shown every frame held back.
  void WaitUntilShown();

 private:
  struct Image {
    SharedImage shared;
    unsigned long lastPut = 0;  // the request number of the last put the server may still read for
    bool reading = false;
  };
  void OpenAhead(Visual* visual, int depth, int width, int height);
  // False when nothing of the areas lies on the image.
  bool PutAreas(Image& image, const gdi::Rect* areas, int count, bool report);
  bool Read(const Image& image) const;
  void Drain();

  Display* display_ = nullptr;
  Window window_ = 0;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  GC gc_ = nullptr;
  Image images_[MaxImages];
  std::vector<gdi::Rect> merged_;
  int ahead_ = 0;
  ServerClock serverClock_;
};

}  // namespace x11
