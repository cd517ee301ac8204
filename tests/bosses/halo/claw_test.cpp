/*
 * Follows the boss's claw arm through its states, mostly by calling it alone and checking
 * position, speed, flags and drawing. It waits beside the body, hunts the player, grabs and
 * brakes, then carries the player to a spot near the body and sets BossScratchA to start the
 * drain. Losing its hit points or its body turns it into a wreck, and a regrowing claw becomes an
 * ordinary one again. Held on claw and player marks a carry, while counter0 means braking progress
 * in a live claw and frames left in a wreck. One test runs whole frames with Paint, where the
 * order of the actors' calls shows.
 */
#include <algorithm>
#include <cstdlib>

#include "effects/effects.h"
#include "halo_world.h"

namespace {

class ClawArmTest : public HaloWorld {
 protected:
  // The claw looks for a running body on its calls and breaks off without one, so the tests need
  // this actor even where they never call it.
  void SetUp() override {
    HaloWorld::SetUp();
    body_ = &Body(512, 234);
  }
  // The back buffer after drawing the claw alone at (x, y).
  std::vector<std::uint32_t> Picture(int x, int y, bool closed) {
    // Wipes the shared back buffer, so take the picture before the call whose drawing it is
    // compared with.
    ClearBackBuffer();
    DrawClaw(x, y, closed);
    return BackBufferPixels();
  }
  Actor* body_ = nullptr;
};

// The body is moved before each call, so the claw must read its place anew: 400 + k + 45 = 445 +
// k. phase counts the wait and stops at 120. On call 121 the claw becomes a target and takes its
// first step, from 565 to 566.
TEST_F(ClawArmTest, RidesAtTheBodyUnhittableForItsFirst120Frames) {
  Actor& claw = Claw(*body_);
  Player(900, 650);
  for (int k = 1; k <= 120; ++k) {
    SCOPED_TRACE(k);
    body_->x = 400 + k;
    Actor& shot = Shot(claw.x, claw.y, 20);
    Call(claw);
    EXPECT_EQ(claw.x, 445 + k);
    EXPECT_EQ(claw.y, 264);
    EXPECT_EQ(claw.phase, k);
    EXPECT_EQ(claw.attrs, 0);
    EXPECT_EQ(shot.tag, 20);
    // Frees the slot, so 120 rounds do not use up the pool.
    ClearActor(shot);
  }
  EXPECT_EQ(claw.hp, 5);
  Call(claw);
  EXPECT_EQ(claw.attrs, HomingTarget) << "hunting from the 121st call";
  EXPECT_EQ(claw.phase, 120);
  EXPECT_EQ(claw.x, 565 + 1) << "steers toward the player at once";
}

// Speed changes by 1 per axis toward the aim point and stays within 16 either way. In the turning
// row the aim is (300, 630), left of and below the claw, so 16 becomes 15 and -16 becomes -15. An
// axis already level with the aim keeps its speed, as 420 - 20 = 400 shows.
struct HuntCase {
  const char* what;
  int vx, vy, px, py;
  int wantVx, wantVy;
  bool grabbed;
};

// The claw hunts from (500, 400) and aims 20 pixels above the player.
const HuntCase HuntCases[] = {
    {"right and below", 0, 0, 600, 500, 1, 1, false},
    {"left and above", 0, 0, 400, 300, -1, -1, false},
    {"top speed holds", 16, 16, 650, 650, 16, 16, false},
    {"top speed holds the other way", -16, -16, 300, 200, -16, -16, false},
    {"turning at top speed", 16, -16, 300, 650, 15, -15, false},
    {"level with the aim point", 3, 0, 700, 420, 4, 0, false},
    {"right under the claw", 0, 0, 500, 420, 0, 0, true},
};

TEST_F(ClawArmTest, HuntsAPointAboveThePlayerAndGrabsItOnTouch) {
  for (const HuntCase& c : HuntCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    // ClearPools also removed the body from SetUp; without a new one the claw would break off and
    // not hunt.
    body_ = &Body(512, 234);
    Actor& claw = HuntingClaw(*body_, 500, 400);
    claw.vx = c.vx;
    claw.vy = c.vy;
    Actor& player = Player(c.px, c.py);
    Call(claw);
    EXPECT_EQ(claw.vx, c.wantVx);
    EXPECT_EQ(claw.vy, c.wantVy);
    EXPECT_EQ(claw.x, 500 + c.wantVx);
    EXPECT_EQ(claw.y, 400 + c.wantVy);
    EXPECT_EQ((claw.status & Held) != 0, c.grabbed);
    EXPECT_EQ((player.status & Held) != 0, c.grabbed);
    // The grab hangs the player 40 below the claw within the same call.
    if (c.grabbed) {
      EXPECT_EQ(player.x, claw.x);
      EXPECT_EQ(player.y, claw.y + 40);
    }
  }
}

// The same position as the grabbing row of the table, so only the Intangible bit can make the
// difference.
TEST_F(ClawArmTest, AnIntangiblePlayerCannotBeGrabbed) {
  Actor& claw = HuntingClaw(*body_, 500, 400);
  Actor& player = Player(500, 420);
  player.status = Intangible;
  Call(claw);
  EXPECT_FALSE(claw.status & Held);
  EXPECT_FALSE(player.status & Held);
}

// Each axis loses 1 of speed per call, and its bit in counter0 is set by the call that finds it
// already at 0: vy reaches 0 on the third call and sets 2 on the fourth, vx reaches 0 on the fifth
// and completes 3 on the sixth. Only then does the flight home begin.
TEST_F(ClawArmTest, FirstCarryBrakesToRestThenHeadsHome) {
  Actor& claw = HuntingClaw(*body_, 600, 500);
  claw.status |= Held;
  claw.vx = 5;
  claw.vy = -3;
  Actor& player = Player(0, 0);
  player.status = Held;
  struct Step {
    int vx, vy, marks;
  };
  const Step steps[] = {{4, -2, 0}, {3, -1, 0}, {2, 0, 0}, {1, 0, 2}, {0, 0, 2}, {0, 0, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(&s - steps);
    const int x = claw.x, y = claw.y;
    Call(claw);
    EXPECT_EQ(player.x, x) << "the player hangs below the claw";
    EXPECT_EQ(player.y, y + 40);
    EXPECT_EQ(claw.vx, s.vx);
    EXPECT_EQ(claw.vy, s.vy);
    EXPECT_EQ(claw.counter0, s.marks);
    EXPECT_EQ(claw.x, x + s.vx);
    EXPECT_EQ(claw.y, y + s.vy);
  }
  const int x = claw.x, y = claw.y;
  Call(claw);
  // The claw is now at (610, 497), so the speeds are -98 / 10 = -9 and (354 - 497) / 10 = -14,
  // both truncated toward zero.
  EXPECT_EQ(claw.vx, (512 - x) / 10) << "now flying home";
  EXPECT_EQ(claw.vy, (234 - y + 120) / 10);
  EXPECT_EQ(claw.x, x + claw.vx);
  EXPECT_EQ(BossScratchA, 0);
}

// Home is 120 below a body whose y is under 384 and 180 above it from 384 on: 383 gives 503, 384
// gives 204. Speed is a tenth of the distance left, so it becomes 0 within 9 pixels of home, and
// that is where the drain starts.
TEST_F(ClawArmTest, CarriesHomeBelowTheBodyOrAboveItInTheLowerHalfAndStartsTheDrain) {
  struct Case {
    int bodyY, homeY;
  };
  for (const Case& c : {Case{234, 354}, Case{383, 503}, Case{384, 204}, Case{500, 320}}) {
    SCOPED_TRACE(c.bodyY);
    ClearPools();
    BossScratchA = 0;
    body_ = &Body(512, c.bodyY);
    Actor& claw = HuntingClaw(*body_, 380, 640);
    claw.status |= Held;
    // Both axes marked as braked, so the carry skips straight to the flight home.
    claw.counter0 = 3;
    Actor& player = Player(0, 0);
    player.status = Held;
    int calls = 0;
    // The cap turns a claw that never arrives into a failure, not an endless loop.
    while (BossScratchA == 0 && calls < 200) {
      body_->counter1 = 0;
      Call(claw);
      ++calls;
    }
    ASSERT_LT(calls, 200);
    EXPECT_EQ(BossScratchA, 30);
    EXPECT_EQ(claw.vx, 0);
    EXPECT_EQ(claw.vy, 0);
    EXPECT_LE(std::abs(claw.x - 512), 9);
    EXPECT_LE(std::abs(claw.y - c.homeY), 9);
    EXPECT_EQ(player.x, claw.x);
    EXPECT_EQ(player.y, claw.y + 40);
    // The claw stays at home during the drain, so it may set the count only while it is 0;
    // otherwise the drain would never run down.
    BossScratchA = 12;
    Call(claw);
    EXPECT_EQ(BossScratchA, 12) << "a running drain is not restarted";
  }
}

// A claw that holds the player does not test for hits: the shot keeps its tag and nothing is
// scored.
TEST_F(ClawArmTest, ShotsPassThroughACarryingClaw) {
  Actor& claw = HuntingClaw(*body_, 500, 400);
  claw.status |= Held;
  claw.counter0 = 3;
  Player(500, 440).status = Held;
  Actor& shot = Shot(500, 400, 20);
  Call(claw);
  EXPECT_EQ(claw.hp, 5);
  EXPECT_EQ(shot.tag, 20);
  EXPECT_EQ(Score, 0);
}

// Steering comes before the hit test, so the wreck inherits the steered speed: -4 + 1 = -3 halves
// to -1, and 0 + 1 halves to 0. The score is 5 * 270 + 3000 * (ChainLevel + 1) = 7350.
TEST_F(ClawArmTest, FiveHitsWhileHuntingMakeAWreckForAChainedThreeThousand) {
  Actor& claw = HuntingClaw(*body_, 500, 300);
  Player(900, 650);
  ChainLevel = 1;
  claw.vx = -4;
  claw.vy = 0;
  std::vector<Actor*> shots;
  for (int i = 0; i < 6; ++i) shots.push_back(&Shot(500, 270 + 10 * i, 20));
  Call(claw);
  EXPECT_EQ(claw.behavior, ClawArmDying);
  EXPECT_EQ(Score, 5 * 270 + 3000 * 2);
  EXPECT_EQ(shots[4]->tag, 10);
  EXPECT_EQ(shots[5]->tag, 20) << "the scan ends at the kill";
  EXPECT_EQ(claw.counter0, 20);
  EXPECT_EQ(claw.vx, -1) << "(-4 + 1 steering) / 2";
  EXPECT_EQ(claw.vy, 0) << "(0 + 1 steering) / 2";
  EXPECT_EQ(claw.x, 500) << "no step on the call that kills it";
  const auto popups = ActorsRunning(ScorePopup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->param, 3000);
  EXPECT_EQ(popups[0]->phase, 1);
}

// An odd counter0 draws the hand open, an even one closed, starting closed at 20. The wanted
// picture uses the position before the call, because the wreck draws first and then steps.
TEST_F(ClawArmTest, TheWreckFlapsItsClawFlaresTenTimesAndRaisesTheGauge) {
  Actor& claw = Spawn(ClawArmDying, 500, 300);
  claw.counter0 = 20;
  claw.vx = 2;
  claw.vy = -1;
  ShotGauge = 30;
  for (int frame = 1; frame <= 20; ++frame) {
    SCOPED_TRACE(frame);
    const bool open = claw.counter0 & 1;
    const auto want = Picture(claw.x, claw.y, !open);
    ClearBackBuffer();
    Call(claw, 300u + static_cast<std::uint32_t>(frame));
    if (frame < 20) {
      const auto got = BackBufferPixels();
      EXPECT_EQ(got, want);
      EXPECT_EQ(claw.x, 500 + 2 * frame);
      EXPECT_EQ(claw.y, 300 - frame);
    }
  }
  EXPECT_EQ(claw.behavior, nullptr);
  EXPECT_EQ(CountActors(FlareMedium), 10);
  EXPECT_EQ(ShotGauge, 33);
  const auto big = ActorsRunning(FlareBig);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0]->x, 540);
  EXPECT_EQ(big[0]->y, 280);
}

