// The saver's wait for events, on the X connection itself. SDL's own wait and poll each try to
// read the connection several times over even when nothing has come, and its wait pumps again on
// the way in: a dozen and more reads a frame for no event at all. Here a frame's wait is one poll
// of the connection (and of the close-signal wake-up), and SDL reads only when something came.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace sdlhost {

class InputWait {
 public:
  // False when the window is not on X: SDL's own wait is all there is then.
  bool Open(SDL_Window* window);
  bool IsOpen() const { return display_ != nullptr; }

  // Sleeps until something arrives or timeoutMs have passed. True when SDL has events to read
  // (from the connection, or queued by another thread).
  bool Wait(std::uint32_t timeoutMs);

 private:
  Display* display_ = nullptr;
};

}  // namespace sdlhost
