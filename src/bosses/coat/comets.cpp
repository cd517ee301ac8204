/*
 * Carries out the boss's charge attack, from the gathering light to the comets and their trails.
 * For 60 frames a gatherer rides along with the boss and sends motes by turns to the points at his
 * two hands. Then it lowers BossFlags, spawns a comet at the left hand and itself turns into the
 * one at the right. Each comet first swings away from the player, homes in for nine frames and
 * then flies on unguided until it leaves the playfield. On its way it drops trail pieces that stay
 * where they lie and shrink.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/coat/coat.h"
#include "bosses/coat/parts.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(ChargeGather);
NAME_BEHAVIOR(GatherMote);
NAME_BEHAVIOR(ChargeComet);
NAME_BEHAVIOR(CometTrail);

namespace {

// What the gatherer keeps in the shared record's generic fields.
struct GatherFields {
  std::uint8_t& framesLeft;  // phase
  explicit GatherFields(Bullet& b) : framesLeft(b.phase) {}
};

// What a mote keeps there.
struct MoteFields {
  std::uint16_t& angle;  // counter0: around its point, whole degrees
  std::uint16_t& life;   // counter1
  explicit MoteFields(Actor& a) : angle(a.counter0), life(a.counter1) {}
};

// What a comet keeps there.
struct CometFields {
  std::uint8_t& age;             // phase
  std::uint16_t& lightsHands;    // counter0: 1 for the gatherer's own comet
  explicit CometFields(Bullet& b) : age(b.phase), lightsHands(b.counter0) {}
};

struct TrailFields {
  std::uint8_t& width;  // phase
  explicit TrailFields(Bullet& b) : width(b.phase) {}
};

constexpr int GatherFrames = 60;
constexpr int MoteRadius = 48;
// Must be even: life falls by 2 per call and the mote is freed only at exactly 0. An odd start
// would step from 1 past 0 and wrap to 65535.
constexpr int MoteLife = 34;
constexpr int LeftPointX = -74;
constexpr int RightPointX = 35;
constexpr int RightPointY = 35;
constexpr int HomingFrames = 9;
constexpr int TopSpeed = 40;
constexpr int CometMargin = 40;
constexpr int LastAge = 200;
constexpr int TrailWidth = 20;
constexpr int GlowSheet = 16;

// Gatherers and motes move up and down with the boss's body; once he has died they stay put.
int BossLift() {
  const Actor* boss = LivingCoatBoss();
  return boss != nullptr ? boss->vx / 2 : 0;
}

void SendMote(const Bullet& gather) {
  Actor* mote = SpawnActor(GatherMote);
  if (mote == nullptr) return;
  int a = Random() & 127;
  // The sum of three draws runs from 0 to 381 and gathers around 190, so most motes come from the
  // left of their point.
  a += Random() & 127;
  a += Random() & 127;
  MoteFields(*mote).angle = static_cast<std::uint16_t>(a);
  const double r = a * DegToRad;
  // vx and vy only carry the starting offset here; GatherMote overwrites them before it moves.
  mote->vx = TruncToInt(std::cos(r) * MoteRadius);
  mote->vy = TruncToInt(std::sin(r) * MoteRadius);
  // The countdown's parity picks the hand: 60 is even, so the first mote goes to the right one.
  if (gather.phase & 1) {
    mote->x = gather.x + mote->vx + LeftPointX;
    mote->y = gather.y + mote->vy;
  } else {
    mote->x = gather.x + mote->vx + RightPointX;
    mote->y = gather.y + mote->vy + RightPointY;
  }
}

int RandomReleaseSpeed() {
  if (Random() & 1) return 2 + (Random() & 1);
  return -2 - (Random() & 1);
}

void Steer(Bullet& b, int age) {
  if (age == 0) {
    // With the set-up speed of 8 this gives 9, while vy of 4 stays as it is because 4 / 6 is 0.
    b.vx += b.vx / 6;
    b.vy -= b.vy / 6;
    return;
  }
  if (age <= HomingFrames) {
    const Spot player = PlayerSpot();
    // The limit is tested before the step, so the speed can pass it: with the player always to the
    // right, vx goes from -9 by eights to 39 and ends at 47.
    if (player.x > b.x && b.vx < TopSpeed) b.vx += 8;
    if (player.x < b.x && b.vx > -TopSpeed) b.vx -= 8;
    if (player.y - 20 > b.y && b.vy < TopSpeed) b.vy += 8;
    if (player.y - 20 < b.y && b.vy > -TopSpeed) b.vy -= 8;
    return;
  }
  // A comet without any speed would hang in place for good, since scaling 0 leaves 0; the release
  // speed is 2 or 3 either way, never 0.
  if (b.vx == 0 && b.vy == 0) {
    b.vx = RandomReleaseSpeed();
    b.vy = RandomReleaseSpeed();
  }
  // Clamping before scaling caps each part at 56. Because of the truncation a part of 2 stays 2,
  // while 3 grows to 4, 5, 7 and so on.
  b.vx = TruncToInt(std::clamp(b.vx, -TopSpeed, TopSpeed) * 1.4);
  b.vy = TruncToInt(std::clamp(b.vy, -TopSpeed, TopSpeed) * 1.4);
}

// The light in both of the boss's hands, drawn from the gatherer's own comet. Without a living
// boss there are no hands to light.
void HandGlow() {
  const Actor* boss = LivingCoatBoss();
  if (boss == nullptr) return;
  const int lift = boss->vx / 2;
  gdi::BitBlt(BackBuffer, boss->x - 102, boss->y + lift - 32, 64, 64, SpriteSheet[GlowSheet], 0, 0,
              gdi::SrcPaint);
  gdi::BitBlt(BackBuffer, boss->x - 2, boss->y + lift + 3, 64, 64, SpriteSheet[GlowSheet], 0, 0,
              gdi::SrcPaint);
}

}  // namespace

void ChargeGather(Bullet& b) {
  GatherFields f(b);
  if (FirstCall(b)) {
    f.framesLeft = GatherFrames;
  }
  b.y += BossLift();
  SendMote(b);
  f.framesLeft = static_cast<std::uint8_t>(f.framesLeft - 1);
  if (f.framesLeft != 0) return;

  BossFlags = 0;
  // Must come before b moves to the right hand, as the left point is measured from the same
  // origin. If the pool is full, only this comet is missing.
  SpawnAt(ChargeComet, b.x + LeftPointX, b.y);
  b.x += RightPointX;
  b.y += RightPointY;
  b.counter0 = 1;
  // Makes FirstCall succeed once more, so that ChargeComet sets up its box, damage, age and speed
  // in this reused record.
  b.status = static_cast<std::uint8_t>(b.status & ~Initialized);
  b.behavior = ChargeComet;
}

void GatherMote(Actor& a) {
  MoteFields f(a);
  if (FirstCall(a)) {
    f.life = MoteLife;
  }
  a.y += BossLift();
  {
    const gdi::ColorRef colour = (f.life & 2) ? gdi::Rgb(150, 250, 250) : gdi::Rgb(50, 200, 200);
    // The line has no length, so the pen leaves a dot of its own width, 8 pixels at first and
    // shrinking with life.
    const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, f.life / 4, colour));
    gdi::MoveToEx(BackBuffer, a.x, a.y, nullptr);
    gdi::LineTo(BackBuffer, a.x, a.y);
  }
  // The steps shrink from 6 to 0 and add up to 54 over the 17 calls, enough to cover the 48 pixels
  // to the point.
  const int d = f.life / 5;
  const double r = f.angle * DegToRad;
  a.vx = -TruncToInt(d * std::cos(r));
  a.vy = -TruncToInt(d * std::sin(r));
  a.x += a.vx;
  a.y += a.vy;
  f.life = static_cast<std::uint16_t>(f.life - 2);
  if (f.life == 0) ClearActor(a);
}

void ChargeComet(Bullet& b) {
  CometFields f(b);
  if (FirstCall(b)) {
    b.halfWidth = 20;
    b.halfHeight = 20;
    b.damage = 1;
    f.age = 0;
    const Spot player = PlayerSpot();
    // The comet starts away from the player on both axes, so it swings out before Steer turns it
    // round.
    if (player.x > b.x) b.vx = -8;
    if (player.x < b.x) b.vx = 8;
    if (player.y > b.y) b.vy = -4;
    if (player.y < b.y) b.vy = 4;
    b.attrs = static_cast<std::uint8_t>(b.attrs | DrainHazard);
  }
  // Must run before Steer: vx and vy still hold last frame's step, so the piece reaches back to
  // the comet's previous position and the trail has no gaps.
  if (Bullet* piece = SpawnAt(CometTrail, b.x, b.y)) {
    piece->vx = b.vx;
    piece->vy = b.vy;
  }
  Steer(b, f.age);
  // While it homes, a comet may leave the playfield and come back; only later does leaving free
  // it.
  if (f.age > HomingFrames && OutsidePlayfield(b.x, b.y, CometMargin)) {
    ClearBullet(b);
    return;
  }
  // Stopping at 200 keeps the 8-bit age from wrapping to 0, which would start the homing again.
  if (f.age < LastAge) f.age = static_cast<std::uint8_t>(f.age + 1);
  if (f.lightsHands != 0 && Alternating(f.age & 1, true)) HandGlow();
  b.x += b.vx;
  b.y += b.vy;
}

void CometTrail(Bullet& b) {
  TrailFields f(b);
  if (FirstCall(b)) {
    b.damage = 1;
    b.attrs = static_cast<std::uint8_t>(b.attrs | DrainHazard);
    f.width = TrailWidth;
  }
  const int w = f.width;
  // The box is wider than the stroke: at width 20 it reaches 30 pixels each way.
  b.halfWidth = TruncToInt(1.5 * w);
  b.halfHeight = b.halfWidth;
  // Runs from 240 at width 20 down to 88 at width 1; a width above 21 would push it past 255, the
  // top of a colour channel.
  const int d = 8 * w + 80;
  const gdi::ColorRef colour = gdi::GetDeviceCaps(DisplayInfo, gdi::BitsPixel) < 16
                                   ? gdi::Rgb(d, d, d)
                                   : gdi::Rgb(TruncToInt(d * 0.5555555555555556), d, d);
  {
    const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, w, colour));
    gdi::MoveToEx(BackBuffer, b.x, b.y, nullptr);
    gdi::LineTo(BackBuffer, b.x - b.vx, b.y - b.vy);
  }
  f.width = static_cast<std::uint8_t>(f.width - 1);
  if (f.width == 0) ClearBullet(b);
}
