// The scaled copies against a plain scaler that works pixel by pixel, and the copies of only what
// changed into images taken by turns: each image, whichever frame it last held, ends up as a
// whole copy of the frame just drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/pixels/pixels.h"

namespace {

using pixels::Image;
using pixels::Layout;
using pixels::PixelFormat;

constexpr std::uint8_t Untouched = 0xAB;

struct Canvas {
  std::vector<std::uint8_t> bytes;
  Image image;
  Canvas(int width, int height, PixelFormat format, int padding = 0, bool cold = false) {
    image = {nullptr, width, height, width * format.bytesPerPixel + padding, format, cold};
    bytes.assign(static_cast<std::size_t>(image.stride) * height, Untouched);
    image.data = bytes.data();
  }
};

std::uint32_t Channel(std::uint32_t rgb, int from, std::uint32_t mask) {
  int shift = 0, bits = 0;
  for (int b = 0; b < 32; ++b) {
    if ((mask >> b & 1) == 0) continue;
    if (bits == 0) shift = b;
    ++bits;
  }
  const std::uint32_t v = (rgb >> from) & 0xFF;
  return ((bits >= 8 ? v << (bits - 8) : v >> (8 - bits)) << shift) & mask;
}

std::uint32_t Converted(std::uint32_t rgb, const PixelFormat& f) {
  return Channel(rgb, 16, f.redMask) | Channel(rgb, 8, f.greenMask) | Channel(rgb, 0, f.blueMask) |
         f.alphaMask;
}

// Game column or row of window column or row w (counted from the layout's corner), or -1.
int GameOf(const Layout& l, int w) {
  if (w < 0) return -1;
  return l.oneAndAHalf ? w / 3 * 2 + (w % 3 == 2 ? 1 : 0) : w / l.zoom;
}

// The plain scaler: every window pixel whose game pixel lies in the area (at one and a half, the
// area out to even edges) takes that pixel; nothing else is touched. Returns what it covered.
gdi::Rect PlainCopy(const std::vector<std::uint32_t>& game, const Layout& l, gdi::Rect area,
                    Canvas& c) {
  if (l.oneAndAHalf) area = {area.left & ~1, area.top & ~1, (area.right + 1) & ~1, (area.bottom + 1) & ~1};
  area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, l.gameWidth),
          std::min(area.bottom, l.gameHeight)};
  gdi::Rect covered{c.image.width, c.image.height, 0, 0};
  const int bpp = c.image.format.bytesPerPixel;
  for (int y = 0; y < c.image.height; ++y) {
    const int gy = GameOf(l, y - l.top);
    if (gy < area.top || gy >= area.bottom) continue;
    for (int x = 0; x < c.image.width; ++x) {
      const int gx = GameOf(l, x - l.left);
      if (gx < area.left || gx >= area.right) continue;
      const std::uint32_t v = Converted(game[static_cast<std::size_t>(gy) * l.gameWidth + gx],
                                        c.image.format);
      std::memcpy(c.bytes.data() + static_cast<std::ptrdiff_t>(y) * c.image.stride + x * bpp, &v,
                  static_cast<std::size_t>(bpp));  // little-endian: the low bytes for 2
      covered = {std::min(covered.left, x), std::min(covered.top, y), std::max(covered.right, x + 1),
                 std::max(covered.bottom, y + 1)};
    }
  }
  return covered.right > covered.left ? covered : gdi::Rect{0, 0, 0, 0};
}

std::string Describe(gdi::Rect r) {
  std::ostringstream s;
  s << '{' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '}';
  return s.str();
}

std::vector<std::uint32_t> Noise(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> game(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& p : game) p = random() & 0xFFFFFF;
  return game;
}

Layout Moved(Layout l, int left, int top) {
  l.left = left;
  l.top = top;
  return l;
}

