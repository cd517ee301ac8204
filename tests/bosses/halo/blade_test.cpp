/*
 * Drives the blade arm through its states, together with the thrown blade, the wreck and the
 * regrowth that take turns with it. The arm rides beside the body in state 0, swings out in 1,
 * waits away in 2, throws the blade and waits for it in 3, is recalled in 4 and flies back in 5.
 * The blade reports its end by setting the arm's counter1 to 4, and a missing body breaks the arm
 * off in any state. Seeds from SwingSeed choose whether an attached arm starts a swing.
 */
#include <algorithm>

#include "effects/effects.h"
#include "halo_world.h"

namespace {

// Repeats one brightness in all three colour bytes: 245 becomes 0xF5F5F5. The value must stay
// within 0 to 255 or it would carry into the next byte.
constexpr std::uint32_t Grey(int g) { return static_cast<std::uint32_t>(g * 0x010101); }

// Starts with a body at (512, 234) and its arm at the attach point, 50 left of and 40 below it.
// The player stands at height 600, which the throw has to match.
class BladeArmTest : public HaloWorld {
 protected:
  void SetUp() override {
    HaloWorld::SetUp();
    body_ = &Body(512, 234);
    arm_ = &Blade(*body_);
    player_ = &Player(500, 600);
  }
  // Calls the arm until its state is `state` or `limit` calls have passed; returns the calls made.
  int CallUntilState(int state, int limit) {
    int calls = 0;
    while (arm_->counter1 != state && calls < limit) {
      // The seed keeps the arm from swinging again if it is back at the body. A result equal to
      // the limit means that the state may not have been reached.
      Call(*arm_, SwingSeed(false));
      ++calls;
    }
    return calls;
  }
  // The arm swung out and waiting, just entered state 2.
  void SwingOut() {
    // One call starts the swing, 21 move the arm and the 22nd ends it. That last call already
    // counts as the first one away, so tests go on counting from 2.
    Call(*arm_, SwingSeed(true));
    for (int i = 0; i < 22; ++i) Call(*arm_);
    ASSERT_EQ(arm_->counter1, 2);
  }
  Actor* body_ = nullptr;
  Actor* arm_ = nullptr;
  Actor* player_ = nullptr;
};

TEST_F(BladeArmTest, SetupAssignsItsBitsAndFiveHitPoints) {
  Actor& fresh = Spawn(BladeArm, 462, 274);
  // A bit the arm never uses is set first, to show that setup replaces the attributes instead of
  // adding to them.
  fresh.attrs = PlayerShot;
  Call(fresh, SwingSeed(false));
  EXPECT_EQ(fresh.attrs, HomingTarget | ContactHazard);
  EXPECT_EQ(fresh.hp, 5);
  EXPECT_EQ(fresh.halfWidth, 25);
  EXPECT_EQ(fresh.halfHeight, 70);
}

TEST_F(BladeArmTest, AttachedItRidesBesideTheBodyWithTheStepLeftFromItsReturn) {
  body_->x = 600;
  body_->y = 300;
  // A remainder like the one a return flight leaves. The attach point is (550, 340), and the step
  // of (3, 2) is added on top of it.
  arm_->vx = 3;
  arm_->vy = 2;
  Call(*arm_, SwingSeed(false));
  EXPECT_EQ(arm_->x, 553);
  EXPECT_EQ(arm_->y, 342);
  EXPECT_EQ(arm_->counter1, 0);
}

TEST_F(BladeArmTest, SwingsOut462PixelsInTwentyOneFramesWithTheFanOnOddOnes) {
  Call(*arm_, SwingSeed(true));
  EXPECT_EQ(arm_->counter1, 1);
  EXPECT_EQ(arm_->vx, 0);
  EXPECT_EQ(arm_->x, 462);
  for (int k = 1; k <= 21; ++k) {
    SCOPED_TRACE(k);
    // The fan is drawn before the arm moves, so its corners follow from the old x.
    const int xBefore = arm_->x;
    ClearBackBuffer();
    Call(*arm_);
    // The steps are 2, 4, 6 and so on up to 42, so after k calls the arm has gone k * (k + 1)
    // pixels: 462 after 21, which is x = 0.
    EXPECT_EQ(arm_->x, 462 - k * (k + 1));
    EXPECT_EQ(arm_->y, 274) << "at the body's height";
    EXPECT_EQ(arm_->counter1, 1);
    // The fan's centroid, with the corners (492, 219), (x - 10, 190 + 4k), (x, 358 - 4k).
    const int cx = (492 + xBefore - 10 + xBefore) / 3;
    // The corner heights add up to 767 for every k, as 4k is added to one and taken from another,
    // so the centroid stays in row 255. The grey fades from 245 at k = 1 to 45 at k = 21.
    const std::uint32_t pixel = At(BackBufferPixels(), cx, 255);
    if (k & 1)
      EXPECT_EQ(pixel, Grey(255 - 10 * k));
    else
      EXPECT_NE(pixel, Grey(255 - 10 * k));
  }
  EXPECT_EQ(arm_->x, 0);
  Call(*arm_);
  EXPECT_EQ(arm_->counter1, 2) << "the 22nd call ends the swing";
  EXPECT_EQ(arm_->vx, 0);
  EXPECT_EQ(arm_->vy, 0);
  EXPECT_EQ(arm_->x, 0);
  EXPECT_EQ(arm_->counter0, 1) << "the entering call is the first away";
  EXPECT_EQ(arm_->attrs, ContactHazard) << "no homing target while away, still a hazard";
}

TEST_F(BladeArmTest, StaysAwaySixtyOneCallsThenThrowsTheBladeAtThePlayersHeight) {
  SwingOut();
  // The check stands before the call, so no blade may exist through call 60, and the 61st throws
  // it.
  for (int call = 2; call <= 61; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(CountActors(ThrownBlade), 0);
    Call(*arm_);
    EXPECT_EQ(arm_->x, 0);
  }
  const auto thrown = ActorsRunning(ThrownBlade);
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_EQ(thrown[0]->x, Left + 20);
  EXPECT_EQ(thrown[0]->y, 600);
  EXPECT_EQ(thrown[0]->word0, Left);
  EXPECT_EQ(arm_->counter1, 3);
  EXPECT_EQ(arm_->counter0, 0);
  // Waiting in state 3 has no time limit: nothing but the report moves the arm on, and no second
  // blade is thrown.
  for (int call = 0; call < 500; ++call) Call(*arm_);
  EXPECT_EQ(arm_->counter1, 3) << "waits for the blade's report";
  EXPECT_EQ(arm_->x, 0);
  EXPECT_EQ(CountActors(ThrownBlade), 1);
}

TEST_F(BladeArmTest, WithoutASlotForTheBladeItStaysAwayAndTriesAgainSixtyOneCallsLater) {
  SwingOut();
  for (int call = 2; call <= 60; ++call) Call(*arm_);
  // The pool is filled just before the 61st call, so exactly the throwing call finds no slot.
  FillActors();
  Call(*arm_);
  EXPECT_EQ(arm_->counter1, 2) << "no blade, so no waiting for one";
  EXPECT_EQ(arm_->counter0, 0);
  EXPECT_EQ(CountActors(ThrownBlade), 0);
  for (Actor* a : ActorsRunning(IdleBehavior)) ClearActor(*a);
  // The count restarted at 0 and not at 1 as after a swing, so the second try takes 61 full calls.
  for (int call = 1; call <= 61; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(CountActors(ThrownBlade), 0);
    Call(*arm_);
  }
  EXPECT_EQ(CountActors(ThrownBlade), 1);
  EXPECT_EQ(arm_->counter1, 3);
}

TEST_F(BladeArmTest, RecalledItWaitsElevenCallsThenFliesBackAndReattaches) {
  SwingOut();
  for (int call = 2; call <= 61; ++call) Call(*arm_);
  ASSERT_EQ(arm_->counter1, 3);
  // Plays the part of the blade, which sets this when it comes to its end.
  arm_->counter1 = 4;
  for (int call = 1; call <= 10; ++call) {
    Call(*arm_);
    EXPECT_EQ(arm_->counter1, 4) << call;
    EXPECT_EQ(arm_->x, 0);
  }
  Call(*arm_);
  EXPECT_EQ(arm_->counter1, 5);
  // A sixth of the way to a point near the body: 472 / 6 gives 78, and 10 / 6 is cut to 1. This
  // step is kept for the flight instead of being worked out as an easing curve here.
  EXPECT_EQ(arm_->vx, (512 - 0 - 40) / 6);
  EXPECT_EQ(arm_->vy, (234 - 274 + 50) / 6);
  EXPECT_EQ(arm_->x, 78) << "the 11th call makes the first step";
  EXPECT_TRUE(arm_->attrs & HomingTarget);
  const int calls = CallUntilState(0, 100);
  EXPECT_LT(calls, 100);
  // One more call in state 0 puts the arm at the attach point plus what is left of its flight
  // step, hence the margin of 3 pixels.
  Call(*arm_, SwingSeed(false));
  EXPECT_GE(arm_->x - 462, 0);
  EXPECT_LE(arm_->x - 462, 3) << "up to 3 pixels right of the attach point";
  EXPECT_GE(arm_->y - 274, 0);
  EXPECT_LE(arm_->y - 274, 3);
  EXPECT_EQ(arm_->attrs, HomingTarget | ContactHazard);
}

TEST_F(BladeArmTest, FiveHitsBreakItOffForAChainedFourThousand) {
  ChainLevel = 2;
  // Four shots spread over the arm's height hit on the same call. Each has 10 of its tag left
  // afterwards, so the second call gets its fifth hit without a new shot.
  for (int i = 0; i < 4; ++i) Shot(462, 274 - 20 * i, 20);
  Call(*arm_, SwingSeed(false));
  EXPECT_EQ(arm_->hp, 1);
  EXPECT_EQ(Score, 4 * 120);
  EXPECT_EQ(CountActors(SparkBurst), 4);
  EXPECT_EQ(CountActors(ShardBurst), 4);
  arm_->vx = 0;
  arm_->vy = -5;
  Call(*arm_, SwingSeed(false));
  EXPECT_EQ(arm_->behavior, BladeArmDying);
  // Only one more hit is scored although four shots still overlap: the arm stops taking hits once
  // it breaks. The reward is 4000 times the chain level plus one, so the total is 600 + 12000.
  EXPECT_EQ(Score, 5 * 120 + 4000 * 3);
  EXPECT_EQ(arm_->attrs & ContactHazard, 0);
  EXPECT_EQ(arm_->counter0, 20);
  // The wreck gets half the arm's speed, cut towards zero, and 1 where the speed was 0: (0, -5)
  // becomes (1, -2).
  EXPECT_EQ(arm_->vx, 1);
  EXPECT_EQ(arm_->vy, -2);
  const auto popups = ActorsRunning(ScorePopup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->param, 4000);
  EXPECT_EQ(popups[0]->phase, 2);
}

TEST_F(BladeArmTest, TheWreckDriftsTwentyFramesWithTenFlaresAndRaisesTheGauge) {
  arm_->behavior = BladeArmDying;
  arm_->counter0 = 20;
  arm_->vx = 1;
  arm_->vy = -2;
  ShotGauge = 20;
  ShotGaugeRemainder = 5;
  for (int frame = 1; frame <= 20; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(arm_->behavior, BladeArmDying);
    Call(*arm_, 60u + static_cast<std::uint32_t>(frame));
    // On the twentieth frame the record is cleared, so its position can no longer be read. The big
    // flare at (482, 234) shows that the last step was still made.
    if (frame < 20) {
      EXPECT_EQ(arm_->x, 462 + frame);
      EXPECT_EQ(arm_->y, 274 - 2 * frame);
    }
  }
  EXPECT_EQ(arm_->behavior, nullptr);
  EXPECT_EQ(CountActors(FlareMedium), 10);
  // Three whole points are added, and the tenths in the remainder stay at 5.
  EXPECT_EQ(ShotGauge, 23);
  EXPECT_EQ(ShotGaugeRemainder, 5);
  const auto big = ActorsRunning(FlareBig);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0]->x, 482);
  EXPECT_EQ(big[0]->y, 234);
}

