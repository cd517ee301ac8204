// What the coat boss's files share: where the boss and the player are.
#pragma once

#include "actors/pools.h"
#include "actors/records.h"
#include "bosses/coat/coat.h"
#include "display/display.h"
#include "player/angel.h"

// The living boss; null once he has died (his record then runs CoatBossDying) or the round has
// changed. What follows him or aims at him then keeps its own course.
inline Actor* LivingCoatBoss() { return FindActor(CoatBoss); }

struct Spot {
  int x, y;
};

// The player always exists in the game; its start point stands in should a test leave it out.
inline Spot PlayerSpot() {
  if (const Actor* player = FindActor(PlayerAngel)) return {player->x, player->y};
  return {PlayfieldCenterX, PlayfieldCenterY + PlayfieldHeight / 3};
}
