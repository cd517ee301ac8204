// Looking at what a behaviour drew: the back buffer read through the drawing layer's own API, and
// the count of drawing objects a call leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "actors/combat.h"
#include "actors/pools.h"
#include "actors/records.h"
#include "display/display.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "support/world.h"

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

  void Clear() const { ClearBackBuffer(width_, height_); }

  std::vector<std::uint32_t> Pixels() const { return ReadBackBuffer(screen_, width_, height_); }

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

  // Fills a polygon and outlines it with a 1-pixel pen, both in one colour, as the feather and
  // shard effects draw theirs.
  void FillPolygon(const std::vector<gdi::Point>& points, gdi::ColorRef color) const {
    gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, color);
    gdi::Obj brush = gdi::CreateSolidBrush(color);
    gdi::Obj previousPen = gdi::SelectObject(BackBuffer, pen);
    gdi::Obj previousBrush = gdi::SelectObject(BackBuffer, brush);
    gdi::Polygon(BackBuffer, points.data(), static_cast<int>(points.size()));
    gdi::SelectObject(BackBuffer, previousBrush);
    gdi::SelectObject(BackBuffer, previousPen);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(pen);
  }

  // What a plain OR-copy of a sheet region looks like on a clean back buffer; left clean again.
  std::vector<std::uint32_t> SheetCopy(int x, int y, int w, int h, int sheet, int sx, int sy) const {
    Clear();
    gdi::BitBlt(BackBuffer, x, y, w, h, SpriteSheet[sheet], sx, sy, gdi::SrcPaint);
    auto pixels = Pixels();
    Clear();
    return pixels;
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  gdi::Window screen_;
  gdi::Obj previousPalette_ = nullptr;
  int width_;
  int height_;
};

// Calls a behaviour once and checks that it left no drawing object alive.
template <typename Record>
void RunOnce(Record& r) {
  const int before = gdi::LiveObjectCount();
  r.behavior(r);
  EXPECT_EQ(gdi::LiveObjectCount(), before) << "a drawing object was left alive";
}

// A world whose back buffer is ready to be drawn on as in a frame, with the playfield's centre and
// edges (halves truncated, as the behaviours take them).
class DrawingWorld : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    // The playfield is known once the world has been set up, not at construction.
    cx_ = PlayfieldCenterX;
    cy_ = PlayfieldCenterY;
    left_ = PlayfieldLeft();
    right_ = PlayfieldRight();
    top_ = PlayfieldTop();
    bottom_ = PlayfieldBottom();
    probe_ = std::make_unique<BackBufferProbe>(screen_, width_, height_);
    probe_->PrepareLikeAFrame();
    probe_->Clear();
  }

  void TearDown() override {
    probe_->EndFrame();
    World::TearDown();
  }

  Actor& Spawn(ActorBehavior behavior, int x, int y) {
    Actor* a = SpawnAt(behavior, x, y);
    EXPECT_NE(a, nullptr);
    return *a;
  }

  std::unique_ptr<BackBufferProbe> probe_;
  int cx_ = 0;
  int cy_ = 0;
  int left_ = 0;
  int right_ = 0;
  int top_ = 0;
  int bottom_ = 0;
};
