/*
 * Exercises the torso boss from dormancy through drifting, taking hits and dying, and then its
 * drawing. Most tests call the behaviour directly with a chosen frame parity and random seed,
 * which makes its random draws repeatable; the drawing tests run whole frames or call DrawTorso.
 * The boss shares global state with its attacks and the player: BossEntered wakes it, BossFlags
 * switches it from drifting to shuddering and lights the hand glows, and Score, ChainLevel and
 * ShotGauge take part in the reward. Tests therefore set these globals before each call they
 * depend on.
 */
#include <algorithm>
#include <cstdlib>
#include <set>

#include "bosses/torso/parts.h"
#include "effects/bullets.h"
#include "effects/effects.h"
#include "torso_world.h"

namespace {

class TorsoBody : public TorsoWorld {};

TEST_F(TorsoBody, DormantBossIsInvisibleMotionlessAndUnhittable) {
  BossEntered = 0;
  Actor& boss = SpawnBoss();
  // Speeds and a counter past 10 are planted so that an awake boss would move and draw new speeds
  // at once. Nothing changing over 30 calls, on both parities, shows that dormancy stops the work
  // before any of that.
  boss.vx = 5;
  boss.vy = -3;
  boss.counter1 = 20;
  Actor& shot = PlaceShot(boss.x, boss.y, 20);
  const auto before = BackBufferPixels();
  for (int i = 0; i < 30; ++i) CallBoss(boss, i & 1, 123);

  EXPECT_EQ(boss.x, 512);
  EXPECT_EQ(boss.y, 192);
  EXPECT_EQ(boss.status & Initialized, 0);
  EXPECT_EQ(boss.attrs & HomingTarget, 0) << "homing shots must ignore a dormant boss";
  EXPECT_EQ(boss.hp, 40);
  EXPECT_EQ(shot.tag, 20);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(BackBufferPixels(), before);
  // The first number after seed 123 must still be the next one once the boss has been called; a
  // single draw inside the call would shift it.
  SeedRandom(123);
  const int expected = Random();
  SeedRandom(123);
  CallBoss(boss, 0, 123);
  EXPECT_EQ(Random(), expected) << "a dormant boss draws no random numbers";
}

TEST_F(TorsoBody, SetupIgnoresTheSpawnersHitPoints) {
  Actor& boss = SpawnBoss();
  // Setup runs on the first awake call and overwrites hp with 40, so a value given at spawn does
  // not last.
  boss.hp = 7;
  CallBoss(boss, 0);
  EXPECT_TRUE(boss.status & Initialized);
  EXPECT_EQ(boss.halfWidth, 20);
  EXPECT_EQ(boss.halfHeight, 20);
  EXPECT_EQ(boss.counter0, 120);
  EXPECT_TRUE(boss.attrs & HomingTarget);
  EXPECT_EQ(boss.attrs & (ContactHazard | ShotHazard | ShotHazardOnce | DrainHazard), 0)
      << "touching the torso costs the player nothing";
  EXPECT_EQ(boss.hp, 40);
}

TEST_F(TorsoBody, StandsStillElevenFramesThenDrawsASpeedEveryEleven) {
  Actor& boss = SpawnBoss();
  std::set<int> drawCalls;
  for (int call = 1; call <= 34; ++call) {
    SCOPED_TRACE(call);
    const int counterBefore = boss.counter1;
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(call);
    // The expected speeds are drawn from the same seed the call is given, vx first and then vy.
    // This holds only while those two draws come before the other random draws in the call, so
    // moving them inside the boss would break the test.
    SeedRandom(seed);
    const int vx = RandomSignedStep(7);
    const int vy = RandomSignedStep(7);
    const int oldVx = boss.vx;
    const int oldVy = boss.vy;
    CallBoss(boss, call & 1, seed);
    BossFlags = 0;  // keep it drifting whatever the launch draws said
    ClearBulletsRunning(LockOnReticle);
    for (Actor* h : ActorsRunning(SwoopHawk)) ClearActor(*h);
    boss.counter0 = 120;
    // The counter is compared before it is raised: calls 1 to 11 see 0 to 10, and call 12 sees 11
    // and draws. The next draws come 11 calls apart, at 23 and 34.
    if (counterBefore > 10) {
      drawCalls.insert(call);
      EXPECT_EQ(boss.vx, vx);
      EXPECT_EQ(boss.vy, vy);
    } else {
      EXPECT_EQ(boss.vx, oldVx);
      EXPECT_EQ(boss.vy, oldVy);
    }
    if (call <= 11) {
      EXPECT_EQ(boss.x, 512);
      EXPECT_EQ(boss.y, 192);
    }
  }
  EXPECT_EQ(drawCalls, (std::set<int>{12, 23, 34}));
}

struct MoveCase {
  const char* what;
  int x, y, vx, vy;
  int wantX, wantY;
};

// Playfield 400 x 600 centred on (512, 384): x limits 312 / 712, y limits 84 / 684.
const MoveCase MoveCases[] = {
    {"free step", 500, 300, 3, -4, 503, 296},
    {"right limit tested before the step", 651, 300, 7, 0, 658, 300},
    {"right limit blocks", 652, 300, 7, 0, 652, 300},
    {"left limit tested before the step", 373, 300, -7, 0, 366, 300},
    {"left limit blocks", 372, 300, -7, 0, 372, 300},
    {"bottom limit tested before the step", 500, 613, 0, 7, 500, 620},
    {"bottom limit blocks", 500, 614, 0, 7, 500, 614},
    {"top limit is 100 above the centre", 500, 185, 0, -7, 500, 178},
    {"top limit blocks", 500, 184, 0, -7, 500, 184},
    {"blocked on one axis only", 652, 300, 7, 5, 652, 305},
};

// Each axis is tested before its step, on its own. The margins inside the playfield are 60 at the
// sides, 70 at the bottom and 100 at the top: at x = 651, below 712 - 60 = 652, a step of 7 is
// allowed and ends at 658, while at 652 it is refused. The boss can so pass a limit by less than
// one step.
TEST_F(TorsoBody, DriftStaysWithinItsLimits) {
  for (const MoveCase& c : MoveCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Actor& boss = SpawnBoss(c.x, c.y);
    boss.status = Initialized;
    // With Initialized already set, setup is skipped, so the box size and counter0 have to be
    // given by hand.
    boss.halfWidth = boss.halfHeight = 20;
    boss.counter0 = 120;
    boss.vx = c.vx;
    boss.vy = c.vy;
    CallBoss(boss, 0, LaunchSeed(false, false));
    EXPECT_EQ(boss.x, c.wantX);
    EXPECT_EQ(boss.y, c.wantY);
  }
}

TEST_F(TorsoBody, ShuddersInsteadOfDriftingWhileAnyFlagIsSet) {
  for (std::uint16_t flags : {0x01, 0x02, 0x10, 0x20, 0x40}) {
    SCOPED_TRACE(flags);
    ClearPools();
    Actor& boss = SpawnBoss();
    boss.status = Initialized;
    boss.counter0 = 120;
    boss.vx = 5;
    boss.vy = 5;
    BossFlags = flags;
    // Odd parity moves the boss down 2 and even parity moves it up 2, so a pair of frames returns
    // it to 192. The planted speed of 5 is ignored on both axes.
    CallBoss(boss, 1);
    EXPECT_EQ(boss.x, 512);
    EXPECT_EQ(boss.y, 194);
    // Set again because the first call may have changed the flags, and the second must start from
    // the same state.
    BossFlags = flags;
    CallBoss(boss, 0);
    EXPECT_EQ(boss.y, 192);
  }
}

TEST_F(TorsoBody, EachShotCostsOneHitAndPaysAFlatSixty) {
  Actor& boss = AwakeBoss();
  ChainLevel = 5;
  // A hit takes 10 from the shot's tag and 1 from the boss, whatever the shot's strength: 30
  // becomes 20, 15 becomes 5, and 5 becomes -5, which also ends that shot as a PlayerShot. Three
  // hits leave 40 - 3 = 37 hp and pay 3 * 60 = 180.
  Actor& strong = PlaceShot(boss.x - 10, boss.y, 30);
  Actor& weak = PlaceShot(boss.x + 10, boss.y + 5, 5);
  Actor& wide = PlaceShot(boss.x + 22, boss.y, 15);  // box edge 18..26 meets the boss's 20
  // The near edge lies at 24 - 4 = 20, exactly on the boss's edge. Overlap must be strict, so
  // touching does not count.
  Actor& missing = PlaceShot(boss.x + 24, boss.y, 15);  // only touches: no hit
  CallBoss(boss, 0, LaunchSeed(false, false));

  EXPECT_EQ(boss.hp, 37);
  EXPECT_EQ(Score, 180) << "hits are not multiplied by the chain";
  EXPECT_EQ(strong.tag, 20);
  EXPECT_TRUE(strong.attrs & PlayerShot);
  EXPECT_EQ(weak.tag, -5);
  EXPECT_FALSE(weak.attrs & PlayerShot);
  EXPECT_EQ(wide.tag, 5);
  EXPECT_EQ(missing.tag, 15);
  EXPECT_EQ(boss.behavior, TorsoBoss);

  const auto sparks = ActorsRunning(SparkBurst);
  const auto shards = ActorsRunning(ShardBurst);
  ASSERT_EQ(sparks.size(), 3u);
  ASSERT_EQ(shards.size(), 3u);
  // Bursts are matched to shots by index, which relies on shots being scanned, and effects listed,
  // in the order the shots were placed.
  const Actor* shots[] = {&strong, &weak, &wide};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sparks[i]->x, shots[i]->x);
    EXPECT_EQ(sparks[i]->y, shots[i]->y);
    EXPECT_EQ(shards[i]->x, shots[i]->x);
    EXPECT_EQ(shards[i]->y, shots[i]->y);
    EXPECT_EQ(shards[i]->phase, 0);
  }
}

