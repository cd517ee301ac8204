#include "platform/sdl/saver_host.h"

#include <cstdio>
#include <cstdlib>

#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/dialog.h"
#include "platform/sdl/events.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/icon.h"
#include "platform/sdl/present.h"
#include "platform/sdl/signals.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_monitors.h"
#include "platform/sdl/x11_present.h"
#include "platform/sdl/x11_window.h"
#include "platform/x11/screen_claim.h"
#include "shell/saver.h"

namespace sdlhost {
namespace {

constexpr const char* WindowClass = "Vexillantine00";
constexpr int ClassIconId = 126;

// The saver reads no text: no input-method server to talk to, and no compose table, which Xlib
// parses whenever it opens its own method. Set before SDL opens the display.
void SkipInputMethod() {
  setenv("XMODIFIERS", "@im=none", 1);
  setenv("XCOMPOSEFILE", "/dev/null", 1);
}

// A borderless window on top at the screen's own bounds, created hidden so that its full-screen
// state can be set before it is mapped (ShowFullScreen): panels and docks then stay below it.
constexpr Uint32 SaverWindowFlags() {
  return SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
         SDL_WINDOW_HIDDEN;
}

// The smallest rectangle holding all the areas, for the paths that send one: empty for none.
SDL_Rect Bounds(const std::vector<gdi::Rect>& areas) {
  if (areas.empty()) return {0, 0, 0, 0};
  gdi::Rect r = areas.front();
  for (const gdi::Rect& a : areas) r = pixels::Union(r, a);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

SaverHost::~SaverHost() {
  // The screen may be drawing into the window's pixels: it goes first.
  if (screen_ != nullptr) gdi::DestroyScreen(screen_);
  // A frame the server still holds back for its tick holds back every later request of the
  // images' connection: no round trip on it then, and the process's end closes it. Else a round
  // trip, which the server answers with the window gone or not.
  shared_.Close(!shared_.Holding());
  // A window another client destroyed is beyond SDL's teardown, which would wait for its unmap
  // for ever: the process's end releases it and the rest.
  if (SaverWindowGone()) return;
  if (window_ != nullptr) {
    UnmapNow(window_);
    SDL_DestroyWindow(window_);
  }
  if (videoUp_) SDL_Quit();
}

std::uint32_t SaverHost::TickCount() {
  return drawingAhead_ ? aheadTick_ : sdlhost::TickCount();
}

void SaverHost::HideCursor() {
  if (InitVideo()) SDL_ShowCursor(SDL_DISABLE);
}

void SaverHost::ShowCursor() {
  if (videoUp_) SDL_ShowCursor(SDL_ENABLE);
}

void SaverHost::PostQuit(int exitCode) {
  // The first quit message ends the loop; later ones are never read.
  if (quit_) return;
  quit_ = true;
  exitCode_ = exitCode;
}

shell::LResult SaverHost::DefaultProc(gdi::Window, shell::Message message, shell::WParam,
                                      shell::LParam) {
  // Closing the window destroys it, and its destruction ends the saver.
  if (message == shell::WmClose) Send(shell::WmDestroy);
  return 0;
}

void SaverHost::PresentFrame() {
  // Against the frame before, which is what the window shows when this frame's puts land: every
  // frame is put, in order, frames drawn ahead included.
  ++framesPresented_;
  if (zoomed_) {
    gdi::TakeScreenChanges(screen_, GamePlayfield(), reported_);
    frames_.Cut(reported_, changes_);
    missed_.Add(changes_);
  } else {
    gdi::TakeScreenChanges(screen_, GamePlayfield(), changes_);
  }
  if (drawingAhead_) {
    aheadWaiting_ = true;  // no paint until its tick
    if (drawingImage_ != x11::SharedPresenter::Main) {
      // Put now, shown by the server when the tick comes.
      shared_.PutAt(zoomed_ ? CopyZoomed(drawingImage_, false) : changes_, drawingImage_,
                    aheadTick_);
      aheadSent_ = true;
      latestImage_ = drawingImage_;
    }
    return;
  }
  ShowFrame();
}

void SaverHost::ShowFrame() {
  ++framesShown_;
  latestImage_ = x11::SharedPresenter::Main;
  // The first two frames blacken the whole screen; from then on only the playfield changes.
  if (wholeFrames_ < 2) {
    ++wholeFrames_;
    PresentWhole();
    return;
  }
  Present(&changes_);
}

void SaverHost::PresentWhole() { Present(nullptr); }

void SaverHost::Present(const std::vector<gdi::Rect>* areas) {
  if (window_ == nullptr || screen_ == nullptr) return;
  if (zoomed_) {
    PresentZoomed(areas == nullptr);
    return;
  }
  // A resize frees the window's surface at the next SDL_GetWindowSurface: take the pixels back
  // while the old one still exists.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != windowWidth_ || h != windowHeight_) {
    PresentCentred(w, h, areas == nullptr);
    return;
  }
  if (w != shownWidth_ || h != shownHeight_) {
    // Back at the screen's size: the whole screen again, black around the playfield.
    shownWidth_ = w;
    shownHeight_ = h;
    areas = nullptr;
  }
  if (PresentShared(areas)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (inPlace_ != nullptr && (surface == nullptr || surface->pixels != inPlace_)) {
    // Replaced without notice: the old pixels are gone, and the next frame redraws the playfield.
    StopDrawingInPlace(false);
  }
  if (inPlace_ == nullptr && DrawsInPlace(surface, width_, height_)) {
    inPlace_ = static_cast<std::uint32_t*>(surface->pixels);
    gdi::UseScreenMemory(screen_, inPlace_);
  }
  // One put of what holds every change: these paths wait for the server at each.
  const SDL_Rect bounds = areas != nullptr ? Bounds(*areas) : SDL_Rect{};
  if (areas != nullptr && (bounds.w <= 0 || bounds.h <= 0)) return;
  const SDL_Rect* area = areas != nullptr ? &bounds : nullptr;
  if (inPlace_ != nullptr)
    PresentInPlace(window_, surface, width_, height_, area);
  else
    PresentPixelsAt(window_, gdi::ScreenPixels(screen_), width_, height_, area, gameX_, gameY_);
}

bool SaverHost::OpenShared() {
  if (sharedRefused_) return false;
  if (shared_.IsOpen()) return true;
  XWindowOf info;
  if (!FindXWindow(window_, &info) ||
      !shared_.Open(info.display, info.window, width_, height_, gameX_, gameY_)) {
    sharedRefused_ = true;
    return false;
  }
  return true;
}

bool SaverHost::PresentShared(const std::vector<gdi::Rect>* areas) {
  if (!OpenShared()) return false;
  if (inPlace_ != shared_.Pixels()) {
    // Taken (back) over with what the screen shows, once the server has read the last frame.
    shared_.WaitUntilRead();
    inPlace_ = shared_.Pixels();
    gdi::UseScreenMemory(screen_, inPlace_);
    gdi::ShareScreenMemory(screen_, true);  // the back buffer draws into the images themselves
    latestImage_ = x11::SharedPresenter::Main;
  }
  // The game's last frame may be one drawn ahead, in an image of its own.
  if (areas != nullptr)
    shared_.Put(*areas, latestImage_);
  else
    shared_.Put(gdi::Rect{0, 0, width_, height_}, latestImage_);
  return true;
}

void SaverHost::PresentCentred(int windowWidth, int windowHeight, bool whole) {
  // The game's coordinates never change under its records: a window that is no longer the
  // screen's size shows the same playfield in its middle, black around it.
  StopDrawingInPlace(true);
  // Frames still held back would land where the screen-sized window had the playfield, over
  // what is drawn here.
  shared_.WaitUntilShown();
  if (whole || windowWidth != shownWidth_ || windowHeight != shownHeight_) ClearWindow(window_);
  shownWidth_ = windowWidth;
  shownHeight_ = windowHeight;
  const gdi::Rect r = GamePlayfield();
  const int w = r.right - r.left, h = r.bottom - r.top;
  const SDL_Rect field = {r.left, r.top, w, h};
  PresentPixelsAt(window_, gdi::ScreenPixels(screen_), gdi::ScreenWidth(screen_),
                  gdi::ScreenHeight(screen_), &field,
                  windowWidth / 2 - w / 2 - r.left, windowHeight / 2 - h / 2 - r.top);
}

void SaverHost::PresentZoomed(bool whole) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w == windowWidth_ && h == windowHeight_ && PresentZoomedShared(whole)) return;
  if (zoomedShared_) {
    // Frames still held back would land over what the window surface shows now.
    shared_.WaitUntilShown();
    zoomedShared_ = false;
    whole = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  pixels::Image image;
  if (surface != nullptr && !SDL_MUSTLOCK(surface)) {
    image = {static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch,
             {surface->format->BytesPerPixel, surface->format->Rmask, surface->format->Gmask,
              surface->format->Bmask}};
  }
  if (image.data == nullptr || !pixels::Supported(image.format)) {
    // No surface SDL can give us to scale into (colour-mapped and 30-bit screens): the game at
    // its own size in the middle of the screen.
    PresentCentred(w, h, whole || w != shownWidth_ || h != shownHeight_);
    return;
  }
  // Centred on the game's monitor, or on the window as it is now where a resize has changed it.
  pixels::Layout at = layout_;
  const int scaledW = at.oneAndAHalf ? at.gameWidth * 3 / 2 : at.gameWidth * at.zoom;
  const int scaledH = at.oneAndAHalf ? at.gameHeight * 3 / 2 : at.gameHeight * at.zoom;
  const bool asMade = surface->w == windowWidth_ && surface->h == windowHeight_;
  at.left = asMade ? gameX_ + (width_ - scaledW) / 2 : (surface->w - scaledW) / 2;
  at.top = asMade ? gameY_ + (height_ - scaledH) / 2 : (surface->h - scaledH) / 2;
  if (whole || surface->w != shownWidth_ || surface->h != shownHeight_) {
    shownWidth_ = surface->w;
    shownHeight_ = surface->h;
    pixels::ClearImage(image);
    zoomedCopy_.Forget();
    zoomedCopy_.Copy(gdi::ScreenPixels(screen_), at, {0, 0, at.gameWidth, at.gameHeight}, image);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  const gdi::Rect r = zoomedCopy_.Copy(gdi::ScreenPixels(screen_), at, GamePlayfield(), image,
                                       [&](int y) { return gdi::ScreenInk(screen_, y); });
  const SDL_Rect changed = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  if (changed.w > 0 && changed.h > 0) SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
}

bool SaverHost::PresentZoomedShared(bool whole) {
  if (!OpenShared()) return false;
  whole = whole || !zoomedShared_ || shownWidth_ != windowWidth_ || shownHeight_ != windowHeight_;
  shownWidth_ = windowWidth_;
  shownHeight_ = windowHeight_;
  zoomedShared_ = true;
  shared_.Put(CopyZoomed(x11::SharedPresenter::Main, whole));
  return true;
}

// Copies the game's screen scaled into a shared image, and returns the rectangles to put: the
// last frame's changes, scaled, since the window shows the frame before. The image itself may last
// have held a frame some turns back, and gets all that it has missed since.
const std::vector<gdi::Rect>& SaverHost::CopyZoomed(int image, bool whole) {
  shared_.WaitUntilRead(image);
  // Taken by turns with images ahead, each was last written frames ago: its lines have left the
  // cache.
  const pixels::Image to{reinterpret_cast<std::uint8_t*>(shared_.Pixels(image)), width_, height_,
                         width_ * 4, {}, /*cold=*/shared_.ImagesAhead() > 0};
  pixels::Layout at = layout_;
  const int scaledW = at.oneAndAHalf ? at.gameWidth * 3 / 2 : at.gameWidth * at.zoom;
  const int scaledH = at.oneAndAHalf ? at.gameHeight * 3 / 2 : at.gameHeight * at.zoom;
  at.left = (width_ - scaledW) / 2;
  at.top = (height_ - scaledH) / 2;
  missed_.Take(image, toCopy_);
  scaledChanges_.clear();
  if (whole || !sharedCleared_[image]) {
    pixels::ClearImage(to);
    sharedCleared_[image] = true;
    pixels::CopyScaled(gdi::ScreenPixels(screen_), at, {0, 0, at.gameWidth, at.gameHeight}, to);
    if (whole) {
      scaledChanges_.push_back({0, 0, width_, height_});
      return scaledChanges_;
    }
  } else {
    pixels::CopyChanges(gdi::ScreenPixels(screen_), at, toCopy_, to, copied_);
  }
  for (const gdi::Rect& r : changes_) {
    const gdi::Rect s = pixels::ScaledArea(at, r, width_, height_);
    if (s.right > s.left && s.bottom > s.top) scaledChanges_.push_back(s);
  }
  return scaledChanges_;
}

void SaverHost::StopDrawingInPlace(bool keepContents) {
  if (inPlace_ == nullptr) return;
  // What the screen shows is the game's last frame, which may be one drawn ahead.
  if (keepContents && latestImage_ != x11::SharedPresenter::Main)
    gdi::AlternateScreenMemory(screen_, shared_.Pixels(latestImage_));
  latestImage_ = x11::SharedPresenter::Main;
  gdi::UseScreenMemory(screen_, nullptr, keepContents);
  inPlace_ = nullptr;
}

bool SaverHost::ClaimSingleInstance() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    if (const std::optional<bool> claimed = x11::ClaimScreen(WindowClass)) return *claimed;
  }
  return claim_.Claim(instance::InstanceName(WindowClass, display));
}

bool SaverHost::InitVideo() {
  if (videoUp_) return true;
  static bool failed = false;
  if (failed) return false;
  // The saver ends on focus loss itself; a click that focuses the window is still a click.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Window surfaces go straight to the display server; left alone, SDL may back them with an
  // emulated graphics processor that costs most of a core.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's displays from RandR take in every screen of the server, the first first; without it, its
  // one display is the screen DISPLAY names, at that screen's size and visual.
  SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  GuardAgainstStaleWakeups();
  PreferDefaultVisual();
  RouteCloseSignals();
  SkipInputMethod();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vexillantine: no display: %s\n", SDL_GetError());
    failed = true;
    return false;
  }
  videoUp_ = true;
  return true;
}

