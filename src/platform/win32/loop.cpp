#include "platform/win32/loop.h"

#include <mmsystem.h>


std::uint32_t SaverTicks() { return timeGetTime(); }
void BeginMillisecondClock() { timeBeginPeriod(1); }
void EndMillisecondClock() { timeEndPeriod(1); }

namespace {

// The window is always invalid, so GetMessage would hand out a paint message at once and the loop
// would poll the clock flat out. Until the next frame is due, sleep instead.
void WaitForWork(std::uint32_t (*msUntilFrame)(std::uint32_t now), bool (*stopped)()) {
  std::uint32_t wait = msUntilFrame(SaverTicks());
  if (wait == 0 || (stopped && stopped())) return;
  MSG peek;
  if (PeekMessageW(&peek, nullptr, 0, 0,
                   PM_NOREMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE))
    return;
  MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT & ~QS_PAINT);
}

}  // namespace

int RunSaverLoop(HWND window, std::uint32_t (*msUntilFrame)(std::uint32_t now), bool (*stopped)()) {
  MSG msg{};
  for (;;) {
    WaitForWork(msUntilFrame, stopped);
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) return 0;
    if (got == 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    InvalidateRect(window, nullptr, FALSE);
  }
  return static_cast<int>(msg.wParam);
}
