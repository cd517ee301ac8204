// The saver on Wayland: the shell's host over a Connection. The game's screen is the first
// output's size and draws straight into shared-memory buffers of that output's surface, taken in
// turn as the compositor lets them go; zoomed, it is the output's size divided by the zoom and
// each frame is copied scaled into the buffer. Every other output shows black. Frames are shown
// when the game's clock says and the compositor has shown the last one, only what changed
// damaged, and the loop sleeps in between.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "platform/instance/instance.h"
#include "platform/pixels/pixels.h"
#include "platform/wayland/buffer.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/damage.h"
#include "shell/host.h"

namespace wayland {

class SaverHost final : public shell::Host, public Listener {
 public:
  // The connection is open; the signals to stop on arrive on stopFd.
  SaverHost(Connection& connection, int stopFd) : connection_(connection), stopFd_(stopFd) {}
  SaverHost(const SaverHost&) = delete;
  SaverHost& operator=(const SaverHost&) = delete;
  ~SaverHost() override;

  // Before the shell runs: the zoom to show the game at (1 as it is, 0 for as large as fits;
  // pixels::ChooseLayout), on every output the game starts on.
  void SetZoom(int zoom) { zoom_ = zoom; }

  std::uint32_t TickCount() override;
  void HideCursor() override {}  // every surface hides it as the pointer enters
  void ShowCursor() override {}
  void PostQuit(int exitCode) override;
  shell::LResult DefaultProc(gdi::Window window, shell::Message message, shell::WParam wParam,
                             shell::LParam lParam) override;
  void PresentFrame() override;
  bool ClaimSingleInstance() override;
  bool RegisterWindowClass() override;
  gdi::Window CreateSaverWindow() override;
  int RunMessageLoop() override;
  int ShowInformationDialog() override { return 0; }
  // Its own options are parsed before the shell runs, which is always handed "/s".
  void CommandLineRefused(std::string_view) override {}

  void Input(shell::Message message, shell::LParam lParam) override;
  void KeyboardLeft(wl_surface* surface) override;
  void PointerLeft() override { pointerLeft_ = true; }
  void OutputsChanged() override { outputsChanged_ = true; }

  // Why the saver did not start or stopped on its own (empty: it ran and was ended as a saver is).
  const std::string& Failure() const { return failure_; }

 private:
  // Frames drawn ahead, at most, and buffers enough for them beside the one shown and the one
  // the compositor may still be reading.
  static constexpr int FramesAhead = 4;
  static constexpr int BufferCount = FramesAhead + 2;

  void Send(shell::Message message, shell::WParam wParam = 0, shell::LParam lParam = 0);
  bool StartOn(Output& output);
  void StopGameScreen();
  void FollowOutputs();
  Buffer* FreeBuffer();
  void DrawInto(Buffer* buffer);
  void CopyZoomed();
  void TakeDamage(std::vector<gdi::Rect>& out);
  void Commit(Buffer* buffer, const std::vector<gdi::Rect>& damage);
  void DrawFramesAhead();
  void Paint();
  bool Wait(int timeoutMs);
  void CheckFocus();
  void Fail(const std::string& why);

  Connection& connection_;
  int stopFd_;
  instance::InstanceClaim claim_;
  gdi::Window screen_ = nullptr;
  std::array<Buffer, BufferCount> buffers_;
  Buffer* drawing_ = nullptr;  // the buffer the screen draws into
  wl_surface* gameSurface_ = nullptr;
  std::uint32_t gameName_ = 0;  // the game's output, by its global's name
  int width_ = 0;  // the game's output
  int height_ = 0;
  int zoom_ = 1;
  bool zoomed_ = false;
  pixels::Layout layout_;
  // Zoomed: the screen's two memories, drawn into by turns, and what each buffer has missed of
  // the game's frames since it was last given one.
  pixels::FramesByTurns frames_;
  pixels::MissedChanges missed_;
  std::vector<gdi::Rect> toCopy_, copied_;  // scratch for the copy into a buffer
  int framesPainted_ = 0;  // since the game started on this output, counted up to 2
  std::vector<gdi::Rect> changes_;  // scratch: what the last frame changed on the game's screen
  std::vector<gdi::Rect> reported_;  // zoomed, scratch: the same as the screen reports it
  int framesPresented_ = 0;          // frames the game has drawn
  std::vector<gdi::Rect> damage_;   // what the frame painted at its tick changed on the output
  wl_callback* frameCallback_ = nullptr;  // the compositor has not shown the last frame yet
  // Once the compositor has shown a frame and nothing waits, the next frames are drawn at once,
  // each for the tick it falls due at, and wait in their buffers until those ticks.
  struct Waiting {
    Buffer* buffer = nullptr;
    std::uint32_t tick = 0;
    std::vector<gdi::Rect> damage;
  };
  std::array<Waiting, FramesAhead> waiting_;
  int waitingCount_ = 0;
  bool drawingAhead_ = false;
  std::uint32_t aheadTick_ = 0;
  bool outputsChanged_ = false;
  bool focusLeft_ = false;    // the keyboard left the game's surface
  bool pointerLeft_ = false;  // the pointer left one of our surfaces
  bool quit_ = false;
  int exitCode_ = 0;
  std::string failure_;
};

}  // namespace wayland
