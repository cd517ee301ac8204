// A frame's damage: what it changed on the game's screen, as the output shows it.
#pragma once

#include <cstddef>
#include <vector>

#include "gdi/gdi.h"
#include "platform/pixels/pixels.h"

namespace wayland {

// Past this many rectangles a frame's damage is the one rectangle that holds them all: the
// compositor does as well with it.
constexpr std::size_t MostDamageRectangles = 32;

// What a frame changed on the game's screen, as rectangles of the width x height output it is
// shown on: scaled under the layout where zoomed (null: not), clipped, empty ones left out.
void ShownDamage(const std::vector<gdi::Rect>& changes, const pixels::Layout* zoomed, int width,
                 int height, std::vector<gdi::Rect>& out);

}  // namespace wayland
