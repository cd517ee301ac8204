#include "platform/win32/loop.h"

#include <mmsystem.h>

std::uint32_t SaverTicks() { return timeGetTime(); }
void BeginMillisecondClock() { timeBeginPeriod(1); }
void EndMillisecondClock() { timeEndPeriod(1); }

namespace {

// False once the quit message has come, with its exit code in `code`. A paint message here is one
// the system asked for (the window shown or uncovered): the frames themselves never invalidate.
bool DispatchAll(int& code) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      code = static_cast<int>(msg.wParam);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

int RunSaverLoop(HWND window, std::uint32_t (*msUntilFrame)(std::uint32_t now), bool (*stopped)(),
                 void (*paint)(HWND window)) {
  int code = 0;
  if (!DispatchAll(code)) return code;
  bool painted = false;
  for (;;) {
    // Each pass is one wait: a frame drawn on waking by the clock goes straight back to sleep,
    // asking the system nothing more; the wait itself wakes for a message that came meanwhile.
    const bool ended = stopped && stopped();
    const DWORD wait = ended ? INFINITE : msUntilFrame(SaverTicks());
    if (wait == 0) {
      // A frame that took longer than the frame time must not keep the messages (the input that
      // ends the saver) waiting behind the next one.
      if (painted && !DispatchAll(code)) return code;
      paint(window);
      painted = true;
      continue;
    }
    painted = false;
    // MWMO_INPUTAVAILABLE: a message that came before the wait began wakes it too.
    if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
        WAIT_OBJECT_0) {
      if (!DispatchAll(code)) return code;
    }
  }
}
