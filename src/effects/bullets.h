// Bullets that several bosses fire. The spawner sets position and velocity; the rest is theirs.
#pragma once

#include "actors/records.h"

void OrbShot(Bullet& b);
void PelletShot(Bullet& b);
void SparkShot(Bullet& b);
