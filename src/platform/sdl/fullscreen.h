// Full-screen state for the saver's window, asked of the window manager without waiting for it.
#pragma once

#include <SDL.h>

namespace sdlhost {

// Adds the full-screen state to a window that is not mapped yet (created hidden), where a window
// manager reads it as it takes the window on, then shows the window. Asking SDL for full-screen
// instead makes it wait up to 100 ms for the manager's answer before the first frame, and the whole
// 100 ms where no manager runs.
void ShowFullScreen(SDL_Window* window);

}  // namespace sdlhost
