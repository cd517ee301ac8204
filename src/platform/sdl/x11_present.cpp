/*
 * Draws 0x00RRGGBB pixels into X windows with image requests, and reacts to what the server
 * reports about windows. The first present or clear of a window builds a Target, which is kept as
 * SDL window data and found again by later calls; colour-mapped targets share one Palette.
 * Separately, an SDL event watch passes on destruction notices and resizes the followed window
 * when the root window changes size. PreferDefaultVisual uses a brief connection of its own, while
 * the functions that take a window use SDL's.
 */
#include "platform/sdl/x11_present.h"

#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace sdlhost {
namespace {

constexpr const char* TargetKey = "vexillantine.xtarget";
constexpr int Levels = 6;  // a 216-cell cube, leaving cells for other programs

// The squared distance is enough because results are only compared with each other; the largest, 3
// * 255 * 255 = 195075, fits easily in an int.
int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 255) - static_cast<int>((b >> 16) & 255);
  const int dg = static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255);
  const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

// What one window needs to be drawn through X.
struct Target {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  unsigned long black = 0;
  const Palette* palette = nullptr;  // colour-mapped visuals only
  // Kept between presents, so that frames of the same size need no new allocation.
  std::vector<char> buffer;
};

// The cube, allocated once in the default colour map, which is always installed (with or without
// a window manager); every window of the process shares its cells.
std::unique_ptr<Palette> SharedPalette;
// The targets live as long as the process (a window's data in SDL is a bare pointer), and are never
// destroyed: the display connection that owns their graphics contexts is gone by the time static
// objects are, and a destroyed list would leave those contexts unreachable.
std::vector<std::unique_ptr<Target>>& Targets() {
  static auto* targets = new std::vector<std::unique_ptr<Target>>;
  return *targets;
}

std::unique_ptr<Palette> MakePalette(Display* display, Colormap map) {
  std::vector<std::uint8_t> cells;
  std::vector<std::uint32_t> colours;
  for (int r = 0; r < Levels; ++r) {
    for (int g = 0; g < Levels; ++g) {
      for (int b = 0; b < Levels; ++b) {
        XColor c{};
        // X channels have 16 bits, so six levels lie 13107 apart: level 1 is 0x3333, and level 5
        // is 0xFFFF.
        c.red = static_cast<unsigned short>(r * 65535 / (Levels - 1));
        c.green = static_cast<unsigned short>(g * 65535 / (Levels - 1));
        c.blue = static_cast<unsigned short>(b * 65535 / (Levels - 1));
        c.flags = DoRed | DoGreen | DoBlue;
        // A full colour map refuses new cells. The cube then does without that colour, and Build
        // maps its neighbours to the nearest one that was granted.
        if (XAllocColor(display, map, &c) == 0) continue;
        cells.push_back(static_cast<std::uint8_t>(c.pixel));
        // XAllocColor has overwritten c with the colour the cell really shows, which may differ
        // from the one requested. Recording that value keeps the later nearest-colour search true
        // to the screen.
        colours.push_back(static_cast<std::uint32_t>((c.red >> 8) << 16 | (c.green >> 8) << 8 |
                                                     (c.blue >> 8)));
      }
    }
  }
  // Build takes entry 0 as its first candidate without checking count, so it must be given at
  // least one cell.
  if (cells.empty()) return nullptr;
  auto palette = std::make_unique<Palette>();
  palette->Build(cells.data(), colours.data(), static_cast<int>(cells.size()));
  return palette;
}

