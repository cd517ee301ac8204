#include "platform/sdl/display_check.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

#include "platform/x11/connect.h"

namespace sdlhost {
namespace {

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
  const std::string x = Value("DISPLAY");
  const std::string wayland = Value("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) return std::string("no display: DISPLAY is not set");
  if (!x.empty()) {
    const x11::Opened opened = x11::OpenDisplayWithin(x.c_str());
    if (opened.display != nullptr) {
      XCloseDisplay(opened.display);
      return std::nullopt;
    }
    // SDL would try it too, and wait for ever.
    if (opened.silent) {
      return "no display: DISPLAY=" + x + " took the connection and did not answer within " +
             std::to_string(x11::AnswerWaitMs / 1000) + " s";
    }
    if (wayland.empty()) return "no display: cannot open DISPLAY=" + x;
  }
  // Wayland only (or an X display that is gone): ask SDL which driver it would end up with.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::string("no display: ") + SDL_GetError();
  }
  const char* chosen = SDL_GetCurrentVideoDriver();
  const std::string name = chosen == nullptr ? std::string() : std::string(chosen);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (name.empty() || DrawsNowhere(name)) {
    return "no display: only SDL's " + (name.empty() ? std::string("(none)") : name) +
           " driver is available";
  }
  return std::nullopt;
}

}  // namespace sdlhost
