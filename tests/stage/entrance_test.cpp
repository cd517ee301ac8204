#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effects.h"
#include "stage/entrance.h"
#include "stage_world.h"

namespace {

class EntranceTest : public StageWorld {
 protected:
  void TearDown() override {
    gdi::SetDisplayBitsPerPixel(32);
    StageWorld::TearDown();
  }

  // The entrance as the director spawns it, in the slot it would take.
  Actor& Spawn(int round) {
    BossRound = static_cast<std::int16_t>(round);
    Actor& a = Place(1, BossEntrance, PlayfieldCenterX, BossPostY());
    a.scaleX = 30.0;
    return a;
  }

  // Calls the entrance until its `call`th call (1-based) has run, clearing the buffer before
  // each call so that the pixels show that call's drawing only.
  std::vector<std::uint32_t> DrawUpTo(Actor& a, int call) {
    for (int i = 1; i < call; ++i) BossEntrance(a);
    ClearBackBuffer();
    BossEntrance(a);
    return BackBufferPixels();
  }

  struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  };
  Bounds Find(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) const {
    Bounds b;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (pixels[static_cast<std::size_t>(y) * width_ + x] != colour) continue;
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
    }
    return b;
  }

  static constexpr std::uint32_t FullBrush = Rgb32(125, 250, 250);
  static constexpr std::uint32_t FullPen = Rgb32(125, 230, 230);
};

TEST_F(EntranceTest, GrowsBrightensAndSpinsToAStop) {
  for (int round : {0, 3}) {
    SCOPED_TRACE(round);
    ClearPools();
    Actor& a = Spawn(round);
    const int cap = round == 0 ? 120 : 140;
    int turned = 0;
    for (int call = 1; call <= 90; ++call) {
      const int angle = a.hp;
      BossEntrance(a);
      ASSERT_EQ(a.behavior, BossEntrance) << call;
      EXPECT_EQ(a.counter0, std::min(5 * call, cap)) << call;
      EXPECT_EQ(a.counter1, std::min(10 * call, 250)) << call;
      EXPECT_EQ(a.param, call);
      const int step = a.hp - angle;
      EXPECT_EQ(step, call <= 60 ? (60 - call) / 2 : 0) << call;
      turned += step;
      EXPECT_EQ(a.counter2, call <= 60 ? 0 : call - 60) << call;
      EXPECT_EQ(BossEntered, 0);
    }
    EXPECT_EQ(turned, 870);
    EXPECT_EQ(a.scaleX, 0.0);
  }
}

TEST_F(EntranceTest, BurstsOnThe91stCallAndWakesTheBoss) {
  struct Case {
    int round;
    int dx;  // the shards follow the figure's x offset but never its y offset
  };
  for (const Case& c : {Case{0, 0}, Case{1, 200}, Case{4, 0}}) {
    SCOPED_TRACE(c.round);
    ClearPools();
    BossEntered = 0;
    Actor& a = Spawn(c.round);
    // The shards scatter about the post itself, wherever the effect stands.
    a.x += 17;
    a.y -= 9;
    for (int call = 1; call <= 90; ++call) BossEntrance(a);
    ASSERT_EQ(CountActors(ShardBurst), 0);
    const std::uint32_t seed = 777 + c.round;
    SeedRandom(seed);
    BossEntrance(a);
    EXPECT_EQ(a.behavior, nullptr);
    EXPECT_EQ(BossEntered, 1);
    ASSERT_EQ(CountActors(ShardBurst), 30);

    SeedRandom(seed);
    for (int i = 0; i < 30; ++i) {
      SCOPED_TRACE(i);
      const bool xPlus = Random() & 1;
      const int xSize = Random() & 127;
      const bool yPlus = Random() & 1;
      const int ySize = Random() & 127;
      // The entrance's own slot (1) is still taken while the shards are spawned.
      const Actor& s = ActorPool[i < 1 ? 0 : i + 1];
      EXPECT_EQ(s.behavior, ShardBurst);
      EXPECT_EQ(s.x, PlayfieldCenterX + c.dx + (xPlus ? xSize : -xSize));
      EXPECT_EQ(s.y, BossPostY() + 20 + (yPlus ? ySize : -ySize));
      EXPECT_EQ(s.phase, i & 1);
      EXPECT_EQ(s.param, 1);
    }
  }
}