Target* MakeTarget(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return nullptr;
  auto t = std::make_unique<Target>();
  t->display = info.display;
  t->window = info.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(t->display, t->window, &attributes) == 0) return nullptr;
  t->visual = attributes.visual;
  t->depth = attributes.depth;
  const int screen = XScreenNumberOfScreen(attributes.screen);
  const int kind = t->visual->c_class;
  if (kind == PseudoColor || kind == StaticColor || kind == GrayScale || kind == StaticGray) {
    // The palette stores each cell number in one byte, which covers exactly the 256 cells of an
    // 8-bit window.
    if (t->depth != 8) return nullptr;
    Colormap map = attributes.colormap;
    if (t->visual == DefaultVisual(t->display, screen)) {
      // A pixel value means a colour only through the map its cell was allocated in, so a window
      // of the default visual is moved to the default map before the shared cube is used.
      map = DefaultColormap(t->display, screen);
      XSetWindowColormap(t->display, t->window, map);
    }
    if (SharedPalette == nullptr) SharedPalette = MakePalette(t->display, map);
    if (SharedPalette == nullptr) return nullptr;
    t->palette = SharedPalette.get();
    // Black is whichever cell came nearest to it, not necessarily pixel 0. Targets without a
    // palette keep the initial 0.
    t->black = t->palette->Index(0);
  } else if (kind != TrueColor && kind != DirectColor) {
    return nullptr;
  }
  t->gc = XCreateGC(t->display, t->window, 0, nullptr);
  if (t->gc == nullptr) return nullptr;
  // The list holds pointers, so a Target stays at its address when the vector grows, and the bare
  // pointer stored in the window's data stays valid.
  Targets().push_back(std::move(t));
  return Targets().back().get();
}

Target* TargetOf(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  // Only successes are stored, so a window whose target could not be made is tried again on the
  // next call.
  if (void* p = SDL_GetWindowData(window, TargetKey)) return static_cast<Target*>(p);
  Target* t = MakeTarget(window);
  if (t != nullptr) SDL_SetWindowData(window, TargetKey, t);
  return t;
}

std::uint32_t PixelValue(const Target& t, std::uint32_t rgb) {
  if (t.palette != nullptr) return t.palette->Index(rgb);
  return WidenChannel((rgb >> 16) & 255u, t.visual->red_mask) |
         WidenChannel((rgb >> 8) & 255u, t.visual->green_mask) |
         WidenChannel(rgb & 255u, t.visual->blue_mask);
}

}  // namespace

// Fills the table by comparing each of the 32768 colours with every cube entry, so that Index is a
// single lookup per pixel. Equal distances keep the earlier entry.
void Palette::Build(const std::uint8_t* cubeCells, const std::uint32_t* cubeColours, int count) {
  for (std::uint32_t i = 0; i < cells_.size(); ++i) {
    // The bit layout must match the one Index builds: red in bits 10 to 14, green in 5 to 9, blue
    // in 0 to 4.
    const std::uint32_t r = (i >> 10) & 31u, g = (i >> 5) & 31u, b = i & 31u;
    // Each 5-bit level widened to 8 bits by repeating its top bits.
    const std::uint32_t rgb = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    int best = 0;
    for (int k = 1; k < count; ++k) {
      if (Distance(rgb, cubeColours[k]) < Distance(rgb, cubeColours[best])) best = k;
    }
    cells_[i] = cubeCells[best];
  }
}

// For mask 0xE0 the shift is 5 and top is 7, so 128 becomes (896 + 127) / 255 = 4 and returns as
// 0x80. A zero mask has to leave first, since the search for its lowest set bit would not end.
std::uint32_t WidenChannel(std::uint32_t c8, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // 64 bits wide, because 255 times a wide channel's maximum could overflow 32 bits.
  const std::uint64_t top = mask >> shift;
  // Rounded, so that a 3-bit channel keeps dim colours and ten bits keep full white.
  return static_cast<std::uint32_t>(((c8 & 255u) * top + 127u) / 255u) << shift;
}

// The source has width pixels to a row, and from must lie inside it, as nothing here clips it. The
// offset (dx, dy) is added to from's own position: a rectangle at (10, 20) with offset (5, 0)
// lands at (15, 20).
bool PresentThroughX(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                     const SDL_Rect& from, int dx, int dy) {
  (void)height;
  Target* t = TargetOf(window);
  if (t == nullptr) return false;
  // Created without data because Xlib works out the row length itself (the final 0); the buffer
  // can be sized only once bytes_per_line is known.
  XImage* image = XCreateImage(t->display, t->visual, static_cast<unsigned>(t->depth), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(from.w),
                               static_cast<unsigned>(from.h), 32, 0);
  if (image == nullptr) return false;
  t->buffer.resize(static_cast<std::size_t>(image->bytes_per_line) * from.h);
  image->data = t->buffer.data();
  for (int y = 0; y < from.h; ++y) {
    const std::uint32_t* src = pixels + static_cast<std::ptrdiff_t>(from.y + y) * width + from.x;
    // XPutPixel stores the value in the image's own pixel size and byte order, so one loop serves
    // every depth.
    for (int x = 0; x < from.w; ++x) XPutPixel(image, x, y, PixelValue(*t, src[x]));
  }
  XPutImage(t->display, t->window, t->gc, image, 0, 0, from.x + dx, from.y + dy,
            static_cast<unsigned>(from.w), static_cast<unsigned>(from.h));
  image->data = nullptr;  // the buffer is ours
  XDestroyImage(image);
  XFlush(t->display);
  return true;
}

