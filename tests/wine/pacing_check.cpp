// The saver's clock and message loop on their own, for the Wine suite: a window paced exactly as
// the saver paces its frames (a frame when more than 16 ms have passed, run by the loop's clock),
// run for three seconds. Prints the frames run, the wall time and the process's processor time, so
// the suite can check the frame rate and that the loop sleeps. Then frames that each take longer
// than the frame time, one of which posts a message: prints how many frames ran before the message
// was handled (the input that ends the saver must not wait behind a run of slow frames).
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

constexpr UINT Posted = WM_APP;
constexpr int PostAt = 3;
constexpr int SlowFrames = 12;
int FramesBeforeHandled = -1;

void SlowPaint(HWND hwnd) {
  Last = SaverTicks();
  ++Frames;
  if (Frames == PostAt) PostMessageW(hwnd, Posted, 0, 0);
  // Longer than the frame time, so that the next frame is due at once; the last is quick again,
  // so that a loop that held the message back reaches it in the end.
  if (Frames < SlowFrames) Sleep(20);
  if (Frames == SlowFrames) PostQuitMessage(0);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Posted && FramesBeforeHandled < 0) FramesBeforeHandled = Frames - PostAt;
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
  const int frames = Frames;
  Frames = 0;
  RunSaverLoop(hwnd, MsUntilDue, nullptr, SlowPaint);
  EndMillisecondClock();
  std::printf("frames %d wall_ms %u cpu_ms %.0f slow_frames_before_message %d\n",
              static_cast<int>(frames), static_cast<unsigned>(wall), cpu, FramesBeforeHandled);
  return 0;
}
