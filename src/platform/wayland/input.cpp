#include "platform/wayland/input.h"

#include <linux/input-event-codes.h>

namespace wayland {

shell::Message ButtonMessage(std::uint32_t button) {
  switch (button) {
    case BTN_LEFT:
      return shell::WmLButtonDown;
    case BTN_RIGHT:
      return shell::WmRButtonDown;
    case BTN_MIDDLE:
      return shell::WmMButtonDown;
    default:
      return shell::WmXButtonDown;
  }
}

shell::LParam PointerParam(std::int32_t fixedX, std::int32_t fixedY) {
  // wl_fixed_t's integer part, rounded toward minus infinity as a pixel index is.
  return shell::MakePointParam(fixedX >> 8, fixedY >> 8);
}

}  // namespace wayland