TEST_F(BladeArmTest, WithoutItsBodyItBreaksOffInEveryStateForNothing) {
  for (int state = 0; state <= 5; ++state) {
    SCOPED_TRACE(state);
    // The round before has turned the arm into a wreck, so every field that matters is put back by
    // hand, with the attributes that belong to the state.
    arm_->behavior = BladeArm;
    arm_->counter1 = static_cast<std::uint16_t>(state);
    arm_->attrs = state >= 2 && state <= 4 ? ContactHazard : HomingTarget | ContactHazard;
    arm_->x = 462;
    arm_->y = 274;
    arm_->vx = state == 1 ? -8 : 0;
    arm_->vy = 0;
    body_->behavior = HaloBossDying;
    ClearBackBuffer();
    Call(*arm_);
    EXPECT_EQ(arm_->behavior, BladeArmDying);
    EXPECT_EQ(arm_->attrs & ContactHazard, 0);
    EXPECT_EQ(arm_->counter0, 20);
    EXPECT_EQ(arm_->vx, state == 1 ? -4 : 1);
    EXPECT_EQ(arm_->vy, 1);
    EXPECT_EQ(arm_->x, 462) << "no step on the call that breaks off";
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(CountActors(ScorePopup), 0);
    const auto px = BackBufferPixels();
    EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return p != 0; }))
        << "drawn once more";
  }
}

