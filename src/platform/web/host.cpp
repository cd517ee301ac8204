// The web page's host: the page's script (page.js) keeps the clock and the canvas, and drives the
// game through these calls. Frames go to the canvas as RGBA rows of the playfield's rectangle.
#include <emscripten/emscripten.h>
#include <wasm_simd128.h>

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/pixels/pixels.h"

namespace {

gdi::Window screen = nullptr;
int screenWidth = 0;
std::vector<std::uint32_t> rgba;  // the last frame's playfield, bytes R, G, B, 255
gdi::Rect shown{};
bool copyWhole = true;  // the next copy takes the whole playfield (a new screen)
std::vector<gdi::Rect> changes;

// 0x00RRGGBB to the canvas's byte order (R first) on a little-endian machine, opaque. Only what
// the frame may have changed is copied: rgba keeps the rest from the frames before.
void CopyPlayfield() {
  const gdi::Rect r = GamePlayfield();
  const int w = r.right - r.left, h = r.bottom - r.top;
  const bool moved = r.left != shown.left || r.top != shown.top || r.right != shown.right ||
                     r.bottom != shown.bottom;
  shown = r;
  if (w <= 0 || h <= 0) return;
  rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  gdi::TakeScreenChanges(screen, r, changes);
  if (copyWhole || moved) changes.assign(1, r);
  copyWhole = false;
  const std::uint32_t* pixels = gdi::ScreenPixels(screen);
  for (const gdi::Rect& c : changes) {
    for (int y = c.top; y < c.bottom; ++y) {
      const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * screenWidth + c.left;
      std::uint32_t* dst =
          rgba.data() + static_cast<std::size_t>(y - r.top) * w + (c.left - r.left);
      const int n = c.right - c.left;
      int x = 0;
      // Four pixels a shuffle: bytes B, G, R, 0 become R, G, B, 255.
      const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000u));
      for (; x + 4 <= n; x += 4) {
        const v128_t v = wasm_v128_load(src + x);
        wasm_v128_store(dst + x, wasm_v128_or(wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9,
                                                                 8, 11, 14, 13, 12, 15),
                                              opaque));
      }
      for (; x < n; ++x) {
        const std::uint32_t v = src[x];
        dst[x] = 0xFF000000u | (v & 0xFF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
      }
    }
  }
}

}  // namespace

extern "C" {

// The program started and its window created at tick on a width x height screen; false when the
// drawing layer cannot make a screen that size.
EMSCRIPTEN_KEEPALIVE int vex_start(int width, int height, std::uint32_t tick) {
  if (screen) {
    StopGame();
    gdi::DestroyScreen(screen);
  }
  screen = gdi::CreateScreen(width, height);
  if (!screen) return 0;
  screenWidth = width;
  copyWhole = true;
  StartProgram(width, height, tick);
  CreateGame(screen, tick);
  CopyPlayfield();
  return 1;
}

// One paint at tick; true when a frame ran (and the playfield was copied).
EMSCRIPTEN_KEEPALIVE int vex_paint(std::uint32_t tick) {
  if (!screen || !PaintGame(tick)) return 0;
  CopyPlayfield();
  return 1;
}

// The saver's end: the game stopped, its screen kept until the next start.
EMSCRIPTEN_KEEPALIVE void vex_stop() {
  if (screen) StopGame();
}

// Gentle mode, for the next start and from the next frame on.
EMSCRIPTEN_KEEPALIVE void vex_gentle(int on) { SetGentle(on != 0); }

// The layout for a zoom (0: auto) on a width x height screen, as every host picks it: 0 and 1 the
// game screen's width and height, 2 the scale in halves (2 for 1, 3 for one and a half).
EMSCRIPTEN_KEEPALIVE int vex_layout(int zoom, int width, int height, int which) {
  const pixels::Layout l = pixels::ChooseLayout(zoom, width, height);
  const int values[] = {l.gameWidth, l.gameHeight, l.oneAndAHalf ? 3 : 2 * l.zoom};
  return which >= 0 && which < 3 ? values[which] : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* vex_pixels() { return rgba.data(); }
// The copied rectangle: 0 left, 1 top, 2 right, 3 bottom.
EMSCRIPTEN_KEEPALIVE int vex_shown(int which) {
  const int edges[] = {shown.left, shown.top, shown.right, shown.bottom};
  return which >= 0 && which < 4 ? edges[which] : 0;
}

}  // extern "C"
