/*
 * Drives a game run from a computed clock, with the observer deciding after each step whether to
 * go on.
 */
#include "run.h"

#include "game/game.h"

void RunScripted(gdi::Window screen, const Script& script,
                 const std::function<bool(int frame, std::uint32_t tick)>& observe) {
  StartProgram(script.width, script.height, script.startTick);
  CreateGame(screen, script.startTick);
  bool go = observe(0, script.startTick);
  for (int k = 1; go && k <= script.frames; ++k) {
    // With the defaults, frame 3 is painted at 1000 + 3 * 17 = 1051.
    const std::uint32_t tick = script.startTick + static_cast<std::uint32_t>(k) * script.tickStep;
    PaintGame(tick);
    go = observe(k, tick);
  }
  StopGame();
}