// The drawing fills at most 60 by 120 pixels around (500, 300), and the hand is its lower half.
// Pixels outside that box must stay black.
TEST_F(ClawArmTest, OpenAndClosedDrawingsDifferOnlyInTheHand) {
  const auto open = Picture(500, 300, false);
  const auto closed = Picture(500, 300, true);
  EXPECT_NE(open, closed);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const bool hand = x >= 470 && x < 530 && y >= 300 && y < 360;
      if (!hand) {
        ASSERT_EQ(At(open, x, y), At(closed, x, y)) << x << "," << y;
      }
      if (x < 470 || x >= 530 || y < 240 || y >= 360) {
        ASSERT_EQ(At(open, x, y), 0u) << x << "," << y;
      }
    }
}

// A dying body no longer counts as a body. The carried player is let go without the Intangible
// time a finished drain gives, and the drain count is left alone. The wreck's speed follows the
// usual halving: 0 becomes 1 and -7 becomes -3.
TEST_F(ClawArmTest, WithoutItsBodyItDropsTheCarriedPlayerAndBreaksOffForNothing) {
  Actor& claw = HuntingClaw(*body_, 500, 400);
  claw.status |= Held;
  claw.counter0 = 3;
  claw.vx = 0;
  claw.vy = -7;
  Actor& player = Player(500, 440);
  player.status = Held;
  BossScratchA = 21;
  body_->behavior = HaloBossDying;
  ClearBackBuffer();
  Call(claw);
  EXPECT_EQ(claw.behavior, ClawArmDying);
  EXPECT_EQ(claw.counter0, 20);
  EXPECT_EQ(claw.vx, 1);
  EXPECT_EQ(claw.vy, -3);
  EXPECT_FALSE(player.status & Held);
  EXPECT_FALSE(player.status & Intangible) << "no invulnerability on a break-off";
  EXPECT_EQ(player.phase, 0);
  EXPECT_EQ(BossScratchA, 21);
  EXPECT_EQ(Score, 0);
  const auto px = BackBufferPixels();
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return p == 0; }))
      << "nothing drawn on the call that breaks off";
}

