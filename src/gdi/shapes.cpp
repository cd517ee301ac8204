// Lines, polygons, ellipses, rounded rectangles and rectangle fills.
//
// Pen rules:
// - Width 0 or 1: one-pixel lines that leave out their last point. The line steps one pixel along
//   its longer axis; at step t of n the shorter axis is at the nearest pixel to the exact
//   position start + t * d / n, an exact half taking the smaller coordinate (the pixel above on a
//   flat line, the one to the left on a steep one). A line and its reverse thus cover the same
//   pixels but for their end points, as with the platform's own lines. A line of length zero
//   draws nothing.
// - Width w >= 2: the band between the lines offset w/2 to either side, its corners rounded to
//   whole points and filled by the polygon rule, with a round dot on each end: the filled
//   ellipse of the w x w box from x - w/2, y - w/2 (a zero-length line is just the dot). Far-off
//   lines (beyond about a million) fall back to an exact capsule that clips itself first.
// Fill rules: coordinates name pixels, so a polygon fills pixel (x, y) when the point (x, y) lies
// inside it (even-odd), a point on a left or top edge counting as inside and one on a right or
// bottom edge as outside; a closed outline's right and bottom edges are left to the pen.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "gdi/int128.h"
#include "gdi/internal.h"

namespace gdi {
namespace {

using sw::Ink;
using sw::Surface;

struct Pen {
  bool visible;
  int width;  // 1 for the one-pixel pens (0 and 1)
  Ink ink{};
};

Pen PenOf(Dc dc, Surface& s) {
  const Obj p = dc->pen;
  if (p->color == sw::NoColor) return Pen{false, 0, {}};
  return Pen{true, std::max(1, p->penWidth), sw::MakeInk(s, sw::Resolve(dc, p->color))};
}

bool BrushInk(Dc dc, Obj brush, Surface& s, Ink* ink) {
  if (brush->color == sw::NoColor) return false;
  *ink = sw::MakeInk(s, sw::Resolve(dc, brush->color));
  return true;
}

// Shapes drawn the plain way, piece by piece (tests compare the two).
bool referenceShapes = false;

void ThinLine(Surface& s, int x0, int y0, int x1, int y1, Ink ink) {
  const std::int64_t dx = std::int64_t{x1} - x0, dy = std::int64_t{y1} - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady;
  if (n == 0) return;
  const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minorD = xMajor ? dy : dx;
  const std::int64_t majorLimit = xMajor ? s.width : s.height;
  const std::int64_t minorLimit = xMajor ? s.height : s.width;
  // Only the steps whose major coordinate lands on the surface are walked.
  std::int64_t tLo = 0, tHi = n;
  if (majorStep > 0) {
    tLo = std::max(tLo, -major0);
    tHi = std::min(tHi, majorLimit - major0);
  } else {
    tLo = std::max(tLo, major0 - (majorLimit - 1));
    tHi = std::min(tHi, major0 + 1);
  }
  // ceil((2 t d - n) / 2n): the nearest pixel, halves to the smaller coordinate.
  auto nearest = [&](std::int64_t t) {
    const Int128 num = static_cast<Int128>(2 * t) * minorD - n, den = 2 * n;
    return static_cast<std::int64_t>(num >= 0 ? (num + den - 1) / den : -((-num) / den));
  };
  auto plot = [&](std::int64_t t, std::int64_t up) {
    const std::int64_t major = major0 + majorStep * t;
    const std::int64_t minor = minor0 + up;
    if (minor < 0 || minor >= minorLimit) return;
    if (xMajor)
      sw::Plot(s, static_cast<int>(major), static_cast<int>(minor), ink);
    else
      sw::Plot(s, static_cast<int>(minor), static_cast<int>(major), ink);
  };
  if (referenceShapes) {
    for (std::int64_t t = tLo; t < tHi; ++t) plot(t, nearest(t));
    return;
  }
  if (tLo >= tHi) return;
  // The same quotient carried from step to step: with 2t d - n = up * 2n - rest, 0 <= rest < 2n,
  // each step adds 2d, at most 2n either way, so the quotient moves by one at most.
  const std::int64_t den = 2 * n, step = 2 * minorD;
  std::int64_t up = nearest(tLo);
  std::int64_t rest = static_cast<std::int64_t>(static_cast<Int128>(up) * den -
                                                (static_cast<Int128>(2 * tLo) * minorD - n));
  // Both coordinates are checked, so each pixel is written straight, its stretch marked as ink.
  const bool wide = s.bpp == 32, keeps = s.KeepsInk();
  for (std::int64_t t = tLo; t < tHi; ++t) {
    const std::int64_t minor = minor0 + up;
    if (minor >= 0 && minor < minorLimit) {
      const std::int64_t major = major0 + majorStep * t;
      const int x = static_cast<int>(xMajor ? major : minor);
      const int y = static_cast<int>(xMajor ? minor : major);
      if (wide) {
        s.Row32(y)[x] = ink.rgb;
        if (keeps) {
          const int k = x >> Surface::InkShift;
          s.InkRow(y)[k >> 6] |= std::uint64_t{1} << (k & 63);
        }
      } else {
        s.Row8(y)[x] = ink.index;
      }
    }
    rest -= step;
    if (rest < 0) {
      ++up;
      rest += den;
    } else if (rest >= den) {
      --up;
      rest -= den;
    }
  }
}

// A wide stroke in doubled coordinates: endpoints and radius scaled by two, so that pixel centres
// (2x + 1) and pixel corners (2x) are both integers.
struct Capsule {
  std::int64_t ax, ay, bx, by, w;

