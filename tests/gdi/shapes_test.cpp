#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"

namespace {

using gditest::Canvas;
using gditest::Px;

constexpr std::uint32_t White = 0xFFFFFF;

// Selects a solid pen (and optionally a brush) for the lifetime of the object.
class Tools {
 public:
  Tools(gdi::Dc dc, gdi::Obj pen, gdi::Obj brush = nullptr) : dc_(dc), pen_(pen), brush_(brush) {
    oldPen_ = gdi::SelectObject(dc, pen);
    if (brush) oldBrush_ = gdi::SelectObject(dc, brush);
  }
  ~Tools() {
    gdi::SelectObject(dc_, oldPen_);
    if (brush_) gdi::SelectObject(dc_, oldBrush_);
    gdi::DeleteObject(pen_);
    if (brush_) gdi::DeleteObject(brush_);
  }

 private:
  gdi::Dc dc_;
  gdi::Obj pen_, brush_, oldPen_ = nullptr, oldBrush_ = nullptr;
};

gdi::Obj Pen(int width, gdi::ColorRef c = gdi::Rgb(255, 255, 255)) {
  return gdi::CreatePen(gdi::PsSolid, width, c);
}

std::set<std::pair<int, int>> Lit(const Canvas& c, std::uint32_t background = 0) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.at(x, y) != background) s.insert({x, y});
  return s;
}

void Line(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  gdi::MoveToEx(dc, x0, y0, nullptr);
  gdi::LineTo(dc, x1, y1);
}

