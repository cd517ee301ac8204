#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "actors/names.h"
#include "actors/pools.h"

namespace {

void Marker(Actor&) {}
void OtherMarker(Actor&) {}
void BulletMarker(Bullet&) {}

class Pools : public ::testing::Test {
 protected:
  void SetUp() override { ClearPools(); }
  void TearDown() override { ClearPools(); }
};

bool AllZero(const Actor& a) {
  return a.behavior == nullptr && a.status == 0 && a.attrs == 0 && a.x == 0 && a.y == 0 &&
         a.vx == 0 && a.vy == 0 && a.halfWidth == 0 && a.halfHeight == 0 && a.phase == 0 &&
         a.counter0 == 0 && a.counter1 == 0 && a.counter2 == 0 && a.param == 0 && a.hp == 0 &&
         a.word0 == 0 && a.word1 == 0 && a.tag == 0 && a.scaleX == 0.0 && a.scaleY == 0.0;
}

TEST_F(Pools, SpawnActorTakesTheFirstFreeSlotWithOnlyBehaviourAndScalesSet) {
  ActorPool[0].behavior = IdleBehavior;
  ActorPool[2].behavior = IdleBehavior;
  Actor* a = SpawnActor(Marker);
  ASSERT_EQ(a, &ActorPool[1]);
  EXPECT_EQ(a->behavior, Marker);
  EXPECT_EQ(a->scaleX, 1.0);
  EXPECT_EQ(a->scaleY, 1.0);
  EXPECT_EQ(a->hp, 0);
  EXPECT_EQ(a->tag, 0);
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(a->attrs, 0);
  EXPECT_EQ(a->counter0 | a->counter1 | a->counter2 | a->param | a->phase, 0);
  EXPECT_EQ(SpawnActor(Marker), &ActorPool[3]);
}

TEST_F(Pools, FullActorPoolSpawnsNothingAndChangesNothing) {
  for (Actor& a : ActorPool) {
    a.behavior = IdleBehavior;
    a.x = 7;
  }
  EXPECT_EQ(SpawnActor(Marker), nullptr);
  for (const Actor& a : ActorPool) {
    EXPECT_EQ(a.behavior, IdleBehavior);
    EXPECT_EQ(a.x, 7);
    EXPECT_EQ(a.scaleX, 0.0);
  }
}

TEST_F(Pools, SpawnActorAtClearsTheSlotAndTakesLargeIndexesAsTheLast) {
  struct Case {
    int asked, used;
  };
  for (Case c : {Case{0, 0}, Case{17, 17}, Case{49, 49}, Case{50, 49}, Case{57, 49}}) {
    SCOPED_TRACE(c.asked);
    ClearPools();
    Actor& old = ActorPool[c.used];
    old.behavior = OtherMarker;
    old.hp = 12;
    old.attrs = ContactHazard;
    old.scaleX = 3.5;
    Actor* a = SpawnActorAt(Marker, c.asked);
    ASSERT_EQ(a, &old);
    EXPECT_EQ(a->behavior, Marker);
    EXPECT_EQ(a->hp, 0);
    EXPECT_EQ(a->attrs, 0);
    EXPECT_EQ(a->scaleX, 1.0);
    EXPECT_EQ(a->scaleY, 1.0);
  }
}

TEST_F(Pools, SpawnActorAtSucceedsOnAFullPool) {
  for (Actor& a : ActorPool) a.behavior = IdleBehavior;
  EXPECT_EQ(SpawnActorAt(Marker, 57), &ActorPool[49]);
  EXPECT_EQ(ActorPool[48].behavior, IdleBehavior);
}

TEST_F(Pools, ClearActorZeroesEveryField) {
  Actor* a = SpawnActor(Marker);
  ASSERT_NE(a, nullptr);
  a->status = Initialized | Held;
  a->x = -5;
  a->word1 = 9;
  a->tag = -3;
  a->counter2 = 65535;
  ClearActor(*a);
  EXPECT_TRUE(AllZero(*a));
  EXPECT_EQ(SpawnActor(Marker), a) << "a cleared slot is free again";
}

TEST_F(Pools, SpawnBulletStoresOnlyTheBehaviourAndStopsBeforeTheMoversSlot) {
  BulletPool[BulletSlots - 1].behavior = BulletMarker;
  for (int i = 0; i < BulletSlots - 1; ++i) {
    Bullet* b = SpawnBullet(BulletMarker);
    ASSERT_EQ(b, &BulletPool[i]);
    EXPECT_EQ(b->status | b->attrs | b->phase | b->counter0, 0);
    EXPECT_EQ(b->damage, 0);
  }
  EXPECT_EQ(SpawnBullet(BulletMarker), nullptr);
  ClearBullet(BulletPool[40]);
  EXPECT_EQ(BulletPool[40].behavior, nullptr);
  EXPECT_EQ(SpawnBullet(BulletMarker), &BulletPool[40]);
}

TEST_F(Pools, FindActorReturnsTheLowestSlotRunningTheBehaviour) {
  EXPECT_EQ(FindActor(Marker), nullptr);
  ActorPool[9].behavior = Marker;
  ActorPool[4].behavior = Marker;
  EXPECT_EQ(FindActor(Marker), &ActorPool[4]);
  EXPECT_EQ(FindBullet(BulletMarker), nullptr);
  BulletPool[3].behavior = BulletMarker;
  EXPECT_EQ(FindBullet(BulletMarker), &BulletPool[3]);
}

TEST(RecordLayout, FieldWidthsAndSignednessAsDesigned) {
  Actor a{};
  a.counter0 = 0;
  a.counter0 = static_cast<std::uint16_t>(a.counter0 - 1);
  EXPECT_EQ(a.counter0, 65535);
  a.tag = 5;
  a.tag = static_cast<std::int8_t>(a.tag - 10);
  EXPECT_EQ(a.tag, -5);
  static_assert(sizeof(a.status) == 1 && sizeof(a.attrs) == 1 && sizeof(a.phase) == 1);
  static_assert(sizeof(a.hp) == 2 && std::is_signed_v<decltype(a.hp)>);
  static_assert(sizeof(a.x) == 4 && std::is_signed_v<decltype(a.x)>);
  static_assert(std::is_unsigned_v<decltype(a.param)> && sizeof(a.param) == 2);
  static_assert(std::is_same_v<decltype(Bullet::damage), std::int8_t>);
  static_assert(std::is_same_v<decltype(Streak::variant), std::uint8_t>);
  static_assert(std::is_same_v<decltype(Streak::delay), std::uint8_t>);
  static_assert(offsetof(Actor, status) < offsetof(Actor, attrs) &&
                offsetof(Actor, attrs) < offsetof(Actor, x) &&
                offsetof(Actor, halfHeight) < offsetof(Actor, phase) &&
                offsetof(Actor, hp) < offsetof(Actor, word0) &&
                offsetof(Actor, tag) < offsetof(Actor, scaleX));
}

TEST(BehaviorNames, RegisteredNamesFreeSlotsAndUnknowns) {
  EXPECT_STREQ(BehaviorName(IdleBehavior), "IdleBehavior");
  EXPECT_STREQ(BehaviorName(static_cast<ActorBehavior>(nullptr)), "");
  EXPECT_STREQ(BehaviorName(Marker), "?");
}

}  // namespace
