// The software drawing layer's own objects. Handles given to the game are pointers to these.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gdi/gdi.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// Pixel loops compiled for the baseline processor and again for one with 256-bit integer
// instructions; the loader picks the clone the machine runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VEX_WIDE_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define VEX_WIDE_LOOPS
#endif

namespace gdi {

namespace sw {

// Pixel memory (software.cpp). Rows start on cache-line boundaries, so that a stretch of 16 pixels
// is one line of memory, not two: a frame touches memory line by line, and most of its lines come
// from far away. Screen-sized surfaces ask for huge pages: each row of a wide screen is a page of
// its own, and a frame that visits every row of the playfield would otherwise pay one address
// translation per row.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* p, std::size_t bytes);

template <typename T>
struct LineAligned {
  using value_type = T;
  LineAligned() = default;
  template <typename U>
  LineAligned(const LineAligned<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreePixels(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LineAligned<U>&) const { return true; }
};
using Pixels = std::vector<std::uint32_t, LineAligned<std::uint32_t>>;

// A pixel store: 32-bit 0x00RRGGBB, or 8-bit indexes into its own colour table. Rows are stored
// top row first, width values per row, whatever the order in the resource.
struct Surface {
  int width = 0;
  int height = 0;
  int bpp = 32;
  Pixels px32;
  // 32-bit surfaces drawing into memory someone else owns (a window's pixel buffer): used instead
  // of px32, which is then empty.
  std::uint32_t* memory32 = nullptr;
  std::vector<std::uint8_t> px8;
  // 8-bit surfaces: 256 entries, index -> 0x00RRGGBB. Empty otherwise: every pen, brush and
  // font is an object of this kind too, and the game makes and deletes several a frame.
  std::vector<std::uint32_t> table;

  std::uint32_t* Pixels32() { return memory32 ? memory32 : px32.data(); }
  const std::uint32_t* Pixels32() const { return memory32 ? memory32 : px32.data(); }
  std::size_t PixelCount() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
  std::uint32_t* Row32(int y) { return Pixels32() + static_cast<std::size_t>(y) * width; }
  std::uint8_t* Row8(int y) { return px8.data() + static_cast<std::size_t>(y) * width; }
  // The colour table index nearest to rgb (8-bit surfaces only).
  std::uint8_t Nearest(std::uint32_t rgb) const;

  // 8-bit surfaces: the pixels through the colour table, built when first blitted from and kept
  // until the surface is drawn on, so that sheet blits run the 32-bit loops.
  const std::uint32_t* Expanded();
  Pixels expanded;
  bool expandedValid = false;
  // With the expanded copy, each row's runs of pixels other than black, [a, b) in column order:
  // row y's are inkRuns[inkRunRows[y]] to inkRuns[inkRunRows[y + 1]]. A sprite's black margins
  // then leave a destination's record as it was.
  struct Run {
    int a, b;
  };
  std::vector<Run> inkRuns;
  std::vector<std::uint32_t> inkRunRows;

