// The boss of round 4: a winged man in a long coat, the guns he summons and the comets he hurls.
#pragma once

#include "actors/records.h"

void CoatBoss(Actor& a);
void CoatBossDying(Actor& a);

void CommandBubble(Actor& a);
void SummonedGun(Actor& a);
void GunTracer(Bullet& b);

void ChargeGather(Bullet& b);
void GatherMote(Actor& a);
void ChargeComet(Bullet& b);
void CometTrail(Bullet& b);