TEST_F(TorsoBody, TheKillingShotEndsTheScanAndPaysTheChainedReward) {
  struct Case {
    int chain;
    int gaugeBefore, remainderBefore;
    int wantGauge, wantRemainder;
  };
  // The kill adds 4 to the gauge whatever the chain, 20 to 24, and stops at 100, so 98 becomes 100
  // and the remainder of 7 is left alone. The chain multiplies only the 12000: at chain 3 the
  // score is 2 * 60 + 12000 * 4 = 48120.
  for (const Case& c : {Case{0, 20, 0, 24, 0}, Case{3, 20, 0, 24, 0}, Case{19, 98, 7, 100, 7}}) {
    SCOPED_TRACE(c.chain);
    ClearPools();
    Score = 0;
    Actor& boss = AwakeBoss();
    // With two hit points and three shots on the boss, the second hit kills, so the untouched tag
    // of the third proves that the scan stopped there.
    boss.hp = 2;
    boss.vx = -7;
    boss.vy = 5;
    BossFlags = 0x33;
    BossScratchA = 9;
    BossScratchB = -4;
    ChainLevel = static_cast<std::int16_t>(c.chain);
    ShotGauge = static_cast<std::int16_t>(c.gaugeBefore);
    ShotGaugeRemainder = static_cast<std::int16_t>(c.remainderBefore);
    Actor& first = PlaceShot(boss.x, boss.y, 20);
    Actor& second = PlaceShot(boss.x, boss.y, 20);
    Actor& third = PlaceShot(boss.x, boss.y, 20);
    const int reticlesBefore = static_cast<int>(BulletsRunning(LockOnReticle).size());
    CallBoss(boss, 1);

    EXPECT_EQ(boss.behavior, TorsoBossDying);
    EXPECT_EQ(boss.hp, 0);
    EXPECT_EQ(Score, 2 * 60 + 12000 * (c.chain + 1));
    EXPECT_EQ(ShotGauge, c.wantGauge);
    EXPECT_EQ(ShotGaugeRemainder, c.wantRemainder);
    EXPECT_EQ(first.tag, 10);
    EXPECT_EQ(second.tag, 10);
    EXPECT_EQ(third.tag, 20) << "the scan stops at the kill";
    EXPECT_EQ(BossFlags, 0);
    EXPECT_EQ(BossScratchA, 0);
    EXPECT_EQ(BossScratchB, 0);
    EXPECT_EQ(boss.param, 30);
    EXPECT_EQ(boss.vx, -3) << "halved toward zero";
    EXPECT_EQ(boss.vy, 2);
    EXPECT_TRUE(boss.attrs & HomingTarget);
    EXPECT_EQ(static_cast<int>(BulletsRunning(LockOnReticle).size()), reticlesBefore);
    EXPECT_TRUE(BulletsRunning(PelletShot).empty()) << "no volleys on the frame of the death";
    EXPECT_TRUE(BulletsRunning(OrbShot).empty());

    const auto popups = ActorsRunning(ScorePopup);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->x, boss.x);
    EXPECT_EQ(popups[0]->y, boss.y);
    // The popup carries the base reward and the chain separately, not their product.
    EXPECT_EQ(popups[0]->param, 12000);
    EXPECT_EQ(popups[0]->phase, c.chain);
    const auto flares = ActorsRunning(FlareSmall);
    ASSERT_EQ(flares.size(), 1u);
    EXPECT_EQ(flares[0]->x, boss.x);
    EXPECT_EQ(flares[0]->y, boss.y);
  }
}

