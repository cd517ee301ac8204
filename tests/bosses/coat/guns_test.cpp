/*
 * Steps the bubble, the gun it turns into and the gun's tracer one call at a time and checks
 * position, counters, drawing and random draws after each step. A fixture spawns the record
 * straight into the shared pools, and the tests pass a seed wherever the draws matter. The bubble
 * counts up to its gun, the gun grows, aims, fires and recoils, and the tracer flies to the edge.
 * BossFlags and BossScratchB are the state they share with the boss, so tests set them first and
 * check how each record leaves them.
 */
#include <vector>

#include "bosses/coat/coat.h"
#include "coat_world.h"
#include "effects/effects.h"

namespace {

class Bubble : public CoatWorld {
 protected:
  // The start position only matters when no living boss exists. Otherwise each call moves the
  // bubble to 5 left of and 30 above the boss, for example to (507, 254) when he is at (512, 284).
  Actor& SpawnBubble(int x = 512, int y = 234) {
    Actor* a = SpawnActor(CommandBubble);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    return *a;
  }

  // The bubble's picture and text as drawn alone on a black back buffer.
  std::vector<std::uint32_t> DrawnAlone(Actor& bubble) {
    // The call draws into the shared back buffer, so it has to be cleared first or the previous
    // frame would be part of the result. The seed is fixed at 3, so two pictures can differ only
    // through the bubble's own state.
    ClearBackBuffer();
    Call(bubble, 3);
    return BackBufferPixels();
  }
};

// Nine growing calls leave counter1 at 0, and calls 10 to 25 count text frames 1 to 16. Call 26 is
// the seventeenth text frame and the one that replaces the bubble.
TEST_F(Bubble, GrowsNineFramesShowsTextSeventeenAndSummonsTheGunOnTheTwentySixth) {
  Actor& boss = AwakeBoss();
  Actor& bubble = SpawnBubble();
  BossFlags = 1;
  BossScratchB = 1;
  for (int call = 1; call <= 25; ++call) {
    SCOPED_TRACE(call);
    boss.y = 284 + call;  // the boss bobs; the bubble keeps to his head
    // No random number may be drawn before the last call; the seed changes with each call so that
    // the result does not hang on one sequence.
    EXPECT_EQ(DrawsOfCall(bubble, 60u + static_cast<std::uint32_t>(call)), 0);
    ASSERT_EQ(bubble.behavior, CommandBubble);
    EXPECT_EQ(bubble.x, 507);
    EXPECT_EQ(bubble.y, 254 + call);
    EXPECT_EQ(bubble.counter1, call <= 9 ? 0 : call - 9) << "text frames so far";
    EXPECT_EQ(bubble.scaleX >= 1.0, call >= 10);
    EXPECT_EQ(BossFlags, 1);
  }
  EXPECT_LT(bubble.scaleX, 1.1) << "the tenth step lands just below 1.1";

  const int slot = static_cast<int>(&bubble - ActorPool);
  const std::uint32_t seed = 4242;
  // Replays the generator from the same seed the call will get. The order of the four draws is
  // part of what is tested: side, distance across, half, distance down. The masks give offsets of
  // 0 to 127 and 0 to 255 around (512, 384).
  SeedRandom(seed);
  const bool right = Random() & 1;
  const int across = Random() & 127;
  const bool below = Random() & 1;
  const int down = Random() & 255;
  EXPECT_EQ(DrawsOfCall(bubble, seed), 4);
  EXPECT_EQ(BossFlags, 0);
  EXPECT_EQ(BossScratchB, 1) << "the gun that comes was counted when the bubble was spawned";
  EXPECT_TRUE(ActorsRunning(CommandBubble).empty());
  const auto guns = ActorsRunning(SummonedGun);
  ASSERT_EQ(guns.size(), 1u);
  EXPECT_EQ(guns[0] - ActorPool, slot) << "the first free slot is the bubble's own";
  EXPECT_EQ(guns[0]->x, right ? 512 + across : 512 - across);
  EXPECT_EQ(guns[0]->y, below ? 384 + down : 384 - down);
  // The gun has not run yet: its own first call does the setup.
  EXPECT_EQ(guns[0]->status & Initialized, 0);
}

TEST_F(Bubble, FirstCharacterAloneForFourFramesThenBoth) {
  AwakeBoss();
  Actor& bubble = SpawnBubble();
  // Eleven calls leave the bubble at text frame 2, so the four pictures that follow show text
  // frames 3, 4, 5 and 6. The scale has settled by then, and only the text can change between
  // them.
  for (int call = 1; call <= 11; ++call) Call(bubble);
  const auto twelfth = DrawnAlone(bubble);
  const auto thirteenth = DrawnAlone(bubble);
  const auto fourteenth = DrawnAlone(bubble);
  const auto fifteenth = DrawnAlone(bubble);
  EXPECT_EQ(twelfth, thirteenth);
  EXPECT_NE(thirteenth, fourteenth) << "the second character comes on the fifth text frame";
  EXPECT_EQ(fourteenth, fifteenth);

  // The text is black on the bright bubble: the second character only darkens pixels, right of
  // the first one, which starts 24 left of the bubble's centre.
  int darkened = 0;
  for (int y = bubble.y; y < bubble.y + 32; ++y) {
    for (int x = bubble.x - 12; x < bubble.x + 24; ++x) {
      const auto i = static_cast<std::size_t>(y) * width_ + x;
      if (thirteenth[i] == fourteenth[i]) continue;
      // Compares the three colour channels one by one, because a packed pixel value can be smaller
      // while one of its channels is brighter.
      for (int shift : {0, 8, 16}) {
        EXPECT_LE((fourteenth[i] >> shift) & 255, (thirteenth[i] >> shift) & 255) << x << "," << y;
      }
      ++darkened;
    }
  }
  EXPECT_GT(darkened, 10);
}

// With only a dying record in the pool the bubble has nobody to follow and must not move to the
// dying one, which is put at a different place to show that. The count of 26 calls to the gun goes
// on unchanged.
TEST_F(Bubble, AfterTheBossHasDiedItStaysWhereItWas) {
  Actor& bubble = SpawnBubble(300, 200);
  Actor* dying = SpawnActor(CoatBossDying);
  dying->x = 512;
  dying->y = 284;
  dying->counter1 = 1;
  for (int call = 1; call <= 25; ++call) Call(bubble);
  EXPECT_EQ(bubble.x, 300);
  EXPECT_EQ(bubble.y, 200);
  Call(bubble);
  EXPECT_EQ(ActorsRunning(SummonedGun).size(), 1u) << "the order still stands";
}

TEST_F(Bubble, TheGunFindsASlotEvenInAFullPool) {
  AwakeBoss();
  Actor& bubble = SpawnBubble();
  // Every other slot is taken after the bubble has its own, so the gun can only come if the bubble
  // gives up its slot before spawning. The reference then names the gun, which the checks below
  // rely on.
  FillActors();
  BossFlags = 1;
  for (int call = 1; call <= 26; ++call) Call(bubble);
  EXPECT_EQ(bubble.behavior, SummonedGun);
  EXPECT_EQ(BossFlags, 0);
}

TEST_F(Bubble, EveryFrameReleasesItsFont) {
  AwakeBoss();
  Actor& bubble = SpawnBubble();
  // Counted before the first call, so an object kept from any of the 25 calls, growing or showing
  // text, would show up as a difference.
  const int live = gdi::LiveObjectCount();
  for (int call = 1; call <= 25; ++call) {
    Call(bubble);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
}

class Gun : public CoatWorld {
 protected:
  Actor& SpawnGun(int x, int y) {
    Actor* a = SpawnActor(SummonedGun);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    return *a;
  }

  // A gun past its materialisation, as its 90th call leaves it.
  Actor& ArmedGun(int x, int y) {
    // Sets by hand what 90 calls would have built up, so tests can start with an armed gun that
    // has not moved or fired. The firing count in phase and the bob index in counter2 start at 0.
    Actor& gun = SpawnGun(x, y);
    gun.status = Initialized;
    gun.halfWidth = gun.halfHeight = 20;
    gun.hp = 8;
    gun.scaleX = 1.0;
    gun.attrs = HomingTarget;
    return gun;
  }
};

TEST_F(Gun, MaterialisesOnItsNinetiethCallAndOnlyThenTakesHits) {
  PlacePlayer(512, 684);
  AwakeBoss();
  Actor& gun = SpawnGun(512, 400);
  Actor& shot = PlaceShot(512, 400, 100);
  // The shot is made larger than the gun's bob, so that it overlaps on every call and a missing
  // hit can only mean that the gun does not take hits yet.
  shot.halfWidth = shot.halfHeight = 40;
  for (int call = 1; call <= 89; ++call) {
    SCOPED_TRACE(call);
    Call(gun, 10u + static_cast<std::uint32_t>(call));
    EXPECT_LT(gun.scaleX, 1.0);
    EXPECT_EQ(gun.attrs & HomingTarget, 0) << "homing shots pass it by";
    EXPECT_EQ(gun.hp, 8);
    EXPECT_EQ(shot.tag, 100) << "shots pass through";
    EXPECT_EQ(gun.x, 512);
    EXPECT_EQ(gun.y, 400) << "the bob is undone at the end of each call";
  }
  Call(gun);
  EXPECT_EQ(gun.scaleX, 1.0);
  EXPECT_TRUE(gun.attrs & HomingTarget);
  EXPECT_EQ(gun.hp, 7);
  // A hit costs the gun one hit point and the shot 10 of its tag, so the shot survives and could
  // hit again on later calls.
  EXPECT_EQ(shot.tag, 90);
  EXPECT_EQ(Score, 60);
  Call(gun);
  EXPECT_EQ(gun.scaleX, 1.0) << "stays exactly 1 after it";
  EXPECT_EQ(gun.attrs & (ContactHazard | ShotHazard | ShotHazardOnce | DrainHazard), 0);
}

// The aim vector is 20 long and cut to whole numbers, and the heading is the aim angle plus 180.
// For the player at (812, 700) the angle is 45 degrees, giving 14.1 cut to 14 on both axes and a
// heading of 225.
TEST_F(Gun, AimsAtThePlayerAndHeadsAwayFromHim) {
  struct Case {
    int playerX, playerY;
    int vx, vy, heading;
  };
  // The degree factors are not exact inverses: the aim overshoots by 0.05 %, so straight down
  // is just past 90 degrees and straight left just past 180, whose heading is then 360.
  for (const Case& c : {Case{512, 684, 0, 19, 270}, Case{812, 400, 20, 0, 180},
                        Case{212, 400, -19, 0, 360}, Case{812, 700, 14, 14, 225}}) {
    SCOPED_TRACE(c.heading);
    // Removes the gun and player of the previous case, so that each aim is worked out against one
    // player only.
    ClearPools();
    PlacePlayer(c.playerX, c.playerY);
    Actor& gun = ArmedGun(512, 400);
    Call(gun);
    EXPECT_EQ(gun.vx, c.vx);
    EXPECT_EQ(gun.vy, c.vy);
    EXPECT_EQ(gun.counter0, c.heading);
  }
}

TEST_F(Gun, FiresEveryFourthArmedFrameFromTheMuzzleAndRecoils) {
  PlacePlayer(512, 684);
  Actor& gun = ArmedGun(512, 400);
  int y = 400;
  std::vector<int> firing;
  for (int call = 1; call <= 16; ++call) {
    SCOPED_TRACE(call);
    // Read before the call, since the call moves counter2 on and the muzzle position depends on
    // the bob used during it.
    const int bob = 2 * BobTable[gun.counter2];
    Call(gun);
    const auto tracers = BulletsRunning(GunTracer);
    if (!tracers.empty()) {
      firing.push_back(call);
      ASSERT_EQ(tracers.size(), 1u);
      // Heading 270: the muzzle at 85 degrees, 58 pixels out from the bobbing pivot.
      EXPECT_EQ(tracers[0]->x, 512 + 5);
      EXPECT_EQ(tracers[0]->y, y + bob + 57);
      EXPECT_EQ(tracers[0]->vx, 0);
      EXPECT_EQ(tracers[0]->vy, 14);
      y -= 9;  // half the aim vector (0, 19), away from the player
      // Without this the old tracer would still be in the pool and the next call would count as
      // firing too.
      ClearBullet(*tracers[0]);
    }
    EXPECT_EQ(gun.x, 512);
    EXPECT_EQ(gun.y, y);
  }
  EXPECT_EQ(firing, (std::vector<int>{4, 8, 12, 16}));
}

TEST_F(Gun, RecoilsEvenWhenTheTracerFindsNoSlot) {
  PlacePlayer(512, 684);
  Actor& gun = ArmedGun(512, 400);
  // Three armed frames have passed, so the next call is the firing one.
  gun.phase = 3;
  FillBullets();
  Call(gun);
  // The recoil of 19 / 2 = 9 takes the gun from 400 to 391, and the firing count starts again
  // although no tracer was made.
  EXPECT_EQ(gun.y, 391);
  EXPECT_EQ(gun.phase, 0);
}

TEST_F(Gun, TetherOnlyOnEvenBobFramesWhileMaterialising) {
  PlacePlayer(512, 684);
  AwakeBoss();
  Actor& gun = SpawnGun(600, 500);
  const int live = gdi::LiveObjectCount();
  for (int call = 1; call <= 100; ++call) {
    SCOPED_TRACE(call);
    // The index decides before the call whether this frame draws a tether, and the call then moves
    // it on.
    const bool even = gun.counter2 % 2 == 0;
    const int draws = DrawsOfCall(gun, 500u + static_cast<std::uint32_t>(call));
    // Three bolts of twelve draws each: two per leg length, two for the first angle, one for each
    // later bend.
    EXPECT_EQ(draws, call < 90 && even ? 36 : 0);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
    for (Bullet& b : BulletPool) ClearBullet(b);
  }
}

TEST_F(Gun, TetherIsDrawnBetweenTheGunAndTheBossHand) {
  // The boss is at (512, 284), so the hand is 80 to his left. The 9 by 9 block checked below is
  // centred on it, well away from the gun at (400, 500).
  AwakeBoss();
  Actor& gun = SpawnGun(400, 500);
  // As the frame does around the behaviours: the pens name palette entries.
  const gdi::Obj previous = gdi::SelectPalette(BackBuffer, GamePalette, false);
  gdi::RealizePalette(BackBuffer);
  ClearBackBuffer();
  Call(gun, 9);
  // The boss's hand is at (432, 284); every bolt ends there.
  EXPECT_GT(LitPixels(428, 280, 9, 9), 0);
  ClearBackBuffer();
  // The seed is the same as before, so the missing light at the hand comes from the bob frame and
  // not from other bolts.
  Call(gun, 9);
  EXPECT_EQ(LitPixels(428, 280, 9, 9), 0) << "odd bob frame: no tether";
  // The old palette goes back into the device context, so that later tests find it as it was.
  gdi::SelectPalette(BackBuffer, previous, false);
}

TEST_F(Gun, WithoutALivingBossTheMaterialisingGunHasNoTether) {
  Actor* dying = SpawnActor(CoatBossDying);
  dying->x = 512;
  dying->y = 284;
  Actor& gun = SpawnGun(600, 500);
  for (int call = 1; call <= 10; ++call) EXPECT_EQ(DrawsOfCall(gun, 31), 0);
}

// The limits are strict: 312 - 40 = 272 still stays and 271 leaves. One call is enough and cannot
// shift the gun by recoil, since the first shot comes on the fourth.
TEST_F(Gun, LeavesFortyPixelsPastAnyEdgeAndIsNoLongerCounted) {
  struct Case {
    int x, y;
    bool leaves;
  };
  // Playfield x 312..712, y 84..684.
  for (const Case& c : {Case{271, 400, true}, Case{272, 400, false}, Case{753, 400, true},
                        Case{752, 400, false}, Case{512, 43, true}, Case{512, 44, false},
                        Case{512, 725, true}, Case{512, 724, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ClearPools();
    PlacePlayer(512, 684);
    BossScratchB = 2;
    Actor& gun = ArmedGun(c.x, c.y);
    Call(gun);
    EXPECT_EQ(gun.behavior == nullptr, c.leaves);
    EXPECT_EQ(BossScratchB, c.leaves ? 1 : 2);
  }
}

TEST_F(Gun, ANearTopGunIsPushedOutByItsOwnRecoil) {
  PlacePlayer(512, 684);
  BossScratchB = 3;
  Actor& gun = ArmedGun(512, 60);
  int calls = 0;
  // The shots on calls 4 and 8 move it from 60 to 51 and then 42. The edge is checked again on the
  // following call, so the ninth removes it. The limit of 50 only keeps a failing test from
  // running on.
  while (gun.behavior == SummonedGun && calls < 50) {
    Call(gun);
    ++calls;
  }
  EXPECT_EQ(calls, 9) << "two shots take it from 60 to 42, beyond 44";
  EXPECT_EQ(BossScratchB, 2);
}

TEST_F(Gun, ShotDownAfterEightHitsForTheChainedReward) {
  ChainLevel = 3;
  ShotGauge = 30;
  BossScratchB = 1;
  Actor& gun = ArmedGun(512, 400);
  // Six of the eight hits count as already taken, so two shots finish it and the third must stay
  // untouched with its tag of 20.
  gun.hp = 2;
  const int bob = 2 * BobTable[0];
  PlaceShot(512, 400, 20);
  PlaceShot(512, 400, 20);
  Actor& third = PlaceShot(512, 400, 20);
  Call(gun);
  EXPECT_EQ(gun.behavior, nullptr);
  EXPECT_EQ(BossScratchB, 0);
  // Both hits score 60 each, and the reward of 2000 is multiplied by the chain level plus one: 120
  // + 8000 = 8120.
  EXPECT_EQ(Score, 2 * 60 + 2000 * 4);
  EXPECT_EQ(ShotGauge, 30);
  EXPECT_EQ(ShotGaugeRemainder, 4) << "four tenths of a gauge point";
  EXPECT_EQ(third.tag, 20);
  const auto popups = ActorsRunning(ScorePopup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->param, 2000);
  EXPECT_EQ(popups[0]->phase, 3);
  EXPECT_EQ(popups[0]->x, 512);
  // The popup appears at the bobbing position, not at the resting one.
  EXPECT_EQ(popups[0]->y, 400 + bob);
  EXPECT_EQ(ActorsRunning(FlareSmall).size(), 1u);
  EXPECT_TRUE(BulletsRunning(GunTracer).empty());
}

TEST_F(Gun, OutlivesTheBossAndStillLowersTheCountAfterHisDeathReset) {
  PlacePlayer(512, 684);
  Actor* dying = SpawnActor(CoatBossDying);
  dying->x = 512;
  dying->y = 284;
  BossScratchB = 0;  // the death reset it
  Actor& gun = ArmedGun(512, 400);
  for (int call = 1; call <= 4; ++call) Call(gun);
  EXPECT_EQ(BulletsRunning(GunTracer).size(), 1u) << "it fights on";
  gun.hp = 1;
  // Placed at the gun's current position, since firing on the fourth call has already pushed it
  // back.
  PlaceShot(gun.x, gun.y, 20);
  Call(gun);
  EXPECT_EQ(gun.behavior, nullptr);
  // Leaving takes one off the count whatever it holds, so 0 becomes -1 here.
  EXPECT_EQ(BossScratchB, -1);
}

TEST_F(Gun, EveryFrameReleasesItsPensAndBrushes) {
  PlacePlayer(512, 684);
  Actor& gun = ArmedGun(512, 400);
  const int live = gdi::LiveObjectCount();
  // Twelve calls include three firing frames as well as the plain ones between them.
  for (int call = 1; call <= 12; ++call) {
    Call(gun);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
}

class Tracer : public CoatWorld {};

TEST_F(Tracer, IsADrainHazardThatFliesUntilTenPastTheEdge) {
  Bullet* b = SpawnBullet(GunTracer);
  b->x = 700;
  b->y = 400;
  b->vx = 15;
  b->vy = 0;
  // A different bit is set beforehand, to tell assigning the attributes from merely adding to
  // them.
  b->attrs = ShotHazard;
  ClearBackBuffer();
  Call(*b);
  EXPECT_EQ(b->attrs, DrainHazard) << "exactly the drain bit";
  EXPECT_EQ(b->damage, 1);
  EXPECT_EQ(b->halfWidth, 10);
  EXPECT_EQ(b->halfHeight, 10);
  EXPECT_EQ(b->x, 715);
  // Sampled halfway along the step from 700 to 715, so the streak has to be drawn over the
  // distance flown.
  EXPECT_EQ(BackBufferPixel(707, 400), 0x32C8C8u) << "even age: the darker cyan";
  ClearBackBuffer();
  Call(*b);
  EXPECT_EQ(b->x, 730) << "715 is within 10 of the edge at 712";
  EXPECT_EQ(BackBufferPixel(722, 400), 0x96FAFAu) << "odd age: the pale cyan";
  Call(*b);
  // The call starts at 730, past 712 + 10 = 722, and removes the tracer.
  EXPECT_EQ(b->behavior, nullptr);
}

}  // namespace
