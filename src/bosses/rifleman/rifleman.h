// The boss of round 1: a rifleman at the right edge, his beam and smoke, and the face sphere
// that bursts into seekers.
#pragma once

#include "actors/records.h"

void RiflemenBoss(Actor& a);
void RiflemenBossDying(Actor& a);
void RifleBeam(Actor& a);
void MuzzlePuffCyan(Bullet& b);
void MuzzlePuffGrey(Bullet& b);
void FaceSphere(Actor& a);
void SphereSeeker(Bullet& b);
void SeekerTrail(Bullet& b);