class ClawRegrowth : public HaloWorld {};

// The regrowing claw takes its place from the body at once, whatever its spawn point. It is drawn
// on odd calls, and call 21 turns it into a claw, which then serves the same 120-call wait as a
// new one.
TEST_F(ClawRegrowth, BlinksTwentyFramesThenWaits120AtTheBodyBeforeItHunts) {
  Actor& body = Body(512, 234);
  Player(512, 600);
  Actor& r = Spawn(ClawArmRegrow, 0, 0);
  for (int k = 1; k <= 21; ++k) {
    SCOPED_TRACE(k);
    ClearBackBuffer();
    Call(r);
    EXPECT_EQ(r.x, 557);
    EXPECT_EQ(r.y, 264);
    EXPECT_EQ(r.attrs, 0);
    const auto px = BackBufferPixels();
    const bool drawn = std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return p != 0; });
    EXPECT_EQ(drawn, (k & 1) == 1);
  }
  ASSERT_EQ(r.behavior, ClawArm);
  for (int k = 1; k <= 120; ++k) Call(r);
  EXPECT_EQ(r.hp, 5);
  EXPECT_EQ(r.attrs, 0);
  EXPECT_EQ(r.x, 557);
  Call(r);
  EXPECT_EQ(r.attrs, HomingTarget);
  (void)body;
}