TEST_F(TorsoBody, DyingRecordFlailsForTwentyFiveFramesAndShedsThirteenFlares) {
  Actor& boss = AwakeBoss();
  boss.hp = 1;
  boss.vx = 6;
  boss.vy = -5;
  PlaceShot(boss.x, boss.y, 20);
  CallBoss(boss, 0);
  ASSERT_EQ(boss.behavior, TorsoBossDying);
  // Effects left by the killing hit are cleared, so the flares counted below come from the dying
  // record.
  for (Actor* a : ActorsRunning(ScorePopup)) ClearActor(*a);
  for (Actor* a : ActorsRunning(FlareSmall)) ClearActor(*a);
  for (Actor* a : ActorsRunning(SparkBurst)) ClearActor(*a);
  for (Actor* a : ActorsRunning(ShardBurst)) ClearActor(*a);
  Actor& shot = PlaceShot(boss.x, boss.y, 20);
  // A box this large overlaps the boss throughout its drift, so an unchanged tag means that hits
  // are not being tested, not that the shot missed.
  shot.halfWidth = shot.halfHeight = 200;
  const int live = gdi::LiveObjectCount();

  int x = boss.x, y = boss.y;
  int medium = 0;
  int calls = 0;
  while (boss.behavior == TorsoBossDying && calls < 40) {
    ++calls;
    SCOPED_TRACE(calls);
    CallBoss(boss, calls & 1, 500u + static_cast<std::uint32_t>(calls));
    // The speed was halved toward zero at the kill: 6 became 3 and -5 became -2. It then stays
    // constant, so the path can be predicted without reading it back.
    x += 3;
    y -= 2;
    const auto flares = ActorsRunning(FlareMedium);
    // A rise in the count marks a new flare, and back() is taken to be the newest. Its offset is
    // measured from the position after this call's step.
    if (static_cast<int>(flares.size()) > medium) {
      ++medium;
      EXPECT_LE(std::abs(flares.back()->x - x), 32);
      EXPECT_LE(std::abs(flares.back()->y - y), 32);
    }
    // On the last call the record is already cleared, so its fields are not compared; the big
    // flare checked after the loop shows where that step ended.
    if (boss.behavior == TorsoBossDying) {
      EXPECT_EQ(boss.x, x);
      EXPECT_EQ(boss.y, y);
      EXPECT_LE(boss.counter0, 381);
    }
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
  EXPECT_EQ(calls, 25);
  EXPECT_EQ(medium, 13);
  EXPECT_EQ(boss.behavior, nullptr) << "the record clears itself";
  const auto big = ActorsRunning(FlareBig);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0]->x, x);
  EXPECT_EQ(big[0]->y, y);
  EXPECT_EQ(shot.tag, 20) << "the dying record takes no hits";
  EXPECT_EQ(Score, 60 + 12000);
}

