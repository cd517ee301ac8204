// vexillantine-hack: the game for screen-saver managers. The manager owns the window and ends the
// hack with a signal; the hack draws into whatever window it is given, at that window's size,
// and sleeps between frames.
#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/hack/fps.h"
#include "platform/hack/options.h"
#include "platform/pixels/pixels.h"
#include "platform/hack/x11_target.h"

namespace {

constexpr const char* Program = "vexillantine-hack";

std::atomic<bool> StopRequested{false};
std::atomic<bool> TornDown{false};
int WakeWrite = -1;

std::uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

// Asked to stop, the hack has this long to close down on its own. Blocked in Xlib on a server
// that stopped answering, it never would: it is ended where it stands. What it holds on the server
// goes with the connection, and its shared segments are marked for removal from the start.
constexpr std::uint32_t StopDeadlineMs = 200;

void TakeStopSignals(sigset_t set) {
  int taken = 0;
  while (sigwait(&set, &taken) != 0) {
  }
  StopRequested = true;
  // Wakes the wait at once; a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = write(WakeWrite, "x", 1);
  const std::uint32_t start = TickCount();
  while (!TornDown && TickCount() - start < StopDeadlineMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!TornDown) _exit(0);
}

// The stop signals go to a thread of their own, which reaches the hack wherever it waits.
// Called before any other thread starts, so that every thread leaves them blocked.
bool CatchStopSignals(int* wakeRead) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  *wakeRead = fds[0];
  WakeWrite = fds[1];
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  std::thread(TakeStopSignals, set).detach();
  return true;
}

// A manager stops its hack with a signal and takes the window down at about the same moment, in
// either order. A window lost just before the stop signal comes is that stop, not a fault: wait a
// little for the signal before calling it one.
constexpr std::uint32_t StopGraceMs = 300;

bool StopFollows(int wakeRead) {
  const std::uint32_t start = TickCount();
  while (!StopRequested) {
    const std::uint32_t spent = TickCount() - start;
    if (spent >= StopGraceMs) break;
    pollfd fd = {wakeRead, POLLIN, 0};
    poll(&fd, 1, static_cast<int>(StopGraceMs - spent));
  }
  return StopRequested;
}

// The game at one window size. A new size starts a new game, since the playfield is laid out
// once, at program start.
class Session {
 public:
  Session(int width, int height, int zoom) {
    layout_ = pixels::ChooseLayout(zoom, width, height);
    const std::uint32_t tick = TickCount();
    StartProgram(layout_.gameWidth, layout_.gameHeight, tick);
    screen_ = gdi::CreateScreen(layout_.gameWidth, layout_.gameHeight);
    CreateGame(screen_, tick);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    StopGame();
    gdi::DestroyScreen(screen_);
  }

  bool Ok() const { return screen_ != nullptr; }
  const pixels::Layout& Layout() const { return layout_; }
  const std::uint32_t* Pixels() const { return gdi::ScreenPixels(screen_); }
  const std::uint64_t* Ink(int y) const { return gdi::ScreenInk(screen_, y); }

  // Where the window's image holds the screen's own pixels, the game draws straight into it and
  // no frame is copied. The image must outlive the session: a resize makes a new session.
  void DrawInto(const pixels::Image& image) {
    inPlace_ = Ok() && pixels::SharesPixels(layout_, image) &&
               gdi::UseScreenMemory(screen_, reinterpret_cast<std::uint32_t*>(image.data));
  }
  bool InPlace() const { return inPlace_; }
  // Scaled or converted frames copy only what changed since the last.
  pixels::ChangedCopy& Copy() { return copy_; }

 private:
  pixels::Layout layout_;
  gdi::Window screen_ = nullptr;
  bool inPlace_ = false;
  pixels::ChangedCopy copy_;
};

