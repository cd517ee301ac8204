/*
 * Calls the coat boss's behaviour frame by frame, without a game loop, and checks what it leaves
 * in the pools, the globals and its own fields: first the living boss, then its death. Most tests
 * start from AwakeBoss, which runs the set-up call and puts the wings at rest, then set hp, vx or
 * BossFlags to reach one branch. The seed given to a call fixes its random draws, so a test can
 * force an attack, rule one out, or replay the draws to predict the result. Pools and Boss globals
 * outlive a call, so tests that loop over cases reset them in between.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "bosses/coat/coat.h"
#include "coat_world.h"
#include "effects/bullets.h"
#include "effects/effects.h"

namespace {

class CoatBody : public CoatWorld {};

// DrawsOfCall makes a call itself, so with the loop the boss is called 21 times, on a seed that
// would start an attack if it were awake. The shot lies right on the body and keeps its tag of 20,
// so the hit scan is skipped too.
TEST_F(CoatBody, DormantBossIsInvisibleMotionlessUnhittableAndDrawsNothing) {
  BossEntered = 0;
  Actor& boss = SpawnBoss();
  Actor& shot = PlaceShot(boss.x, boss.y, 20);
  ClearBackBuffer();
  const auto before = BackBufferPixels();
  EXPECT_EQ(DrawsOfCall(boss, AttackSeed()), 0);
  for (int i = 0; i < 20; ++i) Call(boss, AttackSeed());

  EXPECT_EQ(boss.x, 512);
  EXPECT_EQ(boss.y, 234) << "it waits at the spawn post, not at its own";
  EXPECT_EQ(boss.status & Initialized, 0);
  EXPECT_EQ(boss.attrs & HomingTarget, 0);
  EXPECT_EQ(boss.hp, 120);
  EXPECT_EQ(shot.tag, 20);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(BossFlags, 0);
  EXPECT_TRUE(ActorsRunning(CommandBubble).empty());
  EXPECT_EQ(BackBufferPixels(), before);
}

// SpawnBoss leaves y at 234; the first call moves it to 284 and sets the size. The spread is
// already -3 because set-up gives it 1 and the same call, with the wing angle at 0, takes off 4.
TEST_F(CoatBody, SetupMovesToItsOwnPostAndCarriesNoHazard) {
  Actor& boss = SpawnBoss();
  Call(boss, NoAttackSeed());
  EXPECT_TRUE(boss.status & Initialized);
  EXPECT_EQ(boss.x, 512);
  EXPECT_EQ(boss.y, 284) << "100 above the centre; the first beat step is still 0";
  EXPECT_EQ(boss.halfWidth, 60);
  EXPECT_EQ(boss.halfHeight, 80);
  EXPECT_EQ(boss.hp, 120);
  EXPECT_EQ(boss.attrs, HomingTarget) << "touching the body costs the player nothing";
  EXPECT_EQ(boss.vx, 1);
  EXPECT_EQ(boss.counter0, 0);
  EXPECT_DOUBLE_EQ(boss.scaleX, -3.0) << "the spread starts at 1 and closes with the wings down";
}

// From rest, a call adds the old speed to the angle and then steps the speed by 1. The speeds
// added are 0, 1 up to 10, 10 again, then 9 down to 1, so the angle peaks at 55 + 55 = 110 and the
// negative half returns it to 0. The height fits steps of half the speed, truncated:
// 0+0+1+1+2+2+3+3+4+4+5 = 25 while speeding up and 25 while slowing, hence 284 to 334.
TEST_F(CoatBody, WingBeatTakesFortyTwoFramesAndLiftsTheBodyUpToFiftyPixels) {
  Actor& boss = AwakeBoss();
  std::vector<int> drawnAngle, ys, speeds;
  for (int call = 0; call < 126; ++call) {
    drawnAngle.push_back(boss.counter0);
    Call(boss, NoAttackSeed());
    ys.push_back(boss.y);
    speeds.push_back(boss.vx);
  }
  EXPECT_EQ(std::vector<int>(drawnAngle.begin(), drawnAngle.begin() + 6),
            (std::vector<int>{0, 0, 1, 3, 6, 10}));
  EXPECT_EQ(*std::max_element(drawnAngle.begin(), drawnAngle.end()), 110);
  EXPECT_EQ(*std::min_element(drawnAngle.begin(), drawnAngle.end()), 0);
  EXPECT_EQ(*std::max_element(speeds.begin(), speeds.end()), 10);
  EXPECT_EQ(*std::min_element(speeds.begin(), speeds.end()), -10);
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 284);
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 334);
  // 126 calls are three beats, so 84 frames have a partner 42 calls later. A drift of a single
  // pixel per beat would show up here.
  for (std::size_t k = 0; k + 42 < drawnAngle.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(drawnAngle[k + 42], drawnAngle[k]) << "a beat is 42 frames";
    EXPECT_EQ(ys[k + 42], ys[k]) << "back to the same height every beat";
    if (k > 0) {
      EXPECT_LE(std::abs(ys[k] - ys[k - 1]), 5);
    }
  }
  // One beat of speeds: 1 to 10, 10 again, down to -10, -10 again, back up to 0, which is 10 + 1 +
  // 20 + 1 + 10 = 42 calls.
  const auto tens = std::count(speeds.begin(), speeds.begin() + 42, 10);
  const auto minusTens = std::count(speeds.begin(), speeds.begin() + 42, -10);
  EXPECT_EQ(tens, 2) << "the speed rests a frame at each end";
  EXPECT_EQ(minusTens, 2);
}

// Above 30 degrees a call adds 2, even from 40 up. At 30 or below a positive spread loses 4 at
// once, which may carry it past zero (1 becomes -3), while a spread of 0 or less is left alone.
// Angles 30 and 31 pin the threshold.
TEST_F(CoatBody, SpreadOpensWhileTheWingsAreUpAndSnapsBack) {
  struct Case {
    int angle;
    double before, after;
  };
  // At rest the beat step adds nothing this call, so the angle tested is the one set.
  for (const Case& c : {Case{31, 1.0, 3.0}, Case{110, 40.0, 42.0}, Case{30, 1.0, -3.0},
                        Case{0, 9.0, 5.0}, Case{30, 0.0, 0.0}, Case{0, -3.0, -3.0}}) {
    SCOPED_TRACE(c.angle);
    ClearPools();
    Actor& boss = AwakeBoss();
    boss.counter0 = static_cast<std::uint16_t>(c.angle);
    boss.scaleX = c.before;
    Call(boss, NoAttackSeed());
    EXPECT_DOUBLE_EQ(boss.scaleX, c.after);
  }
}

// The first call also steps the speed to 1. Without putting vx and counter1 back, 359 would become
// 360 and wrap, so the second half would not test the largest angle that stays.
TEST_F(CoatBody, WingAngleOfThreeSixtyOrMoreStartsAgainAtZero) {
  Actor& boss = AwakeBoss();
  boss.counter0 = 360;
  Call(boss, NoAttackSeed());
  EXPECT_EQ(boss.counter0, 0);
  boss.counter0 = 359;
  boss.vx = 0;
  boss.counter1 = 0;
  Call(boss, NoAttackSeed());
  EXPECT_EQ(boss.counter0, 359);
}

struct Shot {
  int x, y, vx, vy;
};

// The copies are compared as vectors, so an expected list also fixes the order in which
// BulletsRunning returns the shots.
std::vector<Shot> ShotsOf(const std::vector<Bullet*>& bullets) {
  std::vector<Shot> shots;
  for (const Bullet* b : bullets) shots.push_back({b->x, b->y, b->vx, b->vy});
  return shots;
}

// Comparing vectors of Shot needs this operator, and argument-dependent lookup finds it only
// because it sits in Shot's own namespace.
bool operator==(const Shot& a, const Shot& b) {
  return a.x == b.x && a.y == b.y && a.vx == b.vx && a.vy == b.vy;
}

// GoogleTest picks this up for failure messages; without it a Shot would be printed as raw bytes.
void PrintTo(const Shot& s, std::ostream* os) {
  *os << "(" << s.x << "," << s.y << " v " << s.vx << "," << s.vy << ")";
}

// With c = 0 and s = 1 the long tip is corner 6 at (-18, 133) and the inner tip corner 12 at
// (-7, 67) from the boss's x and y; the right wing mirrors them about x.
TEST_F(CoatBody, RisingBeatFiresOrbsAtThePlayerFromBothLongTips) {
  // The boss is at (512, 284), so the tips are (512 - 18, 284 + 133) = (494, 417) and its mirror
  // (530, 417). The player is 267 below them and only 18 to the side, so the sideways part of the
  // aim is under one pixel a frame and is cut to 0.
  PlacePlayer(512, 684);
  Actor& boss = AwakeBoss(60);
  Call(boss, NoAttackSeed());  // vx 0 -> 1: odd, while rising
  EXPECT_EQ(ShotsOf(BulletsRunning(OrbShot)), (std::vector<Shot>{{494, 417, 0, 7}, {530, 417, 0, 7}}));
  EXPECT_TRUE(BulletsRunning(PelletShot).empty());
}

TEST_F(CoatBody, FallingBeatFansPelletsFromTheInnerTipsAtTheWingAngle) {
  Actor& boss = AwakeBoss(60);
  // A speed of -1 counts as odd as well, since -1 & 1 is 1. The muzzles are 512 - 7 and 512 + 7,
  // at 284 + 67.
  boss.counter1 = 1;  // vx 0 -> -1: odd, while falling
  Call(boss, NoAttackSeed());
  // Angle 0 and -180; the inexact degree factor leaves cos(-180) just short of -1.
  EXPECT_EQ(ShotsOf(BulletsRunning(PelletShot)),
            (std::vector<Shot>{{505, 351, 16, 0}, {519, 351, -15, 0}}));
  EXPECT_TRUE(BulletsRunning(OrbShot).empty());
}

TEST_F(CoatBody, EachWingShotBringsAMuzzleFlowerAndItsDraw) {
  Actor& boss = AwakeBoss(60);
  BossFlags = 1;  // keep attacks out of it
  EXPECT_EQ(DrawsOfCall(boss, 5), 3) << "two flowers, then the attack draw";
  EXPECT_EQ(BulletsRunning(OrbShot).size(), 2u);
  for (Bullet* b : BulletsRunning(OrbShot)) ClearBullet(*b);
  EXPECT_EQ(DrawsOfCall(boss, 5), 1) << "even speed: no shots, only the attack draw";

  ClearPools();
  Actor& again = AwakeBoss(60);
  BossFlags = 1;
  // Two orbs compete for one free slot: the first takes slot 7 and draws for its flower, the
  // second draws nothing, and the attack draw still follows, which makes 2.
  FillBullets();
  ClearBullet(BulletPool[7]);
  EXPECT_EQ(DrawsOfCall(again, 5), 2) << "the orb that found no slot has no flower";
}

// 61 and 60 stand on either side of the switch. A beat passes the odd speeds -9 to 9 once rising
// and once falling, ten each way, so ten calls fire orbs and ten fire pellets.
TEST_F(CoatBody, WingShotsOnlyAtSixtyHitPointsOrFewerOnEveryOddBeatSpeed) {
  for (int hp : {61, 60}) {
    SCOPED_TRACE(hp);
    ClearPools();
    Actor& boss = AwakeBoss(hp);
    BossFlags = 1;
    int orbCalls = 0, pelletCalls = 0, previousShot = -10;
    for (int call = 0; call < 84; ++call) {
      // Read before the call, because the call itself may turn the beat round and change counter1.
      const bool rising = boss.counter1 == 0;
      Call(boss, 1000u + static_cast<std::uint32_t>(call));
      const auto orbs = BulletsRunning(OrbShot).size();
      const auto pellets = BulletsRunning(PelletShot).size();
      // Emptying the pool after the counts means they cover this call alone, and that a full pool
      // can't suppress a shot.
      for (Bullet& b : BulletPool) ClearBullet(b);
      if (call < 42) continue;  // the second beat is a whole one
      SCOPED_TRACE(call);
      const bool odd = (boss.vx & 1) != 0;
      if (hp > 60) {
        EXPECT_EQ(orbs + pellets, 0u);
        continue;
      }
      EXPECT_EQ(orbs, odd && rising ? 2u : 0u);
      EXPECT_EQ(pellets, odd && !rising ? 2u : 0u);
      if (odd) {
        // Between two odd speeds lies an even one, and at a turn the repeated 10 widens the gap to
        // three calls (9, 10, 10, 9).
        EXPECT_GE(call - previousShot, 2) << "never two frames running";
        previousShot = call;
      }
      orbCalls += orbs != 0;
      pelletCalls += pellets != 0;
    }
    EXPECT_EQ(orbCalls, hp > 60 ? 0 : 10);
    EXPECT_EQ(pelletCalls, hp > 60 ? 0 : 10);
  }
}

// The state before the call and what should come of it: flags goes into BossFlags, guns into
// BossScratchB, and bubble or gather names the record expected to appear.
struct AttackCase {
  const char* what;
  int hp;
  std::uint16_t flags;
  std::int16_t guns;
  bool bubble, gather;
};

// Above 60 hit points an attack needs BossFlags at 0 and fewer than three guns; at 60 or below the
// gun count no longer matters, but BossFlags still does.
const AttackCase AttackCases[] = {
    {"guns above sixty", 61, 0, 0, true, false},
    {"a third gun", 120, 0, 2, true, false},
    {"three guns under way", 120, 0, 3, false, false},
    {"an attack in preparation", 120, 1, 0, false, false},
    {"charges at sixty", 60, 0, 0, false, true},
    {"charges whatever the guns", 60, 0, 3, false, true},
    {"a charge in preparation", 1, 1, 0, false, false},
};

TEST_F(CoatBody, SixtyHitPointsSwitchFromGunsToCharges) {
  for (const AttackCase& c : AttackCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Actor& boss = AwakeBoss(c.hp);
    boss.vx = 1;  // the next speed is even: no wing shots
    BossFlags = c.flags;
    BossScratchB = c.guns;
    // The attack draw is made in the blocked cases too, so the count is 1 throughout.
    EXPECT_EQ(DrawsOfCall(boss, AttackSeed()), 1);
    const auto bubbles = ActorsRunning(CommandBubble);
    const auto gathers = BulletsRunning(ChargeGather);
    ASSERT_EQ(bubbles.size(), c.bubble ? 1u : 0u);
    ASSERT_EQ(gathers.size(), c.gather ? 1u : 0u);
    if (c.bubble) {
      EXPECT_EQ(bubbles[0]->x, 512);
      EXPECT_EQ(bubbles[0]->y, boss.y - 50);
    }
    if (c.gather) {
      EXPECT_EQ(gathers[0]->x, 512);
      EXPECT_EQ(gathers[0]->y, boss.y);
    }
    EXPECT_EQ(BossFlags, c.bubble || c.gather ? 1 : c.flags);
    EXPECT_EQ(BossScratchB, c.guns + (c.bubble ? 1 : 0));

    // Same state, but a seed whose first draw does not end in 31: nothing may start, which shows
    // that the draw, and not only the state, decides.
    ClearPools();
    Actor& calm = AwakeBoss(c.hp);
    calm.vx = 1;
    BossFlags = c.flags;
    BossScratchB = c.guns;
    Call(calm, NoAttackSeed());
    EXPECT_TRUE(ActorsRunning(CommandBubble).empty());
    EXPECT_TRUE(BulletsRunning(ChargeGather).empty());
  }
}

// A full pool used to leave BossFlags raised for an attack that never came, and with it the boss
// never attacked again.
TEST_F(CoatBody, AnAttackThatFindsNoSlotLeavesTheNextOneFree) {
  Actor& boss = AwakeBoss(120);
  FillActors();
  boss.vx = 1;
  Call(boss, AttackSeed());
  EXPECT_EQ(BossFlags, 0);
  EXPECT_EQ(BossScratchB, 0) << "no gun is on its way";
  ClearActor(ActorPool[30]);
  // The call before left vx at 2. Setting it back to 1 keeps the next speed even.
  boss.vx = 1;
  Call(boss, AttackSeed());
  EXPECT_EQ(ActorPool[30].behavior, CommandBubble);
  EXPECT_EQ(BossFlags, 1);
  EXPECT_EQ(BossScratchB, 1);

  ClearPools();
  BossFlags = 0;
  BossScratchB = 0;
  Actor& furious = AwakeBoss(60);
  FillBullets();
  furious.vx = 1;
  Call(furious, AttackSeed());
  EXPECT_EQ(BossFlags, 0);
  ClearBullet(BulletPool[50]);
  // This reset matters at 60 hit points: from 2 the speed would go to 3, and a wing orb, fired
  // before the attack, would take the only free slot, 50, from the gatherer.
  furious.vx = 1;
  Call(furious, AttackSeed());
  EXPECT_EQ(BulletPool[50].behavior, ChargeGather);
  EXPECT_EQ(BossFlags, 1);
}

// A hit takes 10 off the shot's tag, whatever it was, and 1 off the boss: 30 becomes 20, 15
// becomes 5, and 5 becomes -5, which also costs that shot its PlayerShot bit. The overlap is
// strict, so the box 60..68 that only meets the edge at 60 does not count.
TEST_F(CoatBody, EachOverlappingShotCostsOneHitAndPaysAFlatSixty) {
  Actor& boss = AwakeBoss();
  ChainLevel = 4;
  Actor& strong = PlaceShot(boss.x - 50, boss.y - 70, 30);
  Actor& weak = PlaceShot(boss.x + 50, boss.y + 70, 5);
  Actor& edge = PlaceShot(boss.x + 63, boss.y, 15);     // box 59..67 meets the boss's 60
  Actor& missing = PlaceShot(boss.x + 64, boss.y, 15);  // only touches
  Call(boss, NoAttackSeed());

  EXPECT_EQ(boss.hp, 117);
  EXPECT_EQ(Score, 180) << "hits are not multiplied by the chain";
  EXPECT_EQ(strong.tag, 20);
  EXPECT_EQ(weak.tag, -5);
  EXPECT_FALSE(weak.attrs & PlayerShot);
  EXPECT_EQ(edge.tag, 5);
  EXPECT_EQ(missing.tag, 15);
  EXPECT_EQ(ActorsRunning(SparkBurst).size(), 3u);
  EXPECT_EQ(ActorsRunning(ShardBurst).size(), 3u);
  EXPECT_EQ(boss.behavior, CoatBoss);
}

// Two hit points and three shots: the second shot kills. With a chain of 2 the score is 2 * 60 +
// 38000 * 3 = 114120, while the gauge gains 7 whatever the chain. The fields get nonzero values
// first, so that clearing them can be seen.
TEST_F(CoatBody, TheKillingShotPaysTheChainedRewardAndStartsTheDeath) {
  for (int chain : {0, 2}) {
    SCOPED_TRACE(chain);
    ClearPools();
    Score = 0;
    ShotGauge = 20;
    ShotGaugeRemainder = 0;
    Actor& boss = AwakeBoss(2);
    boss.vx = 1;
    boss.counter2 = 9;
    boss.param = 4;
    BossFlags = 1;
    BossScratchA = 5;
    BossScratchB = 2;
    ChainLevel = static_cast<std::int16_t>(chain);
    PlaceShot(boss.x, boss.y, 20);
    PlaceShot(boss.x, boss.y, 20);
    Actor& third = PlaceShot(boss.x, boss.y, 20);
    Call(boss, NoAttackSeed());

    EXPECT_EQ(boss.behavior, CoatBossDying);
    EXPECT_EQ(boss.hp, 0);
    EXPECT_EQ(Score, 2 * 60 + 38000 * (chain + 1));
    EXPECT_EQ(ShotGauge, 27);
    EXPECT_EQ(third.tag, 20) << "the scan stops at the kill";
    EXPECT_EQ(BossFlags, 0);
    EXPECT_EQ(BossScratchA, 0);
    EXPECT_EQ(BossScratchB, 0);
    EXPECT_EQ(boss.attrs & HomingTarget, 0);
    EXPECT_EQ(boss.counter1, 0);
    EXPECT_EQ(boss.counter2, 0);
    EXPECT_EQ(boss.param, 0);
    EXPECT_EQ(boss.scaleX, 0.0);
    EXPECT_EQ(boss.scaleY, 0.0);
    const auto popups = ActorsRunning(ScorePopup);
    ASSERT_EQ(popups.size(), 1u);
    // The popup carries the plain reward and the chain separately, not their product.
    EXPECT_EQ(popups[0]->param, 38000);
    EXPECT_EQ(popups[0]->phase, chain);
    EXPECT_EQ(popups[0]->x, boss.x);
    EXPECT_EQ(popups[0]->y, boss.y);
    const auto flares = ActorsRunning(FlareMedium);
    ASSERT_EQ(flares.size(), 1u);
    EXPECT_EQ(flares[0]->x, boss.x);
    EXPECT_EQ(flares[0]->y, boss.y);
  }
}

class CoatDying : public CoatWorld {
 protected:
  // Kills a boss of one hit point with one shot, then clears the other actors, so that later
  // counts see only what the dying behaviour spawns. The living boss's last call has already
  // switched the behaviour, so the next call is the first dying frame.
  Actor& DeadBoss() {
    Actor& boss = AwakeBoss(1);
    PlaceShot(boss.x, boss.y, 20);
    Call(boss, NoAttackSeed());
    EXPECT_EQ(boss.behavior, CoatBossDying);
    for (Actor& a : ActorPool)
      if (&a != &boss) ClearActor(a);
    return boss;
  }
};

TEST_F(CoatDying, FlaresForThirtySixFramesThenMelts) {
  Actor& boss = DeadBoss();
  const int x = boss.x, y = boss.y;
  int medium = 0;
  for (int call = 1; call <= 36; ++call) {
    SCOPED_TRACE(call);
    const std::uint32_t seed = 300u + static_cast<std::uint32_t>(call);
    // Replays the two draws from the same seed to predict the flare's offset. They are made on
    // frames without a flare as well, so the draw count stays at 2.
    SeedRandom(seed);
    const int dx = JitterTable[Random() & 15];
    const int dy = JitterTable[Random() & 15];
    const int stepDraws = DrawsOfCall(boss, seed);
    EXPECT_EQ(stepDraws, 2);
    const auto flares = ActorsRunning(FlareMedium);
    if (call % 2 == 0) {
      ASSERT_EQ(flares.size(), 1u) << "on odd frame counts";
      EXPECT_EQ(flares[0]->x, x + 4 * dx);
      EXPECT_EQ(flares[0]->y, y + 4 * dy);
      ++medium;
    } else {
      EXPECT_TRUE(flares.empty());
    }
    for (Actor* f : flares) ClearActor(*f);
    EXPECT_EQ(ActorsRunning(FlareBig).size(), call == 36 ? 1u : 0u);
    EXPECT_EQ(boss.counter1, call == 36 ? 1 : 0);
    EXPECT_TRUE(BulletsRunning(SparkShot).empty());
  }
  EXPECT_EQ(medium, 18);
  EXPECT_EQ(boss.x, x);
  EXPECT_EQ(boss.y, y);
}

// The spread climbs to 4 in 20 calls, then loses 0.06 a call down to a floor of -1, reached on
// call 104. The sag is 0.29 after 29 calls, then grows by a tenth for 70 calls to about 229 and
// stays there.
TEST_F(CoatDying, MeltingSpreadsSagsShedsSparksAndNeverEnds) {
  Actor& boss = DeadBoss();
  for (int call = 0; call < 36; ++call) Call(boss, 11);
  for (Actor& a : ActorPool)
    if (&a != &boss) ClearActor(a);
  ASSERT_EQ(boss.counter1, 1);

  for (int call = 1; call <= 400; ++call) {
    SCOPED_TRACE(call);
    // Both are read before the call, since the spark is placed with the old spread and sag.
    const double spread = boss.scaleX;
    const double sag = boss.scaleY;
    const std::uint32_t seed = 900u + static_cast<std::uint32_t>(call);
    SeedRandom(seed);
    const bool left = Random() & 1;
    // Once the spread is negative the reach is negative too, so a spark drawn for the left lands
    // on the right.
    const int reach = TruncToInt((Random() & 31) * spread * 2);
    const bool below = Random() & 1;
    const int depth = Random() & 63;
    const int drop = TruncToInt((70 * 70 / 50) * sag);
    Call(boss, seed);
    const auto sparks = BulletsRunning(SparkShot);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->x, left ? boss.x - reach : boss.x + reach);
    EXPECT_EQ(sparks[0]->y, below ? boss.y + drop + depth : boss.y + drop - depth);
    EXPECT_GE(sparks[0]->vy, -11);
    EXPECT_LE(sparks[0]->vy, -4);
    EXPECT_LE(std::abs(sparks[0]->vx), 3);
    ClearBullet(*sparks[0]);
    EXPECT_EQ(boss.behavior, CoatBossDying) << "only the round change ends it";
    if (call == 20) {
      EXPECT_NEAR(boss.scaleX, 4.0, 1e-9);
    }
    if (call == 29) {
      EXPECT_NEAR(boss.scaleY, 0.29, 1e-9);
    }
    if (call == 99) {
      EXPECT_NEAR(boss.scaleY, 0.29 * std::pow(1.1, 70), 1e-6);
    }
    if (call > 99) {
      EXPECT_EQ(boss.scaleY, sag) << "the sag stops growing";
    }
    if (call > 20) {
      // Exact equality holds here because one subtraction is repeated on the same value; the sums
      // checked earlier need a tolerance for their accumulated rounding.
      EXPECT_EQ(boss.scaleX, std::max(-1.0, spread - 0.06));
    }
  }
  EXPECT_EQ(boss.scaleX, -1.0);
  EXPECT_EQ(boss.param, 400);
}

// A full pool costs the spark and its draws, but param still advances, so the melt keeps its
// timing.
TEST_F(CoatDying, MeltingSparkThatFindsNoSlotDrawsNothing) {
  Actor& boss = DeadBoss();
  for (int call = 0; call < 36; ++call) Call(boss, 11);
  FillBullets();
  EXPECT_EQ(DrawsOfCall(boss, 5), 0);
  EXPECT_EQ(boss.param, 1);
}

// 80 calls cover the 36 flare frames and 44 of melting. An object kept past its call would add up
// frame after frame.
TEST_F(CoatDying, EveryFrameReleasesWhatItDraws) {
  Actor& boss = DeadBoss();
  const int live = gdi::LiveObjectCount();
  for (int call = 0; call < 80; ++call) {
    Call(boss, 40u + static_cast<std::uint32_t>(call));
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
}

// 50 calls are more than a full beat, and at 60 hit points they include frames with wing shots.
TEST_F(CoatBody, EveryFrameReleasesWhatItDraws) {
  PlacePlayer(512, 600);
  Actor& boss = AwakeBoss(60);
  const int live = gdi::LiveObjectCount();
  for (int call = 0; call < 50; ++call) {
    Call(boss, 40u + static_cast<std::uint32_t>(call));
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
}

}  // namespace
