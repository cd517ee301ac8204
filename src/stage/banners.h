// The round's opening banners (stage number, attack name) and the round-clear shutter.
#pragma once

#include "actors/records.h"

constexpr int AttackNameCount = 30;
// Shift-JIS bytes: corner bracket, two kanji, corner bracket, zero-filled to 12 bytes.
extern const char AttackNames[AttackNameCount][12];

// Which of AttackNames a banner of the given round shows for the given choice (its hp, 0..7).
int AttackNameIndex(int round, int choice);

void RoundTitle(Actor& a);
void AttackNameBanner(Actor& a);
void RoundClear(Bullet& b);
