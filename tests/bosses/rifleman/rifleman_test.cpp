/*
 * Drives the round-1 boss's behaviours one call at a time and compares his position, volleys,
 * hits, death and drawn pose with values worked out by hand. The generator is reseeded before each
 * call, so a test picks the outcome of a call by picking its seed. State passes from call to call
 * in the record: vx holds the slide, counter0 the parity of the shake, counter1 whether a volley
 * is under way and param the kind of volley. Many tests start from ReadyRifleman, whose vx of -69
 * makes the next call fire, and those that want the approach instead put vx back to -30. Looped
 * cases clear the pools first, so that the counts of spawned records start from nothing.
 */
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "rifleman_world.h"

namespace {

class Rifleman : public RiflemanWorld {};

// The shake of the nth call on a record whose counter0 started at 0: +2 on odd calls, -2 on even
// ones. It is added afresh to x but stays in y, where two calls in a row cancel out.
int Shake(int call) { return (call & 1) ? 2 : -2; }

// The shot lies right on him, so an unchanged tag shows that the hit scan does not run while
// BossEntered is 0.
TEST_F(Rifleman, DormantHeIsInvisibleMotionlessAndUnhittable) {
  BossEntered = 0;
  PlacePlayer(500, 600);
  Actor& r = SpawnRifleman();
  Actor& shot = PlaceShot(r.x, r.y, 20, 40);
  const auto before = BackBufferPixels();
  // Takes the first draw of seed 5 as the reference. The calls below reseed with 5 as well, so the
  // next Random() after the last of them gives this same value only if that call drew nothing.
  SeedRandom(5);
  const int expected = Random();
  for (int i = 0; i < 30; ++i) Call(r, 5);
  EXPECT_EQ(Random(), expected) << "a dormant rifleman draws no random numbers";
  EXPECT_EQ(r.x, 512);
  EXPECT_EQ(r.y, 234);
  EXPECT_EQ(r.hp, 150);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.attrs, 0) << "homing shots ignore him";
  EXPECT_EQ(shot.tag, 20);
  EXPECT_EQ(BackBufferPixels(), before);
}

// The spawner leaves 150 hit points, and the set-up on the first call writes 40 over them. Setting
// 7 before the second call shows that the Initialized bit keeps the set-up from running again.
TEST_F(Rifleman, FirstCallReplacesTheSpawnersHitPointsAndCarriesNoHazard) {
  PlacePlayer(500, 600);
  Actor& r = SpawnRifleman();
  Call(r);
  EXPECT_TRUE(r.status & Initialized);
  EXPECT_EQ(r.hp, 40);
  EXPECT_EQ(r.halfWidth, 40);
  EXPECT_EQ(r.halfHeight, 80);
  EXPECT_EQ(r.attrs, HomingTarget) << "touching him costs the player nothing";
  r.hp = 7;
  Call(r);
  EXPECT_EQ(r.hp, 7) << "only the first call sets the hit points";
}

