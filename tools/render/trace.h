// One line of the renderer's trace: the game-wide words and every occupied slot of the three
// pools, as JSON. Reals are written with 17 significant digits so that they read back exactly.
#pragma once

#include <cstdint>
#include <string>

// The state now, labelled as frame `frame` at tick `tick`; ends with a newline.
std::string TraceLine(int frame, std::uint32_t tick);
