// The window the hack draws into, on Xlib: found or made, watched for resizes and for going away,
// and given whole images or parts of them through shared memory when the server offers it, or
// through the connection when not.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "platform/hack/options.h"
#include "platform/pixels/pixels.h"
#include "platform/x11/shm.h"

namespace hack {

class X11Target {
 public:
  X11Target() = default;
  X11Target(const X11Target&) = delete;
  X11Target& operator=(const X11Target&) = delete;
  ~X11Target();

  // Connects and finds (or opens) the window. False with `Error()` set when that fails.
  bool Open(const Options& options, const char* programName);
  const std::string& Error() const { return error_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The connection's descriptor, to wait on.
  int Fd() const;
  // For the shared presenter, which opens a connection of its own to the same window.
  Display* XDisplay() const { return display_; }
  Window XWindow() const { return window_; }
  // Sends what is buffered; true when events already wait in Xlib's queue.
  bool FlushAndCheckQueue();

  // The image the size of the window; valid until the next resize. None (null data) while the
  // target keeps no image.
  const pixels::Image& Pixels() const { return image_; }
  // Whether the target keeps an image of its own (from the start): not while the shared
  // presenter's images stand in for it. False (with Error() set) when it cannot be made.
  bool KeepImage(bool keep);
  // Sends rectangles of the image to the window and waits until the server has them (nothing
  // for none). False (with Error() set) when the window has gone.
  bool Put(const std::vector<gdi::Rect>& areas);

  struct Events {
    bool resized = false;  // Width() and Height() are new, and so is the image
    bool exposed = false;  // part of the window lost its contents
    bool closed = false;   // our own window was closed by its window manager
    bool gone = false;     // the window no longer exists (Error() says so)
  };
  // Reads every queued event.
  Events Drain();

 private:
  bool Adopt(Window window, bool own);
  bool Drawable();
  bool MakeImage();
  void DropImage();
  bool CheckErrors(const char* doing);
  std::string Describe() const;

  Display* display_ = nullptr;
  Window window_ = 0;
  bool own_ = false;
  bool root_ = false;
  Atom deleteWindow_ = 0;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  XImage* ximage_ = nullptr;
  bool shmUsable_ = false;
  bool keepImage_ = true;
  x11::SharedImage shm_;  // the image's segment, when the server takes shared images
  pixels::Image image_;
  std::string error_;
  std::string program_;
};

}  // namespace hack
