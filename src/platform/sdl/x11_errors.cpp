#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace sdlhost {
namespace {

XErrorHandler Previous = nullptr;
bool Installed = false;
unsigned long Watched = 0;
bool Gone = false;

int IgnoreStaleWakeup(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  // Another client destroyed the saver's window: every later request about it fails (SDL's own
  // included, which then pass on ids read from the failed replies), and the saver ends as for the
  // window's destruction, not with the library's fatal default.
  const bool aboutWindows = error->error_code == BadWindow ||
                            error->error_code == BadDrawable || error->error_code == BadMatch;
  if (aboutWindows && Watched != 0 && error->resourceid == Watched) Gone = true;
  if (aboutWindows && Gone) return 0;
  return Previous != nullptr ? Previous(display, error) : 0;
}

}  // namespace

void GuardAgainstStaleWakeups() {
  if (Installed) return;
  Installed = true;
  Previous = XSetErrorHandler(IgnoreStaleWakeup);
}

void WatchSaverWindow(unsigned long window) {
  Watched = window;
  Gone = false;
}

void NoteWindowDestroyed(unsigned long window) {
  if (Watched != 0 && window == Watched) Gone = true;
}

bool SaverWindowGone() { return Gone; }

}  // namespace sdlhost