  bool Covers(std::int64_t qx, std::int64_t qy) const {
    const std::int64_t dx = bx - ax, dy = by - ay;
    const std::int64_t vx = qx - ax, vy = qy - ay;
    const std::int64_t len2 = dx * dx + dy * dy;
    const std::int64_t dot = vx * dx + vy * dy;
    const std::int64_t w2 = w * w;
    if (len2 == 0 || dot <= 0) return vx * vx + vy * vy <= w2;
    if (dot >= len2) {
      const std::int64_t ux = qx - bx, uy = qy - by;
      return ux * ux + uy * uy <= w2;
    }
    const Int128 cross = static_cast<Int128>(vx) * dy - static_cast<Int128>(vy) * dx;
    return cross * cross <= static_cast<Int128>(w2) * len2;
  }
  bool CoversPixel(int px, int py) const { return Covers(2 * std::int64_t{px} + 1, 2 * std::int64_t{py} + 1); }
};

// Tightens [lo, hi] by lo <= a * q + b <= hi solved for q.
void Linear(double a, double b, double lo, double hi, double* qlo, double* qhi) {
  if (a == 0) {
    if (b < lo || b > hi) {
      *qlo = 1;
      *qhi = 0;
    }
    return;
  }
  double l = (lo - b) / a, h = (hi - b) / a;
  if (a < 0) std::swap(l, h);
  *qlo = std::max(*qlo, l);
  *qhi = std::min(*qhi, h);
}

// Cuts a segment to the box [lo, hi] on both axes (Liang-Barsky); false when it misses.
bool ClipSegment(double lo, double hiX, double hiY, double* x0, double* y0, double* x1, double* y1) {
  double t0 = 0, t1 = 1;
  const double dx = *x1 - *x0, dy = *y1 - *y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x0 - lo, hiX - *x0, *y0 - lo, hiY - *y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ax = *x0 + t0 * dx, ay = *y0 + t0 * dy;
  *x1 = *x0 + t1 * dx;
  *y1 = *y0 + t1 * dy;
  *x0 = ax;
  *y0 = ay;
  return true;
}

void WideLine(Surface& s, int x0, int y0, int x1, int y1, int width, Ink ink) {
  // Far-off end points are first brought near the surface (exact tests square the coordinates);
  // the cut lies beyond the pen's reach, so what shows is unchanged but for rounding.
  width = std::min(width, 1 << 16);
  constexpr int Far = 1 << 20;
  if (std::abs(std::int64_t{x0}) > Far || std::abs(std::int64_t{y0}) > Far ||
      std::abs(std::int64_t{x1}) > Far || std::abs(std::int64_t{y1}) > Far) {
    const double m = width + 2.0;
    double ax = x0, ay = y0, bx = x1, by = y1;
    if (!ClipSegment(-m, s.width + m, s.height + m, &ax, &ay, &bx, &by)) return;
    x0 = static_cast<int>(std::lround(ax));
    y0 = static_cast<int>(std::lround(ay));
    x1 = static_cast<int>(std::lround(bx));
    y1 = static_cast<int>(std::lround(by));
  }
  const std::int64_t o = width & 1;
  const Capsule c{2 * std::int64_t{x0} + o, 2 * std::int64_t{y0} + o, 2 * std::int64_t{x1} + o,
                  2 * std::int64_t{y1} + o, width};
  const std::int64_t top = std::min(c.ay, c.by) - c.w, bottom = std::max(c.ay, c.by) + c.w;
  // Rows whose centre 2py + 1 lies in [top, bottom], with a row to spare at each end (the
  // halving truncates toward zero); rows the stroke misses draw nothing.
  const std::int64_t pyLo = std::max<std::int64_t>(top / 2 - 1, 0);
  const std::int64_t pyHi = std::min<std::int64_t>(bottom / 2 + 1, s.height - 1);
  const double dx = static_cast<double>(c.bx - c.ax), dy = static_cast<double>(c.by - c.ay);
  const double len2 = dx * dx + dy * dy;
  const double w = static_cast<double>(c.w);
  for (std::int64_t py = pyLo; py <= pyHi; ++py) {
    const double qy = static_cast<double>(2 * py + 1);
    double lo = INFINITY, hi = -INFINITY;
    for (int end = 0; end < 2; ++end) {
      const double ex = static_cast<double>(end ? c.bx : c.ax);
      const double ey = static_cast<double>(end ? c.by : c.ay);
      const double d = qy - ey;
      if (d * d <= w * w) {
        const double half = std::sqrt(w * w - d * d);
        lo = std::min(lo, ex - half);
        hi = std::max(hi, ex + half);
      }
    }
    if (len2 > 0) {
      const double ax = static_cast<double>(c.ax), ay = static_cast<double>(c.ay);
      double qlo = -INFINITY, qhi = INFINITY;
      Linear(dx, (0 - ax) * dx + (qy - ay) * dy, 0, len2, &qlo, &qhi);
      const double reach = w * std::sqrt(len2);
      Linear(dy, (0 - ax) * dy - (qy - ay) * dx, -reach, reach, &qlo, &qhi);
      if (qlo <= qhi) {
        lo = std::min(lo, qlo);
        hi = std::max(hi, qhi);
      }
    }
    if (!(lo <= hi)) continue;
    const int y = static_cast<int>(py);
    // Estimate in floating point, then settle both ends with the exact test.
    std::int64_t l = static_cast<std::int64_t>(std::ceil((lo - 1) / 2));
    std::int64_t r = static_cast<std::int64_t>(std::floor((hi - 1) / 2));
    l = std::clamp<std::int64_t>(l, -1, s.width);
    r = std::clamp<std::int64_t>(r, -1, s.width);
    while (l > 0 && c.CoversPixel(static_cast<int>(l - 1), y)) --l;
    while (l <= r && !c.CoversPixel(static_cast<int>(l), y)) ++l;
    while (r < s.width - 1 && c.CoversPixel(static_cast<int>(r + 1), y)) ++r;
    while (r >= l && !c.CoversPixel(static_cast<int>(r), y)) --r;
    if (l <= r) sw::Span(s, y, static_cast<int>(l), static_cast<int>(r + 1), ink);
  }
}

// Points this near the origin are stroked as bands and dots; farther ones as exact capsules.
bool NearForBands(int x, int y) {
  constexpr double Far = 1 << 20;
  return std::abs(static_cast<double>(x)) < Far && std::abs(static_cast<double>(y)) < Far;
}

// A span of any coordinates, clipped to the surface.
void ClippedSpan(Surface& s, std::int64_t y, std::int64_t x0, std::int64_t x1, Ink ink) {
  if (y < 0 || y >= s.height) return;
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, s.width);
  if (x0 < x1)
    sw::FillSpan(s, static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), ink.rgb,
                 ink.index);
}

