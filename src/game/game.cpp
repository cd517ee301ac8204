#include "game/game.h"

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/gentle.h"
#include "game/frame.h"
#include "game/seeding.h"

namespace {

bool Stopped;

}  // namespace

void StartProgram(int screenWidth, int screenHeight, std::uint32_t tick) {
  ClearPools();
  ResetSharedState();
  SetPlayfieldToScreen(screenWidth, screenHeight);
  LastFrameTick = tick;
  ScreenClearCount = 0;
  GameWindow = nullptr;
  Stopped = false;
}

void SetGentle(bool on) { Gentle = on; }

void CreateGame(gdi::Window window, std::uint32_t tick, bool seedPools) {
  // Recorded before any paint can arrive, so every frame reaches the window.
  GameWindow = window;
  Stopped = false;
  SeedRandom(tick);
  CreateDisplay(window);
  if (seedPools) SeedPools();
}

void ReseedGame(std::uint32_t tick) { SeedRandom(tick); }

bool PaintGame(std::uint32_t tick) {
  SeedRandom(tick);
  // After the stop the drawing objects are gone; a paint that slips in before the host's loop
  // ends must not run a frame on them.
  if (Stopped || !FrameDue(tick, LastFrameTick)) return false;
  LastFrameTick = tick;
  RunFrame();
  return true;
}

std::uint32_t MsUntilNextFrame(std::uint32_t now) { return MsUntilFrameDue(now, LastFrameTick); }

gdi::Rect GamePlayfield() { return PlayfieldRect(); }

void StopGame() {
  ReleaseDisplay();
  Stopped = true;
}

bool GameStopped() { return Stopped; }