TEST_F(Rifleman, ApproachTakesSeventyFramesAndXIsRebuiltEveryCall) {
  PlacePlayer(500, 660);  // 20 below the player's centre is below him all the time
  Actor& r = SpawnRifleman(234);
  for (int n = 1; n <= 69; ++n) {
    SCOPED_TRACE(n);
    // A wild x must leave no trace, because x is made anew from Base, vx and the shake. An offset
    // added to x from outside would therefore be lost on the next call.
    if (n == 30) r.x = -5000;  // only y carries over between calls
    Call(r);
    EXPECT_EQ(r.counter1, 0);
    EXPECT_EQ(r.vx, -n);
    EXPECT_EQ(r.x, Base - n + Shake(n));
    // Following adds 2 a call and the shake adds 2 on odd calls, then takes it back on even ones.
    // From 234, call 1 gives 234 + 2 + 2 = 238 and call 2 gives 238 + 2 - 2 = 238.
    EXPECT_EQ(r.y, 234 + 2 * n + ((n & 1) ? 2 : 0));
    EXPECT_TRUE(r.attrs & HomingTarget);
  }
  EXPECT_TRUE(ActorsRunning(FlareSmall).empty());
  EXPECT_TRUE(ActorsRunning(RifleBeam).empty());
  EXPECT_TRUE(BulletsRunning(MuzzlePuffCyan).empty());

  const int y = r.y;
  // Draw 0 selects the beam, which the checks on RifleBeam below depend on. The height is saved
  // first because the muzzle is worked out from it.
  Call(r, SeedDrawing(0));
  EXPECT_EQ(r.counter1, 1) << "the 70th call fires";
  EXPECT_EQ(r.vx, -70);
  EXPECT_EQ(r.x, Base - 70 - 2);
  EXPECT_EQ(Right - r.x, 36)
      << "his centre stands 34 pixels inside the edge, give or take the shake";
  EXPECT_FALSE(r.attrs & HomingTarget);
  const auto flares = ActorsRunning(FlareSmall);
  const auto beams = ActorsRunning(RifleBeam);
  ASSERT_EQ(flares.size(), 1u);
  ASSERT_EQ(beams.size(), 1u);
  // The muzzle is measured from the base and from his height before the shake.
  EXPECT_EQ(flares[0]->x, Base - 90);
  // The follow step of 2 is already in, but the shake of -2 is not, so the shot leaves from 30
  // above y + 2 while he himself ends the call at y.
  EXPECT_EQ(flares[0]->y, y + 2 - 30);
  EXPECT_EQ(beams[0]->x, Base - 90);
  EXPECT_EQ(beams[0]->y, y + 2 - 30);
  EXPECT_EQ(beams[0]->status, 0) << "the beam is given its position only";
}

