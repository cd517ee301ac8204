// The X connection and window behind an SDL window, for the host's few requests of its own.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace sdlhost {

struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
};

// False for a null window and for a window that is not on X.
bool FindXWindow(SDL_Window* window, XWindowOf* out);

}  // namespace sdlhost
