/*
 * Steps the rifle beam and the two muzzle puffs through their behaviours and checks motion, shape
 * and lifetime. Most tests make one direct call per frame and read the record afterwards; a null
 * behavior means the record has been given up, so its other fields are no longer compared. Drawing
 * checks note the position before the call, because the expected picture is centred there. The
 * drain test runs whole frames instead, since player and beam have to meet.
 */
#include <vector>

#include "effects/effects.h"
#include "game/frame.h"
#include "rifleman_world.h"

namespace {

class Beam : public RiflemanWorld {};

constexpr std::uint32_t StrongBlue = 0x29B4F6;  // palette index 131
constexpr std::uint32_t PaleCyan = 0x8CFEFF;    // palette index 186

TEST_F(Beam, GrowsFivePixelsAFrameThinsByOneAndSpeedsOffToTheLeft) {
  const int muzzle = Base - 90;
  Actor& beam = Spawn(RifleBeam, muzzle, 300);
  int calls = 0;
  while (beam.behavior == RifleBeam && calls < 60) {
    ++calls;
    SCOPED_TRACE(calls);
    // counter2 holds the pen width only after the first call has set the record up; until then the
    // starting width of 30 is used.
    const int widthBefore = beam.status ? beam.counter2 : 30;
    Call(beam);
    EXPECT_GE(widthBefore, 2) << "the pen never runs out before the beam leaves";
    if (beam.behavior == nullptr) break;
    EXPECT_EQ(beam.attrs, DrainHazard);
    // counter1 has already grown by the time it is read: after call 4 it is 20, but the box still
    // comes from 15, giving 15 / 2 + 10 = 17.
    EXPECT_EQ(beam.halfWidth, 5 * (calls - 1) / 2 + 10)
        << "from the length before this frame's growth";
    EXPECT_EQ(beam.halfHeight, 20);
    EXPECT_EQ(beam.counter1, 5 * calls);
    EXPECT_EQ(beam.counter2, 30 - calls);
    EXPECT_EQ(beam.x, muzzle - (calls - 1) * calls / 2) << "it waits one frame, then accelerates";
    EXPECT_EQ(beam.vx, -calls);
    EXPECT_EQ(beam.y, 300);
  }
  // The 28th call leaves it 27 * 28 / 2 = 378 pixels from the muzzle with a pen of 2; the 29th
  // adds 28 more and crosses the limit.
  EXPECT_EQ(calls, 29) << "gone once it is 50 pixels past the left edge";
}

TEST_F(Beam, BornAsABlobThirtyAcrossThenAFlickeringBarWithRoundEnds) {
  Actor& beam = Spawn(RifleBeam, 600, 300);
  const int live = gdi::LiveObjectCount();
  struct Frame {
    std::uint32_t colour;
    int halfLength;  // counter1 / 2 as drawn
    int radius;      // half the pen width
  };
  // Lengths of 0, 5 and 10 halve to 0, 2 and 5, and pens of 30, 29 and 28 to 15, 14 and 14,
  // rounded down.
  const Frame frames[] = {{StrongBlue, 0, 15}, {PaleCyan, 2, 14}, {StrongBlue, 5, 14}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const int x = beam.x;
    const Frame& f = frames[i];
    ClearBackBuffer();
    DrawingCall(beam);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
    const auto px = BackBufferPixels();
    auto at = [&](int dx, int dy) {
      return px[static_cast<std::size_t>(300 + dy) * width_ + x + dx];
    };
    EXPECT_EQ(at(0, 0), f.colour);
    EXPECT_EQ(at(f.halfLength + f.radius - 2, 0), f.colour);
    EXPECT_EQ(at(-f.halfLength - f.radius + 2, 0), f.colour);
    EXPECT_EQ(at(0, f.radius - 2), f.colour);
    EXPECT_EQ(at(0, -f.radius + 2), f.colour);
    EXPECT_EQ(at(f.halfLength + f.radius + 2, 0), 0u);
    EXPECT_EQ(at(-f.halfLength - f.radius - 2, 0), 0u);
    EXPECT_EQ(at(0, f.radius + 2), 0u);
    // A square end would fill this corner. With radius 15 it lies 14 across and 14 down from the
    // cap's centre, nearly 20 away.
    EXPECT_EQ(at(f.halfLength + f.radius - 1, f.radius - 1), 0u) << "the ends are round";
  }
}

TEST_F(Beam, LeavesByAnyEdge) {
  struct Case {
    int x, y;
    bool gone;
  };
  // The left margin is 50 pixels and the others 10. A centre exactly on the limit stays, hence the
  // pairs one pixel apart.
  const Case cases[] = {
      {Right + 10, 300, false}, {Right + 11, 300, true},   {Left - 50, 300, false},
      {Left - 51, 300, true},   {500, Bottom + 10, false}, {500, Bottom + 11, true},
      {500, Top - 10, false},   {500, Top - 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    ClearPools();
    Actor& beam = Spawn(RifleBeam, c.x, c.y);
    Call(beam);  // the first call does not move it
    EXPECT_EQ(beam.behavior == nullptr, c.gone);
  }
}

TEST_F(Beam, DrainsOneLifeEveryFrameItTouchesThePlayerAndBreaksTheChain) {
  Actor& player = Spawn(PlayerAngel, 500, 300);
  player.hp = 100;
  Actor& beam = Spawn(RifleBeam, 560, 300);
  int touching = 0;
  for (int frame = 0; frame < 40 && beam.behavior == RifleBeam; ++frame) {
    SCOPED_TRACE(frame);
    ChainLevel = 5;
    ChainTimer = 0;
    // Taken before RunFrame, because the beam's own step inside it changes the box and position
    // that decide this frame's drain.
    const bool touches = (beam.attrs & DrainHazard) && Overlaps(player, beam);
    const int life = player.hp;
    RunFrame();
    touching += touches;
    EXPECT_EQ(player.hp, life - (touches ? 1 : 0));
    EXPECT_EQ(ChainLevel, touches ? 0 : 5);
  }
  EXPECT_GE(touching, 3);
  EXPECT_EQ(player.hp, 100 - touching);
  EXPECT_EQ(player.phase, 0) << "a drain does not make the angel blink";
}

struct PuffCase {
  const char* what;
  BulletBehavior kind;
  int scale;  // colour level per size unit
  bool cyan;
};

const PuffCase PuffCases[] = {{"cyan", MuzzlePuffCyan, 4, true},
                              {"grey", MuzzlePuffGrey, 3, false}};

TEST_F(Beam, PuffsDriftUpAndLeftAndShrinkForFifteenFrames) {
  for (const PuffCase& c : PuffCases) {
    for (std::uint32_t seed : {3u, 8u, 11u}) {
      SCOPED_TRACE(testing::Message() << c.what << " seed " << seed);
      ClearPools();
      SeedRandom(seed);
      // Replays the draw that the puff's first call makes from the same seed, so its upward drift
      // of 0 to 7 is known in advance. Later calls get another seed to show that it is not drawn
      // again.
      const int vy = -(Random() & 7);
      Bullet& puff = PlaceBullet(c.kind, 600, 300);
      int calls = 0;
      while (puff.behavior != nullptr && calls < 40) {
        ++calls;
        Call(puff, calls == 1 ? seed : 1u);
        if (puff.behavior == nullptr) break;
        EXPECT_EQ(puff.x, 600 - 4 * calls);
        EXPECT_EQ(puff.y, 300 + vy * calls);
        EXPECT_EQ(puff.vy, vy);
        EXPECT_EQ(puff.phase, 60 - 4 * calls);
        EXPECT_EQ(puff.attrs, 0) << "harmless";
      }
      // The size falls from 60 by 4 a call and would be 0 on the 15th, which clears the bullet
      // instead.
      EXPECT_EQ(calls, 15);
    }
  }
}

TEST_F(Beam, PuffsAreRoundBlobsThatDimAsTheyShrink) {
  for (const PuffCase& c : PuffCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Bullet& puff = PlaceBullet(c.kind, 600, 300);
    const int live = gdi::LiveObjectCount();
    for (int call = 1; call <= 5; ++call) {
      SCOPED_TRACE(call);
      const int x = puff.x, y = puff.y;
      const int size = call == 1 ? 60 : puff.phase;
      ClearBackBuffer();
      Call(puff);
      EXPECT_EQ(gdi::LiveObjectCount(), live);
      const std::uint32_t level = static_cast<std::uint32_t>(c.scale * size);
      // At size 60 the cyan level is 240, giving 0x00F0F0, and the grey level 180, giving
      // 0xB4B4B4. Both fit in a byte, so the shifted channels do not overlap.
      const std::uint32_t colour =
          c.cyan ? (level << 8 | level) : (level << 16 | level << 8 | level);
      const int radius = size / 4;
      EXPECT_EQ(BackBufferPixel(x, y), colour);
      EXPECT_EQ(BackBufferPixel(x, y - radius + 2), colour);
      EXPECT_EQ(BackBufferPixel(x - radius + 2, y), colour);
      EXPECT_EQ(BackBufferPixel(x, y - radius - 2), 0u);
      EXPECT_EQ(BackBufferPixel(x + radius + 3, y + 1), 0u);
    }
  }
}

}  // namespace
