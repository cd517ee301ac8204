#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/halo/halo.h"
#include "bosses/halo/parts.h"
#include "display/display.h"
#include "effects/effects.h"
#include "player/angel.h"
#include "display/gentle.h"

NAME_BEHAVIOR(ClawArm);
NAME_BEHAVIOR(ClawArmDying);
NAME_BEHAVIOR(ClawArmRegrow);

namespace {

constexpr int ClawSheet = 6;
constexpr int HitPoints = 270;
constexpr int KillPoints = 3000;
constexpr std::uint8_t FramesAtBody = 120;
constexpr int TopSpeed = 16;
// The player hangs this far below the claw's centre while carried.
constexpr int CarryDrop = 40;
constexpr std::int16_t DrainFrames = 30;

// counter0 braking marks while carrying.
constexpr std::uint16_t XAtRest = 1;
constexpr std::uint16_t YAtRest = 2;
constexpr std::uint16_t Braked = XAtRest | YAtRest;

// What the claw keeps in the shared record's generic fields.
struct ClawArmFields {
  std::uint8_t& framesAtBody;  // phase
  std::uint16_t& brakeMarks;   // counter0
  explicit ClawArmFields(Actor& a) : framesAtBody(a.phase), brakeMarks(a.counter0) {}
};

// What the wreck and the regrowth keep in the shared record's generic fields.
struct ClawCountFields {
  std::uint16_t& frames;  // counter0: frames left (wreck) or frames grown (regrowth)
  explicit ClawCountFields(Actor& a) : frames(a.counter0) {}
};

void Release(Actor* player) {
  if (player != nullptr) player->status = static_cast<std::uint8_t>(player->status & ~Held);
}

// One step toward 0 on each axis; marks an axis that is already at rest.
void Brake(Actor& claw) {
  ClawArmFields f(claw);
  f.brakeMarks = 0;
  if (claw.vx > 0)
    --claw.vx;
  else if (claw.vx < 0)
    ++claw.vx;
  else
    f.brakeMarks = XAtRest;
  if (claw.vy > 0)
    --claw.vy;
  else if (claw.vy < 0)
    ++claw.vy;
  else
    f.brakeMarks = static_cast<std::uint16_t>(f.brakeMarks | YAtRest);
}

// Home is below the body, or above it when the body is in the lower half of the screen.
void CarryHome(Actor& claw, const Actor& body) {
  claw.vx = (body.x - claw.x) / 10;
  claw.vy = body.y < PlayfieldCenterY ? (body.y - claw.y + 120) / 10 : (body.y - claw.y - 180) / 10;
  if (claw.vx == 0 && claw.vy == 0 && BossScratchA == 0) BossScratchA = DrainFrames;
}

void Carry(Actor& claw, const Actor& body, Actor* player) {
  DrawClaw(claw.x, claw.y, true);
  if (player != nullptr) {
    player->x = claw.x;
    player->y = claw.y + CarryDrop;
  }
  if (ClawArmFields(claw).brakeMarks != Braked)
    Brake(claw);
  else
    CarryHome(claw, body);
  claw.x += claw.vx;
  claw.y += claw.vy;
}

// Steers at a point 20 pixels above the player.
void Hunt(Actor& claw, const Actor& player) {
  claw.attrs = static_cast<std::uint8_t>(claw.attrs | HomingTarget);
  if (player.x > claw.x && claw.vx < TopSpeed) ++claw.vx;
  if (player.x < claw.x && claw.vx > -TopSpeed) --claw.vx;
  if (player.y - 20 > claw.y && claw.vy < TopSpeed) ++claw.vy;
  if (player.y - 20 < claw.y && claw.vy > -TopSpeed) --claw.vy;
}

// Hits on the hunting claw; returns false once it has died.
bool TakeHits(Actor& claw) {
  return TakeBossHits(claw, HitPoints, [&](Actor&) {
    KillReward(claw.x, claw.y, KillPoints);
    BreakOff(claw, ClawArmDying, ArmWreckFrames);
  });
}

}  // namespace

void DrawClaw(int x, int y, bool closed) {
  const gdi::Dc sheet = SpriteSheet[ClawSheet];
  const int handY = closed ? 120 : 60;
  gdi::BitBlt(BackBuffer, x - 30, y - 60, 60, 60, sheet, 60, 0, gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, x - 30, y, 60, 60, sheet, 60, handY, gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, x - 30, y - 60, 60, 60, sheet, 0, 0, gdi::SrcPaint);
  gdi::BitBlt(BackBuffer, x - 30, y, 60, 60, sheet, 0, handY, gdi::SrcPaint);
}

void ClawArm(Actor& a) {
  if (BossEntered == 0) return;
  ClawArmFields f(a);
  if (FirstCall(a)) {
    a.halfWidth = 25;
    a.halfHeight = 50;
    a.hp = 5;
  }
  Actor* player = FindActor(PlayerAngel);
  const Actor* body = FindBody();
  if (body == nullptr) {
    // Broken off with its body: no score, and a carried player simply drops free.
    BreakOff(a, ClawArmDying, ArmWreckFrames);
    Release(player);
    return;
  }
  if (a.status & Held) {
    Carry(a, *body, player);
    return;
  }
  DrawClaw(a.x, a.y, false);
  if (f.framesAtBody < FramesAtBody) {
    f.framesAtBody = static_cast<std::uint8_t>(f.framesAtBody + 1);
    a.x = body->x + ClawAttachX;
    a.y = body->y + ClawAttachY;
    return;
  }
  if (player != nullptr) Hunt(a, *player);
  if (!TakeHits(a)) return;
  a.x += a.vx;
  a.y += a.vy;
  if (player != nullptr && Overlaps(a, *player)) {
    player->status = static_cast<std::uint8_t>(player->status | Held);
    a.status = static_cast<std::uint8_t>(a.status | Held);
    player->x = a.x;
    player->y = a.y + CarryDrop;
  }
}

void ClawArmDying(Actor& a) {
  ClawCountFields f(a);
  const int jx = JitterTable[Random() & 15];
  const int jy = JitterTable[Random() & 15];
  DrawClaw(a.x, a.y, !Alternating(f.frames & 1, true));
  if (f.frames & 1) SpawnAt(FlareMedium, a.x + 4 * jx, a.y + 4 * jy);
  a.x += a.vx;
  a.y += a.vy;
  f.frames = static_cast<std::uint16_t>(f.frames - 1);
  if (f.frames == 0) {
    AddShotGauge(30);
    SpawnAt(FlareBig, a.x, a.y);
    ClearActor(a);
  }
}

void ClawArmRegrow(Actor& a) {
  ClawCountFields f(a);
  // A body that died meanwhile leaves the new claw where it stands; as a claw it breaks off.
  if (const Actor* body = FindBody()) {
    a.x = body->x + ClawAttachX;
    a.y = body->y + ClawAttachY;
  }
  f.frames = static_cast<std::uint16_t>(f.frames + 1);
  if (Alternating(f.frames & 1, true)) DrawClaw(a.x, a.y, false);
  if (f.frames > RegrowFrames) a.behavior = ClawArm;
}
