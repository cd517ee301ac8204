// The drawing layer on the real GDI. Handles are the system's own handles, cast; each call is the
// system call of the same name, except that a frame's paint is the window's own DC (GetDC and
// ReleaseDC) and that a palette goes into a window's DC as a background one on a display without
// a palette. The layer adds three things only: COLORONCOLOR stretching on every surface it hands
// out, Shift-JIS text drawn as Unicode (so it reads right on any system language), and a count of
// the objects it created and has not yet deleted.
#include "gdi/gdi.h"
#include "gdi/screen.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CreateFont
#undef TextOut

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace gdi {
namespace {

// Points and rectangles are passed to the system by casting their pointers, so a difference in
// layout has to stop the build.
static_assert(sizeof(Point) == sizeof(POINT) && offsetof(POINT, y) == offsetof(Point, y));
static_assert(sizeof(Rect) == sizeof(RECT) && offsetof(RECT, bottom) == offsetof(Rect, bottom));
// These values go to the system calls unconverted, so they must equal the system's own.
static_assert(SrcCopy == SRCCOPY && SrcAnd == SRCAND && SrcPaint == SRCPAINT &&
              Blackness == BLACKNESS);
static_assert(ShiftJisCharset == SHIFTJIS_CHARSET && BitsPixel == BITSPIXEL &&
              Transparent == TRANSPARENT && NullPen == NULL_PEN && BlackBrush == BLACK_BRUSH);

constexpr UINT ShiftJisCodePage = 932;

// Raised by Counted and lowered by DeleteDC and DeleteObject. Stock objects, DCs got from a window
// and the handles inside a Screen are never added.
int live = 0;

HDC H(Dc dc) { return reinterpret_cast<HDC>(dc); }
HGDIOBJ H(Obj obj) { return reinterpret_cast<HGDIOBJ>(obj); }
Dc D(HDC dc) { return reinterpret_cast<Dc>(dc); }
Obj O(HGDIOBJ obj) { return reinterpret_cast<Obj>(obj); }

// Wraps a creating call. A failed creation passes through as null and is not counted.
template <typename Handle>
Handle Counted(Handle h) {
  if (h) ++live;
  return h;
}

// The stretch mode is a property of the DC, and a window's common DC comes back with default
// settings, so GetDC and BeginPaint have to set it on every call.
HDC Prepared(HDC dc) {
  if (dc) SetStretchBltMode(dc, COLORONCOLOR);
  return dc;
}

// Converts in two passes: the first call only measures, the second fills the string. The length is
// in bytes but the result is in UTF-16 units, so two double-byte characters go in as 4 and come
// out as 2. Null text, a length of zero or less, or a failed conversion gives an empty string.
std::wstring Widen(const char* text, int length) {
  if (!text || length <= 0) return {};
  int n = MultiByteToWideChar(ShiftJisCodePage, 0, text, length, nullptr, 0);
  std::wstring out(n > 0 ? static_cast<std::size_t>(n) : 0u, L'\0');
  if (n > 0) MultiByteToWideChar(ShiftJisCodePage, 0, text, length, out.data(), n);
  return out;
}

// An off-screen window: a memory surface holding a top-down 32-bit section.
struct Screen {
  HDC dc;
  HBITMAP bitmap;
  // The bitmap the DC was created with. It is selected back before the section is deleted, because
  // GDI does not delete a bitmap that is still selected.
  HGDIOBJ original;
  // Memory that belongs to the section: it goes away with the bitmap and is not freed separately.
  void* bits;
  int width, height;
};
// A Screen's address doubles as its Window handle, and being in this list is what tells it from a
// real HWND.
std::vector<Screen*> screens;
int reportedBitsPerPixel = 0;  // 0: ask the real display

// Compares addresses and never follows the handle, so an HWND, null or an already destroyed screen
// gives null.
Screen* AsScreen(Window window) {
  for (Screen* s : screens)
    if (reinterpret_cast<Window>(s) == window) return s;
  return nullptr;
}

HDC paintDc;  // the window's DC from BeginPaint to EndPaint

}  // namespace

Dc CreateDisplayIC() { return D(Prepared(Counted(CreateICW(L"DISPLAY", nullptr, nullptr, nullptr)))); }

Dc CreateCompatibleDC(Dc dc) { return D(Prepared(Counted(::CreateCompatibleDC(H(dc))))); }

bool DeleteDC(Dc dc) {
  // The count drops only after the system has accepted the deletion.
  if (!dc || !::DeleteDC(H(dc))) return false;
  --live;
  return true;
}

Obj CreateCompatibleBitmap(Dc dc, int width, int height) {
  return O(Counted(::CreateCompatibleBitmap(H(dc), width, height)));
}

// Only the colour depth can be overridden; every other index is answered by the device.
int GetDeviceCaps(Dc dc, int index) {
  if (index == BitsPixel && reportedBitsPerPixel != 0) return reportedBitsPerPixel;
  return ::GetDeviceCaps(H(dc), index);
}

// A screen hands out the same DC each time, so objects and modes left selected in it are still
// there at the next call.
Dc GetDC(Window window) {
  if (Screen* s = AsScreen(window)) return D(s->dc);
  return D(Prepared(::GetDC(reinterpret_cast<HWND>(window))));
}

int ReleaseDC(Window window, Dc dc) {
  // A screen keeps its DC until DestroyScreen. Nothing is released, and 1 is the system call's own
  // success value.
  if (AsScreen(window)) return 1;
  return ::ReleaseDC(reinterpret_cast<HWND>(window), H(dc));
}

// The saver's frames run on its loop's clock, not from the system's paint messages, so a frame
// draws through the window's DC: BeginPaint's DC would be clipped to a region nobody invalidated.
Dc BeginPaint(Window window) {
  if (Screen* s = AsScreen(window)) return D(s->dc);
  paintDc = ::GetDC(reinterpret_cast<HWND>(window));
  return D(Prepared(paintDc));
}

void EndPaint(Window window) {
  if (AsScreen(window)) {
    GdiFlush();
    return;
  }
  ::ReleaseDC(reinterpret_cast<HWND>(window), paintDc);
  paintDc = nullptr;
}

// Returns the resource's bytes inside the loaded module, so the caller must not free them. They
// begin at the bitmap's info header, since a bitmap resource has no file header. When nothing is
// found the size is 0 and the result null.
const std::uint8_t* FindBitmapResource(int id, std::size_t* size) {
  if (size) *size = 0;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));  // RT_BITMAP
  if (!info) return nullptr;
  HGLOBAL data = LoadResource(module, info);
  if (!data) return nullptr;
  if (size) *size = SizeofResource(module, info);
  return static_cast<const std::uint8_t*>(LockResource(data));
}

