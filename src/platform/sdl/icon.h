// The program's icons, embedded from resources/icons and decoded for the dialogs and the window.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdlhost {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // row-major, top row first; alpha 0 where the mask is set
};

// From an icon file (.ico), the image wanted pixels square with the most colours, or else the
// largest; 1, 4, 8, 24 or 32 bits per pixel (compressed images are refused). Empty when the data
// is not such a file.
IconImage DecodeIcon(const std::uint8_t* data, std::size_t size, int wanted);

// An embedded icon group by resource id (126 and 153), decoded; empty when there is none.
IconImage LoadIcon(int id);

// Gives a window the embedded icon id, for the window manager's title bars and switchers.
void SetWindowIcon(SDL_Window* window, int id);

}  // namespace sdlhost
