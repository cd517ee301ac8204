// An off-screen stand-in for the saver window, for the headless renderer and the tests. Both
// drawing-layer implementations provide it.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"

namespace gdi {

// The most pixels a screen may have (256 MB of them); CreateScreen refuses more.
constexpr std::int64_t MaxScreenPixels = std::int64_t{1} << 26;

Window CreateScreen(int width, int height);
void DestroyScreen(Window screen);
// The screen's pixels as 0x00RRGGBB, row-major, top row first, width * height values.
void ReadScreen(Window screen, std::uint32_t* out);
// What GetDeviceCaps(BitsPixel) reports: 32 by default, 8 to exercise the palette-display paths.
void SetDisplayBitsPerPixel(int bitsPerPixel);

}  // namespace gdi
