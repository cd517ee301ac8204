// Test-only fillers: records that hold a pool's slots for a while, so that the game's spawns find
// the pool full and take their failure paths, then free them one by one.
#pragma once

#include <random>

enum class Fill { None, Actors, Bullets };

// Fills every free slot of the chosen pool with a filler that frees itself after 1 to 3000 frames.
void FillPool(Fill which, std::mt19937& rng);
