#include "platform/sdl/display_check.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

#include "platform/x11/connect.h"

namespace sdlhost {
namespace {

// Folds only the ASCII letters, so the result does not depend on the locale.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool DrawsNowhere(std::string_view driver) {
  return EqualIgnoringCase(driver, "offscreen") || EqualIgnoringCase(driver, "dummy");
}

// An unset variable and an empty one look the same to the caller.
std::string Value(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace

std::optional<std::string> DisplayProblem() {
  const std::string driver = Value("SDL_VIDEODRIVER");
  if (DrawsNowhere(driver)) {
    return "no display: SDL_VIDEODRIVER=" + driver + " draws nowhere";
  }
  // SDL's Wayland driver gives the saver no surface to draw on, so it would run blind (and, on a
  // seat without a pointer, crash): in a Wayland session the saver runs on XWayland or not at all.
  const bool waylandDriver = EqualIgnoringCase(driver, "wayland");
  const std::string x = Value("DISPLAY");
  const std::string wayland = Value("WAYLAND_DISPLAY");
  if (!x.empty()) {
    const x11::Opened opened = x11::OpenDisplayWithin(x.c_str());
    if (opened.display != nullptr) {
      XCloseDisplay(opened.display);
      if (waylandDriver || driver.empty()) setenv("SDL_VIDEODRIVER", "x11", 1);
      return std::nullopt;
    }
    // SDL would try it too, and wait for ever.
    if (opened.silent) {
      return "no display: DISPLAY=" + x + " took the connection and did not answer within " +
             std::to_string(x11::AnswerWaitMs / 1000) + " s";
    }
  }
  if (!wayland.empty() || waylandDriver) {
    return std::string("this is a Wayland session without an X display (XWayland); "
                       "vexillantine-wayland is the saver for Wayland");
  }
  if (x.empty()) return std::string("no display: DISPLAY is not set");
  return "no display: cannot open DISPLAY=" + x;
}

}  // namespace sdlhost
