// The World fixture with what the stage tests share: the playfield's edges and the boss post.
#pragma once

#include "actors/combat.h"
#include "stage/plan.h"
#include "support/world.h"

class StageWorld : public World {
 protected:
  using World::World;
};