bool SaverHost::RegisterWindowClass() {
  if (!InitVideo()) return false;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return false;
  x_ = bounds.x;
  y_ = bounds.y;
  windowWidth_ = bounds.w;
  windowHeight_ = bounds.h;
  const SDL_Rect game = GameArea(ScreenMonitors(), bounds.w, bounds.h);
  gameX_ = game.x;
  gameY_ = game.y;
  width_ = game.w;
  height_ = game.h;
  shownWidth_ = windowWidth_;
  shownHeight_ = windowHeight_;
  layout_ = pixels::ChooseLayout(zoom_, width_, height_);
  zoomed_ = layout_.zoom != 1 || layout_.oneAndAHalf;
  missed_.Reset(x11::SharedPresenter::MaxImages, layout_.gameWidth, layout_.gameHeight);
  if (!MakeScreen()) return false;
  StartProgram(zoomed_ ? layout_.gameWidth : width_, zoomed_ ? layout_.gameHeight : height_,
               TickCount());
  return true;
}

bool SaverHost::MakeScreen() {
  // Made before the window, so that a screen the drawing layer refuses ends the saver with a
  // word instead of a window that never shows anything.
  screen_ = zoomed_ ? gdi::CreateScreen(layout_.gameWidth, layout_.gameHeight)
                    : gdi::CreateScreen(width_, height_);
  if (screen_ != nullptr && zoomed_) frames_.Start(screen_);
  if (screen_ != nullptr) return true;
  std::fprintf(stderr, "vexillantine: a %dx%d screen is more than the drawing layer makes\n",
               width_, height_);
  refused_ = true;
  return false;
}