// Adds a blade in flight to the arm's fixture. The arm is put into state 3 at x = 0, the state in
// which it waits for the blade's report.
class ThrownBladeTest : public BladeArmTest {
 protected:
  void SetUp() override {
    BladeArmTest::SetUp();
    arm_->counter1 = 3;
    arm_->x = 0;
    blade_ = &Spawn(ThrownBlade, Left + 20, 500);
    blade_->word0 = Left;
  }
  Actor* blade_ = nullptr;
};

TEST_F(ThrownBladeTest, Flies342PixelsOutInEighteenFramesAndTurnsOnTheNineteenth) {
  int x = Left + 20;
  for (int k = 1; k <= 18; ++k) {
    SCOPED_TRACE(k);
    Call(*blade_);
    // The steps shrink from 36 to 2 and add up to 342. The nineteenth step would be 0, and that
    // call turns the blade round.
    x += 38 - 2 * k;
    EXPECT_EQ(blade_->x, x);
    EXPECT_EQ(blade_->y, 500);
    EXPECT_EQ(blade_->counter0, k);
    EXPECT_EQ(blade_->counter1, 0);
  }
  EXPECT_EQ(blade_->x, Left + 362);
  EXPECT_EQ(blade_->attrs, ContactHazard);
  EXPECT_EQ(blade_->halfWidth, 25);
  EXPECT_EQ(blade_->halfHeight, 70);
  Call(*blade_);
  EXPECT_EQ(blade_->vx, 0);
  EXPECT_EQ(blade_->x, Left + 362);
  EXPECT_EQ(blade_->counter1, 1);
  EXPECT_EQ(blade_->counter0, 0);
  EXPECT_EQ(blade_->word0, Left + 362) << "the fan now starts from the turning point";
}

