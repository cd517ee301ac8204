/*
 * Runs visual effects from spawn until they remove themselves, checking life length, motion and
 * exact pixels. RunOnce makes one call, and a null behavior marks the end. Reference pictures are
 * drawn into the same back buffer, so the effect's own pixels are copied out first. The order
 * inside a call matters: SparkBurst and the flares draw before they move or grow, ScorePopup
 * shrinks before it draws, and DrainSpark steps out before its first drawing, so tests read the
 * record before or after the call to match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/bullets.h"
#include "display/draw_objects.h"
#include "effects/effects.h"
#include "support/probe.h"

namespace {

class EffectsTest : public DrawingWorld {
 protected:
  // Runs the record until it clears itself; the number of calls it took, capped at limit.
  int CallsUntilCleared(Actor& a, int limit = 400) {
    for (int calls = 1; calls <= limit; ++calls) {
      RunOnce(a);
      if (a.behavior == nullptr) return calls;
    }
    // The limit keeps an effect that never ends from hanging the test; -1 fails both the exact
    // counts and the greater-than-zero check.
    return -1;
  }

  // What the given text looks like drawn with the popup's font, on a clean back buffer.
  std::vector<std::uint32_t> ReferenceText(int x, int y, const char* text, int height, int width,
                                           int escapement) {
    // Clears before and after, so whatever the effect drew must be saved before calling this, and
    // the next drawing starts on black.
    probe_->Clear();
    {
      // The escapement is in tenths of a degree, so 50 is 5 degrees. The block ends the font's
      // lifetime before the pixels are read.
      ScopedObject font(BackBuffer, CreateGothicFont(height, width, escapement));
      gdi::SetBkMode(BackBuffer, gdi::Transparent);
      gdi::SetTextColor(BackBuffer, gdi::Rgb(255, 255, 255));
      gdi::TextOut(BackBuffer, x, y, text, static_cast<int>(std::strlen(text)));
    }
    auto pixels = probe_->Pixels();
    probe_->Clear();
    return pixels;
  }

};

// ScorePopup -------------------------------------------------------------------------------------

struct PopupCase {
  int points;
  int rounded;  // the points shown: rounded to hundreds, 50 down, and 20000 above 2000
};

TEST_F(EffectsTest, PopupRoundsItsPointsAndShrinksOnePixelPerFrame) {
  // 250 rounds down to 200 and 251 up to 300. The 2000 limit applies after rounding: 2050 becomes
  // 2000 and stays, while 2051 becomes 2100 and so turns into 20000.
  const PopupCase cases[] = {{0, 0},       {49, 0},       {50, 0},       {51, 100},
                             {230, 200},   {250, 200},    {251, 300},    {1950, 1900},
                             {2000, 2000}, {2050, 2000},  {2051, 20000}, {12000, 20000},
                             {65535, 20000}};
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.points);
    Actor& a = Spawn(ScorePopup, 100, 300);
    a.param = static_cast<std::uint16_t>(c.points);
    RunOnce(a);
    // Reduced once before the first drawing.
    EXPECT_EQ(a.counter0 / 100, c.rounded / 100 + 19);
    // The counters hold the font size in hundredths, height in counter0 and width in counter1: 230
    // points show as 200, so the first frame is 2 + 19 = 21 high and 2 + 17 = 19 wide.
    EXPECT_EQ(a.counter1 / 100, c.rounded / 100 + 17);
    int heightBefore = a.counter0 / 100;
    int widthBefore = a.counter1 / 100;
    int shown = 1;
    while (true) {
      RunOnce(a);
      if (a.behavior == nullptr) break;
      ++shown;
      const int h = a.counter0 / 100;
      const int w = a.counter1 / 100;
      EXPECT_EQ(h, std::max(1, heightBefore - 1));
      EXPECT_EQ(w, std::max(1, widthBefore - 1));
      heightBefore = h;
      widthBefore = w;
    }
    // A popup showing 200 is drawn 20 times, its height going from 21 to 2. The width starts two
    // lower, reaches 1 a frame earlier and is held there.
    EXPECT_EQ(shown, c.rounded / 100 + 18);
  }
}

TEST_F(EffectsTest, PopupDrawsItsPointsWithTheShrinkingTurningFont) {
  Actor& a = Spawn(ScorePopup, 150, 300);
  a.param = 230;
  RunOnce(a);
  const auto drawn = probe_->Pixels();
  // First frame: 21 x 19, turned by 5 degrees, 19 pixels below its y.
  const auto expected = ReferenceText(150, 300 + 19, "230", 21, 19, 50);
  EXPECT_GT(probe_->Lit(expected), 0);
  EXPECT_EQ(drawn, expected);

  probe_->Clear();
  RunOnce(a);
  const auto second = probe_->Pixels();
  EXPECT_EQ(second, ReferenceText(150, 300 + 18, "230", 20, 18, 100));
  EXPECT_NE(second, expected);
}

TEST_F(EffectsTest, PopupWithAChainShowsTheMultiplier) {
  ChainLevel = 3;
  Actor& a = Spawn(ScorePopup, 100, 100);
  a.param = 230;
  // The popup takes its chain level from phase and shows one more than it, so 3 gives x4.
  a.phase = static_cast<std::uint8_t>(ChainLevel);
  RunOnce(a);
  const auto drawn = probe_->Pixels();
  const auto expected = ReferenceText(100, 100 + 19, "230x4", 21, 19, 50);
  EXPECT_GT(probe_->Lit(expected), probe_->Lit(ReferenceText(100, 100 + 19, "230", 21, 19, 50)));
  EXPECT_EQ(drawn, expected);
}

TEST_F(EffectsTest, PopupIsRemovedInItsLastFrameWithoutDrawing) {
  Actor& a = Spawn(ScorePopup, 100, 300);
  a.param = 230;
  for (int i = 0; i < 20; ++i) RunOnce(a);
  ASSERT_NE(a.behavior, nullptr);
  probe_->Clear();
  RunOnce(a);
  EXPECT_EQ(a.behavior, nullptr);
  EXPECT_EQ(probe_->Lit(probe_->Pixels()), 0);
}

// SparkBurst -------------------------------------------------------------------------------------

TEST_F(EffectsTest, SparkBurstFallsUnderGravityForTwelveFrames) {
  for (std::uint32_t seed : {1u, 2u, 77u, 4096u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    Actor& a = Spawn(SparkBurst, cx_, cy_);
    RunOnce(a);
    EXPECT_GE(a.vx, -7);
    EXPECT_LE(a.vx, 7);
    // The first move uses 11 as it stands; each later call adds 1 before moving, so the steps are
    // 11, 12, 13.
    EXPECT_EQ(a.vy, 11);
    EXPECT_EQ(a.y, cy_ + 11);
    EXPECT_EQ(a.x, cx_ + a.vx);
    int calls = 1;
    int y = a.y;
    int vy = a.vy;
    while (a.behavior != nullptr) {
      RunOnce(a);
      ++calls;
      if (a.behavior == nullptr) break;
      ++vy;
      y += vy;
      EXPECT_EQ(a.y, y);
    }
    EXPECT_EQ(calls, 12);
  }
}

TEST_F(EffectsTest, SparkBurstShowsItsFramesCentredOnItsPoint) {
  Actor& a = Spawn(SparkBurst, 200, 200);
  RunOnce(a);
  const auto drawn = probe_->Pixels();
  EXPECT_GT(probe_->LitIn(drawn, 188, 188, 212, 212), 0);
  // Equal counts mean that nothing is lit outside the 24 x 24 box. The box surrounds the spawn
  // point although y has already moved by 11, because the drawing comes before the move.
  EXPECT_EQ(probe_->LitIn(drawn, 188, 188, 212, 212), probe_->Lit(drawn));
}

TEST_F(EffectsTest, SparksAndSparkShotsShareTheirFrameTiming) {
  // Sheet-7 column of drawn frame n = 1..12: quick growth, a slower fade, the last frame held.
  const int columns[12] = {0, 24, 24, 48, 72, 96, 96, 120, 120, 144, 144, 144};
  Actor& spark = Spawn(SparkBurst, 300, 200);
  Bullet* shot = SpawnBullet(SparkShot);
  ASSERT_NE(shot, nullptr);
  shot->x = 500;
  shot->y = 400;
  shot->vx = 12;
  shot->vy = -3;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    // The picture belongs to the position before the call, so saving it here keeps the test
    // independent of the random speeds.
    const int sparkX = spark.x, sparkY = spark.y;
    probe_->Clear();
    RunOnce(spark);
    auto drawn = probe_->Pixels();
    EXPECT_GT(probe_->Lit(drawn), 0);
    EXPECT_EQ(drawn, probe_->SheetCopy(sparkX - 12, sparkY - 12, 24, 24, 7, columns[n - 1], 0));

    const int shotX = shot->x, shotY = shot->y;
    probe_->Clear();
    RunOnce(*shot);
    drawn = probe_->Pixels();
    EXPECT_GT(probe_->Lit(drawn), 0);
    EXPECT_EQ(drawn, probe_->SheetCopy(shotX - 12, shotY - 12, 24, 24, 7, columns[n - 1], 24));
  }
  EXPECT_EQ(spark.behavior, nullptr);
  EXPECT_EQ(shot->behavior, nullptr);
}

// Flares -----------------------------------------------------------------------------------------

struct FlareCase {
  const char* name;
  ActorBehavior behavior;
  int life;         // L: removed when its age exceeds it
  // Not a limit on the width, which keeps growing: once scaleX passes it, the height halves each
  // frame instead of growing.
  double widthCap;  // W
};

class FlareTest : public EffectsTest, public ::testing::WithParamInterface<FlareCase> {};

TEST_P(FlareTest, SwellsToItsWidthCapThenFlattens) {
  const FlareCase& c = GetParam();
  Actor& a = Spawn(c.behavior, 200, 300);
  double expectX = 1.0;
  double expectY = 1.0;
  int drawn = 0;
  while (true) {
    // The box comes from the scale before the call: a 64-pixel cell at scale 1.25 around x = 200
    // spans 160 to 240.
    const int left = TruncToInt(a.x - 32 * a.scaleX);
    const int top = TruncToInt(a.y - 32 * a.scaleY);
    const int right = left + TruncToInt(64 * a.scaleX);
    const int bottom = top + TruncToInt(64 * a.scaleY);
    probe_->Clear();
    RunOnce(a);
    if (a.behavior == nullptr) break;
    ++drawn;
    const auto pixels = probe_->Pixels();
    EXPECT_EQ(probe_->LitIn(pixels, left, top, right, bottom), probe_->Lit(pixels)) << drawn;
    expectX *= 1.25;
    // For Small, 1.25 is within 1.4 and 1.5625 is not, so its height halves from the second frame
    // on; Medium follows in the fourth and Big in the tenth.
    if (expectX <= c.widthCap) {
      expectY *= 1.25;
    } else {
      expectY *= 0.5;
    }
    EXPECT_DOUBLE_EQ(a.scaleX, expectX);
    EXPECT_DOUBLE_EQ(a.scaleY, expectY);
  }
  EXPECT_EQ(drawn, c.life + 1);
  EXPECT_EQ(probe_->Lit(probe_->Pixels()), 0) << "drawn in the frame that removed it";
}

TEST_P(FlareTest, SpawnedWideLivesOneFrameLess) {
  const FlareCase& c = GetParam();
  Actor& a = Spawn(c.behavior, 200, 300);
  a.scaleX = 2.5;
  // From the default scale the removing call is number life + 2; a start at 2.5 brings it forward
  // by one, so Big ends on call 21, not 22.
  EXPECT_EQ(CallsUntilCleared(a), c.life + 1);
}

INSTANTIATE_TEST_SUITE_P(Flares, FlareTest,
                         ::testing::Values(FlareCase{"Big", FlareBig, 20, 8.0},
                                           FlareCase{"Medium", FlareMedium, 10, 2.0},
                                           FlareCase{"Small", FlareSmall, 10, 1.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectsTest, BigFlareFlattensAfterTenFrames) {
  Actor& a = Spawn(FlareBig, 200, 300);
  double tallest = 0;
  int tallestFrame = 0;
  for (int frame = 1; a.behavior != nullptr; ++frame) {
    RunOnce(a);
    if (a.scaleY > tallest) {
      tallest = a.scaleY;
      tallestFrame = frame;
    }
  }
  // In frame 9 the width is about 7.45, still within 8. Frame 10 takes it to about 9.31, so the
  // height drops by half and frame 9 stays the peak.
  EXPECT_EQ(tallestFrame, 9);
  EXPECT_DOUBLE_EQ(tallest, std::pow(1.25, 9));
}

// ShardBurst -------------------------------------------------------------------------------------

TEST_F(EffectsTest, ShardColourSets) {
  for (int param : {0, 1}) {
    std::set<std::uint32_t> colours;
    // Whole sets are compared at the end, so both shades must turn up within the forty seeds and
    // no other colour may.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      SeedRandom(seed);
      probe_->Clear();
      Actor& a = Spawn(ShardBurst, 200, 300);
      a.param = static_cast<std::uint16_t>(param);
      RunOnce(a);
      EXPECT_GE(a.vx, -15);
      EXPECT_LE(a.vx, 15);
      // Thrown up by 4..11, then gravity 2 before the first move.
      EXPECT_LE(a.vy, -4 + 2);
      EXPECT_GE(a.vy, -11 + 2);
      // The first triangle covers its centre.
      colours.insert(probe_->At(probe_->Pixels(), 200, 300));
      ClearActor(a);
    }
    const std::set<std::uint32_t> grey = {Rgb32(200, 200, 200), Rgb32(150, 150, 150)};
    const std::set<std::uint32_t> cyan = {Rgb32(125, 250, 250), Rgb32(100, 200, 200)};
    EXPECT_EQ(colours, param == 0 ? grey : cyan) << "param " << param;
  }
}

TEST_F(EffectsTest, ShardTurnsAndPullsInItsCornersHalfOfThemTheOtherWay) {
  // (age, base angle, colour set): the corners at (b - 90, 2(10 - a)), (b + 30, max(0, 10 +
  // (-1 - a)/2)) and (b + 150, 20 - a) with b = 20a + base; an even base angle trades sine and cosine.
  const struct {
    int age, base, param;
  } cases[] = {{0, 37, 0}, {0, 38, 0}, {3, 201, 1}, {3, 200, 1}, {14, 91, 0}, {14, 90, 0}, {20, 255, 0}};
  const int x = 300, y = 250;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age << " base " << c.base);
    Actor& a = Spawn(ShardBurst, x, y);
    // Skips the random set-up, so that the age, shade and base angle written below are the ones
    // drawn.
    a.status = Initialized;
    a.counter0 = static_cast<std::uint16_t>(c.age);
    a.counter1 = 200;
    a.counter2 = static_cast<std::uint16_t>(c.base);
    a.param = static_cast<std::uint16_t>(c.param);
    probe_->Clear();
    RunOnce(a);
    const auto drawn = probe_->Pixels();

    const int b = 20 * c.age + c.base;
    // Age 3 with base 201 gives b = 261 and corners (171, 14), (291, 8) and (411, 17). Past age 10
    // the first radius is negative, which puts that corner on the far side of the centre; at age
    // 20 the other two radii are both 0.
    const int corners[3][2] = {{b - 90, 2 * (10 - c.age)},
                               {b + 30, std::max(0, 10 + (-1 - c.age) / 2)},
                               {b + 150, 20 - c.age}};
    std::vector<gdi::Point> points;
    for (const auto& corner : corners) {
      const double theta = corner[0] * DegToRad;
      // Each offset is truncated toward zero before the centre is added: -3.5 from 300 gives 297,
      // while truncating the sum would give 296.
      const int cosPart = TruncToInt(corner[1] * std::cos(theta));
      const int sinPart = TruncToInt(corner[1] * std::sin(theta));
      // Swapping the two parts mirrors the triangle across the diagonal, so it turns the other way
      // as b grows.
      points.push_back(c.base % 2 == 1 ? gdi::Point{x + cosPart, y + sinPart}
                                       : gdi::Point{x + sinPart, y + cosPart});
    }
    probe_->Clear();
    probe_->FillPolygon(points, c.param == 0 ? gdi::Rgb(200, 200, 200) : gdi::Rgb(100, 200, 200));
    const auto expected = probe_->Pixels();
    EXPECT_GT(probe_->Lit(expected), 0);
    EXPECT_EQ(drawn, expected);
    ClearActor(a);
  }
}

TEST_F(EffectsTest, ShardWaitsItsDelayThenLivesTwentyOneFrames) {
  Actor& a = Spawn(ShardBurst, 200, 200);
  // Before set-up, phase is a start delay: four calls pass without set-up, movement or drawing.
  a.phase = 4;
  for (int i = 0; i < 4; ++i) {
    RunOnce(a);
    EXPECT_FALSE(a.status & Initialized);
    EXPECT_EQ(a.x, 200);
  }
  EXPECT_EQ(probe_->Lit(probe_->Pixels()), 0);
  RunOnce(a);
  EXPECT_GT(probe_->Lit(probe_->Pixels()), 0) << "appears on its fifth frame";
  int drawn = 1;
  while (a.behavior != nullptr) {
    RunOnce(a);
    ++drawn;
  }
  EXPECT_EQ(drawn, 21);
}

TEST_F(EffectsTest, ShardShrinksAsItTurns) {
  SeedRandom(5);
  Actor& a = Spawn(ShardBurst, 500, 150);
  std::vector<int> lit;
  while (a.behavior != nullptr) {
    probe_->Clear();
    RunOnce(a);
    lit.push_back(probe_->Lit(probe_->Pixels()));
  }
  ASSERT_EQ(lit.size(), 21u);
  EXPECT_GT(lit.front(), 4 * lit.back());
}

// DrainSpark -------------------------------------------------------------------------------------

// The start speeds drawn as the spark draws them: sign first, then size, x before y.
int DrainStart() {
  // Two draws per axis: the low bit picks the sign, then 0 to 15 is shifted by one, giving 1 to 16
  // or -1 to -16 and never 0.
  if (Random() & 1) return (Random() & 15) + 1;
  return -1 - (Random() & 15);
}

TEST_F(EffectsTest, DrainSparkNeverStartsAtRestAndSlowsToAStop) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    const int vx0 = DrainStart();
    const int vy0 = DrainStart();
    ASSERT_GE(std::abs(vx0), 1);
    ASSERT_GE(std::abs(vy0), 1);
    SeedRandom(seed);
    Actor& a = Spawn(DrainSpark, 200, 300);
    const int calls = CallsUntilCleared(a);
    // Each axis slows by one per frame; it stops when both have run out.
    EXPECT_EQ(calls, std::max(std::abs(vx0), std::abs(vy0)));
  }
}

TEST_F(EffectsTest, DrainSparkIsACyanBlobAsWideAsItsSpeed) {
  for (std::uint32_t seed : {3u, 9u, 1234u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    const int vx0 = DrainStart();
    const int vy0 = DrainStart();
    SeedRandom(seed);
    probe_->Clear();
    Actor& a = Spawn(DrainSpark, 200, 300);
    // Asks for one idle call first. That call must leave the generator alone, or the start speeds
    // would differ from the pair predicted above.
    a.phase = 1;
    RunOnce(a);
    EXPECT_EQ(probe_->Lit(probe_->Pixels()), 0) << "start delay";
    RunOnce(a);
    // It steps out by its start speed before it is first drawn.
    const int x = 200 + vx0;
    const int y = 300 + vy0;
    // A spark whose larger start speed is 1 removes itself in this call, so it has no second step
    // to check. Otherwise it has slowed and moved on after drawing.
    if (a.behavior != nullptr) {
      EXPECT_EQ(a.x, x + a.vx);
      EXPECT_EQ(a.y, y + a.vy);
    }
    // The brightness follows the faster axis and is at most 15 * 16 = 240, which fits a colour
    // byte.
    const int g = 15 * std::max(std::abs(vx0), std::abs(vy0));
    const auto pixels = probe_->Pixels();
    EXPECT_EQ(probe_->At(pixels, x, y), Rgb32(0, g, g));
    const int w = std::abs(vx0) + std::abs(vy0);
    EXPECT_EQ(probe_->LitIn(pixels, x - w, y - w, x + w + 2, y + w + 2), probe_->Lit(pixels));
    ClearActor(a);
  }
}

// Every effect tolerates a full pool (nothing to spawn) and leaves nothing alive.

TEST_F(EffectsTest, EveryEffectRunsToItsEndWithoutLeavingDrawingObjects) {
  const ActorBehavior all[] = {ScorePopup, SparkBurst,  FlareBig,  FlareMedium,
                               FlareSmall, ShardBurst, DrainSpark};
  for (ActorBehavior behavior : all) {
    SCOPED_TRACE(BehaviorName(behavior));
    // Taken before the spawn, so the check at the end covers the whole life, spawning included,
    // and not just one call at a time.
    const int before = gdi::LiveObjectCount();
    Actor& a = Spawn(behavior, 200, 300);
    a.param = 777;
    EXPECT_GT(CallsUntilCleared(a), 0);
    EXPECT_EQ(gdi::LiveObjectCount(), before);
  }
}

}  // namespace
