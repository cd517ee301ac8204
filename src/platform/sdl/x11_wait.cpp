#include "platform/sdl/x11_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <chrono>

#include "platform/sdl/signals.h"
#include "platform/sdl/x11_window.h"

namespace sdlhost {
namespace {

void DrainWakeups(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

bool InputWait::Open(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return false;
  display_ = info.display;
  return true;
}

bool InputWait::Wait(std::uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const int wake = CloseSignalFd();
  bool flush = true;
  for (;;) {
    // Sends what is buffered (the frame's put among it) and reads what has come, into Xlib's
    // queue: looked at before sleeping, or a key read here would wait out the frame.
    if (flush) XFlush(display_);
    flush = true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    if (XEventsQueued(display_, QueuedAlready) > 0) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake, POLLIN, 0}};
    const int ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
    const int n = poll(fds, wake >= 0 ? 2 : 1, ms);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;
    if (n < 0 || fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return true;  // SDL's to handle
    if (wake >= 0 && fds[1].revents != 0) {
      DrainWakeups(wake);
      return true;
    }
    // Something came: read it into Xlib's queue and look at it again. Nothing queued means an
    // error, answered by the error handler just now (a window gone): the host looks at that.
    if (XEventsQueued(display_, QueuedAfterReading) == 0) return true;
    flush = false;  // just read, and nothing new to send
  }
}

}  // namespace sdlhost
