/*
 * Calls the boss's body directly, one frame's worth at a time, and checks the result in actor
 * fields, the actor pool, back-buffer pixels and globals such as Score and BossScratchA. Tests
 * that depend on random draws seed the generator, make the same draws themselves, then pass that
 * seed to Call so the code under test repeats them. Arms, shots and the player are mostly props:
 * they are placed by hand and the body reacts to them. The tests follow its life from dormancy
 * through wandering, regrowing arms and draining the player to the wreck.
 */
#include <set>

#include "actors/names.h"
#include "effects/effects.h"
#include "halo_world.h"

namespace {

class HaloBody : public HaloWorld {};

constexpr std::uint32_t BluePx = 0x0000FF;
constexpr std::uint32_t RedPx = 0xFF0000;
constexpr std::uint32_t CyanPx = 0x00FFFF;

// The awake state is set up on purpose: a step of 5 and a counter1 of 20, past the body's redraw
// limit of 10, would move it and draw random numbers at once. Passing seed 9 to Call restarts the
// generator, so the value read afterwards equals next only if the last call drew nothing.
TEST_F(HaloBody, DormantPartsDoNothingAtAll) {
  BossEntered = 0;
  for (ActorBehavior kind : {HaloBoss, BladeArm, ClawArm}) {
    SCOPED_TRACE(BehaviorName(kind));
    ClearPools();
    Actor& body = Spawn(HaloBoss, 512, 234);
    body.hp = 80;
    Actor& part = kind == HaloBoss ? body : Spawn(kind, 470, 260);
    part.vx = 5;
    part.counter1 = 20;
    Actor& shot = Shot(part.x, part.y, 20);
    ClearBackBuffer();
    const auto before = BackBufferPixels();
    const Actor copy = part;
    SeedRandom(9);
    const int next = Random();
    for (int i = 0; i < 30; ++i) Call(part, 9);
    EXPECT_EQ(part.x, copy.x);
    EXPECT_EQ(part.y, copy.y);
    EXPECT_EQ(part.status, copy.status);
    EXPECT_EQ(part.attrs, 0) << "no HomingTarget before the entrance";
    EXPECT_EQ(shot.tag, 20);
    EXPECT_EQ(BackBufferPixels(), before);
    EXPECT_EQ(Random(), next) << "no random draws";
  }
}

// The spawner sets hp before the first call and setup must leave it alone. The two attrs bits set
// here are there to be overwritten; or-ing HomingTarget in would keep ContactHazard and fail the
// test.
TEST_F(HaloBody, SetupAssignsItsBitsAndKeepsTheSpawnersHitPoints) {
  Actor& body = Spawn(HaloBoss, 512, 234);
  body.hp = 80;
  body.attrs = ContactHazard | PlayerShot;
  Call(body);
  EXPECT_TRUE(body.status & Initialized);
  EXPECT_EQ(body.halfWidth, 20);
  EXPECT_EQ(body.halfHeight, 70);
  EXPECT_EQ(body.attrs, HomingTarget) << "assigned, not or-ed: touching the body is harmless";
  EXPECT_EQ(body.hp, 80);
}

// The rows pin the walls to x 312 and 712 and y 84 and 684. At x 651 the right edge is 651 + 60 =
// 711, still inside, so the full step of 7 is taken and the body ends at 658, past the limit. At
// 652 the sum is 712 and the step is refused.
struct WallCase {
  const char* what;
  int x, y, vx, vy;
  int wantX, wantY;
};

// Walls: more than 60 from a side, 70 from the bottom, 100 from the top; tested before the step.
const WallCase WallCases[] = {
    {"free step", 500, 300, 3, -4, 503, 296},
    {"right wall tested before the step", 651, 300, 7, 0, 658, 300},
    {"right wall blocks", 652, 300, 7, 0, 652, 300},
    {"left wall tested before the step", 373, 300, -7, 0, 366, 300},
    {"left wall blocks", 372, 300, -7, 0, 372, 300},
    {"bottom wall tested before the step", 500, 613, 0, 7, 500, 620},
    {"bottom wall blocks", 500, 614, 0, 7, 500, 614},
    {"top wall is 100 above", 500, 185, 0, -7, 500, 178},
    {"top wall blocks", 500, 184, 0, -7, 500, 184},
    {"blocked on one axis only", 652, 300, 7, 5, 652, 305},
};

// A refused step stays in vx and vy, so the body goes on pushing at the wall until a new step is
// drawn. Each axis is tested alone, which lets it slide along a wall.
TEST_F(HaloBody, WandersWithinItsWallsAndKeepsABlockedStep) {
  for (const WallCase& c : WallCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Actor& body = Body(c.x, c.y);
    body.vx = c.vx;
    body.vy = c.vy;
    Call(body);
    EXPECT_EQ(body.x, c.wantX);
    EXPECT_EQ(body.y, c.wantY);
    EXPECT_EQ(body.vx, c.vx);
    EXPECT_EQ(body.vy, c.vy);
  }
}

// counter1 is 0 at the start and grows by one per call, so it first exceeds 10 before call 12. The
// draw sets it back and the same call counts it up to 1, which makes the next gaps 11 calls: 23,
// then 34.
TEST_F(HaloBody, DrawsANewStepOnTheTwelfthCallThenEveryEleventhAndMovesByItTheCallAfter) {
  Actor& body = Body(512, 300);
  std::set<int> drawn;
  for (int call = 1; call <= 34; ++call) {
    SCOPED_TRACE(call);
    const std::uint32_t seed = 500u + static_cast<std::uint32_t>(call);
    SeedRandom(seed);
    // The order of the two draws matters: x takes the first and y the second, as in the body.
    const int vx = RandomSignedStep(7);
    const int vy = RandomSignedStep(7);
    const int oldX = body.x, oldY = body.y, oldVx = body.vx, oldVy = body.vy;
    // Must be read before the call, because the call that draws also resets the counter.
    const bool due = body.counter1 > 10;
    Call(body, seed);
    EXPECT_EQ(body.x, oldX + oldVx) << "the move uses the step from before this call";
    EXPECT_EQ(body.y, oldY + oldVy);
    if (due) {
      drawn.insert(call);
      EXPECT_EQ(body.vx, vx);
      EXPECT_EQ(body.vy, vy);
    } else {
      EXPECT_EQ(body.vx, oldVx);
      EXPECT_EQ(body.vy, oldVy);
    }
  }
  EXPECT_EQ(drawn, (std::set<int>{12, 23, 34}));
  EXPECT_EQ(body.counter1, 1);
}

// counter0 flips between 0 and 1 on each call and picks the colour: the first call leaves 1 and
// draws blue, the second leaves 0 and draws red.
TEST_F(HaloBody, TethersAlternateBlueAndRedToBothArms) {
  Actor& body = Body(512, 234);
  Actor& blade = Blade(body);
  Actor& claw = Claw(body);
  (void)blade;
  (void)claw;
  for (int call = 1; call <= 4; ++call) {
    SCOPED_TRACE(call);
    body.counter1 = 0;  // keep it still
    ClearBackBuffer();
    Call(body);
    const auto px = BackBufferPixels();
    const std::uint32_t want = (call & 1) ? BluePx : RedPx;
    // First pixels of the three blade and three claw lines.
    for (int i = 0; i < 3; ++i) {
      // The three lines of a side start one pixel further in and two further down each time: (494,
      // 222), (495, 224), (496, 226) for the blade, mirrored from (530, 222) for the claw.
      EXPECT_EQ(At(px, 512 - 18 + i, 234 - 12 + 2 * i), want);
      EXPECT_EQ(At(px, 512 + 18 - i, 234 - 12 + 2 * i), want);
    }
    // The blade tethers end at (blade x + 20, blade y - 65 ...): one pixel before the end.
    EXPECT_EQ(At(px, 483, 210), want);
    EXPECT_EQ(body.counter0, (call & 1) ? 1 : 0);
  }
}

// param counts the frames without a blade and counter2 those without a claw. The regrowing blade
// at (300, 400) holds param at 0 and gets the tether, which ends at (300 + 20, 400 - 65) = (320,
// 335).
TEST_F(HaloBody, TethersFollowARegrowingArmAndMissNothingElse) {
  Actor& body = Body(512, 234);
  Actor& regrow = Spawn(BladeArmRegrow, 300, 400);
  Spawn(BladeArmDying, 462, 274);  // a wreck is no arm
  body.counter1 = 0;
  ClearBackBuffer();
  Call(body);
  const auto px = BackBufferPixels();
  // Line from (494, 222) toward (320, 335): a pixel well along it.
  EXPECT_EQ(At(px, 494, 222), BluePx);
  EXPECT_EQ(body.param, 0) << "a regrowing blade counts as present";
  EXPECT_EQ(body.counter2, 1) << "no claw";
  (void)regrow;
}

// Both counts run side by side and reach 121 on the same call, which spawns the arms and clears
// the counts. Holding counter1 at 0 prevents a new step, so the body is still at (512, 234) when
// the arms appear.
TEST_F(HaloBody, RegrowsEachLostArmOnThe121stFrameWithoutIt) {
  Actor& body = Body(512, 234);
  Spawn(BladeArmDying, 100, 100);  // a wreck's frames count as missing
  for (int frame = 1; frame <= 121; ++frame) {
    SCOPED_TRACE(frame);
    body.counter1 = 0;
    Call(body);
    const bool due = frame == 121;
    EXPECT_EQ(CountActors(BladeArmRegrow), due ? 1 : 0);
    EXPECT_EQ(CountActors(ClawArmRegrow), due ? 1 : 0);
  }
  const Actor& blade = *ActorsRunning(BladeArmRegrow)[0];
  const Actor& claw = *ActorsRunning(ClawArmRegrow)[0];
  // The arms appear at fixed offsets from the body: the blade at (512 - 50, 234 + 40), the claw at
  // (512 + 45, 234 + 30).
  EXPECT_EQ(blade.x, 462);
  EXPECT_EQ(blade.y, 274);
  EXPECT_EQ(claw.x, 557);
  EXPECT_EQ(claw.y, 264);
  EXPECT_EQ(blade.attrs, 0);
  EXPECT_EQ(claw.attrs, 0);
  EXPECT_EQ(body.param, 0);
  EXPECT_EQ(body.counter2, 0);
}

// One frame with a claw throws away the 100 frames already counted, so the regrowth needs the full
// 121 again and not just 21 more.
TEST_F(HaloBody, AClawSeenInBetweenRestartsTheClawsCount) {
  Actor& body = Body(512, 234);
  Blade(body);
  for (int frame = 0; frame < 100; ++frame) Call(body);
  EXPECT_EQ(body.counter2, 100);
  Actor& claw = Claw(body);
  Call(body);
  EXPECT_EQ(body.counter2, 0);
  ClearActor(claw);
  for (int frame = 1; frame <= 121; ++frame) {
    body.counter1 = 0;
    Call(body);
    EXPECT_EQ(CountActors(ClawArmRegrow), frame == 121 ? 1 : 0) << frame;
  }
}

// The count is cleared even when the spawn fails, so a full pool delays the arm by another 121
// frames; it is not retried on the next call. The first loop stops at 120, which makes the call
// after FillActors the one that is due.
TEST_F(HaloBody, ARegrowthWithoutASlotIsSkippedAndCountsAgain) {
  Actor& body = Body(512, 234);
  Blade(body);
  for (int frame = 1; frame < 121; ++frame) Call(body);
  FillActors();
  Call(body);
  EXPECT_EQ(body.counter2, 0) << "the count starts again";
  for (Actor* a : ActorsRunning(IdleBehavior)) ClearActor(*a);
  for (int frame = 1; frame <= 121; ++frame) {
    Call(body);
    EXPECT_EQ(CountActors(ClawArmRegrow), frame == 121 ? 1 : 0) << frame;
  }
}

// A claw holding the player in front of the body, and the drain started.
class Drain : public HaloWorld {
 protected:
  // Builds the pose a finished carry leaves: the claw 120 below the body and the player 40 below
  // the claw. Both carry Held, and BossScratchA holds the frames the drain has left.
  void SetUp() override {
    HaloWorld::SetUp();
    body_ = &Body(512, 234);
    claw_ = &Claw(*body_);
    claw_->x = 512;
    claw_->y = 354;
    claw_->status |= Held;
    player_ = &Player(512, 394);
    player_->status = Held;
    BossScratchA = 30;
  }
  // One body call; the sparks it spawned are counted and removed.
  int CallBody() {
    body_->counter1 = 0;
    Call(*body_);
    const int sparks = CountActors(DrainSpark);
    for (Actor* s : ActorsRunning(DrainSpark)) ClearActor(*s);
    return sparks;
  }
  Actor* body_ = nullptr;
  Actor* claw_ = nullptr;
  Actor* player_ = nullptr;
};

// The count drops first and life is taken when the new value is odd: 29, 27 and so on down to 1,
// which is 15 times, so 100 becomes 85. The call that reaches 0 frees both actors and gives the
// player Intangible with phase 20.
TEST_F(Drain, LastsThirtyFramesCostsFifteenLifeAndReleasesThePlayerInvulnerable) {
  for (int frame = 1; frame <= 30; ++frame) {
    SCOPED_TRACE(frame);
    const int hpBefore = player_->hp;
    EXPECT_EQ(CallBody(), 2);
    EXPECT_EQ(BossScratchA, 30 - frame);
    EXPECT_EQ(hpBefore - player_->hp, ((30 - frame) & 1) ? 1 : 0) << "life goes on odd counts";
    if (frame < 30) {
      EXPECT_TRUE(player_->status & Held);
      EXPECT_TRUE(claw_->status & Held);
      EXPECT_EQ(player_->phase, 0);
    }
  }
  EXPECT_EQ(player_->hp, 85);
  EXPECT_FALSE(player_->status & Held);
  EXPECT_FALSE(claw_->status & Held);
  EXPECT_TRUE(player_->status & Intangible);
  EXPECT_EQ(player_->phase, 20);
  EXPECT_EQ(CallBody(), 0) << "over: no more sparks";
  EXPECT_EQ(player_->hp, 85);
}

// The drain would take 15, but only 3 are left; life must stay at 0 and not go negative.
TEST_F(Drain, LifeStopsAtZero) {
  player_->hp = 3;
  for (int frame = 0; frame < 30; ++frame) CallBody();
  EXPECT_EQ(player_->hp, 0);
}

// Beam and tether read the same counter0 flip, so their colours swap together. With the body at y
// 234 the beam starts at (512, 174), (542, 189) and (482, 189).
TEST_F(Drain, BeamIsCyanUnderARedTetherAndRedUnderABlueOne) {
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    ClearBackBuffer();
    CallBody();
    const auto px = BackBufferPixels();
    const bool blueTether = frame & 1;
    EXPECT_EQ(body_->counter0, blueTether ? 1 : 0);
    // The beam's three starts: above the head and at both shoulders.
    for (int dx : {0, 30, -30}) {
      EXPECT_EQ(At(px, 512 + dx, 234 - (dx == 0 ? 60 : 45)), blueTether ? RedPx : CyanPx) << dx;
    }
  }
}

