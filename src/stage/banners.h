// The round's opening banners (stage number, attack name) and the round-clear shutter.
#pragma once

#include "actors/records.h"

// The attack name shown is the round plan's text for the banner's choice (its hp, 0..7).
void RoundTitle(Actor& a);
void AttackNameBanner(Actor& a);
void RoundClear(Bullet& b);
