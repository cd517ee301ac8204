/*
 * Connects to the X display, settles on a window (the root, a given one or its own) and sends it
 * rectangles of one image kept in that window's pixel format. Open must succeed before anything
 * else is used; it leads through Adopt, which measures the window, to MakeImage. After that the
 * caller alternates Drain, which takes in events and replaces the image on a resize, with Put.
 * Protocol errors arrive later than the requests that caused them: a handler stores them in
 * LastError, and CheckErrors turns them into error_ after a round trip.
 */
#include "platform/hack/x11_target.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gdi/screen.h"
#include "platform/x11/connect.h"

namespace hack {
namespace {

// The last protocol error, caught instead of ending the program as Xlib's default handler does.
struct Trapped {
  // Stays set until CheckErrors or Adopt clears it. A second error before that overwrites the
  // first.
  bool any = false;
  unsigned char code = 0;
  XID resource = 0;
  char text[128] = {};
} LastError;

// Kept outside the class because Xlib hands its connection-loss handler nothing but the display.
const char* ProgramName = "vexillantine-hack";

// Xlib calls this while reading from the connection, so it may only record: a handler must not
// send requests of its own. The return value is ignored.
int TrapError(Display* display, XErrorEvent* e) {
  LastError.any = true;
  LastError.code = e->error_code;
  LastError.resource = e->resourceid;
  XGetErrorText(display, e->error_code, LastError.text, sizeof LastError.text);
  return 0;
}

// A lost connection cannot be recovered from, and Xlib will not return to the caller.
int ConnectionLost(Display*) {
  std::fprintf(stderr, "%s: lost the connection to the display\n", ProgramName);
  // exit does not unwind the stack, so a target living there is not destroyed and makes no Xlib
  // calls on the dead connection.
  std::exit(1);
}

constexpr int OwnWidth = 400;
constexpr int OwnHeight = 600;

}  // namespace

// The image, context and window all need the connection, so it closes last. An adopted window
// belongs to someone else and is left alone.
X11Target::~X11Target() {
  if (display_ == nullptr) return;
  DropImage();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  if (own_ && window_ != 0) XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

int X11Target::Fd() const { return ConnectionNumber(display_); }

bool X11Target::FlushAndCheckQueue() {
  XFlush(display_);
  // QueuedAlready counts events Xlib holds in memory without reading more. The descriptor does not
  // turn readable for those, so a caller about to sleep on it must ask here first.
  return XEventsQueued(display_, QueuedAlready) > 0;
}

std::string X11Target::Describe() const {
  if (root_) return "the root window";
  char text[48];
  std::snprintf(text, sizeof text, "window 0x%lx", static_cast<unsigned long>(window_));
  return text;
}

bool X11Target::Open(const Options& options, const char* programName) {
  ProgramName = programName;
  program_ = programName;
  const x11::Opened opened = x11::OpenDisplayWithin(nullptr);
  display_ = opened.display;
  if (display_ == nullptr) {
    error_ = "cannot open display '" + std::string(XDisplayName(nullptr)) + "'";
    if (opened.silent) {
      error_ += ": it took the connection and did not answer within " +
                std::to_string(x11::AnswerWaitMs / 1000) + " s";
    }
    return false;
  }
  // Xlib keeps these handlers for the whole process, not for each display, so errors on another
  // connection would land in LastError too.
  XSetErrorHandler(TrapError);
  XSetIOErrorHandler(ConnectionLost);
  const int screen = DefaultScreen(display_);
  switch (options.target) {
    case Target::Root:
      root_ = true;
      return Adopt(RootWindow(display_, screen), false);
    case Target::WindowId:
      return Adopt(options.windowId, false);
    case Target::Own: {
      const Window w = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, OwnWidth,
                                           OwnHeight, 0, BlackPixel(display_, screen),
                                           BlackPixel(display_, screen));
      XStoreName(display_, w, "Vexillantine");
      XClassHint hint{const_cast<char*>("vexillantine-hack"), const_cast<char*>("Vexillantine")};
      XSetClassHint(display_, w, &hint);
      // Without this protocol a window manager closes the window by cutting the connection. With
      // it a ClientMessage comes, which Drain reports as closed.
      deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(display_, w, &deleteWindow_, 1);
      XMapWindow(display_, w);
      return Adopt(w, true);
    }
  }
  return false;
}

bool X11Target::Adopt(Window window, bool own) {
  // Recorded before any check, so that Describe can name the window and the destructor removes an
  // own window even when adoption fails.
  window_ = window;
  own_ = own;
  XWindowAttributes a{};
  // Clears what an earlier request left behind. The query below waits for its reply, so an error
  // about this window is in by the time it returns.
  LastError.any = false;
  if (XGetWindowAttributes(display_, window_, &a) == 0 || LastError.any) {
    error_ = Describe() + " does not exist";
    return false;
  }
  // Only these classes describe a pixel by colour masks, which MakeImage needs; the others go
  // through a palette.
  if (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) {
    error_ = Describe() + " has no true-colour visual";
    return false;
  }
  visual_ = a.visual;
  depth_ = a.depth;
  // Not input: the manager ends the hack. Only what changes the window's size or contents.
  XSelectInput(display_, window_, a.your_event_mask | StructureNotifyMask | ExposureMask);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  // Selecting events and making the context have no reply; the round trip brings in their errors
  // before the check.
  XSync(display_, False);
  if (!CheckErrors("watching")) return false;
  // The size again, now that resizes are reported: one in between would otherwise be missed.
  if (XGetWindowAttributes(display_, window_, &a) == 0 || !CheckErrors("measuring")) {
    // When the query itself returns 0, CheckErrors is skipped and has set no message.
    if (error_.empty()) error_ = Describe() + " went away";
    return false;
  }
  width_ = a.width;
  height_ = a.height;
  return MakeImage();
}

bool X11Target::Drawable() {
  // Multiplied in 64 bits: 65535 x 65535 is 4294836225, too much for an int.
  if (std::int64_t{width_} * height_ <= gdi::MaxScreenPixels) return true;
  error_ = "the window is too large to draw (" + std::to_string(width_) + " x " +
           std::to_string(height_) + ")";
  return false;
}

bool X11Target::KeepImage(bool keep) {
  // Remembered for Drain, which after a resize makes a new image only if one is wanted.
  keepImage_ = keep;
  if (!keep) {
    DropImage();
    return true;
  }
  return ximage_ != nullptr || MakeImage();
}

// Expects no image to be held, since the pointer is overwritten: callers drop the old one first or
// check that there is none.
bool X11Target::MakeImage() {
  // Asked before a byte is allocated: a huge window would cost its image first.
  if (!Drawable()) return false;
  // A failed Make clears the flag, so the next image asks the server again.
  shmUsable_ = shmUsable_ || x11::Offered(display_);
  if (shmUsable_) {
    // A server on another machine, or one that refuses: the connection carries the pixels.
    shmUsable_ = x11::Make(display_, visual_, depth_, width_, height_, &shm_);
    ximage_ = shm_.image;
  }
  if (ximage_ == nullptr) {
    // Made without data because Xlib works out the line length, padded to 32 bits: five pixels of
    // 3 bytes take 16 bytes, not 15. The buffer is then sized from that.
    ximage_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
    if (ximage_ == nullptr) {
      error_ = "cannot make an image for " + Describe();
      return false;
    }
    // Must come from the malloc family, as XDestroyImage releases it with free. A failed
    // allocation is caught by the null test below.
    ximage_->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(ximage_->bytes_per_line),
                    static_cast<std::size_t>(height_)));
    // Written in the machine's order; Xlib swaps for a server that wants the other.
    ximage_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  }
  image_.data = reinterpret_cast<std::uint8_t*>(ximage_->data);
  image_.width = width_;
  image_.height = height_;
  image_.stride = ximage_->bytes_per_line;
  image_.format.bytesPerPixel = ximage_->bits_per_pixel / 8;
  image_.format.redMask = static_cast<std::uint32_t>(visual_->red_mask);
  image_.format.greenMask = static_cast<std::uint32_t>(visual_->green_mask);
  image_.format.blueMask = static_cast<std::uint32_t>(visual_->blue_mask);
  // The depth's bits beyond the colours are alpha (a 32-bit ARGB window): written opaque.
  const std::uint64_t depthBits = depth_ >= 32 ? 0xFFFFFFFFu : (std::uint64_t{1} << depth_) - 1;
  // With 8-bit colours in the low 24 bits, depth 32 gives 0xFF000000 and depth 24 gives 0, no
  // alpha.
  image_.format.alphaMask = static_cast<std::uint32_t>(
      depthBits & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask));
  // On failure the image stays held, and DropImage releases it later.
  if (image_.data == nullptr || !pixels::Supported(image_.format)) {
    error_ = Describe() + " has a pixel layout the hack cannot draw (" +
             std::to_string(ximage_->bits_per_pixel) + " bits a pixel)";
    return false;
  }
  ClearImage(image_);
  return true;
}