TEST_F(ClawRegrowth, WhoseBodyDiedStaysPutKeepsCountingAndBreaksOffAsAClaw) {
  Actor& body = Body(512, 234);
  Actor& player = Player(512, 600);
  Actor& r = Spawn(ClawArmRegrow, 0, 0);
  Call(r);
  body.behavior = nullptr;
  // If the claw still read the dead body's position, it would jump to x 45; it must stay at 557.
  body.x = 0;
  for (int k = 2; k <= 21; ++k) {
    Call(r);
    EXPECT_EQ(r.x, 557);
    EXPECT_EQ(r.y, 264);
  }
  EXPECT_EQ(r.behavior, ClawArm);
  Call(r);
  EXPECT_EQ(r.behavior, ClawArmDying);
  EXPECT_EQ(Score, 0);
  EXPECT_FALSE(player.status & Held);
}

// Body, claw and the real player in frames: the carry, the drain and the release as they play.
class Carried : public HaloWorld {};

// Body and player both run inside Paint here, so the body is held still by hand each frame.
// Otherwise its wandering would shift the claw's home during the carry.
TEST_F(Carried, ThePlayerHangsFromTheClawIsDrainedAndGoesFreeInvulnerable) {
  Actor& body = Body(512, 200);
  Actor& claw = HuntingClaw(body, 512, 400);
  Actor& player = Player(512, 560);
  int frames = 0;
  while (!(player.status & Held) && frames < 600) {
    body.vx = body.vy = 0;
    body.counter1 = 0;
    Paint();
    ++frames;
  }
  ASSERT_TRUE(player.status & Held) << "the claw catches the wandering player";
  const int lifeAtGrab = player.hp;
  bool drained = false;
  int releaseFrame = -1;
  for (int frame = 0; frame < 400 && releaseFrame < 0; ++frame) {
    body.counter1 = 0;
    Paint();
    drained |= BossScratchA != 0;
    if (player.status & Held) {
      // The player is placed before the claw steps, so it trails by one step; taking the claw's
      // speed off again gives the position it was hung from.
      EXPECT_EQ(player.x, claw.x - claw.vx) << "hung where the claw was before its step";
      EXPECT_EQ(player.y, claw.y - claw.vy + 40);
    } else {
      releaseFrame = frame;
    }
  }
  ASSERT_GE(releaseFrame, 0);
  EXPECT_TRUE(drained);
  EXPECT_EQ(lifeAtGrab - player.hp, 15);
  EXPECT_TRUE(player.status & Intangible);
  EXPECT_EQ(player.phase, 19) << "20, and its own call that frame counted one off";
  EXPECT_FALSE(claw.status & Held);
  EXPECT_EQ(claw.counter0, 3) << "kept: the next carry heads home at once";
  // The remaining 19 frames bring phase to 0, and the claw must not grab again in any of them.
  for (int frame = 0; frame < 19; ++frame) {
    body.counter1 = 0;
    Paint();
    EXPECT_FALSE(player.status & Held) << "not grabbed while intangible";
  }
  EXPECT_EQ(player.phase, 0);
}

TEST_F(ClawArmTest, EveryCallDeletesTheDrawingObjectsItCreates) {
  Actor& claw = HuntingClaw(*body_, 500, 400);
  Player(500, 440);
  // Counted after the setup, so a drawing object left behind by a call shows up on that very call.
  const int live = gdi::LiveObjectCount();
  for (int i = 0; i < 60; ++i) {
    Call(claw);
    EXPECT_EQ(gdi::LiveObjectCount(), live) << i;
  }
}

}  // namespace