TEST_F(ThrownBladeTest, ReportsToTheArmOnceHalfAPlayfieldBeyondTheLeftEdge) {
  // Nineteen calls bring the blade to its turning point, with speed 0.
  for (int k = 0; k < 19; ++k) Call(*blade_);
  int calls = 0, vx = 0, lastX = blade_->x;
  while (blade_->behavior == ThrownBlade && calls < 100) {
    lastX = blade_->x;
    Call(*blade_);
    ++calls;
    // The call that removes the blade makes no step, so the expected speed must not change any
    // more.
    if (blade_->behavior != ThrownBlade) break;
    vx -= 2;
    EXPECT_EQ(blade_->x, lastX + vx) << calls;
    EXPECT_EQ(arm_->counter1, 3);
  }
  EXPECT_EQ(blade_->behavior, nullptr);
  EXPECT_LT(lastX, 512 - 400) << "gone once it starts a call beyond the mark";
  // Taking the last step back gives the position one call earlier, which must still have been on
  // or right of the mark at 112. Together with the line above this pins down the call on which the
  // blade goes.
  EXPECT_GE(lastX - vx, 512 - 400);
  EXPECT_EQ(arm_->counter1, 4);
}

TEST_F(ThrownBladeTest, WithTheBodyGoneItVanishesAndWithoutAnArmItFliesOnUntilOneExists) {
  for (int k = 0; k < 19; ++k) Call(*blade_);
  // Already beyond the mark at 112, so the blade tries to report on every call. The arm is a wreck
  // and does not count as one to report to.
  blade_->x = 100;
  arm_->behavior = BladeArmDying;
  for (int call = 0; call < 5; ++call) {
    const int before = blade_->x;
    Call(*blade_);
    ASSERT_EQ(blade_->behavior, ThrownBlade);
    EXPECT_EQ(blade_->word0, before) << "checks again on every call";
    EXPECT_LT(blade_->x, before);
  }
  Actor& regrown = Spawn(BladeArm, 462, 274);
  Call(*blade_);
  EXPECT_EQ(blade_->behavior, nullptr);
  EXPECT_EQ(regrown.counter1, 4);

  Actor& another = Spawn(ThrownBlade, 100, 500);
  another.status = Initialized;
  another.counter1 = 1;
  another.vx = -10;
  body_->behavior = HaloBossDying;
  // State 0 makes a wrong report visible, since it would turn into 4.
  regrown.counter1 = 0;
  Call(another);
  EXPECT_EQ(another.behavior, nullptr);
  EXPECT_EQ(regrown.counter1, 0) << "nobody is told";
}

