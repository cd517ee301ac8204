/*
 * Reads the system's monotonic clock as whole milliseconds.
 */
#include "platform/sdl/clock.h"

#include <time.h>

namespace sdlhost {

std::uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Part milliseconds are dropped: 2 s and 5,999,999 ns give 2005.
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

}  // namespace sdlhost