// The mark is the player's y plus 20. With the player at 280 the mark is 300, and standing exactly
// on it counts as a step down: 300 + 2 + 2 = 304, then 304 - 2 - 2 = 300, and so on. He never
// settles, and a change to how equality is treated would alter this row.
TEST_F(Rifleman, HuntsTwentyPixelsBelowThePlayerAndShiversAboutIt) {
  struct Case {
    const char* what;
    int playerY;
    std::vector<int> ys;  // after each call, from 300
  };
  const Case cases[] = {
      {"the mark far above him", 100, {300, 296, 296, 292}},
      {"on the mark: he shivers", 280, {304, 300, 304, 300}},
      {"below him", 400, {304, 304, 308, 308}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    PlacePlayer(500, c.playerY);
    Actor& r = SpawnRifleman(300);
    std::vector<int> ys;
    for (int i = 0; i < 4; ++i) {
      Call(r);
      ys.push_back(r.y);
    }
    EXPECT_EQ(ys, c.ys);
  }
}

struct VolleyCase {
  const char* what;
  int draw;  // the firing call's Random() & 3
  bool sphere;
  int kick;  // vx per volley frame
  int next;  // frames from the start of one volley to the start of the next
};

// Draw 1 alone gives a sphere and the other three values give a beam, so all four are listed to
// pin the mapping.
const VolleyCase VolleyCases[] = {
    {"beam (draw 0)", 0, false, 1, 20},
    {"sphere (draw 1)", 1, true, 5, 60},
    {"beam (draw 2)", 2, false, 1, 20},
    {"beam (draw 3)", 3, false, 1, 20},
};

// Follows one volley from the firing call to its eleventh frame, then counts the calls until the
// next one starts. The mark is kept far above him so that a follow step taken by mistake would
// show in y.
TEST_F(Rifleman, AVolleyLastsElevenFramesWithElevenRisingPuffs) {
  for (const VolleyCase& c : VolleyCases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    PlacePlayer(500, 100);  // a mark far above: any following would show
    Actor& r = ReadyRifleman(300);
    const BulletBehavior puffKind = c.sphere ? MuzzlePuffGrey : MuzzlePuffCyan;
    const BulletBehavior otherKind = c.sphere ? MuzzlePuffCyan : MuzzlePuffGrey;
    int y = 300;
    for (int k = 1; k <= 11; ++k) {
      SCOPED_TRACE(k);
      // Only the firing call's draw chooses the kind of volley. The later seeds are arbitrary, and
      // param and the puff kind must hold whatever they draw.
      Call(r, k == 1 ? SeedDrawing(c.draw) : 500u + static_cast<std::uint32_t>(k));
      if (k == 1) y -= 2;  // the firing call still follows; the volley calls do not
      y += Shake(k);
      EXPECT_EQ(r.y, y) << "no following during a volley, only the shake";
      // The eleventh call already puts counter1 back to 0, yet it still kicks, puffs and skips the
      // follow step. Code that reads counter1 after a call sees ten volley frames, not eleven.
      EXPECT_EQ(r.counter1, k <= 10 ? 1 : 0);
      EXPECT_EQ(r.vx, -70 + (k - 1) * c.kick);
      EXPECT_EQ(r.x, Base + r.vx + Shake(k));
      EXPECT_EQ(r.param, c.sphere ? 0 : 1);
      EXPECT_FALSE(r.attrs & HomingTarget);
      const auto puffs = BulletsRunning(puffKind);
      ASSERT_EQ(static_cast<int>(puffs.size()), k);
      EXPECT_EQ(puffs.back()->x, r.x - 10);
      // The height above him grows from 27 on the first call to 27 + 63 = 90 on the tenth, and the
      // eleventh stays at 90. It is measured from r.y after the shake, unlike the muzzle of the
      // shot.
      const int rise = k <= 10 ? 27 + 7 * (k - 1) : 90;
      EXPECT_EQ(puffs.back()->y, r.y - rise) << "7 pixels a step, the last two level";
      EXPECT_TRUE(BulletsRunning(otherKind).empty());
    }
    EXPECT_EQ(ActorsRunning(c.sphere ? FaceSphere : RifleBeam).size(), 1u);
    EXPECT_TRUE(ActorsRunning(c.sphere ? RifleBeam : FaceSphere).empty());
    EXPECT_EQ(r.x, Base - 70 + 10 * c.kick + 2) << "kicked back toward the edge";

    int calls = 11;
    // The slide loses 1 a call until it is back at -70, which fires again. A beam leaves vx at
    // -60, so 10 more calls make call 21 the next shot; a sphere leaves it at -20, so 50 more make
    // it call 61. The cap of 200 stops the loop if he never fires.
    while (r.counter1 == 0 && calls < 200) {
      ++calls;
      Call(r, 900u + static_cast<std::uint32_t>(calls));
      if (calls == 12) {
        EXPECT_TRUE(r.attrs & HomingTarget);
      }
    }
    EXPECT_EQ(calls - 1, c.next) << "the next volley starts this many frames after the first";
  }
}

// Timing and kick-back must come from his own counters and not from whether a spawn worked, or a
// crowded pool would change his rhythm.
TEST_F(Rifleman, AVolleyKeepsItsTimingWhenItsSpawnsFindNoSlot) {
  struct Case {
    const char* what;
    bool actorsFull, bulletsFull;
  };
  for (const Case& c : {Case{"no actor slot", true, false}, Case{"no bullet slot", false, true},
                        Case{"neither", true, true}}) {
    SCOPED_TRACE(c.what);
    ClearPools();
    PlacePlayer(500, 100);
    Actor& r = ReadyRifleman(300);
    // The pools are filled only after the player and the boss have their slots; filled earlier,
    // there would be no room for either.
    if (c.actorsFull) FillActors();
    if (c.bulletsFull) FillBullets();
    std::vector<int> inVolley;
    int calls = 0;
    int second = 0;
    std::size_t spheres = 0, flares = 0, puffs = 0;
    while (calls < 100 && second == 0) {
      ++calls;
      Call(r, calls == 1 ? SeedDrawing(1) : 300u + static_cast<std::uint32_t>(calls));
      if (calls <= 12) inVolley.push_back(r.counter1);
      // A slide of exactly -70 during a volley occurs only on its firing call, since the next call
      // already kicks it to -65. Leaving out call 1 makes the first match the start of the second
      // volley.
      if (calls > 1 && r.counter1 == 1 && r.vx == -70) second = calls;
      // Counts are taken on the volley's last frame, when all eleven puffs should be out and
      // before the second volley can add its own.
      if (calls == 11) {
        spheres = ActorsRunning(FaceSphere).size();
        flares = ActorsRunning(FlareSmall).size();
        puffs = BulletsRunning(MuzzlePuffGrey).size();
      }
    }
    EXPECT_EQ(inVolley, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(r.param, 0) << "a sphere volley even without its sphere";
    EXPECT_EQ(second, 61) << "the sphere's kick-back still applies";
    EXPECT_EQ(spheres, c.actorsFull ? 0u : 1u);
    EXPECT_EQ(flares, c.actorsFull ? 0u : 1u);
    EXPECT_EQ(puffs, c.bulletsFull ? 0u : 11u);
  }
}

// Three shots overlap him and one does not, so a call takes 40 hit points to 37 and pays 3 * 60 =
// 180, although the chain is at 5. A hit takes 10 off a shot's tag: 30 leaves 20 and the shot
// lives on, while 5 leaves -5 and it loses its PlayerShot bit.
TEST_F(Rifleman, EachShotCostsOneHitAndPaysAFlatSixtyInBothStates) {
  struct Case {
    const char* what;
    bool volley;
  };
  for (const Case& c : {Case{"approach", false}, Case{"volley", true}}) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Score = 0;
    ChainLevel = 5;
    PlacePlayer(500, 600);
    Actor& r = ReadyRifleman(300);
    // From -30 the call only slides to -31 and stays in the approach. Without this line the
    // record's -69 would become -70 and fire.
    if (!c.volley) r.vx = -30;
    // Where the next call will put him: the shake of his first call is +2.
    const int x = Base + (c.volley ? -70 : -31) + 2;
    // The mark is at 620, so the call adds a follow step of 2 and a first shake of 2 to 300. Hits
    // are tested where he stands after moving, so the shots are placed around that point.
    const int y = 304;
    Actor& strong = PlaceShot(x, y, 30);
    Actor& weak = PlaceShot(x + 20, y + 70, 5);
    Actor& edge = PlaceShot(x - 43, y, 15);     // box 697..705 against his 704..784
    Actor& missing = PlaceShot(x - 44, y, 15);  // only touches
    Call(r, SeedDrawing(0));
    ASSERT_EQ(r.x, x);
    ASSERT_EQ(r.y, y);
    EXPECT_EQ(r.counter1, c.volley ? 1 : 0);
    EXPECT_EQ(r.hp, 37);
    EXPECT_EQ(Score, 180) << "hits are not multiplied by the chain";
    EXPECT_EQ(strong.tag, 20);
    EXPECT_TRUE(strong.attrs & PlayerShot);
    EXPECT_EQ(weak.tag, -5);
    EXPECT_FALSE(weak.attrs & PlayerShot);
    EXPECT_EQ(edge.tag, 5);
    EXPECT_EQ(missing.tag, 15);
    const auto sparks = ActorsRunning(SparkBurst);
    const auto shards = ActorsRunning(ShardBurst);
    ASSERT_EQ(sparks.size(), 3u);
    ASSERT_EQ(shards.size(), 3u);
    const Actor* shots[] = {&strong, &weak, &edge};
    // Pairs effects with shots by index, which relies on the scan meeting the shots in the order
    // they were placed.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(sparks[i]->x, shots[i]->x);
      EXPECT_EQ(sparks[i]->y, shots[i]->y);
      EXPECT_EQ(shards[i]->x, shots[i]->x);
      EXPECT_EQ(shards[i]->y, shots[i]->y);
      EXPECT_EQ(shards[i]->phase, 0);
    }
  }
}

