// What the shell asks of the platform. Each host (SDL on Linux, Win32 on Windows) implements it;
// the tests use a fake with a scripted clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "gdi/gdi.h"
#include "shell/messages.h"

namespace shell {

class Host {
 public:
  virtual ~Host() = default;

  // Used by the window procedure.
  virtual std::uint32_t TickCount() = 0;  // milliseconds, wrapping at 2^32
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  virtual void PostQuit(int exitCode) = 0;
  virtual LResult DefaultProc(gdi::Window window, Message message, WParam wParam,
                              LParam lParam) = 0;
  // A frame has just been composed on the window's surface; show it if the platform needs a step.
  virtual void PresentFrame() = 0;

  // Used by the saver's start-up.
  // False when another saver is already running.
  virtual bool ClaimSingleInstance() = 0;
  virtual bool RegisterWindowClass() = 0;
  // Creates the full-screen window and delivers WmCreate to SaverWindowProc before returning.
  virtual gdi::Window CreateSaverWindow() = 0;
  // Runs until the quit message; returns its exit code.
  virtual int RunMessageLoop() = 0;
  // Modal; returns the dialog's result.
  virtual int ShowInformationDialog() = 0;
  // The command line matched no mode and the program is about to exit with 0. A host with a
  // terminal to write to may say so; a windowed program has nowhere to.
  virtual void CommandLineRefused(std::string_view commandLine) = 0;
};

// The host the window procedure talks to. Set by SaverMain; tests set their fake.
void SetHost(Host* host);
Host* CurrentHost();

}  // namespace shell
