// A small world for tests: a screen, the display set up as at window creation, empty pools and
// every game-wide word at its start value. Derive with a size for other screens:
//   class SmallWorld : public World { protected: SmallWorld() : World(640, 480) {} };
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "game/frame.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "support/records.h"

// The whole back buffer as 0x00RRGGBB, row-major: copied onto the screen and read back, since the
// drawing layer reads only screens. Behaviours draw there; a frame presents only the playfield.
std::vector<std::uint32_t> ReadBackBuffer(gdi::Window screen, int width, int height);

// Black over the whole back buffer.
void ClearBackBuffer(int width, int height);

constexpr std::uint32_t Rgb32(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

class World : public ::testing::Test {
 protected:
  explicit World(int width = 1024, int height = 768) : width_(width), height_(height) {}

  // Program start and window creation at StartTick on a 32-bit display, pools left empty.
  void SetUp() override;
  // StopGame, DestroyScreen.
  void TearDown() override;

  // The start-up seeding of window creation (streaks, backdrop mover, director, boss, player...).
  void Seed();

  // One paint message TickStep after the last one (the generator reseeded with its tick).
  // Returns true when it ran a frame.
  bool Paint();
  // n paint messages on the scripted clock; each runs a frame, as the step is at least 17 ms.
  void RunFrames(int n);
  // A paint message at an exact tick.
  bool PaintAt(std::uint32_t tick);

  // The whole screen as 0x00RRGGBB, row-major.
  std::vector<std::uint32_t> Screen() const;
  std::uint32_t ScreenPixel(int x, int y) const;

  std::vector<std::uint32_t> BackBufferPixels() const { return ReadBackBuffer(screen_, width_, height_); }
  std::uint32_t BackBufferPixel(int x, int y) const {
    return BackBufferPixels()[static_cast<std::size_t>(y) * width_ + x];
  }
  void ClearBackBuffer() const { ::ClearBackBuffer(width_, height_); }

  int width_;
  int height_;
  int liveBeforeDisplay_ = 0;  // gdi::LiveObjectCount() before the display was created
  gdi::Window screen_ = nullptr;
  static constexpr std::uint32_t StartTick = 1000;
  std::uint32_t tickStep_ = 17;
  std::uint32_t tick_ = StartTick;  // tick of the last message
};
