// What the torso's three files share: its attack bits, the arm drawing and the attack steps.
#pragma once

#include <cstdint>

#include "actors/records.h"
#include "gdi/gdi.h"

// BossFlags bits of round 0.
constexpr std::uint16_t SweepUnderWay = 0x01;
constexpr std::uint16_t SweepReturning = 0x02;
constexpr std::uint16_t ReticleOut = 0x10;
constexpr std::uint16_t ReticleLocked = 0x20;

constexpr std::uint16_t ArmsAtRest = 120;

// The thumb tips of the two arms as drawn; the attacks fire from them.
struct ThumbTips {
  gdi::Point left;
  gdi::Point right;
};

// Torso, both arms and (while an attack is under way) the hand glows, at the record's
// position and arm angle counter0.
ThumbTips DrawTorso(const Actor& boss);

// Steps 8 to 10 of a living boss's call: launches, the arm angle with its sweep volleys, and
// the lock-on volleys.
void LaunchAttacks(Actor& boss);
void TurnArms(Actor& boss, const ThumbTips& tips);
void FireLockOnVolley(const Actor& boss, const ThumbTips& tips);
