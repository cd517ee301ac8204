// Placing, finding and counting records in the pools, for tests that build their own small world.
#pragma once

#include <vector>

#include "actors/pools.h"

// Occupies a slot with a behaviour that the test calls by hand (or never): the record starts
// zeroed, at (x, y), with both scales 1.
inline Actor& Place(int slot, ActorBehavior behavior, int x = 0, int y = 0) {
  Actor& a = ActorPool[slot];
  a = Actor{};
  a.behavior = behavior;
  a.x = x;
  a.y = y;
  a.scaleX = 1.0;
  a.scaleY = 1.0;
  return a;
}

inline int CountActors(ActorBehavior behavior) {
  int n = 0;
  for (const Actor& a : ActorPool) n += a.behavior == behavior;
  return n;
}

inline int CountBullets(BulletBehavior behavior) {
  int n = 0;
  for (const Bullet& b : BulletPool) n += b.behavior == behavior;
  return n;
}

inline std::vector<Actor*> ActorsRunning(ActorBehavior behavior) {
  std::vector<Actor*> found;
  for (Actor& a : ActorPool)
    if (a.behavior == behavior) found.push_back(&a);
  return found;
}

inline std::vector<Bullet*> BulletsRunning(BulletBehavior behavior) {
  std::vector<Bullet*> found;
  for (Bullet& b : BulletPool)
    if (b.behavior == behavior) found.push_back(&b);
  return found;
}

inline void ClearBulletsRunning(BulletBehavior behavior) {
  for (Bullet* b : BulletsRunning(behavior)) ClearBullet(*b);
}

// Fills every free actor slot with IdleBehavior but the last `spare` ones, so that the next
// spawns after those find the pool full.
inline void FillActors(int spare = 0) {
  int free = 0;
  for (const Actor& a : ActorPool) free += a.behavior == nullptr;
  for (Actor& a : ActorPool) {
    if (free <= spare) break;
    if (a.behavior == nullptr) {
      a.behavior = IdleBehavior;
      --free;
    }
  }
}

// A bullet behaviour that does nothing: it only holds a slot.
inline void HoldSlot(Bullet&) {}

// The same for the bullet pool, with HoldSlot.
inline void FillBullets(int spare = 0) {
  int free = 0;
  for (const Bullet& b : BulletPool) free += b.behavior == nullptr;
  for (Bullet& b : BulletPool) {
    if (free <= spare) break;
    if (b.behavior == nullptr) {
      b.behavior = HoldSlot;
      --free;
    }
  }
}
