// The records of the three pools. Field order, widths and signedness are part of the game's
// behaviour (an unsigned 16-bit angle wraps, a signed byte tag goes negative): keep them as they are.
#pragma once

#include <cstdint>

struct Actor;
struct Bullet;
struct Streak;

using ActorBehavior = void (*)(Actor&);
using BulletBehavior = void (*)(Bullet&);
using StreakBehavior = void (*)(Streak&);

// status bits
constexpr std::uint8_t Initialized = 0x02;
constexpr std::uint8_t Held = 0x04;
constexpr std::uint8_t Intangible = 0x08;

// attrs bits
constexpr std::uint8_t HomingTarget = 0x01;
constexpr std::uint8_t ContactHazard = 0x02;
constexpr std::uint8_t ShotHazard = 0x04;
constexpr std::uint8_t ShotHazardOnce = 0x08;
constexpr std::uint8_t DrainHazard = 0x10;
constexpr std::uint8_t PlayerShot = 0x80;

struct Actor {
  ActorBehavior behavior;
  std::uint8_t status;
  std::uint8_t attrs;
  std::int32_t x;
  std::int32_t y;
  std::int32_t vx;
  std::int32_t vy;
  std::int32_t halfWidth;
  std::int32_t halfHeight;
  std::uint8_t phase;
  std::uint16_t counter0;
  std::uint16_t counter1;
  std::uint16_t counter2;
  std::uint16_t param;
  std::int16_t hp;
  std::int32_t word0;
  std::int32_t word1;
  std::int8_t tag;
  double scaleX;
  double scaleY;
};

struct Bullet {
  BulletBehavior behavior;
  std::uint8_t status;
  std::uint8_t attrs;
  std::int32_t x;
  std::int32_t y;
  std::int32_t vx;
  std::int32_t vy;
  std::int32_t halfWidth;
  std::int32_t halfHeight;
  std::uint8_t phase;
  std::uint16_t counter0;
  std::int8_t damage;
};

struct Streak {
  StreakBehavior behavior;
  std::uint8_t variant;
  std::int32_t x;
  std::int32_t y;
  std::int32_t speed;
  std::uint8_t delay;
};
