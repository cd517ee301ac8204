/*
 * Works out which rectangle of the X screen the game is laid out in. ScreenMonitors asks the
 * server for its monitors over a connection that it opens and closes itself, and GameArea chooses
 * from such a list by arithmetic alone, without touching X. An empty list is a normal input:
 * GameArea then answers with the whole screen.
 */
#include "platform/sdl/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/connect.h"

namespace sdlhost {

SDL_Rect GameArea(const std::vector<Monitor>& monitors, int width, int height) {
  const SDL_Rect screen{0, 0, width, height};
  auto clipped = [&](const SDL_Rect& r) {
    SDL_Rect out{};
    return SDL_IntersectRect(&r, &screen, &out) == SDL_TRUE ? out : SDL_Rect{};
  };
  const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                    [](const Monitor& m) { return m.primary; });
  if (primary != monitors.end() && !SDL_RectEmpty(&primary->area)) {
    // On a 1920 x 1080 screen, a 1024 x 768 monitor at (1280, 0) is cut to 640 x 768; one that
    // starts at x = 1920 shares nothing with the screen, and the loop below looks for another.
    const SDL_Rect r = clipped(primary->area);
    if (!SDL_RectEmpty(&r)) return r;
  }
  for (const Monitor& m : monitors) {
    const SDL_Rect r = clipped(m.area);
    if (!SDL_RectEmpty(&r)) return r;
  }
  return screen;
}

std::vector<Monitor> ScreenMonitors() {
  std::vector<Monitor> found;
  Display* display = x11::OpenDisplayWithin(nullptr).display;
  if (display == nullptr) return found;
  // Asked of the server first: libXrandr keeps 32 bytes of its own for a server without RANDR.
  int opcode = 0, event = 0, error = 0, major = 0, minor = 0;
  if (XQueryExtension(display, "RANDR", &opcode, &event, &error) &&
      XRRQueryExtension(display, &event, &error) &&
      XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    XRRMonitorInfo* monitors =
        XRRGetMonitors(display, RootWindow(display, DefaultScreen(display)), True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
      const XRRMonitorInfo& m = monitors[i];
      found.push_back({{m.x, m.y, m.width, m.height}, m.primary != 0});
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  }
  XCloseDisplay(display);
  return found;
}

}  // namespace sdlhost