TEST_F(EntranceTest, FullPoolSkipsShardsButStillWakesTheBoss) {
  Actor& a = Spawn(2);
  FillActors(3);
  for (int call = 1; call <= 91; ++call) BossEntrance(a);
  EXPECT_EQ(CountActors(ShardBurst), 3);
  EXPECT_EQ(a.behavior, nullptr);
  EXPECT_EQ(BossEntered, 1);
}

TEST_F(EntranceTest, FigureSitsAtTheRoundsOffsetWithTheRoundsRadius) {
  struct Case {
    int round;
    int dx, dy;
    int radius;
  };
  const Case cases[] = {
      {0, 0, 0, 120}, {1, 200, 0, 140}, {2, 0, 0, 140}, {3, 0, 0, 140}, {4, 0, 50, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.round);
    ClearPools();
    Actor& a = Spawn(c.round);
    // Call 70: still, full size, filled; the figure stands at 150 degrees, a corner at each side.
    const Bounds b = Find(DrawUpTo(a, 70), FullBrush);
    ASSERT_GT(b.count, 0);
    const int cx = PlayfieldCenterX + c.dx;
    const int cy = BossPostY() + c.dy + 20;
    EXPECT_NEAR((b.left + b.right) / 2.0, cx, 1.5);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, cy, 1.5);
    EXPECT_NEAR(b.right - b.left, 2 * c.radius, 4);  // tips truncated, right edge open
    EXPECT_NEAR(b.bottom - b.top, 2 * c.radius * 0.866, 3);
  }
}

TEST_F(EntranceTest, HexagonSteadyForEightyCallsThenBlinks) {
  Actor& a = Spawn(1);  // no boss image in round 1
  const int live = gdi::LiveObjectCount();
  for (int call = 1; call <= 91; ++call) {
    ClearBackBuffer();
    BossEntrance(a);
    EXPECT_EQ(gdi::LiveObjectCount(), live) << "pen and brush are deleted within the call";
    if (call < 25) continue;  // brightness still rising
    const bool filled = Find(BackBufferPixels(), FullBrush).count > 1000;
    EXPECT_EQ(filled, call <= 80 || call % 2 == 1) << "call " << call;
  }
}

TEST_F(EntranceTest, BossImageFlickersInOnceTheHexagonIsLarge) {
  // The torso's image, OR-ed over the figure, brings colours that neither brush nor pen has.
  Actor& a = Spawn(0);
  for (int call = 1; call <= 40; ++call) {
    ClearBackBuffer();
    BossEntrance(a);
    const int b = std::min(10 * call, 250);
    const std::uint32_t brush = Rgb32(b / 2, b, b);
    const std::uint32_t pen = Rgb32(b / 2, (b - 20) & 255, (b - 20) & 255);
    const auto pixels = BackBufferPixels();
    int other = 0;
    for (int y = BossPostY() - 29; y < BossPostY() + 47; ++y) {
      for (int x = PlayfieldCenterX - 29; x < PlayfieldCenterX + 29; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width_ + x];
        other += p != 0 && p != brush && p != pen;
      }
    }
    const bool shown = call >= 23 && (call >= 30 || call % 2 == 1);
    EXPECT_EQ(other > 0, shown) << "call " << call;
  }
}

TEST_F(EntranceTest, PaletteDisplayTakesPaletteColours) {
  gdi::SetDisplayBitsPerPixel(8);
  // As the frame does around the behaviours.
  gdi::Obj previous = gdi::SelectPalette(BackBuffer, GamePalette, false);
  gdi::RealizePalette(BackBuffer);
  Actor& a = Spawn(1);
  const auto pixels = DrawUpTo(a, 40);
  gdi::SelectPalette(BackBuffer, previous, false);
  EXPECT_GT(Find(pixels, Rgb32(140, 254, 255)).count, 1000) << "palette entry 186";
  EXPECT_GT(Find(pixels, Rgb32(99, 246, 254)).count, 0) << "palette entry 177";
  EXPECT_EQ(Find(pixels, FullBrush).count, 0);
}

TEST_F(EntranceTest, SlashesOnlyOnceTheRadiusExceedsTen) {
  Actor& a = Spawn(1);
  const auto second = DrawUpTo(a, 2);  // r = 10
  EXPECT_EQ(Find(second, Rgb32(10, 0, 0)).count, 0);
  ClearBackBuffer();
  BossEntrance(a);  // r = 15, b = 30: pen (15, 10, 10), width 1
  EXPECT_GT(Find(BackBufferPixels(), Rgb32(15, 10, 10)).count, 0);
}

