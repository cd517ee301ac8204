#include "platform/sdl/signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace sdlhost {
namespace {

int WakeRead = -1;
int WakeWrite = -1;

sigset_t CloseSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, s);
  return set;
}

void TakeSignals(sigset_t set) {
  for (;;) {
    int taken = 0;
    if (sigwait(&set, &taken) != 0) continue;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // After the push, so that a wait woken by this finds the event queued.
    if (WakeWrite >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t written = write(WakeWrite, &byte, 1);
    }
  }
}

}  // namespace

void RouteCloseSignals() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  const sigset_t set = CloseSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    WakeRead = ends[0];
    WakeWrite = ends[1];
  }
  // Never joined: the thread waits for as long as the process lives.
  std::thread(TakeSignals, set).detach();
}

int CloseSignalFd() { return WakeRead; }

}  // namespace sdlhost
