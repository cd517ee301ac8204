/*
 * Holds the three fixed pools and manages their slots: a null behavior marks a slot free, spawning
 * an actor or bullet takes the lowest such slot, and clearing resets the whole record.
 */
#include "actors/pools.h"

#include <algorithm>
#include <iterator>

#include "actors/names.h"

Actor ActorPool[ActorSlots];
Bullet BulletPool[BulletSlots];
Streak StreakPool[StreakSlots];

Actor* SpawnActor(ActorBehavior behavior) {
  for (Actor& a : ActorPool) {
    if (a.behavior == nullptr) {
      // The fields not set here keep what the slot held, so free a slot with ClearActor: a
      // leftover Initialized bit would make FirstCall skip the new actor's set-up.
      a.behavior = behavior;
      a.scaleX = 1.0;
      a.scaleY = 1.0;
      return &a;
    }
  }
  return nullptr;
}

Actor* SpawnActorAt(ActorBehavior behavior, int slot) {
  // A slot of -3 becomes 0; whatever ran in the chosen slot is replaced.
  Actor& a = ActorPool[std::clamp(slot, 0, ActorSlots - 1)];
  ClearActor(a);
  a.behavior = behavior;
  a.scaleX = 1.0;
  a.scaleY = 1.0;
  return &a;
}

void ClearActor(Actor& actor) { actor = Actor{}; }

Bullet* SpawnBullet(BulletBehavior behavior) {
  for (Bullet& b : BulletPool) {
    if (b.behavior == nullptr) {
      b.behavior = behavior;
      return &b;
    }
  }
  return nullptr;
}

void ClearBullet(Bullet& bullet) { bullet = Bullet{}; }

void IdleBehavior(Actor&) {}
NAME_BEHAVIOR(IdleBehavior);

Actor* FindActor(ActorBehavior behavior) {
  for (Actor& a : ActorPool) {
    // A null behavior matches the first free slot.
    if (a.behavior == behavior) return &a;
  }
  return nullptr;
}

Bullet* FindBullet(BulletBehavior behavior) {
  for (Bullet& b : BulletPool) {
    if (b.behavior == behavior) return &b;
  }
  return nullptr;
}

void ClearPools() {
  std::fill(std::begin(ActorPool), std::end(ActorPool), Actor{});
  std::fill(std::begin(BulletPool), std::end(BulletPool), Bullet{});
  std::fill(std::begin(StreakPool), std::end(StreakPool), Streak{});
}
