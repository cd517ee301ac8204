/*
 * Pins down how the actor and bullet pools hand out, overwrite, clear and find slots, and how
 * their records are laid out. A slot is free when its behaviour is null, so the tests occupy slots
 * simply by storing a behaviour. Expected results are compared as slot addresses, which makes the
 * search order part of what is checked. The layout test does most of its work in static_assert, so
 * a changed field type or order stops the build before a test can run.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "actors/names.h"
#include "actors/pools.h"

namespace {

// Empty bodies are enough, since the tests compare these functions by address and do not run them.
// None of them is registered with NAME_BEHAVIOR here, which the name test at the end relies on.
void Marker(Actor&) {}
void OtherMarker(Actor&) {}
void BulletMarker(Bullet&) {}

// The pools are global, so they are emptied before a test for a known start and after it so that
// nothing leaks into the next.
class Pools : public ::testing::Test {
 protected:
  void SetUp() override { ClearPools(); }
  void TearDown() override { ClearPools(); }
};

// Compares field by field rather than by bytes, so padding cannot affect the result. A field added
// to Actor is not covered until it is listed here.
bool AllZero(const Actor& a) {
  return a.behavior == nullptr && a.status == 0 && a.attrs == 0 && a.x == 0 && a.y == 0 &&
         a.vx == 0 && a.vy == 0 && a.halfWidth == 0 && a.halfHeight == 0 && a.phase == 0 &&
         a.counter0 == 0 && a.counter1 == 0 && a.counter2 == 0 && a.param == 0 && a.hp == 0 &&
         a.word0 == 0 && a.word1 == 0 && a.tag == 0 && a.scaleX == 0.0 && a.scaleY == 0.0;
}

// With 0 and 2 occupied, the first spawn must use the gap at 1 and the second must skip to 3.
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
  // The OR is zero only if all five fields are, so one check covers them.
  EXPECT_EQ(a->counter0 | a->counter1 | a->counter2 | a->param | a->phase, 0);
  EXPECT_EQ(SpawnActor(Marker), &ActorPool[3]);
}

// x = 7 marks the records. scaleX stays 0.0 because these slots were filled by hand, so a spawn
// that wrote its scales before finding room would show up as 1.0.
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

// The pool's slots run from 0 to 49. Asking for 50 or 57 gives 49, and a negative index gives 0,
// down to the smallest int. That value is written as a subtraction because 2147483648 does not fit
// in an int literal.
TEST_F(Pools, SpawnActorAtClearsTheSlotAndTakesIndexesOutsideThePoolAsItsEnds) {
  struct Case {
    int asked, used;
  };
  for (Case c : {Case{0, 0}, Case{17, 17}, Case{49, 49}, Case{50, 49}, Case{57, 49},
                 Case{-1, 0}, Case{-2147483647 - 1, 0}}) {
    SCOPED_TRACE(c.asked);
    ClearPools();
    Actor& old = ActorPool[c.used];
    // The slot is made dirty first, so the zero checks prove that the old occupant's fields are
    // wiped and not inherited.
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

// Unlike SpawnActor, this call replaces whoever holds the slot, so a full pool is no obstacle. The
// neighbour at 48 shows that only the addressed slot changed.
TEST_F(Pools, SpawnActorAtSucceedsOnAFullPool) {
  for (Actor& a : ActorPool) a.behavior = IdleBehavior;
  EXPECT_EQ(SpawnActorAt(Marker, 57), &ActorPool[49]);
  EXPECT_EQ(ActorPool[48].behavior, IdleBehavior);
}

// The values include negatives and the largest 16-bit count, spread over fields of different
// widths. The final spawn returns the same address because this was the lowest slot and is free
// again.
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

// The last slot is taken by hand, leaving BulletSlots - 1 free ones, which must be handed out in
// rising order.
TEST_F(Pools, SpawnBulletStoresOnlyTheBehaviourAndStopsBeforeTheMoversSlot) {
  BulletPool[BulletSlots - 1].behavior = BulletMarker;
  for (int i = 0; i < BulletSlots - 1; ++i) {
    Bullet* b = SpawnBullet(BulletMarker);
    ASSERT_EQ(b, &BulletPool[i]);
    EXPECT_EQ(b->status | b->attrs | b->phase | b->counter0, 0);
    EXPECT_EQ(b->damage, 0);
  }
  EXPECT_EQ(SpawnBullet(BulletMarker), nullptr);
  // Freeing one slot in the middle leaves a single place to go, so the next spawn must return
  // exactly 40.
  ClearBullet(BulletPool[40]);
  EXPECT_EQ(BulletPool[40].behavior, nullptr);
  EXPECT_EQ(SpawnBullet(BulletMarker), &BulletPool[40]);
}

// 9 is filled before 4, so finding 4 shows that slot order decides and not the order of filling.
TEST_F(Pools, FindActorReturnsTheLowestSlotRunningTheBehaviour) {
  EXPECT_EQ(FindActor(Marker), nullptr);
  ActorPool[9].behavior = Marker;
  ActorPool[4].behavior = Marker;
  EXPECT_EQ(FindActor(Marker), &ActorPool[4]);
  EXPECT_EQ(FindBullet(BulletMarker), nullptr);
  BulletPool[3].behavior = BulletMarker;
  EXPECT_EQ(FindBullet(BulletMarker), &BulletPool[3]);
}

// Every field's exact type, and the fields in their designed order. The leading fields that the
// overlap test reads lie at the same offsets in actors and bullets.
template <std::size_t N>
constexpr bool Increasing(const std::size_t (&offsets)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    // Equal offsets fail as well, which would catch two fields sharing storage.
    if (offsets[i] <= offsets[i - 1]) return false;
  }
  return true;
}

// The checks use is_same_v because a field of another type could still convert silently in
// ordinary arithmetic. Other code needs exact types too: the wave panels hold pointers to int32_t
// members, and the entrance binds references to the counters, hp and scaleX.
TEST(RecordLayout, FieldWidthsSignednessAndOrderAsDesigned) {
  using std::int16_t, std::int32_t, std::int8_t, std::is_same_v, std::uint16_t, std::uint8_t;
  static_assert(is_same_v<decltype(Actor::behavior), ActorBehavior>);
  static_assert(is_same_v<decltype(Actor::status), uint8_t> &&
                is_same_v<decltype(Actor::attrs), uint8_t>);
  static_assert(is_same_v<decltype(Actor::x), int32_t> && is_same_v<decltype(Actor::y), int32_t>);
  static_assert(is_same_v<decltype(Actor::vx), int32_t> && is_same_v<decltype(Actor::vy), int32_t>);
  static_assert(is_same_v<decltype(Actor::halfWidth), int32_t> &&
                is_same_v<decltype(Actor::halfHeight), int32_t>);
  static_assert(is_same_v<decltype(Actor::phase), uint8_t>);
  // Unsigned counters run up to 65535 before wrapping to 0.
  static_assert(is_same_v<decltype(Actor::counter0), uint16_t> &&
                is_same_v<decltype(Actor::counter1), uint16_t> &&
                is_same_v<decltype(Actor::counter2), uint16_t> &&
                is_same_v<decltype(Actor::param), uint16_t>);
  static_assert(is_same_v<decltype(Actor::hp), int16_t>);
  static_assert(is_same_v<decltype(Actor::word0), int32_t> &&
                is_same_v<decltype(Actor::word1), int32_t>);
  // The sign is needed: a spent shot's tag goes below zero, as from 5 to -5.
  static_assert(is_same_v<decltype(Actor::tag), int8_t>);
  static_assert(is_same_v<decltype(Actor::scaleX), double> &&
                is_same_v<decltype(Actor::scaleY), double>);
  // The entries follow the designed order, so a field moved in the struct gives an offset smaller
  // than its predecessor and breaks the build.
  constexpr std::size_t actor[] = {
      offsetof(Actor, behavior), offsetof(Actor, status),    offsetof(Actor, attrs),
      offsetof(Actor, x),        offsetof(Actor, y),         offsetof(Actor, vx),
      offsetof(Actor, vy),       offsetof(Actor, halfWidth), offsetof(Actor, halfHeight),
      offsetof(Actor, phase),    offsetof(Actor, counter0),  offsetof(Actor, counter1),
      offsetof(Actor, counter2), offsetof(Actor, param),     offsetof(Actor, hp),
      offsetof(Actor, word0),    offsetof(Actor, word1),     offsetof(Actor, tag),
      offsetof(Actor, scaleX),   offsetof(Actor, scaleY)};
  static_assert(Increasing(actor));

  static_assert(is_same_v<decltype(Bullet::behavior), BulletBehavior>);
  static_assert(is_same_v<decltype(Bullet::status), uint8_t> &&
                is_same_v<decltype(Bullet::attrs), uint8_t>);
  static_assert(is_same_v<decltype(Bullet::x), int32_t> && is_same_v<decltype(Bullet::y), int32_t>);
  static_assert(is_same_v<decltype(Bullet::vx), int32_t> &&
                is_same_v<decltype(Bullet::vy), int32_t>);
  static_assert(is_same_v<decltype(Bullet::halfWidth), int32_t> &&
                is_same_v<decltype(Bullet::halfHeight), int32_t>);
  static_assert(is_same_v<decltype(Bullet::phase), uint8_t> &&
                is_same_v<decltype(Bullet::counter0), uint16_t>);
  static_assert(is_same_v<decltype(Bullet::damage), int8_t>);
  constexpr std::size_t bullet[] = {
      offsetof(Bullet, behavior), offsetof(Bullet, status),    offsetof(Bullet, attrs),
      offsetof(Bullet, x),        offsetof(Bullet, y),         offsetof(Bullet, vx),
      offsetof(Bullet, vy),       offsetof(Bullet, halfWidth), offsetof(Bullet, halfHeight),
      offsetof(Bullet, phase),    offsetof(Bullet, counter0),  offsetof(Bullet, damage)};
  static_assert(Increasing(bullet));
  // The last bullet entry, damage, is left out because the actor's field at that position is
  // counter1. The remaining eleven, behavior to counter0, must match exactly; without that, code
  // reading the shared leading fields would find different data in the two record types.
  for (std::size_t i = 0; i < std::size(bullet) - 1; ++i)
    EXPECT_EQ(actor[i], bullet[i]) << "field " << i;

  static_assert(is_same_v<decltype(Streak::behavior), StreakBehavior>);
  static_assert(is_same_v<decltype(Streak::variant), uint8_t> &&
                is_same_v<decltype(Streak::delay), uint8_t>);
  static_assert(is_same_v<decltype(Streak::x), int32_t> &&
                is_same_v<decltype(Streak::y), int32_t> &&
                is_same_v<decltype(Streak::speed), int32_t>);
  // Streaks have their own order, with delay last, and are not compared with the actor's offsets.
  constexpr std::size_t streak[] = {offsetof(Streak, behavior), offsetof(Streak, variant),
                                    offsetof(Streak, x),        offsetof(Streak, y),
                                    offsetof(Streak, speed),    offsetof(Streak, delay)};
  static_assert(Increasing(streak));

  // The widths at work: an unsigned counter wraps, a signed byte goes negative.
  Actor a{};
  // The subtraction is done in int and gives -1; the cast back to 16 bits turns that into 65535.
  a.counter0 = static_cast<std::uint16_t>(a.counter0 - 1);
  EXPECT_EQ(a.counter0, 65535);
  a.tag = 5;
  a.tag = static_cast<std::int8_t>(a.tag - 10);
  EXPECT_EQ(a.tag, -5);
}

// Three outcomes are kept apart: a registered behaviour gives its name, a null one stands for a
// free slot, and an unregistered one gives a question mark.
TEST(BehaviorNames, RegisteredNamesFreeSlotsAndUnknowns) {
  EXPECT_STREQ(BehaviorName(IdleBehavior), "IdleBehavior");
  EXPECT_STREQ(BehaviorName(static_cast<ActorBehavior>(nullptr)), "");
  EXPECT_STREQ(BehaviorName(Marker), "?");
}

}  // namespace
