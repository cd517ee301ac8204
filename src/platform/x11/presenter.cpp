#include "platform/x11/presenter.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace x11 {

// A direct-colour visual counts too: SDL takes one where there is one, its colour map a straight
// ramp.
bool ScreenVisual(const Visual& visual, int depth) {
  return (visual.c_class == TrueColor || visual.c_class == DirectColor) && depth == 24 &&
         visual.red_mask == 0xFF0000 && visual.green_mask == 0x00FF00 &&
         visual.blue_mask == 0x0000FF;
}

namespace {

// What a put costs the server beside its pixels, in pixels (tests/e2e/cpu.py, side by side).
constexpr long long PutSlack = 1024;

long long AreaOf(const gdi::Rect& r) {
  return static_cast<long long>(std::max(r.right - r.left, 0)) * std::max(r.bottom - r.top, 0);
}

// In the machine's order, rows packed: the screen's own memory.
bool ScreenImage(const XImage& image, int width) {
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return image.bits_per_pixel == 32 && image.bytes_per_line == width * 4 &&
         image.byte_order == native;
}

// A connection left for the process's end to close, still known to leak checkers.
Display* LeftOpen = nullptr;

}  // namespace

bool SharedPresenter::Open(Display* on, Window window, int width, int height, int x, int y) {
  if (IsOpen()) return true;
  // A round trip, after which the server knows the window on any connection.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(on, window, &attributes) == 0) return false;
  if (!ScreenVisual(*attributes.visual, attributes.depth)) return false;
  // A connection of its own: a put held back holds back every later request on its connection,
  // and the program's must stay free for events and its own round trips. Its reports wake no one.
  Display* display = XOpenDisplay(XDisplayString(on));
  if (display == nullptr) return false;
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int found = 0;
  XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
  SharedImage& main = images_[Main].shared;
  const bool made = visual != nullptr && found > 0 && Offered(display) &&
                    Make(display, visual->visual, attributes.depth, width, height, &main);
  if (made && !ScreenImage(*main.image, width)) Drop(display, &main);
  if (main.image == nullptr) {
    if (visual != nullptr) XFree(visual);
    XCloseDisplay(display);
    return false;
  }
  display_ = display;
  window_ = window;
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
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
  ServerClock clock;
  if (count == 0 || !FindServerClock(display_, &clock)) return;
  for (int k = Main + 1; k <= count; ++k) {
    SharedImage& ahead = images_[k].shared;
    if (!Make(display_, visual, depth, width, height, &ahead) ||
        !ScreenImage(*ahead.image, width)) {
      // All of them or none.
      for (int j = Main + 1; j <= k; ++j) Drop(display_, &images_[j].shared);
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
    if (image.shared.image != nullptr) Drop(display_, &image.shared, wait);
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

void SharedPresenter::Put(const gdi::Rect* areas, int count, int image) {
  PutAreas(images_[image], areas, count, true);
}

void MergeNearby(std::vector<gdi::Rect>& areas, long long slack) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const gdi::Rect r = areas[i];
    if (AreaOf(r) == 0) continue;
    bool merged = false;
    for (std::size_t k = 0; k < kept && !merged; ++k) {
      const gdi::Rect u{std::min(r.left, areas[k].left), std::min(r.top, areas[k].top),
                        std::max(r.right, areas[k].right), std::max(r.bottom, areas[k].bottom)};
      if (AreaOf(u) - AreaOf(areas[k]) - AreaOf(r) <= slack) {
        areas[k] = u;
        merged = true;
      }
    }
    if (!merged) areas[kept++] = r;
  }
  areas.resize(kept);
}

bool SharedPresenter::PutAreas(Image& image, const gdi::Rect* areas, int count, bool report) {
  if (image.shared.image == nullptr) return false;
  XImage* x = image.shared.image;
  merged_.clear();
  for (int i = 0; i < count; ++i) {
    const gdi::Rect a{std::max(areas[i].left, 0), std::max(areas[i].top, 0),
                      std::min(areas[i].right, x->width), std::min(areas[i].bottom, x->height)};
    if (a.right > a.left && a.bottom > a.top) merged_.push_back(a);
  }
  MergeNearby(merged_, PutSlack);
  if (merged_.empty()) return false;
  areas = merged_.data();
  const int last = static_cast<int>(merged_.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const int left = std::max(areas[i].left, 0), top = std::max(areas[i].top, 0);
    const int right = std::min(areas[i].right, x->width);
    const int bottom = std::min(areas[i].bottom, x->height);
    if (right <= left || bottom <= top) continue;
    image.lastPut = NextRequest(display_);
    // One report, for the last: the server reads a connection's puts in order.
    XShmPutImage(display_, window_, gc_, x, left, top, left + x_, top + y_,
                 static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                 report && i == last ? True : False);
  }
  image.reading = true;
  return true;
}

void SharedPresenter::PutAt(const std::vector<gdi::Rect>& areas, int image, std::uint32_t tick) {
  if (image <= Main || image > ahead_ || areas.empty()) return;
  HoldBackUntil(display_, serverClock_, tick);
  PutAreas(images_[image], areas.data(), static_cast<int>(areas.size()), false);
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

}  // namespace x11
