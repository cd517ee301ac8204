#include "platform/pixels/pixels.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "gdi/software.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels {
namespace {

// The largest playfield the game lays out.
constexpr int PlayfieldWidth = 400;
constexpr int PlayfieldHeight = 600;

// One channel of 0x00RRGGBB (8 bits at `from`) placed in `mask`, keeping its top bits.
std::uint32_t Place(std::uint32_t rgb, int from, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  std::uint32_t v = (rgb >> from) & 0xFFu;
  v = bits >= 8 ? v << (bits - 8) : v >> (8 - bits);
  return (v << shift) & mask;
}

bool Contiguous(std::uint32_t mask) {
  if (mask == 0) return false;
  const std::uint32_t low = mask >> std::countr_zero(mask);
  return (low & (low + 1)) == 0;
}

bool Native(const PixelFormat& f) {
  return f.bytesPerPixel == 4 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 &&
         f.blueMask == 0xFF && f.alphaMask == 0;
}

std::uint32_t Convert(std::uint32_t rgb, const PixelFormat& f) {
  return Place(rgb, 16, f.redMask) | Place(rgb, 8, f.greenMask) | Place(rgb, 0, f.blueMask) |
         f.alphaMask;
}

void Store(std::uint8_t* at, std::uint32_t pixel, int bytesPerPixel) {
  if (bytesPerPixel == 4) {
    std::memcpy(at, &pixel, 4);
  } else {
    const auto v = static_cast<std::uint16_t>(pixel);
    std::memcpy(at, &v, 2);
  }
}

gdi::Rect Intersect(gdi::Rect a, gdi::Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool Empty(gdi::Rect r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

Layout LayoutFor(int windowWidth, int windowHeight, int zoom) {
  Layout l;
  l.zoom = std::max(1, zoom);
  l.gameWidth = std::max(1, windowWidth / l.zoom);
  l.gameHeight = std::max(1, windowHeight / l.zoom);
  l.left = (windowWidth - l.gameWidth * l.zoom) / 2;
  l.top = (windowHeight - l.gameHeight * l.zoom) / 2;
  return l;
}

Layout OneAndAHalfLayout(int windowWidth, int windowHeight) {
  Layout l;
  l.oneAndAHalf = true;
  // Even, so that every block is whole.
  l.gameWidth = std::max(2, windowWidth * 2 / 3 / 2 * 2);
  l.gameHeight = std::max(2, windowHeight * 2 / 3 / 2 * 2);
  l.left = (windowWidth - l.gameWidth * 3 / 2) / 2;
  l.top = (windowHeight - l.gameHeight * 3 / 2) / 2;
  return l;
}

bool OneAndAHalfFits(int windowWidth, int windowHeight) {
  return 2 * windowWidth >= 3 * PlayfieldWidth && 2 * windowHeight >= 3 * PlayfieldHeight;
}

std::optional<int> ParseZoom(std::string_view text) {
  constexpr int MaxZoom = 32;
  if (text == "auto") return 0;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxZoom) {
    return std::nullopt;
  }
  return value;
}

int WholeZoom(int requested, int width, int height) {
  if (width < 1 || height < 1) return 1;
  if (requested == 0) {
    return std::max(1, std::min(width / PlayfieldWidth, height / PlayfieldHeight));
  }
  return std::max(1, std::min({requested, width, height}));
}

Layout ChooseLayout(int requested, int width, int height) {
  const int whole = WholeZoom(requested, width, height);
  if (requested == 0 && whole == 1 && OneAndAHalfFits(width, height))
    return OneAndAHalfLayout(width, height);
  return LayoutFor(width, height, whole);
}

bool Supported(const PixelFormat& f) {
  if (f.bytesPerPixel != 2 && f.bytesPerPixel != 4) return false;
  const std::uint64_t limit = f.bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  return Contiguous(f.redMask) && Contiguous(f.greenMask) && Contiguous(f.blueMask) &&
         (f.redMask | f.greenMask | f.blueMask | f.alphaMask) <= limit &&
         (f.redMask & f.greenMask) == 0 && (f.redMask & f.blueMask) == 0 &&
         (f.greenMask & f.blueMask) == 0 &&
         (f.alphaMask & (f.redMask | f.greenMask | f.blueMask)) == 0;
}

bool SharesPixels(const Layout& l, const Image& image) {
  return image.data != nullptr && l.zoom == 1 && !l.oneAndAHalf && l.left == 0 && l.top == 0 &&
         l.gameWidth == image.width && l.gameHeight == image.height && Native(image.format) &&
         image.stride == image.width * 4 &&
         reinterpret_cast<std::uintptr_t>(image.data) % alignof(std::uint32_t) == 0;
}

namespace {

// Window column or row of game column or row g at one and a half: blocks of two give three.
int Half(int g) { return g / 2 * 3 + (g & 1) * 2; }

// Game column or row of window column or row w, counted from the layout's corner.
int GameOf(const Layout& l, int w) {
  return l.oneAndAHalf ? w / 3 * 2 + (w % 3 == 2 ? 1 : 0) : w / l.zoom;
}

// The image rectangle a copy of the game's area writes: at one and a half, the area out to whole
// blocks first. Clipped to the image; empty when nothing.
gdi::Rect Covered(const Layout& layout, gdi::Rect area, const Image& image) {
  gdi::Rect src = Intersect(area, {0, 0, layout.gameWidth, layout.gameHeight});
  if (Empty(src)) return {0, 0, 0, 0};
  gdi::Rect scaled;
  if (layout.oneAndAHalf) {
    src = {src.left & ~1, src.top & ~1, std::min((src.right + 1) & ~1, layout.gameWidth),
           std::min((src.bottom + 1) & ~1, layout.gameHeight)};
    scaled = {layout.left + Half(src.left), layout.top + Half(src.top),
              layout.left + Half(src.right), layout.top + Half(src.bottom)};
  } else {
    const int z = layout.zoom;
    scaled = {layout.left + src.left * z, layout.top + src.top * z, layout.left + src.right * z,
              layout.top + src.bottom * z};
  }
  const gdi::Rect out = Intersect(scaled, {0, 0, image.width, image.height});
  return Empty(out) ? gdi::Rect{0, 0, 0, 0} : out;
}

// Game row `line` as window columns [x0, x1) (from the layout's left edge) show it, into `to`.
void ScaleRow(const std::uint32_t* line, const Layout& l, int x0, int x1, std::uint32_t* to) {
  const int block = l.oneAndAHalf ? 3 : l.zoom;
  int x = x0;
  for (; x < x1 && x % block != 0; ++x) *to++ = line[GameOf(l, x)];
  const int end = x1 / block * block;  // whole blocks up to here
  if (x < end) {
    const std::uint32_t* g = line + GameOf(l, x);
    const std::uint32_t* const last = line + GameOf(l, end);
    if (l.oneAndAHalf) {
      for (; g < last; g += 2, to += 3) {
        const std::uint32_t a = g[0];
        to[0] = a;
        to[1] = a;
        to[2] = g[1];
      }
    } else if (block == 2) {
      for (; g < last; ++g, to += 2) to[0] = to[1] = *g;
    } else if (block == 3) {
      for (; g < last; ++g, to += 3) to[0] = to[1] = to[2] = *g;
    } else {
      for (; g < last; ++g, to += block) std::fill(to, to + block, *g);
    }
    x = end;
  }
  for (; x < x1; ++x) *to++ = line[GameOf(l, x)];
}

// Rows of a cold image this long or longer are written around the cache (see PutRow). Shorter
// ones measured no faster.
constexpr int StreamPixels = 128;

// n pixels to `to`. Streamed, the whole 64-byte lines among them go around the cache: an image
// last written frames ago is no longer there, and an ordinary store would first read each line
// in from memory only to overwrite all of it.
void PutRow(std::uint32_t* to, const std::uint32_t* from, int n, bool stream) {
#if defined(__SSE2__)
  const auto at = reinterpret_cast<std::uintptr_t>(to);
  if (stream && at % 4 == 0) {
    const int head = static_cast<int>((64 - at % 64) % 64 / 4);
    if (n >= head + 16) {
      std::memcpy(to, from, static_cast<std::size_t>(head) * 4);
      to += head;
      from += head;
      n -= head;
      for (; n >= 16; n -= 16, to += 16, from += 16) {
        auto* d = reinterpret_cast<__m128i*>(to);
        const auto* s = reinterpret_cast<const __m128i*>(from);
        _mm_stream_si128(d, _mm_loadu_si128(s));
        _mm_stream_si128(d + 1, _mm_loadu_si128(s + 1));
        _mm_stream_si128(d + 2, _mm_loadu_si128(s + 2));
        _mm_stream_si128(d + 3, _mm_loadu_si128(s + 3));
      }
    }
  }
#else
  (void)stream;
#endif
  std::memcpy(to, from, static_cast<std::size_t>(n) * 4);
}

// The copy into the screen's own pixel layout: each game row scaled once, then put on every
// window row that shows it.
void CopyNative(const std::uint32_t* game, const Layout& l, gdi::Rect out, const Image& image) {
  const int x0 = out.left - l.left, x1 = out.right - l.left, n = x1 - x0;
  const bool plain = l.zoom == 1 && !l.oneAndAHalf;
  thread_local std::vector<std::uint32_t> scaled;
  if (!plain && scaled.size() < static_cast<std::size_t>(n)) scaled.resize(n);
  const bool stream = image.cold && n >= StreamPixels;
  int scaledRow = -1;
  for (int y = out.top; y < out.bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.data + static_cast<std::ptrdiff_t>(y) *
                                                                  image.stride) +
                out.left;
    const int gy = GameOf(l, y - l.top);
    const std::uint32_t* line = game + static_cast<std::ptrdiff_t>(gy) * l.gameWidth;
    if (plain) {
      PutRow(row, line + x0, n, stream);
      continue;
    }
    if (gy != scaledRow) {
      ScaleRow(line, l, x0, x1, scaled.data());
      scaledRow = gy;
    }
    PutRow(row, scaled.data(), n, stream);
  }
}

// Streamed stores are weakly ordered: they reach memory before anything the caller does next
// (handing the image to the server) only past a fence.
void Fence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Any other layout: each pixel converted and stored, a game row's first window row copied to
// the others that show it.
void CopyConverted(const std::uint32_t* game, const Layout& l, gdi::Rect out, const Image& image) {
  const PixelFormat& f = image.format;
  const int bpp = f.bytesPerPixel;
  int lastRow = -1;
  for (int y = out.top; y < out.bottom; ++y) {
    std::uint8_t* row = image.data + static_cast<std::ptrdiff_t>(y) * image.stride;
    const int gy = GameOf(l, y - l.top);
    if (gy == lastRow) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(out.left) * bpp,
                  row - image.stride + static_cast<std::ptrdiff_t>(out.left) * bpp,
                  static_cast<std::size_t>(out.right - out.left) * bpp);
      continue;
    }
    lastRow = gy;
    const std::uint32_t* line = game + static_cast<std::ptrdiff_t>(gy) * l.gameWidth;
    for (int x = out.left; x < out.right; ++x) {
      Store(row + static_cast<std::ptrdiff_t>(x) * bpp, Convert(line[GameOf(l, x - l.left)], f),
            bpp);
    }
  }
}

