// An off-screen stand-in for the saver window, for the headless renderer and the tests. Both
// drawing-layer implementations provide it.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace gdi {

// The most pixels a screen may have (256 MB of them); CreateScreen refuses more.
constexpr std::int64_t MaxScreenPixels = std::int64_t{1} << 26;

Window CreateScreen(int width, int height);
void DestroyScreen(Window screen);
// The screen's pixels as 0x00RRGGBB, row-major, top row first, width * height values.
void ReadScreen(Window screen, std::uint32_t* out);
// What of area (clipped to the screen) may differ from what the screen held at the last call, as
// rectangles that do not overlap, into out (emptied first): a host that asks once a frame learns
// what to show anew. A place black both then and now has not changed; everything else in a
// 16-pixel stretch of a row that may hold ink, then or now, is reported. Nearby stretches of a row
// are reported as one, and the same columns in rows one under the other as one rectangle. Where
// nothing changed, nothing; the first call, or a screen that keeps no record of its ink, gives the
// whole area.
void TakeScreenChanges(Window screen, Rect area, std::vector<Rect>& out);
// What GetDeviceCaps(BitsPixel) reports: 32 by default, 8 to exercise the palette-display paths.
void SetDisplayBitsPerPixel(int bitsPerPixel);

}  // namespace gdi