gdi::Window SaverHost::CreateSaverWindow() {
  window_ = SDL_CreateWindow(WindowClass, x_, y_, windowWidth_, windowHeight_, SaverWindowFlags());
  if (window_ == nullptr) {
    std::fprintf(stderr, "vexillantine: cannot open the saver window: %s\n", SDL_GetError());
  }
  SetWindowIcon(window_, ClassIconId);
  // The monitors beside the game's are never drawn: the server keeps them black.
  BlackBackground(window_);
  ShowFullScreen(window_);
  PresentWhole();
  Send(shell::WmCreate);
  if (window_ != nullptr) {
    input_.Open(window_);
    WatchSaverWindow(XWindowId(window_));
    WatchDestruction();
    FollowScreenSize(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }
  // Re-applied now that the window exists, so that it holds over the window too.
  SDL_ShowCursor(SDL_DISABLE);
  return screen_;
}

void SaverHost::Send(shell::Message message, shell::WParam wParam, shell::LParam lParam) {
  // Any message may draw, and the shared image must not change while the server reads it.
  // Zoomed, the screen draws in its own memory, and the copy into an image waits instead.
  if (!zoomed_) shared_.WaitUntilRead(drawingImage_);
  SaverWindowProc(screen_, message, wParam, lParam);
}

void SaverHost::Dispatch(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) return;  // seen by WatchDestruction's watch already
  if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) StopDrawingInPlace(true);
    PresentWhole();
  }
  if (const std::optional<WindowMessage> m = events_.Map(event)) {
    Send(m->message, m->wParam, m->lParam);
  }
}

