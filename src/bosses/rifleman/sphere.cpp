// The face sphere that one volley in four launches, the seekers it bursts into, and their trails.
#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/rifleman/rifleman.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "effects/effects.h"
#include "player/angel.h"

NAME_BEHAVIOR(FaceSphere);
NAME_BEHAVIOR(SphereSeeker);
NAME_BEHAVIOR(SeekerTrail);

namespace {

// What the sphere keeps in the shared record's generic fields.
struct SphereFields {
  std::uint8_t& dashDirection;  // phase: DashLeft, DashRight, DashUp or DashDown
  std::uint16_t& life;          // counter2
  std::uint16_t& dashLeft;      // param: frames left in the current dash
  explicit SphereFields(Actor& a) : dashDirection(a.phase), life(a.counter2), dashLeft(a.param) {}
};

// What a seeker keeps.
struct SeekerFields {
  std::uint8_t& age;  // phase
  explicit SeekerFields(Bullet& b) : age(b.phase) {}
};

// What a trail dot keeps.
struct TrailFields {
  std::uint8_t& diameter;  // phase
  explicit TrailFields(Bullet& b) : diameter(b.phase) {}
};

constexpr int FaceSheet = 13;
constexpr int FaceSize = 60;
constexpr std::uint8_t DashLeft = 0;
constexpr std::uint8_t DashRight = 1;
constexpr std::uint8_t DashUp = 2;
constexpr std::uint8_t DashDown = 3;
constexpr int DashSpeed = 22;  // half-pixels per frame
constexpr std::uint16_t DashFrames = 10;
constexpr std::uint16_t SphereLife = 200;
constexpr std::uint16_t FadeBelow = 30;
constexpr int BurstPoints = 1000;
constexpr std::uint8_t BurstGauge = 1;  // tenths
constexpr int SeekerCount = 8;
constexpr int SeekerLaunchSpeed = 10;
constexpr int SeekerLaunchFrames = 6;
constexpr int SeekerLife = 60;
constexpr int SeekerTopSpeed = 16;
constexpr int Yellow = 183;
constexpr int PaleYellow = 197;

// The face looks toward the player once it is more than 20 pixels off to either side.
int FaceColumn(const Actor& s) {
  const Actor* player = FindActor(PlayerAngel);
  if (player == nullptr) return 0;
  if (player->x < s.x - 20) return 60;
  if (player->x > s.x + 20) return 120;
  return 0;
}

void DrawSphere(const Actor& s) {
  const int w = TruncToInt(FaceSize * s.scaleX);
  const int h = TruncToInt(FaceSize * s.scaleY);
  const int column = FaceColumn(s);
  const int left = s.x - w / 2;
  const int top = s.y - h / 2;
  gdi::StretchBlt(BackBuffer, left, top, w, h, SpriteSheet[FaceSheet], column, FaceSize, FaceSize,
                  FaceSize, gdi::SrcAnd);
  gdi::StretchBlt(BackBuffer, left, top, w, h, SpriteSheet[FaceSheet], column, 0, FaceSize,
                  FaceSize, gdi::SrcPaint);
}

void StartDash(Actor& s) {
  SphereFields f(s);
  f.dashLeft = DashFrames;
  s.vx = 0;
  s.vy = 0;
  f.dashDirection = static_cast<std::uint8_t>(Random() & 3);
  switch (f.dashDirection) {
    case DashLeft:
      s.vx = -DashSpeed;
      break;
    case DashRight:
      s.vx = DashSpeed;
      break;
    case DashUp:
      s.vy = -DashSpeed;
      break;
    case DashDown:
    default:
      s.vy = DashSpeed;
      break;
  }
}

// Each dash slows by 2 half-pixels a frame, from 20 down to 2.
void EaseDash(Actor& s) {
  switch (SphereFields(s).dashDirection) {
    case DashLeft:
      s.vx += 2;
      break;
    case DashRight:
      s.vx -= 2;
      break;
    case DashUp:
      s.vy += 2;
      break;
    case DashDown:
    default:
      s.vy -= 2;
      break;
  }
}

// Eight seekers fly out at 45-degree steps, the first straight up.
void Burst(const Actor& s) {
  AddShotGauge(BurstGauge);
  KillReward(s.x, s.y, BurstPoints);
  for (int k = 0; k < SeekerCount; ++k) {
    Bullet* seeker = SpawnAt(SphereSeeker, s.x, s.y);
    if (seeker == nullptr) continue;
    const double theta = (45 * k - 90) * DegToRad;
    seeker->vx = TruncToInt(SeekerLaunchSpeed * std::cos(theta));
    seeker->vy = TruncToInt(SeekerLaunchSpeed * std::sin(theta));
  }
}

void Steer(Bullet& b, const Actor& player) {
  const int aimX = player.x;
  const int aimY = player.y - 20;
  if (aimX > b.x && b.vx < SeekerTopSpeed) b.vx += 3;
  if (aimX < b.x && b.vx > -SeekerTopSpeed) b.vx -= 3;
  if (aimY > b.y && b.vy < SeekerTopSpeed) b.vy += 3;
  if (aimY < b.y && b.vy > -SeekerTopSpeed) b.vy -= 3;
}

}  // namespace

