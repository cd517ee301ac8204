/*
 * Adds full screen to the state list on the X window and then shows it through SDL. The order
 * matters, because the list is written directly, which suits only a window that is not yet mapped.
 * Without an X window the state is skipped and the window is simply shown.
 */
#include "platform/sdl/fullscreen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/sdl/x11_window.h"

namespace sdlhost {
namespace {

// The window's _NET_WM_STATE atoms as SDL set them at creation (on top, no taskbar button).
std::vector<Atom> StateAtoms(Display* display, Window window, Atom state) {
  std::vector<Atom> atoms;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      // Xlib hands over 32-bit items as longs, the size of an Atom, so the data can be read as
      // atoms directly.
      const auto* list = reinterpret_cast<const Atom*>(data);
      atoms.assign(list, list + count);
    }
    XFree(data);
  }
  return atoms;
}

void AddFullScreenState(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return;
  Display* display = info.display;
  const Window xwindow = info.window;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  std::vector<Atom> atoms = StateAtoms(display, xwindow, state);
  for (Atom a : atoms) {
    if (a == fullScreen) return;
  }
  atoms.push_back(fullScreen);
  // Replaces the whole list, which is why the atoms already there were read first and are written
  // back.
  XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

void ShowFullScreen(SDL_Window* window) {
  if (window == nullptr) return;
  AddFullScreenState(window);
  SDL_ShowWindow(window);
}

}  // namespace sdlhost
