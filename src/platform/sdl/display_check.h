// Whether there is a display the saver can be seen on. Left to itself, SDL falls back to drivers
// that draw nowhere (offscreen, dummy), and the saver would run unseen for ever.
#pragma once

#include <optional>
#include <string>

namespace sdlhost {

// Why the saver cannot be shown ("no display: DISPLAY is not set", ...), or nothing when it can.
// Connects to the display to find out, waiting a few seconds at most for it to answer, and lets
// go again. When it can, SDL is held to its X11 driver: in a Wayland session that is XWayland.
std::optional<std::string> DisplayProblem();

}  // namespace sdlhost
