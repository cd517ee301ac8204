/*
 * Checks the playfield edges, spawning, shot hits and scoring helpers against a small world. Shots
 * are placed in the actor pool, while targets are local records, so TakePlayerShots finds only
 * what a test put there. The callbacks stand in for a target's reaction: their return value
 * decides whether the scan goes on, and their counts show how many shots connected. Score and
 * ChainLevel are globals, so the scoring tests set them before each call.
 */
#include "actors/combat.h"

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "effects/bullets.h"
#include "support/world.h"

namespace {

// An odd-sized playfield (399 x 457, centred at 199, 228): its halves truncate, so the right and
// bottom edges sit one pixel inside the rectangle the frame clears and presents.
class Combat : public World {
 protected:
  Combat() : World(399, 457) {}

  // Successive calls fill slots 10, 11 and so on, so creation order is also scan order. tag is the
  // shot's remaining strength, from which each hit takes 10.
  static Actor& ArmedShot(int x, int y, int tag) {
    Actor& s = Place(10 + shots_++, IdleBehavior, x, y);
    s.attrs = PlayerShot;
    s.tag = static_cast<std::int8_t>(tag);
    s.halfWidth = s.halfHeight = 10;
    return s;
  }

  // With half extents of 20 here and 10 on a shot, the two overlap while their centres are less
  // than 30 apart on both axes.
  static Actor Target(int x, int y) {
    Actor t{};
    t.x = x;
    t.y = y;
    t.halfWidth = t.halfHeight = 20;
    return t;
  }

  // shots_ is static and outlives a single test, so it must be reset for the next one to begin at
  // slot 10 again.
  void SetUp() override {
    World::SetUp();
    shots_ = 0;
  }

  static int shots_;
};
int Combat::shots_;

// 399 / 2 gives 199 and 457 / 2 gives 228, so the right edge is 398 and the bottom 456, while the
// rectangle ends at 399 and 457.
TEST_F(Combat, EdgesTruncateTheHalvesAsBehavioursMeasureThem) {
  EXPECT_EQ(PlayfieldLeft(), 199 - 199);
  EXPECT_EQ(PlayfieldRight(), 199 + 199);
  EXPECT_EQ(PlayfieldTop(), 228 - 228);
  EXPECT_EQ(PlayfieldBottom(), 228 + 228);
  const gdi::Rect r = PlayfieldRect();
  EXPECT_EQ(r.right, PlayfieldRight() + 1) << "the rectangle is one wider than the edges say";
  EXPECT_EQ(r.bottom, PlayfieldBottom() + 1);
}

TEST_F(Combat, OutsideMeansBeyondAnEdgeByMoreThanTheMargin) {
  struct Case {
    int x, y, margin;
    bool outside;
  };
  const int l = PlayfieldLeft(), r = PlayfieldRight(), t = PlayfieldTop(), b = PlayfieldBottom();
  // A point exactly on the edge, or exactly margin pixels beyond it, still counts as inside: with
  // margin 40 the right side accepts 438 and rejects 439. Each edge is crossed on its own, so a
  // check lost on one side shows up.
  const Case cases[] = {
      {l, t, 0, false},          {r, b, 0, false},          {r + 1, t, 0, true},
      {l - 1, t, 0, true},       {l, b + 1, 0, true},       {l, t - 1, 0, true},
      {r + 40, t, 40, false},    {r + 41, t, 40, true},     {l - 40, b + 40, 40, false},
      {l - 41, t, 40, true},     {l, t - 41, 40, true},     {r, b + 41, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " margin " << c.margin);
    EXPECT_EQ(OutsidePlayfield(c.x, c.y, c.margin), c.outside);
  }
}

TEST_F(Combat, SpawnAtPlacesTheRecordOrGivesNothingWhenFull) {
  Actor* a = SpawnAt(SparkBurst, 12, -34);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 12);
  EXPECT_EQ(a->y, -34);
  EXPECT_EQ(a->scaleX, 1.0);
  // The behaviour's type picks the pool: an actor behaviour yields an Actor, a bullet behaviour a
  // Bullet.
  Bullet* b = SpawnAt(OrbShot, 5, 6);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->x, 5);
  EXPECT_EQ(b->y, 6);

  // Both pools are filled around the two records spawned above, so the counts of 1 at the end
  // refer to those.
  FillActors();
  FillBullets();
  EXPECT_EQ(SpawnAt(SparkBurst, 1, 1), nullptr);
  EXPECT_EQ(SpawnAt(OrbShot, 1, 1), nullptr);
  EXPECT_EQ(CountActors(SparkBurst), 1) << "nothing was overwritten";
  EXPECT_EQ(CountBullets(OrbShot), 1);
}

