// SDL events as the shell's window messages.
#pragma once

#include <SDL.h>

#include <optional>

#include "shell/messages.h"

namespace sdlhost {

struct WindowMessage {
  shell::Message message;
  shell::WParam wParam;
  shell::LParam lParam;
};

class EventMapper {
 public:
  // The message an event stands for, or nothing for events the saver has no message for.
  std::optional<WindowMessage> Map(const SDL_Event& event);

 private:
  // A window manager may move the focus about while the window appears; only losing a focus the
  // window really had counts as switching away.
  bool hadFocus_ = false;
};

}  // namespace sdlhost
