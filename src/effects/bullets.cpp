#include "effects/bullets.h"

#include <cmath>
#include <cstdlib>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"

namespace {

struct HazardLook {
  int size;       // frame width and height
  int sourceY;    // row in sprite sheet 8
  int steps;      // moves per frame
};

void HazardBullet(Bullet& b, const HazardLook& look) {
  if (!(b.status & Initialized)) {
    b.attrs |= ShotHazard;
    b.damage = 1;
    b.halfWidth = 8;
    b.halfHeight = 8;
    b.phase = static_cast<std::uint8_t>(Random() & 7);  // a volley's orbs do not pulse in step
    b.status |= Initialized;
  }
  int column = 0;
  if (b.phase < 2) {
    column = 0;
  } else if (b.phase < 4) {
    column = 1;
  } else if (b.phase < 6) {
    column = 2;
  } else if (b.phase < 8) {
    column = 3;
  } else {
    b.phase = 0;
  }
  const int half = look.size / 2;
  gdi::BitBlt(BackBuffer, b.x - half, b.y - half, look.size, look.size, SpriteSheet[8],
              column * look.size, look.sourceY, gdi::SrcPaint);
  for (int i = 0; i < look.steps; ++i) {
    b.x += b.vx;
    b.y += b.vy;
  }
  b.phase = static_cast<std::uint8_t>(b.phase + 1);

  const int halfW = PlayfieldWidth / 2;
  const int halfH = PlayfieldHeight / 2;
  if (b.x > PlayfieldCenterX + halfW + 10 || b.x < PlayfieldCenterX - halfW - 10 ||
      b.y > PlayfieldCenterY + halfH + 10 || b.y < PlayfieldCenterY - halfH - 10) {
    ClearBullet(b);
  }
}

int SparkColumn(int n) {
  if (n < 2) return 0;
  if (n < 4) return 24;
  if (n < 5) return 48;
  if (n < 6) return 72;
  if (n < 8) return 96;
  if (n < 10) return 120;
  return 144;
}

}  // namespace

void OrbShot(Bullet& b) { HazardBullet(b, {16, 64, 2}); }
NAME_BEHAVIOR(OrbShot);

void PelletShot(Bullet& b) { HazardBullet(b, {8, 80, 1}); }
NAME_BEHAVIOR(PelletShot);

void SparkShot(Bullet& b) {
  if (b.phase != 0) {
    b.phase = static_cast<std::uint8_t>(b.phase - 1);
    return;
  }
  if (!(b.status & Initialized)) {
    const int degrees = trunc_i(std::atan2(static_cast<double>(b.vy), static_cast<double>(b.vx)) * RadToDeg);
    const int speed = std::abs(b.vx) + std::abs(b.vy);
    b.vx = trunc_i(speed * std::cos(degrees * DegToRad));
    b.vy = trunc_i(speed * std::sin(degrees * DegToRad));
    b.vx += RandomSignedStep(1);
    b.vy += RandomSignedStep(1);
    b.status |= Initialized;
  }
  // The frame count lives in the byte that hazard bullets use for their damage.
  b.damage = static_cast<std::int8_t>(b.damage + 1);
  const int n = b.damage;
  gdi::BitBlt(BackBuffer, b.x - 12, b.y - 12, 24, 24, SpriteSheet[7], SparkColumn(n), 24,
              gdi::SrcPaint);
  if (n >= 12) {
    ClearBullet(b);
    return;
  }
  b.vx = trunc_i(b.vx * 1.1);
  b.vy = trunc_i(b.vy * 1.1);
  b.x += b.vx / 2;
  b.y += b.vy / 2;
}
NAME_BEHAVIOR(SparkShot);
