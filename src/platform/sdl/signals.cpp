#include "platform/sdl/signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

namespace sdlhost {
namespace {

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
  }
}

}  // namespace

void RouteCloseSignals() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  const sigset_t set = CloseSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  // Never joined: the thread waits for as long as the process lives.
  std::thread(TakeSignals, set).detach();
}

}  // namespace sdlhost