// CopyScaled without the fence.
gdi::Rect CopyUnfenced(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                       const Image& image) {
  const gdi::Rect out = Covered(layout, area, image);
  if (Empty(out)) return out;
  const bool aligned = reinterpret_cast<std::uintptr_t>(image.data) % 4 == 0 && image.stride % 4 == 0;
  if (Native(image.format) && aligned) {
    CopyNative(game, layout, out, image);
  } else {
    CopyConverted(game, layout, out, image);
  }
  return out;
}

}  // namespace

gdi::Rect CopyScaled(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                     const Image& image) {
  const gdi::Rect out = CopyUnfenced(game, layout, area, image);
  Fence();
  return out;
}

void CopyChanges(const std::uint32_t* game, const Layout& layout,
                 const std::vector<gdi::Rect>& changes, const Image& image,
                 std::vector<gdi::Rect>& shown) {
  shown.clear();
  for (const gdi::Rect& r : changes) {
    const gdi::Rect out = CopyUnfenced(game, layout, r, image);
    if (!Empty(out)) shown.push_back(out);
  }
  Fence();
}

void MissedChanges::Reset(int images, int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  words_ = (width_ + 63) / 64;
  images_.assign(static_cast<std::size_t>(std::max(0, images)), Missed{});
  bits_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(height_), 0);
}