  // 32-bit surfaces may keep, for each row, which stretches of it may hold ink (anything but
  // black), so that clearing and copying a mostly black picture touch only what was drawn. A
  // stretch is 16 columns, one line of memory, on screens of any width: bit k of a row's record
  // stands for columns [16k, 16k + 16), and a clear bit means black. Every write to a kept surface
  // sets the bits it touches. Empty when not kept: then any row may hold anything.
  static constexpr int InkShift = 4;
  // Set by every call that draws on the surface (and by a screen's change of memory); a screen's
  // TakeScreenChanges clears it, and reports nothing while it stays clear.
  bool drawnOn = true;
  std::vector<std::uint64_t> ink;  // inkWords words per row
  int inkWords = 0;
  bool KeepsInk() const { return !ink.empty(); }
  // Only for a surface that is all black.
  void KeepInk() {
    inkWords = (Stretches() + 63) / 64;
    ink.assign(static_cast<std::size_t>(height) * static_cast<std::size_t>(inkWords), 0);
  }
  int Stretches() const { return (width + (1 << InkShift) - 1) >> InkShift; }
  std::uint64_t* InkRow(int y) {
    return ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(inkWords);
  }
  const std::uint64_t* InkRow(int y) const {
    return ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(inkWords);
  }
  // Bits [a, b) of a word, 0 <= a, b <= 64.
  static std::uint64_t Bits(int a, int b) {
    return a >= b ? 0 : (~std::uint64_t{0} >> (64 - (b - a))) << a;
  }
  // The word without its lowest run of set bits.
  static std::uint64_t WithoutLowestRun(std::uint64_t mask) {
    return mask & (mask + (mask & (0 - mask)));
  }
  // Bits [a, b) of a row's record that fall in its word w.
  static std::uint64_t WordBits(int w, int a, int b) {
    return Bits(std::clamp(a - 64 * w, 0, 64), std::clamp(b - 64 * w, 0, 64));
  }
  // The stretches [first, end) that columns [x0, x1) touch, 0 <= x0 < x1 <= width.
  static int FirstTouched(int x0) { return x0 >> InkShift; }
  static int EndTouched(int x1) { return ((x1 - 1) >> InkShift) + 1; }
  // The stretches lying wholly inside [x0, x1); the last one ends at the surface's edge.
  static int FirstInside(int x0) { return (x0 + (1 << InkShift) - 1) >> InkShift; }
  int EndInside(int x1) const { return x1 >= width ? Stretches() : x1 >> InkShift; }
  void Mark(int y, int x0, int x1) {
    if (ink.empty() || x0 >= x1) return;
    SetBits(InkRow(y), FirstTouched(x0), EndTouched(x1));
  }
  // Most spans lie within one word's 1024 columns: that case is a single mask.
  static void SetBits(std::uint64_t* row, int a, int b) {
    if (a >= b) return;
    const int first = a >> 6, last = (b - 1) >> 6;
    if (first == last) {
      row[first] |= Bits(a & 63, b - (first << 6));
      return;
    }
    row[first] |= ~std::uint64_t{0} << (a & 63);
    for (int w = first + 1; w < last; ++w) row[w] = ~std::uint64_t{0};
    row[last] |= Bits(0, b - (last << 6));
  }
  // Bits [first, first + span) of a row's record as one word, bit 0 standing for stretch first,
  // span at most 64: a span reads as one word wherever it starts, so a transfer over the columns
  // where two words meet costs what one within a word does. The bits above span tell of other
  // stretches.
  static bool Crosses(int first, int span) { return (first & 63) + span > 64; }
  std::uint64_t Window(int y, int first, bool crosses) const {
    const std::uint64_t* row = InkRow(y);
    const int w = first >> 6, shift = first & 63;
    std::uint64_t v = row[w] >> shift;
    if (crosses) v |= row[w + 1] << (64 - shift);
    return v;
  }
  // Writes the bits of mask from v back into the window that Window(y, first, crosses) read.
  void SetWindow(int y, int first, bool crosses, std::uint64_t mask, std::uint64_t v) {
    std::uint64_t* row = InkRow(y);
    const int w = first >> 6, shift = first & 63;
    row[w] = (row[w] & ~(mask << shift)) | ((v & mask) << shift);
    if (crosses) {
      const std::uint64_t high = mask >> (64 - shift);
      row[w + 1] = (row[w + 1] & ~high) | ((v >> (64 - shift)) & high);
    }
  }
  static void ClearBits(std::uint64_t* row, int a, int b) {
    if (a >= b) return;
    const int first = a >> 6, last = (b - 1) >> 6;
    if (first == last) {
      row[first] &= ~Bits(a & 63, b - (first << 6));
      return;
    }
    row[first] &= ~(~std::uint64_t{0} << (a & 63));
    for (int w = first + 1; w < last; ++w) row[w] = 0;
    row[last] &= ~Bits(0, b - (last << 6));
  }
};

enum class Kind : std::uint8_t { Pen, Brush, Font, Bitmap, Palette };

struct FontFace;  // text.cpp

struct FontRequest {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int weight = 0;
  bool italic = false;
  int charset = 0;
  int pitchAndFamily = 0;
  std::string face;
};

inline constexpr ColorRef NoColor = 0xFFFFFFFFu;

}  // namespace sw

struct ObjTag {
  explicit ObjTag(sw::Kind k) : kind(k) {}

