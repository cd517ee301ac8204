// The Windows host: the real entry point, window class, window, message loop and dialogs. The
// saver's own logic (mode, message table, mouse rule, shutdown, pacing) is the shell's, shared with
// the Linux host; this file only connects it to USER32.
#include "game/game.h"
#include "shell/host.h"
#include "shell/saver.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <imm.h>

#include "platform/win32/dialogs.h"
#include "platform/win32/loop.h"

namespace {

// Class name and window title alike, and ClaimSingleInstance searches for both, so the window must
// keep this title to be found.
constexpr wchar_t SaverName[] = L"Vexillantine00";
constexpr int ClassIconId = 126;

// WinMain fills this and ShowCommand before SaverMain runs, because the host's methods are not
// passed either.
HINSTANCE Instance;
int ShowCommand;
HWND Window;

gdi::Window AsGdi(HWND hwnd) { return reinterpret_cast<gdi::Window>(hwnd); }

std::uint32_t Ticks() { return SaverTicks(); }

LRESULT CALLBACK Win32WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    Window = hwnd;
    // No input-method window may ever appear over the saver.
    if (HWND ime = ImmGetDefaultIMEWnd(hwnd)) DestroyWindow(ime);
  }
  const LRESULT result = static_cast<LRESULT>(SaverWindowProc(
      AsGdi(hwnd), message, static_cast<shell::WParam>(wParam), static_cast<shell::LParam>(lParam)));
  // The system asks for a paint when the window is first shown or uncovered. The frames draw
  // through the window's own surface on the loop's clock, so the request is answered by the next
  // frame (or this one, when it is due) and is only marked done here.
  if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
  return result;
}

// A frame on the loop's clock: the same path as a paint message, asked of the shell directly.
void PaintFrame(HWND hwnd) { SaverWindowProc(AsGdi(hwnd), shell::WmPaint, 0, 0); }

class Win32Host final : public shell::Host {
 public:
  std::uint32_t TickCount() override { return Ticks(); }
  // The system keeps a display count, not a switch: each hide lowers it by one and needs one show
  // to undo it.
  void HideCursor() override { ::ShowCursor(FALSE); }
  void ShowCursor() override { ::ShowCursor(TRUE); }
  void PostQuit(int exitCode) override { PostQuitMessage(exitCode); }
  shell::LResult DefaultProc(gdi::Window window, shell::Message message, shell::WParam wParam,
                             shell::LParam lParam) override {
    return static_cast<shell::LResult>(DefWindowProcW(reinterpret_cast<HWND>(window), message,
                                                      static_cast<WPARAM>(wParam),
                                                      static_cast<LPARAM>(lParam)));
  }
  // GDI draws straight onto the window's surface; nothing is left to show.
  void PresentFrame() override {}

  // Must run before CreateSaverWindow, or it would find this process's own window and report the
  // saver as already running.
  bool ClaimSingleInstance() override { return FindWindowW(SaverName, SaverName) == nullptr; }

  bool RegisterWindowClass() override {
    WNDCLASSW wc{};
    // A DC of its own: each frame's GetDC hands back the same DC, not one set up afresh.
    wc.style = CS_OWNDC | CS_BYTEALIGNWINDOW | CS_BYTEALIGNCLIENT | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Win32WindowProc;
    wc.hInstance = Instance;
    wc.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(ClassIconId));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    wc.lpszClassName = SaverName;
    return RegisterClassW(&wc) != 0;
  }

  gdi::Window CreateSaverWindow() override {
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, SaverName, SaverName,
                                WS_POPUP | WS_VISIBLE | WS_MAXIMIZE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, Instance, nullptr);
    ShowWindow(hwnd, ShowCommand);
    // Sends a pending paint message straight to the window procedure, so the first paint can
    // happen before the message loop starts.
    UpdateWindow(hwnd);
    Window = hwnd;
    return AsGdi(hwnd);
  }

  int RunMessageLoop() override {
    return RunSaverLoop(Window, MsUntilNextFrame, shell::SaverStopped, PaintFrame);
  }

  int ShowInformationDialog() override { return ShowInformationDialogBox(Instance); }

  // A .scr has no console: it exits without a word, as the system expects of a saver.
  void CommandLineRefused(std::string_view) override {}

};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  // Comes before the first Ticks call so that the start time is already read from the fine clock.
  // The period is given back once SaverMain returns, since each timeBeginPeriod needs a matching
  // timeEndPeriod.
  BeginMillisecondClock();
  Instance = instance;
  ShowCommand = showCommand;
  StartProgram(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), Ticks());
  Win32Host host;
  int code = SaverMain(instance, commandLine ? commandLine : "", host);
  EndMillisecondClock();
  return code;
}