TEST_F(EntranceTest, EachRoundsBossImageAtTheEffectsOwnPlace) {
  struct Blit {
    int sheet, width, height, dx, dy, srcY;
  };
  struct Case {
    int round;
    std::vector<Blit> image;
  };
  const Case cases[] = {
      {0, {{17, 58, 76, -29, -29, 0}}},
      {1, {}},
      {2,
       {{4, 50, 140, -25, -70, 0},
        {5, 60, 160, -75, -40, 0},
        {6, 60, 60, 13, -30, 0},
        {6, 60, 60, 13, 30, 60}}},
      {3, {{10, 90, 160, -45, -80, 0}}},
      {4, {{14, 123, 179, -86, -9, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.round);
    ClearPools();
    Actor& a = Spawn(c.round);
    a.x += 17;  // the image follows the effect, not the post or the figure's offset
    a.y -= 9;
    const int x = a.x;
    const int y = a.y;
    const auto drawn = DrawUpTo(a, 40);  // full size and brightness, the image steady
    ClearBackBuffer();
    for (const Blit& b : c.image) {
      gdi::BitBlt(BackBuffer, x + b.dx, y + b.dy, b.width, b.height, SpriteSheet[b.sheet], 0,
                  b.srcY, gdi::SrcPaint);
    }
    const auto image = BackBufferPixels();
    // Every pixel is the figure's (black, brush or pen) OR-ed with the image where it lies.
    int astray = 0;
    int imaged = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const std::uint32_t g = image[i];
      const std::uint32_t p = drawn[i];
      astray += p != g && p != (FullBrush | g) && p != (FullPen | g);
      imaged += g != 0 && p != FullBrush && p != FullPen;
    }
    EXPECT_EQ(astray, 0);
    EXPECT_EQ(imaged > 0, !c.image.empty());
  }
}

TEST_F(EntranceTest, SlashesCrossTheFigureCentreWithoutTheDrop) {
  // Call 82: the hexagon is in its blink and not filled, so only the slashes and the boss image
  // show. The figure has turned 870 degrees to 150 and stands at full size.
  struct Case {
    int round;
    int dx, dy, radius;
    bool torsoImage;  // round 0 shows the torso; round 1 shows none
  };
  for (const Case& c : {Case{0, 0, 0, 120, true}, Case{1, 200, 0, 140, false}}) {
    SCOPED_TRACE(c.round);
    ClearPools();
    Actor& a = Spawn(c.round);
    const auto drawn = DrawUpTo(a, 82);
    ASSERT_EQ(a.hp, 870);

    const int cx = PlayfieldCenterX + c.dx;
    const int cy = BossPostY() + c.dy;
    auto end = [&](int rho, int degrees) {
      const double t = (870 + degrees) * 0.017453277777777776;
      return gdi::Point{cx + static_cast<int>(rho * std::cos(t)),
                        cy + static_cast<int>(rho * std::sin(t))};
    };
    const int r = c.radius;
    const gdi::Point ends[3][2] = {{end(r - 30, -60), end(r - 50, 120)},
                                   {end(r - 60, 40), end(r - 60, 200)},
                                   {end(r - 125, 120), end(r - 80, 85)}};
    ClearBackBuffer();
    gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 12, gdi::Rgb(125, 230, 230));
    gdi::Obj old = gdi::SelectObject(BackBuffer, pen);
    for (const auto& e : ends) {
      gdi::MoveToEx(BackBuffer, e[0].x, e[0].y, nullptr);
      gdi::LineTo(BackBuffer, e[1].x, e[1].y);
    }
    gdi::SelectObject(BackBuffer, old);
    gdi::DeleteObject(pen);
    if (c.torsoImage) {
      gdi::BitBlt(BackBuffer, PlayfieldCenterX - 29, BossPostY() - 29, 58, 76, SpriteSheet[17], 0, 0,
                  gdi::SrcPaint);
    }
    const auto expected = BackBufferPixels();
    int differ = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) differ += drawn[i] != expected[i];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(Find(drawn, FullBrush).count, 0) << "no hexagon on this call";
  }
}

}  // namespace
