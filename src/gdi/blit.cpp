// Bit-block transfers: BitBlt and StretchBlt with SRCCOPY, SRCAND, SRCPAINT and BLACKNESS.
//
// Geometry, decided once per call before any pixel is touched, as the platform does it:
// - A rectangle given as (x, width) covers x .. x + width - 1, or for a negative width
//   x + width + 1 .. x: the extent counts from the given pixel in the direction of its sign. A
//   transfer walks destination and source from their given pixels, so a negative extent on one
//   side only mirrors. A mirrored copy at x with width -96 covers x - 95 .. x, and its column x
//   shows the first source column.
// - Stretching keeps one source pixel per destination pixel, dropping the rest (never combining
//   them). Destination step k of D takes source step floor((2kS + S - 1) / 2D) of S when
//   enlarging (the source pixel under the destination pixel's centre, an exact boundary taking
//   the earlier one). When reducing, rows take floor((2kS + D) / 2D), the first source row whose
//   centre falls in the destination row, but columns take floor((2kS + 2S - D - 1) / 2D), the
//   last source column whose centre falls in it: the platform treats the two axes differently.
//   1:1 is the identity, 2x repeats every pixel twice.
// - The destination is clipped to its surface first, so only visible pixels are mapped, however
//   large the destination; exact integer arithmetic throughout. Destination pixels whose source
//   lies outside the source bitmap are left unchanged.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "gdi/int128.h"
#include "gdi/internal.h"

namespace gdi {
namespace {

using sw::Surface;

enum class Op { Copy, And, Paint };

bool OpFor(std::uint32_t rop, Op* op) {
  switch (rop) {
    case SrcCopy: *op = Op::Copy; return true;
    case SrcAnd: *op = Op::And; return true;
    case SrcPaint: *op = Op::Paint; return true;
    default: return false;
  }
}

template <Op op, typename T>
inline void Combine(T& d, T s) {
  if constexpr (op == Op::Copy)
    d = s;
  else if constexpr (op == Op::And)
    d = static_cast<T>(d & s);
  else
    d = static_cast<T>(d | s);
}

// One axis of a transfer. The transfer walks the destination from its starting pixel and the
// source from its own, each in the direction of its extent's sign; destination step k takes
// source step Offset(k). After clipping, destination indexes [first, last) are visible and have
// a source inside the bitmap.
struct Axis {
  std::int64_t start;    // lowest destination index covered
  std::int64_t dstSize;  // |destination extent|
  std::int64_t srcLow;   // lowest source index covered
  std::int64_t srcSize;  // |source extent|
  int dstDir, srcDir;    // +1 or -1: the directions of the two walks
  bool flip;             // the walks run opposite ways: a mirror image
  std::int64_t bias;
  int first = 0, last = 0;

  std::int64_t Offset(std::int64_t k) const {
    // Extents near the int range overflow 64 bits in the product.
    return static_cast<std::int64_t>((static_cast<Int128>(2 * srcSize) * k + bias) / (2 * dstSize));
  }
  std::int64_t Source(int i) const {
    const std::int64_t u = i - start;
    const std::int64_t k = dstDir > 0 ? u : dstSize - 1 - u;
    const std::int64_t o = Offset(k);
    return srcDir > 0 ? srcLow + o : srcLow + srcSize - 1 - o;
  }