void PreferDefaultVisual() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  // True-colour and direct-colour defaults set no hint, which leaves the choice of visual to SDL.
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", XVisualIDFromVisual(visual));
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
  }
  XCloseDisplay(display);
}

bool ClearThroughX(SDL_Window* window) {
  Target* t = TargetOf(window);
  if (t == nullptr) return false;
  XSetForeground(t->display, t->gc, t->black);
  // The size is asked for each time, since a Target does not record it and the window may have
  // been resized.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(t->display, t->window, &attributes) == 0) return false;
  XFillRectangle(t->display, t->window, t->gc, 0, 0, static_cast<unsigned>(attributes.width),
                 static_cast<unsigned>(attributes.height));
  XFlush(t->display);
  return true;
}

void BlackBackground(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.display, info.window, &attributes) == 0) return;
  // Pixel 0 is black in any true-colour visual; a colour-mapped window has the default map.
  const bool mapped = attributes.visual->c_class != TrueColor &&
                      attributes.visual->c_class != DirectColor;
  XSetWindowBackground(info.display, info.window,
                       mapped ? BlackPixelOfScreen(attributes.screen) : 0);
}

}  // namespace sdlhost

namespace sdlhost {

void UnmapNow(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return;
  XUnmapWindow(info.display, info.window);
  // Waits until the server has carried out the unmap. False keeps the events that arrive meanwhile
  // in the queue for SDL to read.
  XSync(info.display, False);
}

}  // namespace sdlhost

namespace sdlhost {

unsigned long XWindowId(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return 0;
  return info.window;
}

namespace {

// The window that follows the screen's size, and where it lives.
Display* FollowDisplay = nullptr;
Window FollowWindow = 0;
// Zero while no window is followed; OnServerEvent tests this before it uses the other two.
Window FollowRoot = 0;

int OnServerEvent(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr ||
      event->syswm.msg->subsystem != SDL_SYSWM_X11)
    return 0;
  const XEvent& e = event->syswm.msg->msg.x11.event;
  // Noted before the resize test below, so that once the saver's window is known to be gone no
  // resize request is sent.
  if (e.type == DestroyNotify) NoteWindowDestroyed(e.xdestroywindow.window);
  if (e.type == ConfigureNotify && FollowRoot != 0 && e.xconfigure.window == FollowRoot &&
      !SaverWindowGone()) {
    XMoveResizeWindow(FollowDisplay, FollowWindow, 0, 0,
                      static_cast<unsigned>(e.xconfigure.width),
                      static_cast<unsigned>(e.xconfigure.height));
    XFlush(FollowDisplay);
  }
  return 0;
}

}  // namespace

void WatchDestruction() {
  // A second registration would make SDL call the handler twice for each event.
  static bool watching = false;
  if (watching) return;
  watching = true;
  // SDL leaves these raw window-system events off by default, and the watch would never see one.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(OnServerEvent, nullptr);
}

}  // namespace sdlhost

namespace sdlhost {

void FollowScreenSize(SDL_Window* window) {
  XWindowOf info;
  if (!FindXWindow(window, &info)) return;
  Display* display = info.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.window, &attributes) == 0) return;
  const Window root = attributes.root;
  XWindowAttributes rootAttributes;
  if (XGetWindowAttributes(display, root, &rootAttributes) == 0) return;
  // Added to whatever SDL asked of the root window on this connection.
  XSelectInput(display, root, rootAttributes.your_event_mask | StructureNotifyMask);
  // There is one set of these, so following another window replaces the first.
  FollowDisplay = display;
  FollowWindow = info.window;
  FollowRoot = root;
  WatchDestruction();
}

}  // namespace sdlhost
