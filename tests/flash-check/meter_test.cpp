// The flash count on small made-up runs: what counts as a transition, the one-second window, the
// red rule, and where the worst one is reported.
#include "flash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int W = 320;
constexpr int H = 240;

struct Case {
  const char* name;
  std::uint32_t a, b;  // the two colours the square at (64, 64) alternates between
  int size;            // the square's side; 0: the whole screen alternates
  int period;          // frames each colour is held
  int frames;
  int flashes;         // the worst second's flashes
  flash::Kind kind;
};

flash::Worst Measure(const Case& c) {
  flash::Meter meter({0, 0, W, H});
  std::vector<std::uint32_t> screen(W * H);
  for (int f = 0; f < c.frames; ++f) {
    const std::uint32_t colour = (f / c.period) % 2 == 0 ? c.a : c.b;
    const int from = c.size == 0 ? 0 : 64;
    for (int y = from; y < (c.size == 0 ? H : 64 + c.size); ++y)
      for (int x = from; x < (c.size == 0 ? W : 64 + c.size); ++x) screen[y * W + x] = colour;
    meter.Add(screen.data(), W, f);
  }
  return meter.WorstWindow();
}

TEST(FlashMeter, CountsSwingsInTheWorstSecond) {
  const Case cases[] = {
      // Every frame white and black: a transition on each of a second's 59 frames, 29 pairs.
      {"white every frame", 0xFFFFFF, 0x000000, 64, 1, 200, 29, flash::Kind::General},
      // A swap held 20 frames: three transitions fit in a second, one pair of them.
      {"white every 20 frames", 0xFFFFFF, 0x000000, 64, 20, 200, 1, flash::Kind::General},
      // Held 8 frames: eight transitions in a second, four flashes.
      {"white every 8 frames", 0xFFFFFF, 0x000000, 64, 8, 200, 4, flash::Kind::General},
      {"white every 30 frames", 0xFFFFFF, 0x000000, 64, 30, 200, 1, flash::Kind::General},
      // A small thing blinking is a tenth of no square's light.
      {"small white", 0xFFFFFF, 0x000000, 16, 1, 200, 0, flash::Kind::General},
      // Too small a swing: a dark grey on black.
      {"dim grey", 0x202020, 0x000000, 64, 1, 200, 0, flash::Kind::General},
      // Both bright: the darker is not below 0.8.
      {"white on near white", 0xFFFFFF, 0xF0F0F0, 0, 1, 200, 0, flash::Kind::General},
      // Red and cyan: the red rule sees the swap.
      {"red and cyan", 0xFF0000, 0x00FFFF, 64, 1, 200, 29, flash::Kind::Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const flash::Worst w = Measure(c);
    EXPECT_EQ(w.flashes, c.flashes);
    if (c.flashes > 0 && c.size > 0) {
      EXPECT_EQ(w.kind, c.kind);
      // A cell whose square takes in the flashing one.
      const int reach = flash::Reach * flash::CellSize;
      EXPECT_LT(w.cellX - reach, 64 + c.size);
      EXPECT_GT(w.cellX + flash::CellSize + reach, 64);
      EXPECT_LT(w.cellY - reach, 64 + c.size);
      EXPECT_GT(w.cellY + flash::CellSize + reach, 64);
      EXPECT_EQ(w.flashes, w.transitions / 2);
    }
  }
}

// A square of 40 x 40 blinking white at the edge of the measured area is under a tenth of the
// light of a whole square, and so no flash, where the screen goes on beyond the area in black;
// only where the screen itself ends there does less of a square take it in.
TEST(FlashMeter, SquaresAtTheEdgeTakeInTheScreenBeyond) {
  const gdi::Rect area{64, 64, 64 + 160, 64 + 112};
  struct Edge {
    const char* name;
    gdi::Rect screen;
    int flashes;
  };
  const Edge edges[] = {
      {"screen beyond", {0, 0, W, H}, 0},
      {"screen ends with the area", area, 29},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    flash::Meter meter(area, e.screen);
    std::vector<std::uint32_t> screen(W * H);
    for (int f = 0; f < 120; ++f) {
      for (int y = area.bottom - 40; y < area.bottom; ++y)
        for (int x = area.right - 40; x < area.right; ++x) screen[y * W + x] = f % 2 ? 0xFFFFFF : 0;
      meter.Add(screen.data(), W, f);
    }
    EXPECT_EQ(meter.WorstWindow().flashes, e.flashes);
  }
}

TEST(FlashMeter, ASlowFadeIsOneTransitionAWay) {
  flash::Meter meter({0, 0, W, H});
  std::vector<std::uint32_t> screen(W * H);
  // Up from black to white and back over 2 x 255 frames, in steps far below the threshold.
  for (int f = 0; f < 510; ++f) {
    const std::uint32_t v = f < 255 ? f : 509 - f;
    for (std::uint32_t& p : screen) p = v << 16 | v << 8 | v;
    meter.Add(screen.data(), W, f);
  }
  EXPECT_EQ(meter.WorstWindow().flashes, 0);
  EXPECT_EQ(meter.WorstWindow().transitions, 1);
}

}  // namespace
