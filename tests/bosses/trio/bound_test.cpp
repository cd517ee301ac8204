/*
 * Steps the bound pair through its life one behaviour call at a time, from dormant through set-up,
 * darts and sweeps to the break that turns it into the left figure. Each call gets its own seed,
 * so a test can pick a launch in advance or replay the same draws and predict the result. Most
 * tests take an awake pair and write its clock, angle, reach or hit points directly to reach the
 * moment they need. Pools, score and back buffer are shared state, so loops over cases clear what
 * the previous case left behind.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/effects.h"
#include "trio_world.h"

namespace {

class BoundPair : public TrioWorld {};

// A seed whose first draw launches a dart (or not) and whose second picks the side, for a call of
// an awake pair that draws nothing before its attack.
std::uint32_t DartSeed(bool launch, bool right = true) {
  // The draws must come in the order the behaviour makes them: low four bits all set launches, one
  // call in sixteen, and the next draw's lowest bit picks the side. Without a launch there is no
  // second draw, so the side is ignored. A pair whose counter1 is above 10 draws a wander step
  // first, which would shift both draws; tests that rely on the launch therefore keep counter1
  // low.
  return TrioWorld::SeedWhere([&] {
    const bool launched = (Random() & 15) == 15;
    if (launched != launch) return false;
    return !launch || ((Random() & 1) != 0) == right;
  });
}

// The fields are loaded so that an acting pair would give itself away: vx would move it, counter1
// at 20 is past the point where a new wander step is drawn, and the shot lies right on its centre.
TEST_F(BoundPair, DormantPairIsInvisibleMotionlessUnhittableAndDrawsNoNumbers) {
  BossEntered = 0;
  Actor& a = Spawn(BoundFigureA, 512, 234, 150);
  a.vx = 5;
  a.counter1 = 20;
  a.counter2 = 10;
  Actor& shot = PlaceShot(a.x, a.y);
  const auto before = BackBufferPixels();
  for (int i = 0; i < 40; ++i) Call(a, 300 + i);

  EXPECT_EQ(a.x, 512);
  EXPECT_EQ(a.y, 234);
  EXPECT_EQ(a.status & Initialized, 0);
  EXPECT_EQ(a.attrs, 0) << "homing shots must not steer at a dormant pair";
  EXPECT_EQ(a.hp, 150);
  EXPECT_EQ(a.counter2, 10);
  EXPECT_EQ(shot.tag, 20);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(BackBufferPixels(), before);
  // One more call with a known seed, because every call reseeds the generator. The state must
  // equal that seed's state after zero draws, and it is copied out before the helper that computes
  // the expected value runs.
  Call(a, 123);
  const std::uint32_t state = RandomState;
  EXPECT_EQ(state, StateAfter(123, 0)) << "a dormant pair draws no random numbers";
}

// The low three bits of the set-up's first draw index the eight reach factors, so one seed is
// searched for each index and the whole table is covered.
TEST_F(BoundPair, SetupTakesItsReachFactorFromTheFirstDraw) {
  EXPECT_EQ(std::vector<double>(SweepReachTable, SweepReachTable + 8),
            (std::vector<double>{1.5, 1.8, 1.0, 1.2, 0.5, 0.8, 1.4, 2.0}));
  for (int index = 0; index < 8; ++index) {
    SCOPED_TRACE(index);
    ClearPools();
    Actor& a = Spawn(BoundFigureA, 512, 234, 150);
    // Starts with both hazard bits set, so the exact comparison below proves that set-up replaces
    // the attributes rather than adding to them.
    a.attrs = ShotHazard | ContactHazard;
    const std::uint32_t seed = SeedWhere([&] { return (Random() & 7) == index; });
    Call(a, seed);
    EXPECT_TRUE(a.status & Initialized);
    EXPECT_EQ(a.halfWidth, 45);
    EXPECT_EQ(a.halfHeight, 80);
    EXPECT_EQ(a.param, 30);
    EXPECT_EQ(a.scaleX, 1.0) << "the reach starts where the spawn left it";
    EXPECT_EQ(a.scaleY, SweepReachTable[index]);
    EXPECT_EQ(a.attrs, HomingTarget) << "exactly: no hazard, so touching the pair costs nothing";
    EXPECT_EQ(a.hp, 150);
    EXPECT_EQ(a.counter2, 1);
  }
}

// The bob is added to y for the length of the call and taken off again, so it shows only in what
// the call spawns. With table entry 5 at index 2, the dart starts at y0 + 10 - 80, which is y0 -
// 70. Twenty-five calls pass the end of the twenty-step cycle, so the wrap to index 0 is covered
// too.
TEST_F(BoundPair, BobsByTwiceTheTableDuringTheCallAndNotBetweenCalls) {
  Actor& a = AwakePair();
  const int y0 = a.y;
  for (int call = 0; call < 25; ++call) {
    SCOPED_TRACE(call);
    const int index = a.counter0;
    a.counter1 = 0;  // no new wander step
    Call(a, DartSeed(true, call & 1));
    const auto darts = ActorsRunning(HomingDart);
    ASSERT_EQ(darts.size(), 1u);
    EXPECT_EQ(darts[0]->y, y0 + 2 * BobTable[index] - 80) << "the launch point bobs";
    EXPECT_EQ(darts[0]->x, a.x + ((call & 1) ? 20 : -20));
    EXPECT_EQ(darts[0]->vx, 0);
    EXPECT_EQ(darts[0]->vy, -4);
    EXPECT_EQ(a.y, y0);
    EXPECT_EQ(a.counter0, (index + 1) % 20);
    ClearActorsRunning(HomingDart);
  }
}

// One horizontal step: the start, the speed and the x expected after a single call.
struct StepCase {
  const char* what;
  int x, vx;
  int wantX;
};

// Playfield 400 wide centred on 512: the pair keeps its centre 60 inside 312 and 712.
const StepCase StepCases[] = {
    {"free step", 500, 3, 503},          {"right limit tested before the step", 651, 7, 658},
    {"right limit blocks", 652, 7, 652}, {"left limit tested before the step", 373, -7, 366},
    {"left limit blocks", 372, -7, 372},
};

// The centre limits work out at 372 and 652, and they are compared with the position before the
// step. At 651 the step of 7 is still allowed and ends at 658, past the limit; at 652 it is
// refused, and vx is kept either way. The vy of 5 is there to show that the pair ignores it.
TEST_F(BoundPair, WandersHorizontallyOnlyAndStaysInside) {
  for (const StepCase& c : StepCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Actor& a = AwakePair(c.x, 234);
    a.vx = c.vx;
    a.vy = 5;
    // Low enough that no new step is drawn, so vx can be compared after the call.
    a.counter1 = 3;
    Call(a, DartSeed(false));
    EXPECT_EQ(a.x, c.wantX);
    EXPECT_EQ(a.y, 234);
    EXPECT_EQ(a.vx, c.vx);
  }
}

// Set-up leaves counter1 at 1, so call 12 starts with 11, the first value above 10, and draws.
// That call leaves the counter at 1 again, which puts the next draws at calls 23 and 34.
TEST_F(BoundPair, DrawsANewStepEveryElevenCallsAfterMoving) {
  Actor& a = AwakePair(500, 234);
  ASSERT_EQ(a.counter1, 1);
  std::vector<int> drawnAt;
  for (int call = 2; call <= 36; ++call) {
    SCOPED_TRACE(call);
    a.x = 500;  // well inside: every step moves
    const bool draws = a.counter1 > 10;
    const int oldX = a.x;
    const int oldVx = a.vx;
    const std::uint32_t seed = 500u + static_cast<std::uint32_t>(call);
    // Replays the draw the call is about to make: the call reseeds with the same number, and the
    // wander step is the first thing it draws. When no draw is due, the old speed must survive.
    SeedRandom(seed);
    const int step = draws ? RandomSignedStep(7) : oldVx;
    Call(a, seed);
    ClearActorsRunning(HomingDart);
    EXPECT_EQ(a.x, oldX + oldVx) << "the old step moves before the new one is drawn";
    EXPECT_EQ(a.vx, step);
    if (draws) drawnAt.push_back(call);
  }
  EXPECT_EQ(drawnAt, (std::vector<int>{12, 23, 34})) << "the set-up call is call 1";
}

// The side is drawn after the dart has its slot. A refused launch therefore costs one draw, a
// successful one two, and a launch into a full pool only one. Moving the side draw ahead of the
// spawn would change the number sequence for everything after it.
TEST_F(BoundPair, DartLaunchDrawsItsSideOnlyWhenItGetsASlot) {
  struct Case {
    bool launch, right, full;
    int draws;
  };
  for (const Case& c : {Case{false, false, false, 1}, Case{true, true, false, 2},
                        Case{true, false, false, 2}, Case{true, true, true, 1}}) {
    SCOPED_TRACE(testing::Message() << c.launch << c.right << c.full);
    ClearPools();
    Actor& a = AwakePair(500, 234);
    // Keeps the wander draw out of the call, so the draw count covers the attack alone.
    a.counter1 = 0;
    if (c.full) FillActors();
    const std::uint32_t seed = DartSeed(c.launch, c.right);
    Call(a, seed);
    const std::uint32_t state = RandomState;
    EXPECT_EQ(state, StateAfter(seed, c.draws));
    const auto darts = ActorsRunning(HomingDart);
    ASSERT_EQ(darts.size(), c.launch && !c.full ? 1u : 0u);
    if (!darts.empty()) {
      EXPECT_EQ(darts[0]->x, c.right ? 520 : 480);
      EXPECT_EQ(darts[0]->phase, 0);
      EXPECT_EQ(darts[0]->attrs, 0) << "the dart arms itself on its own first call";
    }
    EXPECT_EQ(a.counter2, 2) << "the pair carries on";
  }
}

// The attack clock: darts while it is below 300, sweeps from 300 to 759, nothing at 760, and a
// reset of the sweep after it.
TEST_F(BoundPair, CyclesThreeHundredFramesOfDartsAndFourHundredSixtyOfSweeping) {
  // Set-up has used clock 0, so the first recorded call sees clock 1. Each cycle then runs from 1
  // to 761, and 2 * 761 calls cover exactly two of them.
  Actor& a = AwakePair(512, 234);
  struct Seen {
    int clock;
    bool dart, swept;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 2 * 761; ++i) {
    const int clock = a.counter2;
    const std::uint16_t param = a.param;
    const std::uint8_t pause = a.phase;
    Call(a, 2000u + static_cast<std::uint32_t>(i));
    const bool dart = CountActors(HomingDart) > 0;
    // Emptied after each call, so the dart flag speaks for this call alone and the pool cannot
    // fill up and suppress launches.
    ClearActorsRunning(HomingDart);
    ClearActorsRunning(FlamePillar);
    // A sweep step shows as a changed angle or as a pause starting from 0. The reset at clock 761
    // can change the angle as well, which is why steps are counted only up to 759.
    seen.push_back({clock, dart, a.param != param || (pause == 0 && a.phase != 0)});
    if (clock == 761) {
      EXPECT_EQ(a.param, 0);
      EXPECT_EQ(a.scaleX, 0.0);
      EXPECT_EQ(a.counter2, 1);
    }
  }
  int darts = 0, dartCalls = 0, sweepCalls = 0, steps = 0, resets = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    const Seen& c = seen[i];
    EXPECT_EQ(c.clock, i == 0 ? 1 : seen[i - 1].clock == 761 ? 1 : seen[i - 1].clock + 1);
    if (c.clock < 300) {
      ++dartCalls;
      darts += c.dart;
      EXPECT_FALSE(c.swept);
    } else {
      EXPECT_FALSE(c.dart);
      if (c.clock <= 759) {
        ++sweepCalls;
        steps += c.swept;
      }
      if (c.clock == 760) {
        EXPECT_FALSE(c.swept);
      }
    }
    resets += c.clock == 761;
  }
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(dartCalls, 2 * 299) << "after the set-up call's clock 0, each cycle counts from 1";
  EXPECT_EQ(sweepCalls, 2 * 460);
  // The first cycle starts at angle 30: 56 steps, then three full sweeps of 61, with pauses of 60
  // between them, use 419 of the 460 calls and give 239 steps. The limit of 200 a cycle leaves
  // room below that.
  EXPECT_GT(steps, 2 * 200) << "sweeps with pauses between them";
  // One launch in sixteen calls on average.
  EXPECT_GT(darts, 15);
  // There are 598 dart calls, so about 37 launches are expected. The two bounds are loose, but
  // they rule out a much rarer or much more frequent launch.
  EXPECT_LT(darts, 70);
}

// One call of a sweep. The clock, angle p and reach r are read before the call, because the call
// uses those values and then advances them; the tip and pillar are what it left behind.
struct SweepStep {
  int clock, p;
  double r;
  int tipX, tipY;
  bool pillar;
  int pillarX, pillarY, pillarPhase;
};

// Runs sweep steps until the sweep completes, the pair held at its post.
std::vector<SweepStep> RunSweep(Actor& a) {
  std::vector<SweepStep> steps;
  // The guard of 80 exceeds the longest sweep, 61 steps. The step that uses angle 360 sets the
  // angle back to 0 and is recorded before the loop ends. Do not start this during a pause: the
  // angle is already 0 then, and the run would stop after one call.
  for (int guard = 0; guard < 80; ++guard) {
    a.counter1 = 0;
    a.vx = 0;
    const int clock = a.counter2;
    const int p = a.param;
    const double r = a.scaleX;
    TrioWorld::Call(a, 900u + static_cast<std::uint32_t>(guard));
    const auto pillars = ActorsRunning(FlamePillar);
    EXPECT_LE(pillars.size(), 1u);
    SweepStep s{clock, p, r, a.word0, a.word1, !pillars.empty(), 0, 0, 0};
    if (s.pillar) {
      s.pillarX = pillars[0]->x;
      s.pillarY = pillars[0]->y;
      s.pillarPhase = pillars[0]->phase;
    }
    ClearActorsRunning(FlamePillar);
    steps.push_back(s);
    if (a.param == 0) break;
  }
  return steps;
}

// Starts at clock 300, the first that sweeps. The 56 steps, the 60 paused calls and the 61 steps
// of the next sweep take it to 476, well short of 760, so the phase does not end midway.
TEST_F(BoundPair, FirstSweepGrowsFromReachOneToTwoHundredOneAndBack) {
  Actor& a = AwakePair(512, 234);
  a.counter2 = 300;
  // A factor of 1 makes the tip distance equal the reach itself, whatever factor the set-up drew.
  a.scaleY = 1.0;
  const auto steps = RunSweep(a);
  ASSERT_EQ(steps.size(), 56u) << "angles 30 to 360 in steps of 6";
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    const SweepStep& s = steps[k];
    const int i = static_cast<int>(k);
    // The reach gains 10 a step from 1, passes 200 at step 20 with 201 and holds. From angle 198,
    // step 28, it loses 10 a step: 191 at step 29, 1 at step 48, and then 0 where the plain sum
    // would give -9.
    const double want = i <= 20 ? 1 + 10 * i : i <= 28 ? 201 : i <= 48 ? 201 - 10 * (i - 28) : 0;
    EXPECT_EQ(s.p, 30 + 6 * i);
    EXPECT_EQ(s.r, want);
    EXPECT_EQ(s.pillar, (s.clock & 1) && s.r > 30.0);
    if (s.pillar) {
      EXPECT_EQ(s.pillarX, s.tipX) << "the pillar stands at the tip";
      EXPECT_EQ(s.pillarY, s.tipY);
      EXPECT_EQ(s.pillarPhase, s.p / 10) << "columns further round light up later";
    }
  }
  // At 90 degrees the beam points right, level with the centre (y with this frame's bob).
  EXPECT_EQ(steps[10].tipX, 512 + 101);
  EXPECT_EQ(a.phase, 60) << "the pause after the sweep";
  EXPECT_EQ(a.param, 0);
  EXPECT_EQ(a.scaleX, 0.0) << "clamped on the way back from p 324 on";

  // The pause holds everything still for 60 calls.
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    a.counter1 = 0;
    Call(a, 40u + static_cast<std::uint32_t>(i));
    EXPECT_EQ(a.param, 0);
    EXPECT_EQ(a.phase, 59 - i);
    EXPECT_EQ(CountActors(FlamePillar), 0);
  }
  // With the pause at 0 the next call sweeps at once. Angles 0 to 360 in steps of 6 make 61 steps,
  // five more than the first sweep, which started at 30.
  const auto next = RunSweep(a);
  ASSERT_EQ(next.size(), 61u) << "a sweep from 0 takes 61 steps";
  EXPECT_EQ(next[0].r, 0.0) << "later sweeps climb from 0";
  EXPECT_EQ(next[0].p, 0);
}

// Starting at an odd clock makes pillars due on even steps. At steps 0 and 2 the reach is 0 and
// 20, not above 30, so the first pillar comes at step 4 with reach 40.
TEST_F(BoundPair, SweepFromReachZeroLightsNoPillarOnItsFirstFourSteps) {
  Actor& a = AwakePair(512, 234);
  a.counter2 = 301;  // odd: a pillar would be due at once
  a.param = 0;
  a.scaleX = 0.0;
  a.scaleY = 1.0;
  const auto steps = RunSweep(a);
  ASSERT_EQ(steps.size(), 61u);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    const int i = static_cast<int>(k);
    // Growth stops at 200 on step 20, and shrinking again starts from angle 198, here step 33.
    // Step 53 would land exactly on 0, and the max stands for the clamp on the steps after it.
    const double want = i <= 20 ? 10 * i : i <= 33 ? 200 : std::max(0, 200 - 10 * (i - 33));
    EXPECT_EQ(steps[k].r, want);
    if (steps[k].p >= 324) {
      EXPECT_EQ(steps[k].r, 0.0) << "clamped at 0 on the way back";
    }
    EXPECT_EQ(steps[k].pillar, (steps[k].clock & 1) && steps[k].r > 30.0);
  }
  EXPECT_FALSE(steps[0].pillar || steps[2].pillar) << "reach 0 and 20 on odd clocks";
  EXPECT_TRUE(steps[4].pillar) << "reach 40";
}

// The tip distance is scaleX times scaleY, here 50 * 2 = 100, taken before the call lengthens the
// reach. Bob index 0 adds nothing to y, so the tip can be compared with the plain centre of 300.
TEST_F(BoundPair, TipTurnsClockwiseFromStraightAbove) {
  struct Case {
    int p, dx, dy;
  };
  // The degree factor is not exact: a reach of 100 straight up or down comes out as 99.
  for (const Case& c : {Case{0, 0, -99}, Case{90, 100, 0}, Case{180, 0, 99}, Case{270, -99, 0}}) {
    SCOPED_TRACE(c.p);
    ClearPools();
    Actor& a = AwakePair(512, 300);
    a.counter0 = 0;
    a.counter2 = 400;
    a.param = static_cast<std::uint16_t>(c.p);
    a.scaleX = 50.0;
    a.scaleY = 2.0;
    Call(a, 8);
    EXPECT_EQ(a.word0, 512 + c.dx);
    EXPECT_EQ(a.word1, 300 + c.dy);
  }
}

// The pause and the sweep are reset separately: the reset clears the angle and the reach but
// leaves phase alone. Clocks 758 and 759 take it from 50 to 48, and 760 and 761 do not touch it.
TEST_F(BoundPair, PauseRunningAtTheResetCarriesIntoTheNextSweepPhase) {
  Actor& a = AwakePair(512, 234);
  a.counter2 = 758;
  a.phase = 50;
  a.param = 120;
  a.scaleX = 150.0;
  for (int i = 0; i < 4; ++i) Call(a, DartSeed(false));
  EXPECT_EQ(a.counter2, 1) << "758, 759, 760, then the reset at 761";
  EXPECT_EQ(a.phase, 48) << "only the sweep-phase calls counted it down";
  EXPECT_EQ(a.param, 0);
  EXPECT_EQ(a.scaleX, 0.0);
  // Jumps straight to the first sweep clock instead of running the dart calls in between.
  a.counter2 = 300;
  a.counter1 = 0;
  Call(a, 5);
  EXPECT_EQ(a.phase, 47) << "still pausing in the next sweep phase";
  EXPECT_EQ(a.param, 0);
}

// The first two cases differ only in the clock, odd then even, so the colour change comes from its
// parity. The third samples a point 100 above the centre, where a beam of reach 200 at angle 0
// would lie, and expects it blank.
TEST_F(BoundPair, SweepBlobAndWedgeTakeTheFrameParityColour) {
  struct Case {
    int clock, p;
    int px, py;  // a point inside the wedge, clear of the pair's picture
    bool wedge;
    std::uint32_t colour;
  };
  // From p 258 the beam points left and a little down, its crossbar square to it; p 360 completes
  // the sweep, and at angle 0 no wedge is drawn.
  for (const Case& c :
       {Case{301, 258, 414, 320, true, 0x32C8C8}, Case{302, 258, 414, 320, true, 0x96FFFF},
        Case{301, 360, 512, 200, false, 0x32C8C8}}) {
    SCOPED_TRACE(c.clock * 1000 + c.p);
    ClearPools();
    Actor& a = AwakePair(512, 300);
    a.counter0 = 0;
    a.counter1 = 0;
    a.counter2 = static_cast<std::uint16_t>(c.clock);
    a.param = static_cast<std::uint16_t>(c.p);
    a.scaleX = 200.0;
    a.scaleY = 1.0;
    // Unpainted pixels must read 0 for the case without a wedge, so nothing from the previous case
    // may remain.
    ClearBackBuffer();
    const int live = gdi::LiveObjectCount();
    Call(a, 31);
    EXPECT_EQ(gdi::LiveObjectCount(), live) << "pen and brush deleted";
    EXPECT_EQ(BackBufferPixel(512, 300), c.colour) << "the blob at the centre";
    EXPECT_EQ(BackBufferPixel(c.px, c.py), c.wedge ? c.colour : 0u);
  }
}

// Each hit takes 10 from the shot's tag and 1 from the pair, however strong the shot is. The shot
// of 5 drops to -5 and loses its PlayerShot bit, while the one of 30 flies on with 20. A chained
// award at level 4 would pay five times the points.
TEST_F(BoundPair, EachShotCostsOneHitAndPaysAFlatFourHundredSixty) {
  Actor& a = AwakePair(512, 234);
  ChainLevel = 4;
  Actor& strong = PlaceShot(512, 234, 30);
  Actor& weak = PlaceShot(470, 300, 5);
  // In screen terms this shot spans 556 to 564 and overlaps the pair's right edge at 557 by one
  // pixel. One pixel further right it spans 557 to 565, and sharing an edge is not a hit.
  Actor& edge = PlaceShot(512 + 48, 234, 20);   // 44..52 meets the pair's 467..557
  Actor& apart = PlaceShot(512 + 49, 234, 20);  // only touches
  Call(a, DartSeed(false));
  EXPECT_EQ(a.hp, 147);
  EXPECT_EQ(Score, 3 * 460) << "not multiplied by the chain";
  EXPECT_EQ(strong.tag, 20);
  EXPECT_TRUE(strong.attrs & PlayerShot);
  EXPECT_EQ(weak.tag, -5);
  EXPECT_FALSE(weak.attrs & PlayerShot);
  EXPECT_EQ(edge.tag, 10);
  EXPECT_EQ(apart.tag, 20);
  const auto sparks = ActorsRunning(SparkBurst);
  const auto shards = ActorsRunning(ShardBurst);
  ASSERT_EQ(sparks.size(), 3u);
  ASSERT_EQ(shards.size(), 3u);
  // The effects are expected in the order the shots were placed, so index i names the same hit in
  // all three lists.
  const Actor* shots[] = {&strong, &weak, &edge};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sparks[i]->x, shots[i]->x);
    EXPECT_EQ(sparks[i]->y, shots[i]->y);
    EXPECT_EQ(shards[i]->x, shots[i]->x);
    EXPECT_EQ(shards[i]->phase, 0);
  }
  EXPECT_EQ(a.behavior, BoundFigureA);
}

// Three shots overlap the pair, but only as many may count as it takes to reach 60: one from 61,
// two from 62. The break zeroes the attack fields at once and leaves the call, so neither the bob
// removal nor the bob index advance at its end takes place.
TEST_F(BoundPair, HitThatLeavesSixtyBreaksThePairAndStopsTheScan) {
  for (int hp : {61, 62}) {
    SCOPED_TRACE(hp);
    ClearPools();
    Score = 0;
    Actor& a = AwakePair(512, 234);
    a.hp = static_cast<std::int16_t>(hp);
    a.counter0 = 3;
    a.counter1 = 7;
    a.counter2 = 400;
    a.param = 90;
    const int y0 = a.y;
    Actor* shots[3] = {&PlaceShot(512, 234), &PlaceShot(512, 240), &PlaceShot(512, 250)};
    Call(a, 5);
    EXPECT_EQ(a.behavior, BoundFigureBreak);
    EXPECT_EQ(a.hp, 60);
    const int hits = hp - 60;
    EXPECT_EQ(Score, 460 * hits);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(shots[i]->tag, i < hits ? 10 : 20) << "later shots are not weakened";
    }
    EXPECT_EQ(CountActors(SparkBurst), hits);
    EXPECT_EQ(a.counter1, 0);
    EXPECT_EQ(a.counter2, 0);
    EXPECT_EQ(a.param, 0);
    EXPECT_EQ(a.y, y0 + 2 * BobTable[3]) << "the call ended early: the offset stays";
    EXPECT_EQ(a.counter0, 3);
    EXPECT_EQ(a.attrs, HomingTarget);
    EXPECT_EQ(CountActors(FlamePillar) + CountActors(HomingDart), 0) << "no attack after the break";
  }
}

// The break counts in counter1 from 0, so frame n sees count n - 1. Flares on odd counts fall on
// even frames, 30 in all; the award comes at count 55 and the change to the left figure at count
// 60. Chain level 2 pays 5000 three times, while the popup keeps the base 5000 and the level
// apart.
TEST_F(BoundPair, BreakLastsSixtyOneFramesAwardsOnFrameFiftySixAndFreesTheLeftFigure) {
  Actor& a = AwakePair(512, 234);
  a.hp = 60;
  a.behavior = BoundFigureBreak;
  a.counter0 = 0;
  a.counter1 = 0;
  const int y0 = a.y;
  ChainLevel = 2;
  ShotGauge = 20;
  ShotGaugeRemainder = 4;
  Actor& shot = PlaceShot(512, 234);
  int flares = 0;
  for (int frame = 1; frame <= 61; ++frame) {
    SCOPED_TRACE(frame);
    const std::uint32_t seed = 70u + static_cast<std::uint32_t>(frame);
    // Replays the two jitter draws, x before y, that the call makes from the same seed.
    SeedRandom(seed);
    const int dx = 4 * JitterTable[Random() & 15];
    const int dy = 4 * JitterTable[Random() & 15];
    const int bob = 2 * BobTable[a.counter0];
    // Flares are left in the pool because only the pair is called. The last one listed is the
    // newest as long as spawns take rising slots and none is freed in between.
    const int before = CountActors(FlareMedium);
    Call(a, seed);
    const auto medium = ActorsRunning(FlareMedium);
    const bool flared = static_cast<int>(medium.size()) == before + 1;
    EXPECT_EQ(flared, frame % 2 == 0) << "a flare on every odd count";
    if (flared) {
      ++flares;
      EXPECT_EQ(medium.back()->x, 512 + dx);
      EXPECT_EQ(medium.back()->y, y0 + bob + dy);
    }
    EXPECT_EQ(shot.tag, 20) << "no hit check during the break";
    EXPECT_EQ(a.hp, 60);
    if (frame < 56) {
      EXPECT_EQ(Score, 0);
      EXPECT_EQ(CountActors(FlareBig), 0);
    }
    if (frame == 56) {
      EXPECT_EQ(Score, 5000 * 3);
      EXPECT_EQ(ShotGauge, 23);
      EXPECT_EQ(ShotGaugeRemainder, 4);
      const auto big = ActorsRunning(FlareBig);
      const auto popups = ActorsRunning(ScorePopup);
      ASSERT_EQ(big.size(), 1u);
      ASSERT_EQ(popups.size(), 1u);
      EXPECT_EQ(big[0]->y, y0 + bob);
      EXPECT_EQ(popups[0]->param, 5000);
      EXPECT_EQ(popups[0]->phase, 2);
      EXPECT_LT(big[0] - ActorPool, popups[0] - ActorPool) << "the big flare is spawned first";
    }
    if (frame < 61) {
      EXPECT_EQ(a.behavior, BoundFigureBreak);
      EXPECT_EQ(BossScratchB, 0);
      EXPECT_EQ(a.x, 512);
    }
    EXPECT_EQ(a.y, y0);
  }
  EXPECT_EQ(flares, 30);
  EXPECT_EQ(Score, 15000) << "awarded once";
  EXPECT_EQ(a.behavior, BoundFigureB);
  EXPECT_EQ(a.status & Initialized, 0) << "the left figure runs its own set-up";
  EXPECT_EQ(BossScratchB, 1);
  EXPECT_EQ(a.x, 502);
  EXPECT_EQ(a.hp, 60);
  EXPECT_EQ(a.attrs, HomingTarget) << "still a homing target throughout";
}

// Odd clock 301 with reach 100 makes a pillar due, so its absence comes from the full pool alone.
// Starting at 62 hit points, the first hit leaves 61 and the second starts the break, so both the
// sweep and the break run without a free slot.
TEST_F(BoundPair, FullPoolSkipsPillarsAndEffectsButNotPointsGaugeOrTheBreak) {
  Actor& a = AwakePair(512, 234);
  a.counter2 = 301;
  a.param = 60;
  a.scaleX = 100.0;
  a.hp = 62;
  PlaceShot(512, 234);
  FillActors();
  Call(a, 11);
  EXPECT_EQ(a.hp, 61);
  EXPECT_EQ(Score, 460);
  EXPECT_EQ(CountActors(FlamePillar), 0);
  EXPECT_EQ(a.param, 66) << "the sweep goes on without its pillar";

  // The second shot needs an actor slot of its own, so the fillers make way for it and are put
  // back before the call.
  FreeFillers();
  PlaceShot(512, 234);
  FillActors();
  Call(a, 12);
  ASSERT_EQ(a.behavior, BoundFigureBreak);
  for (int i = 0; i < 61; ++i) Call(a, 100u + static_cast<std::uint32_t>(i));
  EXPECT_EQ(Score, 2 * 460 + 5000);
  EXPECT_EQ(ShotGauge, 3);
  EXPECT_EQ(BossScratchB, 1);
  EXPECT_EQ(a.behavior, BoundFigureB);
  EXPECT_EQ(CountActors(FlareMedium) + CountActors(FlareBig) + CountActors(ScorePopup), 0);
}

}  // namespace
