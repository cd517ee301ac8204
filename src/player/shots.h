// The player's shots, the effects of the player being hit, and the contract between a player
// shot and the enemy it hits.
#pragma once

#include <cstdint>

#include "actors/pools.h"
#include "actors/state.h"

void ChargedShot(Actor& a);
void HomingShot(Actor& a);
void HitGlow(Actor& a);
void HitDebris(Actor& a);
void HomingTrail(Bullet& b);

// The shot contract, the one place every enemy applies it. For each actor, from slot 0 up, that
// carries PlayerShot and overlaps target: the shot's tag drops by 10 (its PlayerShot bit goes when
// the tag falls below 1), then onHit(shot) applies the enemy's own damage, score and effects.
// onHit returns false to stop the scan (the enemy has died).
template <typename OnHit>
void TakePlayerShots(const Actor& target, OnHit&& onHit) {
  for (Actor& shot : ActorPool) {
    if (!(shot.attrs & PlayerShot) || !Overlaps(shot, target)) continue;
    shot.tag = static_cast<std::int8_t>(shot.tag - 10);
    if (shot.tag < 1) shot.attrs = static_cast<std::uint8_t>(shot.attrs & ~PlayerShot);
    if (!onHit(shot)) return;
  }
}
