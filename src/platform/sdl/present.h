// Shows a software screen in an SDL window through the window's own surface. Only the rectangle
// that changed is copied and sent to the display; no renderer is involved, so a machine without a
// graphics processor does not spend a core emulating one.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdlhost {

// pixels are 0x00RRGGBB, width * height of them, top row first. With area null, all of it.
// False when the window has no surface to show it on.
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                   const SDL_Rect* area);

}  // namespace sdlhost