int Run(const hack::Options& options, int wakeRead) {
  hack::X11Target target;
  if (!target.Open(options, Program)) {
    std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
    return 1;
  }
  auto session = std::make_unique<Session>(target.Width(), target.Height(), options.zoom);
  session->DrawInto(target.Pixels());
  std::unique_ptr<hack::FpsOverlay> overlay;
  hack::FpsMeter meter;
  const std::vector<std::uint32_t>* overlayPixels = nullptr;
  if (options.fps) {
    overlay = std::make_unique<hack::FpsOverlay>();
    overlayPixels = &overlay->Render(hack::FpsText(0, 0));
    meter.Update(TickCount(), hack::ProcessCpuMs());
  }
  bool whole = true;
  // After each frame the clock brings, the next one is drawn at once, for the tick at which it
  // falls due, and shown when that tick comes: a frame drawn straight after another finds its
  // memory close at hand. It is the frame a paint at that tick would draw, since the game's frame
  // depends only on its state and the tick. Meanwhile the game gets no paint, which would take the
  // future tick for a frame long overdue; an exposure shows the waiting frame early.
  bool ahead = false;
  std::uint32_t aheadTick = 0;

  while (!StopRequested) {
    if (!session->Ok()) {
      std::fprintf(stderr, "%s: the window is too large to draw (%d x %d)\n", Program,
                   target.Width(), target.Height());
      return 1;
    }
    // Xlib may already hold events that came in with a reply: never sleep on those.
    const bool queued = target.FlushAndCheckQueue();
    const std::uint32_t before = TickCount();
    const int wait = whole || queued ? 0
                     : ahead        ? static_cast<int>(MsUntil(aheadTick, before))
                                    : static_cast<int>(MsUntilNextFrame(before));
    pollfd fds[2] = {{target.Fd(), POLLIN, 0}, {wakeRead, POLLIN, 0}};
    poll(fds, 2, wait);
    if (StopRequested) break;

    const hack::X11Target::Events events = target.Drain();
    if (events.gone) {
      if (StopFollows(wakeRead)) break;
      std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
      return 1;
    }
    if (events.closed) break;
    if (events.resized) {
      session.reset();
      session = std::make_unique<Session>(target.Width(), target.Height(), options.zoom);
      session->DrawInto(target.Pixels());
      whole = true;
      ahead = false;
      if (!session->Ok()) continue;
    }
    if (events.exposed) whole = true;

    const std::uint32_t now = TickCount();
    bool frame = false;
    bool drawn = false;
    if (ahead) {
      frame = MsUntil(aheadTick, now) == 0;
      ahead = !frame;
    } else {
      frame = drawn = PaintGame(now);
    }
    if (!frame && !whole) continue;
    if (frame) meter.Frame();
    if (overlay && meter.Update(now, hack::ProcessCpuMs())) {
      overlayPixels = &overlay->Render(hack::FpsText(meter.Fps(), meter.LoadPercent()));
    }

    const pixels::Image& image = target.Pixels();
    const pixels::Layout& layout = session->Layout();
    gdi::Rect changed;
    if (whole) {
      if (!session->InPlace()) {
        pixels::ClearImage(image);
        session->Copy().Forget();
        session->Copy().Copy(session->Pixels(), layout, {0, 0, layout.gameWidth, layout.gameHeight},
                             image);
      }
      changed = {0, 0, image.width, image.height};
    } else if (session->InPlace()) {
      changed = GamePlayfield();
    } else {
      changed = session->Copy().Copy(session->Pixels(), layout, GamePlayfield(), image,
                                     [&](int y) { return session->Ink(y); });
    }
    gdi::Rect corner{0, 0, 0, 0};
    if (overlayPixels != nullptr) {
      corner = pixels::CopyPlain(overlayPixels->data(), hack::FpsOverlay::Width,
                               hack::FpsOverlay::Height, 0,
                               image.height - hack::FpsOverlay::Height, image);
    }
    if (!target.Put(changed) || (!whole && !target.Put(corner))) {
      if (StopFollows(wakeRead)) break;
      std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
      return 1;
    }
    whole = false;
    if (drawn) {
      // Into the image itself when drawing in place: the server has read it (Put waits for that).
      const std::uint32_t t = TickCount();
      const std::uint32_t due = MsUntilNextFrame(t);
      if (due != 0 && PaintGame(t + due)) {
        ahead = true;
        aheadTick = t + due;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const hack::ParseResult parsed = hack::ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s (see --help)\n", Program, parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(hack::UsageText(Program).c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("%s %s\n", Program, VEX_VERSION_STRING);
    return 0;
  }
  int wakeRead = -1;
  if (!CatchStopSignals(&wakeRead)) {
    std::fprintf(stderr, "%s: cannot catch the stop signals\n", Program);
    return 1;
  }
  const hack::Options options =
      hack::ApplyManagerWindow(parsed.options, std::getenv("XSCREENSAVER_WINDOW"));
  SetGentle(options.gentle);
  const int code = Run(options, wakeRead);
  TornDown = true;
  return code;
}