// The rows of a polygon's even-odd fill between rows yLo and yHi: emit(y, l, r) for the pixels
// [l, r) of row y, l < r, unclipped. With integer points, every crossing is a point's x plus a
// small quotient whose fraction, when it has one, lies far above the sums' rounding error: the rows
// of a moved polygon (up to about a million out) are the rows moved.
template <class Emit>
void PolygonSpans(const Point* pts, int count, int yLo, int yHi, Emit emit) {
  int minY = pts[0].y, maxY = pts[0].y;
  bool near = true;
  for (int i = 0; i < count; ++i) {
    minY = std::min(minY, pts[i].y);
    maxY = std::max(maxY, pts[i].y);
    near = near && NearForBands(pts[i].x, pts[i].y);
  }
  const int rowLo = std::max(minY, yLo), rowHi = std::min(maxY, yHi);
  if (rowLo >= rowHi) return;
  if (near && !referenceShapes) {
    // Near points: a crossing x = ax + (y - ay) dx / dy rounds up to exactly ax + ceil((y - ay)
    // dx / dy), as the quotient's fraction (at least 1 / |dy| > 2^-21 when it has one) is far
    // above the floating point's error (below 2^-30). That ceiling is carried from row to row in
    // whole numbers; the crossings' order rounded up is their order.
    struct Crossing {
      int y0, y1;          // rows [y0, y1) cross it
      std::int64_t x;      // ax + ceil(m / d) on the current row, m = (y - ay) dx sign(dy)
      std::int64_t rest;   // ceil(m / d) d - m, in [0, d)
      std::int64_t d, stepX, stepRest;  // |dy|; the same for m's step of dx sign(dy)
    };
    static thread_local std::vector<Crossing> crossings;
    crossings.clear();
    auto up = [](std::int64_t m, std::int64_t d) { return m >= 0 ? (m + d - 1) / d : -((-m) / d); };
    for (int i = 0; i < count; ++i) {
      const Point& a = pts[i];
      const Point& b = pts[i + 1 < count ? i + 1 : 0];
      if (a.y == b.y) continue;
      const int y0 = std::max(std::min(a.y, b.y), rowLo), y1 = std::min(std::max(a.y, b.y), rowHi);
      if (y0 >= y1) continue;
      const std::int64_t dy = std::int64_t{b.y} - a.y, d = dy < 0 ? -dy : dy;
      const std::int64_t dx = dy < 0 ? std::int64_t{a.x} - b.x : std::int64_t{b.x} - a.x;
      const std::int64_t m = (std::int64_t{y0} - a.y) * dx;
      const std::int64_t q = up(m, d), sq = up(dx, d);
      crossings.push_back(Crossing{y0, y1, a.x + q, q * d - m, d, sq, sq * d - dx});
    }
    std::int64_t xs[8];
    static thread_local std::vector<std::int64_t> many;
    for (int y = rowLo; y < rowHi; ++y) {
      std::size_t n = 0;
      std::int64_t* row = xs;
      if (crossings.size() > 8) {
        many.resize(crossings.size());
        row = many.data();
      }
      for (Crossing& c : crossings) {
        if (y < c.y0 || y >= c.y1) continue;
        const std::int64_t v = c.x;
        std::size_t j = n++;
        for (; j > 0 && v < row[j - 1]; --j) row[j] = row[j - 1];
        row[j] = v;
        c.x += c.stepX;
        c.rest += c.stepRest;
        if (c.rest >= c.d) {
          c.rest -= c.d;
          --c.x;
        }
      }
      for (std::size_t k = 0; k + 1 < n; k += 2)
        if (row[k] < row[k + 1]) emit(y, row[k], row[k + 1]);
    }
    return;
  }
  // The edges that cross rows, found once; each row's crossings are computed from them exactly as
  // from the points themselves.
  struct Edge {
    double y0, y1;  // rows [y0, y1) cross it
    double ax, ay, dx, dy;
  };
  static thread_local std::vector<Edge> edges;
  edges.clear();
  for (int i = 0; i < count; ++i) {
    const Point& a = pts[i];
    const Point& b = pts[i + 1 < count ? i + 1 : 0];
    if (a.y == b.y) continue;
    const bool down = a.y < b.y;
    const double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
    edges.push_back(Edge{y0, y1, static_cast<double>(a.x), static_cast<double>(a.y),
                         static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y});
  }
  static thread_local std::vector<double> xs;
  for (int y = rowLo; y < rowHi; ++y) {
    const double yc = y;
    xs.clear();
    for (const Edge& e : edges) {
      if (yc < e.y0 || yc >= e.y1) continue;
      xs.push_back(e.ax + (yc - e.ay) * e.dx / e.dy);
    }
    // Rows cross a few edges: an insertion sort.
    for (std::size_t k = 1; k < xs.size(); ++k) {
      const double v = xs[k];
      std::size_t j = k;
      for (; j > 0 && v < xs[j - 1]; --j) xs[j] = xs[j - 1];
      xs[j] = v;
    }
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      const double l = std::ceil(xs[k]), r = std::ceil(xs[k + 1]);
      if (l < r) emit(y, static_cast<std::int64_t>(l), static_cast<std::int64_t>(r));
    }
  }
}

void FillPolygon(Surface& s, const Point* pts, int count, Ink ink) {
  PolygonSpans(pts, count, 0, s.height, [&](int y, std::int64_t l, std::int64_t r) {
    ClippedSpan(s, y, l, r, ink);
  });
}

// Boxes larger than this a side have no outline traced (and draw no curve): nothing on a screen
// needs them, and the trace is one point per pixel of the curve.
constexpr std::int64_t MaxEllipseSide = std::int64_t{1} << 16;

