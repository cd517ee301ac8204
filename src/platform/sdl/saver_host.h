// The saver on SDL2: one borderless top-most window over the screen, the game laid out for its
// primary monitor and the rest black, SDL events turned into
// the shell's messages, the playfield presented from the software screen once per frame. On X the
// screen draws straight into a shared image of the window's own; elsewhere, or where the server
// refuses shared memory, into the window surface's pixels where their layout allows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/gdi.h"
#include "platform/pixels/pixels.h"
#include "platform/sdl/events.h"
#include "platform/instance/instance.h"
#include "platform/sdl/x11_wait.h"
#include "platform/x11/presenter.h"
#include "shell/host.h"

namespace sdlhost {

// What the Linux saver writes on standard error for a command line it does nothing with: one
// line, naming it and pointing at --help. Bytes that are not printable show as '?', so that it
// stays one line.
std::string RefusalLine(std::string_view commandLine);

class SaverHost final : public shell::Host {
 public:
  SaverHost() = default;
  SaverHost(const SaverHost&) = delete;
  SaverHost& operator=(const SaverHost&) = delete;
  ~SaverHost() override;

  std::uint32_t TickCount() override;
  void HideCursor() override;
  void ShowCursor() override;
  void PostQuit(int exitCode) override;
  shell::LResult DefaultProc(gdi::Window window, shell::Message message, shell::WParam wParam,
                             shell::LParam lParam) override;
  void PresentFrame() override;

  bool ClaimSingleInstance() override;
  bool RegisterWindowClass() override;
  gdi::Window CreateSaverWindow() override;
  int RunMessageLoop() override;
  int ShowInformationDialog() override;
  void CommandLineRefused(std::string_view commandLine) override;

  // True when the screen was too large to draw on: the saver refused to start.
  bool RefusedScreen() const { return refused_; }

  // Before the window class is registered: the zoom to show the game at (1 as designed, 0 for as
  // large as fits; pixels::ChooseLayout).
  void SetZoom(int zoom) { zoom_ = zoom; }

 private:
  bool InitVideo();
  bool MakeScreen();
  void Dispatch(const SDL_Event& event);
  void CloseIfWindowGone();
  void Send(shell::Message message, shell::WParam wParam = 0, shell::LParam lParam = 0);
  void ShowFrame();
  void PresentWhole();
  // Only the areas, on the window as it is; null for the whole screen.
  void Present(const std::vector<gdi::Rect>* areas);
  bool OpenShared();
  bool PresentShared(const std::vector<gdi::Rect>* areas);
  void PresentCentred(int windowWidth, int windowHeight, bool whole);
  void PresentZoomed(bool whole);
  bool PresentZoomedShared(bool whole);
  const std::vector<gdi::Rect>& CopyZoomed(int image, bool whole);
  void StopDrawingInPlace(bool keepContents);
  bool AwaitEvents(std::uint32_t wait);
  void DrawNextFrameAhead();
  void Paint();

  instance::InstanceClaim claim_;
  EventMapper events_;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  gdi::Window screen_ = nullptr;
  std::uint32_t* inPlace_ = nullptr;  // the pixels the screen draws into, when not its own
  x11::SharedPresenter shared_;
  bool sharedRefused_ = false;  // no shared image to be had: the window surface it is
  InputWait input_;
  int x_ = 0;  // the window: the whole screen, every monitor of it
  int y_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  int gameX_ = 0;  // the game's screen, at the primary monitor's place in the window
  int gameY_ = 0;
  int width_ = 0;
  int height_ = 0;
  int shownWidth_ = 0;  // the window's size at the last present
  int shownHeight_ = 0;
  int wholeFrames_ = 0;
  int framesShown_ = 0;
  int framesPresented_ = 0;  // frames the game has drawn
  // The frame after each one the clock brings is drawn at once, for its own tick, and waits in the
  // shared image until that tick comes (RunMessageLoop); aheadTick_ is the last such frame's.
  bool drawingAhead_ = false;
  bool aheadWaiting_ = false;
  // With images ahead, the frames drawn ahead are with the server at once, held back by it.
  int drawingImage_ = x11::SharedPresenter::Main;  // the image the screen draws into
  int latestImage_ = x11::SharedPresenter::Main;   // the image with the game's last frame
  bool aheadSent_ = false;                    // the last frame waiting is with the server already
  std::uint32_t aheadTick_ = 0;
  bool refused_ = false;
  // Zoomed, the game's screen is the window's size divided by the zoom, drawn by turns into two
  // memories of the host's and shown scaled: copied into the shared images (ahead too) where
  // there are any, else into the window surface. Nothing is drawn in place.
  int zoom_ = 1;
  bool zoomed_ = false;
  pixels::Layout layout_;
  pixels::FramesByTurns frames_;  // ~SaverHost destroys the screen before it
  pixels::ChangedCopy zoomedCopy_;  // into the window surface
  // What each shared image has missed of the game's frames, and whether it has been blackened
  // around the game yet.
  pixels::MissedChanges missed_;
  bool sharedCleared_[x11::SharedPresenter::MaxImages] = {};
  std::vector<gdi::Rect> toCopy_, copied_;  // scratch for the copy into a shared image
  bool zoomedShared_ = false;  // the last zoomed frame went through the shared images
  // What the game's last frame changed on its screen, since the frame before it; zoomed, only
  // what differs from it.
  std::vector<gdi::Rect> changes_;
  std::vector<gdi::Rect> reported_;  // zoomed: the changes as the screen reports them
  std::vector<gdi::Rect> scaledChanges_;  // the same on the window, zoomed
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace sdlhost
