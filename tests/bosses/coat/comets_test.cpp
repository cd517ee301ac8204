/*
 * Checks the boss's charge attack stage by stage: a gatherer draws motes in for sixty frames, then
 * turns into one comet and spawns a second, and the comets lay fading trail pieces behind them.
 * Gatherer, comets and trails live in the bullet pool and motes in the actor pool, so a full pool
 * affects the stages differently. Records are called directly while the boss is not, so a vx set
 * on him stays put and serves as the known motion the others follow. Some tests set Initialized
 * and phase by hand to skip straight to a later frame.
 */
#include <cmath>
#include <vector>

#include "bosses/coat/coat.h"
#include "coat_world.h"
#include "display/display.h"
#include "gdi/screen.h"

namespace {

class Gather : public CoatWorld {
 protected:
  Bullet& SpawnGather(int x, int y) {
    Bullet* b = SpawnBullet(ChargeGather);
    EXPECT_NE(b, nullptr);
    b->x = x;
    b->y = y;
    return *b;
  }
};

// Works through a whole charge. The boss's speed of 6 lowers the gatherer by 3 a call, so after 60
// calls it stands at 284 + 180 = 464; the right comet starts at (512 + 35, 464 + 35) and the left
// at (512 - 74, 464).
TEST_F(Gather, SixtyFramesThirtyMotesToEachPointThenTwoComets) {
  Actor& boss = AwakeBoss(60);
  boss.vx = 6;  // the body moves 3 a frame; the gatherer and motes with it
  BossFlags = 1;
  Bullet& gather = SpawnGather(512, 284);
  int right = 0, left = 0;
  for (int call = 1; call <= 60; ++call) {
    SCOPED_TRACE(call);
    const std::uint32_t seed = 2000u + static_cast<std::uint32_t>(call);
    SeedRandom(seed);
    // The mote's angle is the sum of three draws of 0..127, so it lies between 0 and 381 degrees.
    int a = Random() & 127;
    a += Random() & 127;
    a += Random() & 127;
    EXPECT_EQ(DrawsOfCall(gather, seed), 3);
    const auto motes = ActorsRunning(GatherMote);
    ASSERT_EQ(motes.size(), 1u);
    const Actor& m = *motes[0];
    EXPECT_EQ(m.counter0, a);
    EXPECT_EQ(m.vx, TruncToInt(std::cos(a * DegToRad) * 48));
    EXPECT_EQ(m.vy, TruncToInt(std::sin(a * DegToRad) * 48));
    const int y = 284 + 3 * call;
    if (call % 2 == 1) {
      // A mote starts 48 out from its point and its vx and vy hold that offset, so subtracting
      // them gives back the point it will fly to.
      EXPECT_EQ(m.x - m.vx, 512 + 35) << "odd calls: the right point, starting with it";
      EXPECT_EQ(m.y - m.vy, y + 35);
      ++right;
    } else {
      EXPECT_EQ(m.x - m.vx, 512 - 74);
      EXPECT_EQ(m.y - m.vy, y);
      ++left;
    }
    // Cleared so that the next call's mote is the only one found.
    ClearActor(*motes[0]);
    if (call < 60) {
      ASSERT_EQ(gather.behavior, ChargeGather);
      EXPECT_EQ(gather.y, y);
      EXPECT_EQ(BossFlags, 1);
    }
  }
  EXPECT_EQ(right, 30);
  EXPECT_EQ(left, 30);
  EXPECT_EQ(BossFlags, 0);
  EXPECT_EQ(gather.behavior, ChargeComet) << "the gatherer is the right-hand comet";
  // The flag must drop with the change of behaviour, or the comet would skip its own set-up.
  // counter0 at 1 marks it as the gatherer's own comet; the spawned one has 0.
  EXPECT_EQ(gather.status & Initialized, 0);
  EXPECT_EQ(gather.counter0, 1);
  EXPECT_EQ(gather.x, 547);
  EXPECT_EQ(gather.y, 284 + 180 + 35);
  const auto comets = BulletsRunning(ChargeComet);
  ASSERT_EQ(comets.size(), 2u);
  const Bullet* other = comets[0] == &gather ? comets[1] : comets[0];
  EXPECT_EQ(other->x, 438);
  EXPECT_EQ(other->y, 284 + 180);
  EXPECT_EQ(other->counter0, 0);
}

// Motes need actor slots, comets bullet slots, so a full actor pool costs only the motes. The
// release does not depend on them and still clears BossFlags, without which no further attack
// could start.
TEST_F(Gather, WithTheActorPoolFullNoMotesButTheChargeStillReleases) {
  AwakeBoss(60);
  Bullet& gather = SpawnGather(512, 284);
  FillActors();
  BossFlags = 1;
  for (int call = 1; call <= 60; ++call) {
    EXPECT_EQ(DrawsOfCall(gather, 5), 0) << "no angle is drawn for a mote that cannot come";
  }
  EXPECT_EQ(gather.behavior, ChargeComet);
  EXPECT_EQ(BulletsRunning(ChargeComet).size(), 2u);
  EXPECT_EQ(BossFlags, 0);
}

TEST_F(Gather, WithTheBulletPoolFullOnlyTheRightCometFlies) {
  AwakeBoss(60);
  Bullet& gather = SpawnGather(512, 284);
  // phase counts the frames left, so 1 makes the next call the releasing one. The right comet
  // reuses the gatherer's own slot and needs no free one; the left has to find a slot and fails.
  gather.status = Initialized;
  gather.phase = 1;
  FillBullets();
  BossFlags = 1;
  Call(gather);
  EXPECT_EQ(gather.behavior, ChargeComet);
  EXPECT_EQ(BulletsRunning(ChargeComet).size(), 1u);
  EXPECT_EQ(BossFlags, 0) << "cleared even though the left comet found no slot";
}

// A dying boss has a different behaviour and is not followed, even with a speed of 8 that would
// otherwise move things by 4.
TEST_F(Gather, WithoutALivingBossTheGathererAndItsMotesStayPut) {
  Actor* dying = SpawnActor(CoatBossDying);
  dying->vx = 8;
  Bullet& gather = SpawnGather(512, 284);
  Call(gather);
  EXPECT_EQ(gather.y, 284);
  Actor& mote = *ActorsRunning(GatherMote)[0];
  // At angle 0 the inward step has no y part, so a change in y could only come from the boss.
  mote.counter0 = 0;  // moving inward along x only
  const int y = mote.y;
  Call(mote);
  EXPECT_EQ(mote.y, y);
}

class Mote : public CoatWorld {
 protected:
  Actor& SpawnMote(int x, int y, int angle) {
    Actor* a = SpawnActor(GatherMote);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    a->counter0 = static_cast<std::uint16_t>(angle);
    return *a;
  }
};

// Life is 34 on the first call and falls by 2, and the steps fit a fifth of it, truncated: 34
// gives 6, 28 gives 5, 4 gives 0. The boss's -7 is halved toward zero, to -3. Seventeen calls use
// up the life.
TEST_F(Mote, SeventeenFramesInwardAlongItsRadius) {
  Actor& boss = AwakeBoss(60);
  boss.vx = -7;  // lifts the mote 3 a frame
  Actor& mote = SpawnMote(500, 300, 0);
  std::vector<int> steps;
  int y = 300;
  int calls = 0;
  while (mote.behavior == GatherMote && calls < 30) {
    const int x = mote.x;
    EXPECT_EQ(DrawsOfCall(mote, 7), 0);
    ++calls;
    y -= 3;
    // The last call clears the record, so its position can no longer be checked.
    if (mote.behavior == nullptr) break;
    steps.push_back(mote.x - x);
    EXPECT_EQ(mote.y, y);
  }
  EXPECT_EQ(calls, 17);
  EXPECT_EQ(steps, (std::vector<int>{-6, -6, -6, -5, -5, -4, -4, -4, -3, -3, -2, -2, -2, -1, -1, 0}))
      << "and a last 0 on the call that clears it";
}

// The mote is drawn before it moves: the first call paints x 500, the second x 494, after a step
// of 6. Bit 2 of the life flips with each step of 2, which makes the colours alternate.
TEST_F(Mote, ShrinksAndFlickersAsItGoes) {
  Actor& mote = SpawnMote(500, 300, 0);
  ClearBackBuffer();
  Call(mote);  // life 34: width 8, 34 & 2 set: the pale colour
  EXPECT_EQ(BackBufferPixel(500, 300), 0x96FAFAu);
  ClearBackBuffer();
  Call(mote);  // life 32: width 8, the darker colour
  EXPECT_EQ(BackBufferPixel(494, 300), 0x32C8C8u);
  const int live = gdi::LiveObjectCount();
  while (mote.behavior == GatherMote) Call(mote);
  EXPECT_EQ(gdi::LiveObjectCount(), live);
}

class Comet : public CoatWorld {
 protected:
  Bullet& SpawnComet(int x, int y) {
    Bullet* b = SpawnBullet(ChargeComet);
    EXPECT_NE(b, nullptr);
    b->x = x;
    b->y = y;
    return *b;
  }
};

// A comet's speed and position as they stand after one call.
struct Flight {
  int vx, vy, x, y;
};

// The target is (500, 680). On the seventh call the comet passes x 500 and reaches 495, so from
// then on vx climbs again, -39 to -31. On release -15 * 1.4 = -21, and 44 is clamped to 40 and
// becomes 56.
TEST_F(Comet, SwervesAwayHomesNineFramesThenSpeedsOffAndLeaves) {
  PlacePlayer(500, 700);
  Bullet& comet = SpawnComet(600, 300);
  // Away from the player (8, -4), then (9, -4); homing 20 above him in steps of 8 up to 40, a
  // component reaching 44 and holding there; then 40 % more a frame, clamped to 40 first.
  const Flight want[] = {
      {9, -4, 609, 296},    {1, 4, 610, 300},     {-7, 12, 603, 312},   {-15, 20, 588, 332},
      {-23, 28, 565, 360},  {-31, 36, 534, 396},  {-39, 44, 495, 440},  {-31, 44, 464, 484},
      {-23, 44, 441, 528},  {-15, 44, 426, 572},  {-21, 56, 405, 628},  {-29, 56, 376, 684},
      {-40, 56, 336, 740},
  };
  std::vector<Flight> trails;
  int px = 600, py = 300, pvx = 0, pvy = 0;
  for (std::size_t k = 0; k < std::size(want); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(DrawsOfCall(comet, 3), 0);
    ASSERT_EQ(comet.behavior, ChargeComet);
    EXPECT_EQ(comet.vx, want[k].vx);
    EXPECT_EQ(comet.vy, want[k].vy);
    EXPECT_EQ(comet.x, want[k].x);
    EXPECT_EQ(comet.y, want[k].y);
    EXPECT_EQ(comet.phase, k + 1);
    const auto laid = BulletsRunning(CometTrail);
    ASSERT_EQ(laid.size(), 1u);
    // The trail takes the position and speed from before the move. On the first call that speed is
    // the one set-up has just given, which the test could not read beforehand.
    if (k == 0) {
      pvx = 8;
      pvy = -4;
    }
    EXPECT_EQ(laid[0]->x, px);
    EXPECT_EQ(laid[0]->y, py);
    EXPECT_EQ(laid[0]->vx, pvx);
    EXPECT_EQ(laid[0]->vy, pvy);
    ClearBullet(*laid[0]);
    px = comet.x;
    py = comet.y;
    pvx = comet.vx;
    pvy = comet.vy;
  }
  EXPECT_EQ(comet.attrs, DrainHazard);
  EXPECT_EQ(comet.damage, 1);
  EXPECT_EQ(comet.halfWidth, 20);
  Call(comet);  // y 740 is more than 40 below the bottom at 684
  EXPECT_EQ(comet.behavior, nullptr);
  EXPECT_EQ(BulletsRunning(CometTrail).size(), 1u) << "the last piece is laid before it goes";
}

TEST_F(Comet, LevelWithThePlayerItHasNoSidewaysSpeedUntilItHomes) {
  Actor& player = PlacePlayer(600, 700);
  Bullet& comet = SpawnComet(600, 300);
  Call(comet);
  EXPECT_EQ(comet.vx, 0);
  EXPECT_EQ(comet.vy, -4);
  player.x = 650;
  Call(comet);
  EXPECT_EQ(comet.vx, 8);
}

// Each component takes two draws, one for the sign and one for the size, 2 or 3. The 1.4 applies
// in the same call, so 2 stays 2 and 3 becomes 4.
TEST_F(Comet, ReleasedAtRestItDrawsARandomSpeed) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    ClearPools();
    Bullet& comet = SpawnComet(512, 384);
    comet.status = Initialized;
    comet.phase = 10;
    SeedRandom(seed);
    int speed[2];
    for (int& s : speed) {
      const bool up = Random() & 1;
      s = up ? 2 + (Random() & 1) : -2 - (Random() & 1);
    }
    EXPECT_EQ(DrawsOfCall(comet, seed), 4);
    EXPECT_EQ(comet.vx, TruncToInt(speed[0] * 1.4));
    EXPECT_EQ(comet.vy, TruncToInt(speed[1] * 1.4));
  }
}