// Zero width and height keep the bitmap's own size, and the section flag keeps its own colour
// format instead of converting it to the display's.
Obj LoadSheetBitmap(int id) {
  return O(Counted(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                              LR_CREATEDIBSECTION)));
}

Obj GetStockObject(int which) { return O(::GetStockObject(which)); }

Obj SelectObject(Dc dc, Obj obj) {
  HGDIOBJ previous = ::SelectObject(H(dc), H(obj));
  // HGDI_ERROR is not null, so it is folded into null to leave callers a single failure value to
  // test before selecting the old object back.
  return previous == HGDI_ERROR ? nullptr : O(previous);
}

bool DeleteObject(Obj obj) {
  if (!obj || !::DeleteObject(H(obj))) return false;
  --live;
  return true;
}

Obj CreatePen(int style, int width, ColorRef color) {
  return O(Counted(::CreatePen(style, width, color)));
}

Obj CreateSolidBrush(ColorRef color) { return O(Counted(::CreateSolidBrush(color))); }

Obj CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
               bool underline, bool strikeOut, int charset, int outPrecision, int clipPrecision,
               int quality, int pitchAndFamily, const char* face) {
  std::wstring wideFace = face ? Widen(face, static_cast<int>(std::strlen(face))) : std::wstring();
  return O(Counted(CreateFontW(height, width, escapement, orientation, weight, italic, underline,
                               strikeOut, static_cast<DWORD>(charset),
                               static_cast<DWORD>(outPrecision), static_cast<DWORD>(clipPrecision),
                               static_cast<DWORD>(quality), static_cast<DWORD>(pitchAndFamily),
                               wideFace.c_str())));
}

Obj CreatePalette(const PaletteEntry* entries, int count) {
  // The block below has room for 256 entries, so a larger count would write past it.
  if (count < 0 || count > 256) return nullptr;
  // A logical palette in movable global memory, as the system's own examples build one.
  SIZE_T bytes = sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return nullptr;
  auto* logical = static_cast<LOGPALETTE*>(GlobalLock(block));
  HPALETTE palette = nullptr;
  if (logical) {
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY* out = logical->palPalEntry;
    for (int i = 0; i < count; ++i)
      out[i] = {entries[i].red, entries[i].green, entries[i].blue, entries[i].flags};
    // CreatePalette copies the entries, so the block can be unlocked and freed straight away.
    palette = Counted(::CreatePalette(logical));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return O(palette);
}

// Foreground or background matters only where the display has a palette; asking for the
// foreground on a window's DC makes the system look up the foreground window, under Wine a round
// trip to its server every frame.
Obj SelectPalette(Dc dc, Obj palette, bool forceBackground) {
  if (!forceBackground && WindowFromDC(H(dc)) &&
      !(::GetDeviceCaps(H(dc), RASTERCAPS) & RC_PALETTE))
    forceBackground = true;
  return O(::SelectPalette(H(dc), reinterpret_cast<HPALETTE>(palette), forceBackground));
}

// The system's GDI_ERROR comes out of this cast as -1.
int RealizePalette(Dc dc) { return static_cast<int>(::RealizePalette(H(dc))); }

bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
            std::uint32_t rop) {
  return ::BitBlt(H(dst), x, y, width, height, H(src), srcX, srcY, rop);
}

