// The saver window's own shared images, on an X connection of their own. The screen draws
// straight into a shared segment, and a frame goes to the server as one small request that it
// reads the pixels for itself, with no wait: the server reports when it has read them, and only
// the next frame that writes the same segment waits for that report if it has not come yet.
//
// Further images take frames drawn ahead. Their puts go out at once, each held back by the server
// until the server's own clock reaches the frame's tick (the synchronisation extension's
// server-time counter), so that the saver need not wake for them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/x11/server_time.h"
#include "platform/x11/shm.h"

namespace sdlhost {

class SharedPresenter {
 public:
  // The window's image, and up to five for frames drawn ahead (1 on).
  static constexpr int Main = 0, MaxImages = 6;
  // What the images ahead may take together: five at 1920 x 1080, two at 3840 x 2160.
  static constexpr long long AheadBytes = 64LL << 20;

  // How many images ahead a screen of width x height gets.
  static int ImagesAheadFor(int width, int height);

  SharedPresenter() = default;
  SharedPresenter(const SharedPresenter&) = delete;
  SharedPresenter& operator=(const SharedPresenter&) = delete;

  // A width x height image for the window, laid out as the screen's pixels (0x00RRGGBB, rows
  // packed), and where the server allows, the images ahead; they land at (x, y) of the window. False when the window is not on X, its
  // visual holds pixels another way (8 and 30 bits), or the system or the server refuses shared
  // memory: the caller presents otherwise.
  bool Open(SDL_Window* window, int width, int height, int x = 0, int y = 0);
  // Detaches the segments; call while the display is still open. Nothing to do when not open.
  // With wait false nothing waits for the server (see Holding), and the connection stays open:
  // for a process about to end.
  void Close(bool wait = true);
  bool IsOpen() const { return images_[Main].shared.image != nullptr; }
  // The images ahead, with puts held back for their tick; 0 for none.
  int ImagesAhead() const { return ahead_; }

  std::uint32_t* Pixels(int image = Main) const;
  // Puts a rectangle of an image on the window, with a report when the server has read it.
  // Buffered: the next flush sends it (the host's wait flushes before it sleeps).
  void Put(const SDL_Rect& area, int image = Main);
  // Puts a rectangle of an image ahead once the server's clock reaches tick. Every later request
  // waits behind it in the server. No report: the next put of the first image tells that the
  // server is done with it.
  void PutAt(const SDL_Rect& area, int image, std::uint32_t tick);
  // Sends what is buffered, and takes in the reports that have come.
  void Flush();
  // Returns once the server has read the image for its last put; costs nothing when its report,
  // or any later answer, has been read already.
  void WaitUntilRead(int image = Main);
  // Whether a put held back may still be waiting in the server, so that a round trip now would
  // wait for its tick. Reads what has come, without waiting; what has not come counts as waiting.
  bool Holding();
  // Returns once the server has shown every frame held back.
  void WaitUntilShown();

 private:
  struct Image {
    x11::SharedImage shared;
    unsigned long lastPut = 0;  // the request number of the last put the server may still read for
    bool reading = false;
  };
  void OpenAhead(Visual* visual, int depth, int width, int height);
  void Put(Image& image, const SDL_Rect& area, bool report);
  bool Read(const Image& image) const;
  void Drain();

  Display* display_ = nullptr;
  Window window_ = 0;
  int x_ = 0;
  int y_ = 0;
  GC gc_ = nullptr;
  Image images_[MaxImages];
  int ahead_ = 0;
  x11::ServerClock serverClock_;
};

}  // namespace sdlhost
