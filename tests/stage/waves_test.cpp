/*
 * Drives the two panel behaviours and the bolt they fire by calling them directly, one call per
 * simulated step, and checks the actor fields, the shared score state, the pool slots and the back
 * buffer's pixels afterwards. Panels draw a random number to decide on a bolt, so the tests seed
 * the generator before each panel call to force or suppress it. Tests that need a panel or bolt in
 * mid-flight set its status to Initialized first, because the first active call would otherwise
 * run the set-up and replace the prepared values. Slot numbers matter throughout, since spawned
 * actors go into the lowest free slots.
 */
#include <vector>

#include "effects/effects.h"
#include "player/angel.h"
#include "stage/waves.h"
#include "stage_world.h"

namespace {

// A seed whose first Random() draw fires a panel's bolt (low five bits all set), or never does.
std::uint32_t SeedForBolt(bool fires) {
  // Tries seeds upward from 1 and stops at the first that fits. The search leaves the generator
  // one draw past the returned seed, so a caller has to seed again before running the panel.
  for (std::uint32_t s = 1;; ++s) {
    SeedRandom(s);
    if (((Random() & 31) == 31) == fires) return s;
  }
}

class WaveTest : public StageWorld {
 protected:
  // Runs one panel call with a generator that does not fire a bolt.
  static void Quiet(ActorBehavior kind, Actor& a) {
    // Reseeding on every call keeps the result the same each time. It works as long as the bolt's
    // draw is the first one the panel makes in that call.
    SeedRandom(SeedForBolt(false));
    kind(a);
  }
};

// One row per panel kind, so that a single test body can follow both paths with the axes
// exchanged.
struct Kind {
  const char* name;
  ActorBehavior behavior;
  bool diver;
  int removedOnCall;  // end of the call on which it leaves past its removal line
  int farthest;       // deepest point on the main axis
};

class PanelPathTest : public WaveTest, public testing::WithParamInterface<Kind> {};

TEST_P(PanelPathTest, SwingsToThePositiveSideTurnsAndLeavesTheWayItCame) {
  const Kind& k = GetParam();
  // The diver starts mid-way along the top edge and travels mainly in y; the sweeper starts on the
  // left edge, 170 below the centre, and travels mainly in x. Every k.diver choice below picks the
  // matching axis.
  const int startX = k.diver ? PlayfieldCenterX : PlayfieldLeft();
  const int startY = k.diver ? PlayfieldTop() : PlayfieldCenterY + 170;
  Actor& a = Place(10, k.behavior, startX, startY);
  a.hp = 1;
  // Taken before the first call, so a pen, brush or bitmap left behind anywhere along the flight
  // shows up in the comparison after the loop.
  const int live = gdi::LiveObjectCount();

  std::vector<int> swing;
  std::vector<int> cross;
  int farthest = k.diver ? a.y : a.x;
  int calls = 0;
  // The limit of 300 ends the loop even if the panel never leaves; the call count then fails the
  // test instead of hanging it.
  while (a.behavior != nullptr && calls < 300) {
    Quiet(k.behavior, a);
    ++calls;
    // The removal call is counted but not sampled, because the cleared slot no longer holds a
    // path. Both lists therefore end one entry short of removedOnCall.
    if (a.behavior == nullptr) break;
    swing.push_back(k.diver ? a.vx : a.vy);
    cross.push_back(k.diver ? a.x - startX : a.y - startY);
    farthest = std::max(farthest, k.diver ? a.y : a.x);
  }
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  EXPECT_EQ(calls, k.removedOnCall);
  EXPECT_EQ(farthest, k.farthest);

  // The swing speed over 41 calls: up to 10, down through 0 to -10, back to 0, and one extra 0
  // before the next round starts.
  const std::vector<int> cycle = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 9,  8,  7,  6,
                                  5,  4,  3,  2,  1,  0,  -1, -2, -3, -4, -5, -6, -7, -8,
                                  -9, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0,  0};
  // Two cycles need 82 samples. The sweeper, removed on call 84, supplies 83, so this also guards
  // the indexing below.
  ASSERT_GE(swing.size(), 2 * cycle.size());
  for (std::size_t i = 0; i < 2 * cycle.size(); ++i) {
    EXPECT_EQ(swing[i], cycle[i % cycle.size()]) << "call " << i + 1;
  }
  // The first ten speeds add up to 55 and the next ten to 45, which makes 100; calls 21 to 40 take
  // the same amount off again.
  EXPECT_EQ(cross[19], 100) << "100 pixels to the positive side by call 20";
  EXPECT_EQ(cross[39], 0) << "back on its line by call 40";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PanelPathTest,
    testing::Values(Kind{"diver", PanelDiver, true, 114, 589},
                    Kind{"sweeper", PanelSweeper, false, 84, 667}),
    [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

TEST_F(WaveTest, SetUpOnTheFirstActiveCall) {
  struct Case {
    ActorBehavior kind;
    int vx, vy;  // after the first call: main axis 10, swing 1
  };
  for (const Case& c : {Case{PanelDiver, 1, 10}, Case{PanelSweeper, 10, 1}}) {
    Actor& a = Place(10, c.kind, PlayfieldCenterX, PlayfieldCenterY);
    // Starting with stray bits set shows that the set-up assigns the attributes rather than adding
    // to them.
    a.attrs = 0xFF;
    Quiet(c.kind, a);
    EXPECT_EQ(a.status, Initialized);
    EXPECT_EQ(a.attrs, HomingTarget);
    EXPECT_EQ(a.halfWidth, 24);
    EXPECT_EQ(a.halfHeight, 24);
    EXPECT_EQ(a.hp, 1);
    EXPECT_EQ(a.vx, c.vx);
    EXPECT_EQ(a.vy, c.vy);
    EXPECT_EQ(a.scaleY, 1.0);
    EXPECT_NEAR(a.scaleX, -1.1, 1e-12);
    EXPECT_EQ(a.counter0, 1) << "the spin turns below -1.0";
  }
}

TEST_F(WaveTest, WaitingPanelIsNeitherMovedNorHit) {
  Actor& a = Place(10, PanelDiver, PlayfieldCenterX, PlayfieldCenterY);
  // A phase of 4 holds the panel back for four calls, and the fifth is its first active one. The
  // shot lies on top of it from the start, so an early hit test would lower the shot's tag from
  // 30.
  a.phase = 4;
  Actor& shot = Place(3, IdleBehavior, PlayfieldCenterX, PlayfieldCenterY);
  shot.attrs = PlayerShot;
  shot.tag = 30;
  shot.halfWidth = shot.halfHeight = 10;
  for (int i = 0; i < 4; ++i) Quiet(PanelDiver, a);
  EXPECT_EQ(a.behavior, PanelDiver);
  EXPECT_EQ(a.y, PlayfieldCenterY);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(shot.tag, 30);
  Quiet(PanelDiver, a);
  EXPECT_EQ(a.behavior, nullptr) << "hit on its first active call";
  EXPECT_EQ(shot.tag, 20);
}

TEST_F(WaveTest, DiverSwingingPastTheSideEdgeStays) {
  // Starts 60 beyond the side and swings up to 100 further out before coming back by call 40, so a
  // removal test on x would have ended it.
  Actor& a = Place(10, PanelDiver, PlayfieldCenterX + PlayfieldWidth / 2 + 60, PlayfieldTop());
  for (int i = 0; i < 40; ++i) Quiet(PanelDiver, a);
  EXPECT_EQ(a.behavior, PanelDiver);
}

TEST_F(WaveTest, KillPaysPointsGaugeAndThrowsFlareAndShards) {
  struct Case {
    int chain;
    int tag;           // the shot's power before the hit
    bool keepsPlayerShot;
  };
  for (const Case& c : {Case{0, 25, true}, Case{3, 5, false}, Case{19, 11, true}}) {
    SCOPED_TRACE(testing::Message() << "chain " << c.chain << " tag " << c.tag);
    ClearPools();
    Score = 1000;
    ChainLevel = static_cast<std::int16_t>(c.chain);
    ShotGauge = 20;
    ShotGaugeRemainder = 9;
    // The centres are 30 apart and the half widths add up to 24 + 8 = 32, so the boxes overlap by
    // 2.
    Actor& shot = Place(2, IdleBehavior, PlayfieldCenterX + 30, PlayfieldCenterY);
    shot.attrs = PlayerShot | HomingTarget;
    shot.tag = static_cast<std::int8_t>(c.tag);
    shot.halfWidth = shot.halfHeight = 8;
    Actor& a = Place(10, PanelSweeper, PlayfieldCenterX, PlayfieldCenterY);
    // Skips the set-up, which would replace the speeds below with 10 and 1.
    a.status = Initialized;
    a.vx = 7;
    a.vy = -3;
    a.hp = 1;
    a.halfWidth = a.halfHeight = 24;
    const int x = a.x;
    const int y = a.y;
    Quiet(PanelSweeper, a);

    EXPECT_EQ(a.behavior, nullptr);
    // The 230 points are multiplied by the chain plus one: a chain of 3 pays 920, a chain of 19
    // pays 4600.
    EXPECT_EQ(Score, 1000 + 230 * (c.chain + 1));
    // The remainder of 9 gains one, reaches ten and carries into the gauge, going back to 0.
    EXPECT_EQ(ShotGauge, 21);
    EXPECT_EQ(ShotGaugeRemainder, 0);
    EXPECT_EQ(shot.tag, c.tag - 10);
    // The hit takes 10 from the tag, and the shot stays a player shot while something is left: 25
    // leaves 15 and 11 leaves 1, but 5 drops to -5 and loses the flag.
    EXPECT_EQ((shot.attrs & PlayerShot) != 0, c.keepsPlayerShot);

    // Popup, flare and three shards take the free slots in this order.
    ASSERT_EQ(ActorPool[0].behavior, ScorePopup);
    EXPECT_EQ(ActorPool[0].x, x);
    EXPECT_EQ(ActorPool[0].y, y);
    EXPECT_EQ(ActorPool[0].param, 230);
    EXPECT_EQ(ActorPool[0].phase, c.chain);
    ASSERT_EQ(ActorPool[1].behavior, FlareSmall);
    EXPECT_EQ(ActorPool[1].x, x);
    EXPECT_EQ(ActorPool[1].vx, 7);
    EXPECT_EQ(ActorPool[1].vy, -2) << "the sweeper's swing has already added 1";
    // The shot occupies slot 2, so the shards continue from 3.
    const int shardSlots[] = {3, 4, 5};
    for (int i = 0; i < 3; ++i) {
      const Actor& s = ActorPool[shardSlots[i]];
      ASSERT_EQ(s.behavior, ShardBurst);
      EXPECT_EQ(s.x, x);
      EXPECT_EQ(s.y, y);
      EXPECT_EQ(s.phase, 2 * i);
      EXPECT_EQ(s.param, 0);
    }
  }
  ChainLevel = 0;
}

TEST_F(WaveTest, OneBoltAtMostAndRetriedWhileThePoolIsFull) {
  Actor& a = Place(10, PanelDiver, PlayfieldCenterX, PlayfieldTop() + 100);
  a.status = Initialized;
  a.vy = 10;
  a.scaleX = -1.0;
  // With no slot free, the firing draw below finds no place for a bolt. The count in counter2 has
  // to stay 0, or the panel would lose its one bolt.
  FillActors(0);
  const std::uint32_t fire = SeedForBolt(true);
  for (int i = 0; i < 3; ++i) {
    SeedRandom(fire);
    PanelDiver(a);
  }
  EXPECT_EQ(a.counter2, 0) << "no slot, no bolt counted";

  // Two slots are opened so that the panel's own limit, and not a full pool, is what stops a
  // second bolt.
  ClearActor(ActorPool[20]);
  ClearActor(ActorPool[21]);
  for (int i = 0; i < 10; ++i) {
    const int x = a.x;
    const int y = a.y;
    SeedRandom(fire);
    PanelDiver(a);
    if (i == 0) {
      ASSERT_EQ(ActorPool[20].behavior, PanelBolt);
      EXPECT_EQ(ActorPool[20].x, x);
      EXPECT_EQ(ActorPool[20].y, y);
    }
  }
  EXPECT_EQ(CountActors(PanelBolt), 1);
  EXPECT_EQ(ActorPool[21].behavior, nullptr);
  EXPECT_EQ(a.counter2, 1);
}

TEST_F(WaveTest, BoltAimsOnceWithTheTwoFactorsAndFliesOnThroughThePlayer) {
  // Here the exact angle would give (-18, 8); the factors' product tips it to (-18, 7).
  const int bx = PlayfieldCenterX + 150;
  const int by = PlayfieldCenterY - 100;
  // The offset (-300, 131) is about 327.4 long. A speed of 20 along it gives roughly (-18.33,
  // 8.003), so y sits just above 8 and the slightest loss truncates it to 7.
  Actor& player = Place(4, PlayerAngel, bx - 300, by + 131);
  Actor& bolt = Place(12, PanelBolt, bx, by);
  const int live = gdi::LiveObjectCount();
  PanelBolt(bolt);
  EXPECT_EQ(bolt.vx, -18);
  EXPECT_EQ(bolt.vy, 7);
  EXPECT_EQ(bolt.x, bx - 18);
  EXPECT_EQ(bolt.y, by + 7);
  EXPECT_EQ(bolt.tag, 1);
  EXPECT_EQ(bolt.attrs, ShotHazard);
  EXPECT_EQ(bolt.halfWidth, 16);
  EXPECT_EQ(bolt.halfHeight, 16);
  EXPECT_EQ(gdi::LiveObjectCount(), live);

  // Puts the player exactly where the next move takes the bolt, so the two overlap when the call
  // ends.
  player.x = bolt.x - 18;
  player.y = bolt.y + 7;
  PanelBolt(bolt);
  EXPECT_EQ(bolt.vx, -18) << "the aim is never corrected";
  EXPECT_EQ(bolt.vy, 7);
  EXPECT_EQ(bolt.behavior, PanelBolt) << "stays in play on the player";

  // It leaves across the left edge, removed on the first call that carries it past.
  int calls = 2;
  while (bolt.behavior != nullptr && calls < 100) {
    // Kept from before the call because the removed bolt's position can't be relied on. One more
    // step of 18 must cross the edge, while the previous position was still inside.
    const int before = bolt.x;
    PanelBolt(bolt);
    ++calls;
    if (bolt.behavior == nullptr) {
      EXPECT_LT(before - 18, PlayfieldLeft());
      EXPECT_GE(before, PlayfieldLeft());
    }
  }
  EXPECT_EQ(bolt.behavior, nullptr);
}

TEST_F(WaveTest, BoltFlickersBetweenTheTwoBalls) {
  // Odd calls copy the ball at x 38 of the sheet, even calls the one at x 76.
  Actor& bolt = Place(12, PanelBolt, PlayfieldCenterX, PlayfieldCenterY);
  // Skips the aiming, so no player has to be in the pool.
  bolt.status = Initialized;
  std::vector<std::vector<std::uint32_t>> frames;
  for (int i = 0; i < 4; ++i) {
    ClearBackBuffer();
    bolt.x = PlayfieldCenterX;
    bolt.y = PlayfieldCenterY;
    PanelBolt(bolt);
    frames.push_back(BackBufferPixels());
  }
  EXPECT_EQ(frames[0], frames[2]);
  EXPECT_EQ(frames[1], frames[3]);
  EXPECT_NE(frames[0], frames[1]);
}

TEST_F(WaveTest, PlateShowsGreyBackThenItsFace) {
  // Over one spin the plate's grey back and its bright face both show, centred on the panel.
  Actor& a = Place(10, PanelDiver, PlayfieldCenterX, PlayfieldCenterY);
  a.status = Initialized;
  a.scaleX = -1.0;
  const std::uint32_t grey = Rgb32(128, 128, 128);
  const std::uint32_t darkGrey = Rgb32(64, 64, 64);
  int greyCalls = 0;
  int faceCalls = 0;
  for (int i = 0; i < 44; ++i) {
    ClearBackBuffer();
    // Position and speeds are put back before every call, so the path can't carry the plate away
    // from the sampled pixels while the spin runs on.
    a.x = PlayfieldCenterX;
    a.y = PlayfieldCenterY;
    a.vx = a.vy = 0;
    a.counter1 = 0;
    // Read before the call, since the plate is drawn with this value and the call then advances
    // it.
    const double s = a.scaleX;
    Quiet(PanelDiver, a);
    const auto pixels = BackBufferPixels();
    const std::uint32_t centre =
        pixels[static_cast<std::size_t>(PlayfieldCenterY) * width_ + PlayfieldCenterX];
    // Values nearer 0 are skipped because the plate is almost edge-on. Even beyond that the dark
    // strip can hide the centre: falling at -0.3 it covers columns -5 to 2. That is why the totals
    // below ask for more than 10 calls and not for all of them.
    if (s <= -0.15) {
      greyCalls += centre == grey;
    } else if (s >= 0.15) {
      bool lit = false;
      for (int y = PlayfieldCenterY - 19; y < PlayfieldCenterY + 19; ++y) {
        for (int x = PlayfieldCenterX - 19; x < PlayfieldCenterX + 19; ++x) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width_ + x];
          lit = lit || (p != 0 && p != grey && p != darkGrey);
        }
      }
      faceCalls += lit;
    }
    // Nothing outside the rows y-19 .. y+18.
    for (int x = PlayfieldCenterX - 40; x < PlayfieldCenterX + 40; ++x) {
      EXPECT_EQ(pixels[static_cast<std::size_t>(PlayfieldCenterY - 20) * width_ + x], 0u);
      EXPECT_EQ(pixels[static_cast<std::size_t>(PlayfieldCenterY + 19) * width_ + x], 0u);
    }
  }
  EXPECT_GT(greyCalls, 10);
  EXPECT_GT(faceCalls, 10);
}