TEST(ScaledCopy, WritesWhatAPlainScalerWrites) {
  const PixelFormat native{};
  const PixelFormat rgb565{2, 0xF800, 0x07E0, 0x001F};
  const PixelFormat bgr{4, 0x0000FF, 0x00FF00, 0xFF0000};
  const PixelFormat argb{4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
  struct Case {
    const char* what;
    int width, height;  // the image's
    Layout layout;
    PixelFormat format;
    int padding;  // bytes after each row; not a multiple of 4 leaves rows unaligned
  };
  const Case cases[] = {
      {"actual size", 300, 40, pixels::LayoutFor(300, 40, 1), native, 0},
      {"actual size, off the corner", 300, 40, Layout{1, 290, 37, 7, 2}, native, 12},
      {"twice, centred", 301, 41, pixels::LayoutFor(301, 41, 2), native, 0},
      {"three times", 305, 40, pixels::LayoutFor(305, 40, 3), native, 4},
      {"five times", 333, 47, pixels::LayoutFor(333, 47, 5), native, 0},
      {"one and a half", 301, 43, pixels::OneAndAHalfLayout(301, 43), native, 0},
      {"one and a half, rows unaligned", 301, 43, pixels::OneAndAHalfLayout(301, 43), native, 2},
      {"three times, cut by the left and top edges", 300, 40,
       Moved(pixels::LayoutFor(300, 40, 3), -7, -4), native, 0},
      {"one and a half, cut mid-block on every edge", 300, 40,
       Moved(pixels::OneAndAHalfLayout(320, 50), -4, -2), native, 0},
      {"twice, past the right and bottom edges", 300, 40,
       Moved(pixels::LayoutFor(300, 40, 2), 9, 3), native, 0},
      {"16-bit, one and a half", 301, 43, pixels::OneAndAHalfLayout(301, 43), rgb565, 0},
      {"16-bit, three times", 300, 40, pixels::LayoutFor(300, 40, 3), rgb565, 2},
      {"channels swapped, twice", 300, 40, pixels::LayoutFor(300, 40, 2), bgr, 0},
      {"alpha, one and a half", 300, 40, pixels::OneAndAHalfLayout(300, 40), argb, 0},
  };
  for (const Case& c : cases) {
    const Layout& l = c.layout;
    const std::vector<std::uint32_t> game = Noise(l.gameWidth, l.gameHeight, 5);
    const gdi::Rect areas[] = {
        {0, 0, l.gameWidth, l.gameHeight},
        {3, 1, l.gameWidth - 5, l.gameHeight - 3},  // odd edges
        {l.gameWidth / 2, 5, l.gameWidth / 2 + 1, 6},  // a single pixel
        {-9, -9, 17, 9},                               // partly off the game
        {l.gameWidth - 3, l.gameHeight - 1, l.gameWidth + 40, l.gameHeight + 40},
        {l.gameWidth, 0, l.gameWidth + 5, 5},  // wholly off it
    };
    // Cold images take the stores around the cache on long rows.
    for (const bool cold : {false, true}) {
      for (const gdi::Rect& area : areas) {
        SCOPED_TRACE(testing::Message() << c.what << (cold ? ", cold" : "") << ", area "
                                        << Describe(area));
        Canvas got(c.width, c.height, c.format, c.padding, cold);
        Canvas want(c.width, c.height, c.format, c.padding);
        const gdi::Rect r = pixels::CopyScaled(game.data(), l, area, got.image);
        const gdi::Rect covered = PlainCopy(game, l, area, want);
        EXPECT_EQ(Describe(r), Describe(covered));
        ASSERT_TRUE(got.bytes == want.bytes);
      }
    }
  }
}

// A game screen of the layout's size drawn with boxes that move, appear and vanish, copied frame
// by frame into images by turns, only what each image missed.
struct ByTurns {
  Layout layout;
  int width, height;
  gdi::Window screen;
  gdi::Dc dc;
  gdi::Obj black = gdi::GetStockObject(gdi::BlackBrush);
  std::vector<gdi::Obj> brushes;
  ByTurns(const Layout& l, int w, int h)
      : layout(l), width(w), height(h), screen(gdi::CreateScreen(l.gameWidth, l.gameHeight)),
        dc(gdi::GetDC(screen)) {
    for (std::uint32_t k = 0; k < 5; ++k)
      brushes.push_back(gdi::CreateSolidBrush(gdi::Rgb(40 + 50 * k, 200 - 30 * k, 7 * k)));
  }
  ~ByTurns() {
    for (gdi::Obj b : brushes) gdi::DeleteObject(b);
    gdi::ReleaseDC(screen, dc);
    gdi::DestroyScreen(screen);
  }
  void Draw(int frame) {
    const gdi::Rect all{0, 0, layout.gameWidth, layout.gameHeight};
    gdi::FillRect(dc, &all, black);
    std::mt19937 random(static_cast<std::uint32_t>(frame));
    // A box sliding right, one that shows on every fourth frame only, and a few anywhere.
    const gdi::Rect slide{5 + 3 * frame, 7, 30 + 3 * frame, 20};
    gdi::FillRect(dc, &slide, brushes[0]);
    if (frame % 4 == 0) {
      const gdi::Rect blink{layout.gameWidth / 2, layout.gameHeight / 2, layout.gameWidth / 2 + 21,
                            layout.gameHeight / 2 + 5};
      gdi::FillRect(dc, &blink, brushes[1]);
    }
    for (int k = 0; k < 3; ++k) {
      const int x = static_cast<int>(random() % static_cast<std::uint32_t>(layout.gameWidth));
      const int y = static_cast<int>(random() % static_cast<std::uint32_t>(layout.gameHeight));
      const gdi::Rect box{x, y, x + 1 + static_cast<int>(random() % 70), y + 1 + static_cast<int>(random() % 9)};
      gdi::FillRect(dc, &box, brushes[static_cast<std::size_t>(2 + k)]);
    }
  }
  std::vector<std::uint32_t> Pixels() const {
    const std::uint32_t* p = gdi::ScreenPixels(screen);
    return {p, p + static_cast<std::size_t>(layout.gameWidth) * layout.gameHeight};
  }
};

TEST(ScaledCopy, ImagesByTurnsEachGetWhatTheyMissed) {
  struct Case {
    const char* what;
    int width, height;
    Layout layout;
  };
  const Case cases[] = {
      {"actual size", 260, 90, pixels::LayoutFor(260, 90, 1)},
      {"one and a half", 390, 135, pixels::OneAndAHalfLayout(391, 136)},
      {"three times", 600, 150, pixels::LayoutFor(601, 152, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByTurns game(c.layout, c.width, c.height);
    constexpr int Images = 3;
    std::vector<Canvas> images;
    for (int i = 0; i < Images; ++i) images.emplace_back(c.width, c.height, PixelFormat{}, 0, true);
    for (Canvas& image : images) pixels::ClearImage(image.image);
    Canvas window(c.width, c.height, PixelFormat{});
    pixels::ClearImage(window.image);
    pixels::MissedChanges missed;
    missed.Reset(Images, c.layout.gameWidth, c.layout.gameHeight);
    const gdi::Rect all{0, 0, c.layout.gameWidth, c.layout.gameHeight};
    std::vector<gdi::Rect> changes, toCopy, shown;
    for (int frame = 0; frame < 16; ++frame) {
      SCOPED_TRACE(frame);
      game.Draw(frame);
      gdi::TakeScreenChanges(game.screen, all, changes);
      missed.Add(changes);
      Canvas& image = images[static_cast<std::size_t>(frame % Images)];
      missed.Take(frame % Images, toCopy);
      pixels::CopyChanges(gdi::ScreenPixels(game.screen), c.layout, toCopy, image.image, shown);
      // The window is given only the rectangles shown.
      for (const gdi::Rect& r : shown) {
        for (int y = r.top; y < r.bottom; ++y)
          std::memcpy(window.bytes.data() + y * window.image.stride + r.left * 4,
                      image.bytes.data() + y * image.image.stride + r.left * 4,
                      static_cast<std::size_t>(r.right - r.left) * 4);
      }
      Canvas whole(c.width, c.height, PixelFormat{});
      pixels::ClearImage(whole.image);
      PlainCopy(game.Pixels(), c.layout, all, whole);
      ASSERT_TRUE(image.bytes == whole.bytes) << "the image";
      ASSERT_TRUE(window.bytes == whole.bytes) << "the window";
      if (frame >= Images) {  // each image has had its first, whole frame
        std::size_t written = 0;
        for (const gdi::Rect& r : shown) written += static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top);
        EXPECT_LT(written, static_cast<std::size_t>(c.width) * c.height / 2)
            << "only what changed is copied";
      }
    }
  }
}

// What an image has missed is the union of what was added since it was last taken: the
// rectangles cover exactly that, apart, and a box gives one rectangle, not a row each.
TEST(MissedChanges, TakesTheUnionOfWhatWasAddedSince) {
  constexpr int Width = 150, Height = 40, Images = 2;
  pixels::MissedChanges missed;
  missed.Reset(Images, Width, Height);
  std::vector<gdi::Rect> out;
  for (int i = 0; i < Images; ++i) {
    missed.Take(i, out);
    ASSERT_EQ(out.size(), 1u) << "everything, after a reset";
    EXPECT_EQ(Describe(out[0]), Describe({0, 0, Width, Height}));
  }
  missed.Take(0, out);
  EXPECT_TRUE(out.empty()) << "nothing since";
  missed.Take(Images, out);
  EXPECT_TRUE(out.empty()) << "out of range";
  missed.Take(-1, out);
  EXPECT_TRUE(out.empty()) << "out of range";

  missed.Add({{60, 5, 70, 15}});
  missed.Take(0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Describe(out[0]), Describe({60, 5, 70, 15}));

  // Random rectangles, overlapping, across the 64-column words, off the screen, to its right edge.
  std::mt19937 random(3);
  std::vector<std::vector<char>> want(Images, std::vector<char>(Width * Height, 0));
  for (int y = 5; y < 15; ++y)
    for (int x = 60; x < 70; ++x) want[1][y * Width + x] = 1;  // image 1 has not taken that yet
  for (int frame = 0; frame < 40; ++frame) {
    std::vector<gdi::Rect> added;
    for (int k = 0, n = static_cast<int>(random() % 4); k < n; ++k) {
      const int x = static_cast<int>(random() % (Width + 20)) - 10;
      const int y = static_cast<int>(random() % (Height + 10)) - 5;
      added.push_back({x, y, x + 1 + static_cast<int>(random() % 90), y + 1 + static_cast<int>(random() % 12)});
    }
    if (frame == 7) added.push_back({Width - 1, 0, Width, Height});
    missed.Add(added);
    for (const gdi::Rect& r : added)
      for (auto& bits : want)
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, Height); ++y)
          for (int x = std::max(r.left, 0); x < std::min(r.right, Width); ++x) bits[y * Width + x] = 1;
    const int i = static_cast<int>(random() % Images);
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", image " << i);
    missed.Take(i, out);
    std::vector<char> got(Width * Height, 0);
    for (const gdi::Rect& r : out) {
      ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= Width && r.bottom <= Height &&
                  r.left < r.right && r.top < r.bottom)
          << Describe(r);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          ASSERT_EQ(got[y * Width + x], 0) << "overlap at " << x << "," << y;
          got[y * Width + x] = 1;
        }
    }
    ASSERT_TRUE(got == want[static_cast<std::size_t>(i)]);
    std::fill(want[static_cast<std::size_t>(i)].begin(), want[static_cast<std::size_t>(i)].end(), 0);
  }

  // An image left untaken for very long misses everything rather than an endless list.
  missed.Take(0, out);
  missed.Take(1, out);
  for (int frame = 0; frame < 20000; ++frame) missed.Add({{frame % Width, 3, frame % Width + 1, 4}});
  missed.Take(1, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Describe(out[0]), Describe({0, 0, Width, Height}));
}

}  // namespace

