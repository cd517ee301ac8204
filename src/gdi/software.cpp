// Objects, device contexts, selection, palettes, bitmaps and the screen stand-in.
#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

#include <sys/mman.h>

#include "gdi/internal.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "resources/embedded.h"

namespace gdi {

namespace sw {
namespace {

// FreePixels has to name this same alignment, since memory from an aligned operator new must go
// back through the matching delete.
constexpr std::align_val_t LineBytes{64};
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

// Surfaces of at least half a huge page: a screen or back buffer, not a sprite sheet.
bool Huge(std::size_t bytes) { return bytes >= HugePageBytes / 2; }
// Rounds up to whole huge pages: 5 MiB becomes 6 MiB, while an exact multiple stays as it is.
std::size_t HugeRounded(std::size_t bytes) {
  return (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
}

}  // namespace

// The memory is uninitialised, and a failed allocation throws instead of returning null.
void* AllocatePixels(std::size_t bytes) {
  if (!Huge(bytes)) return ::operator new(bytes, LineBytes);
  // Whole pages keep the advice below to memory that belongs to this block alone. A request of
  // exactly 1 MiB already takes a full 2 MiB page.
  const std::size_t rounded = HugeRounded(bytes);
  void* p = ::operator new(rounded, std::align_val_t{HugePageBytes});
  // Only advice: where the system keeps no huge pages, these are ordinary ones.
  madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

// The size must be the one given to AllocatePixels, because it alone decides which alignment was
// used. A size from the other side of the 1 MiB limit would pick the wrong delete.
void FreePixels(void* p, std::size_t bytes) {
  if (!Huge(bytes))
    ::operator delete(p, LineBytes);
  else
    ::operator delete(p, std::align_val_t{HugePageBytes});
}

}  // namespace sw

namespace {

using sw::Kind;

// Every created, undeleted object and DC. Handles are checked against these before use, so a
// stale or foreign handle fails the call as it would on the real system instead of corrupting
// memory. Never destroyed, so that releases from other static destructors stay safe.
#if defined(__wasm__)
// The web build's C++ library hashes a pointer through murmur2, and every call checks its handles:
// the addresses themselves spread over the buckets well enough.
struct AddressHash {
  std::size_t operator()(const void* p) const { return reinterpret_cast<std::uintptr_t>(p); }
};
using Handles = std::unordered_set<const void*, AddressHash>;
#else
using Handles = std::unordered_set<const void*>;
#endif
Handles& LiveObjects() {
  static auto* set = new Handles;
  return *set;
}
Handles& LiveDcs() {
  static auto* set = new Handles;
  return *set;
}

// Affects only what GetDeviceCaps and RealizePalette report; bitmaps and screens created here get
// 32-bit pixels whatever it says.
int displayBits = 32;
// Read when a bitmap or screen is created, so a later change leaves existing surfaces as they are.
bool keepInk = true;

// Stock objects are not entered in LiveObjects. The flag makes DeleteObject report success without
// freeing them.
ObjTag MakeStock(Kind kind, ColorRef color, int width = 1) {
  ObjTag o(kind);
  o.stock = true;
  o.color = color;
  o.penWidth = width;
  return o;
}

// One black pixel, so that a new memory DC has a bitmap selected and Source can use it without a
// null check.
ObjTag MakeDefaultBitmap() {
  ObjTag o(Kind::Bitmap);
  o.stock = true;
  o.surface.width = 1;
  o.surface.height = 1;
  o.surface.px32.assign(1, 0);
  return o;
}

ObjTag MakeSystemFont() {
  ObjTag o(Kind::Font);
  o.stock = true;
  o.font.height = 16;
  o.font.width = 8;
  o.font.weight = 700;
  o.font.pitchAndFamily = VariablePitch;
  return o;
}

// Stock objects are indexed by their system numbers; unknown numbers give null.
struct Stock {
  // Held by value, so that one address range covers them all; IsLiveObj depends on that.
  ObjTag whiteBrush = MakeStock(Kind::Brush, Rgb(255, 255, 255));
  ObjTag ltGrayBrush = MakeStock(Kind::Brush, Rgb(192, 192, 192));
  ObjTag grayBrush = MakeStock(Kind::Brush, Rgb(128, 128, 128));
  ObjTag dkGrayBrush = MakeStock(Kind::Brush, Rgb(64, 64, 64));
  ObjTag blackBrush = MakeStock(Kind::Brush, Rgb(0, 0, 0));
  ObjTag nullBrush = MakeStock(Kind::Brush, sw::NoColor);
  ObjTag whitePen = MakeStock(Kind::Pen, Rgb(255, 255, 255));
  ObjTag blackPen = MakeStock(Kind::Pen, Rgb(0, 0, 0));
  ObjTag nullPen = MakeStock(Kind::Pen, sw::NoColor);
  ObjTag systemFont = MakeSystemFont();
  // Has no entries, so any palette index resolved through it gives black.
  ObjTag defaultPalette = MakeStock(Kind::Palette, 0);
  ObjTag defaultBitmap = MakeDefaultBitmap();
};

Stock& Stocks() {
  static auto* s = new Stock;
  return *s;
}

// Gives the address of the field, not its value, so that SelectObject can read the old handle and
// store the new one.
Obj* SlotFor(Dc dc, Kind kind) {
  switch (kind) {
    case Kind::Pen: return &dc->pen;
    case Kind::Brush: return &dc->brush;
    case Kind::Font: return &dc->font;
    case Kind::Bitmap: return &dc->bitmap;
    case Kind::Palette: return &dc->palette;
  }
  return nullptr;
}

// Each default object has its selection count raised here, and FreeDc lowers the count of whatever
// is selected at the end. Code that changes a slot must move the count too, or DeleteObject will
// misjudge what is in use.
Dc NewDc(DcTag::Type type, WindowTag* window) {
  Stock& s = Stocks();
  Dc dc = new DcTag;
  dc->type = type;
  dc->window = window;
  dc->pen = &s.blackPen;
  dc->brush = &s.whiteBrush;
  dc->font = &s.systemFont;
  dc->palette = &s.defaultPalette;
  // Only memory DCs own a bitmap slot with something in it. Window DCs draw on their window's
  // surface and info DCs have none, hence the null test in the loops.
  dc->bitmap = type == DcTag::Type::Memory ? &s.defaultBitmap : nullptr;
  for (Obj o : {dc->pen, dc->brush, dc->font, dc->palette, dc->bitmap})
    if (o) ++o->selections;
  LiveDcs().insert(dc);
  return dc;
}

// Does not touch the window's list of DCs; ReleaseWindowDc removes the entry first. The selected
// objects survive and merely become deletable once no other DC holds them.
void FreeDc(Dc dc) {
  for (Obj o : {dc->pen, dc->brush, dc->font, dc->palette, dc->bitmap})
    if (o) --o->selections;
  LiveDcs().erase(dc);
  delete dc;
}

Obj NewObj(Kind kind) {
  Obj o = new ObjTag(kind);
  LiveObjects().insert(o);
  return o;
}

// Window DCs are released by ReleaseDC or EndPaint, or with their window.
bool ReleaseWindowDc(WindowTag* window, Dc dc) {
  auto it = std::find(window->dcs.begin(), window->dcs.end(), dc);
  if (it == window->dcs.end()) return false;
  window->dcs.erase(it);
  // Without this, BeginPaint would hand out the freed DC again and EndPaint would release it a
  // second time.
  if (window->paintDc == dc) window->paintDc = nullptr;
  FreeDc(dc);
  return true;
}

// ColorRef keeps red in the low byte, surfaces keep it in bits 16 to 23. So 0x00112233 becomes
// 0x332211, and the top byte is dropped.
std::uint32_t ToRgb(ColorRef c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Reads a little-endian field from a resource whose bounds were checked by the caller.
std::uint32_t U32(const std::uint8_t* p) {
  // Each byte is widened before its shift, so that a high bit in the last one cannot land in the
  // sign of an int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::int64_t MaxPixels = MaxScreenPixels;

}  // namespace

// Linear search for the smallest squared distance; on a tie the lower index wins. The largest
// possible distance, 3 * 255 * 255 = 195075, is below the starting value, so entry 0 is a real
// candidate. The table must have 256 entries.
std::uint8_t sw::Surface::Nearest(std::uint32_t rgb) const {
  int best = 0;
  int bestDistance = 1 << 30;
  const int r = static_cast<int>((rgb >> 16) & 255), g = static_cast<int>((rgb >> 8) & 255),
            b = static_cast<int>(rgb & 255);
  for (int i = 0; i < 256; ++i) {
    const int dr = r - static_cast<int>((table[i] >> 16) & 255);
    const int dg = g - static_cast<int>((table[i] >> 8) & 255);
    const int db = b - static_cast<int>(table[i] & 255);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Looks up the pointer value only, so a handle to a deleted DC may be passed.
bool sw::IsLiveDc(Dc dc) { return dc && LiveDcs().count(dc) != 0; }

bool sw::IsLiveObj(Obj obj) {
  if (!obj) return false;
  if (LiveObjects().count(obj) != 0) return true;
  // Stock objects live in one struct; a stale handle is never dereferenced to find out.
  const auto* stock = reinterpret_cast<const unsigned char*>(&Stocks());
  // std::less orders unrelated pointers consistently, which the built-in comparison does not
  // promise.
  const auto* p = reinterpret_cast<const unsigned char*>(obj);
  return !std::less<const unsigned char*>()(p, stock) &&
         std::less<const unsigned char*>()(p, stock + sizeof(Stock));
}

const std::uint32_t* sw::Surface::Expanded() {
  if (!expandedValid) {
    expanded.resize(px8.size());
    for (std::size_t i = 0; i < px8.size(); ++i) expanded[i] = table[px8[i]];
    inkRuns.clear();
    inkRunRows.assign(static_cast<std::size_t>(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = expanded.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width;) {
        if (row[x] == 0) {
          ++x;
          continue;
        }
        const int a = x;
        while (x < width && row[x] != 0) ++x;
        inkRuns.push_back({a, x});
      }
      inkRunRows[static_cast<std::size_t>(y) + 1] = static_cast<std::uint32_t>(inkRuns.size());
    }
    expandedValid = true;
  }
  return expanded.data();
}

namespace {

sw::Surface* SurfaceOf(Dc dc) {
  switch (dc->type) {
    case DcTag::Type::Memory: return &dc->bitmap->surface;
    case DcTag::Type::Window: return &dc->window->screen.surface;
    case DcTag::Type::Info: return nullptr;
  }
  return nullptr;
}

// What the bitmap drawing into the screen's memory drew outside the rectangle shown is dropped,
// as if clipped (nothing was shown in between), and the screen's record takes the bitmap's: the
// two describe the same memory.
void SettleView(WindowTag* w) {
  sw::Surface& b = w->view->surface;
  if (!b.drawnOn) return;
  b.drawnOn = false;
  const Rect r = w->viewRect;
  const int leftEdge = r.left & 15 ? sw::Surface::FirstTouched(r.left) : -1;
  const int rightEdge =
      r.right < b.width && (r.right & 15) ? sw::Surface::EndTouched(r.right) - 1 : -1;
  // Most rows hold nothing but what the rectangle holds: a row whose record has no bit outside
  // the stretches wholly inside it is left as it is.
  const int inFirst = sw::Surface::FirstInside(r.left), inEnd = b.EndInside(r.right);
  auto nothingOutside = [&](int y) {
    const bool across = y >= r.top && y < r.bottom;
    const std::uint64_t* row = b.InkRow(y);
    for (int k = 0; k < b.inkWords; ++k)
      if ((row[k] & ~(across ? sw::Surface::WordBits(k, inFirst, inEnd) : 0)) != 0) return false;
    return true;
  };
  for (int y = 0; y < b.height; ++y) {
    if (nothingOutside(y)) continue;
    if (y < r.top || y >= r.bottom) {
      sw::Blacken(b, y, 0, b.width);
      continue;
    }
    if (r.left > 0) sw::Blacken(b, y, 0, r.left);
    if (r.right < b.width) sw::Blacken(b, y, r.right, b.width);
    if (leftEdge >= 0) sw::SettleEdge(b, y, leftEdge);
    if (rightEdge >= 0) sw::SettleEdge(b, y, rightEdge);
  }
  sw::Surface& s = w->screen.surface;
  std::copy(b.ink.begin(), b.ink.end(), s.ink.begin());
  s.drawnOn = true;
}

// Rectangle r of one screen-sized memory and its record onto another: the stretches wholly inside
// take the source's bits, those across r's edges keep their own as well.
void CopyRect(const sw::Surface& b, Rect r, std::uint32_t* toPixels, std::uint64_t* toInk,
              const std::uint32_t* fromPixels, const std::uint64_t* fromInk) {
  const int first = sw::Surface::FirstTouched(r.left), end = sw::Surface::EndTouched(r.right);
  const int inFirst = sw::Surface::FirstInside(r.left), inEnd = b.EndInside(r.right);
  for (int y = r.top; y < r.bottom; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width);
    std::memcpy(toPixels + at + r.left, fromPixels + at + r.left,
                static_cast<std::size_t>(r.right - r.left) * 4);
    std::uint64_t* to = toInk + static_cast<std::size_t>(y) * b.inkWords;
    const std::uint64_t* from = fromInk + static_cast<std::size_t>(y) * b.inkWords;
    for (int k = first >> 6; k <= (end - 1) >> 6; ++k)
      to[k] = (to[k] & ~sw::Surface::WordBits(k, inFirst, inEnd)) |
              (from[k] & sw::Surface::WordBits(k, first, end));
  }
}

// The bitmap's picture inside the rectangle comes over from the memory the screen left.
void Carry(WindowTag* w) {
  if (!w->carryFrom) return;
  sw::Surface& b = w->view->surface;
  CopyRect(b, w->viewRect, b.memory32, b.ink.data(), w->carryFrom, w->carryInk.data());
  w->carryFrom = nullptr;
  b.drawnOn = true;
}

// The bitmap goes back to its own memory, which takes what the rectangle shows (or, not drawn on
// since the screen took another memory, what the memory left holds); what lies outside is as it
// was when the bitmap started drawing into the screen's memory.
void EndView(ObjTag* bitmap) {
  WindowTag* w = bitmap->viewOf;
  sw::Surface& b = bitmap->surface;
  const bool carried = w->carryFrom != nullptr;
  if (!carried) SettleView(w);
  CopyRect(b, w->viewRect, b.px32.data(), bitmap->ownInk.data(),
           carried ? w->carryFrom : b.memory32, carried ? w->carryInk.data() : b.ink.data());
  b.ink = std::move(bitmap->ownInk);
  bitmap->ownInk.clear();
  b.memory32 = nullptr;
  b.drawnOn = true;
  w->view = nullptr;
  w->carryFrom = nullptr;
  bitmap->viewOf = nullptr;
}

// Whether the screen is black outside r: its record says so of every stretch that r leaves
// alone, and the pixels of the stretches across r's edges.
bool BlackAround(const sw::Surface& s, Rect r) {
  const int first = sw::Surface::FirstTouched(r.left), end = sw::Surface::EndTouched(r.right);
  auto black = [&](int y, int x0, int x1) {
    const std::uint32_t* row = s.Pixels32() + static_cast<std::size_t>(y) * s.width;
    return std::all_of(row + x0, row + x1, [](std::uint32_t p) { return p == 0; });
  };
  auto inked = [&](int y, int k) { return (s.InkRow(y)[k >> 6] >> (k & 63) & 1) != 0; };
  for (int y = 0; y < s.height; ++y) {
    const bool across = y >= r.top && y < r.bottom;
    const std::uint64_t* row = s.InkRow(y);
    for (int k = 0; k < s.inkWords; ++k)
      if ((row[k] & (across ? ~sw::Surface::WordBits(k, first, end) : ~std::uint64_t{0})) != 0)
        return false;
    if (!across) continue;
    if (inked(y, first) && !black(y, first << sw::Surface::InkShift, r.left)) return false;
    if (inked(y, end - 1) && !black(y, r.right, std::min(s.width, end << sw::Surface::InkShift)))
      return false;
  }
  return true;
}

}  // namespace

sw::Surface* sw::Target(Dc dc) {
  if (!IsLiveDc(dc)) return nullptr;
  if (dc->type == DcTag::Type::Window && dc->window->view) EndView(dc->window->view);
  if (dc->type == DcTag::Type::Memory && dc->bitmap->viewOf) Carry(dc->bitmap->viewOf);
  Surface* s = SurfaceOf(dc);
  if (!s) return s;
  s->drawnOn = true;
  if (s->bpp == 8) s->expandedValid = false;
  return s;
}

sw::Surface* sw::Source(Dc dc) {
  if (!IsLiveDc(dc)) return nullptr;
  if (dc->type == DcTag::Type::Memory && dc->bitmap->viewOf) EndView(dc->bitmap);
  if (dc->type == DcTag::Type::Window && dc->window->view) SettleView(dc->window);
  return SurfaceOf(dc);
}

Rect sw::Drawable(Dc dc, const Surface& s) {
  if (dc->type == DcTag::Type::Memory && dc->bitmap->viewOf) return dc->bitmap->viewOf->viewRect;
  return {0, 0, s.width, s.height};
}

void sw::WillBlacken(Dc dc, Rect rect) {
  if (!IsLiveDc(dc) || dc->type != DcTag::Type::Memory || !dc->bitmap->viewOf) return;
  WindowTag* w = dc->bitmap->viewOf;
  const Rect r = w->viewRect;
  if (rect.left <= r.left && rect.top <= r.top && rect.right >= r.right && rect.bottom >= r.bottom)
    w->carryFrom = nullptr;
}

bool sw::CopiedOntoItself(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                          int srcWidth, int srcHeight, std::uint32_t rop) {
  if (rop != SrcCopy || !IsLiveDc(dst) || dst->type != DcTag::Type::Window || !IsLiveDc(src) ||
      src->type != DcTag::Type::Memory)
    return false;
  WindowTag* w = dst->window;
  const Rect r = w->viewRect;
  if (!w->view || src->bitmap != w->view || x != r.left || y != r.top ||
      width != r.right - r.left || height != r.bottom - r.top || srcX != x || srcY != y ||
      srcWidth != width || srcHeight != height)
    return false;
  Carry(w);
  SettleView(w);
  return true;
}

void sw::ShareAfterCopy(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                        int srcWidth, int srcHeight, std::uint32_t rop) {
  if (rop != SrcCopy || !IsLiveDc(dst) || dst->type != DcTag::Type::Window || !IsLiveDc(src) ||
      src->type != DcTag::Type::Memory)
    return;
  WindowTag* w = dst->window;
  ObjTag* bitmap = src->bitmap;
  Surface& s = w->screen.surface;
  Surface& b = bitmap->surface;
  // Only on caller memory: a screen on its own memory is copied out by its host anyway.
  if (!w->shareMemory || w->view || bitmap->viewOf || bitmap->stock || !s.memory32) return;
  if (b.bpp != 32 || b.width != s.width || b.height != s.height || !b.KeepsInk() || !s.KeepsInk())
    return;
  if (srcX != x || srcY != y || srcWidth != width || srcHeight != height || width <= 0 ||
      height <= 0 || x < 0 || y < 0 || width > s.width - x || height > s.height - y)
    return;
  const Rect r{x, y, x + width, y + height};
  // A copy seen once may be a one-off; the same copy twice running is taken as the frame's.
  const Rect last = w->lastCopiedRect;
  const bool again = w->lastCopied == bitmap && last.left == r.left && last.top == r.top &&
                     last.right == r.right && last.bottom == r.bottom;
  w->lastCopied = bitmap;
  w->lastCopiedRect = r;
  if (!again) return;
  // What the bitmap draws outside r is blackened again, which is only right where the screen
  // is black.
  if (!BlackAround(s, r)) return;
  bitmap->ownInk = std::move(b.ink);
  b.ink = s.ink;
  b.memory32 = s.memory32;
  b.drawnOn = false;
  bitmap->viewOf = w;
  w->view = bitmap;
  w->viewRect = r;
  w->carryFrom = nullptr;
}

std::uint32_t sw::Resolve(Dc dc, ColorRef color) {
  // A top byte of 1 means a palette index in the low 16 bits: 0x01000005 is entry 5 of the DC's
  // palette. An index past the end gives black.
  if ((color >> 24) == 1) {
    const std::size_t i = color & 0xFFFFu;
    const Obj pal = dc->palette;
    if (!pal || i >= pal->entries.size()) return 0;
    const PaletteEntry& e = pal->entries[i];
    return (static_cast<std::uint32_t>(e.red) << 16) | (static_cast<std::uint32_t>(e.green) << 8) |
           e.blue;
  }
  return ToRgb(color);
}

Dc CreateDisplayIC() { return NewDc(DcTag::Type::Info, nullptr); }

// The given DC is only checked, nothing is copied from it; null is accepted.
Dc CreateCompatibleDC(Dc dc) {
  if (dc && !sw::IsLiveDc(dc)) return nullptr;
  return NewDc(DcTag::Type::Memory, nullptr);
}

bool DeleteDC(Dc dc) {
  if (!sw::IsLiveDc(dc)) return false;
  // A window DC also has to leave its window's list, or DestroyScreen would later release it
  // again.
  if (dc->type == DcTag::Type::Window) return ReleaseWindowDc(dc->window, dc);
  FreeDc(dc);
  return true;
}

// The new bitmap starts black and belongs to the caller until DeleteObject.
Obj CreateCompatibleBitmap(Dc dc, int width, int height) {
  if (dc && !sw::IsLiveDc(dc)) return nullptr;
  if (width <= 0 || height <= 0 || std::int64_t{width} * height > MaxPixels) return nullptr;
  Obj o = NewObj(Kind::Bitmap);
  o->surface.width = width;
  o->surface.height = height;
  o->surface.px32.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (keepInk) o->surface.KeepInk();
  return o;
}

int GetDeviceCaps(Dc dc, int index) {
  if (!sw::IsLiveDc(dc)) return 0;
  if (index == BitsPixel) return displayBits;
  return 0;
}

// Each call makes a separate DC with default selections, and the window keeps track of it until
// release.
Dc GetDC(Window window) {
  if (!window) return nullptr;
  Dc dc = NewDc(DcTag::Type::Window, window);
  window->dcs.push_back(dc);
  return dc;
}

// The live check comes before dc->window is read, so a stale handle gives 0 without being
// dereferenced.
int ReleaseDC(Window window, Dc dc) {
  if (!window || !sw::IsLiveDc(dc) || dc->window != window) return 0;
  return ReleaseWindowDc(window, dc) ? 1 : 0;
}

// A second call before EndPaint returns the same DC, with whatever was selected into it.
Dc BeginPaint(Window window) {
  if (!window) return nullptr;
  if (!window->paintDc) window->paintDc = GetDC(window);
  return window->paintDc;
}

void EndPaint(Window window) {
  if (window && window->paintDc) ReleaseWindowDc(window, window->paintDc);
}

// The size is set to 0 when nothing is found, so the pair can go straight to LoadDib, which then
// returns null.
const std::uint8_t* FindBitmapResource(int id, std::size_t* size) {
  const EmbeddedResource* r = FindEmbeddedBitmap(id);
  if (!r || !r->data) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = r->size;
  return r->data;
}

// Accepts only uncompressed 8-bit images with one plane. Everything is checked before the object
// is created, so a refusal leaves nothing to free. Pixels and colours are copied, and the input is
// not needed afterwards.
Obj sw::LoadDib(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 40) return nullptr;
  const std::uint32_t headerSize = U32(data);
  const auto width = static_cast<std::int32_t>(U32(data + 4));
  const auto height = static_cast<std::int32_t>(U32(data + 8));
  const std::uint16_t planes = U16(data + 12);
  const std::uint16_t bits = U16(data + 14);
  const std::uint32_t compression = U32(data + 16);
  std::uint32_t colors = U32(data + 32);
  if (headerSize < 40 || headerSize > size || planes != 1 || bits != 8 || compression != 0)
    return nullptr;
  if (width <= 0 || height == 0 || height == INT32_MIN) return nullptr;
  // Zero in the header stands for the full table of 256 colours.
  if (colors == 0) colors = 256;
  if (colors > 256) return nullptr;
  // A positive height stores the bottom row first, a negative one the top row first.
  const bool bottomUp = height > 0;
  const std::int64_t rows = bottomUp ? height : -std::int64_t{height};
  if (std::int64_t{width} * rows > MaxPixels) return nullptr;
  // Rows in the data are padded to four bytes: a width of 5 takes 8.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 3) & ~std::uint64_t{3};
  const std::uint64_t tableBytes = std::uint64_t{colors} * 4;
  // The pixel limit above keeps this sum far from overflow. With a 40-byte header, 256 colours and
  // 5 by 2 pixels it is 40 + 1024 + 16 = 1080. The reads below rely on this check alone.
  const std::uint64_t needed = headerSize + tableBytes + stride * static_cast<std::uint64_t>(rows);
  if (needed > size) return nullptr;

  Obj o = NewObj(Kind::Bitmap);
  Surface& s = o->surface;
  s.width = width;
  s.height = static_cast<int>(rows);
  s.bpp = 8;
  // All 256 entries exist even if fewer are stored, so any pixel byte is a valid index; the rest
  // are black.
  s.table.assign(256, 0);
  const std::uint8_t* table = data + headerSize;
  for (std::uint32_t i = 0; i < colors; ++i) {
    const std::uint8_t* e = table + 4 * i;
    // Stored as blue, green, red and a fourth byte that is ignored.
    s.table[i] = (static_cast<std::uint32_t>(e[2]) << 16) | (static_cast<std::uint32_t>(e[1]) << 8) |
                 e[0];
  }
  // Rows are packed here without the padding, so only width bytes of each stride are copied.
  s.px8.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
  const std::uint8_t* bitsStart = table + tableBytes;
  for (int y = 0; y < s.height; ++y) {
    // With 10 rows stored bottom up, row 0 is read from file row 9.
    const int fileRow = bottomUp ? s.height - 1 - y : y;
    std::memcpy(s.Row8(y), bitsStart + stride * static_cast<std::uint64_t>(fileRow),
                static_cast<std::size_t>(width));
  }
  return o;
}

Obj LoadSheetBitmap(int id) {
  std::size_t size = 0;
  const std::uint8_t* data = FindBitmapResource(id, &size);
  return sw::LoadDib(data, size);
}

Obj GetStockObject(int which) {
  Stock& s = Stocks();
  switch (which) {
    case 0: return &s.whiteBrush;
    case 1: return &s.ltGrayBrush;
    case GrayBrush: return &s.grayBrush;
    case DkGrayBrush: return &s.dkGrayBrush;
    case BlackBrush: return &s.blackBrush;
    case NullBrush: return &s.nullBrush;
    case 6: return &s.whitePen;
    case 7: return &s.blackPen;
    case NullPen: return &s.nullPen;
    case 13: return &s.systemFont;
    case 15: return &s.defaultPalette;
    default: return nullptr;
  }
}

// Returns the object that was selected, for the caller to put back later. Null means refusal, with
// nothing changed.
Obj SelectObject(Dc dc, Obj obj) {
  if (!sw::IsLiveDc(dc) || !sw::IsLiveObj(obj)) return nullptr;
  // Palettes go through SelectPalette; bitmaps only into memory DCs, and a created bitmap into
  // one DC at a time.
  if (obj->kind == Kind::Palette) return nullptr;
  if (obj->kind == Kind::Bitmap) {
    // Other DCs have a null bitmap slot, and the count of the previous object below would be
    // reached through it.
    if (dc->type != DcTag::Type::Memory) return nullptr;
    if (!obj->stock && obj->selections > 0 && dc->bitmap != obj) return nullptr;
  }
  Obj* slot = SlotFor(dc, obj->kind);
  Obj previous = *slot;
  // Selecting the same object again must not move the counts.
  if (previous == obj) return previous;
  --previous->selections;
  ++obj->selections;
  *slot = obj;
  return previous;
}

bool DeleteObject(Obj obj) {
  if (!sw::IsLiveObj(obj)) return false;
  if (obj->stock) return true;
  if (obj->selections > 0) return false;
  if (obj->viewOf) {
    SettleView(obj->viewOf);
    obj->viewOf->view = nullptr;
    obj->viewOf->carryFrom = nullptr;
  }
  LiveObjects().erase(obj);
  delete obj;
  return true;
}

Obj CreatePen(int style, int width, ColorRef color) {
  // Styles other than solid are not used by the game; the null style is honoured.
  constexpr int PsNull = 5;
  if (style != PsSolid && style != PsNull) return nullptr;
  Obj o = NewObj(Kind::Pen);
  o->color = style == PsNull ? sw::NoColor : color;
  // A negative width becomes 0.
  o->penWidth = width < 0 ? 0 : width;
  return o;
}

Obj CreateSolidBrush(ColorRef color) {
  Obj o = NewObj(Kind::Brush);
  o->color = color;
  return o;
}

Obj CreateFont(int height, int width, int escapement, int /*orientation*/, int weight, bool italic,
               bool /*underline*/, bool /*strikeOut*/, int charset, int /*outPrecision*/,
               int /*clipPrecision*/, int /*quality*/, int pitchAndFamily, const char* face) {
  Obj o = NewObj(Kind::Font);
  o->font.height = height;
  o->font.width = width;
  o->font.escapement = escapement;
  o->font.weight = weight;
  o->font.italic = italic;
  o->font.charset = charset;
  o->font.pitchAndFamily = pitchAndFamily;
  // Reads at most 32 bytes, so a name filling a fixed array without a terminator is fine. A null
  // name becomes empty.
  o->font.face = face ? std::string(face, strnlen(face, 32)) : std::string();
  return o;
}

// The entries are copied, so the caller's array may go away after the call.
Obj CreatePalette(const PaletteEntry* entries, int count) {
  if (!entries || count <= 0 || count > 1024) return nullptr;
  Obj o = NewObj(Kind::Palette);
  o->entries.assign(entries, entries + count);
  return o;
}

// Counts selections as SelectObject does, but one palette may be in several DCs at once.
Obj SelectPalette(Dc dc, Obj palette, bool /*forceBackground*/) {
  if (!sw::IsLiveDc(dc) || !sw::IsLiveObj(palette) || palette->kind != Kind::Palette)
    return nullptr;
  Obj previous = dc->palette;
  if (previous == palette) return previous;
  --previous->selections;
  ++palette->selections;
  dc->palette = palette;
  return previous;
}

// With 256 entries this gives 256 on an 8-bit display and 0 on a 32-bit one; -1 means a dead
// handle.
int RealizePalette(Dc dc) {
  if (!sw::IsLiveDc(dc)) return -1;
  // Only a palette display maps entries into a hardware palette.
  return displayBits <= 8 ? static_cast<int>(dc->palette->entries.size()) : 0;
}

// The colour is stored unresolved, so a palette index is accepted here too.
ColorRef SetTextColor(Dc dc, ColorRef color) {
  if (!sw::IsLiveDc(dc)) return sw::NoColor;
  const ColorRef previous = dc->textColor;
  dc->textColor = color;
  return previous;
}

int SetBkMode(Dc dc, int mode) {
  constexpr int Opaque = 2;
  if (!sw::IsLiveDc(dc) || (mode != Transparent && mode != Opaque)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

// Zero length succeeds without drawing, even with null text.
bool TextOut(Dc dc, int x, int y, const char* text, int length) {
  if (!sw::IsLiveDc(dc) || length < 0 || (length > 0 && !text)) return false;
  if (length == 0) return true;
  return sw::DrawText(dc, x, y, text, length);
}

// Stock objects and screens are not counted, but DCs open on a screen are.
int LiveObjectCount() { return static_cast<int>(LiveObjects().size() + LiveDcs().size()); }

Window CreateScreen(int width, int height) {
  if (width <= 0 || height <= 0 || std::int64_t{width} * height > MaxPixels) return nullptr;
  Window w = new WindowTag;
  w->screen.surface.width = width;
  w->screen.surface.height = height;
  w->screen.surface.px32.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                0);
  if (keepInk) w->screen.surface.KeepInk();
  return w;
}

void DestroyScreen(Window screen) {
  if (!screen) return;
  if (screen->view) EndView(screen->view);
  while (!screen->dcs.empty()) ReleaseWindowDc(screen, screen->dcs.back());
  delete screen;
}

void ReadScreen(Window screen, std::uint32_t* out) {
  if (!screen || !out) return;
  if (screen->view) SettleView(screen);
  const sw::Surface& s = screen->screen.surface;
  std::copy(s.Pixels32(), s.Pixels32() + s.PixelCount(), out);
}

namespace {

// Changed stretches of a row fewer than this many apart are reported as one: the black between
// costs less to show again than another rectangle does.
constexpr int JoinedGap = 4;

// A run of a row's changed stretches, [a, b), the same in every row since row top.
struct OpenRun {
  int a, b, top;
};

}  // namespace

void TakeScreenChanges(Window screen, Rect area, std::vector<Rect>& out) {
  out.clear();
  if (!screen) return;
  if (screen->view) SettleView(screen);
  sw::Surface& s = screen->screen.surface;
  if (!s.drawnOn) return;
  s.drawnOn = false;
  const int x0 = std::max(area.left, 0), x1 = std::min(area.right, s.width);
  const int y0 = std::max(area.top, 0), y1 = std::min(area.bottom, s.height);
  std::vector<std::uint64_t>& then = screen->reportedInk;
  if (x0 < x1 && y0 < y1) {
    if (!s.KeepsInk() || then.size() != s.ink.size()) {
      out.push_back({x0, y0, x1, y1});
    } else {
      static thread_local std::vector<OpenRun> openRuns, nextRuns;
      static thread_local std::vector<std::uint64_t> rowWords, aboveWords;
      std::vector<OpenRun>& open = openRuns;
      std::vector<OpenRun>& next = nextRuns;
      open.clear();
      const int first = sw::Surface::FirstTouched(x0), end = sw::Surface::EndTouched(x1);
      const int w0 = first >> 6, w1 = ((end - 1) >> 6) + 1;
      rowWords.assign(static_cast<std::size_t>(s.inkWords), 0);
      aboveWords.assign(static_cast<std::size_t>(s.inkWords), 0);
      std::uint64_t* either = rowWords.data();
      std::uint64_t* above = aboveWords.data();
      auto close = [&](const OpenRun& r, int bottom) {
        out.push_back({std::max(x0, r.a << sw::Surface::InkShift), r.top,
                       std::min(x1, r.b << sw::Surface::InkShift), bottom});
      };
      for (int y = y0; y < y1; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(s.inkWords);
        bool same = true;
        for (int w = w0; w < w1; ++w) {
          either[w] = (then[at + w] | s.ink[at + w]) & sw::Surface::WordBits(w, first, end);
          same = same && either[w] == above[w];
        }
        // A row like the one above it goes on with every run open there.
        if (same && y > y0) continue;
        std::swap(either, above);
        // This row's runs against the runs open above it, both in column order: a run with the
        // same columns goes on, the others end here.
        next.clear();
        std::size_t i = 0;
        auto take = [&](int a, int b) {
          for (; i < open.size() && open[i].a < a; ++i) close(open[i], y);
          if (i < open.size() && open[i].a == a && open[i].b == b)
            next.push_back(open[i++]);
          else
            next.push_back({a, b, y});
        };
        int runA = 0, runB = -1;
        sw::ForRuns(above, first, end, [&](int a, int b) {
          if (runB >= 0 && a - runB < JoinedGap) {
            runB = b;
            return;
          }
          if (runB >= 0) take(runA, runB);
          runA = a;
          runB = b;
        });
        if (runB >= 0) take(runA, runB);
        for (; i < open.size(); ++i) close(open[i], y);
        open.swap(next);
      }
      for (const OpenRun& r : open) close(r, y1);
    }
  }
  then = s.ink;
}

void SetDisplayBitsPerPixel(int bitsPerPixel) { displayBits = bitsPerPixel; }

void SetInkKept(bool kept) { keepInk = kept; }

const std::uint32_t* ScreenPixels(Window screen) {
  if (!screen) return nullptr;
  if (screen->view) SettleView(screen);
  return screen->screen.surface.Pixels32();
}

const std::uint64_t* ScreenInk(Window screen, int y) {
  if (!screen) return nullptr;
  if (screen->view) SettleView(screen);
  const sw::Surface& s = screen->screen.surface;
  if (!s.KeepsInk() || y < 0 || y >= s.height) return nullptr;
  return s.InkRow(y);
}

bool UseScreenMemory(Window screen, std::uint32_t* pixels, bool keepContents) {
  if (!screen) return false;
  sw::Surface& s = screen->screen.surface;
  if (pixels == s.memory32) return true;
  if (screen->view) EndView(screen->view);
  const std::size_t n = s.PixelCount();
  if (pixels) {
    if (keepContents)
      std::memmove(pixels, s.Pixels32(), n * 4);
    else
      std::memset(pixels, 0, n * 4);
    s.memory32 = pixels;
    s.px32 = {};
  } else {
    if (keepContents)
      s.px32.assign(s.memory32, s.memory32 + n);
    else
      s.px32.assign(n, 0);
    s.memory32 = nullptr;
  }
  if (!keepContents && s.KeepsInk()) s.KeepInk();
  s.drawnOn = true;
  screen->leftMemories.clear();
  return true;
}

bool AlternateScreenMemory(Window screen, std::uint32_t* pixels) {
  if (!screen || !pixels || !screen->screen.surface.memory32) return false;
  sw::Surface& s = screen->screen.surface;
  if (pixels == s.memory32) return true;
  if (screen->view) SettleView(screen);
  auto& left = screen->leftMemories;
  const bool inked = s.KeepsInk();
  // Left by a bitmap drawing into it, a memory is black outside the bitmap's rectangle (settled
  // just above), and stays so while the screen is elsewhere.
  WindowTag::LeftMemory leaving{s.memory32, std::move(s.ink), screen->view != nullptr,
                                screen->viewRect};
  const auto known = std::find_if(left.begin(), left.end(),
                                  [&](const auto& m) { return m.pixels == pixels; });
  bool blackAround = false;
  if (known != left.end()) {
    s.ink = std::move(known->ink);
    const Rect r = known->around, v = screen->viewRect;
    blackAround = known->blackAround && r.left == v.left && r.top == v.top && r.right == v.right &&
                  r.bottom == v.bottom;
    left.erase(known);
  } else {
    // Unknown contents: black, which is what an empty ink record says.
    std::memset(pixels, 0, s.PixelCount() * 4);
    s.ink.clear();
    if (inked) s.KeepInk();
  }
  s.memory32 = pixels;
  s.drawnOn = true;
  left.push_back(std::move(leaving));
  if (screen->view && !blackAround && !BlackAround(s, screen->viewRect)) {
    // Ink beside the rectangle, from before the bitmap drew into the screen's memory.
    EndView(screen->view);
  } else if (screen->view) {
    // The bitmap follows, with the record of the memory it comes to: that memory holds, inside
    // the rectangle, only what the bitmap drew there, and black outside.
    sw::Surface& b = screen->view->surface;
    if (screen->carryFrom == pixels) {
      screen->carryFrom = nullptr;
    } else if (!screen->carryFrom) {
      screen->carryFrom = b.memory32;
      screen->carryInk.swap(b.ink);
    }
    b.memory32 = pixels;
    b.ink = s.ink;
    b.drawnOn = false;
  }
  return true;
}

void ShareScreenMemory(Window screen, bool share) {
  if (!screen) return;
  screen->shareMemory = share;
  if (!share && screen->view) EndView(screen->view);
}

bool ScreenMemoryShared(Window screen) { return screen && screen->view; }

int ScreenWidth(Window screen) { return screen ? screen->screen.surface.width : 0; }
int ScreenHeight(Window screen) { return screen ? screen->screen.surface.height : 0; }

// An 8-bit bitmap gives null and zero sizes, as there are no 32-bit pixels to point to.
const std::uint32_t* SurfacePixels(Dc dc, int* width, int* height) {
  sw::Surface* s = sw::Source(dc);
  if (!s || s->bpp != 32) {
    if (width) *width = 0;
    if (height) *height = 0;
    return nullptr;
  }
  if (width) *width = s->width;
  if (height) *height = s->height;
  return s->Pixels32();
}

// Indexed pixels are looked up in the colour table, so the result is RGB for either depth; outside
// the surface it is NoColor.
std::uint32_t GetPixelRgb(Dc dc, int x, int y) {
  sw::Surface* s = sw::Source(dc);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return sw::NoColor;
  return s->bpp == 32 ? s->Row32(y)[x] : s->table[s->Row8(y)[x]];
}

// On an 8-bit surface the nearest table colour is stored, so GetPixelRgb may return a different
// value from the one set.
bool SetPixelRgb(Dc dc, int x, int y, std::uint32_t rgb) {
  sw::Surface* s = sw::Target(dc);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return false;
  if (s->bpp == 32) {
    s->Row32(y)[x] = rgb & 0xFFFFFFu;
    // The end is exclusive: x to x + 1 marks one pixel.
    s->Mark(y, x, x + 1);
  } else
    s->Row8(y)[x] = s->Nearest(rgb);
  return true;
}

Obj LoadDibBitmap(const std::uint8_t* data, std::size_t size) { return sw::LoadDib(data, size); }

int BkMode(Dc dc) { return sw::IsLiveDc(dc) ? dc->bkMode : 0; }

}  // namespace gdi
