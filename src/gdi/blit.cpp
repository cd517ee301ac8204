// Bit-block transfers: BitBlt and StretchBlt with SRCCOPY, SRCAND, SRCPAINT and BLACKNESS.
//
// Geometry, decided once per call before any pixel is touched:
// - A rectangle given as (x, width) covers the columns from min(x, x + width) up to, not
//   including, max(x, x + width); a negative width on one side only mirrors. So a destination at x
//   with width -96 covers x - 96 .. x - 1, and its column x - 1 shows source column 0.
// - Stretching is nearest pixel, sampled at pixel centres: destination column k (counted from the
//   destination's mirrored-or-not start) takes source column floor((2k + 1) * sw / (2 * dw)),
//   in exact integer arithmetic. A 1:1 transfer is the identity; a 2x enlargement repeats every column
//   twice; a 2:1 reduction keeps columns 1, 3, 5 ...; dropped pixels are not combined.
// - The destination is clipped to its surface first, so only visible pixels are mapped, however
//   large the destination. Destination pixels whose source lies outside the source bitmap are
//   left unchanged.
#include <algorithm>
#include <cstring>
#include <vector>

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

// One axis of a transfer after clipping: destination indexes [first, last) are visible and have a
// source inside the bitmap; Source(i) gives the source index of destination index i.
struct Axis {
  std::int64_t start;    // destination index of the rectangle's first column or row
  std::int64_t dstSize;  // |destination extent|
  std::int64_t srcStart;
  std::int64_t srcSize;  // |source extent|
  bool flip;
  int first = 0, last = 0;

  std::int64_t Source(int i) const {
    std::int64_t k = i - start;
    if (flip) k = dstSize - 1 - k;
    // Extents near the int range overflow 64 bits in the product.
    const __int128 scaled = static_cast<__int128>(2 * k + 1) * srcSize / (2 * dstSize);
    return srcStart + static_cast<std::int64_t>(scaled);
  }

  // Source(i) for every i in [first, last), stepped without a division per index.
  void Map(int* out) const {
    const int n = last - first;
    if (n <= 0) return;
    // k runs upward from kFirst; mirrored, the output is written from its far end.
    const std::int64_t kFirst = flip ? dstSize - 1 - (last - 1 - start) : first - start;
    const __int128 num = static_cast<__int128>(2 * kFirst + 1) * srcSize;
    const std::int64_t den = 2 * dstSize;
    std::int64_t q = static_cast<std::int64_t>(num / den);
    std::int64_t r = static_cast<std::int64_t>(num % den);
    const std::int64_t stepQ = (2 * srcSize) / den, stepR = (2 * srcSize) % den;
    for (int j = 0; j < n; ++j) {
      out[flip ? n - 1 - j : j] = static_cast<int>(srcStart + q);
      q += stepQ;
      r += stepR;
      if (r >= den) {
        r -= den;
        ++q;
      }
    }
  }
};