// 3 * 1.4 = 4.2 is cut to 4, 4 to 5, and so on up to 42; then the clamp to 40 gives 56 for good.
// At -2 the product -2.8 is cut back to -2, so that component never grows.
TEST_F(Comet, AfterReleaseEachComponentSettlesAtFiftySix) {
  Bullet& comet = SpawnComet(512, 384);
  comet.status = Initialized;
  comet.phase = 10;
  comet.vx = 3;
  comet.vy = -2;
  std::vector<int> vxs, vys;
  for (int call = 0; call < 12; ++call) {
    // Put back to the centre before the call, or the comet would leave the field before its speed
    // settles.
    comet.x = 512;
    comet.y = 384;
    Call(comet);
    vxs.push_back(comet.vx);
    vys.push_back(comet.vy);
  }
  EXPECT_EQ(vxs, (std::vector<int>{4, 5, 7, 9, 12, 16, 22, 30, 42, 56, 56, 56}));
  EXPECT_EQ(vys, std::vector<int>(12, -2)) << "a component of size 2 keeps its value";
  EXPECT_EQ(comet.phase, 22);
  comet.phase = 200;
  Call(comet);
  EXPECT_EQ(comet.phase, 200) << "the age stays at 200";
}

// The two 64-pixel squares are centred on (442, 286) and (542, 321), where 286 is the boss's 284
// plus half of his speed of 4. The comet flies far from both, so light there can only be the glow.
TEST_F(Comet, OnlyTheGatherersOwnCometLightsTheHandsOnOddAges) {
  for (int lights : {1, 0}) {
    SCOPED_TRACE(lights);
    ClearPools();
    Actor& boss = AwakeBoss(60);
    boss.vx = 4;  // the glows sit vx / 2 lower
    Bullet& comet = SpawnComet(700, 600);
    comet.counter0 = static_cast<std::uint16_t>(lights);
    for (int call = 1; call <= 4; ++call) {
      ClearBackBuffer();
      Call(comet);
      const bool odd = comet.phase % 2 == 1;
      EXPECT_EQ(LitPixels(512 - 102, 284 + 2 - 32, 64, 64) > 0, lights && odd) << call;
      EXPECT_EQ(LitPixels(512 - 2, 284 + 2 + 3, 64, 64) > 0, lights && odd) << call;
    }
  }
  ClearPools();
  Bullet& orphan = SpawnComet(700, 600);
  orphan.counter0 = 1;
  ClearBackBuffer();
  Call(orphan);
  EXPECT_EQ(LitPixels(312, 84, 400, 400), 0) << "no boss, no hands to light";
}

