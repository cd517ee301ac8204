/*
 * Checks where the playfield lies on screens of several sizes, and that the display's bitmaps,
 * palette and drawing objects are set up and given back completely. The Playfield tests build a
 * world for each screen size and compare the globals and the painted pixels with worked-out
 * rectangles. The Display tests read the colour table straight from the bitmap resource and follow
 * it through the palette to the screen. Release is judged by the count of live drawing objects,
 * which must return to its value from before the display was made.
 */
#include <gtest/gtest.h>

#include "game/game.h"
#include "support/world.h"

namespace {

// The playfield is at most 400 x 600 and never larger than the screen. Its corner is the halved
// screen size less the halved playfield size: for 1366 x 768, 683 - 200 = 483 and 384 - 300 = 84.
struct Geometry {
  int screenWidth, screenHeight;
  int width, height, left, top;
};

// World is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second test base.
class Playfield : public World, public ::testing::WithParamInterface<Geometry> {
 protected:
  Playfield() : World(GetParam().screenWidth, GetParam().screenHeight) {}
};

TEST_P(Playfield, IsClampedAndCentred) {
  const Geometry& g = GetParam();
  EXPECT_EQ(PlayfieldCenterX, g.screenWidth / 2);
  EXPECT_EQ(PlayfieldCenterY, g.screenHeight / 2);
  EXPECT_EQ(PlayfieldWidth, g.width);
  EXPECT_EQ(PlayfieldHeight, g.height);
  const gdi::Rect r = PlayfieldRect();
  EXPECT_EQ(r.left, g.left);
  EXPECT_EQ(r.top, g.top);
  EXPECT_EQ(r.right, g.left + g.width);
  EXPECT_EQ(r.bottom, g.top + g.height);
}

TEST_P(Playfield, AFrameShowsThePlayfieldAndLeavesTheRestBlack) {
  const Geometry& g = GetParam();
  Seed();
  RunFrames(3);
  const std::vector<std::uint32_t> screen = Screen();
  int litInside = 0;
  for (int y = 0; y < g.screenHeight; ++y) {
    for (int x = 0; x < g.screenWidth; ++x) {
      // Right and bottom edges are exclusive. On the 401 x 601 screen column 400 and row 600
      // therefore lie outside and must stay black.
      const bool inside = x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.height;
      const std::uint32_t p = screen[static_cast<std::size_t>(y) * g.screenWidth + x];
      if (inside) {
        litInside += p != 0;
      } else if (p != 0) {
        // FAIL leaves the test at once, so one stray pixel gives one message rather than
        // thousands.
        FAIL() << "lit pixel outside the playfield at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(litInside, 0) << "the score panel should show inside the playfield";
}

INSTANTIATE_TEST_SUITE_P(Screens, Playfield,
                         ::testing::Values(Geometry{1024, 768, 400, 600, 312, 84},
                                           Geometry{640, 480, 400, 480, 120, 0},
                                           Geometry{320, 240, 320, 240, 0, 0},
                                           Geometry{1366, 768, 400, 600, 483, 84},
                                           Geometry{401, 601, 400, 600, 0, 0}),
                         [](const auto& info) {
                           return std::to_string(info.param.screenWidth) + "x" +
                                  std::to_string(info.param.screenHeight);
                         });

// A plain TEST, since the World fixture would already have made the window and clamped the
// playfield.
TEST(ProgramStart, ThePlayfieldIsTheWholeScreenUntilTheWindowExists) {
  StartProgram(1024, 768, 5);
  EXPECT_EQ(PlayfieldWidth, 1024);
  EXPECT_EQ(PlayfieldHeight, 768);
  EXPECT_EQ(PlayfieldCenterX, 512);
  EXPECT_EQ(PlayfieldCenterY, 384);
  EXPECT_EQ(LastFrameTick, 5u);
  EXPECT_EQ(ScreenClearCount, 0u);
  ClampPlayfield(400, 600);
  EXPECT_EQ(PlayfieldWidth, 400);
  EXPECT_EQ(PlayfieldHeight, 600);
  EXPECT_EQ(PlayfieldCenterX, 512) << "the clamp keeps the centre";
}

class Display : public World {};

TEST_F(Display, EverySheetIsLoadedSelectedAndPaletted) {
  ASSERT_NE(DisplayInfo, nullptr);
  ASSERT_NE(BackBuffer, nullptr);
  ASSERT_NE(GamePalette, nullptr);
  // Both handles are needed for each sheet: the bitmap and the device context it is selected into.
  for (int i = 0; i < SheetCount; ++i) {
    SCOPED_TRACE(SheetResourceId[i]);
    EXPECT_NE(SheetBitmap[i], nullptr);
    EXPECT_NE(SpriteSheet[i], nullptr);
  }
  // An object still selected cannot be deleted: the sheets hold their bitmaps and the palette.
  EXPECT_FALSE(gdi::DeleteObject(SheetBitmap[0]));
  EXPECT_FALSE(gdi::DeleteObject(GamePalette));
}

TEST_F(Display, ThePaletteComesFromTheFirstSheetsColourTable) {
  std::size_t size = 0;
  const std::uint8_t* dib = gdi::FindBitmapResource(117, &size);
  ASSERT_NE(dib, nullptr);
  // A 40-byte header followed by 256 entries of four bytes; a shorter resource would make the
  // reads below run past its end.
  ASSERT_GE(size, 40u + 1024u);
  // Entry 0 black, entry 255 white, and the entries code names by index.
  auto entry = [&](int i) { return gdi::Rgb(dib[40 + 4 * i + 2], dib[40 + 4 * i + 1], dib[40 + 4 * i]); };
  EXPECT_EQ(entry(0), gdi::Rgb(0, 0, 0));
  EXPECT_EQ(entry(255), gdi::Rgb(255, 255, 255));
  const struct {
    int index, r, g, b;
  } named[] = {{47, 0, 74, 180},     {81, 98, 90, 98},     {96, 16, 140, 230},  {131, 41, 180, 246},
               {141, 164, 156, 148}, {153, 107, 197, 231}, {177, 99, 246, 254}, {179, 239, 214, 91},
               {183, 254, 222, 74},  {186, 140, 254, 255}, {187, 173, 238, 255}, {197, 254, 246, 165}};
  for (const auto& n : named) EXPECT_EQ(entry(n.index), gdi::Rgb(n.r, n.g, n.b)) << n.index;
}

TEST_F(Display, PaletteIndexColoursDrawTheColourTablesEntries) {
  std::size_t size = 0;
  const std::uint8_t* dib = gdi::FindBitmapResource(117, &size);
  ASSERT_NE(dib, nullptr);
  ASSERT_GE(size, 40u + 1024u);
  // Palette indexes are resolved through the palette selected in the target, so it must be in
  // place before the fills; the previous one is put back at the end.
  gdi::Obj previous = gdi::SelectPalette(BackBuffer, GamePalette, false);
  gdi::Dc dc = gdi::GetDC(screen_);
  for (int i : {0, 1, 47, 81, 96, 131, 141, 153, 177, 179, 183, 186, 187, 197, 254, 255}) {
    SCOPED_TRACE(i);
    gdi::Obj brush = gdi::CreateSolidBrush(gdi::PaletteIndex(i));
    // Each index gets its own pixel in row 0, so no fill covers another.
    const gdi::Rect dot = {i, 0, i + 1, 1};
    gdi::FillRect(BackBuffer, &dot, brush);
    gdi::DeleteObject(brush);
    gdi::BitBlt(dc, i, 0, 1, 1, BackBuffer, i, 0, gdi::SrcCopy);
    const std::uint8_t* quad = dib + 40 + 4 * i;  // blue, green, red, reserved
    // The screen pixel is packed with red highest: entry 47, (0, 74, 180), reads as 0x004AB4.
    EXPECT_EQ(ScreenPixel(i, 0), static_cast<std::uint32_t>(quad[2] << 16 | quad[1] << 8 | quad[0]));
  }
  gdi::ReleaseDC(screen_, dc);
  gdi::SelectPalette(BackBuffer, previous, false);
}

TEST_F(Display, ReleaseDeselectsThePaletteLeftInTheBackBuffer) {
  // The palette is left selected on purpose. A selected object cannot be deleted, so a release
  // that did not take it out first would leave the count too high.
  gdi::SelectPalette(BackBuffer, GamePalette, false);
  ReleaseDisplay();
  EXPECT_EQ(gdi::LiveObjectCount(), liveBeforeDisplay_);
}

TEST_F(Display, ReleaseLeavesNoLiveObjectsAndASecondReleaseIsHarmless) {
  Seed();
  RunFrames(2);
  ReleaseDisplay();
  EXPECT_EQ(gdi::LiveObjectCount(), liveBeforeDisplay_);
  EXPECT_EQ(BackBuffer, nullptr);
  EXPECT_EQ(GamePalette, nullptr);
  EXPECT_EQ(DisplayInfo, nullptr);
  for (int i = 0; i < SheetCount; ++i) {
    EXPECT_EQ(SpriteSheet[i], nullptr);
    EXPECT_EQ(SheetBitmap[i], nullptr);
  }
  // The second call starts from handles that are all null and must leave the count where it was.
  ReleaseDisplay();
  EXPECT_EQ(gdi::LiveObjectCount(), liveBeforeDisplay_);
}

}  // namespace
