// What a round's boss is, described once. Each boss folder exports its plan; the game's table of
// rounds (game/rounds.cpp) lists them, and the director, the entrance, the banners and the start-up
// seeding all read it from there.
#pragma once

#include <cstdint>

#include "actors/records.h"

// A record spawned dormant at the change into the round (and, for round 0, at start-up).
struct BossSpawn {
  ActorBehavior behavior;  // null: an unused row
  int dx, dy;              // from the boss post
  std::int16_t hp;         // 0: the spawn sets none
};

// One picture of the boss that flickers into view during its entrance, OR-ed from a sheet.
struct EntranceGhost {
  int sheet;
  int width, height;
  int dx, dy;  // destination relative to the entrance's own x, y
  int srcY;
};

struct EntranceLook {
  int radiusCap;
  int dx, dy;  // moves the whole figure; dx also moves the shards
  int ghostCount;
  EntranceGhost ghosts[4];
};

struct BossPlan {
  // The behaviours whose presence keeps the round going.
  ActorBehavior presence[3];
  BossSpawn spawns[3];
  EntranceLook entrance;
  // The attack-name banner's text for each choice 0..7 of the director's draw.
  const char* attackNames[8];
};

constexpr int RoundCount = 5;

// The plan of round `round`. BossRound never leaves 0..4; a stray value reads as round 0.
const BossPlan& RoundPlan(int round);

// The boss post: where bosses are spawned and their entrance plays.
int BossPostX();
int BossPostY();

// Spawns round `round`'s dormant records at the boss post.
void SpawnDormantBoss(int round);