// With 2 hit points left, the first two shots are used up on him and the third must stay
// untouched. The reward is 14000 times the chain plus one, on top of 60 for each hit: chain 3
// gives 120 + 56000 = 56120.
TEST_F(Rifleman, TheKillingShotEndsTheScanAndPaysTheChainedReward) {
  struct Case {
    int chain;
    int gaugeBefore, remainderBefore;
    int wantGauge, wantRemainder;
  };
  // The kill adds 4 to the gauge and leaves the remainder alone. In the last case 98 + 4 would
  // pass the limit, so the gauge stops at 100.
  for (const Case& c : {Case{0, 20, 0, 24, 0}, Case{3, 30, 5, 34, 5}, Case{19, 98, 7, 100, 7}}) {
    SCOPED_TRACE(c.chain);
    ClearPools();
    Score = 0;
    PlacePlayer(500, 600);
    Actor& r = ReadyRifleman(300);
    r.vx = -30;
    r.hp = 2;
    // The shared boss words start out non-zero so that the zeros checked after the kill prove they
    // were reset, and do not carry over into whatever uses them next.
    BossFlags = 0x33;
    BossScratchA = 9;
    BossScratchB = -4;
    ChainLevel = static_cast<std::int16_t>(c.chain);
    ShotGauge = static_cast<std::int16_t>(c.gaugeBefore);
    ShotGaugeRemainder = static_cast<std::int16_t>(c.remainderBefore);
    const int x = Base - 31 + 2;
    Actor& first = PlaceShot(x, 304, 20);
    Actor& second = PlaceShot(x, 304, 20);
    Actor& third = PlaceShot(x, 304, 20);
    Call(r);

    EXPECT_EQ(r.behavior, RiflemenBossDying);
    EXPECT_EQ(r.hp, 0);
    EXPECT_EQ(Score, 2 * 60 + 14000 * (c.chain + 1));
    EXPECT_EQ(ShotGauge, c.wantGauge);
    EXPECT_EQ(ShotGaugeRemainder, c.wantRemainder);
    EXPECT_EQ(first.tag, 10);
    EXPECT_EQ(second.tag, 10);
    EXPECT_EQ(third.tag, 20) << "the scan stops at the kill";
    EXPECT_EQ(BossFlags, 0);
    EXPECT_EQ(BossScratchA, 0);
    EXPECT_EQ(BossScratchB, 0);
    EXPECT_EQ(r.param, 30);
    const auto popups = ActorsRunning(ScorePopup);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->x, x);
    EXPECT_EQ(popups[0]->y, 304);
    // The popup gets the reward before the chain is applied, with the chain passed separately in
    // phase.
    EXPECT_EQ(popups[0]->param, 14000);
    EXPECT_EQ(popups[0]->phase, c.chain);
    const auto flares = ActorsRunning(FlareSmall);
    ASSERT_EQ(flares.size(), 1u);
    EXPECT_EQ(flares[0]->x, x);
    EXPECT_EQ(flares[0]->y, 304);
  }
}