TEST_F(TorsoBody, DrawsItsTorsoAndArmsAndDeletesEveryPen) {
  SpawnBoss();
  const int live = gdi::LiveObjectCount();
  FrameParity = 1;
  SeedRandom(LaunchSeed(false, false));
  RunFrame();
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  const auto pixels = Screen();
  // Pixels are stored row by row, so the index is y * width + x.
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width_ + x]; };
  // Shoulder joints: dark grey dots 20 wide, each with a light grey highlight up and to the left.
  EXPECT_EQ(at(512 - 33, 192 - 5), 0x625A62u);
  EXPECT_EQ(at(512 + 47, 192 - 5), 0x625A62u);
  EXPECT_EQ(at(512 - 42, 192 - 2), 0xA49C94u);
  EXPECT_EQ(at(512 + 38, 192 - 2), 0xA49C94u);
  // Hand joints at their pinned places.
  EXPECT_EQ(at(457 + 5, 234 + 5), 0x625A62u);
  EXPECT_EQ(at(569 - 5, 234 + 5), 0x625A62u);
  // The torso image covers x - 29 .. x + 28 and y - 29 .. y + 46.
  int lit = 0;
  for (int y = 192 - 29; y < 192 + 47; ++y)
    for (int x = 512 - 29; x < 512 + 29; ++x) lit += at(x, y) != 0;
  // At least a quarter of the 58 x 76 area must be lit, 1102 of 4408 pixels, which allows for the
  // transparent parts of the image.
  EXPECT_GT(lit, 58 * 76 / 4);
  EXPECT_EQ(at(512, 192 + 80), 0u);
}

