// Linux-only extras of the software drawing layer: direct pixel access for the SDL host, the
// renderer and the tests. Pixels are 0x00RRGGBB, row-major, top row first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"

namespace gdi {

// The screen's pixels, width values per row; valid until DestroyScreen. The host presents from it
// without copying.
const std::uint32_t* ScreenPixels(Window screen);
int ScreenWidth(Window screen);
int ScreenHeight(Window screen);

// The 32-bit surface a DC draws on (its selected bitmap, or its window's screen); null for 8-bit
// bitmaps and information contexts.
const std::uint32_t* SurfacePixels(Dc dc, int* width, int* height);

// One pixel of what a DC draws on, 8-bit bitmaps through their colour table; 0xFFFFFFFF when the
// point lies outside.
std::uint32_t GetPixelRgb(Dc dc, int x, int y);
bool SetPixelRgb(Dc dc, int x, int y, std::uint32_t rgb);

// An 8-bit bitmap from a device-independent bitmap in memory (what LoadSheetBitmap does with a
// resource), so tests can feed it hand-made and malformed headers.
Obj LoadDibBitmap(const std::uint8_t* data, std::size_t size);

// Tests switch font lookup off to check that text without a face is skipped quietly.
void SetFontsAvailable(bool available);

// The DC's text background mode (1 transparent, 2 opaque).
int BkMode(Dc dc);

}  // namespace gdi