void FaceSphere(Actor& s) {
  SphereFields f(s);
  if (FirstCall(s)) {
    s.scaleX = 1.0;
    s.scaleY = 0.2;
    f.life = SphereLife;
    s.halfWidth = 20;
    s.halfHeight = 20;
    s.vx = -DashSpeed;
    f.dashLeft = DashFrames;
    // A damage for a hazard bit the sphere never carries: touching it stays harmless.
    s.tag = 3;
  }

  const bool fading = f.life < FadeBelow;
  if (fading) {
    s.scaleX -= 0.06;
    s.scaleY -= 0.06;
    s.attrs = static_cast<std::uint8_t>(s.attrs & ~ShotHazardOnce);
  } else if (s.scaleY < 1.0) {
    // Nine steps, not eight: 0.2 plus eight tenths stays just below 1.0.
    s.scaleY += 0.1;
  }

  DrawSphere(s);

  f.dashLeft = static_cast<std::uint16_t>(f.dashLeft - 1);
  if (f.dashLeft == 0) StartDash(s);
  EaseDash(s);
  if (!fading) {
    s.x += s.vx / 2;
    s.y += s.vy / 2;
  }

  if (OutsidePlayfield(s.x, s.y, 30)) {
    ClearActor(s);
    return;
  }

  // Only the first shot counts: the sphere is gone after it, and a second shot is not spent.
  const bool shot = !TakePlayerShots(s, [&](Actor&) {
    Burst(s);
    return false;
  });
  if (shot) {
    ClearActor(s);
    return;
  }

  f.life = static_cast<std::uint16_t>(f.life - (f.life >= FadeBelow + 1 ? 1 : 2));
  if (f.life == 0) ClearActor(s);
}

void SphereSeeker(Bullet& b) {
  SeekerFields f(b);
  if (FirstCall(b)) {
    b.halfWidth = 20;
    b.halfHeight = 20;
    b.damage = 1;
    b.attrs = static_cast<std::uint8_t>(b.attrs | ShotHazardOnce);
  }
  SpawnAt(SeekerTrail, b.x, b.y);

  if (f.age < SeekerLaunchFrames) {
    b.vx += b.vx / 6;
    b.vy += b.vy / 6;
  } else if (f.age < SeekerLife) {
    if (const Actor* player = FindActor(PlayerAngel)) Steer(b, *player);
  } else {
    ClearBullet(b);
    return;
  }
  if (f.age < 200) f.age = static_cast<std::uint8_t>(f.age + 1);

  b.x += b.vx;
  b.y += b.vy;
  if (OutsidePlayfield(b.x, b.y, 10)) ClearBullet(b);
}

void SeekerTrail(Bullet& b) {
  TrailFields f(b);
  if (FirstCall(b)) {
    f.diameter = 28;
  }
  {
    const ScopedObject pen(
        BackBuffer, gdi::CreatePen(gdi::PsSolid, f.diameter,
                                   gdi::PaletteIndex((f.diameter & 4) ? PaleYellow : Yellow)));
    gdi::MoveToEx(BackBuffer, b.x, b.y, nullptr);
    gdi::LineTo(BackBuffer, b.x, b.y);
  }
  f.diameter = static_cast<std::uint8_t>(f.diameter - 4);
  if (f.diameter == 0) ClearBullet(b);
}
