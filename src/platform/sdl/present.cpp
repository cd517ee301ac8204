#include "platform/sdl/present.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/x11_present.h"

namespace sdlhost {
namespace {

// The area clipped to the screen, then moved by (dx, dy) and clipped to the window (targetW x
// targetH), which may be larger or smaller than the screen; false when nothing of it is left.
// `source` is the clipped area on the screen, `dest` where it lands in the window.
bool ClipArea(int targetW, int targetH, int width, int height, const SDL_Rect* area, int dx,
              int dy, SDL_Rect* source, SDL_Rect* dest) {
  const SDL_Rect r = area != nullptr ? *area : SDL_Rect{0, 0, width, height};
  const int left = std::max({r.x, 0, -dx});
  const int top = std::max({r.y, 0, -dy});
  const int right = std::min({r.x + r.w, width, targetW - dx});
  const int bottom = std::min({r.y + r.h, height, targetH - dy});
  *source = {left, top, right - left, bottom - top};
  *dest = {left + dx, top + dy, right - left, bottom - top};
  return right > left && bottom > top;
}

// Channel masks wider than 8 bits are beyond SDL's own converters.
bool HasWideChannel(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rmask != 0 && (f->Rmask >> f->Rshift) > 0xFFu;
}

// Writes w x h pixels of the screen (0x00RRGGBB, srcPitch pixels a row) at dst in the surface's
// own layout.
void WritePixels(SDL_Surface* surface, const std::uint32_t* src, int srcPitch, std::uint8_t* dst,
                 int w, int h) {
  const SDL_PixelFormat* f = surface->format;
  if (f->format == SDL_PIXELFORMAT_RGB888) {
    for (int y = 0; y < h; ++y) {
      std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                  src + static_cast<std::ptrdiff_t>(y) * srcPitch, static_cast<std::size_t>(w) * 4);
    }
  } else if (HasWideChannel(f)) {
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
      auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < w; ++x) {
        d[x] = WidenChannel((s[x] >> 16) & 255u, f->Rmask) |
               WidenChannel((s[x] >> 8) & 255u, f->Gmask) | WidenChannel(s[x] & 255u, f->Bmask);
      }
    }
  } else {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, src, srcPitch * 4, f->format, dst,
                      surface->pitch);
  }
}

// SDL makes no surface for 30-bit screens, and an 8-bit one's would hold colour-map cells that
// SDL cannot convert to: both go through X.
bool NeedsX(const SDL_Surface* surface) {
  return surface == nullptr || SDL_ISPIXELFORMAT_INDEXED(surface->format->format);
}

}  // namespace

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                   const SDL_Rect* area) {
  return PresentPixelsAt(window, pixels, width, height, area, 0, 0);
}

bool PresentPixelsAt(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                     const SDL_Rect* area, int dx, int dy) {
  if (window == nullptr || pixels == nullptr) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_Rect from, to;
  if (NeedsX(surface)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (!ClipArea(w, h, width, height, area, dx, dy, &from, &to)) return true;
    return PresentThroughX(window, pixels, width, height, from, dx, dy);
  }
  if (!ClipArea(surface->w, surface->h, width, height, area, dx, dy, &from, &to)) return true;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const std::uint32_t* src = pixels + static_cast<std::ptrdiff_t>(from.y) * width + from.x;
  auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
              static_cast<std::ptrdiff_t>(to.y) * surface->pitch +
              static_cast<std::ptrdiff_t>(to.x) * surface->format->BytesPerPixel;
  WritePixels(surface, src, width, dst, from.w, from.h);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurfaceRects(window, &to, 1) == 0;
}

bool ClearWindow(SDL_Window* window) {
  if (window == nullptr) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (NeedsX(surface)) return ClearThroughX(window);
  SDL_FillRect(surface, nullptr, 0);
  return SDL_UpdateWindowSurface(window) == 0;
}

bool DrawsInPlace(const SDL_Surface* surface, int width, int height) {
  return surface != nullptr && surface->pixels != nullptr && !SDL_MUSTLOCK(surface) &&
         surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->w == width &&
         surface->h == height && surface->pitch == width * 4;
}

bool PresentInPlace(SDL_Window* window, SDL_Surface* surface, int width, int height,
                    const SDL_Rect* area) {
  SDL_Rect from, to;
  if (!ClipArea(surface->w, surface->h, width, height, area, 0, 0, &from, &to)) return true;
  return SDL_UpdateWindowSurfaceRects(window, &to, 1) == 0;
}

}  // namespace sdlhost
