#include "shell/saver.h"

#include "actors/seeding.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/frame.h"
#include "shell/mode.h"

void* SaverInstance;
int MouseSeen;
std::uint16_t LastMouseX;
std::uint16_t LastMouseY;

namespace shell {
namespace {

Host* TheHost;
bool CursorHidden;
bool Stopped;

std::uint32_t HostTickCount() { return TheHost->TickCount(); }

void HideCursorOnce() {
  if (CursorHidden) return;
  TheHost->HideCursor();
  CursorHidden = true;
}

void ShowCursorOnce() {
  if (!CursorHidden) return;
  TheHost->ShowCursor();
  CursorHidden = false;
}

}  // namespace

void SetHost(Host* host) { TheHost = host; }
Host* CurrentHost() { return TheHost; }
bool SaverStopped() { return Stopped; }

void ResetSaverState() {
  SaverInstance = nullptr;
  MouseSeen = 0;
  LastMouseX = 0;
  LastMouseY = 0;
  CursorHidden = false;
  Stopped = false;
}

}  // namespace shell

int SaverMain(void* instance, std::string_view commandLine, shell::Host& host) {
  shell::SetHost(&host);
  switch (shell::SelectMode(commandLine)) {
    case shell::Mode::Exit:
      return 0;
    case shell::Mode::Dialog:
      host.ShowInformationDialog();
      return 0;
    case shell::Mode::Saver:
      break;
  }
  if (!host.ClaimSingleInstance()) return 0;
  shell::HideCursorOnce();
  // The cursor stays hidden on this path: it comes back when the process ends.
  if (!host.RegisterWindowClass()) return 0;
  SaverInstance = instance;
  host.CreateSaverWindow();
  return host.RunMessageLoop();
}

shell::LResult SaverWindowProc(gdi::Window window, shell::Message message, shell::WParam wParam,
                               shell::LParam lParam) {
  shell::Host* host = shell::CurrentHost();
  SeedRandom(host->TickCount());
  switch (message) {
    case shell::WmCreate:
      // Recorded before any paint can arrive, so every frame reaches the window.
      SaverWindow = window;
      CreateDisplay(window);
      SeedPools();
      return 0;
    case shell::WmDestroy:
    case shell::WmKillFocus:
    case shell::WmKeyDown:
    case shell::WmSysKeyDown:
    case shell::WmLButtonDown:
    case shell::WmRButtonDown:
    case shell::WmMButtonDown:
      ShutDownSaver();
      return 0;
    case shell::WmPaint:
      // After shutdown the drawing objects are gone; a paint that slips in before the quit
      // message is taken must not run a frame on them.
      if (!shell::SaverStopped() && PaintMessage(shell::HostTickCount)) host->PresentFrame();
      return 0;
    case shell::WmMouseMove:
      MouseRule(lParam);
      return 0;
    default:
      return host->DefaultProc(window, message, wParam, lParam);
  }
}

void MouseRule(shell::LParam lParam) {
  const auto bits = static_cast<std::uintptr_t>(lParam);
  const auto x = static_cast<std::uint16_t>(bits & 0xFFFFu);
  const auto y = static_cast<std::uint16_t>((bits >> 16) & 0xFFFFu);
  if (MouseSeen != 0 && (x != LastMouseX || y != LastMouseY)) ShutDownSaver();
  MouseSeen = 1;
  LastMouseX = x;
  LastMouseY = y;
}

void ShutDownSaver() {
  ReleaseDisplay();
  shell::ShowCursorOnce();
  shell::Stopped = true;
  shell::CurrentHost()->PostQuit(0);
}
