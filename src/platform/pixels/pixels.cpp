#include "platform/pixels/pixels.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pixels {
namespace {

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
  return image.data != nullptr && l.zoom == 1 && l.left == 0 && l.top == 0 &&
         l.gameWidth == image.width && l.gameHeight == image.height && Native(image.format) &&
         image.stride == image.width * 4 &&
         reinterpret_cast<std::uintptr_t>(image.data) % alignof(std::uint32_t) == 0;
}

gdi::Rect CopyScaled(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                     const Image& image) {
  const int z = layout.zoom;
  const gdi::Rect src = Intersect(area, {0, 0, layout.gameWidth, layout.gameHeight});
  if (Empty(src)) return {0, 0, 0, 0};
  const gdi::Rect scaled = {layout.left + src.left * z, layout.top + src.top * z,
                            layout.left + src.right * z, layout.top + src.bottom * z};
  const gdi::Rect out = Intersect(scaled, {0, 0, image.width, image.height});
  if (Empty(out)) return {0, 0, 0, 0};
  const PixelFormat& f = image.format;
  const int bpp = f.bytesPerPixel;
  const bool native = Native(f);
  for (int y = out.top; y < out.bottom; ++y) {
    std::uint8_t* row = image.data + static_cast<std::ptrdiff_t>(y) * image.stride;
    const int gy = (y - layout.top) / z;
    // Each game row is converted once and copied to the zoom's other rows.
    if (y > out.top && (y - layout.top) % z != 0) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(out.left) * bpp,
                  row - image.stride + static_cast<std::ptrdiff_t>(out.left) * bpp,
                  static_cast<std::size_t>(out.right - out.left) * bpp);
      continue;
    }
    const std::uint32_t* line = game + static_cast<std::ptrdiff_t>(gy) * layout.gameWidth;
    if (native && z == 1) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(out.left) * 4, line + (out.left - layout.left),
                  static_cast<std::size_t>(out.right - out.left) * 4);
      continue;
    }
    for (int x = out.left; x < out.right; ++x) {
      const std::uint32_t rgb = line[(x - layout.left) / z];
      Store(row + static_cast<std::ptrdiff_t>(x) * bpp, native ? rgb : Convert(rgb, f), bpp);
    }
  }
  return out;
}

gdi::Rect CopyPlain(const std::uint32_t* pixels, int width, int height, int x, int y,
                    const Image& image) {
  const Layout at{1, width, height, x, y};
  return CopyScaled(pixels, at, {0, 0, width, height}, image);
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
