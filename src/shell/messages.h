// Window messages and parameters the shell handles. The numbers are the platform's own, so the
// Windows host can pass its messages straight through; the names are ours, so that they never clash
// with the platform headers' macros.
#pragma once

#include <cstdint>

namespace shell {

using Message = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

constexpr Message WmCreate = 0x0001;
constexpr Message WmDestroy = 0x0002;
constexpr Message WmKillFocus = 0x0008;
constexpr Message WmPaint = 0x000F;
constexpr Message WmClose = 0x0010;
constexpr Message WmKeyDown = 0x0100;
constexpr Message WmKeyUp = 0x0101;
constexpr Message WmSysKeyDown = 0x0104;
constexpr Message WmSysKeyUp = 0x0105;
constexpr Message WmInitDialog = 0x0110;
constexpr Message WmCommand = 0x0111;
constexpr Message WmMouseMove = 0x0200;
constexpr Message WmLButtonDown = 0x0201;
constexpr Message WmLButtonUp = 0x0202;
constexpr Message WmRButtonDown = 0x0204;
constexpr Message WmRButtonUp = 0x0205;
constexpr Message WmMButtonDown = 0x0207;
constexpr Message WmMButtonUp = 0x0208;
constexpr Message WmMouseWheel = 0x020A;
constexpr Message WmXButtonDown = 0x020B;  // the side buttons (X1, X2)
constexpr Message WmXButtonUp = 0x020C;

// A mouse message's position: x in the low 16 bits, y in the next 16.
constexpr LParam MakePointParam(int x, int y) {
  return static_cast<LParam>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                             ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}

}  // namespace shell
