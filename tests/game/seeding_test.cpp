/*
 * Runs Seed() and checks what it leaves in the streak, actor and bullet pools. A second generator
 * started from the same StartTick predicts the random positions, so the order and number of draws
 * are checked along with the values. The remaining positions are worked out from the playfield's
 * centre and height, first for the large screen and then for a 640 x 480 one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "actors/names.h"
#include "game/seeding.h"
#include "player/backdrop.h"
#include "bosses/torso/torso.h"
#include "player/angel.h"
#include "player/panel.h"
#include "stage/director.h"
#include "support/reference_random.h"
#include "support/world.h"

namespace {

class Seeding : public World {};

TEST_F(Seeding, StreaksAreDrawnXThenYInSlotOrder) {
  Seed();
  ReferenceRandom reference{StartTick};
  for (int n = 1; n <= 15; ++n) {
    SCOPED_TRACE(n);
    const Streak& s = StreakPool[n - 1];
    EXPECT_EQ(s.behavior, StreakFall);
    EXPECT_EQ(s.variant, n % 4);
    // Keep the two draws in separate statements: their order decides which value becomes x.
    // Masking with 255 puts x in 512..767 and y in 84..339.
    const int x = 512 + (reference.Next() & 255);
    const int y = 384 - 300 + (reference.Next() & 255);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.speed, 20);
    EXPECT_EQ(s.delay, 2 * n);
  }
  // Equal states mean equal progress through the sequence, so an extra draw fails here even when
  // every streak is right.
  EXPECT_EQ(RandomState, reference.state) << "the seeding draws nothing after the streaks";
}

TEST_F(Seeding, SlotLayoutAt1024x768) {
  Seed();
  const Actor& director = ActorPool[0];
  EXPECT_EQ(director.behavior, StageDirector);
  EXPECT_EQ(director.counter0, 48);

  const Actor& boss = ActorPool[1];
  EXPECT_EQ(boss.behavior, TorsoBoss);
  EXPECT_EQ(boss.x, 512);
  // A quarter of the 600-pixel playfield above its centre: 384 - 150. The player's 584 is a third
  // below it: 384 + 200.
  EXPECT_EQ(boss.y, 234);
  EXPECT_EQ(boss.hp, 40);

  for (int slot : {2, 3}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(ActorPool[slot].behavior, IdleBehavior);
    EXPECT_EQ(ActorPool[slot].x, 512);
    EXPECT_EQ(ActorPool[slot].y, 234);
    EXPECT_EQ(ActorPool[slot].hp, 0);
  }

  const Actor& player = ActorPool[4];
  EXPECT_EQ(player.behavior, PlayerAngel);
  EXPECT_EQ(player.x, 512);
  EXPECT_EQ(player.y, 584);
  EXPECT_EQ(player.hp, 100);
  EXPECT_EQ(ShotGauge, 20);

  const Actor& panel = ActorPool[5];
  EXPECT_EQ(panel.behavior, ScorePanel);
  EXPECT_EQ(panel.x, 512);
  EXPECT_EQ(panel.y, 0);
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(ActorPool[slot].scaleX, 1.0) << slot;
    EXPECT_EQ(ActorPool[slot].scaleY, 1.0) << slot;
  }
  for (int slot = 6; slot < ActorSlots; ++slot) EXPECT_EQ(ActorPool[slot].behavior, nullptr) << slot;

  for (int slot = 0; slot < BulletSlots - 1; ++slot) EXPECT_EQ(BulletPool[slot].behavior, nullptr);
  const Bullet& mover = BulletPool[BulletSlots - 1];
  EXPECT_EQ(mover.behavior, BackdropMover);
  EXPECT_STREQ(BehaviorName(mover.behavior), "BackdropMover");
  // The OR is zero only when all four fields are zero.
  EXPECT_EQ(mover.status | mover.x | mover.y | mover.phase, 0) << "only the behaviour is set";
}

class SmallScreenSeeding : public World {
 protected:
  SmallScreenSeeding() : World(640, 480) {}
};

TEST_F(SmallScreenSeeding, PositionsFollowTheClampedPlayfield) {
  Seed();
  // Playfield 400 x 480 centred at (320, 240).
  EXPECT_EQ(ActorPool[1].y, 240 - 480 / 4);
  EXPECT_EQ(ActorPool[4].y, 240 + 480 / 3);
  ReferenceRandom reference{StartTick};
  // Skips the first streak's x, so the next draw is its y.
  reference.Next();
  EXPECT_EQ(StreakPool[0].y, 240 - 240 + (reference.Next() & 255));
}

}  // namespace
