// Shapes are drawn the fast way (wide pens gather a figure's pieces and paint each pixel once,
// lines carry their arithmetic from pixel to pixel) or the plain way, piece by piece. Both must
// leave the same pixels and the same record of ink, at every size, pen width and position,
// clipped at the surface's edges or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas.h"
#include "gdi/internal.h"

namespace {

using gditest::Canvas;

// Wide enough for rows of several 64-pixel words.
constexpr int W = 150, H = 60;

// What a drawing left on a canvas: its pixels and, when kept, its record of ink.
struct Result {
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint64_t> ink;
};

Result Snapshot(const Canvas& c) {
  int w = 0, h = 0;
  const std::uint32_t* p = gdi::SurfacePixels(c.dc(), &w, &h);
  return Result{std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(w) * h),
                c.dc()->bitmap->surface.ink};
}

// Draws with a pen of the given width and colour (and a brush, unless null) on a fresh canvas
// whose pixels start as background.
Result Draw(bool reference, int width, gdi::ColorRef color, std::uint32_t background,
            const gdi::ColorRef* brush, const std::function<void(gdi::Dc)>& draw) {
  Canvas canvas(W, H);
  if (background != 0) canvas.Fill(background);
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, width, color);
  gdi::Obj oldPen = gdi::SelectObject(canvas.dc(), pen);
  gdi::Obj fill = brush ? gdi::CreateSolidBrush(*brush) : gdi::GetStockObject(gdi::NullBrush);
  gdi::Obj oldBrush = gdi::SelectObject(canvas.dc(), fill);
  gdi::sw::UseReferenceShapes(reference);
  draw(canvas.dc());
  gdi::sw::UseReferenceShapes(false);
  Result r = Snapshot(canvas);
  gdi::SelectObject(canvas.dc(), oldPen);
  gdi::SelectObject(canvas.dc(), oldBrush);
  gdi::DeleteObject(pen);
  if (brush) gdi::DeleteObject(fill);
  return r;
}

// The first pixel where two results differ, or the first differing ink row, as text.
std::string Difference(const Result& a, const Result& b) {
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    if (a.pixels[i] != b.pixels[i])
      return "pixel (" + std::to_string(i % W) + ", " + std::to_string(i / W) + ")";
  if (a.ink != b.ink) return "ink record";
  return "";
}

void ExpectSame(int width, gdi::ColorRef color, std::uint32_t background,
                const gdi::ColorRef* brush, const std::function<void(gdi::Dc)>& draw,
                const std::string& what) {
  const Result plain = Draw(true, width, color, background, brush, draw);
  const Result gathered = Draw(false, width, color, background, brush, draw);
  const std::string d = Difference(plain, gathered);
  EXPECT_EQ(d, "") << what << " width " << width;
}

// Ellipse boxes of every small size, some large, at positions that leave them whole on the
// canvas or cut them at any of its edges.
TEST(ShapePaths, WholeEllipsesMatchThePlainWay) {
  std::mt19937 random(7);
  const int widths[] = {2, 3, 4, 5, 6, 7, 8, 11, 16};
  for (int w = 1; w <= 160; w += (w < 16 ? 1 : 7))
    for (int h = 1; h <= 70; h += (h < 16 ? 1 : 5))
      for (const int pen : widths) {
        const int left = static_cast<int>(random() % (W + 40)) - 20 - w / 2;
        const int top = static_cast<int>(random() % (H + 30)) - 15 - h / 2;
        ExpectSame(pen, gdi::Rgb(200, 120, 40), 0, nullptr,
                   [&](gdi::Dc dc) {
                     const int cx = left + w / 2, cy = top + h / 2;
                     gdi::Arc(dc, left, top, left + w, top + h, cx, cy, cx, cy);
                   },
                   "ellipse " + std::to_string(left) + "," + std::to_string(top) + " " +
                       std::to_string(w) + "x" + std::to_string(h));
      }
}

TEST(ShapePaths, LargeAndFarEllipsesMatchThePlainWay) {
  struct Case {
    int l, t, r, b, pen;
  };
  const Case cases[] = {
      {-100, -80, 160, 130, 2},  {-100, -80, 160, 130, 9},   {5, 5, W - 5, H - 5, 2},
      {-3, -3, W + 3, H + 3, 5},        {20, -400, 40, 400, 3},     {-2000, 10, 2000, 30, 4},
      {-1500000, -1500000, 1500000, 1500000, 2},              {30, 20, 31, 21, 7},
      {10, 10, 14, 12, 40},       {0, 0, W, H, 70000},
  };
  for (const Case& c : cases) {
    const int cx = static_cast<int>((std::int64_t{c.l} + c.r) / 2);
    const int cy = static_cast<int>((std::int64_t{c.t} + c.b) / 2);
    ExpectSame(c.pen, gdi::Rgb(255, 255, 255), 0, nullptr,
               [&](gdi::Dc dc) { gdi::Arc(dc, c.l, c.t, c.r, c.b, cx, cy, cx, cy); },
               "ellipse " + std::to_string(c.l) + "," + std::to_string(c.t));
  }
}

