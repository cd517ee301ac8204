// The boss of round 3: a bound pair of hooded figures that bursts into two freed figures.
#pragma once

#include "actors/records.h"

// The bound pair, its break, and what it launches.
void BoundFigureA(Actor& a);
void BoundFigureBreak(Actor& a);
void HomingDart(Actor& a);
void FlamePillar(Actor& a);

// The freed pair: the left figure with its lance, the right one with its spray.
void BoundFigureB(Actor& a);
void BoundFigureC(Actor& a);
void BoundFigureBDying(Actor& a);
void BoundFigureCDying(Actor& a);

// Reach factors of the bound pair's sweep, drawn with Random() & 7.
extern const double SweepReachTable[8];