void MissedChanges::Add(const std::vector<gdi::Rect>& changes) {
  // An image that is not taken for long misses everything rather than keeping a list without end.
  constexpr std::size_t MostKept = 1 << 14;
  for (Missed& m : images_) {
    if (m.all) continue;
    for (gdi::Rect r : changes) {
      r = Intersect(r, {0, 0, width_, height_});
      if (!Empty(r)) m.rects.push_back(r);
    }
    if (m.rects.size() > MostKept) {
      m.rects.clear();
      m.all = true;
    }
  }
}

void MissedChanges::Take(int image, std::vector<gdi::Rect>& out) {
  out.clear();
  if (image < 0 || image >= static_cast<int>(images_.size())) return;
  Missed& m = images_[static_cast<std::size_t>(image)];
  if (m.all) {
    m.all = false;
    if (width_ > 0 && height_ > 0) out.push_back({0, 0, width_, height_});
    return;
  }
  if (m.rects.empty()) return;
  // The rectangles marked a bit a pixel, in one map for every image: it stays in the cache.
  gdi::Rect bounds{0, 0, 0, 0};
  for (const gdi::Rect& r : m.rects) {
    bounds = Union(bounds, r);
    const int first = r.left / 64, last = (r.right - 1) / 64;
    for (int k = first; k <= last; ++k) {
      const int a = std::max(r.left - k * 64, 0), b = std::min(r.right - k * 64, 64);
      const std::uint64_t upToB = b == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1;
      const std::uint64_t mask = upToB & ~((std::uint64_t{1} << a) - 1);
      std::uint64_t* word = bits_.data() + static_cast<std::ptrdiff_t>(r.top) * words_ + k;
      for (int y = r.top; y < r.bottom; ++y, word += words_) *word |= mask;
    }
  }
  m.rects.clear();
  // Each row's runs of set bits; a row whose runs are those of the row above extends their
  // rectangles down, any other closes them. Open rectangles are the last ones of out. Most rows
  // repeat the row above word for word (a sprite's rectangle spans many), and skip the runs.
  const int first = bounds.left / 64, last = (bounds.right - 1) / 64;
  const std::size_t span = static_cast<std::size_t>(last - first + 1);
  above_.assign(span, 0);
  std::size_t open = 0;  // out[open..] are the rectangles of the row above
  std::vector<gdi::Rect>& runs = runs_;
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    std::uint64_t* row = bits_.data() + static_cast<std::ptrdiff_t>(y) * words_ + first;
    if (std::equal(row, row + span, above_.begin())) {
      for (std::size_t i = open; i < out.size(); ++i) out[i].bottom = y + 1;
      std::fill(row, row + span, 0);
      continue;
    }
    runs.clear();
    int start = -1;
    for (int k = first; k <= last; ++k) {
      const std::uint64_t w = row[k - first];
      above_[static_cast<std::size_t>(k - first)] = w;
      row[k - first] = 0;
      int x = k * 64;
      while (x < k * 64 + 64) {
        const int bit = x - k * 64;
        const std::uint64_t rest = w >> bit;
        if (start < 0) {
          if (rest == 0) break;
          x += std::countr_zero(rest);
          start = x;
        } else {
          const int ones = std::countr_one(rest);
          x += ones;
          if (x >= k * 64 + 64) break;
          runs.push_back({start, y, x, y + 1});
          start = -1;
        }
      }
    }
    if (start >= 0) runs.push_back({start, y, std::min(width_, (last + 1) * 64), y + 1});
    open = out.size();
    out.insert(out.end(), runs.begin(), runs.end());
  }
}

