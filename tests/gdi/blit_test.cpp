/*
 * Draws tiny pictures with known colours through BitBlt and StretchBlt, then reads the destination
 * back pixel by pixel. Most sheets number their pixels through the colour table, so a colour read
 * back tells which source pixel landed there. The BitBlt tests cover raster operations, colour
 * conversion, clipping and bad handles. The StretchBlt tests turn colours back into source columns
 * or rows and compare them with integer formulas for enlarging, reducing and mirroring.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

using gditest::Canvas;
using gditest::MakeDib;
using gditest::Px;
using gditest::Sheet;

// A 4 x 2 sheet whose pixel (x, y) is index 1 + x + 4y, colour table entry i = (i, 2i, 3i).
std::vector<std::uint8_t> Numbered(int w = 4, int h = 2) {
  // Indices start at 1 because entry 0 is black, the same as an empty canvas; a copied pixel can
  // then always be told from an untouched one. The & 255 keeps each component within its byte,
  // since 3i passes 255 from i = 86.
  return MakeDib(
      w, h, [](int i) { return Px(i, (2 * i) & 255, (3 * i) & 255); },
      [w](int x, int y) { return static_cast<std::uint8_t>(1 + x + w * y); });
}
// Has to stay the same formula as the colour table in Numbered, or the expectations built on it no
// longer match.
std::uint32_t Entry(int i) { return Px(i, (2 * i) & 255, (3 * i) & 255); }

TEST(BitBlt, RasterOperationsCombinePixelsExactly) {
  // The bit patterns overlap only in part, so each operation gives a different result: AND yields
  // 0x00300550 and OR yields 0x00FCAFFA.
  const std::uint32_t dst = 0x00F0A55A, src = 0x003C0FF0;
  struct Case {
    const char* name;
    std::uint32_t rop;
    std::uint32_t expected;
  } cases[] = {
      {"SRCCOPY", gdi::SrcCopy, src},
      {"SRCAND", gdi::SrcAnd, dst & src},
      {"SRCPAINT", gdi::SrcPaint, dst | src},
      {"BLACKNESS", gdi::Blackness, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New canvases for each case, because the operations combine with what the destination already
    // holds.
    Canvas from(2, 2), to(3, 3);
    from.Fill(src);
    to.Fill(dst);
    ASSERT_TRUE(gdi::BitBlt(to.dc(), 1, 1, 2, 2, from.dc(), 0, 0, c.rop));
    EXPECT_EQ(to.at(1, 1), c.expected);
    EXPECT_EQ(to.at(2, 2), c.expected);
    EXPECT_EQ(to.at(0, 0), dst);  // outside the rectangle
    EXPECT_EQ(to.at(0, 2), dst);
  }
}

TEST(BitBlt, UnknownRasterOperationFails) {
  Canvas from(2, 2), to(2, 2);
  EXPECT_FALSE(gdi::BitBlt(to.dc(), 0, 0, 2, 2, from.dc(), 0, 0, 0x00660046));
}

TEST(BitBlt, EightBitSheetGoesThroughItsColourTable) {
  Sheet sheet(Numbered());
  Canvas to(4, 2);
  ASSERT_TRUE(gdi::BitBlt(to.dc(), 0, 0, 4, 2, sheet.dc(), 0, 0, gdi::SrcCopy));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(to.at(x, y), Entry(1 + x + 4 * y)) << x << "," << y;
}

TEST(BitBlt, DrawingOnASheetShowsInItsNextBlit) {
  Sheet sheet(Numbered());
  Canvas to(4, 2);
  // This blit comes before the change on purpose: pixels converted for it must not be reused by
  // the blit after the sheet is drawn on.
  gdi::BitBlt(to.dc(), 0, 0, 4, 2, sheet.dc(), 0, 0, gdi::SrcCopy);
  // Drawn in colour-table terms: the nearest entry to the brush's colour.
  const gdi::Rect r{0, 0, 1, 1};
  // (7, 14, 21) is exactly entry 7, so the nearest match is not in doubt.
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(7, 14, 21));
  gdi::FillRect(sheet.dc(), &r, brush);
  gdi::DeleteObject(brush);
  gdi::BitBlt(to.dc(), 0, 0, 4, 2, sheet.dc(), 0, 0, gdi::SrcCopy);
  EXPECT_EQ(to.at(0, 0), Entry(7));
  EXPECT_EQ(to.at(1, 0), Entry(2));
  // And onto the sheet from a 32-bit surface, by nearest entry.
  Canvas from(1, 1);
  // The sheet's own pixels use indices 1 to 8, so entry 9 can only come from this copy.
  from.set(0, 0, Entry(9));
  gdi::BitBlt(sheet.dc(), 3, 1, 1, 1, from.dc(), 0, 0, gdi::SrcCopy);
  gdi::BitBlt(to.dc(), 0, 0, 4, 2, sheet.dc(), 0, 0, gdi::SrcCopy);
  EXPECT_EQ(to.at(3, 1), Entry(9));
}

TEST(BitBlt, MaskThenColourLeavesBackgroundWhereMaskIsWhite) {
  // Mask row: white, black; colour row: black, red. Drawn over a blue background.
  auto dib = MakeDib(
      2, 2, [](int i) { return i == 0 ? 0u : i == 1 ? 0xFFFFFFu : Px(255, 0, 0); },
      [](int x, int y) { return static_cast<std::uint8_t>(y == 0 ? (x == 0 ? 1 : 0) : (x == 0 ? 0 : 2)); });
  Sheet sheet(dib);
  Canvas to(2, 1);
  to.Fill(Px(0, 0, 255));
  // The mask has to go first. AND with white keeps the blue at column 0 and AND with black clears
  // column 1; OR then adds black to the first and red to the second. In the other order, the black
  // mask pixel would wipe out the red.
  gdi::BitBlt(to.dc(), 0, 0, 2, 1, sheet.dc(), 0, 0, gdi::SrcAnd);
  gdi::BitBlt(to.dc(), 0, 0, 2, 1, sheet.dc(), 0, 1, gdi::SrcPaint);
  EXPECT_EQ(to.at(0, 0), Px(0, 0, 255));
  EXPECT_EQ(to.at(1, 0), Px(255, 0, 0));
}

TEST(BitBlt, SourceRectanglePartlyOutsideTheSheetDrawsOnlyTheInsidePart) {
  // The blade arm's mask reads one column past its sheet: that column must stay untouched.
  Sheet sheet(Numbered());
  // Clipping the source must not shift the picture. With srcX = -2, destination columns 0 and 1
  // have no source, and source column 0 lands in destination column 2.
  struct Case {
    const char* name;
    int srcX, srcY;
    int firstX, lastX;  // destination columns that receive pixels
    int firstY, lastY;
  } cases[] = {
      {"one column past the right", 1, 0, 0, 2, 0, 1},
      {"left of the sheet", -2, 0, 2, 3, 0, 1},
      {"above the sheet", 0, -1, 0, 3, 1, 1},
      {"below the sheet", 0, 1, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas to(4, 2);
    // No table entry has three equal non-zero components, so this grey marks untouched pixels
    // without confusion.
    to.Fill(Px(9, 9, 9));
    ASSERT_TRUE(gdi::BitBlt(to.dc(), 0, 0, 4, 2, sheet.dc(), c.srcX, c.srcY, gdi::SrcCopy));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
        const std::uint32_t want = inside ? Entry(1 + (x + c.srcX) + 4 * (y + c.srcY)) : Px(9, 9, 9);
        EXPECT_EQ(to.at(x, y), want) << x << "," << y;
      }
  }
}

TEST(BitBlt, DestinationIsClippedToTheSurface) {
  Sheet sheet(Numbered());
  Canvas to(3, 3);
  // Covers columns -2..1 and rows 2..3. Source columns 2 and 3 of the top row land at columns 0
  // and 1, giving entries 3 and 4; the second source row falls below the surface.
  ASSERT_TRUE(gdi::BitBlt(to.dc(), -2, 2, 4, 2, sheet.dc(), 0, 0, gdi::SrcCopy));
  EXPECT_EQ(to.at(0, 2), Entry(3));
  EXPECT_EQ(to.at(1, 2), Entry(4));
  EXPECT_EQ(to.at(2, 2), 0u);
  EXPECT_EQ(to.Count(), 2);
  // Entirely outside, and far outside: nothing, no fault.
  EXPECT_TRUE(gdi::BitBlt(to.dc(), 100, 100, 4, 2, sheet.dc(), 0, 0, gdi::SrcCopy));
  // The rectangle's right and bottom edges come out at 0, just outside the surface, so nothing may
  // be drawn even with coordinates this large.
  EXPECT_TRUE(gdi::BitBlt(to.dc(), -2000000000, -2000000000, 2000000000, 2000000000, sheet.dc(),
                          0, 0, gdi::SrcCopy));
  EXPECT_EQ(to.Count(), 2);
}

TEST(BitBlt, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
  Canvas c(4, 1);
  for (int x = 0; x < 4; ++x) c.set(x, 0, Px(x + 1, 0, 0));
  // Copying pixel by pixel from the left would read values already overwritten and spread the 1
  // across the row; the expected result is 1, 1, 2, 3.
  gdi::BitBlt(c.dc(), 1, 0, 3, 1, c.dc(), 0, 0, gdi::SrcCopy);
  EXPECT_EQ(c.at(0, 0), Px(1, 0, 0));
  EXPECT_EQ(c.at(1, 0), Px(1, 0, 0));
  EXPECT_EQ(c.at(2, 0), Px(2, 0, 0));
  EXPECT_EQ(c.at(3, 0), Px(3, 0, 0));
}

TEST(BitBlt, BadHandlesFail) {
  Canvas to(2, 2);
  EXPECT_FALSE(gdi::BitBlt(to.dc(), 0, 0, 2, 2, nullptr, 0, 0, gdi::SrcCopy));
  EXPECT_FALSE(gdi::BitBlt(nullptr, 0, 0, 2, 2, to.dc(), 0, 0, gdi::SrcCopy));
  // An information context is a valid handle but still has to be refused as a source.
  gdi::Dc info = gdi::CreateDisplayIC();
  EXPECT_FALSE(gdi::BitBlt(to.dc(), 0, 0, 2, 2, info, 0, 0, gdi::SrcCopy));
  gdi::DeleteDC(info);
}

// Source column of each destination column, read back from a numbered 1-row sheet.
std::vector<int> Columns(int srcWidth, int x, int width, int srcX, int srcW, int canvasWidth) {
  // Source column sx gets red value sx + 1, leaving 0 free for untouched pixels. The byte index
  // limits srcWidth to 255.
  auto dib = MakeDib(
      srcWidth, 1, [](int i) { return Px(i, 0, 0); },
      [](int sx, int) { return static_cast<std::uint8_t>(sx + 1); });
  Sheet sheet(dib);
  Canvas to(canvasWidth, 1);
  gdi::StretchBlt(to.dc(), x, 0, width, 1, sheet.dc(), srcX, 0, srcW, 1, gdi::SrcCopy);
  std::vector<int> out;
  // Undoes that numbering: red 3 means source column 2, and a black, untouched pixel becomes -1.
  for (int i = 0; i < canvasWidth; ++i) out.push_back(static_cast<int>(to.at(i, 0) >> 16) - 1);
  return out;
}

TEST(StretchBlt, NearestPixelMapping) {
  using V = std::vector<int>;
  // A negative width counts leftwards from x, with x included. In "mirror clipped left", x = 1 and
  // width -4 cover columns -2..1: column 1 takes source 0, column 0 takes source 1, the rest is
  // cut off and column 2 stays untouched. In the last case, column 0 would need source column 3 of
  // a sheet that ends at 2.
  struct Case {
    const char* name;
    int srcWidth, x, width, srcX, srcW, canvas;
    V expected;  // -1: untouched
  } cases[] = {
      {"identity", 4, 0, 4, 0, 4, 4, V{0, 1, 2, 3}},
      {"double", 2, 0, 4, 0, 2, 4, V{0, 0, 1, 1}},
      {"halve keeps the odd columns", 4, 0, 2, 0, 4, 2, V{1, 3}},
      {"three to two", 3, 0, 2, 0, 3, 2, V{0, 2}},
      {"two to three, a boundary taking the earlier pixel", 2, 0, 3, 0, 2, 3, V{0, 0, 1}},
      {"mirror covers x+w+1 .. x", 4, 4, -4, 0, 4, 5, V{-1, 3, 2, 1, 0}},
      {"mirror stretched", 2, 3, -4, 0, 2, 4, V{1, 1, 0, 0}},
      {"negative source width mirrors too", 4, 0, 4, 3, -4, 4, V{3, 2, 1, 0}},
      {"both negative do not mirror", 4, 3, -4, 3, -4, 4, V{0, 1, 2, 3}},
      {"mirror clipped left", 4, 1, -4, 0, 4, 3, V{1, 0, -1}},
      {"mirrored source one past the sheet", 3, 2, -3, 1, 3, 3, V{-1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Columns(c.srcWidth, c.x, c.width, c.srcX, c.srcW, c.canvas), c.expected);
  }
}

// Source row of each destination row, read back from a numbered 1-column sheet.
std::vector<int> Rows(int srcHeight, int height) {
  // Same numbering as in Columns, turned on its side: the red value minus one is the source row.
  auto dib = MakeDib(
      1, srcHeight, [](int i) { return Px(i, 0, 0); },
      [](int, int sy) { return static_cast<std::uint8_t>(sy + 1); });
  Sheet sheet(dib);
  Canvas to(1, height);
  gdi::StretchBlt(to.dc(), 0, 0, 1, height, sheet.dc(), 0, 0, 1, srcHeight, gdi::SrcCopy);
  std::vector<int> out;
  for (int i = 0; i < height; ++i) out.push_back(static_cast<int>(to.at(0, i) >> 16) - 1);
  return out;
}

// Reducing, rows keep the first source row whose centre falls in the destination row, unlike
// columns: 4 rows to 2 keep rows 0 and 2, where 4 columns to 2 keep columns 1 and 3.
TEST(StretchBlt, RowsAndColumnsReduceDifferently) {
  EXPECT_EQ(Rows(4, 2), (std::vector<int>{0, 2}));
  EXPECT_EQ(Columns(4, 0, 2, 0, 4, 2), (std::vector<int>{1, 3}));
  for (int srcH = 2; srcH <= 12; ++srcH)
    for (int dstH = 1; dstH < srcH; ++dstH) {
      SCOPED_TRACE(std::to_string(srcH) + " -> " + std::to_string(dstH));
      const std::vector<int> got = Rows(srcH, dstH);
      // This is k * srcH / dstH rounded to the nearest whole row, halves upwards. For 3 rows to 2,
      // destination row 1 reads (6 + 2) / 4 = 2.
      for (int k = 0; k < dstH; ++k) ASSERT_EQ(got[static_cast<std::size_t>(k)], (2 * k * srcH + dstH) / (2 * dstH)) << k;
    }
}

TEST(StretchBlt, EveryColumnFollowsTheMappingRule) {
  for (int srcW = 1; srcW <= 12; ++srcW)
    for (int dstW = 1; dstW <= 40; ++dstW)
      for (bool mirror : {false, true}) {
        SCOPED_TRACE(std::to_string(srcW) + " -> " + std::to_string(dstW) + (mirror ? " mirrored" : ""));
        // Mirrored drawing starts at the last column, so that it fills the same columns 0..dstW -
        // 1: for dstW = 4, x = 3 and width -4.
        const std::vector<int> got =
            Columns(srcW, mirror ? dstW - 1 : 0, mirror ? -dstW : dstW, 0, srcW, dstW);
        for (int i = 0; i < dstW; ++i) {
          // Counts from the edge where drawing starts, so one formula serves both directions. Both
          // sides are doubled to avoid half pixels, and the -1 gives a centre lying on a boundary
          // to the earlier pixel. From 2 to 3, k = 1 gives 5 / 6 = 0; from 4 to 2, k = 0 gives 5 /
          // 4 = 1.
          const int k = mirror ? dstW - 1 - i : i;
          // Columns: the pixel under the centre when enlarging, the last source column whose
          // centre falls inside the destination column when reducing.
          const int want = dstW >= srcW ? (2 * k * srcW + srcW - 1) / (2 * dstW)
                                        : (2 * k * srcW + 2 * srcW - dstW - 1) / (2 * dstW);
          ASSERT_EQ(got[static_cast<std::size_t>(i)], want) << i;
        }
      }
}

TEST(StretchBlt, MirroredSpriteIsTheExactReverse) {
  // The 15 pixels all get different colours, so a pixel taken from the wrong place shows up.
  auto dib = MakeDib(
      5, 3, [](int i) { return Px(i * 7 & 255, i, 0); },
      [](int x, int y) { return static_cast<std::uint8_t>(1 + x + 5 * y); });
  Sheet sheet(dib);
  Canvas plain(10, 6), mirrored(10, 6);
  gdi::StretchBlt(plain.dc(), 0, 0, 10, 6, sheet.dc(), 0, 0, 5, 3, gdi::SrcCopy);
  // Starts at column 9 and runs left to 0, so mirrored column 9 and plain column 0 both show
  // source column 0.
  gdi::StretchBlt(mirrored.dc(), 9, 0, -10, 6, sheet.dc(), 0, 0, 5, 3, gdi::SrcCopy);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(mirrored.at(x, y), plain.at(9 - x, y)) << x << "," << y;
}

TEST(StretchBlt, ZeroSizeDrawsNothing) {
  Sheet sheet(Numbered());
  Canvas to(4, 4);
  // Each set has exactly one zero among the destination and source extents.
  for (auto [w, h, sw, sh] : {std::array{0, 4, 4, 2}, std::array{4, 0, 4, 2},
                              std::array{4, 4, 0, 2}, std::array{4, 4, 4, 0}}) {
    gdi::StretchBlt(to.dc(), 0, 0, w, h, sheet.dc(), 0, 0, sw, sh, gdi::SrcCopy);
  }
  EXPECT_EQ(to.Count(), 0);
}

TEST(StretchBlt, HugeDestinationIsClippedBeforeScaling) {
  // A flare grown to millions of pixels: only the visible part is mapped, centred correctly.
  auto dib = MakeDib(
      2, 2, [](int i) { return Px(i * 60, 0, 0); },
      [](int x, int y) { return static_cast<std::uint8_t>(1 + x + 2 * y); });
  Sheet sheet(dib);
  Canvas to(8, 8);
  // The destination runs from 4 - half to 4 + half, so the border between the two source pixels
  // falls at column 4 and row 4, in the middle of the canvas. Each quarter shows one colour: 60,
  // 120, 180 or 240 in red.
  const int half = 100000000;
  ASSERT_TRUE(gdi::StretchBlt(to.dc(), 4 - half, 4 - half, 2 * half, 2 * half, sheet.dc(), 0, 0, 2,
                              2, gdi::SrcPaint));
  EXPECT_EQ(to.at(0, 0), Px(60, 0, 0));
  EXPECT_EQ(to.at(3, 3), Px(60, 0, 0));
  EXPECT_EQ(to.at(4, 3), Px(120, 0, 0));
  EXPECT_EQ(to.at(3, 4), Px(180, 0, 0));
  EXPECT_EQ(to.at(7, 7), Px(240, 0, 0));
  // Extreme extents do not overflow the mapping.
  EXPECT_TRUE(gdi::StretchBlt(to.dc(), -2147483647, 0, 2147483647, 8, sheet.dc(), 0, 0,
                              2147483647, 2, gdi::SrcCopy));
}

TEST(StretchBlt, ThirtyTwoBitSourceStretchAndMirror) {
  Canvas from(2, 1), to(4, 1);
  from.set(0, 0, Px(1, 2, 3));
  from.set(1, 0, Px(4, 5, 6));
  // Covers columns 0..3 from the right, so source pixel 0 fills columns 3 and 2, and pixel 1 fills
  // columns 1 and 0.
  gdi::StretchBlt(to.dc(), 3, 0, -4, 1, from.dc(), 0, 0, 2, 1, gdi::SrcCopy);
  EXPECT_EQ(to.at(0, 0), Px(4, 5, 6));
  EXPECT_EQ(to.at(1, 0), Px(4, 5, 6));
  EXPECT_EQ(to.at(2, 0), Px(1, 2, 3));
  EXPECT_EQ(to.at(3, 0), Px(1, 2, 3));
}

TEST(Blackness, FillsNormalisedRectangleAndNeedsNoSource) {
  Canvas to(4, 4);
  // White first, since black drawn on a new canvas could not be seen.
  to.Fill(0xFFFFFF);
  // Counted from the given pixel: x + w + 1 .. x.
  EXPECT_TRUE(gdi::StretchBlt(to.dc(), 2, 2, -2, -2, nullptr, 0, 0, 0, 0, gdi::Blackness));
  // Counts the pixels that are no longer white: columns 1..2 by rows 1..2.
  EXPECT_EQ(to.Count(0xFFFFFF), 4);
  EXPECT_EQ(to.at(1, 1), 0u);
  EXPECT_EQ(to.at(2, 2), 0u);
  EXPECT_EQ(to.at(3, 3), 0xFFFFFFu);
  EXPECT_EQ(to.at(0, 0), 0xFFFFFFu);
}

}  // namespace
