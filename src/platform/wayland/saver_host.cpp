#include "platform/wayland/saver_host.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "shell/saver.h"

namespace wayland {
namespace {

constexpr const char* WindowClass = "Vexillantine00";

void FrameShown(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  *static_cast<wl_callback**>(data) = nullptr;
}
const wl_callback_listener FrameListener = {FrameShown};

}  // namespace

SaverHost::~SaverHost() { StopGameScreen(); }

std::uint32_t SaverHost::TickCount() {
  if (drawingAhead_) return aheadTick_;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

void SaverHost::PostQuit(int exitCode) {
  if (quit_) return;  // the first quit message ends the loop; later ones are never read
  quit_ = true;
  exitCode_ = exitCode;
}

shell::LResult SaverHost::DefaultProc(gdi::Window, shell::Message message, shell::WParam,
                                      shell::LParam) {
  // Closing the window destroys it, and its destruction ends the saver.
  if (message == shell::WmClose) Send(shell::WmDestroy);
  return 0;
}

void SaverHost::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  quit_ = true;
  exitCode_ = 1;
}

bool SaverHost::ClaimSingleInstance() {
  return claim_.Claim(instance::WaylandInstanceName(WindowClass, std::getenv("XDG_RUNTIME_DIR"),
                                                    std::getenv("WAYLAND_DISPLAY")));
}

bool SaverHost::RegisterWindowClass() {
  connection_.CoverOutputs(this);
  // One round trip sends the surfaces, the next brings their sizes.
  for (int i = 0; i < 3 && connection_.Primary() == nullptr; ++i) {
    if (!connection_.Roundtrip()) {
      Fail("the Wayland compositor closed the connection");
      return false;
    }
  }
  if (connection_.Primary() == nullptr) {
    Fail("the Wayland compositor has no output to show the saver on");
    return false;
  }
  return true;
}

gdi::Window SaverHost::CreateSaverWindow() {
  outputsChanged_ = false;
  StartOn(*connection_.Primary());
  return screen_;
}

bool SaverHost::StartOn(Output& output) {
  width_ = output.width;
  height_ = output.height;
  layout_ = pixels::ChooseLayout(zoom_, width_, height_);
  zoomed_ = layout_.zoom != 1 || layout_.oneAndAHalf;
  const int gameWidth = zoomed_ ? layout_.gameWidth : width_;
  const int gameHeight = zoomed_ ? layout_.gameHeight : height_;
  screen_ = gdi::CreateScreen(gameWidth, gameHeight);
  if (screen_ == nullptr) {
    Fail("a " + std::to_string(gameWidth) + "x" + std::to_string(gameHeight) +
         " screen is more than the drawing layer makes");
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!MakeBuffer(connection_.Shm(), width_, height_, buffers_[i])) {
      Fail("no shared memory for a " + std::to_string(width_) + "x" + std::to_string(height_) +
           " picture");
      return false;
    }
  }
  missed_.Reset(BufferCount, layout_.gameWidth, layout_.gameHeight);
  drawing_ = &buffers_[0];
  if (!zoomed_) {
    gdi::UseScreenMemory(screen_, drawing_->pixels);
    gdi::ShareScreenMemory(screen_, true);  // the back buffer draws into the buffers themselves
  } else {
    frames_.Start(screen_);
  }
  gameSurface_ = output.surface;
  gameName_ = output.name;
  connection_.SetGameOutput(&output);
  // Black at once, over everything, before the game's first frame.
  wl_surface_attach(gameSurface_, drawing_->buffer, 0, 0);
  wl_surface_damage(gameSurface_, 0, 0, width_, height_);
  wl_surface_commit(gameSurface_);
  drawing_->busy = true;
  framesPainted_ = 0;
  // A new output is a new screen, and the playfield is laid out once, at program start.
  StartProgram(gameWidth, gameHeight, TickCount());
  Send(shell::WmCreate);
  return true;
}

void SaverHost::StopGameScreen() {
  // The surface shows black before the buffers it showed go.
  connection_.SetGameOutput(nullptr);
  if (screen_ != nullptr) {
    StopGame();
    frames_.Stop();
    gdi::UseScreenMemory(screen_, nullptr, false);
    gdi::DestroyScreen(screen_);
    screen_ = nullptr;
  }
  if (frameCallback_ != nullptr) {
    wl_callback_destroy(frameCallback_);
    frameCallback_ = nullptr;
  }
  waitingCount_ = 0;
  for (Buffer& b : buffers_) DropBuffer(b);
  drawing_ = nullptr;
  gameSurface_ = nullptr;
  gameName_ = 0;
}