class Trail : public CoatWorld {};

// The width w runs from 20 down to 1. On the first call d = 8 * 20 + 80 = 240 and the red part is
// 133; on the last d is 88, and the piece is still drawn before it is cleared.
TEST_F(Trail, TwentyFramesThinningWithAShrinkingHazardBox) {
  Bullet* piece = SpawnBullet(CometTrail);
  piece->x = 500;
  piece->y = 400;
  piece->vx = 20;
  piece->vy = 0;
  for (int call = 1; call <= 20; ++call) {
    SCOPED_TRACE(call);
    const int w = 21 - call;
    ClearBackBuffer();
    Call(*piece);
    if (call < 20) {
      ASSERT_EQ(piece->behavior, CometTrail);
      EXPECT_EQ(piece->phase, w - 1);
      EXPECT_EQ(piece->halfWidth, TruncToInt(1.5 * w));
      EXPECT_EQ(piece->halfHeight, TruncToInt(1.5 * w));
      EXPECT_EQ(piece->attrs, DrainHazard);
      EXPECT_EQ(piece->damage, 1);
    }
    const int d = 8 * w + 80;
    EXPECT_EQ(BackBufferPixel(490, 400), (static_cast<std::uint32_t>(TruncToInt(d * 0.5555555555555556)) << 16) |
                                       (static_cast<std::uint32_t>(d) << 8) | static_cast<std::uint32_t>(d))
        << "drawn backwards along the comet's velocity";
  }
  EXPECT_EQ(piece->behavior, nullptr);
}

// In full colour the first piece would have red 133 against green 240, a gap of 107. The tolerance
// of 16 leaves room for the nearest palette entry but not for that.
TEST_F(Trail, APaletteDisplayShowsItGrey) {
  gdi::SetDisplayBitsPerPixel(8);
  gdi::Obj previous = gdi::SelectPalette(BackBuffer, GamePalette, false);
  gdi::RealizePalette(BackBuffer);
  Bullet* piece = SpawnBullet(CometTrail);
  piece->x = 500;
  piece->y = 400;
  piece->vx = 20;
  ClearBackBuffer();
  Call(*piece);
  const std::uint32_t p = BackBufferPixel(490, 400);
  // The old palette goes back before the checks, so a failing check cannot leave GamePalette
  // selected.
  gdi::SelectPalette(BackBuffer, previous, false);
  const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 255), b = static_cast<int>(p & 255);
  EXPECT_NE(p, 0u);
  EXPECT_LE(std::abs(r - g), 16) << "grey, not cyan: red as strong as green";
  EXPECT_LE(std::abs(g - b), 16);
}

}  // namespace
