#pragma once

#include <cstdint>

namespace sdlhost {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the platform tick count the game's
// pacing and seeding expect. Its origin is arbitrary, so each run is seeded differently.
std::uint32_t TickCount();
// The same clock's milliseconds in full, for spans longer than the tick count's wrap.
std::uint64_t MonotonicMs();

}  // namespace sdlhost
