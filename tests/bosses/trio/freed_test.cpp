/*
 * Follows the two figures after the break: the left one with its lance, the right one with its orb
 * spray, then the death of each and how the round counts them. The figures coordinate through
 * BossScratchB. The break sets it to 1, the right figure answers with 2 when it steps out, a spray
 * sets 3 and its end 2, and a lance sets 4. Tests that skip the break must therefore write this
 * word themselves. Most then call one figure directly with seeds chosen for the launch they want,
 * and read its fields, the pools or the back buffer.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/bullets.h"
#include "effects/effects.h"
#include "stage/director.h"
#include "stage/plan.h"
#include "trio_world.h"

namespace {

// The two attacks test the same kind of draw under different masks. A lance needs the low five
// bits all set, one call in 32; a spray needs the low six bits to equal 31, so the sixth must be
// clear, one call in 64.
class FreedPair : public TrioWorld {
 protected:
  // A seed whose first draw (the launch draw of a figure that draws no wander step) is `value`
  // under `mask` when `launch`, and is not otherwise.
  static std::uint32_t LaunchSeed(int mask, int value, bool launch) {
    // Finds either a launching or a refusing seed with one predicate. It looks at the first draw
    // only, so it does not fit a call in which counter1 is above 10 and the wander steps are drawn
    // first.
    return SeedWhere([&] { return ((Random() & mask) == value) == launch; });
  }
  static std::uint32_t LanceSeed(bool launch = true) { return LaunchSeed(31, 31, launch); }
  static std::uint32_t SpraySeed(bool launch = true) { return LaunchSeed(63, 31, launch); }
  // Angles are in degrees from the rightward axis, and since y grows downwards they turn clockwise
  // on screen: straight down is 90. The bound pair's sweep differs, counting from straight up.
  static double Aim(int fromX, int fromY, int toX, int toY) {
    return std::atan2(static_cast<double>(toY - fromY), static_cast<double>(toX - fromX)) *
           RadToDeg;
  }
};

// Loaded with leftovers the set-up has to cope with. The set-up call already counts as a paused
// one, so phase reads 29 after it and 0 after call 30. The bob runs on during the pause: thirty
// steps from index 0 end at 10, where thirty from the old 7 would end at 17.
TEST_F(FreedPair, LeftFigureSetsUpAndPausesThirtyFramesWithoutADraw) {
  Actor& b = Spawn(BoundFigureB, 502, 234, 60);
  b.counter0 = 7;
  b.vx = 5;
  b.vy = 5;
  b.counter1 = 20;
  b.attrs = HomingTarget | ShotHazard;
  for (int call = 1; call <= 30; ++call) {
    SCOPED_TRACE(call);
    Call(b, 40u + static_cast<std::uint32_t>(call));
    const std::uint32_t state = RandomState;
    EXPECT_EQ(state, StateAfter(40u + static_cast<std::uint32_t>(call), 0)) << "pausing: no draws";
    EXPECT_EQ(b.phase, 30 - call);
    EXPECT_EQ(b.x, 502);
    EXPECT_EQ(b.y, 234);
  }
  EXPECT_EQ(b.halfWidth, 15);
  EXPECT_EQ(b.halfHeight, 50);
  EXPECT_EQ(b.attrs, HomingTarget);
  EXPECT_EQ(b.hp, 60);
  EXPECT_EQ(b.counter0, 10) << "the bob starts again from index 0";
  Call(b, 99);
  EXPECT_NE(b.x, 502) << "acting from the thirty-first call";
}

// BossScratchB is not set here, so the figure has no signal to step out. The speed and the overdue
// counter1 would move it and draw numbers if it acted, and the shot lies on its centre.
TEST_F(FreedPair, RightFigureWaitsUnseenAndUnhittableWhileThePairIsBound) {
  Actor& c = Spawn(BoundFigureC, 512, 234, 100);
  c.vx = 4;
  c.counter1 = 20;
  Actor& shot = PlaceShot(512, 234);
  const auto before = BackBufferPixels();
  for (int i = 0; i < 200; ++i) Call(c, 5u + static_cast<std::uint32_t>(i));
  Call(c, 3);
  const std::uint32_t state = RandomState;
  EXPECT_EQ(state, StateAfter(3, 0));
  EXPECT_EQ(BackBufferPixels(), before);
  EXPECT_EQ(c.x, 512);
  EXPECT_EQ(c.y, 234);
  EXPECT_EQ(c.hp, 100);
  EXPECT_EQ(c.attrs, 0) << "not a homing target while unseen";
  EXPECT_EQ(c.status & Initialized, 0);
  EXPECT_EQ(shot.tag, 20);
}

// The right figure acts one frame after the left. On the break's last frame it only takes its
// place and sets phase to 31, then needs 31 more calls to count that down. The left figure starts
// its own count on the next frame and acts on its thirty-first call.
TEST_F(FreedPair, RightFigureStepsOutTwentyRightOfTheLeftOneAtTheBreak) {
  Actor& pair = AwakePair(400, 234);
  Actor& c = Spawn(BoundFigureC, 512, 234, 100);
  pair.behavior = BoundFigureBreak;
  // Count 60 is the break's last, so a single call frees the left figure and raises the signal.
  pair.counter1 = 60;
  pair.counter0 = 4;
  // One frame, in slot order: the break's last call, then the right figure's.
  Call(pair, 1);
  ASSERT_EQ(pair.behavior, BoundFigureB);
  EXPECT_EQ(BossScratchB, 1);
  Call(c, 2);
  EXPECT_EQ(pair.x, 390);
  EXPECT_EQ(c.x, 410) << "where the bound pair stood, 20 right of the left figure";
  EXPECT_EQ(c.y, pair.y);
  EXPECT_EQ(c.phase, 31);
  EXPECT_EQ(BossScratchB, 2);
  EXPECT_EQ(c.status & Initialized, 0) << "it only took its place";
  EXPECT_EQ(c.hp, 100);

  Call(c, 3);
  EXPECT_TRUE(c.status & Initialized);
  EXPECT_EQ(c.hp, 60) << "whatever the spawner gave it";
  EXPECT_EQ(c.attrs, HomingTarget);
  EXPECT_EQ(c.halfWidth, 15);
  EXPECT_EQ(c.halfHeight, 50);
  EXPECT_EQ(c.phase, 30);
  for (int i = 0; i < 30; ++i) Call(c, 10u + static_cast<std::uint32_t>(i));
  EXPECT_EQ(c.phase, 0);
  EXPECT_EQ(c.x, 410) << "31 frames of pause";
}

// One step on both axes: the start, the speeds and the position expected after a single call.
struct WanderCase {
  const char* what;
  int x, y, vx, vy;
  int wantX, wantY;
};

// Playfield 312..712 x 84..684: 60 from the sides, 70 from the bottom, 100 from the top.
const WanderCase WanderCases[] = {
    {"free step", 500, 300, 3, -4, 503, 296},
    {"right limit tested before the step", 651, 300, 7, 0, 658, 300},
    {"right limit blocks", 652, 300, 7, 0, 652, 300},
    {"left limit blocks", 372, 300, -7, 0, 372, 300},
    {"bottom limit tested before the step", 500, 613, 0, 7, 500, 620},
    {"bottom limit blocks", 500, 614, 0, 7, 500, 614},
    {"top limit tested before the step", 500, 185, 0, -7, 500, 178},
    {"top limit blocks", 500, 184, 0, -7, 500, 184},
};

// The centre limits are 372 and 652 across, 184 and 614 down. As with the bound pair they are
// compared before the step, so 613 may still move by 7 to 620 while 614 stays. Each axis is tested
// alone except in the free step.
TEST_F(FreedPair, BothFiguresWanderOnBothAxesWithinTheirLimits) {
  for (ActorBehavior kind : {BoundFigureB, BoundFigureC}) {
    for (const WanderCase& c : WanderCases) {
      SCOPED_TRACE(testing::Message() << (kind == BoundFigureB ? "left " : "right ") << c.what);
      ClearPools();
      // The value after the right figure has stepped out; without it that figure would not be
      // wandering yet.
      BossScratchB = 2;
      Actor& f = ReadyFigure(kind, c.x, c.y);
      f.vx = c.vx;
      f.vy = c.vy;
      // The refusing seeds keep an attack from starting in the measured call; each figure has its
      // own launch test, so each needs its own kind of seed.
      Call(f, kind == BoundFigureB ? LanceSeed(false) : SpraySeed(false));
      EXPECT_EQ(f.x, c.wantX);
      EXPECT_EQ(f.y, c.wantY);
    }
  }
}

// With counter1 at 11 the call draws vx, vy and then the launch number. The seed search steps over
// the first two with the same helper the expectations use, and asks the next draw to refuse a
// lance.
TEST_F(FreedPair, NewStepsAreDrawnForVxThenVyEveryElevenFrames) {
  BossScratchB = 2;
  Actor& f = ReadyFigure(BoundFigureB, 500, 300);
  f.counter1 = 11;
  const std::uint32_t seed = SeedWhere([] {
    RandomSignedStep(7);
    RandomSignedStep(7);
    return (Random() & 31) != 31;
  });
  // The search has moved the generator on, so it is reseeded to read the two steps the call will
  // draw.
  SeedRandom(seed);
  const int vx = RandomSignedStep(7);
  const int vy = RandomSignedStep(7);
  Call(f, seed);
  EXPECT_EQ(f.vx, vx);
  EXPECT_EQ(f.vy, vy);
  EXPECT_EQ(f.counter1, 1);
  EXPECT_EQ(f.x, 500) << "the old steps (0) moved first";
}

// The lance counts counter2 down from 20, and its launching call is already the first frame. The
// aim is fixed then, but the base keeps bobbing, so the tip is worked out from this frame's y.
// Frame n reaches 20 * (n - 1) pixels, 380 on the last.
TEST_F(FreedPair, LanceRunsOutTwentyPixelsAFrameAndLeavesTenPillars) {
  BossScratchB = 2;
  PlacePlayer(650, 600);
  Actor& b = ReadyFigure(BoundFigureB, 450, 234);
  b.counter0 = 2;  // bob +5 on the lance's first frame
  b.vx = 6;
  b.counter1 = 1;
  Call(b, LanceSeed());
  ASSERT_EQ(b.counter2, 19);
  EXPECT_EQ(BossScratchB, 4);
  EXPECT_EQ(b.x, 456) << "the wander step of this frame came first";
  const double aim = Aim(456, 239, 650, 600);
  EXPECT_EQ(b.scaleX, aim) << "aimed from the moved, bobbed centre";
  EXPECT_EQ(b.word0, 456) << "the tip starts at the figure's centre";
  EXPECT_EQ(b.word1, 239);

  std::vector<int> delays;
  for (int frame = 2; frame <= 20; ++frame) {
    SCOPED_TRACE(frame);
    const int y = 234 + BobTable[b.counter0];
    // Read before the call because pillars depend on the count the call starts with. Odd counts
    // from 19 down to 1 give one pillar each, ten in all.
    const int left = b.counter2;
    Call(b, 100u + static_cast<std::uint32_t>(frame));
    const double l = 20.0 * (frame - 1);
    EXPECT_EQ(b.word0, 456 + TruncToInt(std::cos(aim * DegToRad) * l));
    EXPECT_EQ(b.word1, y + TruncToInt(std::sin(aim * DegToRad) * l));
    EXPECT_EQ(b.x, 456) << "no wander during the lance";
    const auto pillars = ActorsRunning(FlamePillar);
    ASSERT_EQ(pillars.size(), left & 1 ? 1u : 0u);
    if (!pillars.empty()) {
      EXPECT_EQ(pillars[0]->x, b.word0 + 10);
      EXPECT_EQ(pillars[0]->y, b.word1 - 10);
      delays.push_back(pillars[0]->phase);
      // Removed at once, so the next frame's list holds only its own pillar.
      ClearActor(*pillars[0]);
    }
  }
  // The length is advanced after use: the last frame drew 380 and leaves 400 behind.
  EXPECT_EQ(b.scaleY, 400.0);
  EXPECT_EQ(b.counter2, 0);
  // The delays equal 10 plus a quarter of the remaining count, rounded down: 19 and 17 give 14, 15
  // and 13 give 13, and 3 and 1 give 10. Pillars nearer the figure therefore wait longer.
  EXPECT_EQ(delays, (std::vector<int>{14, 14, 13, 13, 12, 12, 11, 11, 10, 10}));
  EXPECT_EQ(BossScratchB, 4) << "nothing returns the word to 2 when a lance ends";
  Call(b, LanceSeed(false));
  EXPECT_NE(b.x, 456) << "wandering again";
}

// Aiming straight down keeps the wedge symmetrical about x 450, so its width can be read from
// points on one row. With 20 frames left it is 120 wide and v is 250; with 10 left it is 60 wide
// and v is 150.
TEST_F(FreedPair, LanceWedgeNarrowsAndDimsFromFrameToFrame) {
  BossScratchB = 2;
  PlacePlayer(450, 700);  // straight down
  Actor& b = ReadyFigure(BoundFigureB, 450, 234);
  ClearBackBuffer();
  const int live = gdi::LiveObjectCount();
  Call(b, LanceSeed());
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  // First frame: from the hand at (460, 224) to a blunt end 120 wide across the figure's centre,
  // drawn over the figure.
  EXPECT_EQ(BackBufferPixel(455, 232), 0x00FAFAu);
  // The blunt end spans 390 to 510 on this frame, so 400 and 500 lie inside it and 385 just
  // outside.
  EXPECT_EQ(BackBufferPixel(400, 233), 0x00FAFAu);
  EXPECT_EQ(BackBufferPixel(500, 233), 0x00FAFAu);
  EXPECT_EQ(BackBufferPixel(385, 233), 0u);
  // With the launching call these make ten, which leaves the count at 10 for the frame examined
  // next.
  for (int i = 0; i < 9; ++i) Call(b, 7);
  // Eleventh frame (10 left): the tip 199 below, the blunt end 60 wide, v = 150.
  ClearBackBuffer();
  Call(b, 7);
  ASSERT_EQ(b.counter2, 9);
  EXPECT_EQ(BackBufferPixel(450, 234 + 150), 0x009696u);
  // The blunt end now reaches 30 to each side, so on a row near the tip 25 is inside and 35 is
  // not.
  EXPECT_EQ(BackBufferPixel(450 + 25, 234 + 178), 0x009696u);
  EXPECT_EQ(BackBufferPixel(450 + 35, 234 + 178), 0u);
}

// Only 3 blocks a lance. The value 4 must allow one, because a finished lance leaves 4 behind and
// the left figure could otherwise not attack again until a spray had ended.
TEST_F(FreedPair, NoLanceStartsWhileTheRightFigureSprays) {
  struct Case {
    std::int16_t word;
    bool lance;
  };
  for (const Case& c : {Case{2, true}, Case{3, false}, Case{4, true}}) {
    SCOPED_TRACE(c.word);
    ClearPools();
    BossScratchB = c.word;
    PlacePlayer(512, 600);
    Actor& b = ReadyFigure(BoundFigureB, 450, 234);
    Call(b, LanceSeed());
    EXPECT_EQ(b.counter2, c.lance ? 19 : 0);
    EXPECT_EQ(BossScratchB, c.lance ? 4 : c.word);
  }
}

// The word is consulted only when a lance starts; one already running depends on counter2 alone.
// The right figure is called once here, so its spray stays under way and 3 still stands when the
// last launching seed is refused.
TEST_F(FreedPair, LanceUnderWayRunsToItsEndThroughASpray) {
  BossScratchB = 2;
  PlacePlayer(512, 600);
  Actor& b = ReadyFigure(BoundFigureB, 450, 234);
  Actor& c = ReadyFigure(BoundFigureC, 560, 234);
  Call(b, LanceSeed());
  Call(c, SpraySeed());
  EXPECT_EQ(BossScratchB, 3) << "the right figure sprays whatever the word";
  EXPECT_EQ(c.counter2, 99);
  for (int i = 0; i < 19; ++i) {
    // A launching seed on every call also shows that a running lance is not restarted: the count
    // still reaches 0 after these nineteen calls.
    Call(b, LanceSeed());
    ClearActorsRunning(FlamePillar);
  }
  EXPECT_EQ(b.counter2, 0);
  EXPECT_EQ(CountActors(FlamePillar), 0);
  Call(b, LanceSeed());
  EXPECT_EQ(b.counter2, 0) << "but no new lance while it sprays";
}

// The spray lasts 100 frames, but orbs leave only on the first 70; the other 30 are spent standing
// still. The wander step comes first on the launching frame, so the aim is taken from 517. Both
// orbs leave 20 left of and 10 above the centre, 45 and 51 degrees back from the aim at speeds 10
// and 8.
TEST_F(FreedPair, SprayFiresSeventyFramesOfOrbPairsWhileTheAimSwings) {
  BossScratchB = 2;
  PlacePlayer(512, 600);
  Actor& c = ReadyFigure(BoundFigureC, 512, 234);
  c.vx = 5;
  c.counter1 = 1;
  Call(c, SpraySeed());
  ASSERT_EQ(c.counter2, 99);
  EXPECT_EQ(BossScratchB, 3);
  const int sprayX = c.x;
  const int sprayY = c.y;
  EXPECT_EQ(sprayX, 517);
  const double a = Aim(517, 234, 512, 600);
  auto orbs = BulletsRunning(OrbShot);
  ASSERT_EQ(orbs.size(), 2u);
  EXPECT_EQ(orbs[0]->x, 497);
  EXPECT_EQ(orbs[0]->y, 224);
  EXPECT_EQ(orbs[0]->vx, TruncToInt(std::cos((a - 45) * DegToRad) * 10));
  EXPECT_EQ(orbs[0]->vy, TruncToInt(std::sin((a - 45) * DegToRad) * 10));
  EXPECT_EQ(orbs[1]->vx, TruncToInt(std::cos((a - 51) * DegToRad) * 8));
  EXPECT_EQ(orbs[1]->vy, TruncToInt(std::sin((a - 51) * DegToRad) * 8));
  EXPECT_EQ(orbs[1]->x, 497);

  // Entry 0 belongs to frame 1, which has already made its first turn, hence the frame - 1 index
  // further down.
  std::vector<double> aims{c.scaleX - a};
  int firing = 1;
  for (int frame = 2; frame <= 100; ++frame) {
    SCOPED_TRACE(frame);
    // The previous pair is removed first, so the count shows what this frame fired.
    for (Bullet* orb : BulletsRunning(OrbShot)) ClearBullet(*orb);
    Call(c, 300u + static_cast<std::uint32_t>(frame));
    const auto now = BulletsRunning(OrbShot);
    EXPECT_EQ(now.size(), frame <= 70 ? 2u : 0u);
    firing += !now.empty();
    aims.push_back(c.scaleX - a);
    EXPECT_EQ(c.x, sprayX) << "it holds still while spraying";
    if (frame < 100) {
      EXPECT_EQ(c.y, sprayY);
      EXPECT_EQ(BossScratchB, 3);
    }
  }
  EXPECT_EQ(firing, 70);
  EXPECT_EQ(c.counter2, 0);
  EXPECT_EQ(BossScratchB, 2) << "the spray's end frees the left figure's lance";
  // Aim relative to the first one at each turning point. It gains 9 a frame on average and loses
  // 8: 90 after 10 frames, then 90 - 15 * 8 = -30, then -30 + 15 * 9 = 105, then -15 and 120. It
  // stays at 120 once the orbs stop.
  struct Turn {
    int frame;
    double relative;
  };
  for (const Turn& t :
       {Turn{10, 90}, Turn{25, -30}, Turn{40, 105}, Turn{55, -15}, Turn{70, 120}, Turn{100, 120}}) {
    SCOPED_TRACE(t.frame);
    EXPECT_NEAR(aims[static_cast<std::size_t>(t.frame - 1)], t.relative, 1e-9);
  }
  EXPECT_NEAR(aims[10] - aims[9], -8, 1e-9) << "the swing turns back at 90 left";
}

// The sampled point is the orbs' starting point, 20 left of and 10 above the centre. The count is
// read before the call because that is the value the flash depends on; the launching frame has
// 100, which is even.
TEST_F(FreedPair, MuzzleFlashBlinksRedOnOddFrames) {
  BossScratchB = 2;
  PlacePlayer(512, 600);
  Actor& c = ReadyFigure(BoundFigureC, 512, 234);
  const int live = gdi::LiveObjectCount();
  ClearBackBuffer();
  Call(c, SpraySeed());
  EXPECT_NE(BackBufferPixel(492, 224), 0xFF0000u) << "counter 100: no flash";
  for (int frame = 2; frame <= 6; ++frame) {
    SCOPED_TRACE(frame);
    // Without this a red pixel from the frame before would pass for a flash on an even count.
    ClearBackBuffer();
    const bool odd = c.counter2 & 1;
    Call(c, 9);
    EXPECT_EQ(BackBufferPixel(492, 224) == 0xFF0000u, odd);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
}

// Orbs come from the bullet pool, not the actor pool. A failed spawn must not hold up the count,
// because the spray's end is what puts BossScratchB back to 2 and lets the left figure use its
// lance.
TEST_F(FreedPair, SprayGoesOnWithoutOrbsWhenTheBulletPoolIsFull) {
  BossScratchB = 2;
  PlacePlayer(512, 600);
  Actor& c = ReadyFigure(BoundFigureC, 512, 234);
  FillBullets();
  Call(c, SpraySeed());
  for (int i = 0; i < 99; ++i) Call(c, 50u + static_cast<std::uint32_t>(i));
  EXPECT_TRUE(BulletsRunning(OrbShot).empty());
  EXPECT_EQ(c.counter2, 0);
  EXPECT_EQ(BossScratchB, 2);
}

// The last wander speeds and the drift they turn into, for each axis separately.
struct DeathCase {
  int vx, vy;
  int driftX, driftY;
};

// Half the last wander speed, 1 on an axis where it stood still.
const DeathCase DeathCases[] = {
    {0, 0, 1, 1}, {-1, 7, 0, 3}, {-7, -3, -3, -1}, {3, 0, 1, 1}, {6, -2, 3, -1},
};

// The points are paid on the killing hit and the gauge only when the drift ends. Chain level 3
// pays the reward four times, plus the flat 460 for the hit. The right figure's death sets
// BossScratchB from 3 to 2, since no spray is left to block the lance; the left figure's death
// leaves the word alone.
TEST_F(FreedPair, DeathPaysTheChainedRewardAndDriftsTwentyFramesInFlares) {
  struct Figure {
    ActorBehavior alive, dying;
    int points, gauge;
    std::int16_t wordAfter;
  };
  for (const Figure& fig : {Figure{BoundFigureB, BoundFigureBDying, 15000, 5, 3},
                            Figure{BoundFigureC, BoundFigureCDying, 16000, 6, 2}}) {
    for (const DeathCase& d : DeathCases) {
      SCOPED_TRACE(testing::Message() << fig.points << " " << d.vx << "," << d.vy);
      ClearPools();
      Score = 0;
      ChainLevel = 3;
      ShotGauge = 10;
      ShotGaugeRemainder = 0;
      BossScratchB = 3;
      PlacePlayer(512, 650);
      Actor& f = ReadyFigure(fig.alive, 500, 300);
      f.hp = 1;
      f.vx = d.vx;
      f.vy = d.vy;
      f.counter0 = 4;  // bob +7
      f.counter1 = 1;
      // A pausing figure does not wander, so it is still at x 500 when the shot lands. It also
      // shows that a figure can be killed during its pause.
      f.phase = 5;
      Actor& first = PlaceShot(500, 300);
      Actor& second = PlaceShot(500, 300);
      Call(f, 1);
      ASSERT_EQ(f.behavior, fig.dying);
      EXPECT_EQ(Score, 460 + fig.points * 4);
      EXPECT_EQ(first.tag, 10);
      EXPECT_EQ(second.tag, 20) << "the killing shot ends the scan";
      EXPECT_EQ(BossScratchB, fig.wordAfter);
      const auto popups = ActorsRunning(ScorePopup);
      ASSERT_EQ(popups.size(), 1u);
      EXPECT_EQ(popups[0]->x, 500);
      EXPECT_EQ(popups[0]->y, 307);
      EXPECT_EQ(popups[0]->param, fig.points);
      EXPECT_EQ(popups[0]->phase, 3);
      EXPECT_EQ(f.y, 307) << "the call ended early: the offset stays";
      EXPECT_EQ(f.vx, d.driftX);
      EXPECT_EQ(f.vy, d.driftY);
      // The bob index is reused as the drift's countdown. It starts at 20, so frame 2 sees 19, and
      // flares on odd counts fall on even frames, ten in all.
      EXPECT_EQ(f.counter0, 20);
      EXPECT_EQ(f.attrs, HomingTarget) << "homing shots still steer at it";

      int flares = 0;
      for (int frame = 1; frame <= 20; ++frame) {
        SCOPED_TRACE(frame);
        const std::uint32_t seed = 600u + static_cast<std::uint32_t>(frame);
        SeedRandom(seed);
        const int dx = 4 * JitterTable[Random() & 15];
        const int dy = 4 * JitterTable[Random() & 15];
        // Saved before the call because a flare is placed around the position the figure had
        // before this frame's drift step.
        const int x = f.x, y = f.y;
        const int before = CountActors(FlareMedium);
        Call(f, seed);
        const auto medium = ActorsRunning(FlareMedium);
        if (static_cast<int>(medium.size()) > before) {
          ++flares;
          EXPECT_EQ(frame % 2, 0) << "on odd frame counts";
          EXPECT_EQ(medium.back()->x, x + dx);
          EXPECT_EQ(medium.back()->y, y + dy);
        }
        EXPECT_EQ(second.tag, 20) << "no hit check while dying";
        if (frame < 20) {
          EXPECT_EQ(f.behavior, fig.dying);
          EXPECT_EQ(f.x, 500 + frame * d.driftX);
          EXPECT_EQ(f.y, 307 + frame * d.driftY);
          EXPECT_EQ(ShotGauge, 10);
        }
      }
      EXPECT_EQ(flares, 10);
      // The slot is freed on the twentieth frame, after that frame's step. The speeds -7 and -3
      // drift by -3 and -1, so the big flare appears at 440, 287.
      EXPECT_EQ(f.behavior, nullptr);
      EXPECT_EQ(ShotGauge, 10 + fig.gauge);
      const auto big = ActorsRunning(FlareBig);
      ASSERT_EQ(big.size(), 1u);
      EXPECT_EQ(big[0]->x, 500 + 20 * d.driftX);
      EXPECT_EQ(big[0]->y, 307 + 20 * d.driftY);
      EXPECT_EQ(Score, 460 + fig.points * 4) << "nothing more for the drift";
    }
  }
}

// One full pool serves both figures: the lance has to finish and the dying figure has to leave
// although no spawn succeeds. With no chain the reward is paid once on top of the 460 for the hit.
TEST_F(FreedPair, FullPoolSkipsPillarsPopupsAndFlaresButNotPointsOrGauge) {
  BossScratchB = 2;
  PlacePlayer(512, 650);
  Actor& b = ReadyFigure(BoundFigureB, 450, 234);
  Actor& c = ReadyFigure(BoundFigureC, 560, 234);
  c.hp = 1;
  PlaceShot(560, 234);
  FillActors();
  Call(b, LanceSeed());
  // Nineteen calls finish the lance begun by the launching one.
  for (int i = 0; i < 19; ++i) Call(b, 70u + static_cast<std::uint32_t>(i));
  EXPECT_EQ(b.counter2, 0) << "the lance ran its course without pillars";
  Call(c, SpraySeed(false));
  ASSERT_EQ(c.behavior, BoundFigureCDying);
  EXPECT_EQ(Score, 460 + 16000);
  for (int i = 0; i < 20; ++i) Call(c, 90u + static_cast<std::uint32_t>(i));
  EXPECT_EQ(c.behavior, nullptr);
  EXPECT_EQ(ShotGauge, 6);
  EXPECT_EQ(CountActors(FlamePillar) + CountActors(ScorePopup) + CountActors(FlareMedium) +
                CountActors(FlareBig) + CountActors(SparkBurst) + CountActors(ShardBurst),
            0);
}

// The director keeps round 3 going while any of the three figures' behaviours runs; the break
// and the dying behaviours do not count.
TEST_F(FreedPair, RoundGoesOnWhileAnyFigureLives) {
  // The break not counting does not end the round early, because the right figure is spawned
  // together with the pair and its waiting behaviour does count.
  struct Case {
    ActorBehavior present;
    bool counts;
  };
  for (const Case& c :
       {Case{BoundFigureA, true}, Case{BoundFigureB, true}, Case{BoundFigureC, true},
        Case{BoundFigureBreak, false}, Case{BoundFigureBDying, false},
        Case{BoundFigureCDying, false}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.present ? "figure" : "none");
    ClearPools();
    BossRound = 3;
    BossAbsentFrames = 0;
    Actor& director = Spawn(StageDirector, 0, 0);
    director.halfHeight = 1;  // the round has opened
    director.counter1 = 3;    // the waves are over
    director.counter0 = 151;
    director.counter2 = 1;  // the entrance has been spawned
    if (c.present != nullptr) {
      Actor& f = Spawn(c.present, 0, 0);
      // Marked as set up although it is not called; only the director runs, and it is judged by
      // the one frame of absence it does or does not add.
      f.status = Initialized;
    }
    Call(director);
    EXPECT_EQ(BossAbsentFrames, c.counts ? 0 : 1);
  }
  // The left figure has no entry because the pair turns into it. The right figure's 100 hit points
  // last only until its set-up makes them 60.
  const BossPlan& plan = RoundPlan(3);
  EXPECT_EQ(plan.spawns[0].behavior, BoundFigureA);
  EXPECT_EQ(plan.spawns[0].hp, 150);
  EXPECT_EQ(plan.spawns[1].behavior, BoundFigureC);
  EXPECT_EQ(plan.spawns[1].hp, 100);
  EXPECT_EQ(plan.spawns[2].behavior, nullptr);
}

}  // namespace
