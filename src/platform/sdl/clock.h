#pragma once

#include <cstdint>

namespace sdlhost {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the system tick count the game was
// designed around. Its origin is arbitrary, so each run is seeded differently.
std::uint32_t TickCount();

}  // namespace sdlhost
