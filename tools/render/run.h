// A scripted clock for the game: program start and window creation at a start tick, then one paint
// message per tick step. The renderer, the tests and the benchmarks replay runs with it.
#pragma once

#include <cstdint>
#include <functional>

#include "gdi/gdi.h"

struct Script {
  int width = 1024;
  int height = 768;
  int frames = 600;
  std::uint32_t startTick = 1000;
  std::uint32_t tickStep = 17;
};

// A whole scripted run on an existing screen: the game started and its window created at
// startTick, then paints at startTick + k * tickStep for k = 1..frames (wrapping), then the game
// stopped. observe(k, tick) is called after window creation (k = 0) and after each paint;
// returning false ends the run early.
void RunScripted(gdi::Window screen, const Script& script,
                 const std::function<bool(int frame, std::uint32_t tick)>& observe);
