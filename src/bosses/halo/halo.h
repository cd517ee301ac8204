// The boss of round 2: a haloed body tied to a blade arm and a claw arm, which carries the player
// to the body to have its life drained.
#pragma once

#include "actors/records.h"

void HaloBoss(Actor& a);
void HaloBossDying(Actor& a);

void BladeArm(Actor& a);
void ThrownBlade(Actor& a);
void BladeArmDying(Actor& a);
void BladeArmRegrow(Actor& a);

void ClawArm(Actor& a);
void ClawArmDying(Actor& a);
void ClawArmRegrow(Actor& a);
