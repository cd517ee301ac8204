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
#include <vector>

#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/hack/fps.h"
#include "platform/hack/options.h"
#include "platform/pixels/pixels.h"
#include "platform/hack/x11_target.h"
#include "platform/x11/presenter.h"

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
    if (screen_ != nullptr && Zoomed()) frames_.Start(screen_);
    missed_.Reset(x11::SharedPresenter::MaxImages, layout_.gameWidth, layout_.gameHeight);
    CreateGame(screen_, tick);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    StopGame();
    gdi::DestroyScreen(screen_);
  }

  bool Ok() const { return screen_ != nullptr; }
  gdi::Window Screen() const { return screen_; }
  const pixels::Layout& Layout() const { return layout_; }
  bool Zoomed() const { return layout_.zoom != 1 || layout_.oneAndAHalf; }
  const std::uint32_t* Pixels() const { return gdi::ScreenPixels(screen_); }

  // Where memory holds the screen's own pixels, the game draws straight into it and no frame is
  // copied. The memory must outlive the session: a resize makes a new session.
  void DrawInto(std::uint32_t* memory) {
    inPlace_ = Ok() && memory != nullptr && gdi::UseScreenMemory(screen_, memory);
  }
  bool InPlace() const { return inPlace_; }
  // Copies the frame scaled or converted into the target's one image, which holds the frame
  // before: whole where it has not had one yet, else only what the frame changed.
  void CopyIntoTarget(const pixels::Image& image, bool whole) {
    if (whole) {
      pixels::ClearImage(image);
      pixels::CopyScaled(Pixels(), layout_, {0, 0, layout_.gameWidth, layout_.gameHeight}, image);
    } else {
      pixels::CopyChanges(Pixels(), layout_, changes_, image, copied_);
    }
  }
  // Copies the frame scaled into shared image k, which last held a frame some turns back: whole
  // where it has not had one yet, else all that it has missed since.
  void CopyInto(const pixels::Image& image, int k) {
    missed_.Take(k, toCopy_);
    if (!cleared_[k]) {
      pixels::ClearImage(image);
      cleared_[k] = true;
      pixels::CopyScaled(Pixels(), layout_, {0, 0, layout_.gameWidth, layout_.gameHeight}, image);
    } else {
      pixels::CopyChanges(Pixels(), layout_, toCopy_, image, copied_);
    }
  }

  // A frame of the game at the tick, if one is due; zoomed, drawn into the other of the screen's
  // two memories. After every frame, what it changed on the screen since the frame before, which
  // is what the window shows when this frame's puts land: zoomed, only what differs from it.
  bool Paint(std::uint32_t tick) {
    frames_.BeforePaint();
    const bool drawn = PaintGame(tick);
    if (drawn && Zoomed()) {
      gdi::TakeScreenChanges(screen_, GamePlayfield(), reported_);
      frames_.Cut(reported_, changes_);
    } else if (drawn) {
      gdi::TakeScreenChanges(screen_, GamePlayfield(), changes_);
    }
    if (drawn) missed_.Add(changes_);
    frames_.AfterPaint(drawn);
    return drawn;
  }
  const std::vector<gdi::Rect>& Changes() const { return changes_; }

 private:
  pixels::Layout layout_;
  pixels::FramesByTurns frames_;  // zoomed; the destructor destroys the screen before it
  gdi::Window screen_ = nullptr;
  bool inPlace_ = false;
  pixels::MissedChanges missed_;  // of each shared image
  bool cleared_[x11::SharedPresenter::MaxImages] = {};
  std::vector<gdi::Rect> changes_, reported_;
  std::vector<gdi::Rect> toCopy_, copied_;  // scratch for the copies
};

// A shared image as the copies see it: the screen's own layout. Taken by turns with images
// ahead, each was last written frames ago, and its lines have left the cache.
pixels::Image ImageOf(const x11::SharedPresenter& shared, int image) {
  return {reinterpret_cast<std::uint8_t*>(shared.Pixels(image)), shared.Width(), shared.Height(),
          shared.Width() * 4, {}, /*cold=*/shared.ImagesAhead() > 0};
}