// Both shots hit because the callback keeps returning true. 25 drops to 15 and stays armed; 5
// drops to -5 and loses its PlayerShot bit.
TEST_F(Combat, ShotContractTakesTenPerHitAndDisarmsASpentShot) {
  Actor& strong = ArmedShot(100, 100, 25);
  Actor& weak = ArmedShot(100, 100, 5);
  int hits = 0;
  const bool survived = TakePlayerShots(Target(100, 100), [&](Actor&) {
    ++hits;
    return true;
  });
  EXPECT_TRUE(survived);
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(strong.tag, 15);
  EXPECT_TRUE(strong.attrs & PlayerShot);
  EXPECT_EQ(weak.tag, -5);
  EXPECT_FALSE(weak.attrs & PlayerShot) << "below 1 the shot is spent";
}

// Two equal shots overlap the target, and the first callback reports a kill. The first still pays
// its 10, so a shot's cost does not depend on the target surviving.
TEST_F(Combat, ShotContractStopsAtTheKillAndSaysSo) {
  Actor& first = ArmedShot(100, 100, 20);
  Actor& second = ArmedShot(100, 100, 20);
  int hits = 0;
  const bool survived = TakePlayerShots(Target(100, 100), [&](Actor& shot) {
    EXPECT_EQ(&shot, &first) << "shots are taken from slot 0 up";
    ++hits;
    return false;
  });
  EXPECT_FALSE(survived);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(first.tag, 10);
  EXPECT_EQ(second.tag, 20) << "the scan stopped at the kill";
}

// The shot at 300 misses the target at 100 but lies right on the ghost, so the second scan fails
// to hit only because of Intangible. The shot at 100 overlaps the first target and is passed over
// because its attrs are cleared. A scan without hits reports survival.
TEST_F(Combat, ShotContractIgnoresMissesDisarmedShotsAndIntangibleTargets) {
  Actor& far = ArmedShot(300, 100, 20);
  Actor& disarmed = ArmedShot(100, 100, 20);
  disarmed.attrs = 0;
  Actor ghost = Target(300, 100);
  ghost.status = Intangible;
  int hits = 0;
  auto count = [&](Actor&) {
    ++hits;
    return true;
  };
  EXPECT_TRUE(TakePlayerShots(Target(100, 100), count));
  EXPECT_TRUE(TakePlayerShots(ghost, count));
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(far.tag, 20);
  EXPECT_EQ(disarmed.tag, 20);
}

// If the chain of 3 counted, 60 points would become 240 and the score 340 instead of 160.
TEST_F(Combat, BossHitEffectsScoreFlatAndBurstAtTheShot) {
  Score = 100;
  ChainLevel = 3;
  Actor& shot = ArmedShot(70, 80, 20);
  BossHitEffects(shot, 60);
  EXPECT_EQ(Score, 160) << "a hit's points ignore the chain";
  const auto sparks = ActorsRunning(SparkBurst);
  const auto shards = ActorsRunning(ShardBurst);
  ASSERT_EQ(sparks.size(), 1u);
  ASSERT_EQ(shards.size(), 1u);
  // Both pointers lie in one pool and spawning takes the lowest free slot, so comparing addresses
  // compares spawn order.
  EXPECT_LT(sparks[0], shards[0]) << "the spark is spawned first";
  EXPECT_EQ(sparks[0]->x, 70);
  EXPECT_EQ(shards[0]->y, 80);
  EXPECT_EQ(shards[0]->phase, 0);
}

// The factor is the chain plus one: 230 points at chain 5 give 230 * 6 = 1380. The popup carries
// the plain 230 in param and the chain in phase.
TEST_F(Combat, KillRewardMultipliesByTheChainAndShowsTheBasePoints) {
  struct Case {
    int chain, base, score;
  };
  for (const Case c : {Case{0, 12000, 12000}, Case{1, 12000, 24000}, Case{5, 230, 1380}}) {
    SCOPED_TRACE(c.chain);
    // Without this, popups from earlier cases would add to the count of one.
    ClearPools();
    Score = 0;
    ChainLevel = static_cast<std::int16_t>(c.chain);
    KillReward(30, 40, c.base);
    EXPECT_EQ(Score, c.score);
    const auto popups = ActorsRunning(ScorePopup);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->x, 30);
    EXPECT_EQ(popups[0]->y, 40);
    EXPECT_EQ(popups[0]->param, c.base);
    EXPECT_EQ(popups[0]->phase, c.chain);
  }
  FillActors();
  Score = 0;
  ChainLevel = 0;
  KillReward(0, 0, 500);
  EXPECT_EQ(Score, 500) << "the points come even when no popup fits";
}

}  // namespace
