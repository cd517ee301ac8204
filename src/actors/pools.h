// The three fixed pools, and the operations that fill and free their slots.
#pragma once

#include "actors/records.h"

constexpr int ActorSlots = 50;
constexpr int BulletSlots = 120;
constexpr int StreakSlots = 15;

extern Actor ActorPool[ActorSlots];
extern Bullet BulletPool[BulletSlots];
extern Streak StreakPool[StreakSlots];

Actor* SpawnActor(ActorBehavior behavior);                // null when the pool is full
Actor* SpawnActorAt(ActorBehavior behavior, int slot);    // slot 50 or more is taken as 49
void ClearActor(Actor& actor);
Bullet* SpawnBullet(BulletBehavior behavior);             // null when the pool is full
void ClearBullet(Bullet& bullet);
void IdleBehavior(Actor& actor);

// One-time set-up: true on a record's first call (Initialized clear), which it marks Initialized
// at once. A behaviour that needs a fresh set-up in its next state clears the bit first.
template <typename Record>
bool FirstCall(Record& r) {
  if (r.status & Initialized) return false;
  r.status = static_cast<std::uint8_t>(r.status | Initialized);
  return true;
}

// The first actor, from slot 0, running the given behaviour; null when there is none.
Actor* FindActor(ActorBehavior behavior);
// The first bullet, from slot 0, running the given behaviour; null when there is none.
Bullet* FindBullet(BulletBehavior behavior);

// Zeroes all three pools (program start state). For tests and the renderer's set-up.
void ClearPools();
