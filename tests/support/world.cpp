/*
 * Gives each test a screen of its own with the game running on it, steps that game with ticks the
 * test chooses, and reads back what was drawn. SetUp comes first, because painting and reading
 * both use the screen and the game it creates. TearDown stops the game before it destroys the
 * screen the game was given.
 */
#include "support/world.h"

#include "game/game.h"
#include "game/seeding.h"

void World::SetUp() {
  // The depth is process-wide: a palette display one test asked for must not reach the next.
  gdi::SetDisplayBitsPerPixel(32);
  screen_ = gdi::CreateScreen(width_, height_);
  tick_ = StartTick;
  // Counted once the screen exists but before the program starts.
  liveBeforeDisplay_ = gdi::LiveObjectCount();
  StartProgram(width_, height_, tick_);
  CreateGame(screen_, tick_, false);
}

void World::TearDown() {
  StopGame();
  gdi::DestroyScreen(screen_);
  screen_ = nullptr;
}

void World::Seed() { SeedPools(); }

bool World::Paint() {
  // Advances before painting, so the first message after SetUp carries 1000 + 17 = 1017.
  tick_ += tickStep_;
  return PaintGame(tick_);
}

void World::RunFrames(int n) {
  for (int i = 0; i < n; ++i) Paint();
}

bool World::PaintAt(std::uint32_t tick) {
  tick_ = tick;
  return PaintGame(tick);
}

std::vector<std::uint32_t> ReadBackBuffer(gdi::Window screen, int width, int height) {
  gdi::Dc dc = gdi::GetDC(screen);
  gdi::BitBlt(dc, 0, 0, width, height, BackBuffer, 0, 0, gdi::SrcCopy);
  gdi::ReleaseDC(screen, dc);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  gdi::ReadScreen(screen, pixels.data());
  return pixels;
}

void ClearBackBuffer(int width, int height) {
  const gdi::Rect all = {0, 0, width, height};
  gdi::FillRect(BackBuffer, &all, gdi::GetStockObject(gdi::BlackBrush));
}

std::vector<std::uint32_t> World::Screen() const {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
  gdi::ReadScreen(screen_, pixels.data());
  return pixels;
}

std::uint32_t World::ScreenPixel(int x, int y) const {
  return Screen()[static_cast<std::size_t>(y) * width_ + x];
}
