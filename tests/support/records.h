// Placing, finding and counting records in the pools, for tests that build their own small world.
#pragma once

#include <vector>

#include <cstdint>

#include "actors/pools.h"
#include "player/angel.h"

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

// A spawned record at (x, y) with a square box half `half` wide each way.
inline Actor& SpawnBox(ActorBehavior behavior, int x, int y, int half) {
  Actor* a = SpawnActor(behavior);
  a->x = x;
  a->y = y;
  a->halfWidth = half;
  a->halfHeight = half;
  return *a;
}

// A player record that enemies find by its behaviour but that the test never runs.
inline Actor& PlacePlayer(int x, int y, int half = 6) {
  Actor& a = SpawnBox(PlayerAngel, x, y, half);
  a.status = Initialized;
  return a;
}

// A player shot as the shot contract sees it; it is never run.
inline Actor& PlaceShot(int x, int y, int tag = 20, int half = 4) {
  Actor& a = SpawnBox(IdleBehavior, x, y, half);
  a.attrs = PlayerShot;
  a.tag = static_cast<std::int8_t>(tag);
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

// A bullet behaviour that does nothing: it only holds a slot.
inline void HoldSlot(Bullet&) {}

// Fills every free slot of a pool with `holder` but the last `spare` ones, so that the spawns
// after those find the pool full.
template <typename Record, int N, typename Behavior>
void FillPool(Record (&pool)[N], Behavior holder, int spare) {
  int free = 0;
  for (const Record& r : pool) free += r.behavior == nullptr;
  for (Record& r : pool) {
    if (free <= spare) break;
    if (r.behavior == nullptr) {
      r.behavior = holder;
      --free;
    }
  }
}

inline void FillActors(int spare = 0) { FillPool(ActorPool, IdleBehavior, spare); }
inline void FillBullets(int spare = 0) { FillPool(BulletPool, HoldSlot, spare); }
