// What the three figures of the trio share: the bobbing, the wander step, the hit check, their
// pictures and their aim at the player.
#pragma once

#include <cstdint>

#include "actors/records.h"

// The fields every figure gives the same meaning.
struct FigureFields {
  std::uint16_t& bobIndex;  // counter0: 0..19 into BobTable
  std::uint16_t& stepAge;   // counter1: frames since the wander step last changed
  explicit FigureFields(Actor& a) : bobIndex(a.counter0), stepAge(a.counter1) {}
};

// The bob of the frame is added to y at the start of a call and taken off again at its end, and
// the bob index then steps on; a call that ends early keeps the offset. amplitude is 2 for the
// bound pair, 1 for the freed figures.
void BobDown(Actor& figure, int amplitude);
void BobUp(Actor& figure, int amplitude);
void NextBob(Actor& figure);

// The bound pair's wander: horizontal only.
void WanderStep(Actor& figure);
// The freed figures' wander: both axes.
void FreeWander(Actor& figure);

// Walks the pool's player shots over the figure: each overlapping one costs a hit point and pays
// a flat 460 with its sparks and shards. Returns true, and examines no further shot, as soon as a
// hit brings the figure to its limit.
bool TrioHitCheck(Actor& figure, bool (*atLimit)(const Actor&));

// The pictures, all from sprite sheet 10 at the figure's centre.
void DrawBoundPair(const Actor& figure);
void DrawLeftFigure(const Actor& figure);
void DrawRightFigure(const Actor& figure);

// Degrees from the figure's centre to the player's, untruncated.
double AimAtPlayer(const Actor& figure);
