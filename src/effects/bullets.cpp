#include "effects/bullets.h"

#include <cmath>
#include <cstdlib>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/sparks.h"

namespace {

struct HazardLook {
  int size;       // frame width and height
  int sourceY;    // row in sprite sheet 8
  int steps;      // moves per frame
};

void HazardBullet(Bullet& b, const HazardLook& look) {
  if (FirstCall(b)) {
    b.attrs |= ShotHazard;
    b.damage = 1;
    b.halfWidth = 8;
    b.halfHeight = 8;
    b.phase = static_cast<std::uint8_t>(Random() & 7);  // a volley's orbs do not pulse in step
  }
  // Two frames per column; the ninth step shows the first column again and restarts the pulse.
  int column = 0;
  if (b.phase < 8) {
    column = b.phase / 2;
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
  if (FirstCall(b)) {
    const int degrees = TruncToInt(std::atan2(static_cast<double>(b.vy), static_cast<double>(b.vx)) * RadToDeg);
    const int speed = std::abs(b.vx) + std::abs(b.vy);
    b.vx = TruncToInt(speed * std::cos(degrees * DegToRad));
    b.vy = TruncToInt(speed * std::sin(degrees * DegToRad));
    b.vx += RandomSignedStep(1);
    b.vy += RandomSignedStep(1);
  }
  // The frame count lives in the byte that hazard bullets use for their damage.
  b.damage = static_cast<std::int8_t>(b.damage + 1);
  const int n = b.damage;
  DrawSparkFrame(b.x, b.y, n, 24);
  if (n >= 12) {
    ClearBullet(b);
    return;
  }
  b.vx = TruncToInt(b.vx * 1.1);
  b.vy = TruncToInt(b.vy * 1.1);
  b.x += b.vx / 2;
  b.y += b.vy / 2;
}
NAME_BEHAVIOR(SparkShot);