// The quarter of the ellipse through the centres of a w x h box's outer pixels, as doubled offsets
// (U, V) from the box's centre, visited from the top of the curve round to its side (U = w - 1).
// The platform traces it from the side: each step goes up, diagonally or left to whichever of
// those lies closest to the curve by the ellipse's equation, until it reaches the middle column.
// A tall narrow ellipse thus never reaches its top row, as on the platform.
template <class Visit>
void EllipseQuadrant(std::int64_t w, std::int64_t h, Visit visit) {
  if (w < 1 || h < 1 || w > MaxEllipseSide || h > MaxEllipseSide) return;
  const std::int64_t a = w - 1, b = h - 1;
  const Int128 a2 = static_cast<Int128>(a) * a, b2 = static_cast<Int128>(b) * b;
  auto error = [&](std::int64_t u, std::int64_t v) {
    const Int128 e = b2 * u * u + a2 * v * v - a2 * b2;
    return e < 0 ? -e : e;
  };
  // The trace depends on the box's size alone, and a wide pen's outline asks for the same dot
  // hundreds of times in a row: the last one is kept.
  static thread_local std::vector<std::pair<std::int64_t, std::int64_t>> trace;
  static thread_local std::int64_t tracedW = 0, tracedH = 0;
  if (w == tracedW && h == tracedH) {
    for (std::size_t k = trace.size(); k-- > 0;) visit(trace[k].first, trace[k].second);
    return;
  }
  tracedW = tracedH = 0;
  trace.clear();
  std::int64_t u = a, v = b & 1;
  const std::int64_t uEnd = a & 1;
  trace.push_back({u, v});
  while (u > uEnd) {
    std::int64_t bu = u - 2, bv = v;
    Int128 best = error(bu, bv);
    auto consider = [&](std::int64_t cu, std::int64_t cv) {
      const Int128 e = error(cu, cv);
      if (e < best) {
        best = e;
        bu = cu;
        bv = cv;
      }
    };
    if (v < b) {
      consider(u, v + 2);
      consider(u - 2, v + 2);
    }
    u = bu;
    v = bv;
    trace.push_back({u, v});
  }
  tracedW = w;
  tracedH = h;
  for (std::size_t k = trace.size(); k-- > 0;) visit(trace[k].first, trace[k].second);
}

// The rows of the ellipse of the box [left, right) x [top, bottom) filled to its outline, outline
// included, unclipped: emit(y, x0, x1) for the pixels [x0, x1) of row y. The doubled centre and an
// outline offset always have the same parity, so the halvings are exact and the rows of a moved box
// are the rows moved.
template <class Emit>
void EllipseSpans(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                  Emit emit) {
  const std::int64_t w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  const std::int64_t cx2 = left + right - 1, cy2 = top + bottom - 1;
  auto rows = [&](std::int64_t u, std::int64_t v) {
    const std::int64_t x0 = (cx2 - u) / 2, x1 = (cx2 + u) / 2 + 1;
    emit((cy2 - v) / 2, x0, x1);
    if (v != 0) emit((cy2 + v) / 2, x0, x1);
  };
  // Each row's span reaches the last outline point on it.
  std::int64_t lastU = -1, lastV = -1;
  EllipseQuadrant(w, h, [&](std::int64_t u, std::int64_t v) {
    if (v != lastV && lastV >= 0) rows(lastU, lastV);
    lastU = u;
    lastV = v;
  });
  if (lastV >= 0) rows(lastU, lastV);
}

// The ellipse of the box [left, right) x [top, bottom) filled to its outline, outline included.
void FillEllipse(Surface& s, int left, int top, int right, int bottom, Ink ink) {
  EllipseSpans(left, top, right, bottom, [&](std::int64_t y, std::int64_t x0, std::int64_t x1) {
    ClippedSpan(s, y, x0, x1, ink);
  });
}

void PenDot(Surface& s, int x, int y, int width, Ink ink);

// One corner of a wide stroke's band: the end point moved by the offset (ox, oy) across the line.
// The platform rounds the corners on the band's right-hand side (the offset pointing to larger x)
// away from the line and the others to the nearest point, halves up; that makes a slanted band a
// little wider on its right, pixel for pixel as the platform draws it.
Point BandCorner(int x, int y, double ox, double oy) {
  const double px = x + ox, py = y + oy;
  if (ox > 0)
    return Point{static_cast<int>(std::ceil(px)),
                 static_cast<int>(oy < 0 ? std::floor(py) : std::ceil(py))};
  return Point{static_cast<int>(std::floor(px + 0.5)), static_cast<int>(std::floor(py + 0.5))};
}

// The corners of the band between the lines offset by half the pen's width to either side of a
// segment of two distinct points.
void BandCorners(int x0, int y0, int x1, int y1, int width, Point band[4]) {
  const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double h = std::min(width, 1 << 16) / 2.0;
  const double ox = -dy / len * h, oy = dx / len * h;
  band[0] = BandCorner(x0, y0, ox, oy);
  band[1] = BandCorner(x1, y1, ox, oy);
  band[2] = BandCorner(x1, y1, -ox, -oy);
  band[3] = BandCorner(x0, y0, -ox, -oy);
}

// The band of a segment of two distinct points, filled by the polygon rule.
void WideBand(Surface& s, int x0, int y0, int x1, int y1, int width, Ink ink) {
  Point band[4];
  BandCorners(x0, y0, x1, y1, width, band);
  FillPolygon(s, band, 4, ink);
}

void WideStroke(Surface& s, int x0, int y0, int x1, int y1, int width, Ink ink);

// Pixels gathered before they are painted, one bit each over a box of the surface, so that a
// figure made of many overlapping pieces of one ink writes each of its pixels once. The bits are
// all clear between uses.
class Cover {
 public:
  // The box [x0, x1) x [y0, y1), already clipped to the surface and not empty.
  void Reset(int x0, int y0, int x1, int y1) {
    x0_ = x0;
    y0_ = y0;
    x1_ = x1;
    y1_ = y1;
    words_ = (x1 - x0 + 63) >> 6;
    const std::size_t need = static_cast<std::size_t>(words_) * static_cast<std::size_t>(y1 - y0);
    if (bits_.size() < need) bits_.resize(need, 0);
    used_.assign(static_cast<std::size_t>(y1 - y0), Used{words_, -1});
  }
  // Pixels [a, b) of row y, any coordinates: what lies outside the box is dropped.
  void Add(std::int64_t y, std::int64_t a, std::int64_t b) {
    if (y < y0_ || y >= y1_) return;
    a = std::max<std::int64_t>(a, x0_) - x0_;
    b = std::min<std::int64_t>(b, x1_) - x0_;
    if (a >= b) return;
    Set(static_cast<int>(y - y0_), static_cast<int>(a), static_cast<int>(b));
  }
  // The same for pixels known to lie inside the box.
  void AddInside(int y, int a, int b) { Set(y - y0_, a - x0_, b - x0_); }
  bool Inside(int x0, int y0, int x1, int y1) const {
    return x0 >= x0_ && x1 <= x1_ && y0 >= y0_ && y1 <= y1_;
  }