// The pieces of one-pixel links are worked out once per direction and width: every width, with
// the ellipse at odd and even positions and cut by the canvas's edge.
TEST(ShapePaths, EveryPenWidthMatchesThePlainWay) {
  for (int pen = 2; pen <= 300; ++pen)
    for (const int left : {40, 41, -7}) {
      const int top = left < 0 ? 30 : 9 + left % 2;
      ExpectSame(pen, gdi::Rgb(255, 255, 255), 0, nullptr,
                 [&](gdi::Dc dc) { gdi::Arc(dc, left, top, left + 17, top + 12, 0, 0, 0, 0); },
                 "ellipse at " + std::to_string(left));
    }
}

// Partial arcs stroke an open chain: the last point has its dot and no band.
TEST(ShapePaths, PartialArcsMatchThePlainWay) {
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    const int w = 2 + static_cast<int>(random() % 120), h = 2 + static_cast<int>(random() % 50);
    const int left = static_cast<int>(random() % (W + 20)) - 10 - w / 2;
    const int top = static_cast<int>(random() % (H + 20)) - 10 - h / 2;
    const int pen = 2 + static_cast<int>(random() % 8);
    const int sx = static_cast<int>(random() % (W + 60)) - 30;
    const int sy = static_cast<int>(random() % (H + 60)) - 30;
    const int ex = static_cast<int>(random() % (W + 60)) - 30;
    const int ey = static_cast<int>(random() % (H + 60)) - 30;
    ExpectSame(pen, gdi::Rgb(10, 250, 90), 0, nullptr,
               [&](gdi::Dc dc) { gdi::Arc(dc, left, top, left + w, top + h, sx, sy, ex, ey); },
               "arc " + std::to_string(i));
  }
}

// Rounded rectangles' outlines have long straight links between their corners, and the brush
// fills under the pen first.
TEST(ShapePaths, RoundedRectanglesMatchThePlainWay) {
  std::mt19937 random(3);
  const gdi::ColorRef brush = gdi::Rgb(0, 0, 100);
  for (int i = 0; i < 300; ++i) {
    const int w = 1 + static_cast<int>(random() % 140), h = 1 + static_cast<int>(random() % 50);
    const int left = static_cast<int>(random() % (W + 40)) - 20 - w / 2;
    const int top = static_cast<int>(random() % (H + 20)) - 10 - h / 2;
    const int ew = static_cast<int>(random() % 30), eh = static_cast<int>(random() % 30);
    const int pen = 2 + static_cast<int>(random() % 9);
    ExpectSame(pen, gdi::Rgb(255, 255, 255), 0, i % 2 ? &brush : nullptr,
               [&](gdi::Dc dc) { gdi::RoundRect(dc, left, top, left + w, top + h, ew, eh); },
               "round rectangle " + std::to_string(i));
  }
}

// Lines of every pen: short strokes of neighbouring points, long ones, zero-length dots, and lines
// that start or end far off the canvas (even near the limits of int).
TEST(ShapePaths, LinesMatchThePlainWay) {
  std::mt19937 random(5);
  auto coordinate = [&](int size) {
    switch (random() % 8) {
      case 0:
        return static_cast<int>(random() % 4000000) - 2000000;
      case 1:
        return static_cast<int>(random()) ^ (random() % 2 ? 0x7FFFFF00 : 0);
      default:
        return static_cast<int>(random() % (size + 60)) - 30;
    }
  };
  for (int i = 0; i < 3000; ++i) {
    // Strokes to a neighbouring point (smoke puffs) come with pens up to 40 wide.
    const int pen = i % 3 == 0 ? 1 : 2 + static_cast<int>(random() % (i % 4 == 1 ? 40 : 12));
    const int x0 = coordinate(W), y0 = coordinate(H);
    int x1, y1;
    if (i % 4 == 1) {
      x1 = x0 + static_cast<int>(random() % 3) - 1;
      y1 = y0 + static_cast<int>(random() % 3) - 1;
    } else {
      x1 = coordinate(W);
      y1 = coordinate(H);
    }
    ExpectSame(pen, gdi::Rgb(250, 250, 250), 0, nullptr,
               [&](gdi::Dc dc) {
                 gdi::MoveToEx(dc, x0, y0, nullptr);
                 gdi::LineTo(dc, x1, y1);
               },
               "line " + std::to_string(x0) + "," + std::to_string(y0) + " to " +
                   std::to_string(x1) + "," + std::to_string(y1));
  }
}

