// The table of rounds: one row per round, each a boss folder's plan. Adding a boss is a new folder
// under bosses/ that exports its plan, and its row here.
#include "actors/combat.h"
#include "bosses/coat/plan.h"
#include "bosses/halo/plan.h"
#include "bosses/rifleman/plan.h"
#include "bosses/torso/plan.h"
#include "bosses/trio/plan.h"
#include "stage/plan.h"

namespace {

const BossPlan* const Rounds[RoundCount] = {
    &TorsoPlan,     // 0: armoured torso
    &RiflemanPlan,  // 1: rifleman
    &HaloPlan,      // 2: haloed figure
    &TrioPlan,      // 3: bound trio
    &CoatPlan,      // 4: coated man
};

}  // namespace

const BossPlan& RoundPlan(int round) {
  return *Rounds[round < 0 || round >= RoundCount ? 0 : round];
}

int BossPostX() { return PlayfieldCenterX; }
int BossPostY() { return PlayfieldCenterY - PlayfieldHeight / 4; }

void SpawnDormantBoss(int round) {
  for (const BossSpawn& spawn : RoundPlan(round).spawns) {
    if (spawn.behavior == nullptr) continue;
    if (Actor* boss = SpawnAt(spawn.behavior, BossPostX() + spawn.dx, BossPostY() + spawn.dy)) {
      if (spawn.hp != 0) boss->hp = spawn.hp;
    }
  }
}
