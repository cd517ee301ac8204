#pragma once

#include <cstdint>

namespace sdlhost {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the platform tick count the game's
// pacing and seeding expect. Its origin is arbitrary, so each run is seeded differently.
std::uint32_t TickCount();

// Milliseconds from now until tick on that wrapping clock; 0 once it has come.
constexpr std::uint32_t MsUntil(std::uint32_t tick, std::uint32_t now) {
  return static_cast<std::int32_t>(tick - now) > 0 ? tick - now : 0u;
}

}  // namespace sdlhost