TEST(ThinLine, LeavesOutItsLastPoint) {
  using P = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    int width;  // pen width 0 and 1 are the same one-pixel pen
    int x0, y0, x1, y1;
    P expected;
  } cases[] = {
      {"horizontal", 1, 1, 2, 5, 2, P{{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {"horizontal backwards", 0, 5, 2, 1, 2, P{{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {"vertical", 1, 3, 0, 3, 3, P{{3, 0}, {3, 1}, {3, 2}}},
      {"diagonal", 1, 0, 0, 3, 3, P{{0, 0}, {1, 1}, {2, 2}}},
      {"flat slope: a half takes the pixel above", 1, 0, 0, 4, 1, P{{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {"flat slope backwards", 1, 4, 1, 0, 0, P{{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
      {"flat slope rising", 1, 0, 1, 4, 0, P{{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
      {"steep slope: a half takes the pixel to the left", 1, 0, 0, 1, 2, P{{0, 0}, {0, 1}}},
      {"steep slope backwards", 1, 1, 2, 0, 0, P{{1, 2}, {0, 1}}},
      {"steep", 0, 0, 0, 1, 3, P{{0, 0}, {0, 1}, {1, 2}}},
      {"zero length draws nothing", 1, 3, 3, 3, 3, P{}},
      {"zero width, zero length", 0, 3, 3, 3, 3, P{}},
      {"clipped at both ends", 1, -3, 1, 20, 1, P{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(6, 4);
    Tools t(canvas.dc(), Pen(c.width));
    Line(canvas.dc(), c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(Lit(canvas), c.expected);
  }
}

TEST(ThinLine, ALineAndItsReverseCoverTheSamePixels) {
  // Every direction and slope over a small grid of end points, ties included.
  for (int x0 = 0; x0 < 7; ++x0)
    for (int y0 = 0; y0 < 7; ++y0)
      for (int x1 = 0; x1 < 7; ++x1)
        for (int y1 = 0; y1 < 7; ++y1) {
          if (x0 == x1 && y0 == y1) continue;
          Canvas forward(7, 7), backward(7, 7);
          {
            Tools a(forward.dc(), Pen(1)), b(backward.dc(), Pen(1));
            Line(forward.dc(), x0, y0, x1, y1);
            Line(backward.dc(), x1, y1, x0, y0);
          }
          auto f = Lit(forward), b = Lit(backward);
          EXPECT_EQ(f.count({x1, y1}), 0u);
          EXPECT_EQ(f.size(), static_cast<std::size_t>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
          f.insert({x1, y1});
          b.insert({x0, y0});
          ASSERT_EQ(f, b) << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
}

TEST(ThinLine, ChainedLinesMeetWithoutGapsAndCurrentPositionMoves) {
  Canvas canvas(6, 6);
  Tools t(canvas.dc(), Pen(1));
  gdi::MoveToEx(canvas.dc(), 1, 1, nullptr);
  gdi::LineTo(canvas.dc(), 4, 1);
  gdi::LineTo(canvas.dc(), 4, 4);
  gdi::Point previous{};
  gdi::MoveToEx(canvas.dc(), 0, 0, &previous);
  EXPECT_EQ(previous.x, 4);
  EXPECT_EQ(previous.y, 4);
  EXPECT_EQ(Lit(canvas), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST(ThinLine, HugeCoordinatesWalkOnlyTheVisiblePart) {
  Canvas canvas(8, 8);
  Tools t(canvas.dc(), Pen(1));
  Line(canvas.dc(), -2000000000, 3, 2000000000, 3);
  EXPECT_EQ(canvas.Count(), 8);
  Canvas diagonal(8, 8);
  Tools t2(diagonal.dc(), Pen(1));
  Line(diagonal.dc(), -2000000000, -2000000000, 2000000000, 2000000000);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(diagonal.at(i, i), White);
  EXPECT_EQ(diagonal.Count(), 8);
}

// The dots are the platform's own, as drawn under Wine: the filled ellipse of the w x w box.
TEST(WidePen, ZeroLengthLineIsARoundDotOfThePensWidth) {
  struct Case {
    int width;
    std::string picture;  // 8 x 8 around a dot at (4, 4)
  } cases[] = {
      {2, "........\n........\n........\n...##...\n...##...\n........\n........\n........\n"},
      {3, "........\n........\n........\n....#...\n...###..\n....#...\n........\n........\n"},
      {4, "........\n........\n...##...\n..####..\n..####..\n...##...\n........\n........\n"},
      {5, "........\n........\n...###..\n..#####.\n..#####.\n..#####.\n...###..\n........\n"},
      {6, "........\n...##...\n..####..\n.######.\n.######.\n..####..\n...##...\n........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Canvas canvas(8, 8);
    Tools t(canvas.dc(), Pen(c.width));
    Line(canvas.dc(), 4, 4, 4, 4);
    EXPECT_EQ(canvas.Picture(), c.picture);
  }
}

TEST(WidePen, DotIsSymmetricAndRoughlyADisc) {
  for (int w = 7; w <= 20; ++w) {
    SCOPED_TRACE(w);
    Canvas canvas(40, 40);
    Tools t(canvas.dc(), Pen(w));
    Line(canvas.dc(), 20, 20, 20, 20);
    const Canvas::Box b = canvas.Bounds();
    EXPECT_EQ(b.right - b.left + 1, w);
    EXPECT_EQ(b.bottom - b.top + 1, w);
    EXPECT_EQ(b.left, 20 - w / 2);
    const double area = 3.14159265 * w * w / 4;
    EXPECT_NEAR(canvas.Count(), area, w * 1.5);
    // Mirror symmetric about the disc's centre.
    for (int y = b.top; y <= b.bottom; ++y)
      for (int x = b.left; x <= b.right; ++x)
        EXPECT_EQ(canvas.at(x, y), canvas.at(b.left + b.right - x, y));
  }
}

TEST(WidePen, LineIsACapsuleWithRoundEnds) {
  Canvas canvas(30, 12);
  Tools t(canvas.dc(), Pen(5));
  Line(canvas.dc(), 5, 5, 20, 5);
  // Straight sides five pixels tall, round caps reaching 2 pixels past each end, and the last
  // point included: a wide line is not shortened.
  EXPECT_EQ(canvas.Bounds().left, 3);
  EXPECT_EQ(canvas.Bounds().right, 22);
  EXPECT_EQ(canvas.Bounds().top, 3);
  EXPECT_EQ(canvas.Bounds().bottom, 7);
  for (int x = 5; x <= 20; ++x)
    for (int y = 3; y <= 7; ++y) EXPECT_EQ(canvas.at(x, y), White) << x << "," << y;
  EXPECT_EQ(canvas.at(3, 3), 0u);  // rounded corner
  EXPECT_EQ(canvas.at(22, 7), 0u);
}

TEST(WidePen, DiagonalLineKeepsItsWidth) {
  Canvas canvas(40, 40);
  Tools t(canvas.dc(), Pen(6));
  Line(canvas.dc(), 8, 8, 30, 30);
  // Across the middle (perpendicular to the line) the stroke is about 6 pixels wide.
  int across = 0;
  for (int k = -10; k <= 10; ++k) across += canvas.at(19 + k, 19 - k) == White;
  EXPECT_GE(across, 4);
  EXPECT_LE(across, 5);  // 6 / sqrt(2) per diagonal step, both sides
  // The blob drawn to (x + 1, y + 1) is a round blob, not a tiny line.
  Canvas blob(12, 12);
  Tools t2(blob.dc(), Pen(4));
  Line(blob.dc(), 5, 5, 6, 6);
  EXPECT_EQ(blob.Bounds().left, 3);
  EXPECT_EQ(blob.Bounds().right, 7);
}

// Spans read off the platform's own strokes under Wine: the band's corners on its right-hand side
// are rounded away from the line, so a slanted band has a pixel or two more on its right.
TEST(WidePen, SlantedBandMatchesThePlatformRowByRow) {
  struct Case {
    int width, x0, y0, x1, y1, row, left, right;  // the row's inclusive span, well inside the band
  } cases[] = {
      {2, 24, 24, 104, 104, 64, 62, 65}, {3, 24, 24, 104, 104, 64, 62, 67},
      {4, 24, 24, 104, 104, 64, 62, 67}, {9, 24, 24, 104, 104, 64, 58, 71},
      {3, 24, 49, 104, 79, 64, 61, 70},  {3, 24, 79, 104, 49, 64, 61, 70},
      {6, 49, 24, 79, 104, 64, 61, 67},  {3, 104, 104, 24, 24, 64, 62, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " to " << c.x1 << "," << c.y1);
    Canvas canvas(128, 128);
    Tools t(canvas.dc(), Pen(c.width));
    Line(canvas.dc(), c.x0, c.y0, c.x1, c.y1);
    int left = -1, right = -1;
    for (int x = 0; x < 128; ++x) {
      if (canvas.at(x, c.row) != White) continue;
      if (left < 0) left = x;
      right = x;
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
}

TEST(WidePen, ClippedAtTheSurfaceWithoutFault) {
  Canvas canvas(10, 10);
  Tools t(canvas.dc(), Pen(20));
  Line(canvas.dc(), -1000000, -1000000, 1000000, 1000000);
  EXPECT_GT(canvas.Count(), 50);
  Line(canvas.dc(), 2000000000, 5, 2000000000, 5);
  Line(canvas.dc(), -2147483647, -2147483647, 2147483647, 2147483647);
  // A far-reaching line shows exactly what a short one over the same pixels shows.
  Canvas far(10, 10), near(10, 10);
  Tools tf(far.dc(), Pen(3)), tn(near.dc(), Pen(3));
  Line(far.dc(), -2000000000, 5, 2000000000, 5);
  Line(near.dc(), -20, 5, 30, 5);
  EXPECT_EQ(far.Picture(), near.Picture());
}

TEST(NullPen, DrawsNothing) {
  Canvas canvas(8, 8);
  gdi::Obj old = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullPen));
  Line(canvas.dc(), 0, 0, 7, 7);
  gdi::Arc(canvas.dc(), 0, 0, 8, 8, 4, 4, 4, 4);
  gdi::SelectObject(canvas.dc(), old);
  EXPECT_EQ(canvas.Count(), 0);
}

TEST(Polygon, SquareFillsHalfOpenAndOutlineClosesIt) {
  const gdi::Point square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  {
    Canvas canvas(7, 7);
    gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(0, 0, 255));
    gdi::Obj oldPen = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullPen));
    gdi::Obj oldBrush = gdi::SelectObject(canvas.dc(), brush);
    ASSERT_TRUE(gdi::Polygon(canvas.dc(), square, 4));
    gdi::SelectObject(canvas.dc(), oldPen);
    gdi::SelectObject(canvas.dc(), oldBrush);
    gdi::DeleteObject(brush);
    // Interior only: [1, 5) x [1, 5).
    EXPECT_EQ(canvas.Bounds().left, 1);
    EXPECT_EQ(canvas.Bounds().right, 4);
    EXPECT_EQ(canvas.Bounds().bottom, 4);
    EXPECT_EQ(canvas.Count(), 16);
  }
  {
    Canvas canvas(7, 7);
    Tools t(canvas.dc(), Pen(1), gdi::CreateSolidBrush(gdi::Rgb(0, 0, 255)));
    gdi::Polygon(canvas.dc(), square, 4);
    EXPECT_EQ(canvas.Count(), 25);  // the outline adds column 5 and row 5
    EXPECT_EQ(canvas.at(5, 5), White);
    EXPECT_EQ(canvas.at(1, 1), White);
    EXPECT_EQ(canvas.at(3, 3), Px(0, 0, 255));
  }
}

TEST(Polygon, FillSamplesThePixelsOwnCoordinates) {
  // Pixel (x, y) is in when the point (x, y) is: on a right triangle the hypotenuse's pixels
  // count on the left of each row and not on the right.
  Canvas canvas(12, 12);
  const gdi::Point tri[] = {{0, 0}, {10, 0}, {0, 10}};
  gdi::Obj oldPen = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullPen));
  gdi::Obj oldBrush = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(0));
  gdi::Polygon(canvas.dc(), tri, 3);
  gdi::SelectObject(canvas.dc(), oldPen);
  gdi::SelectObject(canvas.dc(), oldBrush);
  for (int y = 0; y < 12; ++y) {
    int n = 0;
    for (int x = 0; x < 12; ++x) n += canvas.at(x, y) != 0;
    EXPECT_EQ(n, y < 10 ? 10 - y : 0) << y;
  }
}

TEST(Polygon, AlternateFillLeavesTheStarsCentreOpen) {
  Canvas canvas(41, 41);
  // A five-pointed star drawn as one self-crossing outline.
  const gdi::Point star[] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
  gdi::Obj oldPen = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullPen));
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(255, 0, 0));
  gdi::Obj oldBrush = gdi::SelectObject(canvas.dc(), brush);
  gdi::Polygon(canvas.dc(), star, 5);
  gdi::SelectObject(canvas.dc(), oldPen);
  gdi::SelectObject(canvas.dc(), oldBrush);
  gdi::DeleteObject(brush);
  EXPECT_EQ(canvas.at(20, 22), 0u);             // the pentagon in the middle
  EXPECT_EQ(canvas.at(20, 8), Px(255, 0, 0));   // the top point
  EXPECT_EQ(canvas.at(6, 15), Px(255, 0, 0));   // the left point
  EXPECT_EQ(canvas.at(20, 39), 0u);             // between the lower points
  canvas.Dump("star");
}

TEST(Polygon, NullBrushDrawsOnlyTheOutline) {
  Canvas canvas(8, 8);
  const gdi::Point tri[] = {{1, 1}, {6, 1}, {1, 6}};
  gdi::Obj oldBrush = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullBrush));
  Tools t(canvas.dc(), Pen(1));
  gdi::Polygon(canvas.dc(), tri, 3);
  gdi::SelectObject(canvas.dc(), oldBrush);
  EXPECT_EQ(canvas.at(2, 2), 0u);
  EXPECT_EQ(canvas.at(1, 1), White);
  EXPECT_EQ(canvas.at(6, 1), White);
  EXPECT_EQ(canvas.at(1, 6), White);
}

TEST(Polygon, RejectsTooFewPoints) {
  Canvas canvas(4, 4);
  const gdi::Point one[] = {{1, 1}};
  EXPECT_FALSE(gdi::Polygon(canvas.dc(), one, 1));
  EXPECT_FALSE(gdi::Polygon(canvas.dc(), nullptr, 3));
}

TEST(Arc, StartEqualToEndDrawsTheWholeEllipse) {
  Canvas canvas(24, 24);
  Tools t(canvas.dc(), Pen(1));
  gdi::Arc(canvas.dc(), 2, 4, 22, 20, 12, 12, 12, 12);
  const Canvas::Box b = canvas.Bounds();
  // The outline stays inside the box, touching its left, top, right - 1 and bottom - 1.
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.right, 21);
  EXPECT_EQ(b.top, 4);
  EXPECT_EQ(b.bottom, 19);
  // Every row between top and bottom has its crossings, left and right, and the centre is empty:
  // a closed outline, not a filled disc. As on the platform, the one pixel on the radial toward
  // the start (here the centre, so straight to the right) is left out.
  EXPECT_EQ(canvas.at(12, 12), 0u);
  EXPECT_EQ(canvas.at(21, 12), 0u);
  EXPECT_NE(canvas.at(21, 11), 0u);
  EXPECT_NE(canvas.at(21, 13), 0u);
  for (int y = b.top + 2; y <= b.bottom - 2; ++y) {
    int left = 0, right = 0;
    for (int x = 0; x < 12; ++x) left += canvas.at(x, y) != 0;
    for (int x = 12; x < 24; ++x) right += canvas.at(x, y) != 0;
    EXPECT_GE(left, 1) << y;
    EXPECT_GE(right, y == 12 ? 0 : 1) << y;
  }
}

TEST(Arc, WidePenRingIsCentredOnTheCurve) {
  Canvas canvas(48, 48);
  Tools t(canvas.dc(), Pen(4));
  gdi::Arc(canvas.dc(), 4, 4, 44, 44, 24, 24, 24, 24);
  // The outline runs through columns 4 and 43 and the pen's dots are laid along it: an even
  // pen's dot reaches two pixels to the left and above its pixel and one to the right and below,
  // so across the axis the ring is four pixels wide, as on the platform.
  EXPECT_EQ(canvas.Bounds().left, 2);
  EXPECT_EQ(canvas.Bounds().right, 44);
  EXPECT_EQ(canvas.Bounds().top, 2);
  EXPECT_EQ(canvas.Bounds().bottom, 44);
  int across = 0;
  for (int x = 0; x < 24; ++x) across += canvas.at(x, 23) != 0;
  EXPECT_EQ(across, 4);
  EXPECT_EQ(canvas.at(24, 24), 0u);
}

// Whole ellipses with a two-pixel pen, started from the centre as the game draws them: pixel
// counts and bounds as the platform draws them under Wine, tall narrow ones included (their trace
// stops short of the top row).
TEST(Arc, GameEllipsesMatchThePlatform) {
  struct Case {
    int l, t, r, b, count, left, top, right, bottom;
  } cases[] = {
      {20, 20, 60, 60, 312, 19, 19, 59, 59}, {10, 30, 70, 50, 312, 9, 29, 69, 49},
      {50, 50, 70, 90, 232, 49, 49, 69, 89}, {40, 40, 52, 52, 88, 39, 39, 51, 51},
      {40, 40, 42, 48, 9, 39, 42, 41, 44},   {40, 40, 44, 48, 31, 39, 40, 43, 46},
      {40, 40, 46, 44, 32, 39, 39, 45, 43},  {30, 30, 31, 31, 4, 29, 29, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    Canvas canvas(100, 100);
    Tools t(canvas.dc(), Pen(2));
    const int cx = (c.l + c.r) / 2, cy = (c.t + c.b) / 2;
    ASSERT_TRUE(gdi::Arc(canvas.dc(), c.l, c.t, c.r, c.b, cx, cy, cx, cy));
    EXPECT_EQ(canvas.Count(), c.count);
    const Canvas::Box b = canvas.Bounds();
    EXPECT_EQ(b.left, c.left);
    EXPECT_EQ(b.top, c.top);
    EXPECT_EQ(b.right, c.right);
    EXPECT_EQ(b.bottom, c.bottom);
  }
  // A box too large to trace draws nothing and does not stall.
  Canvas canvas(8, 8);
  Tools t(canvas.dc(), Pen(2));
  EXPECT_TRUE(gdi::Arc(canvas.dc(), -2000000000, -2000000000, 2000000000, 2000000000, 0, 0, 0, 0));
  EXPECT_EQ(canvas.Count(), 0);
}

TEST(Arc, PartialArcRunsCounterClockwiseFromStartToEnd) {
  for (int width : {1, 3}) {
    SCOPED_TRACE(width);
    // From the radial toward the right edge to the one toward the top: the upper right quarter.
    Canvas quarter(24, 24);
    {
      Tools t(quarter.dc(), Pen(width));
      gdi::Arc(quarter.dc(), 1, 1, 22, 22, 30, 11, 11, -5);
    }
    const Canvas::Box b = quarter.Bounds();
    EXPECT_GE(b.left, 9);
    EXPECT_LE(b.bottom, 13);
    EXPECT_GE(b.right, 20);
    EXPECT_LE(b.top, 2);
    // The other way round it is the remaining three quarters.
    Canvas rest(24, 24);
    {
      Tools t(rest.dc(), Pen(width));
      gdi::Arc(rest.dc(), 1, 1, 22, 22, 11, -5, 30, 11);
    }
    EXPECT_GT(rest.Count(), 2 * quarter.Count());
    EXPECT_EQ(rest.at(21, 3), 0u);
    EXPECT_LE(rest.Bounds().left, 2);
    EXPECT_GE(rest.Bounds().bottom, 20);
  }
}

TEST(RoundRect, FilledWithBrushOutlinedWithPen) {
  Canvas canvas(16, 10);
  Tools t(canvas.dc(), Pen(1), gdi::CreateSolidBrush(gdi::Rgb(0, 0, 255)));
  ASSERT_TRUE(gdi::RoundRect(canvas.dc(), 1, 1, 15, 9, 5, 5));
  std::string seen;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t p = canvas.at(x, y);
      seen += p == 0 ? '.' : p == White ? '#' : 'o';
    }
    seen += '\n';
  }
  EXPECT_EQ(seen,
            "................\n"
            "..############..\n"
            ".#oooooooooooo#.\n"
            ".#oooooooooooo#.\n"
            ".#oooooooooooo#.\n"
            ".#oooooooooooo#.\n"
            ".#oooooooooooo#.\n"
            ".#oooooooooooo#.\n"
            "..############..\n"
            "................\n");
}

// Top-left corners as the platform draws them under Wine ('#' pen, 'o' brush), the box's corner
// at (2, 2) of each picture: the corner ellipse's outline, and a wide pen stroked along it.
TEST(RoundRect, CornersMatchThePlatform) {
  struct Case {
    int right, bottom, ew, eh, pen;
    std::string picture;  // the canvas's top-left 16 x 9
  } cases[] = {
      {110, 36, 20, 10, 1,
       "................\n"
       "................\n"
       "........########\n"
       ".....###oooooooo\n"
       "....#ooooooooooo\n"
       "...#oooooooooooo\n"
       "..#ooooooooooooo\n"
       "..#ooooooooooooo\n"
       "..#ooooooooooooo\n"},
      {72, 52, 12, 12, 3,
       "................\n"
       "......##########\n"
       "....############\n"
       "..##############\n"
       "..######oooooooo\n"
       ".#####oooooooooo\n"
       ".###oooooooooooo\n"
       ".####ooooooooooo\n"
       ".###oooooooooooo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen);
    Canvas canvas(c.right + 4, c.bottom + 4);
    Tools t(canvas.dc(), Pen(c.pen), gdi::CreateSolidBrush(gdi::Rgb(0, 0, 255)));
    ASSERT_TRUE(gdi::RoundRect(canvas.dc(), 2, 2, c.right, c.bottom, c.ew, c.eh));
    std::string seen;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t p = canvas.at(x, y);
        seen += p == 0 ? '.' : p == White ? '#' : 'o';
      }
      seen += '\n';
    }
    EXPECT_EQ(seen, c.picture);
  }
}

TEST(RoundRect, NullPenFillsOnePixelSmaller) {
  // The HUD's bars: with the null pen the bar (l, t, r, b) covers l .. r - 2 and t .. b - 2, the
  // inside of a frame drawn one pixel further out with a pen.
  Canvas canvas(20, 12);
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(255, 0, 0));
  gdi::Obj oldBrush = gdi::SelectObject(canvas.dc(), brush);
  gdi::Obj oldPen = gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullPen));
  gdi::RoundRect(canvas.dc(), 2, 2, 18, 11, 5, 5);
  gdi::RoundRect(canvas.dc(), 5, 0, 5, 2, 5, 5);  // zero width: nothing
  gdi::SelectObject(canvas.dc(), oldPen);
  gdi::SelectObject(canvas.dc(), oldBrush);
  gdi::DeleteObject(brush);
  const Canvas::Box b = canvas.Bounds();
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.right, 16);
  EXPECT_EQ(b.top, 2);
  EXPECT_EQ(b.bottom, 9);
  EXPECT_EQ(canvas.at(9, 5), Px(255, 0, 0));
}

// A reversed edge pair covers the pixels from its first edge back to just past the second, as
// the real system fills them (columns 71..90 for left 90, right 70), not those between the two.
TEST(FillRect, FillsHalfOpenRectangleAndCountsReversedEdgesBackFromTheFirst) {
  struct Case {
    const char* name;
    gdi::Rect r;
    int left, top, right, bottom;  // inclusive pixels expected, or right < left for none
  } cases[] = {
      {"plain", {1, 2, 4, 5}, 1, 2, 3, 4},
      {"right left of left", {4, 2, 1, 5}, 2, 2, 4, 4},
      {"bottom above top", {1, 5, 4, 2}, 1, 3, 3, 5},
      {"both reversed", {4, 5, 1, 2}, 2, 3, 4, 5},
      {"reversed off the left edge", {0, 1, -3, 2}, 0, 1, 0, 1},
      {"reversed past the right edge", {9, 1, 6, 2}, 7, 1, 7, 1},
      {"empty", {3, 3, 3, 6}, 1, 0, 0, 0},
      {"clipped", {-5, -5, 100, 2}, 0, 0, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(8, 8);
    EXPECT_EQ(gdi::FillRect(canvas.dc(), &c.r, gdi::GetStockObject(gdi::GrayBrush)), 1);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        EXPECT_EQ(canvas.at(x, y), in ? Px(128, 128, 128) : 0u) << x << "," << y;
      }
  }
}

TEST(StockBrushes, HaveTheirColours) {
  struct Case {
    int stock;
    std::uint32_t rgb;
  } cases[] = {{gdi::GrayBrush, Px(128, 128, 128)},
               {gdi::DkGrayBrush, Px(64, 64, 64)},
               {gdi::BlackBrush, 0},
               {0, Px(255, 255, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    Canvas canvas(2, 2);
    canvas.Fill(Px(1, 2, 3));
    const gdi::Rect r{0, 0, 2, 2};
    gdi::FillRect(canvas.dc(), &r, gdi::GetStockObject(c.stock));
    EXPECT_EQ(canvas.at(1, 1), c.rgb);
  }
  Canvas canvas(2, 2);
  canvas.Fill(Px(1, 2, 3));
  const gdi::Rect r{0, 0, 2, 2};
  gdi::FillRect(canvas.dc(), &r, gdi::GetStockObject(gdi::NullBrush));
  EXPECT_EQ(canvas.at(1, 1), Px(1, 2, 3));
}

TEST(PaletteIndex, ResolvesThroughTheDcsPaletteAtDrawingTime) {
  std::vector<gdi::PaletteEntry> entries(256, gdi::PaletteEntry{0, 0, 0, 0});
  entries[96] = {16, 140, 230, 0};
  entries[187] = {173, 238, 255, 0};
  gdi::Obj palette = gdi::CreatePalette(entries.data(), 256);
  Canvas canvas(4, 4);
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::PaletteIndex(96));
  const gdi::Rect r{0, 0, 2, 2};
  // No palette selected: entry 96 of nothing is black.
  canvas.Fill(Px(9, 9, 9));
  gdi::FillRect(canvas.dc(), &r, brush);
  EXPECT_EQ(canvas.at(0, 0), 0u);
  // The brush was made before the palette was selected; it still finds the entry.
  gdi::Obj oldPalette = gdi::SelectPalette(canvas.dc(), palette, false);
  gdi::RealizePalette(canvas.dc());
  gdi::FillRect(canvas.dc(), &r, brush);
  EXPECT_EQ(canvas.at(0, 0), Px(16, 140, 230));
  {
    Tools t(canvas.dc(), Pen(1, gdi::PaletteIndex(187)));
    Line(canvas.dc(), 0, 3, 4, 3);
  }
  EXPECT_EQ(canvas.at(2, 3), Px(173, 238, 255));
  gdi::SetTextColor(canvas.dc(), gdi::PaletteIndex(300));  // past the end: black, no fault
  gdi::SelectPalette(canvas.dc(), oldPalette, false);
  EXPECT_TRUE(gdi::DeleteObject(brush));
  EXPECT_TRUE(gdi::DeleteObject(palette));
}

}  // namespace
