// The saver window's own shared image on SDL's X connection. The screen draws straight into the
// shared segment, and a frame goes to the server as one small request that it reads the pixels
// for itself, with no wait: the server reports when it has read them, and only the next frame,
// which writes the segment again, waits for that report if it has not come yet.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/hack/x11_shm.h"

namespace sdlhost {

class SharedPresenter {
 public:
  SharedPresenter() = default;
  SharedPresenter(const SharedPresenter&) = delete;
  SharedPresenter& operator=(const SharedPresenter&) = delete;

  // A width x height image for the window, laid out as the screen's pixels (0x00RRGGBB, rows
  // packed). False when the window is not on X, its visual holds pixels another way (8 and 30
  // bits), or the system or the server refuses shared memory: the caller presents otherwise.
  bool Open(SDL_Window* window, int width, int height);
  // Detaches the segment; call while the display is still open. Nothing to do when not open.
  void Close();
  bool IsOpen() const { return shared_.image != nullptr; }

  std::uint32_t* Pixels() const;
  // Puts a rectangle of the image on the window. Buffered: the next flush sends it (the host's
  // wait flushes before it sleeps).
  void Put(const SDL_Rect& area);
  // Returns once the server has read the image for the last put; costs nothing when its report,
  // or any later answer, has been read already.
  void WaitUntilRead();

  // The connection, and the event type of the server's reports (0 when not open).
  Display* XDisplay() const { return display_; }
  int CompletionType() const { return completionType_; }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  x11shm::SharedImage shared_;
  int completionType_ = 0;
  unsigned long lastPut_ = 0;  // the request number of the last put the server may still read for
  bool reading_ = false;
};

}  // namespace sdlhost
