#include "platform/sdl/present.h"

#include <algorithm>
#include <cstring>

namespace sdlhost {
namespace {

// The area clipped to both the screen and the window's surface, which a window manager may have
// resized; false when nothing of it is left.
bool ClipArea(const SDL_Surface* surface, int width, int height, const SDL_Rect* area,
              SDL_Rect* out) {
  SDL_Rect r = area != nullptr ? *area : SDL_Rect{0, 0, width, height};
  const int right = std::min({r.x + r.w, width, surface->w});
  const int bottom = std::min({r.y + r.h, height, surface->h});
  r.x = std::max(r.x, 0);
  r.y = std::max(r.y, 0);
  r.w = right - r.x;
  r.h = bottom - r.y;
  *out = r;
  return r.w > 0 && r.h > 0;
}

}  // namespace

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                   const SDL_Rect* area) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || pixels == nullptr) return false;
  SDL_Rect r;
  if (!ClipArea(surface, width, height, area, &r)) return true;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const std::uint32_t* src = pixels + static_cast<std::ptrdiff_t>(r.y) * width + r.x;
  auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
              static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
              static_cast<std::ptrdiff_t>(r.x) * surface->format->BytesPerPixel;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    for (int y = 0; y < r.h; ++y) {
      std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * surface->pitch, src + y * width,
                  static_cast<std::size_t>(r.w) * 4);
    }
  } else {
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, width * 4, surface->format->format,
                      dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurfaceRects(window, &r, 1) == 0;
}

bool DrawsInPlace(const SDL_Surface* surface, int width, int height) {
  return surface != nullptr && surface->pixels != nullptr && !SDL_MUSTLOCK(surface) &&
         surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->w == width &&
         surface->h == height && surface->pitch == width * 4;
}

bool PresentInPlace(SDL_Window* window, SDL_Surface* surface, int width, int height,
                    const SDL_Rect* area) {
  SDL_Rect r;
  if (!ClipArea(surface, width, height, area, &r)) return true;
  return SDL_UpdateWindowSurfaceRects(window, &r, 1) == 0;
}

}  // namespace sdlhost
