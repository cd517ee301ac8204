/*
 * Drives the player's angel one call at a time and checks what that call does to its life,
 * picture, flight, shots and chain. The fixture puts the angel in slot 4 of the actor pool, and
 * the tests place motionless hazards around it, set its counters by hand, run it and read the
 * pools, the globals and the back buffer. Random choices are pinned by seeding the generator just
 * before the call, so many tests depend on the order in which the angel draws its numbers. Loops
 * over several cases put life, phase, status and pools back themselves.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/effects.h"
#include "support/probe.h"
#include "support/reference_random.h"
#include "player/angel.h"
#include "player/shots.h"

namespace {

// Does nothing, but a slot counts as used only while its behavior is not null. Fly also knows the
// tests' own bullets by this function.
void StillBullet(Bullet&) {}

class AngelTest : public DrawingWorld {
 protected:
  // The angel is spawned after the base has set up its world. A life of 100 lets the tests write
  // what is left as 100 minus the loss.
  void SetUp() override {
    DrawingWorld::SetUp();
    // Slot 4, as at start-up, so that hazards can sit below and above it.
    player_ = SpawnActorAt(PlayerAngel, 4);
    player_->x = cx_;
    player_->y = cy_ + PlayfieldHeight / 3;
    player_->hp = 100;
    ShotGauge = 20;
  }

  // Places an idle actor whose box overlaps the angel's. The slot matters because lower slots are
  // looked at first, and tag is the damage when the hazard is a shot. A halfSize of 700 keeps the
  // angel covered while it wanders.
  Actor& Hazard(int slot, std::uint8_t attrs, int tag, int halfSize = 30) {
    Actor* h = SpawnActorAt(IdleBehavior, slot);
    h->attrs = attrs;
    h->tag = static_cast<std::int8_t>(tag);
    h->x = player_->x + 5;
    h->y = player_->y - 5;
    h->halfWidth = h->halfHeight = halfSize;
    return *h;
  }

  // The record is reset first, so nothing from an earlier case in the same slot remains. Damage is
  // stored in eight bits and has to lie between -128 and 127.
  Bullet& BulletHazard(int slot, std::uint8_t attrs, int damage, int halfSize = 8) {
    Bullet& b = BulletPool[slot];
    b = Bullet{};
    b.behavior = StillBullet;
    b.attrs = attrs;
    b.damage = static_cast<std::int8_t>(damage);
    b.x = player_->x - 3;
    b.y = player_->y + 2;
    b.halfWidth = b.halfHeight = halfSize;
    return b;
  }

  // Each comparison adds 0 or 1, so the sum is the number of slots running that behavior.
  int Count(ActorBehavior behavior) const {
    int n = 0;
    for (const Actor& a : ActorPool) n += a.behavior == behavior;
    return n;
  }

  // Frames of the angel alone, with everything it spawned cleared again after each one.
  void Fly(int frames) {
    // Idle actors and still bullets are spared, so hazards stay in place from frame to frame while
    // effects and shots are removed. Without that clearing a long flight could fill the pool and
    // change what the angel manages to spawn.
    for (int i = 0; i < frames; ++i) {
      RunOnce(*player_);
      for (Actor& a : ActorPool)
        if (&a != player_ && a.behavior != IdleBehavior) ClearActor(a);
      for (Bullet& b : BulletPool)
        if (b.behavior != StillBullet) ClearBullet(b);
    }
  }

  // A seed whose first draw passes the test, and (when given) whose second draw passes the other.
  template <typename First, typename Second>
  static std::uint32_t SeedWhere(First first, Second second) {
    // The search has no upper limit, so the two tests must be satisfiable together. It leaves the
    // generator two draws on, and callers therefore seed again with the result before running the
    // angel.
    for (std::uint32_t seed = 1;; ++seed) {
      SeedRandom(seed);
      const int a = Random();
      const int b = Random();
      if (first(a) && second(b)) return seed;
    }
  }

  // The angel's box on the back buffer, with room for the bob and the mirrored offset.
  std::vector<std::uint32_t> AngelPixels(int x, int y) const {
    // Gives 92 rows of 104 pixels, with the angel's centre at column 52 and row 46. The sprite is
    // 96 x 72, which leaves 10 rows above and below for a bob of 8.
    const auto all = probe_->Pixels();
    std::vector<std::uint32_t> box;
    for (int py = y - 46; py < y + 46; ++py)
      for (int px = x - 52; px < x + 52; ++px) box.push_back(probe_->At(all, px, py));
    return box;
  }

  // Points into the actor pool, which owns the record.
  Actor* player_ = nullptr;
};

// The hazard contract ----------------------------------------------------------------------------

struct HazardRow {
  const char* name;
  bool bullet;
  std::uint8_t bit;
  int power;  // the record's tag or the bullet's damage
  int lifeLost;
  // The angel's phase after the call: the number of frames it will stay invulnerable.
  int phase;
  bool intangible;
  int glows, debris, flares, drains;
  bool hazardCleared;
};

class HazardTableTest : public AngelTest, public ::testing::WithParamInterface<HazardRow> {};

TEST_P(HazardTableTest, AppliesItsRow) {
  const HazardRow& row = GetParam();
  // Starting values away from zero tell the outcomes apart: an unhurt angel goes on to 7 and 21, a
  // hurt one drops to level 0.
  ChainLevel = 7;
  ChainTimer = 20;
  Actor* actor = row.bullet ? nullptr : &Hazard(9, row.bit, row.power);
  Bullet* bullet = row.bullet ? &BulletHazard(30, row.bit, row.power) : nullptr;
  RunOnce(*player_);

  EXPECT_EQ(player_->hp, 100 - row.lifeLost);
  EXPECT_EQ(player_->phase, row.phase);
  EXPECT_EQ(static_cast<bool>(player_->status & Intangible), row.intangible);
  EXPECT_EQ(Count(HitGlow), row.glows);
  EXPECT_EQ(Count(HitDebris), row.debris);
  EXPECT_EQ(Count(FlareSmall), row.flares);
  EXPECT_EQ(Count(DrainSpark), row.drains);
  if (actor) {
    // A cleared record is one whose behavior is null; the pointer itself stays valid because it
    // points into the pool.
    EXPECT_EQ(actor->behavior == nullptr, row.hazardCleared);
  }
  if (bullet) {
    EXPECT_EQ(bullet->behavior == nullptr, row.hazardCleared);
  }
  if (row.lifeLost > 0) {
    // Every hit leaves the chain at zero; a drain one frame into its count again.
    EXPECT_EQ(ChainLevel, 0);
    EXPECT_EQ(ChainTimer, row.phase != 0 ? 0 : 1);
  } else {
    EXPECT_EQ(ChainLevel, 7);
    EXPECT_EQ(ChainTimer, 21);
  }
}

// Contact and drain rows carry a power of 9 yet cost 4 and 1, which shows that the power is
// ignored there, while shots cost exactly their power. A lasting actor hit gives 20 frames of
// phase, a plain bullet gives as many as its damage, and the "once" kinds give 2 and are used up.
// Drains leave phase at 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, HazardTableTest,
    ::testing::Values(
        HazardRow{"ActorContact", false, ContactHazard, 9, 4, 20, true, 3, 3, 0, 0, false},
        HazardRow{"ActorShot", false, ShotHazard, 7, 7, 20, true, 0, 3, 0, 0, false},
        HazardRow{"ActorShotOnce", false, ShotHazardOnce, 6, 6, 2, true, 0, 3, 1, 0, true},
        HazardRow{"ActorDrain", false, DrainHazard, 9, 1, 0, false, 0, 0, 0, 2, false},
        HazardRow{"BulletShot", true, ShotHazard, 3, 3, 3, true, 0, 1, 0, 0, false},
        HazardRow{"BulletShotOnce", true, ShotHazardOnce, 5, 5, 2, true, 0, 1, 0, 0, true},
        HazardRow{"BulletDrain", true, DrainHazard, 9, 1, 0, false, 0, 0, 0, 2, false},
        HazardRow{"ActorHomingTargetOnly", false, HomingTarget, 9, 0, 0, false, 0, 0, 0, 0, false},
        HazardRow{"BulletWithoutBits", true, 0, 9, 0, 0, false, 0, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Three glows and three feathers share the same three places, but their starting phases step by 2
// and by 3. Sets make the check independent of the slots the effects land in.
TEST_F(AngelTest, ContactHitThrowsGlowsAndFeathersAroundThePlayer) {
  Hazard(9, ContactHazard, 0);
  // Taken before the call, because the same call can also move the angel.
  const int x = player_->x, y = player_->y;
  RunOnce(*player_);
  std::set<std::tuple<int, int, int>> glows, debris;
  for (const Actor& a : ActorPool) {
    if (a.behavior == HitGlow) glows.insert({a.x, a.y, a.phase});
    if (a.behavior == HitDebris) debris.insert({a.x, a.y, a.phase});
  }
  EXPECT_EQ(glows, (std::set<std::tuple<int, int, int>>{
                       {x, y - 20, 0}, {x - 20, y - 40, 2}, {x - 10, y, 4}}));
  EXPECT_EQ(debris, (std::set<std::tuple<int, int, int>>{
                        {x, y - 20, 0}, {x - 20, y - 40, 3}, {x - 10, y, 6}}));
}

TEST_F(AngelTest, ShotOnceHazardLeavesASmallFlareWhereItWas) {
  Actor& h = Hazard(12, ShotHazardOnce, 5);
  h.x = player_->x + 20;
  h.y = player_->y - 25;
  // The hazard is cleared during the call, so its place has to be saved first.
  const int hx = h.x, hy = h.y;
  RunOnce(*player_);
  Actor* flare = FindActor(FlareSmall);
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(flare->x, hx);
  EXPECT_EQ(flare->y, hy);
}

TEST_F(AngelTest, BulletHitDropsOneFeatherNearThePlayer) {
  BulletHazard(40, ShotHazard, 1);
  const std::uint32_t seed = 4242;
  SeedRandom(seed);
  // The test makes the feather's two draws itself, x before y, and then rewinds the generator with
  // the same seed. This works because the feather draws before the charge and the homing shot do.
  const int dx = 2 * BobTable[Random() & 15];
  const int dy = 2 * BobTable[Random() & 15];
  SeedRandom(seed);
  RunOnce(*player_);
  Actor* d = FindActor(HitDebris);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->x, player_->x + dx);
  EXPECT_EQ(d->y, player_->y + dy);
  EXPECT_EQ(d->phase, 0);
}

// A bullet hit makes its feather's two offset draws only once the feather has a slot: with the
// pool full the generator moves on by the charge and homing draws alone, so every later frame
// still sees the sequence it would have seen without the hit.
TEST_F(AngelTest, ABulletHitWithoutASlotForItsFeatherDrawsNothingForIt) {
  const struct {
    const char* name;
    std::uint8_t bit;
    bool full;
    int drawsBefore;  // draws of this call before the next one the test takes
  } cases[] = {
      {"ShotHazard, room", ShotHazard, false, 4},
      {"ShotHazard, full", ShotHazard, true, 2},
      {"ShotHazardOnce, room", ShotHazardOnce, false, 4},
      {"ShotHazardOnce, full", ShotHazardOnce, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (Actor& a : ActorPool)
      if (&a != player_) ClearActor(a);
    // Giving every free slot a behavior is enough to make the pool full; the angel then finds
    // nowhere to put the feather.
    if (c.full)
      for (Actor& a : ActorPool)
        if (a.behavior == nullptr) a.behavior = IdleBehavior;
    player_->hp = 100;
    player_->phase = 0;
    player_->status = 0;
    player_->tag = 0;
    player_->counter1 = 0;  // no new heading this call
    BulletHazard(40, c.bit, 1);
    const std::uint32_t seed = 777;
    SeedRandom(seed);
    RunOnce(*player_);
    EXPECT_EQ(player_->hp, 99);
    EXPECT_EQ(Count(HitDebris), c.full ? 0 : 1);
    // A separate generator is moved on by the expected number of draws and must then agree with
    // the game's next one. With room that is two for the feather, one for the charge and one for
    // the homing shot, so the fifth numbers are compared.
    ReferenceRandom reference{seed};
    for (int i = 0; i < c.drawsBefore; ++i) reference.Next();
    EXPECT_EQ(Random(), reference.Next());
    // A plain ShotHazard bullet survives its hit and would otherwise still be there for the next
    // case.
    ClearBullet(BulletPool[40]);
  }
}

// In the two wrapping rows, 32767 + 1 becomes -32768 and 32700 + 128 becomes -32708 in 16 bits,
// and both end at 0 like an ordinary overkill.
TEST_F(AngelTest, LifeNeverFallsBelowZero) {
  const struct {
    const char* name;
    int hp;
    bool bullet;
    std::uint8_t bit;
    int power;
  } cases[] = {{"contact at 3", 3, false, ContactHazard, 0},
               {"shot of 50 at 10", 10, false, ShotHazard, 50},
               {"drain at 0", 0, false, DrainHazard, 0},
               {"bullet of 2 at 1", 1, true, ShotHazard, 2},
               {"bullet of 127 at 100", 100, true, ShotHazardOnce, 127},
               // The subtraction wraps in 16 bits past the top of the range; the floor still holds.
               {"shot of -1 at 32767", 32767, false, ShotHazard, -1},
               {"bullet of -128 at 32700", 32700, true, ShotHazard, -128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player_->hp = static_cast<std::int16_t>(c.hp);
    player_->phase = 0;
    player_->status = 0;
    if (c.bullet) {
      BulletHazard(20, c.bit, c.power);
    } else {
      Hazard(20, c.bit, c.power);
    }
    RunOnce(*player_);
    EXPECT_EQ(player_->hp, 0);
    // Both pools are cleared at slot 20 whichever one the case used, so the flight that follows
    // meets no hazard.
    ClearActor(ActorPool[20]);
    ClearBullet(BulletPool[20]);
    // And it keeps flying.
    Fly(30);
    EXPECT_EQ(player_->behavior, PlayerAngel);
    EXPECT_EQ(player_->hp, 0);
  }
}

// Slot 9 is used twice without a clash, since actors and bullets have separate pools.
TEST_F(AngelTest, IntangibleHazardsNeverHurt) {
  Hazard(9, ContactHazard, 0).status = Intangible;
  BulletHazard(9, ShotHazard, 5).status = Intangible;
  RunOnce(*player_);
  EXPECT_EQ(player_->hp, 100);
}

// The hit in call 1 sets phase to 20, calls 2 to 21 count it down to 0, and call 22 finds 0 and is
// hit again; hence a period of 21.
TEST_F(AngelTest, BlinksOnOddPhaseAndCannotBeHurtUntilPhaseIsZeroAgain) {
  Hazard(9, ContactHazard, 0, 700);  // stays over the angel wherever it wanders
  std::vector<int> hitCalls;
  for (int call = 1; call <= 45; ++call) {
    SCOPED_TRACE(call);
    const int phase = player_->phase;
    const int hp = player_->hp;
    // The wing counter moves only in calls that draw the angel, so a change in it shows that the
    // angel was drawn.
    const int wing = player_->counter2;
    Fly(1);
    EXPECT_EQ(player_->counter2 != wing, phase % 2 == 0) << "drawn only on even phase";
    if (player_->hp < hp) hitCalls.push_back(call);
  }
  // Hit, twenty frames of invulnerability, then the frame that finds phase 0 hits again.
  EXPECT_EQ(hitCalls, (std::vector<int>{1, 22, 43}));
}

// A drain leaves phase at 0, so nothing shields the next frame: ten frames cost ten lives.
TEST_F(AngelTest, AStayingDrainCostsOneLifeEveryFrame) {
  Hazard(9, DrainHazard, 0, 700);
  Fly(10);
  EXPECT_EQ(player_->hp, 90);
  EXPECT_EQ(player_->phase, 0);
}

// A bullet of damage 3 sets phase to 3, so it hits in call 1, is held off in calls 2 to 4 and hits
// again in calls 5 and 9. Damage 1 gives calls 1, 3 and 5. The loop ends exactly at the third hit.
TEST_F(AngelTest, BulletDamageIsAlsoItsInvulnerability) {
  for (int damage : {1, 3}) {
    SCOPED_TRACE(damage);
    player_->hp = 100;
    player_->phase = 0;
    BulletHazard(50, ShotHazard, damage, 700);
    std::vector<int> hitCalls;
    for (int call = 1; call <= 2 * (damage + 1) + 1; ++call) {
      const int hp = player_->hp;
      Fly(1);
      if (player_->hp < hp) hitCalls.push_back(call);
    }
    EXPECT_EQ(hitCalls, (std::vector<int>{1, damage + 2, 2 * damage + 3}));
    EXPECT_NE(BulletPool[50].behavior, nullptr) << "the bullet flies on";
  }
}

// Only one hit counts in a call. Slots are taken in rising order, the angel's own place in the
// pool making no difference. Within one record contact comes before shot and shot before drain: a
// tag of 9 with both contact and shot bits costs 4, not 9. The last two rows give the second
// hazard no bits, so it has no effect.
TEST_F(AngelTest, LowerSlotWinsAndTheFirstBitDecides) {
  const struct {
    const char* name;
    int slotA;
    std::uint8_t bitsA;
    int tagA;
    int slotB;
    std::uint8_t bitsB;
    int tagB;
    int lifeLost;
  } cases[] = {
      {"shot below contact", 7, ShotHazard, 7, 9, ContactHazard, 0, 7},
      {"contact below shot", 7, ContactHazard, 7, 9, ShotHazard, 9, 4},
      {"below the player slot", 2, ShotHazard, 11, 30, ShotHazard, 3, 11},
      {"contact before shot in one record", 7, ContactHazard | ShotHazard, 9, 49, 0, 0, 4},
      {"shot before drain in one record", 7, DrainHazard | ShotHazardOnce, 9, 49, 0, 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (Actor& a : ActorPool)
      if (&a != player_) ClearActor(a);
    player_->hp = 100;
    player_->phase = 0;
    player_->status = 0;
    Hazard(c.slotA, c.bitsA, c.tagA);
    Hazard(c.slotB, c.bitsB, c.tagB);
    RunOnce(*player_);
    EXPECT_EQ(player_->hp, 100 - c.lifeLost);
  }
}

// The same order holds for bullets, and phase and clearing show which bit was taken. With both
// shot bits set the plain one decides: phase is the damage, 3, and the bullet stays. With once and
// drain set, the bullet costs 6, leaves phase 2 and is used up.
TEST_F(AngelTest, BulletsTooTheLowerSlotWinsAndTheFirstBitDecides) {
  const struct {
    const char* name;
    int slotA;
    std::uint8_t bitsA;
    int damageA;
    int slotB;
    std::uint8_t bitsB;
    int damageB;
    int lifeLost, phase;
    bool aCleared;
  } cases[] = {
      {"lower slot", 5, ShotHazard, 3, 9, ShotHazard, 5, 3, 3, false},
      {"lower slot, drain above", 5, ShotHazardOnce, 4, 9, DrainHazard, 1, 4, 2, true},
      {"shot before once in one bullet", 5, ShotHazard | ShotHazardOnce, 3, 118, 0, 0, 3, 3, false},
      {"once before drain in one bullet", 5, ShotHazardOnce | DrainHazard, 6, 118, 0, 0, 6, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player_->hp = 100;
    player_->phase = 0;
    player_->status = 0;
    Bullet& a = BulletHazard(c.slotA, c.bitsA, c.damageA);
    BulletHazard(c.slotB, c.bitsB, c.damageB);
    RunOnce(*player_);
    EXPECT_EQ(player_->hp, 100 - c.lifeLost);
    EXPECT_EQ(player_->phase, c.phase);
    EXPECT_EQ(a.behavior == nullptr, c.aCleared);
    // Whatever survived the case goes, together with the effects it spawned, so that the next case
    // starts with the angel alone.
    for (Bullet& b : BulletPool) ClearBullet(b);
    for (Actor& other : ActorPool)
      if (&other != player_) ClearActor(other);
  }
}

// Actors are handled before bullets. The contact costs 4 and sets phase, so the bullet in the same
// call finds the angel shielded and 96 is left.
TEST_F(AngelTest, AContactHitShieldsFromBulletsButADrainDoesNot) {
  Hazard(9, ContactHazard, 0);
  BulletHazard(3, ShotHazard, 2);
  RunOnce(*player_);
  EXPECT_EQ(player_->hp, 96);

  for (Actor& a : ActorPool)
    if (&a != player_) ClearActor(a);
  player_->hp = 100;
  player_->phase = 0;
  // The bullet from the first half is still in slot 3. The drain takes 1 without raising phase, so
  // the bullet's 2 get through as well and leave phase at 2.
  Hazard(9, DrainHazard, 0);
  RunOnce(*player_);
  EXPECT_EQ(player_->hp, 100 - 1 - 2);
  EXPECT_EQ(player_->phase, 2);
  EXPECT_EQ(Count(DrainSpark), 2);
}

// Drawing and flight -----------------------------------------------------------------------------

TEST_F(AngelTest, FacesTheViewerUpToSpeedThreeAndTurnsBeyond) {
  const int x = player_->x, y = player_->y;
  // Resets place, bob, heading and wing beat, so that vx is all that differs between the pictures.
  // The picture is taken around the old place, because the angel is drawn before it moves.
  auto drawWith = [&](int vx) {
    player_->x = x;
    player_->vx = vx;
    player_->counter0 = 0;
    player_->counter1 = 0;
    player_->counter2 = 0;
    probe_->Clear();
    RunOnce(*player_);
    return AngelPixels(x, y);
  };
  const auto still = drawWith(0);
  const auto three = drawWith(3);
  const auto minusThree = drawWith(-3);
  const auto left = drawWith(-4);
  const auto right = drawWith(4);
  EXPECT_EQ(three, still);
  EXPECT_EQ(minusThree, still);
  EXPECT_NE(left, still);
  EXPECT_NE(right, still);
  EXPECT_NE(right, left);
  // Moving right is moving left mirrored about the centre.
  const int w = 104;
  int compared = 0;
  for (int row = 0; row < 92; ++row)
    for (int i = 0; i < 96; ++i) {
      // Column 52 is the centre. At i = 0 this compares the pixel 50 to the left in one picture
      // with the one 50 to the right in the other, and both then walk through the sprite in
      // opposite directions.
      const std::uint32_t l = left[row * w + (52 - 50 + i)];
      const std::uint32_t r = right[row * w + (52 + 50 - i)];
      ASSERT_EQ(l, r) << "row " << row << " column " << i;
      compared += l != 0;
    }
  // Two blank pictures would mirror each other as well, so enough pixels have to be lit for the
  // match to mean something.
  EXPECT_GT(compared, 100);
}

TEST_F(AngelTest, BobsWhenDrawnButKeepsItsPlace) {
  const int x = player_->x, y = player_->y;
  // counter0 is the place in a bob of 20 steps. Setting counter1 to 0 keeps a new heading from
  // being picked, and resetting counter2 keeps the wing frame the same, so the pictures differ in
  // height only.
  auto drawAt = [&](int bobIndex) {
    player_->counter0 = static_cast<std::uint16_t>(bobIndex);
    player_->counter1 = 0;
    player_->counter2 = 0;
    probe_->Clear();
    RunOnce(*player_);
    EXPECT_EQ(player_->y, y);
    EXPECT_EQ(player_->x, x);
    EXPECT_EQ(player_->counter0, (bobIndex + 1) % 20);
    return probe_->Pixels();
  };
  const auto level = drawAt(0);
  const auto low = drawAt(5);    // +8
  const auto high = drawAt(15);  // -8
  // Every pixel of the sprite's box has to reappear 8 rows lower or higher, while y itself was
  // seen above not to change: the bob belongs to the drawing, not to the place.
  for (int py = y - 36; py < y + 36; ++py)
    for (int px = x - 48; px < x + 48; ++px) {
      ASSERT_EQ(probe_->At(low, px, py + 8), probe_->At(level, px, py));
      ASSERT_EQ(probe_->At(high, px, py - 8), probe_->At(level, px, py));
    }
}

TEST_F(AngelTest, WingBeatCycleOfTwentyFrames) {
  const int x = player_->x, y = player_->y;
  // Indexed by the wing counter before the call: seven calls on frame 0, two on each of frames 1
  // to 6, and one on frame 0 again to close the cycle.
  const int expectedFrame[20] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0};
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    player_->counter0 = 0;  // no bob
    player_->counter1 = 0;  // no new heading
    probe_->Clear();
    RunOnce(*player_);
    EXPECT_EQ(player_->counter2, (i + 1) % 20);
    // The drawn picture has to be copied out before the back buffer is cleared for the expected
    // one.
    const auto drawn = AngelPixels(x, y);
    probe_->Clear();
    const int k = expectedFrame[i % 20];
    // The expected picture is built by hand from the sheet. The mask, 72 rows down, is ANDed in to
    // cut the angel's shape out, and the colours from the top row are then ORed into the hole. The
    // other order would let the mask wipe out the colours.
    gdi::BitBlt(BackBuffer, x - 48, y - 36, 96, 72, SpriteSheet[0], 96 * k, 72, gdi::SrcAnd);
    gdi::BitBlt(BackBuffer, x - 48, y - 36, 96, 72, SpriteSheet[0], 96 * k, 0, gdi::SrcPaint);
    ASSERT_EQ(drawn, AngelPixels(x, y));
  }
}

// The margin is tested against the place before the step, so an angel just inside still takes its
// whole step: from right_ - 46 a vx of 7 ends at right_ - 39. On the margin or past it only steps
// back inwards are taken. The margins are 45 at the sides, 35 at the bottom and 100 at the top.
TEST_F(AngelTest, StaysInsideItsMarginsGivingOrTakingOneStep) {
  const struct {
    const char* name;
    int x, y, vx, vy, endX, endY;
  } cases[] = {
      {"right, inside", right_ - 46, cy_, 7, 0, right_ - 39, cy_},
      {"right, on the margin", right_ - 45, cy_, 7, 0, right_ - 45, cy_},
      {"right, moving back", right_ - 40, cy_, -7, 0, right_ - 47, cy_},
      {"left, inside", left_ + 46, cy_, -7, 0, left_ + 39, cy_},
      {"left, on the margin", left_ + 45, cy_, -7, 0, left_ + 45, cy_},
      {"bottom, inside", cx_, bottom_ - 36, 0, 5, cx_, bottom_ - 31},
      {"bottom, on the margin", cx_, bottom_ - 35, 0, 5, cx_, bottom_ - 35},
      {"top, inside", cx_, top_ + 101, 0, -5, cx_, top_ + 96},
      {"top, on the margin", cx_, top_ + 100, 0, -5, cx_, top_ + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player_->x = c.x;
    player_->y = c.y;
    player_->vx = c.vx;
    player_->vy = c.vy;
    player_->counter1 = 0;
    RunOnce(*player_);
    EXPECT_EQ(player_->x, c.endX);
    EXPECT_EQ(player_->y, c.endY);
  }
}

TEST_F(AngelTest, AutopilotPicksANewHeadingEveryElevenFrames) {
  player_->vx = 2;
  player_->vy = -1;
  // counter1 climbs from 0 to 11 in these calls and the heading stays. The twelfth call finds 11,
  // picks a new heading and leaves the counter at 1.
  for (int call = 1; call <= 11; ++call) {
    Fly(1);
    EXPECT_EQ(player_->vx, 2);
    EXPECT_EQ(player_->vy, -1);
  }
  EXPECT_EQ(player_->counter1, 11);
  const std::uint32_t seed = 777;
  SeedRandom(seed);
  // The same two draws, vx before vy, made ahead of the call; the match requires the heading to be
  // drawn before anything else.
  const int vx = RandomSignedStep(7);
  const int vy = RandomSignedStep(7);
  SeedRandom(seed);
  Fly(1);
  EXPECT_EQ(player_->vx, vx);
  EXPECT_EQ(player_->vy, vy);
  EXPECT_EQ(player_->counter1, 1);
  std::set<int> seen;
  for (int i = 0; i < 11 * 300; ++i) {
    Fly(1);
    EXPECT_GE(player_->vx, -7);
    EXPECT_LE(player_->vx, 7);
    seen.insert(player_->vx);
  }
  // Fifteen values are all the whole numbers from -7 to 7, zero included.
  EXPECT_EQ(seen.size(), 15u);
}

// Charge and fire --------------------------------------------------------------------------------

TEST_F(AngelTest, ReleasedShotCarriesTheChargeAndItsSizeStep) {
  const struct {
    int gauge, tagBefore, shotTag;
    double scale;
  } cases[] = {{20, 20, 20, 0.5},  {20, 19, 20, 0.5},  {20, 1, 2, 0.5},
               {100, 38, 39, 0.5}, {100, 39, 40, 1.5}, {100, 79, 80, 2.5},
               {60, 60, 60, 1.5}, {100, 100, 100, 2.5}};
  // A charge is released when the low four bits of its draw are all set. The second draw does not
  // matter here.
  const std::uint32_t release = SeedWhere([](int r) { return (r & 15) == 15; }, [](int) { return true; });
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gauge << " " << c.tagBefore);
    for (Actor& a : ActorPool)
      if (&a != player_) ClearActor(a);
    ShotGauge = static_cast<std::int16_t>(c.gauge);
    player_->status = Held;  // holds still: the charge draws come first
    player_->tag = static_cast<std::int8_t>(c.tagBefore);
    player_->vx = -5;
    SeedRandom(release);
    RunOnce(*player_);
    Actor* shot = FindActor(ChargedShot);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->tag, c.shotTag);
    EXPECT_DOUBLE_EQ(shot->scaleX, c.scale);
    EXPECT_DOUBLE_EQ(shot->scaleY, c.scale);
    EXPECT_EQ(shot->x, player_->x);
    EXPECT_EQ(shot->y, player_->y - 45);
    // Half of the angel's -5, rounded towards zero; rounding down would give -3.
    EXPECT_EQ(shot->vx, -2);
    EXPECT_EQ(shot->vy, -10);
    EXPECT_EQ(player_->tag, 0);
  }
}

TEST_F(AngelTest, ChargeStopsAtTheShotGauge) {
  // A first draw that does not release, so that only the growth of the charge is seen.
  const std::uint32_t hold = SeedWhere([](int r) { return (r & 15) != 15; }, [](int) { return true; });
  const struct {
    int gauge, before, after;
  } cases[] = {{20, 20, 20}, {20, 19, 20}, {20, 5, 6}, {35, 35, 35}, {100, 99, 100}, {100, 100, 100}};
  for (const auto& c : cases) {
    ShotGauge = static_cast<std::int16_t>(c.gauge);
    player_->status = Held;
    player_->tag = static_cast<std::int8_t>(c.before);
    SeedRandom(hold);
    RunOnce(*player_);
    EXPECT_EQ(player_->tag, c.after) << c.gauge << " " << c.before;
    EXPECT_EQ(FindActor(ChargedShot), nullptr);
  }
  // Over a long flight the charge never passes the gauge.
  player_->status = 0;
  player_->tag = 0;
  ShotGauge = 20;
  for (int i = 0; i < 500; ++i) {
    // A new seed for each frame varies the draws while keeping the flight repeatable.
    SeedRandom(static_cast<std::uint32_t>(i * 7919));
    Fly(1);
    EXPECT_LE(player_->tag, ShotGauge);
    EXPECT_GE(player_->tag, 0);
  }
}

// With no charge yet, the first draw decides whether one starts, by its low three bits being 3.
// The second is kept off 31 in its low five bits so that no homing shot leaves.
TEST_F(AngelTest, ChargingStartsOnARandomThree) {
  const std::uint32_t start = SeedWhere([](int r) { return (r & 7) == 3; }, [](int r) { return (r & 31) != 31; });
  const std::uint32_t idle = SeedWhere([](int r) { return (r & 7) != 3; }, [](int r) { return (r & 31) != 31; });
  player_->status = Held;
  SeedRandom(start);
  RunOnce(*player_);
  EXPECT_EQ(player_->tag, 1);
  player_->tag = 0;
  SeedRandom(idle);
  RunOnce(*player_);
  EXPECT_EQ(player_->tag, 0);
}

// The charge is set back to zero only once the shot has a slot, so a failed release keeps all 20
// for a later try.
TEST_F(AngelTest, AFullPoolLosesTheShotButNotTheCharge) {
  for (Actor& a : ActorPool)
    if (a.behavior == nullptr) a.behavior = IdleBehavior;
  const std::uint32_t release = SeedWhere([](int r) { return (r & 15) == 15; }, [](int) { return true; });
  player_->status = Held;
  player_->tag = 20;
  SeedRandom(release);
  RunOnce(*player_);
  EXPECT_EQ(player_->tag, 20);
  // Hazards with a full pool: the effects are missing, the hit still counts.
  player_->status = 0;
  // Frees one slot for the hazard, which fills it again at once, so the pool is full when the hit
  // tries to spawn its effects.
  ClearActor(ActorPool[9]);
  Hazard(9, ContactHazard, 0);
  RunOnce(*player_);
  EXPECT_EQ(player_->hp, 96);
}

TEST_F(AngelTest, HomingShotLeavesFromAboveTheAngel) {
  // The first draw belongs to the charge and is chosen not to start one; the second fires the
  // homing shot when its low five bits are all set.
  const std::uint32_t fire = SeedWhere([](int r) { return (r & 7) != 3; }, [](int r) { return (r & 31) == 31; });
  player_->status = Held;
  SeedRandom(fire);
  RunOnce(*player_);
  Actor* shot = FindActor(HomingShot);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->x, player_->x);
  EXPECT_EQ(shot->y, player_->y - 20);
}

// Held by a boss part ----------------------------------------------------------------------------

TEST_F(AngelTest, AHeldAngelFlapsFranticallyAndNeitherMovesNorIsHurt) {
  player_->status = Held;
  player_->vx = 6;
  player_->vy = 6;
  player_->phase = 6;
  player_->counter1 = 11;
  Hazard(9, ContactHazard, 0);
  const int x = player_->x, y = player_->y;
  const int expectedWing[10] = {1, 2, 3, 4, 0, 1, 2, 3, 4, 0};
  for (int i = 0; i < 10; ++i) {
    RunOnce(*player_);
    EXPECT_EQ(player_->counter2, expectedWing[i]) << i;
  }
  EXPECT_EQ(player_->x, x);
  EXPECT_EQ(player_->y, y);
  EXPECT_EQ(player_->phase, 6) << "frozen";
  EXPECT_EQ(player_->counter0, 0) << "no bob";
  EXPECT_EQ(player_->counter1, 11) << "no autopilot";
  EXPECT_EQ(player_->hp, 100);
}

TEST_F(AngelTest, HeldFramesAreTheEvenWingBeatFrames) {
  const int x = player_->x, y = player_->y;
  // Held with counter 1 -> frame 2; free with counter 9 -> frame 2 (no bob at index 0).
  player_->status = Held;
  player_->counter2 = 1;
  RunOnce(*player_);
  // Copied before the flag is lifted, since the free angel is drawn over the same part of the back
  // buffer.
  const auto held = AngelPixels(x, y);
  probe_->Clear();
  player_->status = 0;
  player_->counter2 = 9;
  player_->counter0 = 0;
  player_->counter1 = 0;
  RunOnce(*player_);
  EXPECT_EQ(AngelPixels(x, y), held);
}

// Chain ------------------------------------------------------------------------------------------

TEST_F(AngelTest, ChainReachesNineteenAfterNineteenTimesFiftyOneFrames) {
  Fly(19 * 51 - 1);
  EXPECT_EQ(ChainLevel, 18);
  EXPECT_EQ(ChainTimer, 50);
  Fly(1);
  EXPECT_EQ(ChainLevel, 19);
  EXPECT_EQ(ChainTimer, 0);
  for (int i = 0; i < 3 * 51; ++i) {
    Fly(1);
    EXPECT_EQ(ChainLevel, 19);
    EXPECT_EQ(ChainTimer, (i + 1) % 51);
  }
}

TEST_F(AngelTest, BlinkingHoldsTheChainAtZeroUntilItEnds) {
  ChainLevel = 12;
  ChainTimer = 30;
  Hazard(9, ContactHazard, 0);
  Fly(1);
  ClearActor(ActorPool[9]);
  // Stops with phase at 1, leaving the frame that brings it to 0 for the checks after the loop.
  while (player_->phase > 1) {
    Fly(1);
    EXPECT_EQ(ChainLevel, 0);
    EXPECT_EQ(ChainTimer, 0);
  }
  Fly(1);  // phase 1 -> 0: the first frame that counts
  EXPECT_EQ(player_->phase, 0);
  EXPECT_EQ(ChainLevel, 0);
  EXPECT_EQ(ChainTimer, 1);
}

TEST_F(AngelTest, ALongFlightInTheGameLeavesNoDrawingObjects) {
  // Clearing the pools also ends the fixture's angel, so the test looks the angel up by its
  // behavior at the end instead of using player_.
  ClearPools();
  Seed();
  // Counted after Seed, so objects that already exist by then are not taken for leftovers of the
  // flight.
  const int before = gdi::LiveObjectCount();
  RunFrames(600);
  EXPECT_EQ(gdi::LiveObjectCount(), before);
  EXPECT_NE(FindActor(PlayerAngel), nullptr);
}

}  // namespace
