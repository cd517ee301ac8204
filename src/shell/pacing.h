// How long the host may sleep before the next frame is due. The host waits for an event or this
// long, whichever comes first, instead of spinning on the tick count; the paint handling still
// decides whether a frame runs.
#pragma once

#include <cstdint>

#include "display/frame.h"

namespace shell {

// 0 when a frame is due now, else the milliseconds until the tick count passes last + 16.
constexpr std::uint32_t MsUntilFrameDue(std::uint32_t now, std::uint32_t last) {
  return FrameDue(now, last) ? 0u : 17u - (now - last);
}

}  // namespace shell
