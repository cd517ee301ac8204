// The drawing layer the game draws through: a small handle-based API shaped like the platform's
// 2-D graphics interface. The Linux build implements it in software (gdi/software.cpp and friends);
// the Windows build routes the same calls to the real system (platform/win32/). Game code includes
// only this header, never a platform header.
//
// Constant values equal the real system's, so the Windows adapter can pass them through unchanged.
// Their names are spelt in our own style so that they never collide with the system's macros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi {

struct DcTag;
struct ObjTag;
struct WindowTag;
using Dc = DcTag*;          // a drawing surface (device context)
using Obj = ObjTag*;        // a pen, brush, font, bitmap or palette
using Window = WindowTag*;  // the saver window (on Linux: the host's screen surface)

using ColorRef = std::uint32_t;  // 0x00BBGGRR, or 0x010000ii for a palette index

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr ColorRef PaletteIndex(int i) { return 0x01000000u | static_cast<ColorRef>(i & 0xFFFF); }

struct Point {
  int x, y;
};
struct Rect {
  int left, top, right, bottom;
};
struct PaletteEntry {
  std::uint8_t red, green, blue, flags;
};

// Raster operations.
constexpr std::uint32_t SrcCopy = 0x00CC0020;
constexpr std::uint32_t SrcAnd = 0x008800C6;
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t Blackness = 0x00000042;

// Stock objects.
constexpr int GrayBrush = 2;
constexpr int DkGrayBrush = 3;
constexpr int BlackBrush = 4;
constexpr int NullBrush = 5;
constexpr int NullPen = 8;

// Pens.
constexpr int PsSolid = 0;

// Fonts.
constexpr int FwMedium = 500;
constexpr int ShiftJisCharset = 128;
constexpr int OutTtPrecis = 4;
constexpr int ClipTtAlways = 0x20;
constexpr int ProofQuality = 2;
constexpr int FixedPitch = 1;
constexpr int VariablePitch = 2;
constexpr int FfRoman = 0x10;
constexpr int FfModern = 0x30;

// Text background modes and device capabilities.
constexpr int Transparent = 1;
constexpr int BitsPixel = 12;

// Surfaces and bitmaps.
Dc CreateDisplayIC();  // information context for the display driver
Dc CreateCompatibleDC(Dc dc);
bool DeleteDC(Dc dc);
Obj CreateCompatibleBitmap(Dc dc, int width, int height);
int GetDeviceCaps(Dc dc, int index);

// The window's own surface.
Dc GetDC(Window window);
int ReleaseDC(Window window, Dc dc);
Dc BeginPaint(Window window);
void EndPaint(Window window);

// Resources embedded in the program. A bitmap resource is a device-independent bitmap: a 40-byte
// information header, its colour table, then the pixel rows. Returns null when there is none.
const std::uint8_t* FindBitmapResource(int id, std::size_t* size);
Obj LoadSheetBitmap(int id);  // an 8-bit section at its own size, or null

// Objects.
Obj GetStockObject(int which);
Obj SelectObject(Dc dc, Obj obj);  // returns the previous object of that kind, or null on failure
bool DeleteObject(Obj obj);         // fails (returns false) while the object is selected somewhere
Obj CreatePen(int style, int width, ColorRef color);
Obj CreateSolidBrush(ColorRef color);
Obj CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
               bool underline, bool strikeOut, int charset, int outPrecision, int clipPrecision,
               int quality, int pitchAndFamily, const char* face);

// Palettes.
Obj CreatePalette(const PaletteEntry* entries, int count);
Obj SelectPalette(Dc dc, Obj palette, bool forceBackground);
int RealizePalette(Dc dc);

// Transfers.
bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
            std::uint32_t rop);
bool StretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                int srcWidth, int srcHeight, std::uint32_t rop);

// Shapes.
bool MoveToEx(Dc dc, int x, int y, Point* previous);
bool LineTo(Dc dc, int x, int y);
bool Polygon(Dc dc, const Point* points, int count);
bool Arc(Dc dc, int left, int top, int right, int bottom, int startX, int startY, int endX,
         int endY);
bool RoundRect(Dc dc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight);
int FillRect(Dc dc, const Rect* rect, Obj brush);

// Text. Strings are Shift-JIS bytes.
ColorRef SetTextColor(Dc dc, ColorRef color);
int SetBkMode(Dc dc, int mode);
bool TextOut(Dc dc, int x, int y, const char* text, int length);

// Pens, brushes, fonts, bitmaps, palettes and surfaces created and not yet deleted (stock objects
// excluded). Tests use it to prove that drawing code deletes what it creates.
int LiveObjectCount();

}  // namespace gdi