void SaverHost::FollowOutputs() {
  outputsChanged_ = false;
  if (quit_) return;
  Output* primary = connection_.Primary();
  if (primary != nullptr && screen_ != nullptr && primary->name == gameName_ &&
      primary->surface == gameSurface_ && primary->width == width_ &&
      primary->height == height_) {
    return;
  }
  // The game's output went, or another came first, or its size changed: the game starts anew on
  // the first output, and waits while there is none.
  StopGameScreen();
  if (primary != nullptr) StartOn(*primary);
}

void SaverHost::Send(shell::Message message, shell::WParam wParam, shell::LParam lParam) {
  SaverWindowProc(screen_, message, wParam, lParam);
}

void SaverHost::Input(shell::Message message, shell::LParam lParam) {
  Send(message, 0, lParam);
}

void SaverHost::KeyboardLeft(wl_surface* surface) {
  if (surface == gameSurface_) focusLeft_ = true;
}

void SaverHost::CheckFocus() {
  const bool keyboardLeft = focusLeft_;
  const bool pointerLeft = pointerLeft_;
  focusLeft_ = false;
  pointerLeft_ = false;
  // The keyboard and the pointer also leave a surface that goes away with its output, and leave
  // before they go away themselves (a virtual device's client ending), and the pointer leaves
  // one output's surface for the next: one round trip brings the rest of that news.
  wl_surface* const game = gameSurface_;
  if (!connection_.Roundtrip()) return;
  if (gameSurface_ != game) return;
  // What is left is another program's surface taking the keyboard, or the pointer: over every
  // output ours are the only surfaces it can be on, unless something took it, as a locker does.
  const bool keyboardTaken = keyboardLeft && connection_.Covers(game) &&
                             connection_.HasKeyboard() && connection_.KeyboardFocus() == nullptr;
  const bool pointerTaken =
      pointerLeft && connection_.HasPointer() && connection_.PointerFocus() == nullptr;
  if (keyboardTaken || pointerTaken) Send(shell::WmKillFocus);
}

Buffer* SaverHost::FreeBuffer() {
  if (drawing_ != nullptr && !drawing_->busy) return drawing_;
  for (Buffer& b : buffers_) {
    if (b.buffer != nullptr && !b.busy) return &b;
  }
  // Every buffer is still with the compositor: one more, up to the few it can hold.
  for (Buffer& b : buffers_) {
    if (b.buffer == nullptr) {
      return MakeBuffer(connection_.Shm(), width_, height_, b) ? &b : nullptr;
    }
  }
  return nullptr;
}

void SaverHost::DrawInto(Buffer* buffer) {
  if (buffer == drawing_) return;
  // Zoomed, the screen keeps memory of its own, copied into the buffer as each frame is shown.
  if (!zoomed_) gdi::AlternateScreenMemory(screen_, buffer->pixels);
  drawing_ = buffer;
}

void SaverHost::CopyZoomed() {
  if (screen_ == nullptr || drawing_ == nullptr) return;
  // Each buffer was last given the frame before last, or an older one: its lines have left the
  // cache, and it gets all that it has missed since.
  const pixels::Image image{reinterpret_cast<std::uint8_t*>(drawing_->pixels), width_, height_,
                            width_ * 4, {}, /*cold=*/true};
  missed_.Take(static_cast<int>(drawing_ - buffers_.data()), toCopy_);
  const std::uint32_t* game = gdi::ScreenPixels(screen_);
  if (framesPainted_ < 2) {
    // The game blackens its whole screen in its first frames; later it draws only the playfield.
    pixels::CopyScaled(game, layout_, {0, 0, layout_.gameWidth, layout_.gameHeight}, image);
    return;
  }
  pixels::CopyChanges(game, layout_, toCopy_, image, copied_);
}

// What this frame changed on the output since the frame before it, which is what the compositor
// shows until this one comes.
void SaverHost::TakeDamage(std::vector<gdi::Rect>& out) {
  out.clear();
  if (screen_ == nullptr) return;
  const gdi::Rect all{0, 0, gdi::ScreenWidth(screen_), gdi::ScreenHeight(screen_)};
  if (zoomed_) {
    gdi::TakeScreenChanges(screen_, all, reported_);
    frames_.Cut(reported_, changes_);
    missed_.Add(changes_);
  } else {
    gdi::TakeScreenChanges(screen_, all, changes_);
  }
  ShownDamage(changes_, zoomed_ ? &layout_ : nullptr, width_, height_, out);
}

void SaverHost::PresentFrame() {
  ++framesPresented_;
  // Shown when its tick comes; till then no frame is drawn into it.
  Waiting* const ahead = drawingAhead_ ? &waiting_[static_cast<std::size_t>(waitingCount_++)]
                                       : nullptr;
  std::vector<gdi::Rect>& damage = ahead != nullptr ? ahead->damage : damage_;
  TakeDamage(damage);
  if (zoomed_) CopyZoomed();
  if (framesPainted_ < 2) ++framesPainted_;
  if (ahead != nullptr) {
    ahead->buffer = drawing_;
    ahead->tick = aheadTick_;
    drawing_->busy = true;
    return;
  }
  Commit(drawing_, damage_);
}

