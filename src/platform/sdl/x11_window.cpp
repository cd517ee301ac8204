/*
 * Gets a window's X connection and handle from SDL, leaving the output untouched on failure.
 */
#include "platform/sdl/x11_window.h"

namespace sdlhost {

bool FindXWindow(SDL_Window* window, XWindowOf* out) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills anything in.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  out->display = info.info.x11.display;
  out->window = info.info.x11.window;
  return true;
}

}  // namespace sdlhost