// Reaches the wreck through a real kill, so that param and the position are those the live boss
// leaves behind.
TEST_F(Rifleman, TheWreckStandsStillForTwentyFiveFramesAndThrowsThirteenFlares) {
  PlacePlayer(500, 600);
  Actor& r = ReadyRifleman(300);
  r.vx = -30;
  r.hp = 1;
  PlaceShot(Base - 31 + 2, 304, 20);
  Call(r);
  ASSERT_EQ(r.behavior, RiflemenBossDying);
  // The kill's own effects are removed, leaving the pool to what the wreck spawns.
  Clear(ActorsRunning(ScorePopup));
  Clear(ActorsRunning(FlareSmall));
  Clear(ActorsRunning(SparkBurst));
  Clear(ActorsRunning(ShardBurst));
  Actor& shot = PlaceShot(r.x, r.y, 20, 200);
  const int x = r.x, y = r.y;
  const int live = gdi::LiveObjectCount();
  int calls = 0;
  std::size_t medium = 0;
  while (r.behavior == RiflemenBossDying && calls < 40) {
    ++calls;
    SCOPED_TRACE(calls);
    Call(r, 700u + static_cast<std::uint32_t>(calls));
    const auto flares = ActorsRunning(FlareMedium);
    // A grown count means this call threw a flare, and the last entry is taken to be that one.
    // This holds as long as the list keeps the order of spawning.
    if (flares.size() > medium) {
      medium = flares.size();
      EXPECT_LE(std::abs(flares.back()->x - x), 32);
      EXPECT_LE(std::abs(flares.back()->y - y), 32);
    }
    // The last call empties the record, position included, so x and y are compared only while a
    // behaviour is still set.
    if (r.behavior != nullptr) {
      EXPECT_EQ(r.x, x);
      EXPECT_EQ(r.y, y);
    }
    EXPECT_EQ(gdi::LiveObjectCount(), live);
  }
  EXPECT_EQ(calls, 25);
  EXPECT_EQ(medium, 13u);
  EXPECT_EQ(r.behavior, nullptr) << "the record clears itself";
  const auto big = ActorsRunning(FlareBig);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0]->x, x);
  EXPECT_EQ(big[0]->y, y);
  EXPECT_EQ(shot.tag, 20) << "the wreck takes no hits";
}

