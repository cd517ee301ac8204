// The player's shots and the effects of the player being hit. The enemy side of the shot
// contract is in actors/combat.h.
#pragma once

#include "actors/records.h"

void ChargedShot(Actor& a);
void HomingShot(Actor& a);
void HitGlow(Actor& a);
void HitDebris(Actor& a);
void HomingTrail(Bullet& b);