  // Source(i) for every i in [first, last), stepped without a division per index.
  void Map(int* out) const {
    const int n = last - first;
    if (n <= 0) return;
    const std::int64_t u0 = first - start;
    const std::int64_t kLow = dstDir > 0 ? u0 : dstSize - 1 - (u0 + n - 1);
    const Int128 num = static_cast<Int128>(2 * srcSize) * kLow + bias;
    const std::int64_t den = 2 * dstSize;
    std::int64_t q = static_cast<std::int64_t>(num / den);
    std::int64_t r = static_cast<std::int64_t>(num % den);
    const std::int64_t stepQ = (2 * srcSize) / den, stepR = (2 * srcSize) % den;
#if defined(__wasm__)
    // One to one, every index one from the last: in 32 bits, which vectorise here, where the
    // 64-bit steps cost every transfer its rows.
    if (stepQ == 1 && stepR == 0) {
      const int step = srcDir == dstDir ? 1 : -1;
      const int v0 = static_cast<int>(srcDir > 0 ? srcLow + q : srcLow + srcSize - 1 - q);
      const int base = dstDir > 0 ? v0 : v0 - step * (n - 1);
      for (int i = 0; i < n; ++i) out[i] = base + step * i;
      return;
    }
#endif
    for (int j = 0; j < n; ++j) {
      const std::int64_t v = srcDir > 0 ? srcLow + q : srcLow + srcSize - 1 - q;
      out[dstDir > 0 ? j : n - 1 - j] = static_cast<int>(v);
      q += stepQ;
      r += stepR;
      if (r >= den) {
        r -= den;
        ++q;
      }
    }
  }
};

// False when nothing of the axis is visible within [dstLow, dstLimit).
bool Clip(Axis& a, int dstLow, int dstLimit, int srcLimit) {
  std::int64_t lo = std::max<std::int64_t>(a.start, dstLow);
  std::int64_t hi = std::min<std::int64_t>(a.start + a.dstSize, dstLimit);
  if (lo >= hi) return false;
  a.first = static_cast<int>(lo);
  a.last = static_cast<int>(hi);
  // The mapping is monotonic, so the indexes with a source inside the bitmap are one run.
  auto inside = [&](int i) {
    const std::int64_t s = a.Source(i);
    return s >= 0 && s < srcLimit;
  };
  if (a.srcLow >= 0 && a.srcLow + a.srcSize <= srcLimit) return true;
  // Binary search each end of the run; the visible range may be long (huge stretches).
  const bool rising = !a.flip;
  auto before = [&](int i) {  // true while i lies before the run
    const std::int64_t s = a.Source(i);
    return rising ? s < 0 : s >= srcLimit;
  };
  auto after = [&](int i) { return !before(i) && !inside(i); };
  int l = a.first, h = a.last;
  while (l < h) {
    const int m = l + (h - l) / 2;
    if (before(m))
      l = m + 1;
    else
      h = m;
  }
  const int runStart = l;
  h = a.last;
  while (l < h) {
    const int m = l + (h - l) / 2;
    if (!after(m))
      l = m + 1;
    else
      h = m;
  }
  a.first = runStart;
  a.last = l;
  return a.first < a.last;
}

Axis MakeAxis(int pos, int size, int srcPos, int srcSize, bool columns) {
  Axis a{};
  a.dstDir = size < 0 ? -1 : 1;
  a.srcDir = srcSize < 0 ? -1 : 1;
  a.dstSize = size < 0 ? -std::int64_t{size} : size;
  a.srcSize = srcSize < 0 ? -std::int64_t{srcSize} : srcSize;
  a.start = size < 0 ? std::int64_t{pos} + size + 1 : pos;
  a.srcLow = srcSize < 0 ? std::int64_t{srcPos} + srcSize + 1 : srcPos;
  a.flip = a.dstDir != a.srcDir;
  if (a.dstSize >= a.srcSize)
    a.bias = a.srcSize - 1;
  else
    a.bias = columns ? 2 * a.srcSize - a.dstSize - 1 : a.dstSize;
  return a;
}

// Into a 32-bit surface from 32-bit pixels (8-bit sheets arrive expanded through their table).
// Where the destination keeps its ink, only the columns that can change are worked on: black
// stays black under SRCAND, and black source pixels change nothing under SRCPAINT and nothing
// that is black already under SRCCOPY. inked is the source when the transfer is direct and the
// source knows where its ink lies: a 32-bit record of stretches, or an 8-bit sheet's runs.
// is direct.
// Built twice, the loader picking the clone the processor runs: the pixel loops go twice as wide
// where the wider instructions exist, with the same integer results.
template <Op op>
VEX_WIDE_LOOPS void Rows32(Surface& d, const std::uint32_t* src, int srcWidth,
                           const Surface* inked, const Axis& ax, const Axis& ay, const int* map,
                           const int* rows, bool direct, std::uint32_t* __restrict stretched) {
  const int n = ax.last - ax.first;
  int lastRow = -1;
  const bool mirrored = !direct && ax.flip && ax.dstSize == ax.srcSize;
  const int sx0 = direct ? static_cast<int>(ax.Source(ax.first)) : 0;
  // The destination stretches this transfer touches, and those it covers whole: the same for
  // every row. Up to 64 of them (the playfield's 26 at any screen width) are one window of the
  // row's record; wider transfers go word by word.
  const int first = Surface::FirstTouched(ax.first), end = Surface::EndTouched(ax.last);
  const int inFirst = Surface::FirstInside(ax.first), inEnd = d.EndInside(ax.last);
  const bool windowed = end - first <= 64;
  const std::uint64_t rangeWindow = windowed ? Surface::Bits(0, end - first) : 0;
  const std::uint64_t insideWindow = windowed ? Surface::Bits(inFirst - first, inEnd - first) : 0;
  // A source in the same place within its stretches has its stretches one for one with the
  // destination's: its record's window is the destination's.
  const int srcFirst = Surface::FirstTouched(sx0);
  const bool aligned = inked && inked->bpp == 32 && (sx0 & 15) == (ax.first & 15);
  const bool crosses = Surface::Crosses(first, end - first);
  const bool sourceCrosses = Surface::Crosses(srcFirst, end - first);
  const int w0 = first >> 6, w1 = ((end - 1) >> 6) + 1;
  static thread_local std::vector<std::uint64_t> range, inside, from;
  if (d.KeepsInk() && !windowed) {
    for (auto* v : {&range, &inside, &from}) v->resize(static_cast<std::size_t>(d.inkWords));
    for (int w = w0; w < w1; ++w) {
      range[w] = Surface::WordBits(w, first, end);
      inside[w] = Surface::WordBits(w, inFirst, inEnd);
    }
  }
  const std::uint64_t* rangeWords = range.data();
  const std::uint64_t* insideWords = inside.data();
  std::uint64_t* fromWords = from.data();
  for (int y = ay.first; y < ay.last; ++y) {
    const int sy = rows[y - ay.first];
    std::uint32_t* __restrict out = d.Row32(y) + ax.first;
    const std::uint32_t* __restrict in =
        src + static_cast<std::size_t>(sy) * static_cast<std::size_t>(srcWidth);
    auto work = [&](int i0, int i1) {
      if (direct) {
        const std::uint32_t* __restrict from = in + sx0;
        if constexpr (op == Op::Copy) {
          std::memcpy(out + i0, from + i0, static_cast<std::size_t>(i1 - i0) * 4);
        } else {
          for (int i = i0; i < i1; ++i) Combine<op>(out[i], from[i]);
        }
      } else if (mirrored) {
        const std::uint32_t* __restrict from = in + map[0];
        for (int i = i0; i < i1; ++i) Combine<op>(out[i], from[-i]);
      } else if (stretched) {
        // Enlarged rows repeat: gather each source row once, then combine in a straight loop.
        if (sy != lastRow) {
          for (int i = 0; i < n; ++i) stretched[i] = in[map[i]];
          lastRow = sy;
        }
        if constexpr (op == Op::Copy) {
          std::memcpy(out + i0, stretched + i0, static_cast<std::size_t>(i1 - i0) * 4);
        } else {
          for (int i = i0; i < i1; ++i) Combine<op>(out[i], stretched[i]);
        }
      } else {
        for (int i = i0; i < i1; ++i) Combine<op>(out[i], in[map[i]]);
      }
    };
    if (!d.KeepsInk()) {
      work(0, n);
      continue;
    }
    // Works on the stretches of one record word (bit k standing for stretch base + k) that can
    // change, and returns the word as it is afterwards.
    auto combine = [&](std::uint64_t record, int base, std::uint64_t range, std::uint64_t inside,
                       std::uint64_t from) {
      std::uint64_t touch = from;
      if constexpr (op == Op::Copy) {
        touch = (record & range) | from;
        record = (record & ~inside) | from;
      } else if constexpr (op == Op::And) {
        touch = record & range;
      } else {
        record |= from;
      }
      sw::ForWordRuns(touch, base, [&](int a, int b) {
        const int lo = std::max(a << Surface::InkShift, ax.first);
        const int hi = std::min(b << Surface::InkShift, ax.last);
        if (lo < hi) work(lo - ax.first, hi - ax.first);
      });
      return record;
    };
    // The destination stretches where the source may have ink: all of them, unless the source
    // keeps a record.
    auto sourceRuns = [&](auto&& mark) {
      auto columns = [&](int a, int b) {
        const int lo = std::max(a, sx0), hi = std::min(b, sx0 + n);
        if (lo < hi)
          mark(Surface::FirstTouched(ax.first + lo - sx0), Surface::EndTouched(ax.first + hi - sx0));
      };
      if (inked->bpp == 8) {
        const Surface::Run* run = inked->inkRuns.data() + inked->inkRunRows[sy];
        const Surface::Run* last = inked->inkRuns.data() + inked->inkRunRows[sy + 1];
        run = std::partition_point(run, last, [&](const Surface::Run& r) { return r.b <= sx0; });
        for (; run != last && run->a < sx0 + n; ++run) columns(run->a, run->b);
        return;
      }
      sw::ForRuns(inked->InkRow(sy), srcFirst, Surface::EndTouched(sx0 + n), [&](int a, int b) {
        columns(a << Surface::InkShift, b << Surface::InkShift);
      });
    };
    if (windowed) {
      std::uint64_t from = rangeWindow;
      if (aligned) {
        from = inked->Window(sy, srcFirst, sourceCrosses) & rangeWindow;
        // A source's record tells of whole stretches, and at the transfer's edges part of a
        // stretch lies outside it (ink off the playfield): the part that comes is looked at.
        auto settle = [&](int bit, int i0, int i1) {
          if ((from >> bit & 1) == 0) return;
          std::uint32_t any = 0;
          for (int i = i0; i < i1; ++i) any |= in[sx0 + i];
          if (any == 0) from &= ~(std::uint64_t{1} << bit);
        };
        if (first < inFirst) settle(0, 0, std::min(n, ((first + 1) << Surface::InkShift) - ax.first));
        if (inEnd < end)
          settle(end - 1 - first, std::max(0, ((end - 1) << Surface::InkShift) - ax.first), n);
      } else if (inked) {
        from = 0;
        sourceRuns([&](int a, int b) { from |= Surface::Bits(a - first, b - first); });
      }
      const std::uint64_t record =
          combine(d.Window(y, first, crosses), first, rangeWindow, insideWindow, from);
      if constexpr (op != Op::And) d.SetWindow(y, first, crosses, rangeWindow, record);
      // An edge stretch the source brought no ink to may have turned black all over.
      if constexpr (op == Op::Copy) {
        if (first < inFirst && (from & 1) == 0) sw::SettleEdge(d, y, first);
        if (inEnd < end && (from >> (end - 1 - first) & 1) == 0) sw::SettleEdge(d, y, end - 1);
      }
      continue;
    }
    if (inked) {
      std::fill(fromWords + w0, fromWords + w1, 0);
      sourceRuns([&](int a, int b) { Surface::SetBits(fromWords, a, b); });
    }
    std::uint64_t* record = d.InkRow(y);
    for (int w = w0; w < w1; ++w)
      record[w] = combine(record[w], w << 6, rangeWords[w], insideWords[w],
                          inked ? fromWords[w] : rangeWords[w]);
  }
}

// 8-bit destinations combine colour-table indexes, as a palette device does. Not a hot path.
template <Op op>
void Rows8(Surface& d, const Surface& s, const Axis& ax, const Axis& ay, const int* map,
           const int* rows) {
  const bool sameTable = s.bpp == 8 && s.table == d.table;
  std::uint32_t lastRgb = 0xFFFFFFFFu;
  std::uint8_t lastIndex = 0;
  for (int y = ay.first; y < ay.last; ++y) {
    std::uint8_t* out = d.Row8(y);
    const auto sy = static_cast<std::size_t>(rows[y - ay.first]);
    for (int i = 0; i < ax.last - ax.first; ++i) {
      const int sx = map[i];
      std::uint8_t v;
      if (s.bpp == 8 && sameTable) {
        v = s.px8[sy * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(sx)];
      } else {
        const std::uint32_t rgb = s.bpp == 8 ? s.table[s.px8[sy * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(sx)]]
                                             : s.Pixels32()[sy * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(sx)];
        if (rgb != lastRgb) {
          lastRgb = rgb;
          lastIndex = d.Nearest(rgb);
        }
        v = lastIndex;
      }
      Combine<op>(out[ax.first + i], v);
    }
  }
}

bool Transfer(Dc dst, int x, int y, int w, int h, Dc src, int sx, int sy, int sw, int sh,
              std::uint32_t rop) {
  if (sw::CopiedOntoItself(dst, x, y, w, h, src, sx, sy, sw, sh, rop)) return true;
  Surface* d = sw::Target(dst);
  if (!d) return false;
  if (rop == Blackness) {
    const std::int64_t x0 = w < 0 ? std::int64_t{x} + w + 1 : x;
    const std::int64_t x1 = w < 0 ? std::int64_t{x} + 1 : std::int64_t{x} + w;
    const std::int64_t y0 = h < 0 ? std::int64_t{y} + h + 1 : y;
    const std::int64_t y1 = h < 0 ? std::int64_t{y} + 1 : std::int64_t{y} + h;
    const Rect area = sw::Drawable(dst, *d);
    const int cx0 = static_cast<int>(std::max<std::int64_t>(x0, area.left));
    const int cx1 = static_cast<int>(std::min<std::int64_t>(x1, area.right));
    const int cy0 = static_cast<int>(std::max<std::int64_t>(y0, area.top));
    const int cy1 = static_cast<int>(std::min<std::int64_t>(y1, area.bottom));
    const sw::Ink black = sw::MakeInk(*d, 0);
    sw::FillBlock(*d, cy0, cy1, cx0, cx1, black.rgb, black.index);
    return true;
  }
  Op op;
  if (!OpFor(rop, &op)) return false;
  Surface* s = sw::Source(src);
  if (!s) return false;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;

  Axis ax = MakeAxis(x, w, sx, sw, true);
  Axis ay = MakeAxis(y, h, sy, sh, false);
  const Rect area = sw::Drawable(dst, *d);
  if (!Clip(ax, area.left, area.right, s->width) || !Clip(ay, area.top, area.bottom, s->height))
    return true;

  // A transfer within one surface reads from a copy, so overlapping rectangles stay intact.
  std::optional<Surface> copy;
  if (s == d) {
    copy.emplace();
    copy->width = s->width;
    copy->height = s->height;
    copy->bpp = s->bpp;
    copy->table = s->table;
    if (s->bpp == 32)
      copy->px32.assign(s->Pixels32(), s->Pixels32() + s->PixelCount());
    else
      copy->px8 = s->px8;
    s = &*copy;
  }

  const bool direct = ax.dstSize == ax.srcSize && !ax.flip;
  static thread_local std::vector<int> map, rows;
  if (!direct || d->bpp == 8) {
    map.resize(static_cast<std::size_t>(ax.last - ax.first));
    ax.Map(map.data());
  }
  rows.resize(static_cast<std::size_t>(ay.last - ay.first));
  ay.Map(rows.data());
  const int* m = map.data();
  const int* r = rows.data();
  if (d->bpp == 32) {
    const std::uint32_t* px = s->bpp == 32 ? s->Pixels32() : s->Expanded();
    static thread_local std::vector<std::uint32_t> gathered;
    std::uint32_t* row = nullptr;
    if (!direct && ay.dstSize > ay.srcSize) {
      gathered.resize(static_cast<std::size_t>(ax.last - ax.first));
      row = gathered.data();
    }
    // A sheet's runs are looked up row by row: worth it for a sprite, not for a streak's column.
    // A mask's ink is of no use: it only ever darkens what is there.
    const bool sprite = s->bpp == 8 && ax.last - ax.first > (1 << Surface::InkShift);
    const Surface* inked =
        op != Op::And && direct && (sprite || (s->bpp == 32 && s->KeepsInk())) ? s : nullptr;
    switch (op) {
      case Op::Copy: Rows32<Op::Copy>(*d, px, s->width, inked, ax, ay, m, r, direct, row); break;
      case Op::And: Rows32<Op::And>(*d, px, s->width, inked, ax, ay, m, r, direct, row); break;
      case Op::Paint: Rows32<Op::Paint>(*d, px, s->width, inked, ax, ay, m, r, direct, row); break;
    }
    sw::ShareAfterCopy(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
  } else {
    switch (op) {
      case Op::Copy: Rows8<Op::Copy>(*d, *s, ax, ay, m, r); break;
      case Op::And: Rows8<Op::And>(*d, *s, ax, ay, m, r); break;
      case Op::Paint: Rows8<Op::Paint>(*d, *s, ax, ay, m, r); break;
    }
  }
  return true;
}

}  // namespace

bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
            std::uint32_t rop) {
  return Transfer(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

bool StretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                int srcWidth, int srcHeight, std::uint32_t rop) {
  return Transfer(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

}  // namespace gdi