TEST_F(Rifleman, TheWreckEndsOnTimeWithNoSlotForItsFlares) {
  Actor& r = Spawn(RiflemenBossDying, 600, 300);
  // The same count that the kill leaves in param; it gives the 25 calls expected below.
  r.param = 30;
  FillActors();
  int calls = 0;
  while (r.behavior != nullptr && calls < 40) {
    ++calls;
    Call(r, static_cast<std::uint32_t>(calls));
  }
  EXPECT_EQ(calls, 25);
}

// The poses have no mask: what lies beneath stays and the picture is OR-ed onto it.
class RiflemanPoses : public RiflemanWorld {
 protected:
  // The fill has some bits set in each colour channel, so a pose that was copied instead of OR-ed
  // would give different pixels.
  void Fill() {
    const gdi::Rect all = {0, 0, width_, height_};
    gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(0x20, 0x08, 0x41));
    gdi::FillRect(BackBuffer, &all, brush);
    gdi::DeleteObject(brush);
  }
  // Builds the wanted picture in the back buffer itself: a 72 x 150 pose centred on (x, y) over
  // the fill. The pose is still there on return, so the caller has to call Fill again before
  // running the behaviour.
  std::vector<std::uint32_t> Expected(int sheet, int x, int y) {
    Fill();
    gdi::BitBlt(BackBuffer, x - 36, y - 75, 72, 150, SpriteSheet[sheet], 0, 0, gdi::SrcPaint);
    return BackBufferPixels();
  }
};

TEST_F(RiflemanPoses, LevelWhileApproachingRaisedDuringAVolley) {
  PlacePlayer(500, 600);
  Actor& r = ReadyRifleman(300);
  r.vx = -30;
  const auto level = Expected(11, Base - 31 + 2, 304);
  const auto raised = Expected(12, Base - 31 + 2, 304);
  // If the two sheets looked the same, the comparisons below could not tell a wrong pose from the
  // right one.
  ASSERT_NE(level, raised);
  Fill();
  const int live = gdi::LiveObjectCount();
  Call(r);
  EXPECT_EQ(BackBufferPixels(), level);
  EXPECT_EQ(gdi::LiveObjectCount(), live);

  r.vx = -69;
  const int x = Base - 70 - 2;
  // His second call shakes the other way, so the follow step of +2 and the shake of -2 cancel and
  // he stays at the same height.
  const int y = r.y + 2 - 2;
  const auto raisedThere = Expected(12, x, y);
  Fill();
  Call(r, SeedDrawing(0));
  ASSERT_EQ(r.counter1, 1);
  Clear(BulletsRunning(MuzzlePuffCyan));
  // The puff and the beam draw in their own calls, so this frame shows the pose alone.
  EXPECT_EQ(BackBufferPixels(), raisedThere);
}