namespace {

// Whether any pixel of row y, columns [x0, x1), differs.
bool RowDiffers(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width,
                int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x)
    if (a[static_cast<std::size_t>(y) * width + x] != b[static_cast<std::size_t>(y) * width + x])
      return true;
  return false;
}

std::vector<std::string> Described(const std::vector<gdi::Rect>& rects) {
  std::vector<std::string> out;
  for (const gdi::Rect& r : rects) out.push_back(Describe(r));
  return out;
}

// A frame redrawn where little moved: a rectangle redrawn the same goes, and one that changed
// keeps its rows from the first that differs.
TEST(CutChanges, DropsWhatIsRedrawnTheSame) {
  constexpr int Width = 100, Height = 30;
  const std::vector<std::uint32_t> before = Noise(Width, Height, 9);
  struct Case {
    const char* what;
    std::vector<gdi::Rect> reported;
    std::vector<std::pair<int, int>> changed;  // pixels that differ now
    std::vector<gdi::Rect> want;
  };
  const Case cases[] = {
      {"redrawn the same", {{3, 2, 60, 9}}, {}, {}},
      {"one pixel, a rectangle redrawn the same beside it", {{0, 0, 32, 4}, {40, 10, 90, 20}},
       {{70, 15}}, {{40, 15, 90, 20}}},
      {"the first row", {{21, 5, 37, 8}}, {{36, 5}}, {{21, 5, 37, 8}}},
      {"the last row, at the rectangle's edge", {{21, 5, 37, 8}}, {{21, 7}}, {{21, 7, 37, 8}}},
      {"past the screen, clipped", {{90, 25, 140, 40}}, {{95, 28}}, {{90, 28, 100, 30}}},
      {"wholly off it", {{100, 0, 120, 10}, {-20, -5, 0, 40}}, {{0, 3}, {99, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> now = before;
    for (const auto& [x, y] : c.changed) now[static_cast<std::size_t>(y) * Width + x] ^= 0x010203;
    std::vector<gdi::Rect> out{{1, 2, 3, 4}};
    pixels::CutChanges(now.data(), before.data(), Width, Height, c.reported, out);
    EXPECT_EQ(Described(out), Described(c.want));
  }
}

// Random frames against a full pixel diff, the reported rectangles apart as the screen gives
// them, some off the screen or to its edge: every pixel that differs in one is in out, out lies
// in them, and each of its rectangles starts on a row that differs.
TEST(CutChanges, KeepsEveryPixelThatDiffers) {
  constexpr int Width = 150, Height = 60;
  std::mt19937 random(11);
  std::vector<std::uint32_t> before = Noise(Width, Height, 4);
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    std::vector<std::uint32_t> now = before;
    // Columns of random widths, each cut into rows of random heights.
    std::vector<gdi::Rect> reported;
    for (int x = -8; x < Width + 8;) {
      const int w = 1 + static_cast<int>(random() % 40);
      for (int y = -4; y < Height + 4;) {
        const int h = 1 + static_cast<int>(random() % 20);
        if (random() % 3 != 0) reported.push_back({x, y, x + w, y + h});
        y += h;
      }
      x += w;
    }
    // Changes in clusters, a few pixels, and some frames none at all.
    for (int k = 0, n = frame % 5 == 0 ? 0 : static_cast<int>(random() % 40); k < n; ++k) {
      const int x = static_cast<int>(random() % Width), y = static_cast<int>(random() % Height);
      const int w = 1 + static_cast<int>(random() % 5), h = 1 + static_cast<int>(random() % 4);
      for (int yy = y; yy < std::min(Height, y + h); ++yy)
        for (int xx = x; xx < std::min(Width, x + w); ++xx)
          now[static_cast<std::size_t>(yy) * Width + xx] = random() & 0xFFFFFF;
    }
    std::vector<gdi::Rect> out;
    pixels::CutChanges(now.data(), before.data(), Width, Height, reported, out);
    const auto inside = [](const gdi::Rect& r, int x, int y) {
      return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    };
    for (const gdi::Rect& r : out) {
      bool within = false;
      for (const gdi::Rect& c : reported)
        within = within || (c.left <= r.left && r.right <= c.right && c.top <= r.top &&
                            r.bottom <= c.bottom && r.left >= 0 && r.top >= 0 &&
                            r.right <= Width && r.bottom <= Height && r.left < r.right &&
                            r.top < r.bottom);
      ASSERT_TRUE(within) << Describe(r) << " is in no reported rectangle, or off the screen";
      EXPECT_TRUE(RowDiffers(before, now, Width, r.top, r.left, r.right))
          << Describe(r) << " starts on a row redrawn the same";
    }
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * Width + x;
        if (before[i] == now[i]) continue;
        bool isReported = false, kept = false;
        for (const gdi::Rect& c : reported) isReported = isReported || inside(c, x, y);
        for (const gdi::Rect& r : out) kept = kept || inside(r, x, y);
        ASSERT_TRUE(kept || !isReported) << "pixel " << x << "," << y << " differs and is not kept";
      }
    before = now;
  }
}

// The game's way of drawing a frame: a back buffer of the screen's size blackened, drawn on and
// copied onto the screen, which then draws straight into the memory it is on.
struct BackBuffered {
  gdi::Window screen;
  gdi::Dc screenDc, dc;
  gdi::Obj bitmap, old;
  gdi::Obj black = gdi::GetStockObject(gdi::BlackBrush);
  std::vector<gdi::Obj> brushes;
  int width, height;
  BackBuffered(int w, int h) : screen(gdi::CreateScreen(w, h)), width(w), height(h) {
    screenDc = gdi::GetDC(screen);
    dc = gdi::CreateCompatibleDC(screenDc);
    bitmap = gdi::CreateCompatibleBitmap(screenDc, w, h);
    old = gdi::SelectObject(dc, bitmap);
    for (std::uint32_t k = 0; k < 4; ++k)
      brushes.push_back(gdi::CreateSolidBrush(gdi::Rgb(60 + 60 * k, 250 - 50 * k, 30 * k)));
  }
  ~BackBuffered() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
    for (gdi::Obj b : brushes) gdi::DeleteObject(b);
    gdi::ReleaseDC(screen, screenDc);
    gdi::DestroyScreen(screen);
  }
  // A score drawn the same every frame, a box that moves, and a few random ones.
  void Draw(int frame) {
    const gdi::Rect all{0, 0, width, height};
    gdi::FillRect(dc, &all, black);
    const gdi::Rect score{4, 2, 60, 10};
    gdi::FillRect(dc, &score, brushes[0]);
    const gdi::Rect box{10 + 2 * frame, 20, 30 + 2 * frame, 31};
    gdi::FillRect(dc, &box, brushes[1]);
    std::mt19937 random(static_cast<std::uint32_t>(frame / 3));  // the same three frames running
    for (int k = 0; k < 3; ++k) {
      const int x = static_cast<int>(random() % static_cast<std::uint32_t>(width));
      const int y = static_cast<int>(random() % static_cast<std::uint32_t>(height));
      const gdi::Rect r{x, y, x + 1 + static_cast<int>(random() % 40), y + 1 + static_cast<int>(random() % 9)};
      gdi::FillRect(dc, &r, brushes[static_cast<std::size_t>(2 + k % 2)]);
    }
    gdi::BitBlt(screenDc, 0, 0, width, height, dc, 0, 0, gdi::SrcCopy);
  }
  std::vector<std::uint32_t> Pixels() const {
    const std::uint32_t* p = gdi::ScreenPixels(screen);
    return {p, p + static_cast<std::size_t>(width) * height};
  }
};

