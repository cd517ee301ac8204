#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "canvas.h"

namespace {

using gditest::Canvas;
using gditest::Px;

constexpr int Modern = gdi::FixedPitch | gdi::FfModern;

struct Style {
  int height = 20, width = 14, escapement = 0;
  bool italic = false;
  int pitch = Modern;
  const char* face = "MSGOTHIC";
};

// Draws text as the game does: create, select, draw, restore, delete.
void Text(gdi::Dc dc, const Style& s, int x, int y, const std::string& text,
          gdi::ColorRef color = gdi::Rgb(255, 255, 255)) {
  gdi::Obj font = gdi::CreateFont(s.height, s.width, s.escapement, 0, gdi::FwMedium, s.italic, false,
                                  false, gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                  gdi::ProofQuality, s.pitch, s.face);
  gdi::Obj old = gdi::SelectObject(dc, font);
  gdi::SetTextColor(dc, color);
  EXPECT_TRUE(gdi::TextOut(dc, x, y, text.data(), static_cast<int>(text.size())));
  gdi::SelectObject(dc, old);
  EXPECT_TRUE(gdi::DeleteObject(font));
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = gdi::LiveObjectCount();
    // Skip cleanly on a machine without the Japanese faces rather than fail every case.
    Canvas probe(40, 40);
    gdi::SetBkMode(probe.dc(), gdi::Transparent);
    Text(probe.dc(), Style{}, 2, 2, "0");
    if (probe.Count() == 0) GTEST_SKIP() << "no font face available";
  }
  void TearDown() override { EXPECT_EQ(gdi::LiveObjectCount(), base_); }
  int base_ = 0;
};

TEST_F(TextTest, ReferencePointIsTheTopLeftOfTheCell) {
  for (int height : {8, 12, 20, 60}) {
    SCOPED_TRACE(height);
    Canvas c(200, 100);
    gdi::SetBkMode(c.dc(), gdi::Transparent);
    Style s;
    s.height = height;
    s.width = height * 7 / 10;
    Text(c.dc(), s, 10, 20, "0H");
    const Canvas::Box b = c.Bounds();
    EXPECT_GE(b.left, 10);
    EXPECT_LE(b.left, 10 + s.width / 2);
    EXPECT_GE(b.top, 20);
    EXPECT_LE(b.top, 20 + height / 3 + 1);
    EXPECT_LT(b.bottom, 20 + height);
    EXPECT_LT(b.right, 10 + 2 * s.width);
  }
}

TEST_F(TextTest, FixedPitchAdvanceIsTheRequestedWidthAndTwiceForFullWidth) {
  struct Case {
    const char* name;
    std::string one;
    int advance;
  } cases[] = {
      {"half-width digit", "0", 14},
      {"half-width letter", "W", 14},
      {"full-width kanji", "\x8E\x67", 28},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas pair(120, 40), apart(120, 40);
    gdi::SetBkMode(pair.dc(), gdi::Transparent);
    gdi::SetBkMode(apart.dc(), gdi::Transparent);
    Text(pair.dc(), Style{}, 5, 5, k.one + k.one);
    Text(apart.dc(), Style{}, 5, 5, k.one);
    Text(apart.dc(), Style{}, 5 + k.advance, 5, k.one);
    EXPECT_GT(pair.Count(), 0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) ASSERT_EQ(pair.at(x, y), apart.at(x, y)) << x << "," << y;
  }
}

TEST_F(TextTest, EscapementTurnsTheWholeTextCounterClockwiseAboutTheReferencePoint) {
  const std::string text = "1111";
  auto draw = [&](int escapement) {
    auto c = std::make_unique<Canvas>(160, 160);
    gdi::SetBkMode(c->dc(), gdi::Transparent);
    Style s;
    s.escapement = escapement;
    Text(c->dc(), s, 80, 80, text);
    return c;
  };
  {
    // 90 degrees: the run goes up from the reference point, the cell's bottom to its right.
    auto c = draw(900);
    const Canvas::Box b = c->Bounds();
    EXPECT_LT(b.top, 80 - 40);
    EXPECT_LE(b.bottom, 81);
    EXPECT_GE(b.left, 79);
    EXPECT_LE(b.right, 80 + 20);
  }
  {
    // 180 degrees: to the left, upside down above the point.
    auto c = draw(1800);
    const Canvas::Box b = c->Bounds();
    EXPECT_LT(b.left, 80 - 40);
    EXPECT_LE(b.right, 81);
    EXPECT_LE(b.bottom, 81);
    EXPECT_GE(b.top, 80 - 20);
  }
  {
    // 270 degrees: down from the point, the cell to its left.
    auto c = draw(2700);
    const Canvas::Box b = c->Bounds();
    EXPECT_GT(b.bottom, 80 + 40);
    EXPECT_GE(b.top, 79);
    EXPECT_LE(b.right, 81);
  }
  // Taken modulo 3600, negative values included.
  const std::string at450 = draw(450)->Picture();
  EXPECT_EQ(draw(450 + 3600)->Picture(), at450);
  EXPECT_EQ(draw(450 - 3600)->Picture(), at450);
  EXPECT_EQ(draw(3600)->Picture(), draw(0)->Picture());
}

