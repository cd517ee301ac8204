#include "player/angel.h"

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/effects.h"
#include "player/hud.h"
#include "player/shots.h"
#include "display/gentle.h"

namespace {

constexpr int FrameWidth = 96;
constexpr int FrameHeight = 72;

// What the angel keeps in the shared record's generic fields.
struct AngelFields {
  std::int8_t& charge;        // tag: the shot charge, 0 while not charging
  std::uint8_t& blink;        // phase: frames left in which nothing can hurt it; odd frames hide it
  std::uint16_t& bobStep;     // counter0: index into BobTable
  std::uint16_t& wanderTime;  // counter1: frames since the last change of heading
  std::uint16_t& wingCount;   // counter2: the wing beat's animation counter
  explicit AngelFields(Actor& a)
      : charge(a.tag), blink(a.phase), bobStep(a.counter0), wanderTime(a.counter1),
        wingCount(a.counter2) {}
};

// Wing-beat frame for animation counter c; a held angel (f = 4) runs the cycle four times as fast.
int WingFrame(Actor& a, int f) {
  AngelFields angel(a);
  angel.wingCount = static_cast<std::uint16_t>(angel.wingCount + 1);
  const int c = angel.wingCount;
  if (c < 8 / f) return 0;
  if (c < 10 / f) return 1;
  if (c < 12 / f) return 2;
  if (c < 14 / f) return 3;
  if (c < 16 / f) return 4;
  if (c < 18 / f) return 5;
  if (c < 20 / f) return 6;
  angel.wingCount = 0;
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

// A hit that makes the angel blink: nothing else can hurt it until the blink has run down.
void Wound(Actor& a, int loss, int invulnerability) {
  LoseLife(a, loss);
  AngelFields(a).blink = static_cast<std::uint8_t>(invulnerability);
  a.status |= Intangible;
}

void SpawnDelayed(ActorBehavior behavior, int x, int y, int phase) {
  if (Actor* e = SpawnActor(behavior)) {
    e->x = x;
    e->y = y;
    e->phase = static_cast<std::uint8_t>(phase);
  }
}

// The three points around the player where hit effects appear, with their start delays.
void SpawnAroundPlayer(const Actor& a, ActorBehavior behavior, const int (&delays)[3]) {
  SpawnDelayed(behavior, a.x, a.y - 20, delays[0]);
  SpawnDelayed(behavior, a.x - 20, a.y - 40, delays[1]);
  SpawnDelayed(behavior, a.x - 10, a.y, delays[2]);
}

// The offsets are drawn only once the feather has its slot: without one, the generator must not
// move for it (x first, then y).
void SpawnHitDebrisNear(const Actor& a) {
  Actor* e = SpawnActor(HitDebris);
  if (e == nullptr) return;
  e->x = a.x + 2 * BobTable[Random() & 15];
  e->y = a.y + 2 * BobTable[Random() & 15];
}

void Drain(Actor& a) {
  LoseLife(a, 1);
  ChainLevel = 0;
  ChainTimer = 0;
  SpawnDelayed(DrainSpark, a.x, a.y, 0);
  SpawnDelayed(DrainSpark, a.x, a.y, 0);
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
    SpawnDelayed(FlareSmall, other.x, other.y, 0);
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
  AngelFields angel(a);
  if (angel.blink != 0) {
    angel.blink = static_cast<std::uint8_t>(angel.blink - 1);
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
  AngelFields angel(a);
  const int c = angel.charge;
  if (c != 0) {
    if (c < ShotGauge) angel.charge = static_cast<std::int8_t>(c + 1);
    if ((Random() & 15) == 15) {
      if (Actor* shot = SpawnAt(ChargedShot, a.x, a.y - 45)) {
        shot->vy = -10;
        shot->vx = a.vx / 2;
        shot->scaleX = shot->scaleY = (angel.charge / 40) + 0.5;
        // The shot's tag is its power: each hit it lands takes 10 of it.
        shot->tag = angel.charge;
        angel.charge = 0;
      }
    }
  } else if ((Random() & 7) == 3) {
    angel.charge = 1;
  }
}

}  // namespace

void PlayerAngel(Actor& a) {
  AngelFields angel(a);
  const bool held = a.status & Held;
  const int f = held ? 4 : 1;
  if (!held) a.y += BobTable[angel.bobStep];
  if (!(angel.blink & 1)) {
    DrawAngel(a, f);
  } else if (Gentle) {
    // Gentle: shown all through the blink, the wing beat left where the blink leaves it.
    const std::uint16_t wings = angel.wingCount;
    DrawAngel(a, f);
    angel.wingCount = wings;
  }

  if (!held) {
    a.y -= BobTable[angel.bobStep];
    angel.bobStep = static_cast<std::uint16_t>(angel.bobStep + 1);
    if (angel.bobStep > 19) angel.bobStep = 0;

    if ((a.vx > 0 && PlayfieldRight() > a.x + 45) || (a.vx < 0 && PlayfieldLeft() < a.x - 45))
      a.x += a.vx;
    if ((a.vy > 0 && PlayfieldBottom() > a.y + 35) || (a.vy < 0 && PlayfieldTop() < a.y - 100))
      a.y += a.vy;

    if (angel.wanderTime > 10) {
      a.vx = RandomSignedStep(7);
      a.vy = RandomSignedStep(7);
      angel.wanderTime = 0;
    }
    angel.wanderTime = static_cast<std::uint16_t>(angel.wanderTime + 1);

    TestHazards(a);
  }

  ChargeAndFire(a);
  if ((Random() & 31) == 31) SpawnDelayed(HomingShot, a.x, a.y - 20, 0);
  DrawPlayerHud(a);
}
NAME_BEHAVIOR(PlayerAngel);
