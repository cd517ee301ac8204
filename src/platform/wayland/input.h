// What the seat reports, as the window messages the shell's window procedure takes. Pure, so that
// the mapping is tested without a compositor.
#pragma once

#include <cstdint>

#include "shell/messages.h"

namespace wayland {

// The message for a press of the evdev button code (BTN_LEFT, ...): the three main buttons as
// themselves, every other one (side, extra, task buttons) as a thumb button.
shell::Message ButtonMessage(std::uint32_t button);

// The mouse-move parameter for a pointer at surface-local fixed-point coordinates (24.8): whole
// pixels, as the window system reports them; a move within a pixel is no move.
shell::LParam PointerParam(std::int32_t fixedX, std::int32_t fixedY);

}  // namespace wayland