void X11Target::DropImage() {
  if (ximage_ == nullptr) return;
  // Shared memory did not come from malloc, so it must not reach XDestroyImage's free.
  if (shm_.image != nullptr) {
    x11::Drop(display_, &shm_);
  } else {
    XDestroyImage(ximage_);  // frees the data it owns
  }
  ximage_ = nullptr;
  image_ = pixels::Image{};
}

// Means something only after a round trip. Reading an error also clears it, so each is reported
// once.
bool X11Target::CheckErrors(const char* doing) {
  if (!LastError.any) return true;
  LastError.any = false;
  // Either code on our own window means it was destroyed, which gets the plain message; other
  // errors keep Xlib's text.
  if (LastError.resource == window_ &&
      (LastError.code == BadWindow || LastError.code == BadDrawable)) {
    error_ = Describe() + " went away";
  } else {
    error_ = std::string("X error while ") + doing + " " + Describe() + ": " + LastError.text;
  }
  return false;
}

// Areas are clipped to the window: left -5, right 10 becomes 0 to 10. Source and destination
// corners are the same, as the image is the window's size.
bool X11Target::Put(const std::vector<gdi::Rect>& areas) {
  bool sent = false;
  for (const gdi::Rect& area : areas) {
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, width_);
    const int bottom = std::min(area.bottom, height_);
    if (ximage_ == nullptr || right <= left || bottom <= top) continue;
    const auto w = static_cast<unsigned>(right - left);
    const auto h = static_cast<unsigned>(bottom - top);
    if (shm_.image != nullptr) {
      // False asks for no completion event; the XSync below does the waiting.
      XShmPutImage(display_, window_, gc_, ximage_, left, top, left, top, w, h, False);
    } else {
      XPutImage(display_, window_, gc_, ximage_, left, top, left, top, w, h);
    }
    sent = true;
  }
  // With nothing sent there is nothing to wait for, and the round trip is saved.
  if (!sent) return true;
  // The shared image is written again for the next frame: the server must be done with it.
  XSync(display_, False);
  return CheckErrors("drawing into");
}

