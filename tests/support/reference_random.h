// The game's generator written out again, so that a test's expected draws do not come from the
// code under test.
#pragma once

#include <cstdint>

struct ReferenceRandom {
  std::uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  }
};