TEST_F(ThrownBladeTest, ShotsScoreButNeverBreakIt) {
  Call(*blade_);
  // The shots are 50 apart in height and both lie within the blade's half height of 70, so each
  // one hits.
  Actor& a = Shot(blade_->x, 500, 20);
  Actor& b = Shot(blade_->x, 450, 20);
  Call(*blade_);
  EXPECT_EQ(Score, 240);
  EXPECT_EQ(a.tag, 10);
  EXPECT_EQ(b.tag, 10);
  EXPECT_EQ(blade_->behavior, ThrownBlade);
  EXPECT_EQ(CountActors(SparkBurst), 2);
}

// Columns that hold something in the rows below the chain.
std::pair<int, int> DrawnColumns(const std::vector<std::uint32_t>& px, int width, int top,
                                 int bottom) {
  // If no pixel is found the result stays {width, -1}, so a caller has to check the last column to
  // know that something was drawn.
  int first = width, last = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x)
      if (px[static_cast<std::size_t>(y) * width + x] != 0) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

TEST_F(ThrownBladeTest, FlyingBackItIsMirroredAndCoversXMinus20ToXPlus40) {
  blade_->status = Initialized;
  blade_->x = 500;
  blade_->counter0 = 30;  // no fan
  // The blade is on its way back. The columns below are measured from x = 500, where the call
  // starts.
  blade_->counter1 = 1;
  blade_->vx = -10;
  ClearBackBuffer();
  Call(*blade_);
  auto [first, last] = DrawnColumns(BackBufferPixels(), width_, 500, 580);
  EXPECT_GE(first, 500 - 20);
  EXPECT_LE(last, 500 + 39);
  EXPECT_GE(last, 500 + 30) << "not centred on x";

  blade_->x = 500;
  // Only the direction of flight is reversed and counter1 is left alone, so the mirroring has to
  // follow the sign of vx. Unmirrored, the drawing is centred: 30 columns left of x and 30 from x
  // on.
  blade_->vx = 10;
  ClearBackBuffer();
  Call(*blade_);
  std::tie(first, last) = DrawnColumns(BackBufferPixels(), width_, 500, 580);
  EXPECT_GE(first, 500 - 30);
  EXPECT_LE(last, 500 + 29);
}

TEST_F(BladeArmTest, TheUprightDrawingLeavesItsLastColumnToTheBackground) {
  // The mask starts at sheet column 61 and runs one column past the 120-wide sheet: clipping
  // drops that column, and the colour's column 59 is black, so x + 29 keeps what lay beneath.
  const ScopedBrush white;
  const gdi::Rect all{0, 0, width_, height_};
  gdi::FillRect(BackBuffer, &all, white.brush);
  DrawBlade(500, 300);
  const auto px = BackBufferPixels();
  int drawn = 0;
  for (int y = 220; y < 380; ++y) {
    EXPECT_EQ(At(px, 529, y), 0xFFFFFFu) << y;
    for (int x = 470; x < 529; ++x) drawn += At(px, x, y) != 0xFFFFFFu;
  }
  EXPECT_GT(drawn, 0) << "the blade itself is drawn";

  ClearBackBuffer();
  // Copies the single sheet column into the left edge of the cleared buffer, to prove that it is
  // black and so adds nothing where the mask is clipped.
  gdi::BitBlt(BackBuffer, 0, 0, 1, 160, SpriteSheet[5], 59, 0, gdi::SrcCopy);
  const auto sheet = BackBufferPixels();
  for (int y = 0; y < 160; ++y) EXPECT_EQ(At(sheet, 0, y), 0u) << "colour column 59, row " << y;
}

