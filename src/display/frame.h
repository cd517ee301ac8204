// The paced frame: clear the playfield, run every record, present the playfield.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"

extern gdi::Window SaverWindow;       // recorded by the shell once the window exists
extern std::uint32_t LastFrameTick;   // tick count when the last frame started; see SetProgramStart
extern std::uint32_t ScreenClearCount;
extern std::uint8_t FrameParity;

// Pacing as a pure function: a frame is due when more than 16 ms have passed, counted as an
// unsigned 32-bit difference so that a wrapped tick count still paces right.
constexpr bool FrameDue(std::uint32_t now, std::uint32_t last) { return now - last > 16u; }

// Paint handling: runs a frame when one is due. tickCount is read twice, as the design says.
// Returns true when a frame ran.
bool PaintMessage(std::uint32_t (*tickCount)());

void RunFrame();