// Drawn by turns into two memories, the back buffer drawing straight into them: a copy of the
// last frame brought up to date with only the cut changes is the frame, and a paint that draws
// nothing leaves the screen on the last frame.
TEST(FramesByTurns, CutChangesBringTheFrameBeforeUpToThisOne) {
  constexpr int Width = 130, Height = 50;
  pixels::FramesByTurns frames;  // outlives the screen
  BackBuffered game(Width, Height);
  frames.Start(game.screen);
  std::vector<std::uint32_t> shown(static_cast<std::size_t>(Width) * Height, 0);
  std::vector<gdi::Rect> reported, cut;
  const gdi::Rect all{0, 0, Width, Height};
  std::size_t reportedPixels = 0, cutPixels = 0;
  for (int frame = 0; frame < 24; ++frame) {
    SCOPED_TRACE(frame);
    frames.BeforePaint();
    const bool drawn = frame % 5 != 4;
    if (drawn) {
      game.Draw(frame);
      gdi::TakeScreenChanges(game.screen, all, reported);
      frames.Cut(reported, cut);
    }
    frames.AfterPaint(drawn);
    const std::vector<std::uint32_t> now = game.Pixels();
    if (!drawn) {
      ASSERT_TRUE(now == shown) << "a paint without a frame leaves the last one";
      continue;
    }
    for (const gdi::Rect& r : cut)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
          shown[static_cast<std::size_t>(y) * Width + x] = now[static_cast<std::size_t>(y) * Width + x];
    ASSERT_TRUE(shown == now) << "the frame before with the cut changes is not this frame";
    if (frame >= 2) {
      EXPECT_TRUE(gdi::ScreenMemoryShared(game.screen)) << "the back buffer draws into the memories";
      for (const gdi::Rect& r : reported) reportedPixels += static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top);
      for (const gdi::Rect& r : cut) cutPixels += static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top);
    }
  }
  EXPECT_LT(cutPixels * 3, reportedPixels * 2) << "the score and the boxes that stay are cut";
  frames.Stop();
  EXPECT_TRUE(game.Pixels() == shown) << "back on its own memory with the last frame";
}

}  // namespace
