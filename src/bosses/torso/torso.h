// The boss of round 0: an armoured torso with pen-drawn arms, its crosshair and its hawk.
#pragma once

#include "actors/records.h"

void TorsoBoss(Actor& a);
void TorsoBossDying(Actor& a);
void SwoopHawk(Actor& a);
void LockOnReticle(Bullet& b);
