/*
 * Places new actors and bullets at a point and pays out points for hits and kills; Score rises
 * before anything is spawned, so a full pool costs only the effect.
 */
#include "actors/combat.h"

#include "effects/effects.h"

Actor* SpawnAt(ActorBehavior behavior, int x, int y) {
  Actor* a = SpawnActor(behavior);
  if (a != nullptr) {
    a->x = x;
    a->y = y;
  }
  return a;
}

Bullet* SpawnAt(BulletBehavior behavior, int x, int y) {
  Bullet* b = SpawnBullet(behavior);
  if (b != nullptr) {
    b->x = x;
    b->y = y;
  }
  return b;
}

void BossHitEffects(const Actor& shot, int points) {
  Score += points;
  SpawnAt(SparkBurst, shot.x, shot.y);
  if (Actor* shard = SpawnAt(ShardBurst, shot.x, shot.y)) shard->phase = 0;
}

void KillReward(int x, int y, int basePoints) {
  // With ChainLevel 2, a basePoints of 100 adds 300, while the popup gets the unmultiplied 100 and
  // the level.
  Score += basePoints * (ChainLevel + 1);
  if (Actor* popup = SpawnAt(ScorePopup, x, y)) {
    popup->phase = static_cast<std::uint8_t>(ChainLevel);
    popup->param = static_cast<std::uint16_t>(basePoints);
  }
}
