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

// What the torso keeps in the shared record's generic fields.
struct TorsoFields {
  std::uint16_t& armAngle;    // counter0: the left arm's angle in degrees; the right one mirrors it
  std::uint16_t& driftTime;   // counter1: frames since the last change of drift
  std::uint16_t& dyingTime;   // param: frames left while dying
  explicit TorsoFields(Actor& a) : armAngle(a.counter0), driftTime(a.counter1), dyingTime(a.param) {}
};

// The thumb tips of the two arms as drawn; the attacks fire from them.
struct ThumbTips {
  gdi::Point left;
  gdi::Point right;
};

// Torso, both arms and (while an attack is under way) the hand glows, at the record's
// position and arm angle.
ThumbTips DrawTorso(Actor& boss);

// What a living boss does after it has drawn itself and taken its hits, in this order: launches,
// the arm angle with its sweep volleys, and the lock-on volleys.
void LaunchAttacks(Actor& boss);
void TurnArms(Actor& boss, const ThumbTips& tips);
void FireLockOnVolley(const Actor& boss, const ThumbTips& tips);
