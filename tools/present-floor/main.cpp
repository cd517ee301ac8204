// The floor under the saver's CPU figure: a client that presents as the saver's host does and
// draws nothing but one moving column. Each wake-up puts the 400 x 600 playfield from the
// window's shared image, waits for the server's report, and puts the next frames from images of
// their own, as many as the saver has at the screen's size, each held back by the server until
// its tick 17 ms after the one before; then it sleeps until the frame after those is due. Run under tests/e2e/cpu.py like the saver; any key or button ends
// it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdint>
#include <cstdio>

#include "platform/x11/server_time.h"
#include "platform/x11/shm.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/x11_shared.h"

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
  // The saver's images where the server holds puts back; the window's alone where not.
  x11::ServerClock clock;
  const int images = x11::FindServerClock(display, &clock)
                         ? 1 + sdlhost::SharedPresenter::ImagesAheadFor(width, height)
                         : 1;
  x11::SharedImage shared[sdlhost::SharedPresenter::MaxImages];
  for (int k = 0; k < images; ++k) {
    if (!x11::Offered(display) ||
        !x11::Make(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                      width, height, &shared[k])) {
      std::fprintf(stderr, "vexillantine-present-floor: no shared image\n");
      return 1;
    }
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  const int fw = width < 400 ? width : 400, fh = height < 600 ? height : 600;
  const int left = width / 2 - fw / 2, top = height / 2 - fh / 2;
  std::uint32_t due = sdlhost::TickCount();
  for (int frame = 0;; frame += images) {
    for (int k = 0; k < images; ++k) {
      auto* pixels = reinterpret_cast<std::uint32_t*>(shared[k].image->data);
      const int stride = shared[k].image->bytes_per_line / 4;
      // Each image last showed the frame `images` before this one.
      const int x = left + (frame + k) % fw;
      const int old = left + (frame + k - images + fw) % fw;
      for (int y = top; y < top + fh; ++y) {
        pixels[y * stride + old] = 0;
        pixels[y * stride + x] = 0xFFFFFF;
      }
      if (k > 0) x11::HoldBackUntil(display, clock, due + 17u * static_cast<std::uint32_t>(k));
      XShmPutImage(display, window, gc, shared[k].image, left, top, left, top,
                   static_cast<unsigned>(fw), static_cast<unsigned>(fh), k == 0 ? True : False);
      // The images ahead are free once the server has read the window's.
      if (k == 0 && images > 1) XSync(display, False);
    }
    XFlush(display);
    due += 17u * static_cast<std::uint32_t>(images);
    for (;;) {
      const auto wait = static_cast<std::int32_t>(due - sdlhost::TickCount());
      if (wait <= 0) break;
      pollfd fd = {ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, wait);
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == ButtonPress) {
          // The process's end closes the connection and lets go of the images; closing it here
          // would wait for the puts held back.
          return 0;
        }
      }
    }
  }
}
