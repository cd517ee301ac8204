// Drives the game the way the saver's shell does, on a scripted clock: program start, window
// creation at a start tick, then one paint message per tick. The renderer and the tests share it.
#pragma once

#include <cstdint>
#include <functional>

#include "gdi/gdi.h"

// Program start and window creation at tick `tick`, on `screen` (width x height): every pool and
// game-wide word back to its start value, the generator seeded with the tick, the display set up,
// then the pools seeded (when seed is true).
void StartGame(gdi::Window screen, int width, int height, std::uint32_t tick, bool seed = true);

// One paint message at tick `tick`: the generator is reseeded with it, then the frame runs if one
// is due. Returns true when a frame ran.
bool PaintAt(std::uint32_t tick);

// Releases the display (the window's destruction). Safe to call twice.
void StopGame();

struct Script {
  int width = 1024;
  int height = 768;
  int frames = 600;
  std::uint32_t startTick = 1000;
  std::uint32_t tickStep = 17;
};

// A whole scripted run on an existing screen: StartGame at startTick, then paints at
// startTick + k * tickStep for k = 1..frames (wrapping), then StopGame. observe(k, tick) is called
// after window creation (k = 0) and after each paint; returning false ends the run early.
void RunScripted(gdi::Window screen, const Script& script,
                 const std::function<bool(int frame, std::uint32_t tick)>& observe);
