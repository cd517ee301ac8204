// The floor under the Windows saver's CPU figure under Wine: a window presented as the saver
// presents its frames, with nothing else drawn. The same clock and loop (a frame when more than
// 16 ms have passed), the same window (full screen, topmost, a DC of its own) and the same copy:
// each frame takes the window's DC and copies the 400 x 600 playfield onto it from a memory DC
// holding a screen-sized bitmap compatible with the window. The only drawing is one column moved a
// pixel a frame, so that what is shown changes. Run under tests/wine/cpu.py beside the .scr; any
// key or button ends it.
#include "game/game.h"
#include "platform/win32/loop.h"

namespace {

constexpr wchar_t Name[] = L"Vexillantine00";  // the scripts find the saver's window by this name
constexpr int FieldWidth = 400, FieldHeight = 600;

std::uint32_t Last;
HDC Memory;
int Width, Height, Left, Top, Column, Cleared;

std::uint32_t MsUntilDue(std::uint32_t now) { return MsUntilFrameDue(now, Last); }

void Paint(HWND hwnd) {
  const std::uint32_t now = SaverTicks();
  if (!FrameDue(now, Last)) return;
  Last = now;
  PatBlt(Memory, Left + Column, Top, 1, FieldHeight, BLACKNESS);
  Column = (Column + 1) % FieldWidth;
  PatBlt(Memory, Left + Column, Top, 1, FieldHeight, WHITENESS);
  HDC dc = GetDC(hwnd);
  // As the game does: the whole window black in the first two frames, the playfield every frame.
  if (Cleared < 2) {
    const RECT whole{0, 0, Width, Height};
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ++Cleared;
  }
  BitBlt(dc, Left, Top, FieldWidth, FieldHeight, Memory, Left, Top, SRCCOPY);
  ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  BeginMillisecondClock();
  Width = GetSystemMetrics(SM_CXSCREEN);
  Height = GetSystemMetrics(SM_CYSCREEN);
  Left = Width / 2 - FieldWidth / 2;
  Top = Height / 2 - FieldHeight / 2;
  WNDCLASSW wc{};
  wc.style = CS_OWNDC | CS_BYTEALIGNWINDOW | CS_BYTEALIGNCLIENT | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpszClassName = Name;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, Name, Name,
                              WS_POPUP | WS_VISIBLE | WS_MAXIMIZE, 0, 0, Width, Height, nullptr,
                              nullptr, instance, nullptr);
  ShowCursor(FALSE);
  HDC windowDc = GetDC(hwnd);
  Memory = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, Width, Height);
  HGDIOBJ original = SelectObject(Memory, bitmap);
  PatBlt(Memory, 0, 0, Width, Height, BLACKNESS);
  ReleaseDC(hwnd, windowDc);
  Last = SaverTicks();
  const int code = RunSaverLoop(hwnd, MsUntilDue, nullptr, Paint);
  SelectObject(Memory, original);
  DeleteObject(bitmap);
  DeleteDC(Memory);
  EndMillisecondClock();
  return code;
}
