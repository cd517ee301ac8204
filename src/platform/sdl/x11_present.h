// Presenting on X screens that SDL has no window surface for: 8 bits a pixel (a colour map) and
// 30 bits (ten a channel). Without this path the saver and the dialogs draw nothing at all there,
// and the screen keeps one flat colour. The screen's pixels are turned into the window's own
// pixel values and put with the plain X image request.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

namespace sdlhost {

// The nearest cell of a colour cube for each 15-bit colour: an 8-bit window's pixels are cells of
// its colour map, not colours.
class Palette {
 public:
  std::uint8_t Index(std::uint32_t rgb) const {
    return cells_[((rgb >> 19) & 31u) << 10 | ((rgb >> 11) & 31u) << 5 | ((rgb >> 3) & 31u)];
  }
  // cubeColours[k] (0x00RRGGBB) is shown by cell cubeCells[k].
  void Build(const std::uint8_t* cubeCells, const std::uint32_t* cubeColours, int count);

 private:
  std::array<std::uint8_t, 32768> cells_{};  // 5 bits a channel
};

// An 8-bit channel value scaled to a channel mask of any width (3 bits on an 8-bit true-colour
// screen, 10 on a 30-bit one) and shifted into place.
std::uint32_t WidenChannel(std::uint32_t c8, std::uint32_t mask);

// As PresentPixelsAt, through X. False when the window is not an X window or the visual is one
// this path does not know.
bool PresentThroughX(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                     const SDL_Rect& from, int dx, int dy);

// Before the video starts: on a colour-mapped screen, windows take the screen's default visual.
// SDL would pick an 8-bit true-colour visual where the server offers one, whose colour map no one
// installs without a window manager, so that every pixel shows through the wrong map.
void PreferDefaultVisual();

// The whole window black, through X.
bool ClearThroughX(SDL_Window* window);

// Whatever of the window is not drawn shows black: the server fills it so whenever it is exposed.
void BlackBackground(SDL_Window* window);

}  // namespace sdlhost

namespace sdlhost {

// Takes the window off the screen at once. SDL, destroying a full-screen window that is still
// mapped, leaves full screen first and waits up to a tenth of a second in 10 ms sleeps for a
// window manager to answer; an unmapped window it destroys at once.
void UnmapNow(SDL_Window* window);

// The window's X id; 0 when it is no X window.
unsigned long XWindowId(SDL_Window* window);

// From now on, the server's notice that a window was destroyed reaches NoteWindowDestroyed as
// SDL reads it, before SDL acts on any later event about that window.
void WatchDestruction();

}  // namespace sdlhost

namespace sdlhost {

// Keeps the window the size of the screen (the X root window) when the screen is resized. A
// window manager does that for a full-screen window; without one, nothing else would.
void FollowScreenSize(SDL_Window* window);

}  // namespace sdlhost
