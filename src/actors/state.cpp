/*
 * Holds the words that behaviours share between frames, along with the generator, box test, gauge
 * and heading helpers that work on them. Random advances one shared state, so adding, dropping or
 * reordering a draw changes what later callers get.
 */
#include "actors/state.h"

#include <cmath>

std::uint32_t RandomState = 1;
std::int32_t Score;
std::int16_t ShotGauge;
std::int16_t ShotGaugeRemainder;
std::int16_t ChainLevel;
std::int16_t ChainTimer;
std::int16_t BossRound;
std::int16_t BossAbsentFrames;
std::int16_t BossEntered;
std::int16_t BossScratchA;
std::int16_t BossScratchB;
std::uint16_t BossFlags;
std::uint8_t FrameParity;

const int BobTable[20] = {0, 3, 5, 6, 7, 8, 7, 6, 5, 3, 0, -3, -5, -6, -7, -8, -7, -6, -5, -3};
const int JitterTable[16] = {0, 3, 5, 6, 7, 8, 7, 6, 5, 3, 0, -3, -5, -6, -7, -8};

void SeedRandom(std::uint32_t seed) { RandomState = seed; }

int Random() {
  RandomState = RandomState * 214013u + 2531011u;
  return static_cast<int>((RandomState >> 16) & 32767u);
}

int RandomSignedStep(int mask) {
  if (Random() & 1) return Random() & mask;
  return -(Random() & mask);
}

bool Overlaps(const Box& a, const Box& b) {
  if ((a.status | b.status) & Intangible) return false;
  // 64-bit sums: a stray coordinate must not overflow into a false hit.
  const std::int64_t ax = a.x, ay = a.y, aw = a.halfWidth, ah = a.halfHeight;
  const std::int64_t bx = b.x, by = b.y, bw = b.halfWidth, bh = b.halfHeight;
  // The comparisons are strict, so boxes that merely touch along an edge do not overlap.
  return ax + aw > bx - bw && bx + bw > ax - aw && by + bh > ay - ah && by - bh < ay + ah;
}

// With a remainder of 7, adding 70 gives 77: the gauge rises by 7 and 7 tenths carry over.
void AddShotGauge(std::uint8_t tenths) {
  ShotGaugeRemainder = static_cast<std::int16_t>(ShotGaugeRemainder + tenths);
  if (ShotGaugeRemainder >= 10) {
    ShotGauge = static_cast<std::int16_t>(ShotGauge + ShotGaugeRemainder / 10);
    ShotGaugeRemainder = static_cast<std::int16_t>(ShotGaugeRemainder % 10);
    if (ShotGauge > 100) ShotGauge = 100;
  }
}

void ResetSharedState() {
  RandomState = 1;
  Score = 0;
  ShotGauge = ShotGaugeRemainder = ChainLevel = ChainTimer = 0;
  BossRound = BossAbsentFrames = BossEntered = BossScratchA = BossScratchB = 0;
  BossFlags = 0;
  FrameParity = 0;
}

int HeadingToward(int px, int py, int qx, int qy) {
  // Differences taken in double: exact for every pair of ints, and no int overflow.
  const double dy = static_cast<double>(py) - qy;
  const double dx = static_cast<double>(px) - qx;
  // The difference points from Q to P, and the half turn reverses it. From (0,0) to (10,0), atan2
  // gives pi, which truncates to 180, so the result is 360 and not 0.
  return TruncToInt(std::atan2(dy, dx) * RadToDeg) + 180;
}
