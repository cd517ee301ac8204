/*
 * Calls the face sphere, the seekers it bursts into and their trail dots one call at a time and
 * checks position, speed, picture and pool contents. The sphere unfolds, dashes about and fades; a
 * shot turns it into eight seekers, which first speed up along their launch, then home on the
 * player, dropping dots on the way. Other records in the pools stand still unless a test uses
 * RunFrame. The direction of a dash comes from the generator, so a test picks it by seeding right
 * before the call that draws it.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effects.h"
#include "game/frame.h"
#include "rifleman_world.h"

namespace {

class Sphere : public RiflemanWorld {
 protected:
  // Calls the sphere, choosing the direction of any dash that starts in the call.
  static void CallDashing(Actor& s, int direction) {
    // A direction is drawn in the call that finds param at 1, but not in the first call, where
    // status is still 0: the first dash goes left because phase starts at 0, which is DashLeft.
    // Both fields must be read before the call, since it changes them.
    const bool starts = s.status != 0 && s.param == 1;
    Call(s, starts ? SeedDrawing(direction) : 1u);
  }

  static int DrawnWidth(const Actor& s) { return static_cast<int>(60 * s.scaleX); }
  static int DrawnHeight(const Actor& s) { return static_cast<int>(60 * s.scaleY); }
};

constexpr int DashLeft = 0, DashRight = 1, DashUp = 2, DashDown = 3;

// scaleY starts at 0.2 and gains 0.1 per call, so the first picture is 60 * 0.3 = 18 high. In
// floating point the eighth sum lands just below 1.0, which leaves room for a ninth step; that one
// ends just below 1.1, and the height is cut to 65 and stays there.
TEST_F(Sphere, UnfoldsFromAFlatDiscInNineSteps) {
  PlacePlayer(512, 600);
  Actor& s = Spawn(FaceSphere, 512, 384);
  std::vector<int> heights;
  for (int call = 1; call <= 20; ++call) {
    Call(s);
    heights.push_back(DrawnHeight(s));
    EXPECT_EQ(DrawnWidth(s), 60);
  }
  EXPECT_EQ(s.halfWidth, 20);
  EXPECT_EQ(s.halfHeight, 20);
  EXPECT_EQ(s.tag, 3);
  EXPECT_EQ(s.attrs, 0) << "no hazard bit: touching the sphere is harmless";
  EXPECT_EQ(heights[0], 18);
  EXPECT_EQ(heights[7], 59) << "0.2 and eight tenths stay just below 1.0";
  for (int i = 8; i < 20; ++i) EXPECT_EQ(heights[static_cast<std::size_t>(i)], 65) << i + 1;
  EXPECT_LT(s.scaleY, 1.1);
}

TEST_F(Sphere, DashesInShortJerksThatSlowDown) {
  PlacePlayer(512, 600);
  Actor& s = Spawn(FaceSphere, 512, 384);
  struct Dash {
    int direction, dx, dy;
  };
  // The first dash has one frame less than the others.
  const Dash dashes[] = {{DashLeft, -1, 0}, {DashRight, 1, 0}, {DashUp, 0, -1},
                         {DashDown, 0, 1},  {DashDown, 0, 1},  {DashLeft, -1, 0}};
  int x = 512, y = 384;
  for (std::size_t d = 0; d < std::size(dashes); ++d) {
    SCOPED_TRACE(d);
    // Steps of 10, 9 and so on down to 2 add up to 54; a full dash goes on to 1 and makes 55.
    const int frames = d == 0 ? 9 : 10;
    for (int i = 0; i < frames; ++i) {
      CallDashing(s, dashes[d].direction);
      const int step = 10 - i;
      x += dashes[d].dx * step;
      y += dashes[d].dy * step;
      EXPECT_EQ(s.x, x) << i;
      EXPECT_EQ(s.y, y) << i;
      EXPECT_EQ(s.phase, dashes[d].direction);
    }
  }
  EXPECT_EQ(s.x, 512 - 54 + 55 - 55) << "54 pixels for the first dash, 55 for every other";
  EXPECT_EQ(s.y, 384 - 55 + 110);
}

TEST_F(Sphere, LivesOneHundredEightyFiveFramesTheLastFourteenStillAndShrinking) {
  PlacePlayer(512, 600);
  Actor& s = Spawn(FaceSphere, 512, 384);
  // Each direction is followed by its opposite, so full dashes cancel out and the sphere stays
  // well inside the edges for its whole life.
  const int cycle[] = {DashRight, DashLeft, DashDown, DashUp};
  int calls = 0, dash = 0;
  int stillX = 0, stillY = 0;
  const int live = gdi::LiveObjectCount();
  // The cap turns a sphere that does not end into a failed count instead of an endless loop.
  while (s.behavior == FaceSphere && calls < 300) {
    ++calls;
    SCOPED_TRACE(calls);
    const bool starts = calls > 1 && s.param == 1;
    if (calls == 185) ClearBackBuffer();
    CallDashing(s, cycle[dash % 4]);
    if (starts) ++dash;
    EXPECT_EQ(s.attrs, 0);
    if (calls == 171) {
      stillX = s.x;
      stillY = s.y;
      EXPECT_EQ(DrawnWidth(s), 60);
    }
    // The last call frees the record, so its fields are compared only while it still runs. At call
    // 184 the width scale is 1 - 0.06 * 13 = 0.22.
    if (calls > 171 && s.behavior == FaceSphere) {
      EXPECT_EQ(s.x, stillX);
      EXPECT_EQ(s.y, stillY);
      EXPECT_NEAR(s.scaleX, 1.0 - 0.06 * (calls - 171), 1e-9);
    }
  }
  EXPECT_EQ(calls, 185);
  EXPECT_EQ(s.behavior, nullptr);
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  EXPECT_TRUE(BulletsRunning(SphereSeeker).empty()) << "it fades away without a burst";
  EXPECT_EQ(Score, 0);

  // Its last picture is about 9 x 15 pixels, centred where it stopped.
  const auto px = BackBufferPixels();
  int minX = width_, maxX = -1, minY = height_, maxY = -1;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (px[static_cast<std::size_t>(y) * width_ + x] != 0) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0);
  // The last scales, 0.16 and just under 0.26, cut to 9 x 15 pixels, which reach 4 and 7 from the
  // centre. The size checks below are looser, as the outermost pixels need not be lit.
  EXPECT_GE(minX, stillX - 4);
  EXPECT_LE(maxX, stillX + 4);
  EXPECT_GE(minY, stillY - 7);
  EXPECT_LE(maxY, stillY + 7);
  EXPECT_GE(maxX - minX + 1, 7);
  EXPECT_GE(maxY - minY + 1, 12);
}

TEST_F(Sphere, StraysThirtyPixelsPastAnEdgeAndIsGoneWithoutABurst) {
  // The first call carries the sphere 10 pixels to the left.
  struct Case {
    int x, y;
    bool gone;
  };
  // The x values allow for that step: Right + 40 ends at Right + 30 and stays, Right + 41 ends one
  // pixel further and is gone. Likewise Left - 20 ends at Left - 30.
  const Case cases[] = {
      {Right + 40, 384, false}, {Right + 41, 384, true},   {Left - 20, 384, false},
      {Left - 21, 384, true},   {512, Bottom + 30, false}, {512, Bottom + 31, true},
      {512, Top - 30, false},   {512, Top - 31, true},
  };
  for (const Case& c : cases) {
    for (bool shot : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (shot ? " shot" : ""));
      ClearPools();
      Score = 0;
      PlacePlayer(512, 600);
      Actor& s = Spawn(FaceSphere, c.x, c.y);
      // Placed where the sphere will be after its step, because hits are tested after the move.
      if (shot) PlaceShot(c.x - 10, c.y, 20, 30);
      Call(s);
      // With a shot the slot is free either way, by burst or by leaving, so there the seekers and
      // the score have to tell the two apart.
      if (!shot) {
        EXPECT_EQ(s.behavior == nullptr, c.gone);
      }
      const bool burst = shot && !c.gone;
      EXPECT_EQ(BulletsRunning(SphereSeeker).size(), burst ? 8u : 0u)
          << "gone before the shot counts";
      EXPECT_EQ(Score, burst ? 1000 : 0);
    }
  }
}

TEST_F(Sphere, FacesThePlayerOnceItIsMoreThanTwentyPixelsToASide) {
  struct Case {
    int playerDx;
    int column;
  };
  for (const Case& c : {Case{-21, 60}, Case{-20, 0}, Case{20, 0}, Case{21, 120}}) {
    SCOPED_TRACE(c.playerDx);
    ClearPools();
    PlacePlayer(512 + c.playerDx, 600);
    Actor& s = Spawn(FaceSphere, 512, 384);
    // A coloured ground, because on black a missing mask would leave no trace in the pixels.
    auto fill = [&] {
      const gdi::Rect all = {0, 0, width_, height_};
      gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(0x30, 0x10, 0x50));
      gdi::FillRect(BackBuffer, &all, brush);
      gdi::DeleteObject(brush);
    };
    // The first picture: 60 wide, 18 high, masked, at (512 - 30, 384 - 9).
    fill();
    // Drawing comes before the move: the picture is centred on 512 although the same call takes
    // the sphere to 502. The column selects the face; row 60 holds the mask and row 0 the picture,
    // and the mask has to go first.
    gdi::StretchBlt(BackBuffer, 482, 375, 60, 18, SpriteSheet[13], c.column, 60, 60, 60,
                    gdi::SrcAnd);
    gdi::StretchBlt(BackBuffer, 482, 375, 60, 18, SpriteSheet[13], c.column, 0, 60, 60,
                    gdi::SrcPaint);
    const auto want = BackBufferPixels();
    fill();
    Call(s);
    EXPECT_EQ(BackBufferPixels(), want);
  }
}

struct Velocity {
  int vx, vy;
  bool operator==(const Velocity&) const = default;
};

const Velocity Launch[8] = {{0, -9}, {7, -7}, {10, 0}, {7, 7}, {0, 9}, {-7, 7}, {-9, 0}, {-7, -7}};

TEST_F(Sphere, TheFirstShotBurstsItIntoEightSeekersAndPays) {
  for (int chain : {0, 4}) {
    SCOPED_TRACE(chain);
    ClearPools();
    Score = 0;
    ShotGauge = 30;
    // One short of a carry: the hit takes the remainder from 9 to 0 and the gauge from 30 to 31.
    ShotGaugeRemainder = 9;
    ChainLevel = static_cast<std::int16_t>(chain);
    PlacePlayer(512, 600);
    Actor& s = Spawn(FaceSphere, 512, 384);
    Call(s);  // 10 to the left; the next call goes 9 more
    // Both shots wait where the second step ends, at 512 - 10 - 9 = 493. Two are needed to show
    // that a burst uses up just one, whose tag falls from 20 to 10.
    Actor& first = PlaceShot(s.x - 9, s.y, 20);
    Actor& second = PlaceShot(s.x - 9, s.y, 20);
    Call(s);
    EXPECT_EQ(s.behavior, nullptr) << "the sphere is gone";
    EXPECT_EQ(first.tag, 10);
    EXPECT_EQ(second.tag, 20) << "only the first shot is spent";
    EXPECT_EQ(Score, 1000 * (chain + 1));
    EXPECT_EQ(ShotGauge, 31);
    EXPECT_EQ(ShotGaugeRemainder, 0);
    const auto popups = ActorsRunning(ScorePopup);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->x, 512 - 19);
    EXPECT_EQ(popups[0]->y, 384);
    EXPECT_EQ(popups[0]->param, 1000);
    EXPECT_EQ(popups[0]->phase, chain);
    const auto seekers = BulletsRunning(SphereSeeker);
    ASSERT_EQ(seekers.size(), 8u);
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(seekers[k]->x, 512 - 19);
      EXPECT_EQ(seekers[k]->y, 384);
      EXPECT_EQ((Velocity{seekers[k]->vx, seekers[k]->vy}), Launch[k])
          << "up and left are 9, not 10";
      EXPECT_EQ(seekers[k]->status, 0);
    }
  }
}

TEST_F(Sphere, AFadingSphereStillBursts) {
  PlacePlayer(512, 600);
  Actor& s = Spawn(FaceSphere, 500, 300);
  Call(s);
  // Jumps straight into the fade instead of making the 171 calls that lead up to it.
  s.counter2 = 20;
  const int x = s.x, y = s.y;
  PlaceShot(x, y, 20);
  Call(s);
  EXPECT_EQ(s.behavior, nullptr);
  const auto seekers = BulletsRunning(SphereSeeker);
  ASSERT_EQ(seekers.size(), 8u);
  EXPECT_EQ(seekers[0]->x, x) << "a fading sphere no longer moves";
  EXPECT_EQ(seekers[0]->y, y);
}

TEST_F(Sphere, ABurstWithoutRoomLeavesOutWhatFindsNoSlot) {
  struct Case {
    const char* what;
    int bulletsFree;
    bool actorsFull;
    std::size_t seekers, popups;
  };
  for (const Case& c :
       {Case{"three bullet slots", 3, false, 3, 1}, Case{"no actor slot", 120, true, 8, 0}}) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Score = 0;
    PlacePlayer(512, 600);
    Actor& s = Spawn(FaceSphere, 512, 384);
    // The sphere and the shot need actor slots of their own, so they are placed before the pools
    // are filled.
    PlaceShot(502, 384, 20);
    FillBullets(c.bulletsFree);
    if (c.actorsFull) FillActors();
    Call(s);
    EXPECT_EQ(s.behavior, nullptr);
    EXPECT_EQ(Score, 1000);
    EXPECT_EQ(ActorsRunning(ScorePopup).size(), c.popups);
    const auto seekers = BulletsRunning(SphereSeeker);
    ASSERT_EQ(seekers.size(), c.seekers);
    // Slots run out in launch order, so three free ones hold up, up-right and right.
    for (std::size_t k = 0; k < seekers.size(); ++k) {
      EXPECT_EQ((Velocity{seekers[k]->vx, seekers[k]->vy}), Launch[k]) << k;
    }
  }
}

TEST_F(Sphere, SeekersSpeedUpForSixFramesAlongTheirLaunch) {
  struct Case {
    Velocity start;
    std::vector<int> vx, vy;
  };
  // Each axis grows by a sixth of its speed, cut to a whole number: 10 + 1 = 11, 12 + 2 = 14, 18 +
  // 3 = 21. A zero stays zero, so a straight launch stays straight. The new speed is the one that
  // moves the seeker, so the first step is already 11.
  const Case cases[] = {
      {{10, 0}, {11, 12, 14, 16, 18, 21}, {0, 0, 0, 0, 0, 0}},
      {{0, -9}, {0, 0, 0, 0, 0, 0}, {-10, -11, -12, -14, -16, -18}},
      {{7, 7}, {8, 9, 10, 11, 12, 14}, {8, 9, 10, 11, 12, 14}},
      {{-7, -7}, {-8, -9, -10, -11, -12, -14}, {-8, -9, -10, -11, -12, -14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.vx << ", " << c.start.vy);
    ClearPools();
    PlacePlayer(330, 110);  // far off: launching ignores the player
    Bullet& b = PlaceBullet(SphereSeeker, 512, 384);
    b.vx = c.start.vx;
    b.vy = c.start.vy;
    int x = 512, y = 384;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      Call(b);
      x += c.vx[static_cast<std::size_t>(i)];
      y += c.vy[static_cast<std::size_t>(i)];
      EXPECT_EQ(b.vx, c.vx[static_cast<std::size_t>(i)]);
      EXPECT_EQ(b.vy, c.vy[static_cast<std::size_t>(i)]);
      EXPECT_EQ(b.x, x);
      EXPECT_EQ(b.y, y);
      EXPECT_EQ(b.phase, i + 1);
    }
    EXPECT_EQ(b.attrs, ShotHazardOnce);
    EXPECT_EQ(b.damage, 1);
    EXPECT_EQ(b.halfWidth, 20);
    EXPECT_EQ(b.halfHeight, 20);
    // A trail dot where the seeker stood at the start of each call.
    const auto trails = BulletsRunning(SeekerTrail);
    ASSERT_EQ(trails.size(), 6u);
    EXPECT_EQ(trails[0]->x, 512);
    EXPECT_EQ(trails[0]->y, 384);
    EXPECT_EQ(trails[1]->x, 512 + c.vx[0]);
    EXPECT_EQ(trails[1]->y, 384 + c.vy[0]);
  }
}

TEST_F(Sphere, SeekersHomeTwentyPixelsAboveThePlayer) {
  struct Case {
    const char* what;
    int playerDx, playerDy;  // from the seeker
    Velocity before, after;
  };
  // Each axis gets a push of 3 toward the aim point as long as its speed that way is below 16. So
  // 15 becomes 18 and 16 stays, while 21 from the launch is neither raised nor cut, but drops to
  // 18 once the push is the other way.
  const Case cases[] = {
      {"level with the aim point: no steering", 0, 20, {5, -5}, {5, -5}},
      {"right and below", 1, 21, {0, 0}, {3, 3}},
      {"left and above", -1, 19, {0, 0}, {-3, -3}},
      {"at 15 a push still takes it to 18", 50, 50, {15, 15}, {18, 18}},
      {"no push from 16", 50, 50, {16, 16}, {16, 16}},
      {"no push from -16", -50, -50, {-16, -16}, {-16, -16}},
      {"a launch speed of 21 is kept", 50, 50, {21, 21}, {21, 21}},
      {"until it steers the other way", -50, -50, {21, 21}, {18, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    PlacePlayer(512 + c.playerDx, 384 + c.playerDy);
    Bullet& b = PlaceBullet(SphereSeeker, 512, 384);
    b.status = Initialized;
    // The six launch frames count as done, so this call steers.
    b.phase = 6;
    b.vx = c.before.vx;
    b.vy = c.before.vy;
    Call(b);
    EXPECT_EQ((Velocity{b.vx, b.vy}), c.after);
    EXPECT_EQ(b.x, 512 + c.after.vx);
    EXPECT_EQ(b.y, 384 + c.after.vy);
  }
}

TEST_F(Sphere, ASeekerIsGoneAtAgeSixtyWithoutMovingAgain) {
  Actor& player = PlacePlayer(512, 404);  // the aim point is the seeker's start
  Bullet& b = PlaceBullet(SphereSeeker, 512, 384);
  int calls = 0;
  int x = 0, y = 0;
  while (b.behavior == SphereSeeker && calls < 100) {
    ++calls;
    player.x = b.x;  // keep the aim on the seeker, so it stays near its start
    player.y = b.y + 20;
    x = b.x;
    y = b.y;
    Call(b);
  }
  EXPECT_EQ(calls, 61) << "60 moving calls, at ages 0 to 59";
  // Nothing runs the dots here, so none of them fades and each call has left one to count.
  EXPECT_EQ(BulletsRunning(SeekerTrail).size(), 61u);
  EXPECT_EQ(BulletsRunning(SeekerTrail).back()->x, x) << "the last call leaves its dot and goes";
  EXPECT_EQ(BulletsRunning(SeekerTrail).back()->y, y);
}

TEST_F(Sphere, ASeekerLeavesTenPixelsPastAnEdge) {
  struct Case {
    int x, y;
    bool gone;
  };
  const Case cases[] = {
      {Right + 10, 384, false}, {Right + 11, 384, true},   {Left - 10, 384, false},
      {Left - 11, 384, true},   {512, Bottom + 10, false}, {512, Bottom + 11, true},
      {512, Top - 10, false},   {512, Top - 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    ClearPools();
    PlacePlayer(c.x, c.y + 20);  // no steering
    Bullet& b = PlaceBullet(SphereSeeker, c.x, c.y);
    b.status = Initialized;
    b.phase = 6;
    Call(b);
    EXPECT_EQ(b.behavior == nullptr, c.gone);
  }
}

TEST_F(Sphere, ASeekerCostsThePlayerOneLifeAndIsRemovedOnContact) {
  // The placed player of the other tests has no box to be hit; this one is run by RunFrame and has
  // life to lose.
  Actor& player = Spawn(PlayerAngel, 500, 500);
  player.hp = 100;
  Bullet& b = PlaceBullet(SphereSeeker, 600, 200);
  Call(b);  // armed: ShotHazardOnce
  ASSERT_EQ(b.behavior, SphereSeeker);
  // Moved onto the player only after the arming call. It is still in its launch frames, where zero
  // speed stays zero, so it remains 10 and 5 pixels off his centre, within its half size of 20.
  b.x = 510;
  b.y = 505;
  b.vx = b.vy = 0;
  RunFrame();
  EXPECT_EQ(player.hp, 99);
  EXPECT_EQ(b.behavior, nullptr);
}

TEST_F(Sphere, ASeekerWithoutRoomForItsTrailFliesOn) {
  PlacePlayer(330, 110);
  Bullet& b = PlaceBullet(SphereSeeker, 512, 384);
  b.vx = 10;
  FillBullets();
  Call(b);
  EXPECT_EQ(b.x, 523);
  EXPECT_EQ(b.phase, 1);
  EXPECT_TRUE(BulletsRunning(SeekerTrail).empty());
}

TEST_F(Sphere, TrailDotsShrinkForSevenFramesInAlternatingYellows) {
  constexpr std::uint32_t PaleYellow = 0xFEF6A5;  // palette index 197
  constexpr std::uint32_t Yellow = 0xFEDE4A;      // palette index 183
  Bullet& t = PlaceBullet(SeekerTrail, 600, 300);
  const int live = gdi::LiveObjectCount();
  std::vector<int> diameters;
  int calls = 0;
  while (t.behavior == SeekerTrail && calls < 20) {
    ++calls;
    SCOPED_TRACE(calls);
    // From 28 in the first call down to 4 in the seventh. Bit 2 flips with each step of 4, so 28,
    // 20, 12 and 4 are pale, and 24, 16 and 8 take the other yellow.
    const int d = 32 - 4 * calls;
    diameters.push_back(d);
    ClearBackBuffer();
    DrawingCall(t);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
    const std::uint32_t colour = (d & 4) ? PaleYellow : Yellow;
    EXPECT_EQ(BackBufferPixel(600, 300), colour);
    // At diameter 4 the point d / 2 - 2 is the centre itself, which has just been checked.
    if (d > 4) {
      EXPECT_EQ(BackBufferPixel(600 + d / 2 - 2, 300), colour);
    }
    EXPECT_EQ(BackBufferPixel(600 + d / 2 + 2, 300), 0u);
    EXPECT_EQ(BackBufferPixel(600, 300 - d / 2 - 2), 0u);
    if (t.behavior != nullptr) {
      EXPECT_EQ(t.x, 600) << "it does not move";
      EXPECT_EQ(t.y, 300);
      EXPECT_EQ(t.attrs, 0) << "harmless";
    }
  }
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(diameters, (std::vector<int>{28, 24, 20, 16, 12, 8, 4}));
}

}  // namespace