TEST_F(TorsoBody, IsDrawnInItsLastLivingPoseOnTheFrameOfItsDeath) {
  Actor& boss = SpawnBoss();
  SeedRandom(LaunchSeed(false, false));
  // The first frame performs setup and leaves the boss in place, as speeds are not drawn until
  // call 12. The shoulders can then be checked at the same coordinates after the kill.
  RunFrame();
  boss.hp = 1;
  PlaceShot(boss.x, boss.y, 20);
  const int live = gdi::LiveObjectCount();
  RunFrame();
  ASSERT_EQ(boss.behavior, TorsoBossDying);
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  EXPECT_EQ(ScreenPixel(512 - 33, 192 - 5), 0x625A62u);
  EXPECT_EQ(ScreenPixel(512 + 47, 192 - 5), 0x625A62u);
}

TEST_F(TorsoBody, HandGlowsBlinkOnOddFramesOfAnAttack) {
  Actor& boss = AwakeBoss();
  struct Case {
    std::uint16_t flags;
    int parity;
    int draws;  // random draws the glows take
  };
  // Glows need odd parity and either flag 0x01 or 0x10. Flag 0x02 alone lights nothing, and 0x30
  // still takes two draws, one per hand.
  const Case cases[] = {{0x00, 1, 0}, {0x01, 0, 0}, {0x01, 1, 2}, {0x10, 1, 2}, {0x30, 1, 2},
                        {0x02, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " parity " << c.parity);
    boss.counter0 = 120;
    boss.counter1 = 0;
    BossFlags = c.flags;
    FrameParity = static_cast<std::uint8_t>(c.parity);
    SeedRandom(99);
    DrawTorso(boss);
    std::uint32_t expected = 99;
    // Steps the generator by hand once per expected draw, wrapping at 32 bits. Comparing the whole
    // state catches one draw too many or too few, which comparing pictures could miss.
    for (int i = 0; i < c.draws; ++i) expected = expected * 214013u + 2531011u;
    EXPECT_EQ(RandomState, expected);
  }
}

TEST_F(TorsoBody, HandGlowsSitOnTheThumbTipsOrOnTheChestOnceLocked) {
  Actor& boss = AwakeBoss();
  // The glows are OR-ed onto the buffer, so anything left from an earlier drawing would show
  // through; each picture has to start from black.
  auto clear = [&] {
    const gdi::Rect all = {0, 0, width_, height_};
    gdi::FillRect(BackBuffer, &all, gdi::GetStockObject(gdi::BlackBrush));
  };
  auto draw = [&](std::uint16_t flags) {
    boss.counter0 = 120;
    BossFlags = flags;
    FrameParity = 1;
    SeedRandom(99);
    DrawTorso(boss);
  };
  // At rest the thumb tips are (467, 242) and (559, 243); the chest places are (x - 47, y - 37)
  // and (x - 17, y - 37).
  struct Case {
    const char* what;
    std::uint16_t flags;
    gdi::Point left, right;  // top-left corners of the two 64 x 64 glows
  };
  // A glow is centred on its thumb tip, so its corner is the tip less 32: (467, 242) gives (435,
  // 210). Once locked, the corners come from the boss's centre instead: 512 - 47 = 465, 512 - 17 =
  // 495 and 192 - 37 = 155.
  const Case cases[] = {
      {"sweep", SweepUnderWay, {435, 210}, {527, 211}},
      {"lock-on", ReticleOut, {435, 210}, {527, 211}},
      {"locked", ReticleOut | ReticleLocked, {465, 155}, {495, 155}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The picture without glows, with the two cells the draws pick OR-ed on where they belong.
    clear();
    draw(0);
    // Seeded again so that these two draws repeat the ones the glows will take, left hand first.
    // An odd number picks the cell at 0, an even one the cell at 64.
    SeedRandom(99);
    const int leftSource = (Random() & 1) ? 0 : 64;
    const int rightSource = (Random() & 1) ? 0 : 64;
    gdi::BitBlt(BackBuffer, c.left.x, c.left.y, 64, 64, SpriteSheet[18], leftSource, 0,
                gdi::SrcPaint);
    gdi::BitBlt(BackBuffer, c.right.x, c.right.y, 64, 64, SpriteSheet[18], rightSource, 0,
                gdi::SrcPaint);
    const auto expected = BackBufferPixels();
    clear();
    draw(0);
    const auto plain = BackBufferPixels();
    clear();
    draw(c.flags);
    const auto glowing = BackBufferPixels();
    int differ = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) differ += glowing[i] != expected[i];
    EXPECT_EQ(differ, 0);
    // Guards against an empty pass: if the glow cells were blank, the expected picture would match
    // even with no glow drawn.
    EXPECT_NE(glowing, plain);
  }
  // BossFlags is a global, so it is cleared to keep the last case from outliving this test.
  BossFlags = 0;
}

}  // namespace
