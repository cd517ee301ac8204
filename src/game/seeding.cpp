/*
 * Fills the pools for a new game; the order of the spawns matters, because RunFrame runs the
 * actors in slot order.
 */
#include "game/seeding.h"

#include "actors/combat.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "player/angel.h"
#include "player/backdrop.h"
#include "player/panel.h"
#include "stage/director.h"
#include "stage/plan.h"

void SeedPools() {
  for (int n = 1; n <= StreakSlots; ++n) {
    Streak& s = StreakPool[n - 1];
    s.behavior = StreakFall;
    s.variant = static_cast<std::uint8_t>(n % 4);
    s.x = PlayfieldCenterX + (Random() & 255);
    s.y = PlayfieldTop() + (Random() & 255);
    s.speed = 20;
    s.delay = static_cast<std::uint8_t>(2 * n);
  }

  // Written straight into the last bullet slot, which RunFrame reaches after the streaks, the
  // actors and the other bullets, so the mover runs last in a frame.
  BulletPool[BulletSlots - 1].behavior = BackdropMover;

  if (Actor* a = SpawnActor(StageDirector)) a->counter0 = 48;
  SpawnDormantBoss(0);
  // Two placeholders hold slots 2 and 3, so that the player lands in slot 4 and the panel in 5.
  for (int i = 0; i < 2; ++i) SpawnAt(IdleBehavior, BossPostX(), BossPostY());
  if (Actor* a = SpawnAt(PlayerAngel, PlayfieldCenterX, PlayfieldCenterY + PlayfieldHeight / 3)) {
    a->hp = 100;
    ShotGauge = 20;
  }
  SpawnAt(ScorePanel, PlayfieldCenterX, 0);
}