// Polygons filled and outlined, with any pen, some of them crossing themselves.
TEST(ShapePaths, PolygonsMatchThePlainWay) {
  std::mt19937 random(9);
  const gdi::ColorRef brush = gdi::Rgb(100, 0, 0);
  for (int i = 0; i < 1000; ++i) {
    gdi::Point points[7];
    const int count = 2 + static_cast<int>(random() % 6);
    // Some points up to a million out, so that long steep edges cross the canvas.
    const int reach = i % 4 == 3 ? 2000000 : 0;
    for (int k = 0; k < count; ++k) {
      const bool far = reach != 0 && random() % 2;
      const int x = static_cast<int>(random() % (far ? reach : W + 40)) - (far ? reach / 2 : 20);
      const int y = static_cast<int>(random() % (far ? reach : H + 40)) - (far ? reach / 2 : 20);
      points[k] = gdi::Point{x, y};
    }
    const int pen = i % 2 ? 1 : 2 + static_cast<int>(random() % 6);
    ExpectSame(pen, gdi::Rgb(255, 255, 255), 0, i % 3 ? &brush : nullptr,
               [&](gdi::Dc dc) { gdi::Polygon(dc, points, count); },
               "polygon " + std::to_string(i));
  }
}

// 8-bit surfaces take the colour table's index for every pixel the 32-bit ones colour.
TEST(ShapePaths, EightBitSurfacesMatchThePlainWay) {
  const auto dib = gditest::MakeDib(
      W, H, [](int i) { return gditest::Px(i, 255 - i, (i * 7) & 255); },
      [](int, int) { return 0; });
  auto draw = [&](bool reference, int pen, const std::function<void(gdi::Dc)>& shape) {
    gditest::Sheet sheet(dib);
    gdi::Obj p = gdi::CreatePen(gdi::PsSolid, pen, gdi::Rgb(200, 55, 99));
    gdi::Obj old = gdi::SelectObject(sheet.dc(), p);
    gdi::sw::UseReferenceShapes(reference);
    shape(sheet.dc());
    gdi::sw::UseReferenceShapes(false);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) pixels.push_back(gdi::GetPixelRgb(sheet.dc(), x, y));
    gdi::SelectObject(sheet.dc(), old);
    gdi::DeleteObject(p);
    return pixels;
  };
  const std::uint32_t background = gditest::Px(0, 255, 0);
  int lit = 0;
  std::mt19937 random(13);
  for (int i = 0; i < 40; ++i) {
    const int pen = 1 + i % 9;
    const int l = static_cast<int>(random() % W) - 20, t = static_cast<int>(random() % H) - 10;
    const int w = 1 + static_cast<int>(random() % 80), h = 1 + static_cast<int>(random() % 40);
    const std::function<void(gdi::Dc)> shapes[] = {
        [&](gdi::Dc dc) { gdi::Arc(dc, l, t, l + w, t + h, 0, 0, 0, 0); },
        [&](gdi::Dc dc) {
          gdi::MoveToEx(dc, l, t, nullptr);
          gdi::LineTo(dc, l + w, t + h);
          gdi::LineTo(dc, l + w + 1, t + h - 1);
        },
        [&](gdi::Dc dc) { gdi::RoundRect(dc, l, t, l + w, t + h, 9, 7); },
    };
    for (const auto& shape : shapes) {
      const std::vector<std::uint32_t> plain = draw(true, pen, shape);
      const std::vector<std::uint32_t> fast = draw(false, pen, shape);
      EXPECT_EQ(plain, fast) << "case " << i << " width " << pen;
      for (const std::uint32_t p : fast) lit += p != background;
    }
  }
  EXPECT_GT(lit, 1000);
}

// Black ink on a light canvas: the pixels it paints and the stretches it may clear.
TEST(ShapePaths, BlackInkMatchesThePlainWay) {
  for (const bool kept : {true, false}) {
    gdi::SetInkKept(kept);
    for (int w = 3; w <= 45; w += 3)
      for (const int pen : {2, 5})
        ExpectSame(pen, gdi::Rgb(0, 0, 0), 0xFFFFFF, nullptr,
                   [&](gdi::Dc dc) { gdi::Arc(dc, W - 4 * w, 2, W + 6, 4 + w, 0, 0, 0, 0); },
                   "black ellipse " + std::to_string(w) + (kept ? " kept" : ""));
    gdi::SetInkKept(true);
  }
}

}  // namespace
