#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/trio/trio.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "effects/bullets.h"
#include "player/angel.h"
#include "display/gentle.h"

NAME_BEHAVIOR(HomingDart);
NAME_BEHAVIOR(FlamePillar);

namespace {

// What the dart keeps in the shared record's generic fields.
struct DartFields {
  std::uint16_t& heading;       // counter0: whole degrees, a signed value in 16 bits
  std::uint16_t& age;           // counter1: frames flown
  std::uint16_t& straightLeft;  // counter2: frames of straight flight left
  explicit DartFields(Actor& a) : heading(a.counter0), age(a.counter1), straightLeft(a.counter2) {}
};

// What the pillar keeps in the shared record's generic fields.
struct PillarFields {
  std::uint16_t& framesDrawn;  // counter0
  double& stretchX;            // scaleX
  double& stretchY;            // scaleY
  explicit PillarFields(Actor& a)
      : framesDrawn(a.counter0), stretchX(a.scaleX), stretchY(a.scaleY) {}
};

constexpr int DartStraightFrames = 8;
constexpr int DartHomingAge = 150;
constexpr int DartTopSpeed = 16;
constexpr int DartDamage = 2;
constexpr int DartMargin = 10;
constexpr int PillarSheet = 9;
constexpr int PillarDamage = 5;
constexpr int PillarFrames = 11;

struct Corner {
  int degrees;  // from the heading
  int radius;
};
// The two corners of radius 12 lie 10 degrees either side of the direction of flight.
constexpr Corner DartShape[6] = {{45, 8}, {135, 8}, {225, 8}, {260, 12}, {-80, 12}, {-45, 8}};

void DrawDart(const Actor& a, int heading) {
  const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 1, gdi::Rgb(250, 250, 250)));
  const ScopedObject brush(BackBuffer, gdi::CreateSolidBrush(gdi::Rgb(250, 250, 250)));
  gdi::Point points[6];
  for (int i = 0; i < 6; ++i) {
    const double psi = (heading + DartShape[i].degrees) * DegToRad;
    points[i].x = a.x + TruncToInt(DartShape[i].radius * std::cos(psi));
    points[i].y = a.y + TruncToInt(DartShape[i].radius * std::sin(psi));
  }
  gdi::Polygon(BackBuffer, points, 6);
}

void Home(Actor& a) {
  const Actor* player = FindActor(PlayerAngel);
  if (player == nullptr) return;
  // It aims 20 pixels above the player's centre.
  const int aimY = player->y - 20;
  if (player->x > a.x && a.vx < DartTopSpeed) a.vx += 1;
  if (player->x < a.x && a.vx > -DartTopSpeed) a.vx -= 1;
  if (aimY > a.y && a.vy < DartTopSpeed) a.vy += 1;
  if (aimY < a.y && a.vy > -DartTopSpeed) a.vy -= 1;
}

// A leaving dart cannot linger: a slow speed on either axis is pushed to at least 4.
int Hurry(int v) {
  if (v >= 0 && v <= 3) return v + 4;
  if (v >= -3 && v <= -1) return v - 4;
  return v;
}

}  // namespace

void HomingDart(Actor& a) {
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  DartFields f(a);
  if (FirstCall(a)) {
    f.straightLeft = DartStraightFrames;
    a.halfWidth = 20;
    a.halfHeight = 20;
    a.tag = DartDamage;
    a.attrs = static_cast<std::uint8_t>(a.attrs | ShotHazardOnce);
  }
  // Straight up is 0. The field holds the signed heading's 16-bit pattern, so it is read back as
  // signed: read unsigned, a negative heading would come out 65536 mod 360 = 16 degrees off.
  const int h =
      TruncToInt(std::atan2(static_cast<double>(a.vy), static_cast<double>(a.vx)) * RadToDeg) + 90;
  f.heading = static_cast<std::uint16_t>(h);
  DrawDart(a, static_cast<std::int16_t>(f.heading));

  if (f.age & 2) {
    if (Bullet* spark = SpawnAt(SparkShot, a.x, a.y)) {
      spark->vx = -a.vx;
      spark->vy = -a.vy;
    }
  }

  if (f.straightLeft != 0) {
    f.straightLeft = static_cast<std::uint16_t>(f.straightLeft - 1);
  } else if (f.age < DartHomingAge) {
    Home(a);
  } else {
    a.vx = Hurry(a.vx);
    a.vy = Hurry(a.vy);
    if (OutsidePlayfield(a.x, a.y, DartMargin)) {
      ClearActor(a);
      return;
    }
  }
  f.age = static_cast<std::uint16_t>(f.age + 1);
  a.x += a.vx;
  a.y += a.vy;
}

void FlamePillar(Actor& a) {
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  PillarFields f(a);
  if (FirstCall(a)) {
    f.stretchX = 3.0;
    f.stretchY = 2.0;
    a.tag = PillarDamage;
    a.attrs = static_cast<std::uint8_t>(a.attrs | ShotHazard);
  }
  a.halfWidth = a.halfHeight = TruncToInt(10 * f.stretchY);
  if (f.framesDrawn >= PillarFrames) {
    ClearActor(a);
    return;
  }
  f.framesDrawn = static_cast<std::uint16_t>(f.framesDrawn + 1);
  const int n = f.framesDrawn;
  // The flame stands on (x, y + 20) and rises from it; two pictures alternate.
  const int picture = Alternating(n & 1, SlowBeat()) ? 114 : 130;
  gdi::StretchBlt(BackBuffer, TruncToInt(a.x - 8 * f.stretchX),
                  TruncToInt(a.y - 38 * f.stretchY) + 20, TruncToInt(16 * f.stretchX),
                  TruncToInt(38 * f.stretchY), SpriteSheet[PillarSheet], picture, 0, 16, 38,
                  gdi::SrcPaint);
  if (n < 3) {
    f.stretchX *= 1.25;
    f.stretchY *= 1.5;
  } else {
    f.stretchX -= 0.5;
    f.stretchY -= 0.5;
  }
}
