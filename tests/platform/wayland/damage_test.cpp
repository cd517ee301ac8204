// A frame's damage on the output: every output pixel that a changed game pixel is shown on lies
// inside it, and it reaches little beyond them.
#include "platform/wayland/damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pixels/pixels.h"

namespace {

bool Inside(const std::vector<gdi::Rect>& rects, int x, int y) {
  for (const gdi::Rect& r : rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

TEST(WaylandDamage, CoversEveryChangedPixelAsShown) {
  struct Case {
    const char* name;
    int width, height;  // the output
    int zoom;           // as the command line gives it (0: auto)
  };
  const Case cases[] = {
      {"unzoomed", 640, 480, 1},
      {"zoom 2", 900, 700, 2},
      {"one and a half", 1920, 1080, 0},  // auto on 1080p
      {"zoom 3, a ragged edge", 1001, 1003, 3},
  };
  // Odd edges, a one-pixel change, one at the screen's corner, one reaching past it.
  const std::vector<gdi::Rect> changes = {
      {3, 5, 4, 6}, {17, 1, 50, 2}, {31, 33, 97, 71}, {0, 0, 1, 1}, {150, 140, 900, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pixels::Layout layout = pixels::ChooseLayout(c.zoom, c.width, c.height);
    const bool zoomed = layout.zoom != 1 || layout.oneAndAHalf;
    const int gw = zoomed ? layout.gameWidth : c.width;
    const int gh = zoomed ? layout.gameHeight : c.height;
    // The changed pixels lit on the game's screen, and shown as the host shows them.
    std::vector<std::uint32_t> game(static_cast<std::size_t>(gw) * gh, 0);
    for (const gdi::Rect& r : changes) {
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, gh); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, gw); ++x)
          game[y * gw + x] = 0xFFFFFF;
      }
    }
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(c.width) * c.height, 0);
    const pixels::Image image{
        reinterpret_cast<std::uint8_t*>(shown.data()), c.width, c.height, c.width * 4, {}};
    if (zoomed) {
      pixels::CopyScaled(game.data(), layout, {0, 0, gw, gh}, image);
    } else {
      shown = game;
    }
    std::vector<gdi::Rect> damage;
    wayland::ShownDamage(changes, zoomed ? &layout : nullptr, c.width, c.height, damage);
    long lit = 0, damaged = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const bool changed = shown[static_cast<std::size_t>(y) * c.width + x] != 0;
        const bool inside = Inside(damage, x, y);
        lit += changed;
        damaged += inside;
        if (changed && !inside) FAIL() << "(" << x << ", " << y << ") changed, not damaged";
      }
    }
    ASSERT_GT(lit, 0);
    // At one and a half a change is damaged in whole 3 x 3 blocks: a little more than it covers.
    EXPECT_LE(damaged, lit + lit / 4) << "damage reaches far past what changed";
    for (const gdi::Rect& r : damage) {
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= c.width && r.bottom <= c.height);
      EXPECT_TRUE(r.left < r.right && r.top < r.bottom);
    }
  }
}

TEST(WaylandDamage, ManyRectanglesBecomeTheOneHoldingThemAll) {
  std::vector<gdi::Rect> changes;
  for (int i = 0; i <= static_cast<int>(wayland::MostDamageRectangles); ++i) {
    changes.push_back({10 + 20 * i, 5 + i, 14 + 20 * i, 9 + i});
  }
  std::vector<gdi::Rect> damage;
  wayland::ShownDamage(changes, nullptr, 2000, 100, damage);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].left, 10);
  EXPECT_EQ(damage[0].top, 5);
  EXPECT_EQ(damage[0].right, changes.back().right);
  EXPECT_EQ(damage[0].bottom, changes.back().bottom);
  // One fewer stays as it is.
  changes.pop_back();
  wayland::ShownDamage(changes, nullptr, 2000, 100, damage);
  EXPECT_EQ(damage.size(), changes.size());
  // Nothing changed: nothing damaged, and a frame is not sent.
  wayland::ShownDamage({}, nullptr, 2000, 100, damage);
  EXPECT_TRUE(damage.empty());
}

}  // namespace