TEST_F(TextTest, DrawsInTheTextColourIncludingPaletteIndexes) {
  Canvas c(60, 30);
  gdi::SetBkMode(c.dc(), gdi::Transparent);
  Style s;
  s.height = 30;
  s.width = 20;
  Text(c.dc(), s, 2, 0, "I", gdi::Rgb(0, 200, 100));
  int solid = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint32_t p = c.at(x, y);
      solid += p == Px(0, 200, 100);
      // Edges blend toward black, never beyond the text colour.
      EXPECT_EQ((p >> 16) & 255, 0u);
      EXPECT_LE((p >> 8) & 255, 200u);
    }
  EXPECT_GT(solid, 10);

  std::vector<gdi::PaletteEntry> entries(256, gdi::PaletteEntry{0, 0, 0, 0});
  entries[179] = {239, 214, 91, 0};
  gdi::Obj palette = gdi::CreatePalette(entries.data(), 256);
  gdi::Obj old = gdi::SelectPalette(c.dc(), palette, false);
  Canvas::Box before = c.Bounds();
  Text(c.dc(), s, 30, 0, "I", gdi::PaletteIndex(179));
  bool found = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 30; x < 60; ++x) found |= c.at(x, y) == Px(239, 214, 91);
  EXPECT_TRUE(found);
  EXPECT_GT(c.Bounds().right, before.right);
  gdi::SelectPalette(c.dc(), old, false);
  gdi::DeleteObject(palette);
}

TEST_F(TextTest, TransparentLeavesTheBackgroundOpaqueFillsTheCell) {
  Canvas transparent(80, 30), opaque(80, 30);
  transparent.Fill(Px(0, 0, 90));
  opaque.Fill(Px(0, 0, 90));
  gdi::SetBkMode(transparent.dc(), gdi::Transparent);
  Text(transparent.dc(), Style{}, 5, 5, "12");
  Text(opaque.dc(), Style{}, 5, 5, "12");  // opaque is the default mode, white background
  EXPECT_EQ(transparent.at(5, 5), Px(0, 0, 90));
  EXPECT_EQ(opaque.at(5, 5), Px(255, 255, 255));
  EXPECT_EQ(opaque.at(5 + 27, 5 + 19), Px(255, 255, 255));
  EXPECT_EQ(opaque.at(5 + 28, 5), Px(0, 0, 90));
  EXPECT_EQ(opaque.at(5, 5 + 20), Px(0, 0, 90));
}

TEST_F(TextTest, ItalicSlantsTheGlyphs) {
  Canvas upright(60, 40), slanted(60, 40);
  gdi::SetBkMode(upright.dc(), gdi::Transparent);
  gdi::SetBkMode(slanted.dc(), gdi::Transparent);
  Style s;
  s.height = 30;
  s.width = 20;
  Text(upright.dc(), s, 10, 2, "|");
  s.italic = true;
  Text(slanted.dc(), s, 10, 2, "|");
  // The top leans right of the bottom.
  auto rowCentre = [](const Canvas& c, int y) {
    int sum = 0, n = 0;
    for (int x = 0; x < c.width(); ++x)
      if (c.at(x, y) != 0) sum += x, ++n;
    return n ? sum / n : -1;
  };
  const Canvas::Box b = slanted.Bounds();
  const Canvas::Box u = upright.Bounds();
  EXPECT_NEAR(rowCentre(upright, u.top + 2), rowCentre(upright, u.bottom - 2), 1);
  EXPECT_GT(rowCentre(slanted, b.top + 2), rowCentre(slanted, b.bottom - 2) + 3);
}