// False when nothing of the axis is visible.
bool Clip(Axis& a, int dstLimit, int srcLimit) {
  std::int64_t lo = std::max<std::int64_t>(a.start, 0);
  std::int64_t hi = std::min<std::int64_t>(a.start + a.dstSize, dstLimit);
  if (lo >= hi) return false;
  a.first = static_cast<int>(lo);
  a.last = static_cast<int>(hi);
  // The mapping is monotonic, so the indexes with a source inside the bitmap are one run.
  auto inside = [&](int i) {
    const std::int64_t s = a.Source(i);
    return s >= 0 && s < srcLimit;
  };
  if (a.srcStart >= 0 && a.srcStart + a.srcSize <= srcLimit) return true;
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

Axis MakeAxis(int pos, int size, int srcPos, int srcSize) {
  Axis a{};
  a.start = size < 0 ? std::int64_t{pos} + size : pos;
  a.dstSize = size < 0 ? -std::int64_t{size} : size;
  a.srcStart = srcSize < 0 ? std::int64_t{srcPos} + srcSize : srcPos;
  a.srcSize = srcSize < 0 ? -std::int64_t{srcSize} : srcSize;
  a.flip = (size < 0) != (srcSize < 0);
  return a;
}

// Into a 32-bit surface from 32-bit pixels (8-bit sheets arrive expanded through their table).
template <Op op>
void Rows32(Surface& d, const std::uint32_t* src, int srcWidth, const Axis& ax, const Axis& ay,
            const int* map, const int* rows, bool direct, std::uint32_t* __restrict stretched) {
  const int n = ax.last - ax.first;
  int lastRow = -1;
  const bool mirrored = !direct && ax.flip && ax.dstSize == ax.srcSize;
  const std::size_t sx0 = direct ? static_cast<std::size_t>(ax.Source(ax.first)) : 0;
  for (int y = ay.first; y < ay.last; ++y) {
    std::uint32_t* __restrict out = d.Row32(y) + ax.first;
    const std::uint32_t* __restrict in =
        src + static_cast<std::size_t>(rows[y - ay.first]) * static_cast<std::size_t>(srcWidth);
    if (direct) {
      const std::uint32_t* __restrict from = in + sx0;
      if constexpr (op == Op::Copy) {
        std::memcpy(out, from, static_cast<std::size_t>(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) Combine<op>(out[i], from[i]);
      }
    } else if (mirrored) {
      const std::uint32_t* __restrict from = in + map[0];
      for (int i = 0; i < n; ++i) Combine<op>(out[i], from[-i]);
    } else if (stretched) {
      // Enlarged rows repeat: gather each source row once, then combine in a straight loop.
      const int sy = rows[y - ay.first];
      if (sy != lastRow) {
        for (int i = 0; i < n; ++i) stretched[i] = in[map[i]];
        lastRow = sy;
      }
      if constexpr (op == Op::Copy) {
        std::memcpy(out, stretched, static_cast<std::size_t>(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) Combine<op>(out[i], stretched[i]);
      }
    } else {
      for (int i = 0; i < n; ++i) Combine<op>(out[i], in[map[i]]);
    }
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
                                             : s.px32[sy * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(sx)];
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
  Surface* d = sw::Target(dst);
  if (!d) return false;
  if (rop == Blackness) {
    const std::int64_t x0 = std::min<std::int64_t>(x, std::int64_t{x} + w);
    const std::int64_t x1 = std::max<std::int64_t>(x, std::int64_t{x} + w);
    const std::int64_t y0 = std::min<std::int64_t>(y, std::int64_t{y} + h);
    const std::int64_t y1 = std::max<std::int64_t>(y, std::int64_t{y} + h);
    const int cx0 = static_cast<int>(std::max<std::int64_t>(x0, 0));
    const int cx1 = static_cast<int>(std::min<std::int64_t>(x1, d->width));
    const int cy0 = static_cast<int>(std::max<std::int64_t>(y0, 0));
    const int cy1 = static_cast<int>(std::min<std::int64_t>(y1, d->height));
    const sw::Ink black = sw::MakeInk(*d, 0);
    for (int row = cy0; row < cy1 && cx0 < cx1; ++row)
      sw::FillSpan(*d, row, cx0, cx1, black.rgb, black.index);
    return true;
  }
  Op op;
  if (!OpFor(rop, &op)) return false;
  Surface* s = sw::Source(src);
  if (!s) return false;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;

  Axis ax = MakeAxis(x, w, sx, sw);
  Axis ay = MakeAxis(y, h, sy, sh);
  if (!Clip(ax, d->width, s->width) || !Clip(ay, d->height, s->height)) return true;

  // A transfer within one surface reads from a copy, so overlapping rectangles stay intact.
  Surface copy;
  if (s == d) {
    copy = *s;
    s = &copy;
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
    const std::uint32_t* px = s->bpp == 32 ? s->px32.data() : s->Expanded();
    static thread_local std::vector<std::uint32_t> gathered;
    std::uint32_t* row = nullptr;
    if (!direct && ay.dstSize > ay.srcSize) {
      gathered.resize(static_cast<std::size_t>(ax.last - ax.first));
      row = gathered.data();
    }
    switch (op) {
      case Op::Copy: Rows32<Op::Copy>(*d, px, s->width, ax, ay, m, r, direct, row); break;
      case Op::And: Rows32<Op::And>(*d, px, s->width, ax, ay, m, r, direct, row); break;
      case Op::Paint: Rows32<Op::Paint>(*d, px, s->width, ax, ay, m, r, direct, row); break;
    }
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
