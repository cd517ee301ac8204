// What every behaviour shares: the random-number generator, the overlap test, the two small
// tables, the game-wide words and the angle helpers.
#pragma once

#include <cstdint>
#include <limits>

#include "actors/records.h"

extern std::uint32_t RandomState;
extern std::int32_t Score;
extern std::int16_t ShotGauge;
extern std::int16_t ShotGaugeRemainder;
extern std::int16_t ChainLevel;
extern std::int16_t ChainTimer;
extern std::int16_t BossRound;
extern std::int16_t BossAbsentFrames;
extern std::int16_t BossEntered;
extern std::int16_t BossScratchA;
extern std::int16_t BossScratchB;
extern std::uint16_t BossFlags;
// Flipped at the end of every frame; behaviours that act on every other frame test it.
extern std::uint8_t FrameParity;

extern const int BobTable[20];
extern const int JitterTable[16];

void SeedRandom(std::uint32_t seed);
int Random();  // 0..32767

// A random signed step of size 0..mask: the sign is drawn first, then the size.
int RandomSignedStep(int mask);

// The part of a record that the overlap test reads. Records of all pools lay these out alike.
struct Box {
  std::uint8_t status;
  std::int32_t x, y, halfWidth, halfHeight;
};
inline Box BoxOf(const Actor& a) { return {a.status, a.x, a.y, a.halfWidth, a.halfHeight}; }
inline Box BoxOf(const Bullet& b) { return {b.status, b.x, b.y, b.halfWidth, b.halfHeight}; }

bool Overlaps(const Box& a, const Box& b);
template <typename A, typename B>
bool Overlaps(const A& a, const B& b) {
  return Overlaps(BoxOf(a), BoxOf(b));
}

void AddShotGauge(std::uint8_t tenths);

// Every game-wide word back to its program-start value (random state 1, the rest 0).
void ResetSharedState();

// Degrees to radians and back. The two factors are deliberately not exact inverses.
constexpr double DegToRad = 0.017453277777777776;
constexpr double RadToDeg = 57.324840764331206;

// Truncation toward zero of a real product that becomes a pixel or a speed. A value outside int's
// range (or NaN) gives INT_MIN, as the x86 conversion instruction does; a plain cast would leave it
// undefined, and the optimiser folds constant cases to other values than the run-time ones.
inline int TruncToInt(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
  return std::numeric_limits<int>::min();
}

// Whole-degree heading from P toward Q: trunc(atan2(P.y - Q.y, P.x - Q.x) * RadToDeg) + 180.
int HeadingToward(int px, int py, int qx, int qy);
