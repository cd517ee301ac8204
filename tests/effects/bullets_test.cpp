/*
 * Calls bullet behaviours one frame at a time and checks motion, random set-up, drawn pixels and
 * removal. Spawn takes a record from the pool, RunOnce calls its behaviour, and the test then
 * reads the record or the back buffer; a null behavior means the bullet has removed itself. Where
 * a random value matters, the test seeds the generator, draws the value itself and seeds again, so
 * the order in which a behaviour draws is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/bullets.h"
#include "support/probe.h"

namespace {

class BulletsTest : public DrawingWorld {
 protected:
  // Sets position and velocity only; a test that needs another starting state writes status or
  // phase through the returned reference before RunOnce. The reference points into the pool, so
  // behavior can still be read after removal.
  Bullet& Spawn(BulletBehavior behavior, int x, int y, int vx, int vy) {
    Bullet* b = SpawnBullet(behavior);
    EXPECT_NE(b, nullptr);
    b->x = x;
    b->y = y;
    b->vx = vx;
    b->vy = vy;
    return *b;
  }
};

struct HazardBulletCase {
  const char* name;
  BulletBehavior behavior;
  int size;     // drawn frame size
  int sourceY;  // row of sprite sheet 8
  int stepsPerFrame;
};

class HazardBulletTest : public BulletsTest,
                         public ::testing::WithParamInterface<HazardBulletCase> {};

TEST_P(HazardBulletTest, SetsItselfUpAsAOneLifeHazard) {
  const HazardBulletCase& c = GetParam();
  for (std::uint32_t seed : {1u, 8u, 99u}) {
    SeedRandom(seed);
    const int firstPhase = Random() & 7;
    SeedRandom(seed);
    Bullet& b = Spawn(c.behavior, 500, 300, 0, 0);
    RunOnce(b);
    EXPECT_EQ(b.attrs, ShotHazard);
    EXPECT_EQ(b.damage, 1);
    EXPECT_EQ(b.halfWidth, 8);
    EXPECT_EQ(b.halfHeight, 8);
    // The call that draws the starting phase, 0 to 7, also advances it, so a draw of 5 reads 6
    // here.
    EXPECT_EQ(b.phase, firstPhase == 8 ? 1 : firstPhase + 1);
    ClearBullet(b);
  }
}

TEST_P(HazardBulletTest, MovesByItsVelocityOnceOrTwicePerFrame) {
  const HazardBulletCase& c = GetParam();
  Bullet& b = Spawn(c.behavior, 500, 200, 0, 5);
  for (int frame = 1; frame <= 10; ++frame) {
    RunOnce(b);
    EXPECT_EQ(b.y, 200 + 5 * c.stepsPerFrame * frame);
    EXPECT_EQ(b.x, 500);
  }
  Bullet& d = Spawn(c.behavior, 500, 200, -3, 2);
  RunOnce(d);
  EXPECT_EQ(d.x, 500 - 3 * c.stepsPerFrame);
  EXPECT_EQ(d.y, 200 + 2 * c.stepsPerFrame);
}

TEST_P(HazardBulletTest, PulsesTwoFramesPerColumn) {
  const HazardBulletCase& c = GetParam();
  // Phase 0 occurs only as a start value; after that the cycle runs 1 to 8 and back to 1. Phase 8
  // shares column 0 with phase 1, so each column still gets two frames across the wrap.
  struct {
    int phase, column, nextPhase;
  } steps[] = {{0, 0, 1}, {1, 0, 2}, {2, 1, 3}, {3, 1, 4}, {4, 2, 5},
               {5, 2, 6}, {6, 3, 7}, {7, 3, 8}, {8, 0, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.phase);
    Bullet& b = Spawn(c.behavior, 400, 300, 0, 0);
    // Marks the set-up as done; otherwise the call would replace the phase under test with a
    // random one.
    b.status = Initialized;
    b.phase = static_cast<std::uint8_t>(s.phase);
    probe_->Clear();
    RunOnce(b);
    const auto drawn = probe_->Pixels();
    const int half = c.size / 2;
    const auto expected = probe_->SheetCopy(400 - half, 300 - half, c.size, c.size, 8, s.column * c.size, c.sourceY);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(b.phase, s.nextPhase);
    ClearBullet(b);
  }
}

TEST_P(HazardBulletTest, LeavesOnlyWhenMoreThanTenPixelsOutside) {
  const HazardBulletCase& c = GetParam();
  struct Edge {
    const char* name;
    int x, y;   // a point exactly 10 outside
    int dx, dy; // one more pixel outward
  };
  // Zero velocity keeps the point where it is put, so right_ + 10 must survive the call and right_
  // + 11 must not.
  const Edge edges[] = {{"right", right_ + 10, cy_, 1, 0},
                        {"left", left_ - 10, cy_, -1, 0},
                        {"bottom", cx_, bottom_ + 10, 0, 1},
                        {"top", cx_, top_ - 10, 0, -1}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    Bullet& stays = Spawn(c.behavior, e.x, e.y, 0, 0);
    RunOnce(stays);
    EXPECT_NE(stays.behavior, nullptr);
    ClearBullet(stays);
    Bullet& goes = Spawn(c.behavior, e.x + e.dx, e.y + e.dy, 0, 0);
    RunOnce(goes);
    EXPECT_EQ(goes.behavior, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Bullets, HazardBulletTest,
                         ::testing::Values(HazardBulletCase{"Orb", OrbShot, 16, 64, 2},
                                           HazardBulletCase{"Pellet", PelletShot, 8, 80, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// SparkShot --------------------------------------------------------------------------------------

TEST_F(BulletsTest, SparkShotFliesAlongItsSpawnDirectionWithTheSumSpeed) {
  struct Case {
    int vx, vy;
    int baseX, baseY;  // before the jitter: speed |vx| + |vy| along the whole-degree heading
  } cases[] = {
      {3, -4, 4, -5},   // 7 at -53 degrees
      {0, 10, 0, 9},    // 10 at 90 degrees, whose sine falls a hair short of 1
      {-6, 0, -5, 0},   // 6 at 180 degrees: cos is a hair above -1
      {5, 5, 7, 7},     // 10 at 45 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
    for (std::uint32_t seed : {1u, 2u, 3u, 40u}) {
      SeedRandom(seed);
      const int jx = RandomSignedStep(1);
      const int jy = RandomSignedStep(1);
      SeedRandom(seed);
      Bullet& b = Spawn(SparkShot, 500, 400, c.vx, c.vy);
      RunOnce(b);
      // The first call already applies the factor before moving: base 4 with a jitter of 1 gives
      // 5.5, kept as 5, and x then advances by 5 / 2 = 2.
      const int vx = TruncToInt((c.baseX + jx) * 1.1);
      const int vy = TruncToInt((c.baseY + jy) * 1.1);
      EXPECT_EQ(b.vx, vx);
      EXPECT_EQ(b.vy, vy);
      EXPECT_EQ(b.x, 500 + vx / 2);
      EXPECT_EQ(b.y, 400 + vy / 2);
      EXPECT_EQ(b.attrs, 0);
      EXPECT_EQ(b.halfWidth, 0);
      ClearBullet(b);
    }
  }
}

TEST_F(BulletsTest, SparkShotDirectionMatchesTheWholeDegreeHeading) {
  // Pin the base vectors above once against the whole-degree heading and truncated products.
  const double a = TruncToInt(std::atan2(-4.0, 3.0) * RadToDeg);
  EXPECT_EQ(a, -53);
  // Truncation goes toward zero: the products are about 4.21 and -5.59, giving 4 and -5 rather
  // than -6.
  EXPECT_EQ(TruncToInt(7 * std::cos(a * DegToRad)), 4);
  EXPECT_EQ(TruncToInt(7 * std::sin(a * DegToRad)), -5);
}

TEST_F(BulletsTest, SparkShotWaitsItsDelayAndLivesTwelveDrawnFrames) {
  Bullet& b = Spawn(SparkShot, 500, 400, 0, -2);
  // Before set-up, phase is a start delay: three calls pass without set-up or drawing.
  b.phase = 3;
  for (int i = 0; i < 3; ++i) {
    RunOnce(b);
    EXPECT_FALSE(b.status & Initialized);
  }
  EXPECT_EQ(probe_->Lit(probe_->Pixels()), 0);
  int drawn = 0;
  while (b.behavior != nullptr) {
    probe_->Clear();
    RunOnce(b);
    ++drawn;
    EXPECT_GT(probe_->Lit(probe_->Pixels()), 0) << drawn;
  }
  EXPECT_EQ(drawn, 12);
}

TEST_F(BulletsTest, SlowSparkShotComponentsNeverGrow) {
  Bullet& b = Spawn(SparkShot, 500, 400, 8, 0);
  SeedRandom(1);
  RunOnce(b);
  const int vx = b.vx;
  // Below 10 the extra tenth is lost in truncation: 9 * 1.1 = 9.9 stays 9, while a speed of 10
  // would become 11.
  ASSERT_LE(std::abs(vx), 9);
  for (int i = 0; i < 5; ++i) {
    RunOnce(b);
    EXPECT_EQ(b.vx, vx);
  }
}

TEST_F(BulletsTest, FastSparkShotSpeedsUpByATenth) {
  SeedRandom(1);
  Bullet& b = Spawn(SparkShot, 400, 300, 30, 0);
  RunOnce(b);
  int vx = b.vx;
  for (int i = 0; i < 5; ++i) {
    const int x = b.x;
    RunOnce(b);
    // The factor works on the truncated speed of the call before, so 33 goes to 36, 39, 42. The
    // move then uses half of the new speed.
    vx = TruncToInt(vx * 1.1);
    EXPECT_EQ(b.vx, vx);
    EXPECT_EQ(b.x, x + vx / 2);
  }
}

}  // namespace