TEST_F(WaveTest, PlateColumnsFollowTheSpinValueAndDirection) {
  // Row y of the plate: which columns the grey back and the dark edge strip cover, relative to
  // x, for a spin value s (d19 = trunc(19 s), d10 = trunc(10 s)) falling or rising.
  struct Case {
    double s;
    bool rising;
    int greyFrom, greyTo;  // half-open; equal when no back is shown
    int edgeFrom, edgeTo;
  };
  // The strip is 10 - |d10| columns wide; falling it starts at d19, rising it ends at -d19. For s
  // = 0.5, d19 is 9 and d10 is 5, giving 9 to 14 falling and -14 to -9 rising.
  const Case cases[] = {
      {0.5, false, 0, 0, 9, 14},     // face: the strip hangs off the right edge
      {0.5, true, 0, 0, -14, -9},    // rising: off the left edge
      {-0.5, false, -9, 9, -9, -4},  // back: d19 = -9, the strip lies over the back
      {-0.5, true, -9, 9, 4, 9},
      {-1.0, false, -19, 19, -19, -19},  // full back, falling: the strip is empty
      {1.0, true, 0, 0, -19, -19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "s " << c.s << (c.rising ? " rising" : " falling"));
    ClearBackBuffer();
    Actor& a = Place(10, PanelDiver, PlayfieldCenterX, PlayfieldCenterY);
    a.status = Initialized;
    a.scaleX = c.s;
    // counter0 holds the spin's direction: 1 while scaleX rises, 0 while it falls.
    a.counter0 = c.rising ? 1 : 0;
    Quiet(PanelDiver, a);
    const auto pixels = BackBufferPixels();
    for (int dx = -40; dx < 40; ++dx) {
      SCOPED_TRACE(dx);
      const std::uint32_t p =
          pixels[static_cast<std::size_t>(PlayfieldCenterY) * width_ + PlayfieldCenterX + dx];
      const bool edge = dx >= c.edgeFrom && dx < c.edgeTo;
      // The strip is drawn over the back, so a column in both ranges must show the dark grey.
      const bool grey = !edge && dx >= c.greyFrom && dx < c.greyTo;
      EXPECT_EQ(p == Rgb32(64, 64, 64), edge);
      EXPECT_EQ(p == Rgb32(128, 128, 128), grey);
    }
  }
}

}  // namespace
