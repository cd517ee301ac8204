#include "platform/sdl/x11_shared.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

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

}  // namespace

bool SharedPresenter::Open(SDL_Window* window, int width, int height) {
  if (IsOpen()) return true;
  XWindowOf info;
  if (!FindXWindow(window, &info)) return false;
  Display* display = info.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.window, &attributes) == 0) return false;
  if (!ScreenVisual(*attributes.visual, attributes.depth) || !x11shm::Offered(display))
    return false;
  if (!x11shm::Make(display, attributes.visual, attributes.depth, width, height, &shared_))
    return false;
  if (!ScreenImage(*shared_.image, width)) {
    x11shm::Drop(display, &shared_);
    return false;
  }
  display_ = display;
  window_ = info.window;
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  completionType_ = XShmGetEventBase(display_) + ShmCompletion;
  reading_ = false;
  return true;
}

void SharedPresenter::Close() {
  if (!IsOpen()) return;
  // Detaching waits for the server, which is then done with any put.
  x11shm::Drop(display_, &shared_);
  XFreeGC(display_, gc_);
  gc_ = nullptr;
  reading_ = false;
  completionType_ = 0;
}

std::uint32_t* SharedPresenter::Pixels() const {
  return IsOpen() ? reinterpret_cast<std::uint32_t*>(shared_.image->data) : nullptr;
}

void SharedPresenter::Put(const SDL_Rect& area) {
  if (!IsOpen()) return;
  const int left = std::max(area.x, 0), top = std::max(area.y, 0);
  const int right = std::min(area.x + area.w, shared_.image->width);
  const int bottom = std::min(area.y + area.h, shared_.image->height);
  if (right <= left || bottom <= top) return;
  lastPut_ = NextRequest(display_);
  // With a report when the server has read the pixels, so that no put waits for an answer.
  XShmPutImage(display_, window_, gc_, shared_.image, left, top, left, top,
               static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), True);
  reading_ = true;
}

void SharedPresenter::WaitUntilRead() {
  if (!reading_) return;
  // Xlib notes the request number of everything it reads: the report, or an error if the window
  // has gone, or the answer to any later request all mean the server has finished the put.
  if (LastKnownRequestProcessed(display_) < lastPut_) {
    XEventsQueued(display_, QueuedAfterReading);
    if (LastKnownRequestProcessed(display_) < lastPut_) XSync(display_, False);
  }
  reading_ = false;
}

}  // namespace sdlhost
