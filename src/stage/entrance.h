// The effect that wakes the round's dormant boss: a spinning hexagon with three slashes grows at
// the boss post, the boss's image flickers into view, and the figure bursts into shards.
#pragma once

#include "actors/records.h"

void BossEntrance(Actor& a);

// The hexagon's spin speed, in degrees a frame; it slows by half a degree each frame. Set at spawn.
inline double& EntranceSpin(Actor& a) { return a.scaleX; }
