// The saver's clock and message loop, shared by the saver and its pacing check.
#pragma once

#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Milliseconds from timeGetTime, which counts whole milliseconds once BeginMillisecondClock has
// run: the default 15.6 ms tick would turn the "more than 16 ms" rule into about 32 frames a second.
std::uint32_t SaverTicks();
void BeginMillisecondClock();
void EndMillisecondClock();

// Get, translate and dispatch every message of the thread, invalidating `window` after each, until
// the quit message; returns its exit code. While no frame is due (msUntilFrame(now) is not 0) the
// loop sleeps, waking for any message other than a paint, instead of polling the clock.
// `stopped` (may be null) returning true ends the sleeping: no frames will come any more.
int RunSaverLoop(HWND window, std::uint32_t (*msUntilFrame)(std::uint32_t now), bool (*stopped)());