bool StretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                int srcWidth, int srcHeight, std::uint32_t rop) {
  return ::StretchBlt(H(dst), x, y, width, height, H(src), srcX, srcY, srcWidth, srcHeight, rop);
}

bool MoveToEx(Dc dc, int x, int y, Point* previous) {
  return ::MoveToEx(H(dc), x, y, reinterpret_cast<POINT*>(previous));
}

bool LineTo(Dc dc, int x, int y) { return ::LineTo(H(dc), x, y); }

bool Polygon(Dc dc, const Point* points, int count) {
  return ::Polygon(H(dc), reinterpret_cast<const POINT*>(points), count);
}

bool Arc(Dc dc, int left, int top, int right, int bottom, int startX, int startY, int endX,
         int endY) {
  return ::Arc(H(dc), left, top, right, bottom, startX, startY, endX, endY);
}

bool RoundRect(Dc dc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight) {
  return ::RoundRect(H(dc), left, top, right, bottom, ellipseWidth, ellipseHeight);
}

int FillRect(Dc dc, const Rect* rect, Obj brush) {
  return ::FillRect(H(dc), reinterpret_cast<const RECT*>(rect), reinterpret_cast<HBRUSH>(brush));
}

ColorRef SetTextColor(Dc dc, ColorRef color) { return ::SetTextColor(H(dc), color); }

int SetBkMode(Dc dc, int mode) { return ::SetBkMode(H(dc), mode); }

bool TextOut(Dc dc, int x, int y, const char* text, int length) {
  std::wstring wide = Widen(text, length);
  // Passes the widened length, not the byte count, which would run past the end of the string for
  // double-byte text.
  return TextOutW(H(dc), x, y, wide.c_str(), static_cast<int>(wide.size()));
}

int LiveObjectCount() { return live; }

// Builds the DC and section with the system calls directly, so a screen never shows in
// LiveObjectCount. Returns null for an empty size or when either handle fails.
Window CreateScreen(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* s = new Screen{};
  s->width = width;
  s->height = height;
  s->dc = Prepared(::CreateCompatibleDC(nullptr));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  s->bitmap = CreateDIBSection(s->dc, &info, DIB_RGB_COLORS, &s->bits, nullptr, 0);
  // Either handle may have failed alone, so each is released on its own.
  if (!s->dc || !s->bitmap) {
    if (s->bitmap) ::DeleteObject(s->bitmap);
    if (s->dc) ::DeleteDC(s->dc);
    delete s;
    return nullptr;
  }
  // Rows of 32-bit pixels need no padding, so the size is exact: 640 by 480 clears 1,228,800
  // bytes.
  std::memset(s->bits, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  s->original = ::SelectObject(s->dc, s->bitmap);
  // The depth becomes 32 only if none was set, and it stays so after the screen is destroyed.
  if (reportedBitsPerPixel == 0) reportedBitsPerPixel = 32;
  screens.push_back(s);
  return reinterpret_cast<Window>(s);
}

void DestroyScreen(Window screen) {
  Screen* s = AsScreen(screen);
  if (!s) return;
  // Once off the list, the handle is no longer recognised by any other call here.
  std::erase(screens, s);
  ::SelectObject(s->dc, s->original);
  ::DeleteObject(s->bitmap);
  ::DeleteDC(s->dc);
  delete s;
}

// The caller's buffer must hold width times height words, filled row by row from the top.
void ReadScreen(Window screen, std::uint32_t* out) {
  Screen* s = AsScreen(screen);
  if (!s || !out) return;
  GdiFlush();
  // A 32-bit section stores blue, green, red, unused: read as a little-endian word, 0x00RRGGBB.
  const auto* bits = static_cast<const std::uint32_t*>(s->bits);
  std::size_t n = static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height);
  for (std::size_t i = 0; i < n; ++i) out[i] = bits[i] & 0x00FFFFFFu;
}

// The real system keeps no record of what was drawn where: all of the area, every time.
void TakeScreenChanges(Window screen, Rect area, std::vector<Rect>& out) {
  out.clear();
  Screen* s = AsScreen(screen);
  if (!s) return;
  const Rect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s->width),
                     std::min(area.bottom, s->height)};
  if (clipped.left < clipped.right && clipped.top < clipped.bottom) out.push_back(clipped);
}

void SetDisplayBitsPerPixel(int bitsPerPixel) { reportedBitsPerPixel = bitsPerPixel; }

}  // namespace gdi
