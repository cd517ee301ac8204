// What every enemy shares in a fight: the playfield's edges, spawning at a point, the shot
// contract with the player's shots, and the reward for a kill.
#pragma once

#include <cstdint>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"

// The playfield's edges from its centre and its halves (truncated), as every behaviour measures
// them. For an odd width the right edge is one column inside the rectangle PlayfieldRect() gives.
inline int PlayfieldLeft() { return PlayfieldCenterX - PlayfieldWidth / 2; }
inline int PlayfieldRight() { return PlayfieldCenterX + PlayfieldWidth / 2; }
inline int PlayfieldTop() { return PlayfieldCenterY - PlayfieldHeight / 2; }
inline int PlayfieldBottom() { return PlayfieldCenterY + PlayfieldHeight / 2; }

// True when (x, y) lies more than margin pixels beyond any edge.
inline bool OutsidePlayfield(int x, int y, int margin = 0) {
  return x > PlayfieldRight() + margin || x < PlayfieldLeft() - margin ||
         y > PlayfieldBottom() + margin || y < PlayfieldTop() - margin;
}

// A new record at (x, y); null when the pool is full, and then the caller sets nothing else.
Actor* SpawnAt(ActorBehavior behavior, int x, int y);
Bullet* SpawnAt(BulletBehavior behavior, int x, int y);

// The shot contract, the one place every enemy applies it. For each actor, from slot 0 up, that
// carries PlayerShot and overlaps target: the shot's tag drops by 10 (its PlayerShot bit goes when
// the tag falls below 1), then onHit(shot) applies the enemy's own damage, score and effects and
// returns whether the enemy still lives; the scan ends at the first false. Returns whether the
// target survived every hit.
template <typename OnHit>
bool TakePlayerShots(const Actor& target, OnHit&& onHit) {
  for (Actor& shot : ActorPool) {
    if (!(shot.attrs & PlayerShot) || !Overlaps(shot, target)) continue;
    shot.tag = static_cast<std::int8_t>(shot.tag - 10);
    if (shot.tag < 1) shot.attrs = static_cast<std::uint8_t>(shot.attrs & ~PlayerShot);
    if (!onHit(shot)) return false;
  }
  return true;
}

// What a boss part shows and scores for one hit: flat points, a SparkBurst and a ShardBurst at
// the shot.
void BossHitEffects(const Actor& shot, int points);

// The hits on a boss part that has hit points: per shot, BossHitEffects with `points` and one hit
// point less; at the last one, onDeath(part) and the scan ends. Returns whether the part survived.
template <typename OnDeath>
bool TakeBossHits(Actor& part, int points, OnDeath&& onDeath) {
  return TakePlayerShots(part, [&](const Actor& shot) {
    BossHitEffects(shot, points);
    part.hp = static_cast<std::int16_t>(part.hp - 1);
    if (part.hp >= 1) return true;
    onDeath(part);
    return false;
  });
}

// The reward for a kill: basePoints x (ChainLevel + 1) to Score and a ScorePopup at (x, y) showing
// basePoints with the chain level.
void KillReward(int x, int y, int basePoints);
