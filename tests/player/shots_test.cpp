/*
 * Runs the player's shots and the hit effects one frame at a time and compares the records and
 * drawn pixels with a small model of the motion kept in the test. Records live in shared pools: a
 * null behavior marks a removed one, and the Initialized status lets a test skip set-up and start
 * from chosen values. Positions, ages and widths are read before RunOnce, because a frame draws
 * from the old values and then changes them. Tests of random behaviour seed the generator, draw
 * the expected values in the same order, and seed it again before running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "support/probe.h"
#include "actors/combat.h"
#include "player/shots.h"

namespace {

class ShotsTest : public DrawingWorld {
 protected:
  // An enemy-like record standing where the shot is, big enough to be hit by it.
  static Actor TargetAt(const Actor& shot) {
    Actor t{};
    t.x = shot.x;
    t.y = shot.y;
    t.halfWidth = 100;
    t.halfHeight = 100;
    return t;
  }

};

// The shot contract and ChargedShot ---------------------------------------------------------------

TEST_F(ShotsTest, ChargedShotTakesHitsByItsPowerBeforeItIsSpent) {
  // A hit takes 10 from tag, and the shot is spent once tag falls below 1. So 10 takes one hit,
  // while 11 goes to 1 and then -9 and takes two.
  const struct {
    int tag, hits;
  } cases[] = {{1, 1}, {5, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {100, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    Actor& shot = Spawn(ChargedShot, cx_, cy_ + 250);
    shot.vy = -10;
    shot.tag = static_cast<std::int8_t>(c.tag);
    // The first run sets the PlayerShot bit, without which the shot could not be taken below.
    RunOnce(shot);
    ASSERT_TRUE(shot.attrs & PlayerShot);
    int hits = 0;
    while (shot.behavior != nullptr) {
      // Stops the loop if the shot keeps taking hits beyond its power.
      ASSERT_LE(hits, c.hits);
      // Read before the call, because a spending hit clears the bit.
      const bool armed = shot.attrs & PlayerShot;
      TakePlayerShots(TargetAt(shot), [&](Actor& s) {
        EXPECT_EQ(&s, &shot);
        ++hits;
        return true;
      });
      if (!armed) ADD_FAILURE() << "a spent shot was still there";
      // The bit stays set while power is left: 21 goes to 11 and 1 still armed, then to -9 without
      // it.
      if (shot.attrs & PlayerShot) {
        EXPECT_EQ(shot.tag, c.tag - 10 * hits);
      } else {
        EXPECT_LT(shot.tag, 1);
      }
      RunOnce(shot);  // a spent shot removes itself the next time it runs
    }
    EXPECT_EQ(hits, c.hits);
  }
}

TEST_F(ShotsTest, ChargedShotWidensAsItClimbsFaster) {
  Actor& shot = Spawn(ChargedShot, cx_, cy_ + 250);
  shot.vy = -10;
  shot.scaleX = shot.scaleY = 1.5;
  shot.tag = 40;
  // The model multiplies step by step, as the shot does, rather than using a power of 1.1, so
  // rounding builds up in the same way.
  double sx = 1.5, sy = 1.5;
  int y = shot.y;
  int vy = -10;
  for (int frame = 0; frame < 6; ++frame) {
    SCOPED_TRACE(frame);
    probe_->Clear();
    // The rings are drawn before the shot moves, so their centre is the position from before the
    // run.
    const int x = shot.x;
    const int ringY = shot.y;
    RunOnce(shot);
    EXPECT_EQ(shot.halfWidth, TruncToInt(sx * 20));
    // The hit box is flatter than the rings: at scale 1.5 it is 30 by 22 (22.5 cut off), while
    // both ring radii are 30.
    EXPECT_EQ(shot.halfHeight, TruncToInt(sy * 15));
    const int rx = TruncToInt(sx * 20);
    const int ry = TruncToInt(sy * 20);
    const auto pixels = probe_->Pixels();
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : pixels)
      if (p != 0) colours.insert(p);
    EXPECT_EQ(colours, (std::set<std::uint32_t>{Rgb32(16, 140, 230), Rgb32(173, 238, 255)}));
    // Equal counts mean that no lit pixel lies outside the ring's box, which has a small margin.
    EXPECT_EQ(probe_->LitIn(pixels, x - rx - 1, ringY - ry - 1, x + rx + 2, ringY + ry + 2),
              probe_->Lit(pixels));
    EXPECT_EQ(probe_->LitIn(pixels, x - rx / 2, ringY - ry / 2, x + rx / 2, ringY + ry / 2), 0)
        << "outlines only";
    // The move uses the speed from before its change: the first frame moves by -10, and only then
    // does vy become -12.
    y += vy;
    vy -= 2;
    EXPECT_EQ(shot.y, y);
    EXPECT_EQ(shot.vy, vy);
    sx *= 1.1;
    sy *= 1.05;
    EXPECT_DOUBLE_EQ(shot.scaleX, sx);
    EXPECT_DOUBLE_EQ(shot.scaleY, sy);
  }
}

TEST_F(ShotsTest, ChargedShotLeavingTheTopIsDrawnThenRemovedInTheSameFrame) {
  Actor& shot = Spawn(ChargedShot, cx_, top_ + 5);
  shot.vy = -10;
  shot.scaleX = shot.scaleY = 0.5;
  shot.tag = 20;
  RunOnce(shot);
  // The step from 5 below the top edge to 5 above it removes the shot, yet its pixels are there,
  // so drawing came first.
  EXPECT_EQ(shot.behavior, nullptr);
  EXPECT_GT(probe_->Lit(probe_->Pixels()), 0);

  Actor& edge = Spawn(ChargedShot, cx_, top_ + 10);
  edge.vy = -10;
  edge.tag = 20;
  RunOnce(edge);
  EXPECT_NE(edge.behavior, nullptr) << "exactly on the top edge it stays";
}

// HomingShot -------------------------------------------------------------------------------------

TEST_F(ShotsTest, HomingShotWithoutTargetFliesStraightOnEverFaster) {
  Actor& shot = Spawn(HomingShot, cx_, cy_ + 200);
  int y = shot.y;
  int vy = -8;
  int frames = 0;
  while (shot.behavior != nullptr) {
    // The age must be taken before the run, which advances it, because it selects the growth rule.
    const int age = shot.phase;
    RunOnce(shot);
    ++frames;
    if (shot.behavior == nullptr) break;
    // Integer division drops the fraction: ages 0 to 5 give -9, -10, -11, -12, -14, -16. At age 6
    // half is added, which gives -24, the limit.
    vy += age < 6 ? vy / 6 : vy / 2;
    if (vy < -24) vy = -24;
    y += vy;
    EXPECT_EQ(shot.vx, 0);
    EXPECT_EQ(shot.vy, vy) << "age " << age;
    EXPECT_EQ(shot.y, y);
    EXPECT_EQ(shot.halfWidth, 20);
    EXPECT_EQ(shot.halfHeight, 20);
  }
  EXPECT_EQ(vy, -24);
  EXPECT_LT(frames, 60) << "it left the playfield before its age ran out";
  EXPECT_LT(y + vy, top_ - 40);
  // A trail segment is left in each frame, including the last. RunOnce advances just the shot, so
  // the segments do not fade away meanwhile.
  EXPECT_EQ(CountBullets(HomingTrail), frames);
}

TEST_F(ShotsTest, HomingShotAtRestPicksARandomHeading) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    // Each axis takes two draws, one for the sign and one for size 2 or 3, since a single branch
    // of the conditional runs. The x axis must be drawn first.
    const int sx = (Random() & 1) ? 2 + (Random() & 1) : -2 - (Random() & 1);
    const int sy = (Random() & 1) ? 2 + (Random() & 1) : -2 - (Random() & 1);
    SeedRandom(seed);
    Actor& shot = Spawn(HomingShot, cx_, cy_);
    shot.status = Initialized;
    shot.phase = 6;
    RunOnce(shot);
    // Phase 6 puts the shot past its slow start, so the new heading grows by half at once: 2
    // becomes 3 and -3 becomes -4.
    EXPECT_EQ(shot.vx, sx + sx / 2);
    EXPECT_EQ(shot.vy, sy + sy / 2);
    EXPECT_EQ(shot.x, cx_ + shot.vx);
    ClearActor(shot);
  }
}

// The decoy lies in the opposite direction on both axes, so choosing the lower slot would flip the
// sign of both speeds.
TEST_F(ShotsTest, HomingShotSteersAboveTheTargetInTheHighestSlot) {
  Actor* decoy = SpawnActorAt(IdleBehavior, 10);
  decoy->attrs = HomingTarget;
  decoy->x = cx_ - 150;
  decoy->y = cy_ + 150;
  Actor* target = SpawnActorAt(IdleBehavior, 30);
  target->attrs = HomingTarget;
  target->x = cx_ + 150;
  target->y = cy_ - 150;
  Actor& shot = Spawn(HomingShot, cx_, cy_);
  shot.status = Initialized;
  shot.phase = 6;
  int vx = 0, vy = 0;
  for (int frame = 0; frame < 8; ++frame) {
    const int x = shot.x, y = shot.y;
    RunOnce(shot);
    // The speed is tested before the step is added, so 15 still grows to 18 and then stays there.
    if (target->x > x && vx < 16) vx += 3;
    if (target->y - 20 < y && vy > -16) vy -= 3;
    EXPECT_EQ(shot.vx, vx);
    EXPECT_EQ(shot.vy, vy);
  }
  EXPECT_EQ(vx, 18) << "3 per frame while below 16";
  EXPECT_EQ(vy, -18);
}

// Neither comparison holds at the exact aim point, so the speeds stay 0. Having a target also
// keeps a resting shot from picking a random heading.
TEST_F(ShotsTest, HomingShotHoldsItsCourseLevelWithTheAimPoint) {
  Actor* target = SpawnActorAt(IdleBehavior, 20);
  target->attrs = HomingTarget;
  target->x = cx_;
  target->y = cy_ + 20;  // aim point 20 above: exactly the shot's point
  Actor& shot = Spawn(HomingShot, cx_, cy_);
  shot.status = Initialized;
  shot.phase = 6;
  shot.vx = 0;
  shot.vy = 0;
  RunOnce(shot);
  EXPECT_EQ(shot.vx, 0);
  EXPECT_EQ(shot.vy, 0);
  EXPECT_EQ(shot.x, cx_);
  EXPECT_EQ(shot.y, cy_);
}

TEST_F(ShotsTest, HomingShotEndsAtAgeSixtyWithoutMovingAgain) {
  Actor& shot = Spawn(HomingShot, cx_, cy_);
  shot.status = Initialized;
  shot.phase = 59;
  shot.vx = 4;
  shot.vy = -4;
  RunOnce(shot);
  ASSERT_NE(shot.behavior, nullptr);
  // At age 59 it still moves and ages to 60. The following run ends it.
  EXPECT_EQ(shot.phase, 60);
  const int x = shot.x;
  RunOnce(shot);
  EXPECT_EQ(shot.behavior, nullptr);
  // Its last trail segment still marks where it stopped.
  int atStop = 0;
  for (const Bullet& b : BulletPool)
    if (b.behavior == HomingTrail && b.x == x) ++atStop;
  // The first run left its segment at the position before its move, so just the second run's
  // segment lies at x.
  EXPECT_EQ(atStop, 1);
}

TEST_F(ShotsTest, HomingShotReArmsEverySixteenthFrame) {
  Actor* target = SpawnActorAt(IdleBehavior, 20);
  target->attrs = HomingTarget;
  target->x = cx_;
  target->y = cy_ + 20;
  Actor& shot = Spawn(HomingShot, cx_, cy_);
  RunOnce(shot);
  EXPECT_TRUE(shot.attrs & PlayerShot);
  for (int age = 1; age < 60; ++age) {
    SCOPED_TRACE(age);
    shot.attrs = 0;  // every frame an enemy takes its bit
    // Putting the shot back level with the aim point and at rest keeps it from steering or
    // leaving, so age alone decides the result.
    shot.x = cx_;
    shot.y = cy_;
    shot.vx = shot.vy = 0;
    ASSERT_EQ(shot.phase, age);
    RunOnce(shot);
    // Within this range the bit comes back at ages 15, 31 and 47.
    EXPECT_EQ(static_cast<bool>(shot.attrs & PlayerShot), (age & 15) == 15);
  }
}

TEST_F(ShotsTest, HomingShotIsRemovedFortyPixelsOutsideThePlayfield) {
  const struct {
    const char* name;
    int vx, vy;  // outward, starting one pixel inside the 40-pixel line
  } edges[] = {{"right", 1, 0}, {"left", -1, 0}, {"bottom", 0, 1}, {"top", 0, -1}};
  for (const auto& e : edges) {
    SCOPED_TRACE(e.name);
    // With outward speed 1, the first run reaches exactly 40 outside and stays. The second reaches
    // 41 and is removed.
    const int x = e.vx > 0 ? right_ + 39 : e.vx < 0 ? left_ - 39 : cx_;
    const int y = e.vy > 0 ? bottom_ + 39 : e.vy < 0 ? top_ - 39 : cy_;
    Actor& shot = Spawn(HomingShot, x, y);
    shot.status = Initialized;
    shot.phase = 30;
    shot.vx = e.vx;
    shot.vy = e.vy;
    RunOnce(shot);  // now on the line: stays (the speeds grow by half, 1 stays 1)
    EXPECT_NE(shot.behavior, nullptr);
    RunOnce(shot);
    EXPECT_EQ(shot.behavior, nullptr);
  }
}

TEST_F(ShotsTest, HomingShotFliesOnWhenTheBulletPoolIsFull) {
  // With no free slot left the trail cannot be spawned, and the shot must still take its normal
  // first step from -8 to -9.
  for (int i = 0; i < BulletSlots; ++i) BulletPool[i].behavior = HomingTrail;
  Actor& shot = Spawn(HomingShot, cx_, cy_ + 200);
  RunOnce(shot);
  EXPECT_EQ(shot.y, cy_ + 200 - 9);
  // The pool is shared, so the filler records must not remain in it.
  for (Bullet& b : BulletPool) ClearBullet(b);
}

// HomingTrail ------------------------------------------------------------------------------------

TEST_F(ShotsTest, HomingTrailFadesFromNearWhiteToGreyOverSevenFrames) {
  Bullet* b = SpawnBullet(HomingTrail);
  ASSERT_NE(b, nullptr);
  b->x = cx_;
  b->y = cy_;
  b->vx = 0;
  b->vy = -20;  // the segment reaches back down to where the shot came from
  int frames = 0;
  while (b->behavior != nullptr) {
    // Set-up has not written phase before the first run, so the starting width of 7 is given here.
    const int width = b->status & Initialized ? b->phase : 7;
    probe_->Clear();
    RunOnce(*b);
    ++frames;
    // The grey follows the width: 20 * 7 + 110 = 250 in the first frame and 130 at width 1 in the
    // last.
    const int g = 20 * width + 110;
    const auto pixels = probe_->Pixels();
    EXPECT_EQ(probe_->At(pixels, cx_, cy_ + 10), Rgb32(g, g, g)) << frames;
    // As wide as its pen: lit columns around the segment's middle row.
    int lit = 0;
    for (int x = cx_ - 10; x <= cx_ + 10; ++x) lit += probe_->At(pixels, x, cy_ + 10) != 0;
    EXPECT_EQ(lit, width) << frames;
  }
  EXPECT_EQ(frames, 7);
}

// HitGlow ----------------------------------------------------------------------------------------

TEST_F(ShotsTest, HitGlowGrowsInSixStepsThenIsEatenAwayInEight) {
  Actor& glow = Spawn(HitGlow, cx_, cy_ - 100);
  glow.phase = 2;
  RunOnce(glow);
  RunOnce(glow);
  EXPECT_FALSE(glow.status & Initialized) << "start delay";
  std::vector<int> sizes, insets;
  int x = glow.x, y = glow.y;
  bool first = true;
  while (glow.behavior != nullptr) {
    const bool growing = glow.counter1 == 0;
    // counter0 is not set up before the first visible frame, so its starting size of 1 is given
    // here.
    const int s = first ? 1 : glow.counter0;
    first = false;
    probe_->Clear();
    RunOnce(glow);
    const auto pixels = probe_->Pixels();
    if (growing) {
      sizes.push_back(s);
      EXPECT_EQ(probe_->LitIn(pixels, x, y, x + s, y + s), probe_->Lit(pixels));
    } else {
      insets.push_back(s);
      // The inset counts from the upper left corner of a 64-pixel square. At the last value, 64,
      // nothing remains and the frame must be dark.
      EXPECT_EQ(probe_->LitIn(pixels, x + s, y + s, x + 64, y + 64), probe_->Lit(pixels));
    }
    if (glow.behavior != nullptr) {
      EXPECT_EQ(glow.vy, 10);
      EXPECT_GE(glow.vx, 0);
      EXPECT_LE(glow.vx, 7);
      // The sideways step varies from 0 to 7, so the model follows the vx that the run left in the
      // record.
      x += glow.vx;
      y += glow.vy;
      EXPECT_EQ(glow.x, x);
      EXPECT_EQ(glow.y, y);
    }
  }
  // The size grows by 11 a frame and the inset by 9, each starting at 1.
  EXPECT_EQ(sizes, (std::vector<int>{1, 12, 23, 34, 45, 56}));
  EXPECT_EQ(insets, (std::vector<int>{1, 10, 19, 28, 37, 46, 55, 64}));
}

// HitDebris --------------------------------------------------------------------------------------

TEST_F(ShotsTest, HitDebrisFlickersAtTheEndAndIsGoneAfterAgeSixty) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    Actor& d = Spawn(HitDebris, cx_, top_ + 40);
    std::vector<int> drawnAges;
    for (int age = 0; d.behavior != nullptr; ++age) {
      const int x = d.x, y = d.y;
      probe_->Clear();
      RunOnce(d);
      const auto pixels = probe_->Pixels();
      const int lit = probe_->Lit(pixels);
      // The farthest point of the shape is 25 from its centre, and one more pixel is allowed on
      // each side.
      EXPECT_EQ(probe_->LitIn(pixels, x - 26, y - 26, x + 27, y + 27), lit) << age;
      if (lit > 0) drawnAges.push_back(age);
    }
    std::vector<int> expected;
    // Drawn without a gap through age 54, then at even ages alone up to 60.
    for (int age = 0; age <= 54; ++age) expected.push_back(age);
    for (int age : {56, 58, 60}) expected.push_back(age);
    EXPECT_EQ(drawnAges, expected);
  }
}

TEST_F(ShotsTest, HitDebrisSwingsFromItsStartAndFeatherColours) {
  for (std::uint32_t seed : {1u, 7u, 11u, 12u, 99u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    // The swing is drawn first and the base angle second, so these two lines must keep their
    // order.
    const int vx0 = RandomSignedStep(3) / 2;
    const int base = (Random() & 1) ? 180 : 0;
    SeedRandom(seed);
    probe_->Clear();
    Actor& d = Spawn(HitDebris, cx_, cy_);
    RunOnce(d);
    EXPECT_EQ(d.counter2, base);
    // The first run already takes one swing step, away from zero on the side that was drawn.
    EXPECT_EQ(d.vx, vx0 < 0 ? vx0 - 1 : vx0 + 1);
    EXPECT_EQ(d.vy, 1);
    EXPECT_EQ(d.y, cy_ + 4);
    EXPECT_EQ(d.x, cx_ + d.vx);
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : probe_->Pixels())
      if (p != 0) colours.insert(p);
    EXPECT_EQ(colours, (std::set<std::uint32_t>{Rgb32(230, 230, 230), Rgb32(190, 190, 190)}));
    ClearActor(d);
  }
}

TEST_F(ShotsTest, HitDebrisTiltsWithItsSwingBeforeTheSwingMoves) {
  // The feather and its quill as (angle offset, radius), turned by 5 x vx + base degrees, where vx
  // is the swing value the frame starts with.
  const int feather[8][2] = {{0, 25}, {30, 15}, {60, 7}, {110, 10}, {150, 10}, {180, 12}, {250, 8}, {-30, 18}};
  const int quill[5][2] = {{180, 25}, {185, 10}, {-5, 15}, {0, 20}, {150, 4}};
  const struct {
    int vx, base, swingDown;
  } cases[] = {{0, 0, 0}, {2, 180, 0}, {-7, 0, 1}, {11, 180, 1}, {-11, 0, 0}};
  const int x = cx_, y = cy_;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vx " << c.vx << " base " << c.base);
    Actor& d = Spawn(HitDebris, x, y);
    d.status = Initialized;
    d.vx = c.vx;
    d.counter2 = static_cast<std::uint16_t>(c.base);
    // A non-zero word0 makes the swing count down, zero makes it count up.
    d.word0 = c.swingDown;
    probe_->Clear();
    RunOnce(d);
    const auto drawn = probe_->Pixels();

    // For vx 2 and base 180 the turn is 190 degrees, and for vx -7 and base 0 it is -35.
    const int turn = 5 * c.vx + c.base;
    auto shape = [&](const auto& table) {
      std::vector<gdi::Point> points;
      for (const auto& p : table) {
        const double theta = (turn + p[0]) * DegToRad;
        // The offset is truncated before x is added. Truncating the sum would move points with
        // negative fractions by a pixel.
        points.push_back({x + TruncToInt(p[1] * std::cos(theta)), y + TruncToInt(p[1] * std::sin(theta))});
      }
      return points;
    };
    probe_->Clear();
    probe_->FillPolygon(shape(feather), gdi::Rgb(230, 230, 230));
    // The quill is filled after the feather because it lies on top. The other order would hide it.
    probe_->FillPolygon(shape(quill), gdi::Rgb(190, 190, 190));
    EXPECT_EQ(drawn, probe_->Pixels());
    EXPECT_EQ(d.vx, c.swingDown ? c.vx - 1 : c.vx + 1);
    ClearActor(d);
  }
}

TEST_F(ShotsTest, HitDebrisSwaysBetweenItsLimitsAndFluttersUpWhileItsSwingIsNegative) {
  Actor& d = Spawn(HitDebris, cx_, top_ + 20);
  d.status = Initialized;
  int minVx = 0, maxVx = 0, minVy = 0, maxVy = 0, rises = 0;
  std::vector<int> vxTurns;
  int previousVx = 0;
  bool rising = true;
  while (d.behavior != nullptr) {
    const int y = d.y;
    RunOnce(d);
    minVx = std::min(minVx, d.vx);
    maxVx = std::max(maxVx, d.vx);
    minVy = std::min(minVy, d.vy);
    maxVy = std::max(maxVy, d.vy);
    if (d.behavior == nullptr) break;
    // It falls 4 a frame, and a negative vy lifts against that: -6 * 1.2 is cut to -7, a net rise
    // of 3, while -4 gives -4 and holds it level.
    EXPECT_EQ(d.y - y, 4 + (d.vy < 0 ? TruncToInt(d.vy * 1.2) : 0)) << "vy " << d.vy;
    rises += d.y < y;
    // True when the step goes against the current direction, so previousVx is the extreme it has
    // just left. The turns come after runs 11, 33 and 55.
    if ((d.vx < previousVx) == rising) {
      vxTurns.push_back(previousVx);
      rising = !rising;
    }
    previousVx = d.vx;
  }
  // It turns one step past each limit: vx over -11..11, vy over -6..6.
  EXPECT_EQ(minVx, -11);
  EXPECT_EQ(maxVx, 11);
  EXPECT_EQ(minVy, -6);
  EXPECT_EQ(maxVy, 6);
  EXPECT_EQ(vxTurns, (std::vector<int>{11, -11, 11})) << "a swing of 22 frames each way";
  EXPECT_GT(rises, 0) << "it flutters upward at times";
}

TEST_F(ShotsTest, HitDebrisFallingBelowThePlayfieldIsRemoved) {
  Actor& d = Spawn(HitDebris, cx_, bottom_ + 4);
  d.status = Initialized;
  d.word1 = 1;  // swinging down
  d.vy = 3;
  RunOnce(d);
  // A positive vy adds nothing to the 4-pixel fall, so this run leaves it 8 below the bottom. The
  // next would put it at 12 and removes it.
  EXPECT_NE(d.behavior, nullptr) << "10 below the bottom it stays";
  RunOnce(d);
  EXPECT_EQ(d.behavior, nullptr);
}

}  // namespace