  // Fills every run of gathered pixels with ink and clears the bits.
  void Paint(Surface& s, Ink ink) {
    for (int r = 0; r < y1_ - y0_; ++r) {
      const Used u = used_[static_cast<std::size_t>(r)];
      if (u.lo > u.hi) continue;
      std::uint64_t* row = bits_.data() + static_cast<std::size_t>(r) * words_;
      const int y = y0_ + r;
      int start = -1;
      for (int w = u.lo; w <= u.hi; ++w) {
        const std::uint64_t m = row[w];
        row[w] = 0;
        int bit = 0;
        while (bit < 64) {
          const std::uint64_t rest = (start < 0 ? m : ~m) >> bit;
          if (rest == 0) break;
          bit += std::countr_zero(rest);
          if (start < 0) {
            start = w * 64 + bit;
          } else {
            sw::FillSpan(s, y, x0_ + start, x0_ + w * 64 + bit, ink.rgb, ink.index);
            start = -1;
          }
        }
      }
      if (start >= 0) sw::FillSpan(s, y, x0_ + start, x0_ + (u.hi + 1) * 64, ink.rgb, ink.index);
    }
  }

 private:
  // Bits [a, b) of row r of the box, a < b.
  void Set(int r, int a, int b) {
    std::uint64_t* row = bits_.data() + static_cast<std::size_t>(r) * words_;
    const int wa = static_cast<int>(a >> 6), wb = static_cast<int>((b - 1) >> 6);
    Used& u = used_[static_cast<std::size_t>(r)];
    u.lo = std::min(u.lo, wa);
    u.hi = std::max(u.hi, wb);
    const std::uint64_t first = ~std::uint64_t{0} << (a & 63);
    const std::uint64_t last = ~std::uint64_t{0} >> (63 - ((b - 1) & 63));
    if (wa == wb) {
      row[wa] |= first & last;
      return;
    }
    row[wa] |= first;
    for (int w = wa + 1; w < wb; ++w) row[w] = ~std::uint64_t{0};
    row[wb] |= last;
  }

  struct Used {
    int lo, hi;  // the row's words that may have bits set
  };
  int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, words_ = 0;
  std::vector<std::uint64_t> bits_;
  std::vector<Used> used_;
};

// Spans relative to a point: row y + dy, pixels [x + a, x + b).
struct Run {
  int dy, a, b;
};

// Sorts runs by row and joins those that overlap or touch.
void MergeRuns(std::vector<Run>& runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Run& p, const Run& q) { return p.dy != q.dy ? p.dy < q.dy : p.a < q.a; });
  std::size_t out = 0;
  for (const Run& r : runs) {
    if (out > 0 && runs[out - 1].dy == r.dy && r.a <= runs[out - 1].b)
      runs[out - 1].b = std::max(runs[out - 1].b, r.b);
    else
      runs[out++] = r;
  }
  runs.resize(out);
}

// WideChain's pieces for one point of a chain of neighbouring points: the point's dot and the
// band to the next point, as runs relative to the point, by the direction to the next point (slot
// (dx + 1) * 3 + dy + 1; the middle slot is the dot alone). A dot moved by whole pixels is the
// same pixels moved (EllipseSpans), and so is a band whose corners move with it (PolygonSpans).
// The corners do for points nearer than NearForBands: BandCorner adds to the point an offset that
// depends on the direction and the width alone, and that offset is either a multiple of one half
// (exact sums) or, for diagonals, never nearer than 3.7e-6 to one (width 47321 comes nearest of
// all widths up to 1 << 16), far beyond the 2^-32 that rounding the sum can move it.
struct Piece {
  int width = 0;  // 0 until worked out
  std::vector<Run> runs;
};

void DotRuns(int width, std::vector<Run>& runs) {
  const int l = -(width / 2);
  EllipseSpans(l, l, l + width, l + width, [&](std::int64_t y, std::int64_t x0, std::int64_t x1) {
    runs.push_back(Run{static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)});
  });
}

const std::vector<Run>& PieceRuns(int slot, int width) {
  // The game's pens are a few pixels wide and change from stroke to stroke: the narrow ones are
  // kept for every width, wider ones one per direction.
  constexpr int Kept = 32;
  static thread_local Piece pieces[Kept + 1][9];
  Piece& p = pieces[std::min(width, Kept + 1) - 1][slot];
  if (p.width == width) return p.runs;
  p.width = width;
  p.runs.clear();
  DotRuns(width, p.runs);
  if (slot != 4) {
    Point corners[4];
    BandCorners(0, 0, slot / 3 - 1, slot % 3 - 1, width, corners);
    PolygonSpans(corners, 4, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                 [&](int y, std::int64_t l, std::int64_t r) {
                   p.runs.push_back(Run{y, static_cast<int>(l), static_cast<int>(r)});
                 });
  }
  MergeRuns(p.runs);
  return p.runs;
}

// A stroke of a wide pen to a neighbouring point (a blob, as a puff of smoke draws): its start's
// piece and its end's dot in one, relative to the start, by the piece's slot.
const std::vector<Run>& ShortStrokeRuns(int slot, int width) {
  static thread_local Piece strokes[33][9];
  Piece& p = strokes[std::min(width, 33) - 1][slot];
  if (p.width == width) return p.runs;
  p.width = width;
  p.runs = PieceRuns(slot, width);
  const int dx = slot / 3 - 1, dy = slot % 3 - 1;
  for (const Run& r : PieceRuns(4, width)) p.runs.push_back(Run{r.dy + dy, r.a + dx, r.b + dx});
  MergeRuns(p.runs);
  return p.runs;
}

// A wide pen's round end: the ellipse of the w x w box that its dot covers, its rows worked out
// once for the width (PieceRuns' dot alone).
void PenDot(Surface& s, int x, int y, int width, Ink ink) {
  if (referenceShapes) {
    const int l = x - width / 2, t = y - width / 2;
    FillEllipse(s, l, t, l + width, t + width, ink);
    return;
  }
  for (const Run& r : PieceRuns(4, width))
    ClippedSpan(s, std::int64_t{y} + r.dy, std::int64_t{x} + r.a, std::int64_t{x} + r.b, ink);
}