class BladeRegrowth : public HaloWorld {};

// The body moves on each call to show that the regrowth follows it, always 50 to its left. Calls 1
// to 20 blink, drawn on the odd ones, and the 21st is drawn and turns the record into an arm.
TEST_F(BladeRegrowth, BlinksTwentyFramesAtTheBodyThenBecomesAnAttachedArm) {
  Actor& body = Body(512, 234);
  Actor& r = Spawn(BladeArmRegrow, 0, 0);
  for (int k = 1; k <= 21; ++k) {
    SCOPED_TRACE(k);
    body.x = 500 + k;
    ClearBackBuffer();
    Call(r);
    EXPECT_EQ(r.x, 450 + k);
    EXPECT_EQ(r.y, 274);
    EXPECT_EQ(r.attrs, 0);
    const auto px = BackBufferPixels();
    const bool drawn = std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return p != 0; });
    EXPECT_EQ(drawn, (k & 1) == 1);
    EXPECT_EQ(r.behavior, k <= 20 ? BladeArmRegrow : BladeArm);
  }
  // The first call as an arm runs the arm's own setup, which gives it the hit points and
  // attributes the regrowth did not have.
  Call(r, SwingSeed(false));
  EXPECT_EQ(r.attrs, HomingTarget | ContactHazard);
  EXPECT_EQ(r.hp, 5);
  EXPECT_EQ(r.counter1, 0);
  EXPECT_EQ(r.x, 471);
}

TEST_F(BladeRegrowth, WhoseBodyDiedStaysPutKeepsCountingAndBreaksOffAsAnArm) {
  Actor& body = Body(512, 234);
  Actor& r = Spawn(BladeArmRegrow, 0, 0);
  // Five calls with a living body fix the position at (462, 274), which must then hold without it.
  for (int k = 0; k < 5; ++k) Call(r);
  body.behavior = HaloBossDying;
  for (int k = 6; k <= 21; ++k) {
    Call(r);
    EXPECT_EQ(r.x, 462);
    EXPECT_EQ(r.y, 274);
  }
  EXPECT_EQ(r.behavior, BladeArm);
  // The regrowth does not look after a missing body itself; the new arm finds out on its first
  // call and breaks off without a score.
  Call(r);
  EXPECT_EQ(r.behavior, BladeArmDying);
  EXPECT_EQ(r.attrs & ContactHazard, 0);
  EXPECT_EQ(Score, 0);
}

TEST_F(BladeArmTest, EveryCallDeletesTheDrawingObjectsItCreates) {
  const int live = gdi::LiveObjectCount();
  Call(*arm_, SwingSeed(true));
  // The arm throws on the 82nd pass, so the loop covers the swing, the wait and the first frames
  // of the blade's flight.
  for (int i = 0; i < 90; ++i) {
    Call(*arm_);
    for (Actor* t : ActorsRunning(ThrownBlade)) Call(*t);
    EXPECT_EQ(gdi::LiveObjectCount(), live) << i;
  }
}

TEST_F(BladeArmTest, ARegrownArmTheOldBladeReportsToReturnsWithoutHavingLeft) {
  // A regrowth leaves its count, 21, in the arm's counter0; the report then skips the delay,
  // and the arm, already in the window by its attach point, is back in state 0 on the same call.
  arm_->counter0 = 21;
  arm_->counter1 = 4;
  Call(*arm_);
  EXPECT_EQ(arm_->counter1, 0);
  EXPECT_EQ(arm_->counter0, 0);
  // From the attach point both distances are 10, and 10 / 6 is cut to 1, so the arm moves by one
  // pixel each way.
  EXPECT_EQ(arm_->vx, (512 - 462 - 40) / 6);
  EXPECT_EQ(arm_->vy, (234 - 274 + 50) / 6);
  EXPECT_EQ(arm_->x, 463);
  EXPECT_EQ(arm_->y, 275);
  EXPECT_TRUE(arm_->attrs & HomingTarget);
}

}  // namespace
