#include "platform/x11/screen_claim.h"

#include <X11/Xlib.h>

#include <string>

#include "platform/x11/connect.h"

namespace x11 {

namespace {

// The claim's connection, left for the process's end to close: closing it would wait for a server
// that may no longer answer.
Display* ClaimConnection = nullptr;

}  // namespace

std::optional<bool> ClaimScreen(const char* windowClass) {
  if (ClaimConnection != nullptr) return true;
  Display* display = OpenDisplayWithin(nullptr).display;
  if (display == nullptr) return std::nullopt;
  const int screen = DefaultScreen(display);
  // Named as window managers name theirs ("WM_S0"): one selection for each screen.
  const std::string name = std::string(windowClass) + "_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, name.c_str(), False);
  XSetWindowAttributes none{};
  const Window owner = XCreateWindow(display, RootWindow(display, screen), -1, -1, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, 0, &none);
  // Held alone, so that two savers starting together cannot both find it free.
  XGrabServer(display);
  const bool free = XGetSelectionOwner(display, selection) == None;
  if (free) XSetSelectionOwner(display, selection, owner, CurrentTime);
  XUngrabServer(display);
  XSync(display, False);
  if (!free) {
    XCloseDisplay(display);
    return false;
  }
  ClaimConnection = display;
  return true;
}

}  // namespace x11
