/*
 * Runs the body of the halo boss, from its entry to the end of its wreck. Each frame the living
 * body wanders, draws itself, ties itself to its two arms and then takes hits. The tether step
 * also regrows a lost arm and, while BossScratchA is nonzero, drains the player held by the claw;
 * the claw starts that count and the body runs it down. Death turns the same record into the
 * wreck, so FindBody stops finding it and the arms break off in turn.
 */
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/halo/halo.h"
#include "bosses/halo/parts.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "effects/effects.h"
#include "player/angel.h"
#include "display/gentle.h"

NAME_BEHAVIOR(HaloBoss);
NAME_BEHAVIOR(HaloBossDying);

namespace {

constexpr int BodySheet = 4;
constexpr int HitPoints = 460;
constexpr int KillPoints = 20000;
constexpr std::uint16_t DyingFrames = 30;
// An arm is regrown on the 121st frame in a row without it.
constexpr int RegrowAfter = 120;
// Frames of invulnerability the player gets when the drain lets it go.
constexpr std::uint8_t ReleasePhase = 20;

constexpr gdi::ColorRef Blue = gdi::Rgb(0, 0, 255);
constexpr gdi::ColorRef Red = gdi::Rgb(255, 0, 0);
constexpr gdi::ColorRef Cyan = gdi::Rgb(0, 255, 255);

// What the body keeps in the shared record's generic fields.
struct HaloBossFields {
  std::uint16_t& redNext;             // counter0: 1 when the next tether pen is red
  std::uint16_t& wanderFrames;        // counter1
  std::uint16_t& framesWithoutClaw;   // counter2
  std::uint16_t& framesWithoutBlade;  // param
  explicit HaloBossFields(Actor& a)
      : redNext(a.counter0),
        wanderFrames(a.counter1),
        framesWithoutClaw(a.counter2),
        framesWithoutBlade(a.param) {}
};

// What the wreck keeps in the shared record's generic fields.
struct HaloBossDyingFields {
  std::uint16_t& framesLeft;  // counter0
  explicit HaloBossDyingFields(Actor& a) : framesLeft(a.counter0) {}
};

// Draws with the pen now selected into BackBuffer, so the caller's ScopedObject must still be
// alive.
void Line(int x0, int y0, int x1, int y1) {
  gdi::MoveToEx(BackBuffer, x0, y0, nullptr);
  gdi::LineTo(BackBuffer, x1, y1);
}

void DrawBody(const Actor& body) {
  // The mask half of the sheet goes first: SrcAnd cuts the silhouette out of the background, and
  // SrcPaint then fills it with the picture.
  gdi::BitBlt(BackBuffer, body.x - 25, body.y - 70, 50, 140, SpriteSheet[BodySheet], 50, 0,
              gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, body.x - 25, body.y - 70, 50, 140, SpriteSheet[BodySheet], 0, 0,
              gdi::SrcPaint);
}

// The first actor running either behaviour, in slot order.
Actor* FindEither(ActorBehavior a, ActorBehavior b) {
  for (Actor& r : ActorPool)
    if (r.behavior == a || r.behavior == b) return &r;
  return nullptr;
}

void Wander(Actor& body) {
  // Each axis is tested before its step and on its own, so a body stopped at one edge still slides
  // along it. The speed is kept, and movement resumes once a new one points inward.
  if ((body.vx > 0 && body.x + 60 < PlayfieldRight()) ||
      (body.vx < 0 && body.x - 60 > PlayfieldLeft()))
    body.x += body.vx;
  if ((body.vy > 0 && body.y + 70 < PlayfieldBottom()) ||
      (body.vy < 0 && body.y - 100 > PlayfieldTop()))
    body.y += body.vy;
  HaloBossFields f(body);
  // The count goes on from 0 to 1 in the same call, so after the first draw a new speed comes
  // every 11 calls. It takes effect on the next frame, as the move is already done.
  if (f.wanderFrames > 10) {
    body.vx = RandomSignedStep(7);
    body.vy = RandomSignedStep(7);
    f.wanderFrames = 0;
  }
  f.wanderFrames = static_cast<std::uint16_t>(f.wanderFrames + 1);
}

// One frame of the drain through the beam; on its last frame the claw and the player let go.
void Drain(const Actor& body, Actor& claw, bool tetherRed) {
  // Started at 30, the count gives n = 29 on the first call and 0 on the thirtieth. The beam's
  // width follows n and so narrows as the drain runs out.
  BossScratchA = static_cast<std::int16_t>(BossScratchA - 1);
  const int n = BossScratchA;
  Actor* player = FindActor(PlayerAngel);
  {
    // Gentle: the beam stays cyan.
    const gdi::ColorRef colour = Alternating(tetherRed, true) ? Cyan : Red;
    const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, n, colour));
    if (player != nullptr) {
      Line(body.x, body.y - 60, player->x, player->y);
      Line(body.x + 30, body.y - 45, player->x, player->y);
      Line(body.x - 30, body.y - 45, player->x, player->y);
    }
  }
  if (player == nullptr) return;
  SpawnAt(DrainSpark, player->x, player->y);
  SpawnAt(DrainSpark, player->x, player->y);
  // Odd n only: 29, 27 down to 1 costs the player up to 15 hp, never going below 0.
  if ((n & 1) && player->hp > 0) player->hp = static_cast<std::int16_t>(player->hp - 1);
  if (n < 1) {
    claw.status = static_cast<std::uint8_t>(claw.status & ~Held);
    player->status = static_cast<std::uint8_t>((player->status & ~Held) | Intangible);
    player->phase = ReleasePhase;
  }
}

