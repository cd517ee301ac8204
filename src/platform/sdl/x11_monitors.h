// The monitors of the screen DISPLAY names, and the one the game is laid out for. A screen made
// of several monitors is one X screen: the saver's window covers all of it, black, and the game
// takes the primary monitor, as it takes the primary screen elsewhere.
#pragma once

#include <SDL.h>

#include <vector>

namespace sdlhost {

struct Monitor {
  SDL_Rect area;  // in the screen's coordinates
  bool primary = false;
};

// The primary monitor, or the first where none is primary, clipped to the screen (width x height
// at 0, 0). The whole screen when no monitor shows any of it.
SDL_Rect GameArea(const std::vector<Monitor>& monitors, int width, int height);

// The screen's active monitors in the server's order, from RandR. None when the server has no
// RandR 1.5 or cannot be reached.
std::vector<Monitor> ScreenMonitors();

}  // namespace sdlhost
