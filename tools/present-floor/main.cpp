// The floor under the X11 programs' CPU figures: a client that presents through their shared
// presenter and draws nothing but one moving column. Each wake-up puts what changed in the
// window's image (the column's old and new places), and the next frames' changes from images of
// their own, as many as the programs have at the screen's size, each held back by the server
// until its tick 17 ms after the one before; then it sleeps until the frame after those is due.
// Run under tests/e2e/cpu.py like the saver; any key or button ends it.
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/sdl/clock.h"
#include "platform/x11/presenter.h"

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
  static x11::SharedPresenter presenter;
  if (!presenter.Open(display, window, width, height)) {
    std::fprintf(stderr, "vexillantine-present-floor: no shared image\n");
    return 1;
  }
  const int images = 1 + presenter.ImagesAhead();
  const int fw = width < 400 ? width : 400, fh = height < 600 ? height : 600;
  const int left = width / 2 - fw / 2, top = height / 2 - fh / 2;
  std::vector<gdi::Rect> changed;
  std::uint32_t due = sdlhost::TickCount();
  for (int frame = 0;; frame += images) {
    for (int k = 0; k < images; ++k) {
      presenter.WaitUntilRead(k);
      std::uint32_t* pixels = presenter.Pixels(k);
      // Each image last held the frame `images` before this one; the window shows the one before.
      const int x = left + (frame + k) % fw;
      const int old = left + (frame + k - images + fw) % fw;
      const int shown = left + (frame + k - 1 + fw) % fw;
      for (int y = top; y < top + fh; ++y) {
        pixels[y * width + old] = 0;
        pixels[y * width + x] = 0xFFFFFF;
      }
      changed = {{shown, top, shown + 1, top + fh}, {x, top, x + 1, top + fh}};
      if (k == 0) {
        presenter.Put(changed);
        // The images ahead are free once the server has read the window's.
        if (images > 1) presenter.WaitUntilRead();
      } else {
        presenter.PutAt(changed, k, due + 17u * static_cast<std::uint32_t>(k));
      }
    }
    presenter.Flush();
    due += 17u * static_cast<std::uint32_t>(images);
    for (;;) {
      const auto wait = static_cast<std::int32_t>(due - sdlhost::TickCount());
      if (wait <= 0) break;
      pollfd fd = {ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, wait);
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // The process's end closes the connections and lets go of the images; closing them here
        // would wait for the puts held back.
        if (event.type == KeyPress || event.type == ButtonPress) return 0;
      }
    }
  }
}
