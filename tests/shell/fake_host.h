// A host that records what the shell asks of it, with a clock the test sets.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/gdi.h"
#include "shell/host.h"
#include "shell/saver.h"

class FakeHost : public shell::Host {
 public:
  struct DefaultCall {
    shell::Message message;
    shell::WParam wParam;
    shell::LParam lParam;
  };

  std::uint32_t TickCount() override {
    if (!ticks.empty()) {
      now = ticks.front();
      ticks.pop_front();
    }
    return now;
  }
  void HideCursor() override {
    --cursorCount;
    log.push_back("hide");
  }
  void ShowCursor() override {
    ++cursorCount;
    liveAtShow = gdi::LiveObjectCount();
    log.push_back("show");
  }
  void PostQuit(int exitCode) override {
    quits.push_back(exitCode);
    log.push_back("quit");
  }
  shell::LResult DefaultProc(gdi::Window, shell::Message message, shell::WParam wParam,
                             shell::LParam lParam) override {
    defaults.push_back({message, wParam, lParam});
    return defaultResult;
  }
  void PresentFrame() override { ++presented; }

  bool ClaimSingleInstance() override {
    log.push_back("claim");
    return instanceFree;
  }
  bool RegisterWindowClass() override {
    log.push_back("register");
    return registerWorks;
  }
  // With a window, creation delivers WmCreate as the real hosts do.
  gdi::Window CreateSaverWindow() override {
    log.push_back("create");
    if (window != nullptr) SaverWindowProc(window, shell::WmCreate, 0, 0);
    return window;
  }
  int RunMessageLoop() override {
    log.push_back("loop");
    return loopResult;
  }
  int ShowInformationDialog() override {
    log.push_back("dialog");
    return 1;
  }
  void CommandLineRefused(std::string_view commandLine) override {
    log.push_back("refused " + std::string(commandLine));
  }

  // The clock: each TickCount() takes the next scripted value, then keeps returning the last one.
  std::uint32_t now = 0;
  std::deque<std::uint32_t> ticks;

  int cursorCount = 0;  // the display count's change: -1 while hidden
  int liveAtShow = -1;  // drawing objects alive when the cursor was last shown
  std::vector<int> quits;
  std::vector<DefaultCall> defaults;
  shell::LResult defaultResult = 0x5A5A;
  int presented = 0;
  bool instanceFree = true;
  bool registerWorks = true;
  gdi::Window window = nullptr;
  int loopResult = 0;
  std::vector<std::string> log;
};
