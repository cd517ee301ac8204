/*
 * Reads the monotonic clock as whole milliseconds, and hands out the low 32 bits as the tick
 * count.
 */
#include "platform/sdl/clock.h"

#include <time.h>

namespace sdlhost {

std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(MonotonicMs()); }

}  // namespace sdlhost
