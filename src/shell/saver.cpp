#include "shell/saver.h"

#include "game/game.h"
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
      host.CommandLineRefused(commandLine);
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
  // The clock is read once per message: the game, paint included, sees the tick it was seeded with.
  const std::uint32_t tick = host->TickCount();
  ReseedGame(tick);
  switch (message) {
    case shell::WmCreate:
      CreateGame(window, tick);
      return 0;
    case shell::WmDestroy:
    case shell::WmKillFocus:
    case shell::WmKeyDown:
    case shell::WmSysKeyDown:
    case shell::WmLButtonDown:
    case shell::WmRButtonDown:
    case shell::WmMButtonDown:
    case shell::WmXButtonDown:  // a thumb button is a mouse button too
      ShutDownSaver();
      return 0;
    case shell::WmPaint:
      // After shutdown the game runs no frame: a paint that slips in before the quit message is
      // taken finds it stopped.
      if (PaintGame(tick)) host->PresentFrame();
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
  StopGame();
  shell::ShowCursorOnce();
  shell::Stopped = true;
  shell::CurrentHost()->PostQuit(0);
}