X11Target::Events X11Target::Drain() {
  Events e;
  while (XPending(display_) > 0) {
    XEvent ev;
    XNextEvent(display_, &ev);
    switch (ev.type) {
      case ConfigureNotify:
        // Moves and restacking send this event too. Of several resizes in the queue, the last size
        // stands.
        if (ev.xconfigure.window == window_ &&
            (ev.xconfigure.width != width_ || ev.xconfigure.height != height_)) {
          width_ = ev.xconfigure.width;
          height_ = ev.xconfigure.height;
          e.resized = true;
        }
        break;
      case Expose:
        // Exposures come in series counting down to 0, so one redraw answers the whole series.
        if (ev.xexpose.count == 0) e.exposed = true;
        break;
      case DestroyNotify:
        if (ev.xdestroywindow.window == window_) {
          e.gone = true;
          error_ = Describe() + " went away";
        }
        break;
      case ClientMessage:
        if (own_ && static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow_) e.closed = true;
        break;
      default:
        break;
    }
  }
  // Reading events can also bring in errors. After a DestroyNotify the message is already set and
  // is kept.
  if (!e.gone && !CheckErrors("watching")) e.gone = true;
  if (e.resized && !e.gone) {
    // The old image has the old size and must not be put again.
    DropImage();
    // Refused before anything the size of the window is made, shared images included.
    if (!Drawable() || (keepImage_ && !MakeImage())) e.gone = true;
  }
  return e;
}

}  // namespace hack
