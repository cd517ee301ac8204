/*
 * Fills the pools with the records a game starts with: streaks, the backdrop's bullet record, the
 * director, the first boss, two idle actors, the player and the score panel. A spawn that yields
 * null just leaves its record out.
 */
#include "actors/seeding.h"

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/torso/torso.h"
#include "display/display.h"
#include "player/angel.h"
#include "player/panel.h"
#include "stage/director.h"

void SeedPools() {
  const int cx = PlayfieldCenterX;
  const int cy = PlayfieldCenterY;
  const int ph = PlayfieldHeight;

  for (int n = 1; n <= StreakSlots; ++n) {
    Streak& s = StreakPool[n - 1];
    s.behavior = StreakFall;
    // Counting from 1 makes the variants run 1, 2, 3, 0 and staggers the delays as 2, 4, 6.
    s.variant = static_cast<std::uint8_t>(n % 4);
    s.x = cx + (Random() & 255);
    s.y = cy - ph / 2 + (Random() & 255);
    s.speed = 20;
    s.delay = static_cast<std::uint8_t>(2 * n);
  }

  BulletPool[BulletSlots - 1].behavior = BackdropMover;

  if (Actor* a = SpawnActor(StageDirector)) a->counter0 = 48;
  if (Actor* a = SpawnActor(TorsoBoss)) {
    a->x = cx;
    a->y = cy - ph / 4;
    a->hp = 40;
  }
  for (int i = 0; i < 2; ++i) {
    if (Actor* a = SpawnActor(IdleBehavior)) {
      a->x = cx;
      a->y = cy - ph / 4;
    }
  }
  if (Actor* a = SpawnActor(PlayerAngel)) {
    a->x = cx;
    a->y = cy + ph / 3;
    a->hp = 100;
    ShotGauge = 20;
  }
  if (Actor* a = SpawnActor(ScorePanel)) {
    a->x = cx;
    a->y = 0;
  }
}
