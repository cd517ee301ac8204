// The server's own clock, for puts that the server holds back until a frame's tick comes: the
// synchronisation extension's server-time counter, where it reads this machine's monotonic clock
// (the clock the hosts' tick counts come from).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <cstdint>

namespace x11 {

struct ServerClock {
  XSyncCounter counter = 0;  // 0: none to be had
  std::int64_t atOpen = 0;   // the counter's value at msAtOpen on this machine's clock
  std::uint64_t msAtOpen = 0;
};

// The server's clock, found with a few round trips. False when the server has none, or its
// clock is not this machine's: holding puts back for it would wait the wrong time, or for ever.
bool FindServerClock(Display* display, ServerClock* out);

// Every request sent after this waits in the server until its clock reaches tick (a tick count
// of this machine's monotonic clock, in milliseconds, wrapping at 2^32).
void HoldBackUntil(Display* display, const ServerClock& clock, std::uint32_t tick);

// The counter's value at which tick comes, given its value now. The counter counts the server's
// milliseconds in 64 bits from its own start; tick is its low half, taken as the nearest such
// moment to now.
std::int64_t ServerTimeOf(std::uint32_t tick, std::int64_t serverNow);

// Whether a server-time reading taken between this machine's ticks before and after is this
// machine's clock: a server here reads the same monotonic clock, at most a few ticks behind
// where it reads it coarsely.
bool SameClock(std::uint32_t serverTime, std::uint32_t before, std::uint32_t after);

}  // namespace x11