// A wide pen along the outline points p[0..n), as a stroke from each point to the next (closed:
// the last to the first; open: the last to itself). The same pixels as one WideStroke per link:
// the strokes share one solid ink, so painting a pixel twice is painting it once, and every
// link's end dot is the next link's start dot, so each point's dot is painted once. The pieces
// are gathered first and their pixels painted once each; black on a surface that keeps its ink
// is painted piece by piece, as its record of cleared stretches follows the pieces.
void WideChain(Surface& s, const Point* p, std::size_t n, bool closed, int width, Ink ink) {
  if (n == 0) return;
  bool near = true;
  int minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (std::size_t k = 0; k < n; ++k) {
    near = near && NearForBands(p[k].x, p[k].y);
    minX = std::min(minX, p[k].x);
    maxX = std::max(maxX, p[k].x);
    minY = std::min(minY, p[k].y);
    maxY = std::max(maxY, p[k].y);
  }
  const bool gather = near && !referenceShapes && !(s.bpp == 32 && ink.rgb == 0 && s.KeepsInk());
  if (gather) {
    // Every piece lies within a pen's width (and a pixel of rounding) of its points.
    const std::int64_t reach = std::int64_t{std::min(width, 1 << 16)} + 2;
    const std::int64_t x0 = std::max<std::int64_t>(minX - reach, 0);
    const std::int64_t x1 = std::min<std::int64_t>(maxX + reach + 1, s.width);
    const std::int64_t y0 = std::max<std::int64_t>(minY - reach, 0);
    const std::int64_t y1 = std::min<std::int64_t>(maxY + reach + 1, s.height);
    if (x0 >= x1 || y0 >= y1) return;
    static thread_local Cover cover;
    // The pen's pieces by direction, looked up once.
    const std::vector<Run>* pieces[9] = {};
    cover.Reset(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                static_cast<int>(y1));
    for (std::size_t k = 0; k < n; ++k) {
      const Point& a = p[k];
      const Point& b = closed ? p[k + 1 < n ? k + 1 : 0] : p[k + 1 < n ? k + 1 : k];
      const int dx = b.x - a.x, dy = b.y - a.y;
      if (dx < -1 || dx > 1 || dy < -1 || dy > 1) {
        // A long link (a rounded rectangle's side) is its own shape: no piece to reuse.
        Point corners[4];
        BandCorners(a.x, a.y, b.x, b.y, width, corners);
        PolygonSpans(corners, 4, static_cast<int>(y0), static_cast<int>(y1),
                     [&](int y, std::int64_t l, std::int64_t r) {
                       cover.Add(y, l, r);
                     });
        for (const Run& r : PieceRuns(4, width))
          cover.Add(std::int64_t{a.y} + r.dy, std::int64_t{a.x} + r.a, std::int64_t{a.x} + r.b);
        continue;
      }
      const int slot = (dx + 1) * 3 + dy + 1;
      if (!pieces[slot]) pieces[slot] = &PieceRuns(slot, width);
      if (cover.Inside(a.x - static_cast<int>(reach), a.y - static_cast<int>(reach),
                       a.x + static_cast<int>(reach), a.y + static_cast<int>(reach))) {
        for (const Run& r : *pieces[slot]) cover.AddInside(a.y + r.dy, a.x + r.a, a.x + r.b);
        continue;
      }
      for (const Run& r : *pieces[slot])
        cover.Add(std::int64_t{a.y} + r.dy, std::int64_t{a.x} + r.a, std::int64_t{a.x} + r.b);
    }
    cover.Paint(s, ink);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const Point& a = p[k];
    const Point& b = closed ? p[k + 1 < n ? k + 1 : 0] : p[k + 1 < n ? k + 1 : k];
    if (!near) {
      WideStroke(s, a.x, a.y, b.x, b.y, width, ink);
      continue;
    }
    if (a.x != b.x || a.y != b.y) WideBand(s, a.x, a.y, b.x, b.y, width, ink);
    PenDot(s, a.x, a.y, width, ink);
  }
}

// A wide pen strokes the band and puts a round dot on each end.
void WideStroke(Surface& s, int x0, int y0, int x1, int y1, int width, Ink ink) {
  if (!NearForBands(x0, y0) || !NearForBands(x1, y1)) {
    // Far-off lines keep the exact capsule, which clips itself first; only its rounding differs.
    WideLine(s, x0, y0, x1, y1, width, ink);
    return;
  }
  const int dx = x1 - x0, dy = y1 - y0;
  if (!referenceShapes && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 &&
      !(s.bpp == 32 && ink.rgb == 0 && s.KeepsInk())) {
    // The band and both dots overlap almost wholly: their rows joined, each pixel painted once.
    for (const Run& r : ShortStrokeRuns((dx + 1) * 3 + dy + 1, width))
      ClippedSpan(s, std::int64_t{y0} + r.dy, std::int64_t{x0} + r.a, std::int64_t{x0} + r.b, ink);
    return;
  }
  if (x0 != x1 || y0 != y1) WideBand(s, x0, y0, x1, y1, width, ink);
  PenDot(s, x0, y0, width, ink);
  if (x0 != x1 || y0 != y1) PenDot(s, x1, y1, width, ink);
}

void Stroke(Surface& s, const Pen& pen, int x0, int y0, int x1, int y1) {
  if (!pen.visible) return;
  if (pen.width <= 1)
    ThinLine(s, x0, y0, x1, y1, pen.ink);
  else
    WideStroke(s, x0, y0, x1, y1, pen.width, pen.ink);
}

// The pixels whose centres lie in the box [left, right) x [top, bottom) with its corners rounded by
// an ellipse of rx by ry semi-axes: the pixel span of row y, or an empty one.
bool RoundedSpan(double left, double top, double right, double bottom, double rx, double ry, int y,
                 int* x0, int* x1) {
  const double yc = y + 0.5;
  if (yc < top || yc > bottom || right <= left) return false;
  double inset = 0;
  double dy = 0;
  if (yc < top + ry)
    dy = top + ry - yc;
  else if (yc > bottom - ry)
    dy = yc - (bottom - ry);
  if (dy > 0 && ry > 0) {
    const double f = dy / ry;
    inset = rx - rx * std::sqrt(std::max(0.0, 1 - f * f));
  }
  const double l = std::ceil(left + inset - 0.5), r = std::floor(right - inset - 0.5);
  if (l > r) return false;
  *x0 = static_cast<int>(std::max(l, -1.0));
  *x1 = static_cast<int>(std::min(r, 1e9)) + 1;
  return true;
}

