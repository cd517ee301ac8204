// A small 32-bit drawing surface for pixel tests, and helpers to read it back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/software.h"

namespace gditest {

// 0x00RRGGBB, as the surfaces store it.
constexpr std::uint32_t Px(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = gdi::CreateCompatibleDC(nullptr);
    bitmap_ = gdi::CreateCompatibleBitmap(dc_, width, height);
    previous_ = gdi::SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteObject(bitmap_);
    gdi::DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  gdi::Dc dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  std::uint32_t at(int x, int y) const { return gdi::GetPixelRgb(dc_, x, y); }
  void set(int x, int y, std::uint32_t rgb) { gdi::SetPixelRgb(dc_, x, y, rgb); }
  void Fill(std::uint32_t rgb) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) set(x, y, rgb);
  }
  // Pixels that differ from background.
  int Count(std::uint32_t background = 0) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += at(x, y) != background;
    return n;
  }
  // '#' where the pixel differs from background, '.' elsewhere, one line per row.
  std::string Picture(std::uint32_t background = 0) const {
    std::string s;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) s += at(x, y) != background ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  struct Box {
    int left, top, right, bottom;  // inclusive; left > right when empty
  };
  Box Bounds(std::uint32_t background = 0) const {
    Box b{width_, height_, -1, -1};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (at(x, y) != background) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  // Writes the surface as a binary PPM when VEX_GDI_DUMP names a directory, for looking at.
  void Dump(const std::string& name) const {
    const char* dir = std::getenv("VEX_GDI_DUMP");
    if (!dir) return;
    const std::string path = std::string(dir) + "/" + name + ".ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t p = at(x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }

 private:
  int width_, height_;
  gdi::Dc dc_;
  gdi::Obj bitmap_;
  gdi::Obj previous_;
};

// An 8-bit bottom-up BI_RGB device-independent bitmap in memory (no file header), with a colour
// table whose entry i is given by color(i) as 0x00RRGGBB and pixels pixel(x, y) (y from the top).
template <typename ColorFn, typename PixelFn>
std::vector<std::uint8_t> MakeDib(int width, int height, ColorFn color, PixelFn pixel) {
  const int stride = (width + 3) & ~3;
  std::vector<std::uint8_t> d(40 + 1024 + static_cast<std::size_t>(stride) * height, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  put32(8, static_cast<std::uint32_t>(height));
  d[12] = 1;
  d[14] = 8;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = color(i);
    d[40 + 4 * i] = static_cast<std::uint8_t>(c);
    d[41 + 4 * i] = static_cast<std::uint8_t>(c >> 8);
    d[42 + 4 * i] = static_cast<std::uint8_t>(c >> 16);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      d[40 + 1024 + static_cast<std::size_t>(stride) * (height - 1 - y) + x] = pixel(x, y);
  return d;
}

// A sheet selected into its own memory DC, as the game keeps them.
class Sheet {
 public:
  explicit Sheet(const std::vector<std::uint8_t>& dib) {
    dc_ = gdi::CreateCompatibleDC(nullptr);
    bitmap_ = gdi::LoadDibBitmap(dib.data(), dib.size());
    previous_ = gdi::SelectObject(dc_, bitmap_);
  }
  ~Sheet() {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteObject(bitmap_);
    gdi::DeleteDC(dc_);
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;
  gdi::Dc dc() const { return dc_; }
  gdi::Obj bitmap() const { return bitmap_; }

 private:
  gdi::Dc dc_;
  gdi::Obj bitmap_;
  gdi::Obj previous_;
};

}  // namespace gditest
