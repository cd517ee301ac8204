// The floor under the saver's CPU figure: a client that does each frame what the saver's host
// does (sleep until the next 17 ms tick, put the 400 x 600 playfield from a shared image, read the
// server's report) and draws nothing but one moving column. Run under tests/e2e/cpu.py like the
// saver; any key or button ends it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/hack/x11_shm.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "vexillantine-present-floor: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                            static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0);
  // The end-to-end scripts find the saver's window by this name.
  XStoreName(display, window, "Vexillantine00");
  XSelectInput(display, window, KeyPressMask | ButtonPressMask);
  XMapWindow(display, window);
  x11shm::SharedImage shared;
  if (!x11shm::Offered(display) ||
      !x11shm::Make(display, DefaultVisual(display, screen), DefaultDepth(display, screen), width,
                    height, &shared)) {
    std::fprintf(stderr, "vexillantine-present-floor: no shared image\n");
    return 1;
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  const int fw = width < 400 ? width : 400, fh = height < 600 ? height : 600;
  const int left = width / 2 - fw / 2, top = height / 2 - fh / 2;
  auto* pixels = reinterpret_cast<std::uint32_t*>(shared.image->data);
  const int stride = shared.image->bytes_per_line / 4;
  using Clock = std::chrono::steady_clock;
  Clock::time_point due = Clock::now();
  for (int frame = 0;; ++frame) {
    const int x = left + frame % fw;
    for (int y = top; y < top + fh; ++y) {
      pixels[y * stride + (x > left ? x - 1 : left + fw - 1)] = 0;
      pixels[y * stride + x] = 0xFFFFFF;
    }
    XShmPutImage(display, window, gc, shared.image, left, top, left, top,
                 static_cast<unsigned>(fw), static_cast<unsigned>(fh), True);
    XFlush(display);
    due += std::chrono::milliseconds(17);
    for (;;) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
      if (wait <= 0) break;
      pollfd fd = {ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(wait));
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == ButtonPress) {
          x11shm::Drop(display, &shared);
          XCloseDisplay(display);
          return 0;
        }
      }
    }
  }
}
