// Linux-only extras of the software drawing layer: direct pixel access for the SDL host, the
// renderer and the tests. Pixels are 0x00RRGGBB, row-major, top row first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"

namespace gdi {

// The screen's pixels, width values per row; valid until DestroyScreen or UseScreenMemory.
const std::uint32_t* ScreenPixels(Window screen);
// Makes the screen draw straight into width * height pixels that the caller owns (a window's own
// pixel buffer, rows packed), so that presenting it needs no copy; null puts it back on memory of
// its own. What it shows moves along with it, unless keepContents is false (the old memory is
// already gone), when the new memory starts black. The caller keeps the memory valid until it
// hands over other memory or null, or destroys the screen.
bool UseScreenMemory(Window screen, std::uint32_t* pixels, bool keepContents = true);
// Caller memories by turns (frames drawn ahead into further images while the first is still
// shown): the screen draws into pixels from now on, and nothing moves between them. Each memory
// keeps what the screen drew there: going back to one picks up where the screen left it. Memory
// the screen has not left since the last UseScreenMemory is blackened first. False for null
// pixels, or when the screen is on memory of its own.
bool AlternateScreenMemory(Window screen, std::uint32_t* pixels);
// Lets a memory bitmap draw straight into the screen's caller memory (off by default), so that a
// frame's last step, copying a back buffer onto the screen, costs nothing. Once a 32-bit bitmap
// of the screen's size is copied with SrcCopy onto the same place of a screen on caller memory
// twice running, the screen black outside that rectangle, the bitmap draws into whichever memory
// the screen is on, and the same copy again is skipped. What it holds comes along when the
// screen changes memory, at its first drawing there, unless that drawing blackens the whole
// rectangle; so the memories the screen left must stay valid until UseScreenMemory or
// DestroyScreen. Transfers onto it clip to the rectangle, and what other drawing leaves outside
// is blackened before anything reads the screen: it never showed. Any other use of the screen
// or of the bitmap (drawing on the screen, another rectangle, the bitmap read, UseScreenMemory)
// first puts the bitmap back on its own memory with what the rectangle shows, and the copies are
// real again until the next two alike; the rectangle then shows the bitmap as far as it was
// drawn, not the frame before. Needs both to keep their ink (the default).
void ShareScreenMemory(Window screen, bool share);
// Whether a bitmap draws straight into the screen's memory now.
bool ScreenMemoryShared(Window screen);
// The screen's record of which 16-column stretches of row y may hold anything but black: bit k
// of word k / 64 stands for columns [16k, 16k + 16), a clear bit for black. Null when the screen
// keeps no record: then any stretch may hold anything.
const std::uint64_t* ScreenInk(Window screen, int y);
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

// Bitmaps and screens created from now on keep track of which stretches of each row may be other
// than black, so that clearing and copying skip black (the default), or do not. Tests compare
// the two.
void SetInkKept(bool kept);

// Unturned text runs are laid out once and kept (the default), or laid out on every call. Tests
// compare the two.
void SetTextRunsKept(bool kept);

// The bytes of glyph coverage the text layer keeps, and their bound, checked before each call.
std::size_t GlyphCacheBytes();
inline constexpr std::size_t GlyphCacheBytesMost = std::size_t{48} << 20;

// Tests switch font lookup off to check that text without a face is skipped quietly.
void SetFontsAvailable(bool available);

// The DC's text background mode (1 transparent, 2 opaque).
int BkMode(Dc dc);

}  // namespace gdi