int Run(const hack::Options& options, int wakeRead) {
  hack::X11Target target;
  if (!target.Open(options, Program)) {
    std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
    return 1;
  }
  // Made after the presenter, so that it goes first: the screen may draw into its images.
  x11::SharedPresenter shared;
  std::unique_ptr<Session> session;
  // On a window that holds the screen's pixels, the presenter's shared images, frames ahead in
  // images of their own: unzoomed, the screen draws straight into them, zoomed it is copied
  // scaled. Else the target's one image, drawn in place where it can be, else copied into.
  // False (with the target's Error() set) when the target's image cannot be made.
  auto startSession = [&] {
    session.reset();
    shared.Close();
    session = std::make_unique<Session>(target.Width(), target.Height(), options.zoom);
    if (!session->Ok()) return true;  // the loop says so
    if (shared.Open(target.XDisplay(), target.XWindow(), target.Width(), target.Height()) &&
        !session->Zoomed()) {
      session->DrawInto(shared.Pixels());
      if (!session->InPlace()) shared.Close();
      // The back buffer draws into the images themselves, where nothing else writes into them:
      // the frame-rate overlay is copied into the image, outside the drawing layer's records.
      if (session->InPlace() && !options.fps) gdi::ShareScreenMemory(session->Screen(), true);
    }
    if (!target.KeepImage(!shared.IsOpen())) return false;
    if (!shared.IsOpen() && pixels::SharesPixels(session->Layout(), target.Pixels()))
      session->DrawInto(reinterpret_cast<std::uint32_t*>(target.Pixels().data));
    return true;
  };
  if (!startSession()) {
    std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
    return 1;
  }
  std::unique_ptr<hack::FpsOverlay> overlay;
  hack::FpsMeter meter;
  const std::vector<std::uint32_t>* overlayPixels = nullptr;
  if (options.fps) {
    overlay = std::make_unique<hack::FpsOverlay>();
    overlayPixels = &overlay->Render(hack::FpsText(0, 0));
    meter.Update(TickCount(), hack::ProcessCpuMs());
  }
  constexpr int Main = x11::SharedPresenter::Main;
  // The window shows all of the image after an exposure or a resize, and for the first two
  // frames, which blacken the whole screen; else only what changed.
  bool whole = true;
  int wholeFrames = 0;
  // After each frame the clock brings, the next ones are drawn at once, for the ticks at which
  // they fall due: a frame drawn straight after another finds its memory close at hand. Each is
  // the frame a paint at that tick would draw, since the game's frame depends only on its state
  // and the tick. With images ahead, each goes to the server at once, held back by it until its
  // tick (sent); else the one frame ahead waits in the image until the loop shows it. Meanwhile
  // the game gets no paint, which would take the future tick for a frame long overdue.
  bool ahead = false;
  bool aheadSent = false;
  std::uint32_t aheadTick = 0;
  int latest = Main;  // the shared image with the game's last frame
  std::vector<gdi::Rect> puts;

  // What to put of the last frame, with the overlay copied into the image it is put from.
  auto framePuts = [&](const pixels::Image& image, bool all) -> const std::vector<gdi::Rect>& {
    puts.clear();
    if (all) {
      puts.push_back({0, 0, image.width, image.height});
    } else if (session->Zoomed() || !session->InPlace()) {
      for (const gdi::Rect& r : session->Changes())
        puts.push_back(pixels::ScaledArea(session->Layout(), r, image.width, image.height));
    } else {
      puts = session->Changes();
    }
    if (overlayPixels != nullptr) {
      const gdi::Rect corner =
          pixels::CopyPlain(overlayPixels->data(), hack::FpsOverlay::Width,
                            hack::FpsOverlay::Height, 0, image.height - hack::FpsOverlay::Height,
                            image);
      if (!all) puts.push_back(corner);
    }
    return puts;
  };

  while (!StopRequested) {
    if (!session->Ok()) {
      std::fprintf(stderr, "%s: the window is too large to draw (%d x %d)\n", Program,
                   target.Width(), target.Height());
      return 1;
    }
    shared.Flush();
    // Xlib may already hold events that came in with a reply: never sleep on those.
    const bool queued = target.FlushAndCheckQueue();
    const std::uint32_t before = TickCount();
    // Frames the server shows by itself need no wake-up: the next falls due a frame after them.
    const std::uint32_t afterAhead = aheadSent ? MsUntilFrameDue(aheadTick, aheadTick) : 0;
    const std::uint32_t wait = whole || queued ? 0
                               : ahead         ? MsUntil(aheadTick, before) + afterAhead
                                               : MsUntilNextFrame(before);
    pollfd fds[2] = {{target.Fd(), POLLIN, 0}, {wakeRead, POLLIN, 0}};
    poll(fds, 2, static_cast<int>(wait));
    if (StopRequested) break;

    const hack::X11Target::Events events = target.Drain();
    if (events.gone) {
      if (StopFollows(wakeRead)) break;
      std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
      return 1;
    }
    if (events.closed) break;
    if (events.resized) {
      if (!startSession()) {
        std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
        return 1;
      }
      whole = true;
      wholeFrames = 0;
      ahead = aheadSent = false;
      latest = Main;
      if (!session->Ok()) continue;
    }
    if (events.exposed) whole = true;

    const std::uint32_t now = TickCount();
    bool frame = false;
    bool drawn = false;
    if (ahead && MsUntil(aheadTick, now) == 0) {
      ahead = false;
      frame = !aheadSent;  // the frame waiting in the image is shown now
      aheadSent = false;   // else the server has shown them all: on to the next frame
    }
    if (!ahead && !frame) {
      if (shared.IsOpen()) {
        shared.WaitUntilRead(Main);
        latest = Main;
      }
      frame = drawn = session->Paint(now);
    }
    if (!frame && !whole) continue;
    if (frame) meter.Frame();
    if (overlay && meter.Update(now, hack::ProcessCpuMs())) {
      overlayPixels = &overlay->Render(hack::FpsText(meter.Fps(), meter.LoadPercent()));
    }
    if (drawn && wholeFrames < 2) {
      ++wholeFrames;
      whole = true;
    }

    if (shared.IsOpen()) {
      const pixels::Image image = ImageOf(shared, latest);
      // An image ahead holds its frame already: the exposure shows it early.
      if (session->Zoomed() && frame) {
        shared.WaitUntilRead(latest);
        session->CopyInto(image, latest);
      }
      shared.Put(framePuts(image, whole), latest);
    } else {
      const pixels::Image& image = target.Pixels();
      if (!session->InPlace()) session->CopyIntoTarget(image, whole);
      if (!target.Put(framePuts(image, whole))) {
        if (StopFollows(wakeRead)) break;
        std::fprintf(stderr, "%s: %s\n", Program, target.Error().c_str());
        return 1;
      }
    }
    whole = false;
    if (!drawn || wholeFrames < 2) continue;

    const bool holdBack = shared.IsOpen() && shared.ImagesAhead() > 0;
    // The frame just put goes now: its report tells that the server is done with the images ahead.
    shared.Flush();
    const int frames = holdBack ? shared.ImagesAhead() : 1;
    for (int k = 1; k <= frames; ++k) {
      // From the clock's frame, then from each frame drawn ahead.
      const std::uint32_t from = k == 1 ? TickCount() : aheadTick;
      const std::uint32_t due = MsUntilNextFrame(from);
      if (due == 0) break;  // due already: the loop paints it as usual
      const int image = holdBack ? k : Main;
      if (shared.IsOpen()) shared.WaitUntilRead(image);
      if (holdBack && session->InPlace())
        gdi::AlternateScreenMemory(session->Screen(), shared.Pixels(image));
      if (!session->Paint(from + due)) break;
      ahead = true;
      aheadTick = from + due;
      if (holdBack) {
        const pixels::Image to = ImageOf(shared, image);
        if (session->Zoomed()) session->CopyInto(to, image);
        shared.PutAt(framePuts(to, false), image, aheadTick);
        aheadSent = true;
        latest = image;
      }
    }
    // Between frames the screen is on the window's image, which the next frame is drawn into.
    if (holdBack && session->InPlace())
      gdi::AlternateScreenMemory(session->Screen(), shared.Pixels(Main));
  }
  // The screen may be drawing into the shared images: it goes first. A frame the server still
  // holds back holds back every later request of the images' connection: no round trip on it then,
  // and the process's end closes it.
  session.reset();
  shared.Close(!shared.Holding());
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
