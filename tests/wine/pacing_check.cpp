// The saver's clock and message loop on their own, for the Wine suite: a full-screen window paced
// exactly as the saver paces its frames (a frame when more than 16 ms have passed, run by the
// loop's clock), run for three seconds. Prints the frames run, the wall time and
// the process's processor time, so the suite can check the frame rate and that the loop sleeps.
#include <cstdio>

#include "game/game.h"
#include "platform/win32/loop.h"

namespace {

constexpr DWORD RunMs = 3000;
std::uint32_t Last;
std::uint32_t Start;
int Frames;

std::uint32_t MsUntilDue(std::uint32_t now) { return MsUntilFrameDue(now, Last); }

void Paint(HWND hwnd) {
  const std::uint32_t now = SaverTicks();
  if (!FrameDue(now, Last)) return;
  Last = now;
  ++Frames;
  HDC dc = GetDC(hwnd);
  ReleaseDC(hwnd, dc);
  if (now - Start >= RunMs) PostQuitMessage(0);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  ValidateRect(hwnd, nullptr);
  return 0;
}

double ProcessorMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](FILETIME t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

}  // namespace

int main() {
  BeginMillisecondClock();
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpszClassName = L"VexillantinePacing";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, wc.lpszClassName,
                              WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                              wc.hInstance, nullptr);
  const double cpu0 = ProcessorMs();
  Start = SaverTicks();
  Last = Start;
  RunSaverLoop(hwnd, MsUntilDue, nullptr, Paint);
  const std::uint32_t wall = SaverTicks() - Start;
  const double cpu = ProcessorMs() - cpu0;
  EndMillisecondClock();
  std::printf("frames %d wall_ms %u cpu_ms %.0f\n", Frames, static_cast<unsigned>(wall), cpu);
  return 0;
}