void CutChanges(const std::uint32_t* now, const std::uint32_t* before, int width, int height,
                const std::vector<gdi::Rect>& changes, std::vector<gdi::Rect>& out) {
  out.clear();
  for (const gdi::Rect& c : changes) {
    const gdi::Rect r = Intersect(c, {0, 0, width, height});
    if (Empty(r)) continue;
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * 4;
    int top = r.top;
    for (; top < r.bottom; ++top) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(top) * width + r.left;
      if (std::memcmp(now + at, before + at, bytes) != 0) break;
    }
    if (top < r.bottom) out.push_back({r.left, top, r.right, r.bottom});
  }
}

void FramesByTurns::Start(gdi::Window screen) {
  screen_ = nullptr;
  if (screen == nullptr) return;
  const std::size_t n = static_cast<std::size_t>(gdi::ScreenWidth(screen)) *
                        static_cast<std::size_t>(gdi::ScreenHeight(screen));
  for (auto& m : memory_) m.assign(n, 0);
  on_ = 0;
  painting_ = false;
  if (!gdi::UseScreenMemory(screen, memory_[0].data())) return;
  screen_ = screen;
  gdi::ShareScreenMemory(screen_, true);
}

void FramesByTurns::Stop() {
  if (screen_ != nullptr) gdi::UseScreenMemory(screen_, nullptr);
  screen_ = nullptr;
  painting_ = false;
}