// A claw with another behavior does not count as one, so the drain pauses with its count and the
// player's life untouched. It resumes at 30 once the claw is back.
TEST_F(Drain, WaitsWhileNoClawIsFoundAndSparksWithoutASlotAreSkipped) {
  claw_->behavior = ClawArmDying;
  EXPECT_EQ(CallBody(), 0);
  EXPECT_EQ(BossScratchA, 30) << "the drain advances only with a claw";
  EXPECT_EQ(player_->hp, 100);
  claw_->behavior = ClawArm;

  FillActors();
  for (int frame = 0; frame < 30; ++frame) CallBody();
  EXPECT_EQ(player_->hp, 85) << "a full pool only costs the sparks";
  EXPECT_FALSE(player_->status & Held);
}

class HaloDeath : public HaloWorld {};

// Shots are taken in spawn order and each hit costs the body 1 hp and the shot 10 of its tag; a
// shot that falls below zero, 5 - 10 = -5, loses PlayerShot. The third hit kills, so the fifth
// shot is not looked at. The bonus is multiplied by ChainLevel + 1: 1380 + 20000 * 5 = 101380.
TEST_F(HaloDeath, EachShotPaysFourSixtyAndTheKillEndsTheScan) {
  Actor& body = Body(512, 234);
  body.hp = 3;
  ChainLevel = 4;
  Actor& first = Shot(512, 234, 20);
  Actor& second = Shot(512, 200, 5);
  Actor& missing = Shot(512 + 24, 234, 20);  // boxes only touch
  Actor& killing = Shot(512, 290, 20);
  Actor& spared = Shot(512, 250, 20);
  Call(body);
  EXPECT_EQ(body.behavior, HaloBossDying);
  EXPECT_EQ(first.tag, 10);
  EXPECT_EQ(second.tag, -5);
  EXPECT_FALSE(second.attrs & PlayerShot);
  EXPECT_EQ(missing.tag, 20);
  EXPECT_EQ(killing.tag, 10);
  EXPECT_EQ(spared.tag, 20) << "scanning stopped at the death";
  EXPECT_EQ(Score, 3 * 460 + 20000 * 5);
  EXPECT_EQ(CountActors(SparkBurst), 3);
  EXPECT_EQ(CountActors(ShardBurst), 3);
  const auto popups = ActorsRunning(ScorePopup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->param, 20000);
  EXPECT_EQ(popups[0]->phase, 4);
  EXPECT_EQ(popups[0]->x, 512);
  EXPECT_EQ(popups[0]->y, 234);
}

