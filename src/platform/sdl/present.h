// Shows a software screen in an SDL window through the window's own surface. Only the rectangle
// that changed is sent to the display; no renderer is involved, so a machine without a graphics
// processor does not spend a core emulating one. Where the surface's layout allows, the screen
// draws straight into the surface's pixels and presenting copies nothing.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdlhost {

// pixels are 0x00RRGGBB, width * height of them, top row first. With area null, all of it.
// False when the window has no surface to show it on.
bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                   const SDL_Rect* area);

// The same, with the area landing (dx, dy) away from its place on the screen: a window that is
// no longer the screen's size shows the screen's playfield centred in it.
bool PresentPixelsAt(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                     const SDL_Rect* area, int dx, int dy);

// Fills the whole window black and shows it.
bool ClearWindow(SDL_Window* window);

// Whether a width x height screen can use the surface's pixels as its own: the same size and
// pixel layout, rows packed, no locking.
bool DrawsInPlace(const SDL_Surface* surface, int width, int height);

// Sends the area of a surface that already holds the screen's pixels (see DrawsInPlace).
bool PresentInPlace(SDL_Window* window, SDL_Surface* surface, int width, int height,
                    const SDL_Rect* area);

}  // namespace sdlhost
