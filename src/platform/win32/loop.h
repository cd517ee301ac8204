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

// Dispatches every message of the thread and runs paint(window) whenever msUntilFrame(now) is 0,
// until the quit message; returns its exit code. Between frames the thread sleeps until the next one
// is due or a message comes. Once `stopped` (may be null) returns true no frame runs any more and
// the loop only waits for messages. The frames never invalidate the window, so a paint message is
// one the system asked for; the window's procedure must validate the window on it.
int RunSaverLoop(HWND window, std::uint32_t (*msUntilFrame)(std::uint32_t now), bool (*stopped)(),
                 void (*paint)(HWND window));