// Halving truncates toward zero, so (5, -7) becomes (2, -3). A component that was 0 before halving
// becomes 1, while -1 becomes 0 and stays there: the zero test looks at the old step.
TEST_F(HaloDeath, TheWreckDriftsAtHalfItsStepFlaresFifteenTimesAndRaisesTheGauge) {
  struct Case {
    int vx, vy, wantVx, wantVy;
  };
  for (const Case& c : {Case{0, 0, 1, 1}, Case{5, -7, 2, -3}, Case{-1, 0, 0, 1}}) {
    SCOPED_TRACE(c.vx * 100 + c.vy);
    ClearPools();
    Actor& body = Body(512, 300);
    body.hp = 1;
    body.vx = c.vx;
    body.vy = c.vy;
    BossScratchA = 17;
    ShotGauge = 20;
    ShotGaugeRemainder = 0;
    Shot(body.x - c.vx, body.y - c.vy, 20);  // where the body stands after this call's move
    Call(body);
    ASSERT_EQ(body.behavior, HaloBossDying);
    EXPECT_EQ(body.counter0, 30);
    EXPECT_EQ(body.vx, c.wantVx);
    EXPECT_EQ(body.vy, c.wantVy);
    EXPECT_EQ(BossScratchA, 17) << "the drain word is left as it stood";
    for (Actor* a : ActorsRunning(ScorePopup)) ClearActor(*a);
    for (Actor* a : ActorsRunning(IdleBehavior)) ClearActor(*a);

    const int x0 = body.x, y0 = body.y;
    int flares = 0;
    for (int frame = 1; frame <= 30; ++frame) {
      SCOPED_TRACE(frame);
      ASSERT_EQ(body.behavior, HaloBossDying);
      Call(body, 40u + static_cast<std::uint32_t>(frame));
      // Nothing runs the flares here, so they pile up and this is a running total. They appear on
      // odd values of counter0, 15 of them between 30 and 1.
      flares = CountActors(FlareMedium);
      if (frame < 30) {
        EXPECT_EQ(body.x, x0 + frame * c.wantVx);
        EXPECT_EQ(body.y, y0 + frame * c.wantVy);
        EXPECT_EQ(ShotGauge, 20);
      }
    }
    EXPECT_EQ(body.behavior, nullptr);
    EXPECT_EQ(flares, 15);
    EXPECT_EQ(ShotGauge, 25);
    const auto big = ActorsRunning(FlareBig);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0]->x, x0 + 30 * c.wantVx);
    EXPECT_EQ(big[0]->y, y0 + 30 * c.wantVy);
  }
}

