#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace sdlhost {
namespace {

XErrorHandler Previous = nullptr;
bool Installed = false;

int IgnoreStaleWakeup(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return Previous != nullptr ? Previous(display, error) : 0;
}

}  // namespace

void GuardAgainstStaleWakeups() {
  if (Installed) return;
  Installed = true;
  Previous = XSetErrorHandler(IgnoreStaleWakeup);
}

}  // namespace sdlhost
