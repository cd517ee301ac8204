/*
 * Translates one SDL event at a time into the window message the shell expects, or into nothing.
 * Keys carry their scan code, and button and motion messages carry the pointer position. The
 * mapper remembers whether the window has ever had the focus, so one mapper has to see all the
 * window's events in order.
 */
#include "platform/sdl/events.h"

namespace sdlhost {
namespace {

shell::Message ButtonMessage(std::uint8_t button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return down ? shell::WmLButtonDown : shell::WmLButtonUp;
    case SDL_BUTTON_RIGHT:
      return down ? shell::WmRButtonDown : shell::WmRButtonUp;
    case SDL_BUTTON_MIDDLE:
      return down ? shell::WmMButtonDown : shell::WmMButtonUp;
    // Any button beyond the first three counts as an extra button.
    default:
      return down ? shell::WmXButtonDown : shell::WmXButtonUp;
  }
}

}  // namespace

std::optional<WindowMessage> EventMapper::Map(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      // Alt with a key, or Alt on its own, is the system-key message.
      const SDL_Keycode key = event.key.keysym.sym;
      // The key itself is tested as well as the modifier, so pressing Alt alone qualifies.
      const bool alt =
          (event.key.keysym.mod & KMOD_ALT) != 0 || key == SDLK_LALT || key == SDLK_RALT;
      return WindowMessage{alt ? shell::WmSysKeyDown : shell::WmKeyDown,
                           static_cast<shell::WParam>(event.key.keysym.scancode), 0};
    }
    case SDL_KEYUP: {
      // Only the modifier counts here: a release is a system key while Alt is held.
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      return WindowMessage{alt ? shell::WmSysKeyUp : shell::WmKeyUp,
                           static_cast<shell::WParam>(event.key.keysym.scancode), 0};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return WindowMessage{ButtonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN),
                           0, shell::MakePointParam(event.button.x, event.button.y)};
    case SDL_MOUSEWHEEL:
      // Neither direction nor position is passed on, just that the wheel turned.
      return WindowMessage{shell::WmMouseWheel, 0, 0};
    case SDL_MOUSEMOTION:
      return WindowMessage{shell::WmMouseMove, 0,
                           shell::MakePointParam(event.motion.x, event.motion.y)};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          hadFocus_ = true;
          return std::nullopt;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A loss before any gain is dropped; after the first gain every loss is reported.
          if (!hadFocus_) return std::nullopt;
          return WindowMessage{shell::WmKillFocus, 0, 0};
        case SDL_WINDOWEVENT_CLOSE:
          return WindowMessage{shell::WmClose, 0, 0};
        default:
          return std::nullopt;
      }
    case SDL_QUIT:
      // An interrupt or a termination request closes the window like its close box.
      return WindowMessage{shell::WmClose, 0, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace sdlhost