// The flare is placed around the spot before the wreck's step of (2, 1), with the first draw for x
// and the second for y. counter0 is read before it drops: 29 gives a flare, 28 does not.
TEST_F(HaloDeath, FlaresScatterByTheJitterDrawsOnOddCounts) {
  Actor& body = Body(512, 300);
  body.behavior = HaloBossDying;
  body.counter0 = 29;
  body.vx = 2;
  body.vy = 1;
  SeedRandom(123);
  const int a = JitterTable[Random() & 15];
  const int b = JitterTable[Random() & 15];
  Call(body, 123);
  const auto flares = ActorsRunning(FlareMedium);
  ASSERT_EQ(flares.size(), 1u);
  EXPECT_EQ(flares[0]->x, 512 + 4 * a);
  EXPECT_EQ(flares[0]->y, 300 + 4 * b);
  Call(body, 124);
  EXPECT_EQ(CountActors(FlareMedium), 1) << "none on an even count";
}

// The score is added directly and does not depend on the popup getting a slot: 460 for the hit and
// 20000 for the kill.
TEST_F(HaloDeath, AKillWithAFullPoolStillPaysAndDies) {
  Actor& body = Body(512, 234);
  body.hp = 1;
  Shot(512, 234, 20);
  FillActors();
  Call(body);
  EXPECT_EQ(body.behavior, HaloBossDying);
  EXPECT_EQ(Score, 460 + 20000);
  EXPECT_EQ(CountActors(ScorePopup), 0);
}

// 40 frames cover the 30 of the drain and some without the beam, and 31 more cover the killing
// call plus the wreck's 30. Sparks are removed each frame so they do not fill the pool.
TEST_F(HaloBody, EveryCallDeletesTheDrawingObjectsItCreates) {
  Actor& body = Body(512, 234);
  Blade(body);
  Actor& claw = Claw(body);
  claw.status |= Held;
  Player(512, 394).status = Held;
  BossScratchA = 30;
  const int live = gdi::LiveObjectCount();
  for (int frame = 0; frame < 40; ++frame) {
    Call(body);
    EXPECT_EQ(gdi::LiveObjectCount(), live) << frame;
    for (Actor* s : ActorsRunning(DrainSpark)) ClearActor(*s);
  }
  body.hp = 1;
  Shot(body.x, body.y, 20);
  for (int frame = 0; frame < 31; ++frame) Call(body);
  EXPECT_EQ(body.behavior, nullptr);
  EXPECT_EQ(gdi::LiveObjectCount(), live);
}

}  // namespace
