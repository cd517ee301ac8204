#include "run.h"

#include "actors/pools.h"
#include "actors/seeding.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/frame.h"

namespace {

std::uint32_t ScriptedTick;
std::uint32_t ReadScriptedTick() { return ScriptedTick; }

}  // namespace

void StartGame(gdi::Window screen, int width, int height, std::uint32_t tick, bool seed) {
  ScriptedTick = tick;
  SetProgramStart(width, height, tick);
  ClearPools();
  ResetSharedState();
  SaverWindow = screen;
  SeedRandom(tick);
  CreateDisplay(screen);
  if (seed) SeedPools();
}

bool PaintAt(std::uint32_t tick) {
  ScriptedTick = tick;
  SeedRandom(tick);
  return PaintMessage(ReadScriptedTick);
}

void StopGame() { ReleaseDisplay(); }

void RunScripted(gdi::Window screen, const Script& script,
                 const std::function<bool(int frame, std::uint32_t tick)>& observe) {
  StartGame(screen, script.width, script.height, script.startTick);
  bool go = observe(0, script.startTick);
  for (int k = 1; go && k <= script.frames; ++k) {
    const std::uint32_t tick = script.startTick + static_cast<std::uint32_t>(k) * script.tickStep;
    PaintAt(tick);
    go = observe(k, tick);
  }
  StopGame();
}
