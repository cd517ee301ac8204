#include "platform/sdl/x11_shared.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/sdl/x11_window.h"

namespace sdlhost {
namespace {

// The screen's own layout: one 32-bit word a pixel, 0x00RRGGBB in the machine's order. SDL takes
// a direct-colour visual where there is one, its colour map a straight ramp.
bool ScreenVisual(const Visual& visual, int depth) {
  return (visual.c_class == TrueColor || visual.c_class == DirectColor) && depth == 24 &&
         visual.red_mask == 0xFF0000 && visual.green_mask == 0x00FF00 &&
         visual.blue_mask == 0x0000FF;
}

bool ScreenImage(const XImage& image, int width) {
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return image.bits_per_pixel == 32 && image.bytes_per_line == width * 4 &&
         image.byte_order == native;
}

// A connection left for the process's end to close, still known to leak checkers.
Display* LeftOpen = nullptr;

}  // namespace

bool SharedPresenter::Open(SDL_Window* window, int width, int height, int x, int y) {
  if (IsOpen()) return true;
  XWindowOf info;
  if (!FindXWindow(window, &info)) return false;
  // A round trip, after which the server knows the window on any connection.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.display, info.window, &attributes) == 0) return false;
  if (!ScreenVisual(*attributes.visual, attributes.depth)) return false;
  // A connection of its own: a put held back holds back every later request on its connection,
  // and SDL's must stay free for input and for SDL's own round trips. Its reports wake no one.
  Display* display = XOpenDisplay(XDisplayString(info.display));
  if (display == nullptr) return false;
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int found = 0;
  XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
  x11::SharedImage& main = images_[Main].shared;
  const bool made = visual != nullptr && found > 0 && x11::Offered(display) &&
                    x11::Make(display, visual->visual, attributes.depth, width, height, &main);
  if (made && !ScreenImage(*main.image, width)) x11::Drop(display, &main);
  if (main.image == nullptr) {
    if (visual != nullptr) XFree(visual);
    XCloseDisplay(display);
    return false;
  }
  display_ = display;
  window_ = info.window;
  x_ = x;
  y_ = y;
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  images_[Main].reading = false;
  OpenAhead(visual->visual, attributes.depth, width, height);
  XFree(visual);
  return true;
}

int SharedPresenter::ImagesAheadFor(int width, int height) {
  const long long bytes = 4LL * width * height;
  return bytes <= 0 ? 0 : static_cast<int>(std::min<long long>(MaxImages - 1, AheadBytes / bytes));
}

void SharedPresenter::OpenAhead(Visual* visual, int depth, int width, int height) {
  const int count = ImagesAheadFor(width, height);
  x11::ServerClock clock;
  if (count == 0 || !x11::FindServerClock(display_, &clock)) return;
  for (int k = Main + 1; k <= count; ++k) {
    x11::SharedImage& ahead = images_[k].shared;
    if (!x11::Make(display_, visual, depth, width, height, &ahead) ||
        !ScreenImage(*ahead.image, width)) {
      // All of them or none.
      for (int j = Main + 1; j <= k; ++j) x11::Drop(display_, &images_[j].shared);
      return;
    }
    images_[k].reading = false;
  }
  serverClock_ = clock;
  ahead_ = count;
}

void SharedPresenter::Close(bool wait) {
  if (!IsOpen()) return;
  // Detaching waits for the server, which is then done with any put.
  for (Image& image : images_) {
    if (image.shared.image != nullptr) x11::Drop(display_, &image.shared, wait);
    image.reading = false;
  }
  XFreeGC(display_, gc_);
  gc_ = nullptr;
  serverClock_ = {};
  ahead_ = 0;
  if (wait) {
    XCloseDisplay(display_);
  } else {
    // Closing waits for the server too: the process's end closes the connection.
    LeftOpen = display_;
  }
  display_ = nullptr;
}

std::uint32_t* SharedPresenter::Pixels(int image) const {
  const XImage* x = images_[image].shared.image;
  return x != nullptr ? reinterpret_cast<std::uint32_t*>(x->data) : nullptr;
}

void SharedPresenter::Put(const SDL_Rect& area, int image) { Put(images_[image], area, true); }

void SharedPresenter::Put(Image& image, const SDL_Rect& area, bool report) {
  if (image.shared.image == nullptr) return;
  const int left = std::max(area.x, 0), top = std::max(area.y, 0);
  const int right = std::min(area.x + area.w, image.shared.image->width);
  const int bottom = std::min(area.y + area.h, image.shared.image->height);
  if (right <= left || bottom <= top) return;
  image.lastPut = NextRequest(display_);
  // A report when the server has read the pixels, so that no put waits for an answer.
  XShmPutImage(display_, window_, gc_, image.shared.image, left, top, left + x_, top + y_,
               static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
               report ? True : False);
  image.reading = true;
}

void SharedPresenter::PutAt(const SDL_Rect& area, int image, std::uint32_t tick) {
  if (image <= Main || image > ahead_) return;
  x11::HoldBackUntil(display_, serverClock_, tick);
  Put(images_[image], area, false);
}

void SharedPresenter::Flush() {
  if (!IsOpen()) return;
  XFlush(display_);
  Drain();
}

void SharedPresenter::Drain() {
  // The reports (and anything else the server sends every client) are only ever counted.
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

bool SharedPresenter::Read(const Image& image) const {
  return !image.reading || LastKnownRequestProcessed(display_) >= image.lastPut;
}

void SharedPresenter::WaitUntilRead(int image) {
  Image& im = images_[image];
  if (!im.reading) return;
  // Xlib notes the request number of everything it reads: the report, or an error if the window
  // has gone, or the answer to any later request all mean the server has finished the put.
  if (!Read(im)) {
    XEventsQueued(display_, QueuedAfterReading);
    if (!Read(im)) XSync(display_, False);
    Drain();
  }
  im.reading = false;
}

bool SharedPresenter::Holding() {
  auto waiting = [&] {
    for (int k = Main + 1; k <= ahead_; ++k)
      if (!Read(images_[k])) return true;
    return false;
  };
  if (!waiting()) return false;
  XEventsQueued(display_, QueuedAfterReading);
  Drain();
  return waiting();
}

void SharedPresenter::WaitUntilShown() {
  if (!Holding()) return;
  XSync(display_, False);
  Drain();
}

}  // namespace sdlhost