void SaverHost::Commit(Buffer* buffer, const std::vector<gdi::Rect>& damage) {
  if (gameSurface_ == nullptr || buffer == nullptr) return;
  if (damage.empty()) {
    // The same picture as the one shown: nothing to send, and the buffer is free again.
    buffer->busy = false;
    return;
  }
  wl_surface_attach(gameSurface_, buffer->buffer, 0, 0);
  for (const gdi::Rect& r : damage) {
    wl_surface_damage(gameSurface_, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  frameCallback_ = wl_surface_frame(gameSurface_);
  wl_callback_add_listener(frameCallback_, &FrameListener, &frameCallback_);
  wl_surface_commit(gameSurface_);
  buffer->busy = true;
  wl_display_flush(connection_.Display());
}

// Frames drawn one straight after another find their memory close at hand and cost much less
// than each drawn after 17 ms asleep; and the loop is awake anyway when the compositor reports a
// frame shown, which it does in answer to every commit, once it has read the frame. The game's
// frame is decided by its state and the tick its paint reads, so a frame painted now with the
// tick at which it falls due is the frame a paint at that tick would draw: nothing that reaches
// the game in between changes what it draws (input only ends it).
void SaverHost::DrawFramesAhead() {
  if (quit_ || framesPainted_ < 2 || waitingCount_ > 0) return;
  std::uint32_t tick = TickCount();
  while (waitingCount_ < FramesAhead) {
    const std::uint32_t wait = MsUntilNextFrame(tick);
    if (wait == 0) return;  // due already: the loop paints it as usual
    Buffer* free = FreeBuffer();
    if (free == nullptr) return;
    DrawInto(free);
    aheadTick_ = tick + wait;
    const int drawn = waitingCount_;
    drawingAhead_ = true;
    Paint();
    drawingAhead_ = false;
    if (waitingCount_ == drawn) return;  // the game drew nothing
    tick = aheadTick_;
  }
}

bool SaverHost::Wait(int timeoutMs) {
  wl_display* display = connection_.Display();
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  // What was already queued may have ended the saver or made a frame due: look before sleeping.
  if (wl_display_dispatch_pending(display) > 0 || quit_ || outputsChanged_ || focusLeft_ ||
      pointerLeft_) {
    wl_display_cancel_read(display);
    return true;
  }
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stopFd_, POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0) return false;
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    signalfd_siginfo info{};
    [[maybe_unused]] const ssize_t n = read(stopFd_, &info, sizeof info);
    Send(shell::WmClose);  // a stop request, as the window's close box
  }
  return true;
}

int SaverHost::RunMessageLoop() {
  while (!quit_) {
    if (outputsChanged_) FollowOutputs();
    if (focusLeft_ || pointerLeft_) CheckFocus();
    if (quit_) break;
    int timeout = -1;  // until the compositor says something
    Buffer* free = nullptr;
    if (screen_ != nullptr && frameCallback_ == nullptr) {
      // The compositor has shown the last frame, and has woken the loop to say so.
      DrawFramesAhead();
      if (waitingCount_ > 0) {
        timeout = static_cast<int>(MsUntil(waiting_[0].tick, TickCount()));
      } else if ((free = FreeBuffer()) != nullptr) {
        timeout = static_cast<int>(MsUntilNextFrame(TickCount()));
      }
    }
    if (timeout != 0) {
      if (!Wait(timeout)) Fail("the Wayland compositor closed the connection");
      continue;
    }
    if (waitingCount_ > 0) {
      // No paint meanwhile: the game's last frame is a waiting one, and its tick lies ahead of
      // the clock, which a paint would take for a frame long overdue.
      std::rotate(waiting_.begin(), waiting_.begin() + 1, waiting_.begin() + waitingCount_);
      --waitingCount_;
      const Waiting& shown = waiting_[static_cast<std::size_t>(waitingCount_)];
      Commit(shown.buffer, shown.damage);
    } else {
      DrawInto(free);
      Paint();
    }
  }
  return exitCode_;
}

// Zoomed, each frame is drawn into the other of the screen's two memories, which holds the one
// before last: the memory left holds the frame before, to cut its changes down with.
void SaverHost::Paint() {
  frames_.BeforePaint();
  const int presented = framesPresented_;
  Send(shell::WmPaint);
  frames_.AfterPaint(framesPresented_ != presented);
}

}  // namespace wayland
