#include "player/angel.h"

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/effects.h"
#include "player/hud.h"
#include "player/shots.h"

namespace {

constexpr int FrameWidth = 96;
constexpr int FrameHeight = 72;

// Wing-beat frame for animation counter c; a held angel (f = 4) runs the cycle four times as fast.
int WingFrame(Actor& a, int f) {
  a.counter2 = static_cast<std::uint16_t>(a.counter2 + 1);
  const int c = a.counter2;
  if (c < 8 / f) return 0;
  if (c < 10 / f) return 1;
  if (c < 12 / f) return 2;
  if (c < 14 / f) return 3;
  if (c < 16 / f) return 4;
  if (c < 18 / f) return 5;
  if (c < 20 / f) return 6;
  a.counter2 = 0;
  return 0;
}

void DrawAngel(Actor& a, int f) {
  const int k = WingFrame(a, f);
  gdi::Dc sheet = SpriteSheet[0];
  const int top = a.y - 36;
  if (a.vx >= 4) {
    // Moving right: the side-turned frame mirrored by a negative destination width.
    const int sx = FrameWidth * (7 + k);
    gdi::StretchBlt(BackBuffer, a.x + 50, top, -FrameWidth, FrameHeight, sheet, sx, FrameHeight,
                    FrameWidth, FrameHeight, gdi::SrcAnd);
    gdi::StretchBlt(BackBuffer, a.x + 50, top, -FrameWidth, FrameHeight, sheet, sx, 0, FrameWidth,
                    FrameHeight, gdi::SrcPaint);
    return;
  }
  const bool facing = a.vx >= -3;  // else moving left: the side-turned frame as it is
  const int sx = FrameWidth * (facing ? k : 7 + k);
  const int left = a.x - (facing ? 48 : 50);
  gdi::BitBlt(BackBuffer, left, top, FrameWidth, FrameHeight, sheet, sx, FrameHeight, gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, left, top, FrameWidth, FrameHeight, sheet, sx, 0, gdi::SrcPaint);
}

// Subtracted in the life's own 16 bits before the floor is applied, so that a wrap past the top of
// the range (a negative damage at a huge life) also ends at 0 rather than negative.
void LoseLife(Actor& a, int loss) {
  const auto hp = static_cast<std::int16_t>(a.hp - loss);
  a.hp = hp < 0 ? std::int16_t{0} : hp;
}

// A hit that makes the angel blink: nothing else can hurt it until phase has run down.
void Wound(Actor& a, int loss, int invulnerability) {
  LoseLife(a, loss);
  a.phase = static_cast<std::uint8_t>(invulnerability);
  a.status |= Intangible;
}

void SpawnAt(ActorBehavior behavior, int x, int y, int phase) {
  if (Actor* e = SpawnActor(behavior)) {
    e->x = x;
    e->y = y;
    e->phase = static_cast<std::uint8_t>(phase);
  }
}

// The three points around the player where hit effects appear, with their start delays.
void SpawnAroundPlayer(const Actor& a, ActorBehavior behavior, const int (&delays)[3]) {
  SpawnAt(behavior, a.x, a.y - 20, delays[0]);
  SpawnAt(behavior, a.x - 20, a.y - 40, delays[1]);
  SpawnAt(behavior, a.x - 10, a.y, delays[2]);
}

void SpawnHitDebrisNear(const Actor& a) {
  const int dx = 2 * BobTable[Random() & 15];
  const int dy = 2 * BobTable[Random() & 15];
  SpawnAt(HitDebris, a.x + dx, a.y + dy, 0);
}

void Drain(Actor& a) {
  LoseLife(a, 1);
  ChainLevel = 0;
  ChainTimer = 0;
  SpawnAt(DrainSpark, a.x, a.y, 0);
  SpawnAt(DrainSpark, a.x, a.y, 0);
}

constexpr int GlowDelays[3] = {0, 2, 4};
constexpr int DebrisDelays[3] = {0, 3, 6};

// Applies the hazard row of the first bit the record carries, in the table's order, when it
// overlaps the player; true when it did.
bool TakeActorHit(Actor& a, Actor& other) {
  const int bits = other.attrs & (ContactHazard | ShotHazard | ShotHazardOnce | DrainHazard);
  if (bits == 0 || !Overlaps(a, other)) return false;
  if (bits & ContactHazard) {
    Wound(a, 4, 20);
    SpawnAroundPlayer(a, HitGlow, GlowDelays);
    SpawnAroundPlayer(a, HitDebris, DebrisDelays);
  } else if (bits & ShotHazard) {
    Wound(a, other.tag, 20);
    SpawnAroundPlayer(a, HitDebris, DebrisDelays);
  } else if (bits & ShotHazardOnce) {
    Wound(a, other.tag, 2);
    SpawnAt(FlareSmall, other.x, other.y, 0);
    SpawnAroundPlayer(a, HitDebris, DebrisDelays);
    ClearActor(other);
  } else {
    Drain(a);
  }
  return true;
}

bool TakeBulletHit(Actor& a, Bullet& other) {
  const int bits = other.attrs & (ShotHazard | ShotHazardOnce | DrainHazard);
  if (bits == 0 || !Overlaps(a, other)) return false;
  if (bits & ShotHazard) {
    Wound(a, other.damage, other.damage);
    SpawnHitDebrisNear(a);
  } else if (bits & ShotHazardOnce) {
    Wound(a, other.damage, 2);
    SpawnHitDebrisNear(a);
    ClearBullet(other);
  } else {
    Drain(a);
  }
  return true;
}

void TestHazards(Actor& a) {
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  a.status = static_cast<std::uint8_t>(a.status & ~Intangible);
  for (Actor& other : ActorPool) {
    if (TakeActorHit(a, other)) break;
  }
  for (Bullet& other : BulletPool) {
    if (TakeBulletHit(a, other)) break;
  }
}

void ChargeAndFire(Actor& a) {
  const int c = a.tag;
  if (c != 0) {
    if (c < ShotGauge) a.tag = static_cast<std::int8_t>(c + 1);
    if ((Random() & 15) == 15) {
      if (Actor* shot = SpawnActor(ChargedShot)) {
        shot->x = a.x;
        shot->y = a.y - 45;
        shot->vy = -10;
        shot->vx = a.vx / 2;
        shot->scaleX = shot->scaleY = (a.tag / 40) + 0.5;
        shot->tag = a.tag;
        a.tag = 0;
      }
    }
  } else if ((Random() & 7) == 3) {
    a.tag = 1;
  }
}

}  // namespace