// Tethers to both arms, the drain, and the regrowth of a missing arm.
void Tethers(Actor& body) {
  HaloBossFields f(body);
  const bool blue = f.redNext == 0;
  f.redNext = blue ? 1 : 0;
  const gdi::ColorRef colour = Alternating(blue, SlowBeat()) ? Blue : Red;
  const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 1, colour));

  // A regrowing arm counts as present, which prevents a second spawn; a dying one does not, so the
  // wait already runs while its wreck falls.
  if (const Actor* blade = FindEither(BladeArm, BladeArmRegrow)) {
    Line(body.x - 18, body.y - 12, blade->x + 20, blade->y - 65);
    Line(body.x - 17, body.y - 10, blade->x + 20, blade->y - 60);
    Line(body.x - 16, body.y - 8, blade->x + 20, blade->y - 55);
  } else {
    f.framesWithoutBlade = static_cast<std::uint16_t>(f.framesWithoutBlade + 1);
    if (f.framesWithoutBlade > RegrowAfter) {
      f.framesWithoutBlade = 0;
      SpawnAt(BladeArmRegrow, body.x + BladeAttachX, body.y + BladeAttachY);
    }
  }

  if (Actor* claw = FindEither(ClawArm, ClawArmRegrow)) {
    Line(body.x + 18, body.y - 12, claw->x - 20, claw->y - 55);
    Line(body.x + 17, body.y - 10, claw->x - 20, claw->y - 50);
    Line(body.x + 16, body.y - 8, claw->x - 20, claw->y - 45);
    if (BossScratchA != 0) Drain(body, *claw, !blue);
    f.framesWithoutClaw = 0;
  } else {
    f.framesWithoutClaw = static_cast<std::uint16_t>(f.framesWithoutClaw + 1);
    if (f.framesWithoutClaw > RegrowAfter) {
      f.framesWithoutClaw = 0;
      SpawnAt(ClawArmRegrow, body.x + ClawAttachX, body.y + ClawAttachY);
    }
  }
}

void Die(Actor& body) {
  KillReward(body.x, body.y, KillPoints);
  BreakOff(body, HaloBossDying, DyingFrames);
}

}  // namespace

Actor* FindBody() { return FindActor(HaloBoss); }

// Every wreck reads its remaining frames from counter0, so frames must be at least 1: a 0 would
// wrap to 65535 on the first countdown. A resting axis gets 3 before the halving and drifts at 1,
// while a speed of 1 or -1 truncates to 0.
void BreakOff(Actor& a, ActorBehavior wreck, std::uint16_t frames) {
  a.counter0 = frames;
  a.behavior = wreck;
  if (a.vx == 0) a.vx = 3;
  if (a.vy == 0) a.vy = 3;
  a.vx /= 2;
  a.vy /= 2;
}

void HaloBoss(Actor& a) {
  if (BossEntered == 0) return;
  if (FirstCall(a)) {
    a.halfWidth = 20;
    a.halfHeight = 70;
    a.attrs = HomingTarget;
  }
  Wander(a);
  DrawBody(a);
  Tethers(a);
  // Hits come last because Die may replace the behaviour and overwrite counter0, which the tethers
  // use for their colour.
  TakeBossHits(a, HitPoints, Die);
}

void HaloBossDying(Actor& a) {
  HaloBossDyingFields f(a);
  const int jx = JitterTable[Random() & 15];
  const int jy = JitterTable[Random() & 15];
  DrawBody(a);
  // From 30 frames, the odd counts 29 to 1 give 15 flares around the wreck.
  if (f.framesLeft & 1) SpawnAt(FlareMedium, a.x + 4 * jx, a.y + 4 * jy);
  a.x += a.vx;
  a.y += a.vy;
  f.framesLeft = static_cast<std::uint16_t>(f.framesLeft - 1);
  if (f.framesLeft == 0) {
    AddShotGauge(50);
    SpawnAt(FlareBig, a.x, a.y);
    ClearActor(a);
  }
}
