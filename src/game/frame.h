// The paced frame, inside the game: clear the playfield, run every record, present the playfield.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"

extern gdi::Window GameWindow;        // the window every frame paints
extern std::uint32_t LastFrameTick;   // tick count when the last frame started
extern std::uint32_t ScreenClearCount;

void RunFrame();
