// Looking at what a behaviour drew: the back buffer read through the drawing layer's own API, and
// the count of drawing objects a call leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "actors/records.h"
#include "display/display.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"

class BackBufferProbe {
 public:
  BackBufferProbe(gdi::Window screen, int width, int height)
      : screen_(screen), width_(width), height_(height) {}

  // The state a behaviour finds the back buffer in during a frame: the game palette selected (for
  // palette-index pens) and, after the HUD, a transparent text background.
  // EndFrame puts the previous palette back, as the frame does, so that the display can be
  // released whole.
  void PrepareLikeAFrame() {
    previousPalette_ = gdi::SelectPalette(BackBuffer, GamePalette, false);
    gdi::RealizePalette(BackBuffer);
    gdi::SetBkMode(BackBuffer, gdi::Transparent);
  }
  void EndFrame() {
    if (previousPalette_ != nullptr) gdi::SelectPalette(BackBuffer, previousPalette_, false);
    previousPalette_ = nullptr;
  }

  void Clear() const {
    gdi::Rect all{0, 0, width_, height_};
    gdi::FillRect(BackBuffer, &all, gdi::GetStockObject(gdi::BlackBrush));
  }

  // The whole back buffer as 0x00RRGGBB, copied onto the screen stand-in and read back.
  std::vector<std::uint32_t> Pixels() const {
    gdi::Dc dc = gdi::GetDC(screen_);
    gdi::BitBlt(dc, 0, 0, width_, height_, BackBuffer, 0, 0, gdi::SrcCopy);
    gdi::ReleaseDC(screen_, dc);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    gdi::ReadScreen(screen_, pixels.data());
    return pixels;
  }

  std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width_ + x];
  }

  // Lit (non-black) pixels inside the rectangle [left, right) x [top, bottom).
  int LitIn(const std::vector<std::uint32_t>& pixels, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width_); ++x)
        if (At(pixels, x, y) != 0) ++n;
    return n;
  }

  int Lit(const std::vector<std::uint32_t>& pixels) const { return LitIn(pixels, 0, 0, width_, height_); }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  gdi::Window screen_;
  gdi::Obj previousPalette_ = nullptr;
  int width_;
  int height_;
};

constexpr std::uint32_t Rgb32(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// Calls a behaviour once and checks that it left no drawing object alive.
template <typename Record>
void RunOnce(Record& r) {
  const int before = gdi::LiveObjectCount();
  r.behavior(r);
  EXPECT_EQ(gdi::LiveObjectCount(), before) << "a drawing object was left alive";
}
