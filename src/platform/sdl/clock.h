#pragma once

#include <cstdint>

namespace sdlhost {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the platform tick count the game's
// pacing and seeding expect. Its origin is arbitrary, so each run is seeded differently.
std::uint32_t TickCount();

}  // namespace sdlhost