// A rounded rectangle with a pen, as the platform draws it: its outline is the box's edges joined
// by the quarters of the corner ellipse's outline (EllipseQuadrant), the brush fills each row
// between the outline's ends, and the pen draws the outline's pixels or, when wide, strokes them.
void OutlinedRoundRect(Surface& s, int left, int top, int right, int bottom, int ellipseWidth,
                       int ellipseHeight, const Pen& pen, const Ink* brush) {
  const std::int64_t l = left, t = top, r = right, b = bottom;
  const std::int64_t ew = std::clamp<std::int64_t>(std::abs(std::int64_t{ellipseWidth}), 1, r - l);
  const std::int64_t eh = std::clamp<std::int64_t>(std::abs(std::int64_t{ellipseHeight}), 1, b - t);
  static thread_local std::vector<Point> quarter, ring;
  quarter.clear();
  EllipseQuadrant(ew, eh, [&](std::int64_t u, std::int64_t v) {
    quarter.push_back(Point{static_cast<int>(u), static_cast<int>(v)});
  });
  // Doubled centres of the four corner ellipses.
  const std::int64_t cr = r - ew + r - 1, cl = l + l + ew - 1, ct = t + t + eh - 1, cb = b - eh + b - 1;
  ring.clear();
  auto add = [&](std::int64_t x2, std::int64_t y2) {
    const Point p{static_cast<int>(x2 / 2), static_cast<int>(y2 / 2)};
    if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y) ring.push_back(p);
  };
  const int n = static_cast<int>(quarter.size());
  for (int k = n - 1; k >= 0; --k) add(cr + quarter[k].x, ct - quarter[k].y);
  for (int k = 0; k < n; ++k) add(cl - quarter[k].x, ct - quarter[k].y);
  for (int k = n - 1; k >= 0; --k) add(cl - quarter[k].x, cb + quarter[k].y);
  for (int k = 0; k < n; ++k) add(cr + quarter[k].x, cb + quarter[k].y);
  while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
    ring.pop_back();
  // Each visible row's outline ends: the corner pixels on it, or the box's sides between corners.
  const int y0 = static_cast<int>(std::max<std::int64_t>(t, 0));
  const int y1 = static_cast<int>(std::min<std::int64_t>(b, s.height));
  if (y0 >= y1) return;
  static thread_local std::vector<int> lo, hi;
  lo.assign(static_cast<std::size_t>(y1 - y0), std::numeric_limits<int>::max());
  hi.assign(static_cast<std::size_t>(y1 - y0), std::numeric_limits<int>::min());
  for (const Point& p : ring) {
    if (p.y < y0 || p.y >= y1) continue;
    const std::size_t k = static_cast<std::size_t>(p.y - y0);
    lo[k] = std::min(lo[k], p.x);
    hi[k] = std::max(hi[k], p.x);
  }
  auto clipSpan = [&](int y, std::int64_t a, std::int64_t z, Ink ink) {
    a = std::max<std::int64_t>(a, 0);
    z = std::min<std::int64_t>(z, s.width - 1);
    if (a <= z) sw::Span(s, y, static_cast<int>(a), static_cast<int>(z) + 1, ink);
  };
  for (int y = y0; y < y1; ++y) {
    const std::size_t k = static_cast<std::size_t>(y - y0);
    const bool side = lo[k] > hi[k];
    const std::int64_t a = side ? l : lo[k], z = side ? r - 1 : hi[k];
    if (brush) clipSpan(y, a, z, *brush);
    if (pen.width > 1) continue;
    if (y == t || y == b - 1) {
      clipSpan(y, a, z, pen.ink);
    } else if (side) {
      clipSpan(y, l, l, pen.ink);
      clipSpan(y, r - 1, r - 1, pen.ink);
    }
  }
  if (pen.width <= 1) {
    for (const Point& p : ring) sw::Plot(s, p.x, p.y, pen.ink);
    return;
  }
  WideChain(s, ring.data(), ring.size(), true, pen.width, pen.ink);
}

}  // namespace

void sw::UseReferenceShapes(bool on) { referenceShapes = on; }

void sw::FillPolygonInk(Surface& s, const Point* points, int count, Ink ink) {
  if (count >= 2) FillPolygon(s, points, count, ink);
}

bool MoveToEx(Dc dc, int x, int y, Point* previous) {
  if (!sw::IsLiveDc(dc)) return false;
  if (previous) *previous = dc->position;
  dc->position = Point{x, y};
  return true;
}

bool LineTo(Dc dc, int x, int y) {
  if (!sw::IsLiveDc(dc)) return false;
  const Point from = dc->position;
  dc->position = Point{x, y};
  Surface* s = sw::Target(dc);
  if (!s) return true;
  Stroke(*s, PenOf(dc, *s), from.x, from.y, x, y);
  return true;
}

bool Polygon(Dc dc, const Point* points, int count) {
  if (!sw::IsLiveDc(dc) || !points || count < 2) return false;
  Surface* s = sw::Target(dc);
  if (!s) return true;
  Ink ink{};
  if (BrushInk(dc, dc->brush, *s, &ink)) FillPolygon(*s, points, count, ink);
  const Pen pen = PenOf(dc, *s);
  for (int i = 0; i < count; ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % count];
    Stroke(*s, pen, a.x, a.y, b.x, b.y);
  }
  return true;
}

