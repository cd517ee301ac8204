/*
 * Drives the swooping hawk of the torso fight one behaviour call or one frame at a time and checks
 * its position, scale, heading and stage bits. One test logs a whole flight, from growing through
 * spinning and leaping to the dive, and compares it with exact call numbers. The others write
 * counter2, the stage word, directly to enter a later stage, and set Initialized so that the
 * values they plant are the ones the next call works from. The player's position matters because
 * the dive steers toward it.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "torso_world.h"

namespace {

class Hawk : public TorsoWorld {
 protected:
  Actor& SpawnHawk(int x, int y) {
    Actor* h = SpawnActor(SwoopHawk);
    EXPECT_NE(h, nullptr);
    h->x = x;
    h->y = y;
    return *h;
  }
};

// Copy of the hawk's state after one call. heading is counter0 in degrees, stage is counter2 and
// speed is phase, so a reordered field here must also be reordered in the push_back that fills it.
struct After {
  int x, y, vx, vy, heading;
  std::uint16_t stage;
  int speed;
  double scaleX, scaleY;
};

TEST_F(Hawk, StagesFollowTheTable) {
  PlacePlayer(512, 600);
  Actor& h = SpawnHawk(512, 300);
  const int live = gdi::LiveObjectCount();
  std::vector<After> log;
  for (int call = 1; call <= 200 && h.behavior == SwoopHawk; ++call) {
    h.behavior(h);
    // The call that leaves the playfield clears behavior, so it is not logged; log.back() is
    // therefore the last position still inside the margin. Call n sits at index n - 1.
    if (h.behavior == SwoopHawk)
      log.push_back({h.x, h.y, h.vx, h.vy, h.counter0, h.counter2, h.phase, h.scaleX, h.scaleY});
  }
  EXPECT_EQ(h.behavior, nullptr) << "it leaves by flying out of the playfield";
  EXPECT_GT(log.back().y, 684 + 80 - 20);
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  ASSERT_GE(log.size(), 90u);
  auto at = [&](int call) { return log[static_cast<std::size_t>(call - 1)]; };

  // Growth lasts 27 calls: y falls by 2 each time, from 300 to 246, and the heading gains 30, so
  // call 27 stands at 810 mod 360 = 90. Call 28 changes stage without moving.
  for (int call = 1; call <= 27; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(at(call).stage, 0);
    EXPECT_EQ(at(call).y, 300 - 2 * call);
    EXPECT_EQ(at(call).heading, (30 * call) % 360);
  }
  EXPECT_NEAR(at(27).scaleX, 1.45, 1e-9);
  EXPECT_EQ(at(28).stage, 0x03) << "grown and, at 120 degrees, already spun";
  EXPECT_EQ(at(28).heading, 120);
  EXPECT_EQ(at(28).scaleX, 1.5);
  EXPECT_EQ(at(28).scaleY, 1.5);
  EXPECT_EQ(at(28).y, 246);
  for (int call = 29; call <= 38; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(at(call).stage, 0x03);
    EXPECT_EQ(at(call).heading, (120 + 30 * (call - 28)) % 360);
    EXPECT_EQ(at(call).y, 246) << "spins in place";
  }
  EXPECT_EQ(at(39).stage, 0x0B);
  EXPECT_EQ(at(39).heading, 90);
  EXPECT_EQ(at(39).vy, -11) << "-12, raised by one in the same call";
  EXPECT_EQ(at(39).y, 246 - 11);
  for (int call = 40; call <= 49; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(at(call).stage, 0x0B);
    EXPECT_EQ(at(call).vy, -11 + (call - 39));
    EXPECT_EQ(at(call).heading, 90);
  }
  EXPECT_NEAR(at(49).scaleY, 0.4, 1e-9);
  EXPECT_EQ(at(50).stage, 0x0F);
  // The leap ends when vy has climbed from -11 back to 0: 11 + 10 + ... + 1 = 66, so y goes from
  // 246 to 180.
  EXPECT_EQ(at(50).y, 246 - 66) << "the leap rises 11 + 10 + ... + 1";
  EXPECT_NEAR(at(50).scaleY, 0.35, 1e-9);
  EXPECT_EQ(at(50).vx, 0);
  EXPECT_EQ(at(50).vy, 0) << "the dive starts at speed 0";
  EXPECT_EQ(at(50).speed, 1);
  for (int call = 51; call <= static_cast<int>(log.size()); ++call) {
    SCOPED_TRACE(call);
    // Velocity is taken from the speed before it is raised: call 50 moves at 0 and leaves 1
    // behind, and the speed stops rising at 20.
    EXPECT_EQ(at(call).speed, std::min(20, call - 49));
    EXPECT_EQ(at(call).scaleX, 1.5);
    EXPECT_LE(at(call).scaleY, 2.0);
    if (at(call).y <= 600) {
      EXPECT_EQ(at(call).x, 512) << "straight down at the player below";
      EXPECT_GE(at(call).vy, at(call - 1).vy);
    }
  }
  EXPECT_EQ(at(70).speed, 20);
  EXPECT_EQ(at(70).vy, 19) << "sin 90 in the inexact factor is just under 1";
  EXPECT_NEAR(at(70).scaleY, 1.35, 1e-9);
  EXPECT_EQ(at(84).scaleY, 2.0) << "stretched up to 2 while scaleX stays 1.5";
}

TEST_F(Hawk, IsAContactHazardThatShotsPassThrough) {
  Actor& h = SpawnHawk(512, 300);
  Actor& shot = PlaceShot(512, 300, 20);
  h.behavior(h);
  EXPECT_EQ(h.attrs, ContactHazard);
  EXPECT_EQ(h.halfWidth, 20);
  EXPECT_EQ(h.halfHeight, 20);
  EXPECT_EQ(shot.tag, 20);
  EXPECT_TRUE(shot.attrs & PlayerShot);
}

TEST_F(Hawk, FillFlickersBetweenTwoBluesStartingDark) {
  // Centre of the body spike; drawn through a frame so that palette colours resolve as in play.
  Actor& h = SpawnHawk(512, 300);
  h.status = Initialized;
  h.attrs = ContactHazard;
  h.counter2 = 0x0F;  // diving, so that the figure is full-size and the scale stays put
  h.scaleX = 1.5;
  h.scaleY = 2.0;
  h.counter0 = 90;
  RunFrame();
  EXPECT_EQ(ScreenPixel(h.x, h.y), 0x004AB4u) << "index 47 when counter1 is even";
  // The dive can move the hawk between frames, so it is put back to keep the sampled pixel on the
  // centre of the body.
  h.x = 512;
  h.y = 300;
  RunFrame();
  EXPECT_EQ(ScreenPixel(512, 300), 0x108CE6u) << "index 96 when counter1 is odd";
}

struct TurnCase {
  const char* what;
  int heading;
  int playerX, playerY;  // hawk at (512, 300)
  int wantHeading;
};

// Headings toward the player from (512, 300): right and 1 below is 1; straight down is 90;
// right and 20 below is 4.
const TurnCase TurnCases[] = {
    {"turns up by 5", 60, 512, 500, 65},
    {"turns down by 5", 120, 512, 500, 115},
    {"holds when the target is 1 to 4 above", 86, 512, 500, 86},
    {"holds when the target is 1 to 4 above (4)", 0, 812, 320, 0},
    {"below zero wraps unsigned", 2, 812, 301, 65533},
    {"the long way round: no wrap in the comparison", 350, 812, 301, 345},
};

// The rule is lopsided. A heading below the target gains 5 unless the gap is 1 to 4, while one
// above it loses 5 even when the gap is 1: heading 2 with target 1 becomes -3, stored as 65533.
// Headings are compared as plain numbers, so 350 against 1 turns down to 345.
TEST_F(Hawk, DiveTurnRule) {
  for (const TurnCase& c : TurnCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    PlacePlayer(c.playerX, c.playerY);
    Actor& h = SpawnHawk(512, 300);
    h.status = Initialized;
    h.counter2 = 0x0F;
    h.counter0 = static_cast<std::uint16_t>(c.heading);
    h.phase = 20;
    h.scaleX = 1.5;
    h.scaleY = 2.0;
    h.behavior(h);
    EXPECT_EQ(h.counter0, c.wantHeading);
  }
}

TEST_F(Hawk, HeadingTwoTurnedDownByFiveBecomesThirteen) {
  PlacePlayer(5000, 330);  // far to the right, just below: the target stays at 1 degree
  Actor& h = SpawnHawk(512, 300);
  h.status = Initialized;
  h.counter2 = 0x0F;
  h.counter0 = 2;
  h.phase = 20;
  h.scaleX = 1.5;
  h.scaleY = 2.0;
  h.behavior(h);
  ASSERT_EQ(h.counter0, 65533);
  // cos and sin take the wrapped heading as it stands: (65533 mod 360) = 13 degrees.
  EXPECT_EQ(h.vx, 19);
  EXPECT_EQ(h.vy, 4);
  EXPECT_EQ(h.x, 512 + 19);
  const int live = gdi::LiveObjectCount();
  h.behavior(h);  // drawn at 65533 degrees; folded to 13, then turned down toward the player
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  EXPECT_EQ(h.counter0, 8);
}

TEST_F(Hawk, LeavesOnlyMoreThanEightyPixelsOutside) {
  // Playfield 400 x 600 centred on (512, 384): x 312 .. 712, y 84 .. 684.
  struct Case {
    const char* what;
    int x, y, vx, vy;
    bool gone;
  };
  const Case cases[] = {
      {"right edge + 80 stays", 791, 300, 1, 0, false}, {"right edge + 81 goes", 792, 300, 1, 0, true},
      {"left edge - 80 stays", 233, 300, -1, 0, false}, {"left edge - 81 goes", 232, 300, -1, 0, true},
      {"bottom + 80 stays", 512, 763, 0, 1, false},     {"bottom + 81 goes", 512, 764, 0, 1, true},
      {"top - 80 stays", 512, 5, 0, -1, false},         {"top - 81 goes", 512, 4, 0, -1, true},
  };
  // The limit is tested after the move: from x = 791 a step of 1 reaches 792 = 712 + 80 and stays,
  // while from 792 it reaches 793 and goes. A fresh heading of 0 keeps the leap, which starts at
  // 90, from replacing vy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Actor& h = SpawnHawk(c.x, c.y);
    h.status = Initialized;
    h.counter2 = 0x03;  // spinning in place: moves by whatever vx, vy it has
    h.vx = c.vx;
    h.vy = c.vy;
    h.scaleX = h.scaleY = 1.5;
    h.behavior(h);
    EXPECT_EQ(h.behavior == nullptr, c.gone);
  }
}

}  // namespace