void FramesByTurns::BeforePaint() {
  if (screen_ == nullptr) return;
  if (!gdi::AlternateScreenMemory(screen_, memory_[1 - on_].data())) {
    Stop();
    return;
  }
  on_ = 1 - on_;
  painting_ = true;
}

void FramesByTurns::AfterPaint(bool drawn) {
  if (screen_ == nullptr || !painting_) return;
  painting_ = false;
  if (drawn) return;
  if (!gdi::AlternateScreenMemory(screen_, memory_[1 - on_].data())) {
    Stop();
    return;
  }
  on_ = 1 - on_;
}

void FramesByTurns::Cut(const std::vector<gdi::Rect>& changes, std::vector<gdi::Rect>& out) const {
  if (screen_ == nullptr || !painting_) {
    out = changes;
    return;
  }
  CutChanges(gdi::ScreenPixels(screen_), memory_[1 - on_].data(), gdi::ScreenWidth(screen_),
             gdi::ScreenHeight(screen_), changes, out);
}

gdi::Rect CopyPlain(const std::uint32_t* pixels, int width, int height, int x, int y,
                    const Image& image) {
  const Layout at{1, width, height, x, y};
  return CopyScaled(pixels, at, {0, 0, width, height}, image);
}

gdi::Rect Union(gdi::Rect a, gdi::Rect b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

gdi::Rect InkBounds(gdi::Rect area, int gameWidth, const InkRows& ink) {
  area = Intersect(area, {0, 0, gameWidth, area.bottom});
  if (Empty(area) || !ink) return area;
  const int first = area.left >> 4, end = ((area.right - 1) >> 4) + 1;
  int left = end, right = first, top = area.bottom, bottom = area.top;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint64_t* row = ink(y);
    if (row == nullptr) return area;
    for (int k = first; k < end; ++k) {
      if ((row[k >> 6] >> (k & 63) & 1) == 0) continue;
      left = std::min(left, k);
      right = std::max(right, k + 1);
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  if (bottom <= top) return {0, 0, 0, 0};
  return Intersect(area, {left << 4, top, right << 4, bottom});
}

gdi::Rect ScaledArea(const Layout& layout, gdi::Rect area, int width, int height) {
  Image bounds;
  bounds.width = width;
  bounds.height = height;
  return Covered(layout, area, bounds);
}

namespace {

bool SameLayout(const Layout& a, const Layout& b) {
  return a.zoom == b.zoom && a.oneAndAHalf == b.oneAndAHalf && a.gameWidth == b.gameWidth &&
         a.gameHeight == b.gameHeight && a.left == b.left && a.top == b.top;
}

// Whether n game pixels differ from the last copy of them; they are the last copy from then on.
bool Update(const std::uint32_t* now, std::uint32_t* last, int n) {
  std::uint32_t differ = 0;
  for (int i = 0; i < n; ++i) differ |= now[i] ^ last[i];
  if (differ == 0) return false;
  std::memcpy(last, now, static_cast<std::size_t>(n) * 4);
  return true;
}

}  // namespace

gdi::Rect ChangedCopy::Copy(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                            const Image& image, const InkRows& ink) {
  area = Intersect(area, {0, 0, layout.gameWidth, layout.gameHeight});
  if (Empty(area)) return {0, 0, 0, 0};
  if (layout.oneAndAHalf) {  // whole blocks
    area = {area.left & ~1, area.top & ~1, std::min((area.right + 1) & ~1, layout.gameWidth),
            std::min((area.bottom + 1) & ~1, layout.gameHeight)};
  }
  const int h = area.bottom - area.top;
  const int words = (layout.gameWidth + 1023) / 1024;
  // The ink words of game row y now, into `to`: all set where there is no record.
  const auto inkNow = [&](int y, std::uint64_t* to) {
    const std::uint64_t* now = ink ? ink(y) : nullptr;
    for (int k = 0; k < words; ++k) to[k] = now ? now[k] : ~std::uint64_t{0};
  };
  const auto keptInk = [&](int y) {
    return lastInk_.data() + static_cast<std::size_t>(y - area.top) * words;
  };
  // Zoomed by 2 or more, a game pixel is four or more in the image: worth comparing it with the
  // last copy before writing them.
  const bool compare = layout.zoom >= 2;
  const int w = area.right - area.left;
  const auto lastRow = [&](int y) {
    return last_.data() + static_cast<std::ptrdiff_t>(y - area.top) * w - area.left;
  };
  const auto gameRow = [&](int y) {
    return game + static_cast<std::ptrdiff_t>(y) * layout.gameWidth;
  };
  const bool same = !lastInk_.empty() && area.left == area_.left && area.top == area_.top &&
                    area.right == area_.right && area.bottom == area_.bottom &&
                    SameLayout(layout, layout_) && image.data == image_ && words == inkWords_;
  if (!same) {
    lastInk_.resize(static_cast<std::size_t>(words) * h);
    inkWords_ = words;
    last_.clear();
    if (compare) last_.resize(static_cast<std::size_t>(w) * h);
    for (int y = area.top; y < area.bottom; ++y) {
      inkNow(y, keptInk(y));
      if (compare) std::memcpy(lastRow(y) + area.left, gameRow(y) + area.left,
                               static_cast<std::size_t>(w) * 4);
    }
    area_ = area;
    layout_ = layout;
    image_ = image.data;
    return CopyScaled(game, layout, area, image);
  }
  // Only stretches that hold ink now or did at the last copy can have changed: the rest were
  // black then and are black now.
  constexpr int Shift = 4;  // stretches of 16 columns, as the ink record counts them
  const int band = layout.oneAndAHalf ? 2 : 1;  // rows that scale together
  const int firstStretch = area.left >> Shift, endStretch = ((area.right - 1) >> Shift) + 1;
  std::vector<std::uint64_t>& may = scratch_;
  may.assign(static_cast<std::size_t>(words), 0);
  std::vector<std::uint64_t> now(static_cast<std::size_t>(words));
  gdi::Rect changed{0, 0, 0, 0};
  for (int y = area.top; y < area.bottom; y += band) {
    const int rows = std::min(band, area.bottom - y);
    std::fill(may.begin(), may.end(), 0);
    for (int r = 0; r < rows; ++r) {
      inkNow(y + r, now.data());
      std::uint64_t* kept = keptInk(y + r);
      for (int k = 0; k < words; ++k) {
        may[k] |= kept[k] | now[k];
        kept[k] = now[k];
      }
    }
    // Runs of such stretches, each copied at once; compared first, unchanged ones are not.
    const auto changes = [&](int k) {
      if ((may[k >> 6] >> (k & 63) & 1) == 0) return false;
      if (!compare) return true;
      const int x0 = std::max(area.left, k << Shift), x1 = std::min(area.right, (k + 1) << Shift);
      bool differs = false;
      for (int r = 0; r < rows; ++r)
        differs |= Update(gameRow(y + r) + x0, lastRow(y + r) + x0, x1 - x0);
      return differs;
    };
    for (int s = firstStretch; s < endStretch;) {
      if (!changes(s)) {
        ++s;
        continue;
      }
      int e = s + 1;
      while (e < endStretch && changes(e)) ++e;
      const gdi::Rect run = {std::max(area.left, s << Shift), y,
                             std::min(area.right, e << Shift), y + rows};
      changed = Union(changed, CopyUnfenced(game, layout, run, image));
      s = e;
    }
  }
  Fence();
  return changed;
}

void ClearImage(const Image& image) {
  const PixelFormat& f = image.format;
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.data + static_cast<std::ptrdiff_t>(y) * image.stride;
    if (f.alphaMask == 0) {
      std::memset(row, 0, static_cast<std::size_t>(image.width) * f.bytesPerPixel);
      continue;
    }
    for (int x = 0; x < image.width; ++x) {
      Store(row + static_cast<std::ptrdiff_t>(x) * f.bytesPerPixel, f.alphaMask, f.bytesPerPixel);
    }
  }
}

}  // namespace pixels