bool Arc(Dc dc, int left, int top, int right, int bottom, int startX, int startY, int endX,
         int endY) {
  if (!sw::IsLiveDc(dc)) return false;
  Surface* s = sw::Target(dc);
  if (!s) return true;
  const Pen pen = PenOf(dc, *s);
  if (!pen.visible) return true;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const std::int64_t w = std::int64_t{right} - left, h = std::int64_t{bottom} - top;
  if (w < 1 || h < 1) return true;
  // The outline pixels counter-clockwise on the screen from the right-hand end of the axis.
  static thread_local std::vector<Point> quarter, ring;
  quarter.clear();
  EllipseQuadrant(w, h, [&](std::int64_t u, std::int64_t v) {
    quarter.push_back(Point{static_cast<int>(u), static_cast<int>(v)});
  });
  const std::int64_t cx2 = std::int64_t{left} + right - 1, cy2 = std::int64_t{top} + bottom - 1;
  ring.clear();
  auto add = [&](std::int64_t u, std::int64_t v) {
    const Point p{static_cast<int>((cx2 + u) / 2), static_cast<int>((cy2 + v) / 2)};
    if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y) ring.push_back(p);
  };
  const int n = static_cast<int>(quarter.size());
  for (int k = n - 1; k >= 0; --k) add(quarter[k].x, -std::int64_t{quarter[k].y});
  for (int k = 0; k < n; ++k) add(-std::int64_t{quarter[k].x}, -std::int64_t{quarter[k].y});
  for (int k = n - 1; k >= 0; --k) add(-std::int64_t{quarter[k].x}, quarter[k].y);
  for (int k = 0; k < n; ++k) add(quarter[k].x, quarter[k].y);
  while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
    ring.pop_back();
  const bool whole = startX == endX && startY == endY;
  // A wide pen strokes the outline pixels as a chain of wide lines, closed for the whole ellipse,
  // which needs no angles.
  if (whole && pen.width > 1) {
    WideChain(*s, ring.data(), ring.size(), true, pen.width, pen.ink);
    return true;
  }
  // Angles about the box's centre, scaled to a circle by the curve's semi-axes; a pixel is taken
  // at its centre. The platform's arc runs counter-clockwise over the outline pixels from the
  // first at or past the radial toward the start point to the last short of the radial toward
  // the end point; start equal to end goes all the way round. A one-pixel pen leaves out that
  // last pixel, as its lines leave out their last point. Partial arcs may still differ from the
  // platform's by a pixel at an end, wide ones by a few where a dot sits there.
  constexpr double TwoPi = 2 * std::numbers::pi;
  const double cx = (static_cast<double>(left) + right) / 2;
  const double cy = (static_cast<double>(top) + bottom) / 2;
  const double ax = std::max(static_cast<double>(w - 1) / 2, 0.5);
  const double by = std::max(static_cast<double>(h - 1) / 2, 0.5);
  auto angle = [&](double x, double y) {
    const double t = std::atan2(-(y - cy) / by, (x - cx) / ax);
    return t < 0 ? t + TwoPi : t;
  };
  const double t0 = angle(startX, startY);
  double sweep = TwoPi;
  if (!whole) {
    sweep = std::fmod(angle(endX, endY) - t0 + TwoPi, TwoPi);
    if (sweep <= 0) sweep = TwoPi;
  }
  static thread_local std::vector<std::pair<double, Point>> arc;
  arc.clear();
  for (const Point& p : ring) {
    const double d = std::fmod(angle(p.x + 0.5, p.y + 0.5) - t0 + TwoPi, TwoPi);
    if (d < sweep) arc.push_back({d, p});
  }
  std::sort(arc.begin(), arc.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (pen.width <= 1) {
    for (std::size_t k = 0; k + 1 < arc.size(); ++k)
      sw::Plot(*s, arc[k].second.x, arc[k].second.y, pen.ink);
    return true;
  }
  static thread_local std::vector<Point> chain;
  chain.clear();
  for (const auto& [angle, p] : arc) chain.push_back(p);
  WideChain(*s, chain.data(), chain.size(), false, pen.width, pen.ink);
  return true;
}

bool RoundRect(Dc dc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight) {
  if (!sw::IsLiveDc(dc)) return false;
  Surface* s = sw::Target(dc);
  if (!s) return true;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const Pen pen = PenOf(dc, *s);
  Ink brush{};
  const bool filled = BrushInk(dc, dc->brush, *s, &brush);
  if (pen.visible) {
    if (right - left < 1 || bottom - top < 1) return true;
    OutlinedRoundRect(*s, left, top, right, bottom, ellipseWidth, ellipseHeight, pen,
                      filled ? &brush : nullptr);
    return true;
  }
  // Without a pen the figure is one pixel smaller to the right and below, as on the real system.
  if (!filled) return true;
  const double l = left, t = top, r = right - 1.0, b = bottom - 1.0;
  const double rx = std::min(std::abs(static_cast<double>(ellipseWidth)), r - l) / 2;
  const double ry = std::min(std::abs(static_cast<double>(ellipseHeight)), b - t) / 2;
  const int yLo = std::max(0, top), yHi = std::min(s->height, bottom);
  for (int y = yLo; y < yHi; ++y) {
    int x0, x1;
    if (RoundedSpan(l, t, r, b, rx, ry, y, &x0, &x1)) sw::Span(*s, y, x0, x1, brush);
  }
  return true;
}

int FillRect(Dc dc, const Rect* rect, Obj brush) {
  if (!sw::IsLiveDc(dc) || !rect || !sw::IsLiveObj(brush) || brush->kind != sw::Kind::Brush)
    return 0;
  if (brush->color != sw::NoColor && sw::Resolve(dc, brush->color) == 0)
    sw::WillBlacken(dc, *rect);
  Surface* s = sw::Target(dc);
  if (!s) return 1;
  Ink ink{};
  if (!BrushInk(dc, brush, *s, &ink)) return 1;
  // A reversed rectangle fills the same count of pixels counted back from its first edge: left
  // 90, right 70 fills columns 71 to 90, as the platform's own fill does.
  auto edges = [](int from, int to, int limit, int* lo, int* hi) {
    const std::int64_t a = from, b = to;
    const std::int64_t l = a <= b ? a : b + 1, h = a <= b ? b : a + 1;
    *lo = static_cast<int>(std::clamp<std::int64_t>(l, 0, limit));
    *hi = static_cast<int>(std::clamp<std::int64_t>(h, 0, limit));
  };
  int x0, x1, y0, y1;
  edges(rect->left, rect->right, s->width, &x0, &x1);
  edges(rect->top, rect->bottom, s->height, &y0, &y1);
  if (x0 >= x1 || y0 >= y1) return 1;
  sw::FillBlock(*s, y0, y1, x0, x1, ink.rgb, ink.index);
  return 1;
}

}  // namespace gdi