void PlayerAngel(Actor& a) {
  const bool held = a.status & Held;
  const int f = held ? 4 : 1;
  if (!held) a.y += BobTable[a.counter0];
  // While phase is odd the angel blinks out.
  if (!(a.phase & 1)) DrawAngel(a, f);

  if (!held) {
    a.y -= BobTable[a.counter0];
    a.counter0 = static_cast<std::uint16_t>(a.counter0 + 1);
    if (a.counter0 > 19) a.counter0 = 0;

    const int left = PlayfieldCenterX - PlayfieldWidth / 2;
    const int right = PlayfieldCenterX + PlayfieldWidth / 2;
    const int top = PlayfieldCenterY - PlayfieldHeight / 2;
    const int bottom = PlayfieldCenterY + PlayfieldHeight / 2;
    if ((a.vx > 0 && right > a.x + 45) || (a.vx < 0 && left < a.x - 45)) a.x += a.vx;
    if ((a.vy > 0 && bottom > a.y + 35) || (a.vy < 0 && top < a.y - 100)) a.y += a.vy;

    if (a.counter1 > 10) {
      a.vx = RandomSignedStep(7);
      a.vy = RandomSignedStep(7);
      a.counter1 = 0;
    }
    a.counter1 = static_cast<std::uint16_t>(a.counter1 + 1);

    TestHazards(a);
  }

  ChargeAndFire(a);
  if ((Random() & 31) == 31) SpawnAt(HomingShot, a.x, a.y - 20, 0);
  DrawPlayerHud(a);
}
NAME_BEHAVIOR(PlayerAngel);