// An odd third draw shows sheet 11 and an even one sheet 12. The seed search throws two draws away
// first, so an extra draw put ahead of the pose in the behaviour would break this test.
TEST_F(RiflemanPoses, TheWreckFlickersBetweenThePosesByItsThirdDraw) {
  for (int parity : {1, 0}) {
    SCOPED_TRACE(parity);
    std::uint32_t seed = 1;
    for (;; ++seed) {
      SeedRandom(seed);
      Random();
      Random();
      if ((Random() & 1) == parity) break;
    }
    ClearPools();
    Actor& r = Spawn(RiflemenBossDying, 600, 300);
    r.param = 30;
    const auto want = Expected(parity ? 11 : 12, 600, 300);
    Fill();
    Call(r, seed);
    EXPECT_EQ(BackBufferPixels(), want);
  }
}


// Every volley's shot starts where the raised rifle's muzzle is drawn: a bright pixel of the pose
// within three pixels of the shot's first position, and nothing of the pose reaching further out
// to the left on those rows (a muzzle higher up, or a barrel running on past the shot, fails).
TEST_F(RiflemanPoses, EveryVolleyStartsAtTheRaisedRiflesMuzzle) {
  struct Case {
    const char* shot;
    int draw;  // first draw, masked with 3: 1 a sphere, else a beam
    ActorBehavior behavior;
  };
  for (const Case& c : {Case{"beam", 0, RifleBeam}, Case{"sphere", 1, FaceSphere}}) {
    for (int shake = 0; shake < 2; ++shake) {
      SCOPED_TRACE(std::string(c.shot) + (shake ? ", shaken left" : ", shaken right"));
      ClearPools();
      PlacePlayer(500, 600);
      Actor& r = ReadyRifleman(300);
      // Sets the parity of the shake: from 0 the call shakes him 2 to the right, from 1 it shakes
      // him 2 to the left. The shot ignores the shake, so the drawn muzzle shifts against it and
      // the 3-pixel tolerance has to cover both.
      r.counter0 = static_cast<std::uint16_t>(shake);
      const gdi::Rect all = {0, 0, width_, height_};
      // The pose is OR-ed onto the buffer, so over black the lit pixels are the pose's own.
      gdi::FillRect(BackBuffer, &all, gdi::GetStockObject(gdi::BlackBrush));
      Call(r, SeedDrawing(c.draw));
      ASSERT_EQ(r.counter1, 1) << "the call fired";
      const auto shots = ActorsRunning(c.behavior);
      ASSERT_EQ(shots.size(), 1u);
      const int bx = shots[0]->x, by = shots[0]->y;
      const auto pixels = BackBufferPixels();
      auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width_ + x]; };
      auto brightest = [](std::uint32_t p) {
        return std::max({p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff});
      };
      std::uint32_t near = 0;
      for (int y = by - 3; y <= by + 3; ++y)
        for (int x = bx - 3; x <= bx + 3; ++x) near = std::max(near, brightest(at(x, y)));
      EXPECT_GE(near, 160u) << "no bright muzzle within 3 pixels of (" << bx << ", " << by << ")";
      // The shot starts at x = 748 - 90 = 658. Shaken right he stands at 680, so the scan covers
      // columns 644 to 653; shaken left he stands at 676 and it starts at 640. The 4 pixels
      // nearest the shot are left out to allow for the muzzle itself.
      for (int y = by - 6; y <= by + 6; ++y)
        for (int x = r.x - 36; x < bx - 4; ++x)
          EXPECT_EQ(at(x, y), 0u) << "the pose reaches past the muzzle at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