TEST_F(TextTest, GameFacesAndSizesFromOnePixelToTwoHundredTwenty) {
  struct Case {
    int height, width;
    int pitch;
    const char* face;
    bool italic;
    const char* text;
  } cases[] = {
      {1, 1, Modern, "MSGOTHIC", false, "230"},
      {2, 1, Modern, "MSGOTHIC", false, "230"},
      {8, 6, Modern, "MSGOTHIC", false, "LIFE:"},
      {16, 20, gdi::VariablePitch | gdi::FfRoman, "MSMINCHO", true, "\x81\x77\x90\x82\x95\x58\x81\x78"},
      {220, 200, Modern, "MSGOTHIC", false, "20000x3"},
      {20, 14, Modern, "", false, "00000000"},
      {20, 0, Modern, "MSGOTHIC", false, "00"},
      {-20, 0, Modern, "MSGOTHIC", false, "00"},
      {0, 0, Modern, "MSGOTHIC", false, "00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.height) + " " + k.face + " " + k.text);
    Canvas c(300, 240);
    gdi::SetBkMode(c.dc(), gdi::Transparent);
    Style s;
    s.height = k.height;
    s.width = k.width;
    s.pitch = k.pitch;
    s.face = k.face;
    s.italic = k.italic;
    Text(c.dc(), s, 4, 4, k.text);
    if (k.height >= 8) {
      EXPECT_GT(c.Count(), 0);
    }
    if (k.height > 0) {
      EXPECT_LT(c.Bounds().bottom, 4 + k.height + 1);
    }
  }
}

TEST_F(TextTest, ClippedAndMalformedTextIsSafe) {
  Canvas c(20, 20);
  gdi::SetBkMode(c.dc(), gdi::Transparent);
  Style s;
  Text(c.dc(), s, -30, -10, "12345678");
  Text(c.dc(), s, 15, 15, "12345678");
  Text(c.dc(), s, -2000000000, 2000000000, "1");
  Text(c.dc(), s, 2147483647, 2147483647, "12345678");
  gdi::SetBkMode(c.dc(), 2);
  Text(c.dc(), s, 2147483600, -2147483647, "12345678");
  gdi::SetBkMode(c.dc(), gdi::Transparent);
  Text(c.dc(), s, 0, 0, std::string("\x8E", 1));  // a lead byte with no trail byte
  Text(c.dc(), s, 0, 0, std::string("\xFF\xFD\x00\x85", 4));
  s.escapement = 1234;
  Text(c.dc(), s, 10, 10, "\x8E\x67\x82\xA6 230");
  EXPECT_TRUE(gdi::TextOut(c.dc(), 0, 0, "", 0));
  EXPECT_FALSE(gdi::TextOut(c.dc(), 0, 0, nullptr, 3));
  EXPECT_FALSE(gdi::TextOut(c.dc(), 0, 0, "1", -1));
  EXPECT_FALSE(gdi::TextOut(nullptr, 0, 0, "1", 1));
}

TEST_F(TextTest, ManyChangingFontsTurnTheGlyphCacheOverSafely) {
  // Thousands of distinct glyphs, as popups that shrink and turn every frame produce; the same
  // text drawn before and after the turnover looks the same.
  const std::string text = "0123456789ABCDEFGHIJ";
  Canvas before(200, 40), after(200, 40), scratch(200, 200);
  gdi::SetBkMode(before.dc(), gdi::Transparent);
  gdi::SetBkMode(after.dc(), gdi::Transparent);
  gdi::SetBkMode(scratch.dc(), gdi::Transparent);
  Text(before.dc(), Style{12, 8}, 2, 2, text);
  for (int k = 0; k < 260; ++k) {
    Style s;
    s.height = 6 + k % 13;
    s.width = 4 + k % 7;
    s.escapement = 10 * k;
    Text(scratch.dc(), s, 100, 100, text);
  }
  Text(after.dc(), Style{12, 8}, 2, 2, text);
  EXPECT_GT(before.Count(), 0);
  EXPECT_EQ(before.Picture(), after.Picture());
}

TEST_F(TextTest, LargeTurningGlyphsStayWithinTheCacheBound) {
  // Big score popups: every frame a new size and turn, each glyph tens of kilobytes, together
  // far more than the bound. A call may take the cache past it; the next one trims it back.
  const std::string text = "0123456789";
  Canvas scratch(200, 200), before(200, 40), after(200, 40);
  gdi::SetBkMode(scratch.dc(), gdi::Transparent);
  gdi::SetBkMode(before.dc(), gdi::Transparent);
  gdi::SetBkMode(after.dc(), gdi::Transparent);
  Text(before.dc(), Style{12, 8}, 2, 2, text);
  std::size_t most = 0;
  for (int k = 0; k < 240; ++k) {
    Style s;
    s.height = 240 + k;
    s.width = 200 + k;
    s.escapement = 50 * k;
    Text(scratch.dc(), s, 100, 100, text);
    Text(after.dc(), Style{12, 8}, 2, 2, text);  // a trimming call, of a few small glyphs
    most = std::max(most, gdi::GlyphCacheBytes());
  }
  EXPECT_GT(most, gdi::GlyphCacheBytesMost / 2);
  EXPECT_LE(most, gdi::GlyphCacheBytesMost + (std::size_t{4} << 20));
  EXPECT_EQ(before.Picture(), after.Picture());
}

TEST_F(TextTest, WithoutAFaceTextIsSkippedQuietly) {
  gdi::SetFontsAvailable(false);
  Canvas c(60, 30);
  gdi::SetBkMode(c.dc(), gdi::Transparent);
  Text(c.dc(), Style{}, 2, 2, "123");
  gdi::SetFontsAvailable(true);
  EXPECT_EQ(c.Count(), 0);
}

// White over black gives each pixel's coverage c in all three channels; the same text in any
// colour t over any background d must then give (t * c + d * (255 - c) + 127) / 255 per channel,
// d itself where c is 0. Wide and narrow rows, turned and not, so that every width of stretch the
// blend handles is seen over black and over a background that differs at every pixel.
TEST_F(TextTest, EdgesMixTextAndBackgroundByCoverageRoundedToNearest) {
  struct Case {
    const char* name;
    Style style;
    std::string text;
  };
  Style big;
  big.height = 60;
  big.width = 50;
  Style turned = big;
  turned.escapement = 350;
  Style hud;
  hud.height = 8;
  hud.width = 6;
  const Case cases[] = {
      {"large", big, "20@x8"}, {"turned", turned, "W3"}, {"small", hud, "LIFE: 97"},
      {"italic", Style{20, 14, 0, true}, "NDB: x3"}};
  const gdi::ColorRef colors[] = {gdi::Rgb(255, 255, 255), gdi::Rgb(0, 200, 100), gdi::Rgb(255, 40, 7)};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas coverage(200, 120);
    gdi::SetBkMode(coverage.dc(), gdi::Transparent);
    Text(coverage.dc(), k.style, 10, 30, k.text);
    int partial = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) {
        const std::uint32_t p = coverage.at(x, y);
        ASSERT_TRUE(p == (p & 255) * 0x010101u) << x << "," << y;
        partial += p != 0 && p != 0xFFFFFFu;
      }
    EXPECT_GT(partial, 10);
    // Patches of black among colours that change at every pixel: text over black takes its own way.
    auto under = [](int x, int y) {
      return (x / 13 + y / 7) % 3 == 0 ? 0u : Px(x * 5 % 256, (y * 9 + x) % 256, (x * y + 1) % 256);
    };
    for (gdi::ColorRef color : colors) {
      SCOPED_TRACE(color);
      Canvas c(200, 120);
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) c.set(x, y, under(x, y));
      gdi::SetBkMode(c.dc(), gdi::Transparent);
      Text(c.dc(), k.style, 10, 30, k.text, color);
      const std::uint32_t t = Px(color & 255, (color >> 8) & 255, (color >> 16) & 255);
      int wrong = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
          const std::uint32_t cov = coverage.at(x, y) & 255;
          const std::uint32_t d = under(x, y);
          std::uint32_t want = 0;
          for (int shift : {0, 8, 16}) {
            const std::uint32_t tc = (t >> shift) & 255, dc = (d >> shift) & 255;
            want |= (tc * cov + dc * (255 - cov) + 127) / 255 << shift;
          }
          wrong += c.at(x, y) != want;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Runs are laid out once and kept, turned ones too. Drawn again from there, anywhere, in any colour,
// in either background mode and over anything, they must give exactly the pixels of a fresh layout.
TEST_F(TextTest, AKeptRunDrawsTheSamePixelsAsAFreshLayout) {
  struct Case {
    const char* name;
    Style style;
    std::string text;
    bool opaque;
    int shiftX = 0, shiftY = 0;
  };
  Style variable;
  variable.pitch = gdi::VariablePitch | gdi::FfRoman;
  variable.face = "MSMINCHO";
  variable.height = 17;
  variable.width = 0;
  Style italic;
  italic.italic = true;
  Style hud;
  hud.height = 8;
  hud.width = 6;
  // Score popups: turned by an eighth, by an awkward angle whose places fall near half pixels, and
  // nearly upside down and large. Turned runs are drawn about the middle, where all of them show.
  const Style popup{21, 19, 450}, awkward{13, 11, 1234}, large{44, 40, 1850};
  const Case cases[] = {
      {"turned", popup, "230", false, 110, 60},
      {"turned, odd angle", awkward, "1200x3", false, 110, 60},
      {"turned, opaque", awkward, "40", true, 110, 60},
      {"turned, large", large, "20000x3", false, 110, 60},
      {"fixed pitch", Style{}, "SHOT: 17", false},
      {"variable pitch", variable, "Wavy iljW", false},
      {"italic", italic, "NDB: x3 / 41", false},
      {"small, opaque", hud, "/100", true},
      {"double-byte", Style{}, "\x83\x5A\x83\x8D 9", false},
      // The face's box for characters it lacks fills the cell: neighbouring boxes share edge
      // pixels, which must still be blended once for each.
      {"overlapping glyphs", Style{}, std::string("A\0\0B", 4), false},
  };
  struct Place {
    int x, y;
    gdi::ColorRef color;
  };
  const Place places[] = {{4, 6, gdi::Rgb(255, 255, 255)},
                          {17, 3, gdi::Rgb(255, 40, 0)},
                          {-5, 21, gdi::Rgb(90, 200, 255)}};
  // A background that differs everywhere, so that every blended pixel shows.
  auto paint = [](Canvas& c) {
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) c.set(x, y, Px(x * 3 % 256, y * 7 % 256, (x + y) % 256));
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const Place& p : places) {
      SCOPED_TRACE(p.x);
      auto draw = [&](Canvas& c) {
        paint(c);
        gdi::SetBkMode(c.dc(), k.opaque ? 2 : gdi::Transparent);
        Text(c.dc(), k.style, p.x + k.shiftX, p.y + k.shiftY, k.text, p.color);
      };
      Canvas fresh(240, 120), kept(240, 120);
      gdi::SetTextRunsKept(false);
      draw(fresh);
      gdi::SetTextRunsKept(true);
      draw(kept);  // the first place lays the run out and keeps it, the others draw it from there
      Canvas plain(240, 120);
      paint(plain);
      int differing = 0, drawn = 0;
      for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 240; ++x) {
          differing += kept.at(x, y) != fresh.at(x, y);
          drawn += fresh.at(x, y) != plain.at(x, y);
        }
      }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(drawn, 10);
    }
  }
}