void SaverHost::CloseIfWindowGone() {
  if (SaverWindowGone() && !quit_) Send(shell::WmDestroy);
}

bool SaverHost::AwaitEvents(std::uint32_t wait) {
  shared_.Flush();
  if (input_.IsOpen()) return input_.Wait(wait);
  return wait == 0 ? SDL_PollEvent(nullptr) != 0
                   : SDL_WaitEventTimeout(nullptr, static_cast<int>(wait)) != 0;
}

// A frame drawn straight after another finds its memory close at hand and costs about 40 % less
// than one drawn after 17 ms asleep. The game's frame is decided by its state and the tick its
// paint reads, so the next frame, painted now with the tick at which it falls due, is the frame a
// paint at that tick would draw: nothing that reaches the game in between changes what it draws
// (input only ends it). An exposure meanwhile shows the last frame drawn, up to two frames early.
void SaverHost::DrawNextFrameAhead() {
  // Only where it can wait unseen: in the shared image, the screen blackened whole already.
  const bool unseen = zoomed_ ? zoomedShared_ : inPlace_ == shared_.Pixels();
  if (quit_ || !shared_.IsOpen() || !unseen || wholeFrames_ < 2) return;
  // With images ahead, the next frames go to the server at once, each held back until its tick:
  // no wake-up for them. Else the next frame waits in the window's image for the loop to put it.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const bool holdBack = shared_.ImagesAhead() > 0 && w == windowWidth_ && h == windowHeight_ &&
                        shownWidth_ == windowWidth_ && shownHeight_ == windowHeight_;
  // The frame just put goes now: its report tells that the server is done with the images ahead.
  shared_.Flush();
  const int frames = holdBack ? shared_.ImagesAhead() : 1;
  for (int k = 1; k <= frames && !quit_; ++k) {
    // From the clock's frame, then from each frame drawn ahead.
    const std::uint32_t now = k == 1 ? TickCount() : aheadTick_;
    const std::uint32_t wait = MsUntilNextFrame(now);
    if (wait == 0) break;  // due already: the loop paints it as usual
    const std::uint32_t lastTick = aheadTick_;
    const bool lastWaiting = aheadWaiting_;
    aheadTick_ = now + wait;
    if (holdBack) {
      shared_.WaitUntilRead(k);
      // Zoomed, the screen draws in its own memory, and the frame is copied into image k.
      if (!zoomed_) gdi::AlternateScreenMemory(screen_, shared_.Pixels(k));
      drawingImage_ = k;
    }
    aheadWaiting_ = false;
    drawingAhead_ = true;
    Paint();
    drawingAhead_ = false;
    if (!aheadWaiting_) {  // no frame: the last one drawn ahead, if any, is still the one waiting
      aheadTick_ = lastTick;
      aheadWaiting_ = lastWaiting;
      break;
    }
  }
  if (holdBack) {
    // Between frames the screen is on the window's image, which the next frame is drawn into.
    if (!zoomed_) gdi::AlternateScreenMemory(screen_, shared_.Pixels());
    drawingImage_ = x11::SharedPresenter::Main;
  }
}

