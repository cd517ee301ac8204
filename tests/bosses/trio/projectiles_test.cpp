/*
 * Steps the trio's darts and flame pillars one behaviour call at a time and compares their record
 * fields, the back buffer and the bullets they leave with hand-worked values. All state sits in
 * the actor record: phase holds the delay, counter1 a dart's age, counter2 its straight flight,
 * and counter0 a dart's heading or a pillar's frame. The Contact tests paint whole frames instead,
 * because damage depends on whether the player runs before or after the hazard. Loops that place a
 * new actor for each case empty the pools first, so no earlier actor is counted or drawn.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "actors/combat.h"
#include "effects/bullets.h"
#include "effects/effects.h"
#include "trio_world.h"

namespace {

class Dart : public TrioWorld {
 protected:
  // The delay goes into phase; with the default of 0 the very first call already flies.
  Actor& Launch(int x, int y, int vx = 0, int vy = -4, int delay = 0) {
    Actor& d = Spawn(HomingDart, x, y);
    d.vx = vx;
    d.vy = vy;
    d.phase = static_cast<std::uint8_t>(delay);
    return d;
  }
  // A dart past its straight flight, at the given age.
  Actor& Flying(int x, int y, int vx, int vy, int age) {
    Actor& d = Launch(x, y, vx, vy);
    // This call lets the behaviour do its own set-up. It also moves and ages the dart, so
    // position, velocity and age are written again below. Zero in counter2 ends the straight
    // flight, leaving the age alone to choose between homing and leaving.
    Call(d);
    d.x = x;
    d.y = y;
    d.vx = vx;
    d.vy = vy;
    d.counter1 = static_cast<std::uint16_t>(age);
    d.counter2 = 0;
    return d;
  }
};

TEST_F(Dart, WaitsOutItsDelayUnarmedThenRisesStraightForEightFrames) {
  PlacePlayer(700, 600);
  Actor& d = Launch(512, 400, 0, -4, 3);
  const auto before = BackBufferPixels();
  for (int i = 0; i < 3; ++i) Call(d);
  EXPECT_EQ(BackBufferPixels(), before) << "not drawn while waiting";
  EXPECT_EQ(d.attrs, 0) << "harmless while waiting";
  EXPECT_EQ(d.y, 400);
  // Eight moves of -4 take y from 400 to 368, while the player far to the right has no influence
  // yet.
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    Call(d);
    EXPECT_EQ(d.attrs, ShotHazardOnce);
    EXPECT_EQ(d.tag, 2);
    EXPECT_EQ(d.halfWidth, 20);
    EXPECT_EQ(d.halfHeight, 20);
    EXPECT_EQ(d.vx, 0);
    EXPECT_EQ(d.vy, -4);
    EXPECT_EQ(d.y, 400 - 4 * i);
    EXPECT_EQ(d.counter1, i);
  }
  Call(d);
  // The aim point is (700, 580), right of and below the dart at (512, 368), so both speeds gain
  // one: 0 becomes 1 and -4 becomes -3.
  EXPECT_EQ(d.vx, 1) << "homing from the ninth frame";
  EXPECT_EQ(d.vy, -3);
}

// One homing step: each axis changes its speed by at most one toward the aim point, independently
// of the other. An axis already level keeps its speed. A player at y 321 gives an aim of 301, one
// below the dart's 300, so vy goes from 0 to 1.
struct HomeCase {
  const char* what;
  int playerX, playerY, vx, vy;
  int wantVx, wantVy;
};

// The dart stands at (512, 300); it aims 20 above the player's centre.
const HomeCase HomeCases[] = {
    {"toward right and below", 600, 500, 0, 0, 1, 1},
    {"toward left and above", 400, 100, 0, 0, -1, -1},
    {"level with the aim point", 512, 320, 3, -2, 3, -2},
    {"one pixel above the aim point", 512, 321, 0, 0, 0, 1},
    {"one pixel below the aim point", 512, 319, 0, 0, 0, -1},
    {"held at 16", 900, 700, 16, 16, 16, 16},
    {"held at -16", 100, 0, -16, -16, -16, -16},
    {"turning back from 16", 100, 0, 16, 16, 15, 15},
};

TEST_F(Dart, HomesOnAPointTwentyAboveThePlayerWithinSixteen) {
  for (const HomeCase& c : HomeCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    PlacePlayer(c.playerX, c.playerY);
    Actor& d = Flying(512, 300, c.vx, c.vy, 40);
    Call(d);
    EXPECT_EQ(d.vx, c.wantVx);
    EXPECT_EQ(d.vy, c.wantVy);
    // The move uses the speed just changed, not the one the dart came in with: in the first case x
    // goes from 512 to 513 in the same call.
    EXPECT_EQ(d.x, 512 + c.wantVx);
    EXPECT_EQ(d.y, 300 + c.wantVy);
    EXPECT_EQ(d.counter1, 41);
  }
}

// Up to age 149 position does not matter; from age 150 a dart survives only within x 302 to 722
// and y 74 to 694, limits included.
TEST_F(Dart, StaysWhileHomingHoweverFarOutAndLeavesTenPastTheEdgeAfterward) {
  struct Case {
    int x, y, age;
    bool cleared;
  };
  // Playfield 312..712 x 84..684.
  for (const Case& c :
       {Case{2000, 300, 149, false}, Case{512, -500, 100, false}, Case{722, 300, 150, false},
        Case{723, 300, 150, true}, Case{302, 300, 150, false}, Case{301, 300, 150, true},
        Case{512, 694, 150, false}, Case{512, 695, 150, true}, Case{512, 74, 150, false},
        Case{512, 73, 150, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " age " << c.age);
    ClearPools();
    PlacePlayer(512, 600);
    // The speed of 8 shows that the edge is tested before the move: a dart at 722 would end at 730
    // yet stays, and one at 301 would reach 309 yet is cleared.
    Actor& d = Flying(c.x, c.y, 8, 8, c.age);
    Call(d);
    EXPECT_EQ(d.behavior == nullptr, c.cleared);
    if (!c.cleared) {
      EXPECT_EQ(d.counter1, c.age + 1);
    }
  }
}

// At age 150 a speed component smaller than 4 gains 4 in its own direction, zero counting as
// positive: -1 becomes -5, 0 becomes 4. Larger ones stay, so a dart hovering near the player still
// reaches an edge. The unchanged -16 also shows that homing is over, since the aim point below
// would have made it -15.
TEST_F(Dart, LeavingDartCannotLinger) {
  struct Case {
    int vx, vy, wantVx, wantVy;
  };
  for (const Case& c : {Case{0, 0, 4, 4}, Case{3, -3, 7, -7}, Case{-1, 4, -5, 4},
                        Case{-4, 16, -4, 16}, Case{1, -16, 5, -16}}) {
    SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
    ClearPools();
    PlacePlayer(512, 600);
    Actor& d = Flying(512, 300, c.vx, c.vy, 150);
    Call(d);
    EXPECT_EQ(d.vx, c.wantVx);
    EXPECT_EQ(d.vy, c.wantVy);
    EXPECT_EQ(d.x, 512 + c.wantVx);
    EXPECT_EQ(d.y, 300 + c.wantVy);
  }
}

// The corners of the dart as drawn for heading h.
std::vector<gdi::Point> DartCorners(int x, int y, int h) {
  // Each pair is an angle in degrees added to the heading and a distance in pixels. With y growing
  // downward, -90 degrees points up, so for heading 0 the two corners at distance 12 form the
  // nose: (-80, 12) lands at x + 2, y - 11. The other four make the body.
  const int corners[6][2] = {{45, 8}, {135, 8}, {225, 8}, {260, 12}, {-80, 12}, {-45, 8}};
  std::vector<gdi::Point> points;
  for (const auto& c : corners) {
    const double psi = (h + c[0]) * DegToRad;
    points.push_back({x + TruncToInt(c[1] * std::cos(psi)), y + TruncToInt(c[1] * std::sin(psi))});
  }
  return points;
}

// Headings run clockwise from 0 for straight up. Directions between left and up come out negative
// instead of near 360, so (-4, -4) gives -45, not 315.
TEST_F(Dart, HeadingIsSignedAndDrawsTheDartPointingAlongItsFlight) {
  struct Case {
    int vx, vy, heading;
  };
  for (const Case& c : {Case{0, -4, 0}, Case{4, 0, 90}, Case{0, 4, 180}, Case{-4, 0, 270},
                        Case{-4, -4, -45}, Case{-16, -1, -86}}) {
    SCOPED_TRACE(c.heading);
    ClearPools();
    Actor& d = Launch(512, 300, c.vx, c.vy);
    d.counter2 = 8;
    d.status = Initialized;  // straight flight: the velocity stays as given
    ClearBackBuffer();
    Call(d);
    EXPECT_EQ(d.counter0, static_cast<std::uint16_t>(c.heading)) << "the signed value's 16 bits";
    const auto drawn = BackBufferPixels();

    // The reference stands at the launch position although the call also moves the dart, so the
    // picture must be drawn before the move.
    const auto drawReference = [&](int h) {
      ClearBackBuffer();
      gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, gdi::Rgb(250, 250, 250));
      gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(250, 250, 250));
      gdi::Obj oldPen = gdi::SelectObject(BackBuffer, pen);
      gdi::Obj oldBrush = gdi::SelectObject(BackBuffer, brush);
      const auto points = DartCorners(512, 300, h);
      gdi::Polygon(BackBuffer, points.data(), 6);
      // The old pen and brush go back first, since an object still selected cannot be deleted.
      gdi::SelectObject(BackBuffer, oldPen);
      gdi::SelectObject(BackBuffer, oldBrush);
      gdi::DeleteObject(pen);
      gdi::DeleteObject(brush);
      return BackBufferPixels();
    };
    EXPECT_EQ(drawn, drawReference(c.heading));
    if (c.heading < 0) {
      // Read back unsigned, the heading would be 65536 mod 360 = 16 degrees off.
      EXPECT_NE(drawn, drawReference(static_cast<std::uint16_t>(c.heading) % 360));
    }
  }
}

// The age before the call decides: ages 2, 3, 6 and 7 leave a spark, at the place the dart is
// about to quit and with its velocity reversed.
TEST_F(Dart, TrailsHarmlessSparksBackwardOnTwoFramesInFour) {
  PlacePlayer(512, 700);
  Actor& d = Launch(512, 400, 2, -6);
  std::vector<int> sparkAges;
  for (int age = 0; age < 8; ++age) {
    SCOPED_TRACE(age);
    const int x = d.x, y = d.y, vx = d.vx, vy = d.vy;
    Call(d);
    const auto sparks = BulletsRunning(SparkShot);
    if (!sparks.empty()) {
      ASSERT_EQ(sparks.size(), 1u);
      sparkAges.push_back(age);
      EXPECT_EQ(sparks[0]->x, x);
      EXPECT_EQ(sparks[0]->y, y);
      EXPECT_EQ(sparks[0]->vx, -vx);
      EXPECT_EQ(sparks[0]->vy, -vy);
      sparks[0]->behavior(*sparks[0]);
      EXPECT_EQ(sparks[0]->attrs, 0) << "a spark never hurts the player";
      // Removing the spark keeps the next age's count at none or one.
      ClearBullet(*sparks[0]);
    }
  }
  EXPECT_EQ(sparkAges, (std::vector<int>{2, 3, 6, 7}));

  FillBullets();
  const int y = d.y;
  // Puts the dart back to an age that leaves a spark, now with every bullet slot taken. The
  // straight flight is over by then, so the expected move below uses the speed after the call.
  d.counter1 = 2;
  Call(d);
  EXPECT_EQ(d.y, y + d.vy) << "no room for the spark: the dart flies on";
  EXPECT_EQ(d.counter1, 3);
  EXPECT_TRUE(BulletsRunning(SparkShot).empty());
}

class Pillar : public TrioWorld {};

// The box grows by half twice, 20 to 30 to 45, then loses 5 a frame down to 5 on the eleventh.
TEST_F(Pillar, WaitsItsDelayThenBurnsElevenDrawnFramesWithAShrinkingBox) {
  Actor& p = Spawn(FlamePillar, 512, 400);
  p.phase = 5;
  ClearBackBuffer();
  for (int i = 0; i < 5; ++i) Call(p);
  EXPECT_EQ(p.attrs, 0);
  EXPECT_EQ(p.halfWidth, 0);
  EXPECT_EQ(BackBufferPixels(), std::vector<std::uint32_t>(BackBufferPixels().size(), 0u))
      << "not drawn while waiting";

  const int halves[11] = {20, 30, 45, 40, 35, 30, 25, 20, 15, 10, 5};
  // The stretch follows the same course: 3.0 x 2.0, then 3.75 x 3.0 and 4.6875 x 4.5, then 0.5
  // less each frame, down to 0.6875 x 0.5.
  double sx = 3.0, sy = 2.0;
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    ClearBackBuffer();
    Call(p);
    ASSERT_EQ(p.behavior, FlamePillar);
    EXPECT_EQ(p.attrs, ShotHazard);
    EXPECT_EQ(p.tag, 5);
    EXPECT_EQ(p.halfWidth, halves[n - 1]);
    EXPECT_EQ(p.halfHeight, halves[n - 1]);
    EXPECT_EQ(p.counter0, n);
    // The picture's destination, from the stretch it was drawn at.
    const int left = TruncToInt(512 - 8 * sx);
    // The foot stays 20 below the pillar's y while the height changes: the first frame spans 344
    // to 420, the last 401 to 420.
    const int top = TruncToInt(400 - 38 * sy) + 20;
    const int right = left + TruncToInt(16 * sx);
    const int bottom = top + TruncToInt(38 * sy);
    const auto pixels = BackBufferPixels();
    int litTop = 10000, litBottom = -1, lit = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (pixels[static_cast<std::size_t>(y) * width_ + x] == 0) continue;
        ++lit;
        EXPECT_TRUE(x >= left && x < right && y >= top && y < bottom) << x << "," << y;
        litTop = std::min(litTop, y);
        litBottom = std::max(litBottom, y);
      }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(litBottom - litTop, (bottom - top) / 2) << "the flame fills its column";
    if (n < 3) {
      sx *= 1.25;
      sy *= 1.5;
    } else {
      sx -= 0.5;
      sy -= 0.5;
    }
  }
  Call(p);
  EXPECT_EQ(p.behavior, nullptr) << "cleared on its twelfth active call";
}

TEST_F(Pillar, AlternatesItsTwoFlamePictures) {
  std::vector<std::vector<std::uint32_t>> frames;
  for (int n = 1; n <= 2; ++n) {
    ClearPools();
    Actor& p = Spawn(FlamePillar, 512, 400);
    p.status = Initialized;
    p.attrs = ShotHazard;
    p.scaleX = 3.0;
    p.scaleY = 2.0;
    // Only counter0 differs between the two runs, so a difference in pixels can come only from the
    // choice of picture.
    p.counter0 = static_cast<std::uint16_t>(n - 1);
    ClearBackBuffer();
    Call(p);
    frames.push_back(BackBufferPixels());
  }
  EXPECT_NE(frames[0], frames[1]) << "the same stretch, another picture";
}

// The player's own behaviour applies the hazards; these run whole frames.
class Contact : public TrioWorld {
 protected:
  // Call this before spawning a hazard: the tests count on the player taking its turn first in
  // each frame.
  Actor& Player() {
    Actor* a = SpawnAt(PlayerAngel, 512, 500);
    EXPECT_NE(a, nullptr);
    a->hp = 100;
    return *a;
  }
};

// The pillar waits on frames 1 and 2 and arms on frame 3 after the player has run, so the hit
// lands on frame 4. Its eleven burning frames end before the 20 invulnerable ones do, hence a
// single loss of 5.
TEST_F(Contact, BurningPillarCostsFiveOnceAndStays) {
  Actor& player = Player();
  Actor& pillar = Spawn(FlamePillar, 512, 500);
  pillar.phase = 2;
  std::vector<int> life;
  for (int frame = 1; frame <= 20; ++frame) {
    Paint();
    life.push_back(player.hp);
    if (frame == 4) {
      EXPECT_EQ(pillar.behavior, FlamePillar) << "the pillar stays after the hit";
    }
  }
  EXPECT_EQ(life[2], 100) << "waiting two frames, then armed after the player's turn";
  EXPECT_EQ(life[3], 95);
  EXPECT_EQ(life.back(), 95) << "one hit: the player is invulnerable for 20 frames";
}

TEST_F(Contact, DartCostsTwoAndIsReplacedByASmallFlare) {
  Actor& player = Player();
  Actor& dart = Spawn(HomingDart, 512, 504);
  dart.vy = -4;
  Paint();
  EXPECT_EQ(player.hp, 100) << "armed after the player's turn";
  // The next frame ends the dart, so the place where the flare must appear is read now.
  const int x = dart.x, y = dart.y;
  Paint();
  EXPECT_EQ(player.hp, 98);
  EXPECT_EQ(CountActors(HomingDart), 0);
  const auto flares = ActorsRunning(FlareSmall);
  ASSERT_EQ(flares.size(), 1u);
  EXPECT_EQ(flares[0]->x, x);
  EXPECT_EQ(flares[0]->y, y);
}

// The figure stands right on the player through all 61 calls of the break, so a hazard armed at
// any point would cost life.
TEST_F(Contact, BreakAndItsFlaresNeverHurtThePlayer) {
  Actor& player = Player();
  Actor& pair = Spawn(BoundFigureBreak, 512, 500, 60);
  pair.attrs = HomingTarget;
  pair.status = Initialized;
  for (int frame = 1; frame <= 61; ++frame) Paint();
  EXPECT_EQ(pair.behavior, BoundFigureB);
  EXPECT_EQ(player.hp, 100);
}

}  // namespace