TEST_F(TextTest, SampleSheetForLookingAt) {
  // With VEX_GDI_DUMP set, writes the game's kinds of text for a person to look at.
  Canvas c(400, 300);
  gdi::SetBkMode(c.dc(), gdi::Transparent);
  Text(c.dc(), Style{}, 10, 10, "00012345");
  Text(c.dc(), Style{8, 6}, 10, 40, "LIFE: 100 /100");
  Text(c.dc(), Style{12, 10}, 10, 55, "NDB: x1 / 12");
  Text(c.dc(), Style{20, 14, 0, true}, 10, 75, "STAGE 3", gdi::Rgb(155, 155, 155));
  Text(c.dc(), Style{16, 20, 0, true, gdi::VariablePitch | gdi::FfRoman, "MSMINCHO"}, 10, 100,
       "\x81\x77\x90\x82\x95\x58\x81\x78");
  Text(c.dc(), Style{14, 12}, 10, 125, "\x8E\x67\x82\xA6", gdi::Rgb(0, 0, 0));
  for (int k = 0; k < 8; ++k) Text(c.dc(), Style{21, 19, 450 * k}, 250, 150, "230");
  Text(c.dc(), Style{60, 50}, 10, 200, "20000x3", gdi::Rgb(0, 255, 255));
  EXPECT_GT(c.Count(), 1000);
  c.Dump("text-sample");
}

}  // namespace