int SaverHost::RunMessageLoop() {
  SDL_Event event;
  while (!quit_) {
    // Sleep until an event arrives or the next frame is due, never spinning on the clock; SDL
    // reads the connection only when something came.
    const std::uint32_t now = TickCount();
    // A frame the server shows by itself needs no wake-up: the next one falls due a frame after it.
    std::uint32_t wait = MsUntilNextFrame(now);
    if (aheadWaiting_) {
      wait = MsUntil(aheadTick_, now);
      if (aheadSent_) wait += MsUntilFrameDue(aheadTick_, aheadTick_);
    }
    if (AwaitEvents(wait)) {
      while (!quit_ && SDL_PollEvent(&event) != 0) Dispatch(event);
    }
    CloseIfWindowGone();
    if (quit_) break;
    if (aheadWaiting_) {
      // No paint meanwhile: the game's last frame is the waiting one, and its tick lies ahead of
      // the clock, which a paint would take for a frame long overdue.
      if (MsUntil(aheadTick_, TickCount()) != 0) continue;
      aheadWaiting_ = false;
      if (!aheadSent_) {
        ShowFrame();
        continue;
      }
      aheadSent_ = false;  // shown by the server: on to the next frame
    }
    // Every message leaves the window invalid; the paint decides whether a frame is due.
    const int shown = framesShown_;
    Paint();
    if (framesShown_ != shown) DrawNextFrameAhead();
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

int SaverHost::ShowInformationDialog() {
  if (!InitVideo()) return 0;
  return RunInformationDialog();
}

// The exit stays immediate and its code 0: a saver manager that passes a switch of its own
// sees what it always saw, and someone at a terminal learns where the usage is.
void SaverHost::CommandLineRefused(std::string_view commandLine) {
  std::fputs(RefusalLine(commandLine).c_str(), stderr);
}

std::string RefusalLine(std::string_view commandLine) {
  std::string line = "vexillantine: nothing to do for '";
  for (const char c : commandLine) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte >= 0x20 && byte != 0x7F ? c : '?';
  }
  line += "' (see vexillantine --help)\n";
  return line;
}

}  // namespace sdlhost