  sw::Kind kind;
  bool stock = false;
  int selections = 0;  // DCs that have it selected; deleting fails while non-zero

  ColorRef color = 0;  // pens and brushes; NoColor for the null pen and null brush
  int penWidth = 1;

  sw::FontRequest font;

  sw::Surface surface;  // bitmaps

  std::vector<PaletteEntry> entries;  // palettes

  // Bitmaps drawing straight into a screen's memory (ShareScreenMemory): the screen, and the
  // bitmap's record of its own memory, which keeps what lies outside the copied rectangle.
  WindowTag* viewOf = nullptr;
  std::vector<std::uint64_t> ownInk;
};

struct WindowTag;

struct DcTag {
  enum class Type : std::uint8_t { Memory, Window, Info };
  Type type = Type::Memory;
  WindowTag* window = nullptr;  // window DCs: the window whose surface they draw on
  Obj bitmap = nullptr;
  Obj pen = nullptr;
  Obj brush = nullptr;
  Obj font = nullptr;
  Obj palette = nullptr;
  ColorRef textColor = 0;
  ColorRef bkColor = 0x00FFFFFF;
  int bkMode = 2;  // opaque
  Point position{0, 0};
};

struct WindowTag {
  ObjTag screen{sw::Kind::Bitmap};
  std::vector<Dc> dcs;  // window DCs handed out and not yet released
  Dc paintDc = nullptr;
  // Caller memories taken by turns (AlternateScreenMemory): those the screen left, each with its
  // ink record as the screen left it and, when a bitmap drew into it (ShareScreenMemory), the
  // rectangle outside which it was left black.
  struct LeftMemory {
    std::uint32_t* pixels;
    std::vector<std::uint64_t> ink;
    bool blackAround = false;
    Rect around{0, 0, 0, 0};
  };
  std::vector<LeftMemory> leftMemories;
  // The screen's ink record at the last TakeScreenChanges; empty before the first.
  std::vector<std::uint64_t> reportedInk;
  // ShareScreenMemory: whether a bitmap may draw straight into the screen's memory, the one that
  // does, and the rectangle of it that the screen shows.
  bool shareMemory = false;
  ObjTag* view = nullptr;
  Rect viewRect{0, 0, 0, 0};
  // The bitmap last copied onto the screen and where: sharing starts on the second such copy.
  ObjTag* lastCopied = nullptr;
  Rect lastCopiedRect{0, 0, 0, 0};
  // Since the screen took another memory, the bitmap has not been drawn on: what it holds inside
  // the rectangle is still in the memory the screen left, with this record, and comes over when
  // it is first drawn on, unless that drawing blackens the whole rectangle.
  std::uint32_t* carryFrom = nullptr;
  std::vector<std::uint64_t> carryInk;
};

namespace sw {

// The surface a DC draws on, or null (information contexts, bad handles). Target is for
// drawing (it drops an 8-bit surface's expanded copy); Source only reads. Either puts a bitmap
// that draws into a screen's memory back on its own when the screen itself, or the bitmap as a
// source, is used otherwise than by its final copy.
Surface* Target(Dc dc);
Surface* Source(Dc dc);
// Where drawing on dc's surface s can show: all of it, or the rectangle the screen shows of a
// bitmap drawing into the screen's memory (transfers clip to it; what other drawing leaves
// outside is blackened before the screen is read).
Rect Drawable(Dc dc, const Surface& s);
// Before a fill of rect with black on dc: a bitmap drawing into the screen's memory that the
// fill blackens all over needs nothing of what it held.
void WillBlacken(Dc dc, Rect rect);
// The final copy of a bitmap that draws into the screen's memory: true when src is that bitmap
// and the rectangle is the one shown, and then the screen is brought up to date without a copy.
bool CopiedOntoItself(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                      int srcWidth, int srcHeight, std::uint32_t rop);
// After a copy: the bitmap of src starts drawing into the screen's memory, where it may.
void ShareAfterCopy(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                    int srcWidth, int srcHeight, std::uint32_t rop);
// A colour reference as 0x00RRGGBB, palette indexes looked up in the DC's palette.
std::uint32_t Resolve(Dc dc, ColorRef color);
bool IsLiveDc(Dc dc);
bool IsLiveObj(Obj obj);
// An 8-bit bitmap from a device-independent bitmap, or null when the header does not fit.
Obj LoadDib(const std::uint8_t* data, std::size_t size);

// Calls f(base + a, base + b) for the runs [a, b) of set bits of mask, lowest first.
template <typename F>
inline void ForWordRuns(std::uint64_t mask, int base, F&& f) {
  while (mask != 0) {
    const int a = std::countr_zero(mask);
    const int b = a + std::countr_one(mask >> a);
    mask = Surface::WithoutLowestRun(mask);
    f(base + a, base + b);
  }
}

// Calls f(a, b) for the runs [a, b) of set bits of a row's record within bits [first, end),
// lowest first. Runs are not joined across clear bits: a frame's cost is the memory it touches,
// and a stretch of black left alone is memory that stays untouched. A run over two words is
// two runs.
template <typename F>
inline void ForRuns(const std::uint64_t* row, int first, int end, F&& f) {
  if (first >= end) return;
  const int w0 = first >> 6, last = (end - 1) >> 6;
  if (w0 == last) {
    ForWordRuns(row[w0] & Surface::Bits(first - (w0 << 6), end - (w0 << 6)), w0 << 6, f);
    return;
  }
  for (int w = w0; w <= last; ++w)
    ForWordRuns(row[w] & Surface::WordBits(w, first, end), w << 6, f);
}

// A frame's first touch of a row comes long after the last: its lines are far away, and asked for
// one by one they arrive one by one. Rows this far ahead are asked for while a row is worked on.
inline constexpr int PrefetchRows = 6;
// WebAssembly has no prefetch: there the walk over the record would be all the cost.
inline void PrefetchInk(const Surface& s, int y, int x0, int x1) {
#if defined(__wasm__)
  (void)s, (void)y, (void)x0, (void)x1;
#else
  const std::uint32_t* row = s.Pixels32() + static_cast<std::size_t>(y) * s.width;
  ForRuns(s.InkRow(y), Surface::FirstTouched(x0), Surface::EndTouched(x1), [&](int a, int b) {
    for (int k = a; k < b; ++k) __builtin_prefetch(row + (k << Surface::InkShift), 1, 3);
  });
#endif
}

// Whether stretch k of row y of a 32-bit surface is black all over.
inline bool StretchBlack(const Surface& s, int y, int k) {
  const std::uint32_t* p = s.Pixels32() + static_cast<std::size_t>(y) * s.width + (k << Surface::InkShift);
  const int n = std::min(1 << Surface::InkShift, s.width - (k << Surface::InkShift));
  std::uint32_t any = 0;
  for (int i = 0; i < n; ++i) any |= p[i];
  return any == 0;
}

// A stretch that a copy covered only in part keeps its bit, unless it turns out black all over:
// the playfield's edges lie inside stretches, and a bit left on there would have every later
// frame copy those stretches for nothing. The stretch was just written, so looking at it is
// cheap.
inline void SettleEdge(Surface& s, int y, int k) {
  std::uint64_t& word = s.InkRow(y)[k >> 6];
  if ((word >> (k & 63) & 1) != 0 && StretchBlack(s, y, k)) word &= ~(std::uint64_t{1} << (k & 63));
}

// Zeroes n pixels. Blackened runs are mostly a stretch or two long, and WebAssembly engines run
// memset's memory.fill as a call out of the module: there, four pixels a store.
// The zero is hidden from the compiler, which would otherwise make the loops a call to memset.
inline void ZeroPixels(std::uint32_t* p, int n) {
#if defined(__wasm_simd128__)
  std::uint32_t zero = 0;
  __asm__("" : "+r"(zero));
  const v128_t four = wasm_i32x4_splat(static_cast<std::int32_t>(zero));
  int i = 0;
  for (; i + 4 <= n; i += 4) wasm_v128_store(p + i, four);
  for (; i < n; ++i) p[i] = zero;
#else
  std::memset(p, 0, static_cast<std::size_t>(n) * 4);
#endif
}

// Blackens [x0, x1) of row y of a 32-bit surface, already clipped: only the stretches that may
// hold ink are written.
[[gnu::always_inline]] inline void Blacken(Surface& s, int y, int x0, int x1) {
  std::uint32_t* row = s.Row32(y);
  if (!s.KeepsInk()) {
    std::memset(row + x0, 0, static_cast<std::size_t>(x1 - x0) * 4);
    return;
  }
  std::uint64_t* record = s.InkRow(y);
  ForRuns(record, Surface::FirstTouched(x0), Surface::EndTouched(x1), [&](int a, int b) {
    const int from = std::max(x0, a << Surface::InkShift), to = std::min(x1, b << Surface::InkShift);
    if (from < to) ZeroPixels(row + from, to - from);
  });
  Surface::ClearBits(record, Surface::FirstInside(x0), s.EndInside(x1));
}

// Fills [x0, x1) of row y, already clipped to the surface.
[[gnu::always_inline]] inline void FillSpan(Surface& s, int y, int x0, int x1, std::uint32_t rgb,
                                            std::uint8_t index) {
  if (x0 >= x1) return;
  if (s.bpp == 32) {
    if (rgb == 0) {
      Blacken(s, y, x0, x1);
      return;
    }
    std::uint32_t* row = s.Row32(y);
    std::fill(row + x0, row + x1, rgb);
    s.Mark(y, x0, x1);
  } else {
    std::memset(s.Row8(y) + x0, index, static_cast<std::size_t>(x1 - x0));
  }
}

// Fills rows [y0, y1) from x0 to x1, already clipped.
inline void FillBlock(Surface& s, int y0, int y1, int x0, int x1, std::uint32_t rgb,
                      std::uint8_t index) {
  if (x0 >= x1) return;
  if (rgb == 0 && s.bpp == 32 && s.KeepsInk()) {
    for (int y = y0; y < std::min(y1, y0 + PrefetchRows); ++y) PrefetchInk(s, y, x0, x1);
    for (int y = y0; y < y1; ++y) {
      if (y + PrefetchRows < y1) PrefetchInk(s, y + PrefetchRows, x0, x1);
      Blacken(s, y, x0, x1);
    }
    return;
  }
  for (int y = y0; y < y1; ++y) FillSpan(s, y, x0, x1, rgb, index);
}

// A solid colour ready for a surface: both forms, so that 8-bit targets need no lookup per span.
struct Ink {
  std::uint32_t rgb;
  std::uint8_t index;
};
inline Ink MakeInk(const Surface& s, std::uint32_t rgb) {
  return Ink{rgb, s.bpp == 8 ? s.Nearest(rgb) : std::uint8_t{0}};
}

// Clipped span fill with any coordinates.
inline void Span(Surface& s, int y, int x0, int x1, Ink ink) {
  if (y < 0 || y >= s.height) return;
  if (x0 < 0) x0 = 0;
  if (x1 > s.width) x1 = s.width;
  if (x0 < x1) FillSpan(s, y, x0, x1, ink.rgb, ink.index);
}

inline void Plot(Surface& s, int x, int y, Ink ink) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  if (s.bpp == 32) {
    s.Row32(y)[x] = ink.rgb;
    s.Mark(y, x, x + 1);
  } else
    s.Row8(y)[x] = ink.index;
}

// Text (text.cpp): draws with the DC's selected font; false when nothing could be drawn.
bool DrawText(Dc dc, int x, int y, const char* text, int length);

// Even-odd fill of a polygon by pixel centres (shapes.cpp).
void FillPolygonInk(Surface& s, const Point* points, int count, Ink ink);
// Shapes drawn piece by piece, the plain way, instead of gathered first (shapes.cpp): the reference
// that tests hold the faster paths to.
void UseReferenceShapes(bool on);

}  // namespace sw
}  // namespace gdi
