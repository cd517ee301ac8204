#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/trio/figures.h"
#include "bosses/trio/trio.h"
#include "display/display.h"
#include "effects/bullets.h"
#include "effects/effects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(BoundFigureB);
NAME_BEHAVIOR(BoundFigureC);
NAME_BEHAVIOR(BoundFigureBDying);
NAME_BEHAVIOR(BoundFigureCDying);

namespace {

// What the left figure keeps in the shared record's generic fields, besides the figures' own.
struct LanceFields {
  std::uint8_t& pause;       // phase: frames before it starts acting
  std::uint16_t& lanceLeft;  // counter2: lance frames left
  std::int32_t& tipX;        // word0
  std::int32_t& tipY;        // word1
  double& aim;               // scaleX: degrees
  double& length;            // scaleY
  explicit LanceFields(Actor& a)
      : pause(a.phase),
        lanceLeft(a.counter2),
        tipX(a.word0),
        tipY(a.word1),
        aim(a.scaleX),
        length(a.scaleY) {}
};

// What the right figure keeps in the shared record's generic fields, besides the figures' own.
struct SprayFields {
  std::uint8_t& pause;       // phase: frames before it starts acting
  std::uint16_t& sprayLeft;  // counter2: spray frames left
  double& aim;               // scaleX: degrees
  explicit SprayFields(Actor& a) : pause(a.phase), sprayLeft(a.counter2), aim(a.scaleX) {}
};

// What a dying figure keeps in the shared record's generic fields.
struct DyingFields {
  std::uint16_t& framesLeft;  // counter0
  explicit DyingFields(Actor& a) : framesLeft(a.counter0) {}
};

// BossScratchB in round 3.
constexpr std::int16_t PairBound = 0;
constexpr std::int16_t PairBroken = 1;
constexpr std::int16_t BothFree = 2;
constexpr std::int16_t Spraying = 3;
constexpr std::int16_t Lancing = 4;

constexpr int HitPoints = 60;
constexpr int LanceFrames = 20;
constexpr double LanceStep = 20.0;
constexpr int SprayFrames = 100;
constexpr int SprayQuietFrames = 30;
constexpr int DyingFrames = 20;

struct Death {
  int points;
  ActorBehavior dying;
};
constexpr Death LeftDeath{15000, BoundFigureBDying};
constexpr Death RightDeath{16000, BoundFigureCDying};

bool Dies(const Actor& a) { return a.hp < 1; }

double Rad(double degrees) { return degrees * DegToRad; }

void Setup(Actor& a) {
  a.halfWidth = 15;
  a.halfHeight = 50;
  a.attrs = HomingTarget;
  a.hp = HitPoints;
}

void Die(Actor& a, const Death& death) {
  KillReward(a.x, a.y, death.points);
  DyingFields(a).framesLeft = DyingFrames;
  a.behavior = death.dying;
  // It drifts away at half its last wander speed, 1 pixel a frame on an axis where it stood still.
  if (a.vx == 0) a.vx = 3;
  if (a.vy == 0) a.vy = 3;
  a.vx /= 2;
  a.vy /= 2;
}

void LanceStepOf(Actor& a) {
  LanceFields f(a);
  const double l = f.length;
  f.tipX = a.x + TruncToInt(std::cos(Rad(f.aim)) * l);
  f.tipY = a.y + TruncToInt(std::sin(Rad(f.aim)) * l);
  f.length = l + LanceStep;
  if (f.lanceLeft & 1) {
    // Ten columns along the lance; the later ones wait less, so they light up from the hand out.
    if (Actor* pillar = SpawnAt(FlamePillar, f.tipX + 10, f.tipY - 10))
      pillar->phase = static_cast<std::uint8_t>(f.lanceLeft / 4 + 10);
  }
  const int v = (10 * (f.lanceLeft + 5)) % 256;
  const gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(0, v, v));
  const gdi::Obj previousPen = gdi::SelectObject(BackBuffer, gdi::GetStockObject(gdi::NullPen));
  const gdi::Obj previousBrush = gdi::SelectObject(BackBuffer, brush);
  // The blunt end, square to the aim, narrows as the spear lengthens.
  const int w = 3 * f.lanceLeft;
  const gdi::Point wedge[3] = {
      {a.x + 10, a.y - 10},
      {f.tipX + TruncToInt(w * std::cos(Rad(f.aim - 90))),
       f.tipY + TruncToInt(w * std::sin(Rad(f.aim - 90)))},
      {f.tipX + TruncToInt(w * std::cos(Rad(f.aim + 90))),
       f.tipY + TruncToInt(w * std::sin(Rad(f.aim + 90)))},
  };
  gdi::Polygon(BackBuffer, wedge, 3);
  if (previousPen != nullptr) gdi::SelectObject(BackBuffer, previousPen);
  if (previousBrush != nullptr) gdi::SelectObject(BackBuffer, previousBrush);
  gdi::DeleteObject(brush);
  f.lanceLeft = static_cast<std::uint16_t>(f.lanceLeft - 1);
}

void FireOrb(int x, int y, double degrees, int speed) {
  if (Bullet* orb = SpawnAt(OrbShot, x, y)) {
    orb->vx = TruncToInt(std::cos(Rad(degrees)) * speed);
    orb->vy = TruncToInt(std::sin(Rad(degrees)) * speed);
  }
}

// The aim swings out, back, out, back and out again over the 70 frames of fire.
double Swing(int left) {
  if (left > 90) return 9;
  if (left > 75) return -8;
  if (left > 60) return 9;
  if (left > 45) return -8;
  return 9;
}

void SprayStep(Actor& a) {
  SprayFields f(a);
  const int mx = a.x - 20;
  const int my = a.y - 10;
  // The muzzle flash blinks on odd frames; gentle leaves it out, its width still drawn.
  const bool odd = (f.sprayLeft & 1) != 0;
  const int width = odd ? (Random() & 7) + 4 : 0;
  const bool lit = Alternating(odd, false);
  const gdi::Obj pen = lit ? gdi::CreatePen(gdi::PsSolid, width, gdi::Rgb(255, 0, 0))
                           : gdi::GetStockObject(gdi::NullPen);
  const gdi::Obj previous = gdi::SelectObject(BackBuffer, pen);
  gdi::MoveToEx(BackBuffer, mx, my, nullptr);
  gdi::LineTo(BackBuffer, a.x - 19, a.y - 9);
  if (previous != nullptr) gdi::SelectObject(BackBuffer, previous);
  if (lit) gdi::DeleteObject(pen);

  FireOrb(mx, my, f.aim - 45, 10);
  FireOrb(mx, my, f.aim - 51, 8);
  f.aim += Swing(f.sprayLeft);
}

}  // namespace

void BoundFigureB(Actor& a) {
  LanceFields f(a);
  if (FirstCall(a)) {
    Setup(a);
    f.pause = 30;
    FigureFields(a).bobIndex = 0;
  }
  BobDown(a, 1);
  DrawLeftFigure(a);
  if (f.pause != 0) {
    f.pause = static_cast<std::uint8_t>(f.pause - 1);
  } else {
    if (f.lanceLeft == 0) FreeWander(a);
    const int r = Random();
    if ((r & 31) == 31 && f.lanceLeft == 0 && BossScratchB != Spraying) {
      BossScratchB = Lancing;
      f.lanceLeft = LanceFrames;
      f.length = 0.0;
      f.aim = AimAtPlayer(a);
    }
    if (f.lanceLeft != 0) LanceStepOf(a);
  }
  if (TrioHitCheck(a, Dies)) {
    Die(a, LeftDeath);
    return;
  }
  BobUp(a, 1);
  NextBob(a);
}

void BoundFigureC(Actor& a) {
  if (BossScratchB == PairBound) return;
  SprayFields f(a);
  if (BossScratchB == PairBroken) {
    // It steps out 20 pixels right of the left figure, where the bound pair stood.
    if (const Actor* left = FindActor(BoundFigureB)) {
      a.x = left->x + 20;
      a.y = left->y;
    }
    f.pause = 31;
    BossScratchB = BothFree;
    return;
  }
  if (FirstCall(a)) Setup(a);
  // It holds still while spraying.
  if (f.sprayLeft == 0) BobDown(a, 1);
  DrawRightFigure(a);
  if (f.pause != 0) {
    f.pause = static_cast<std::uint8_t>(f.pause - 1);
  } else {
    if (f.sprayLeft == 0) FreeWander(a);
    const int r = Random();
    if ((r & 63) == 31 && f.sprayLeft == 0) {
      BossScratchB = Spraying;
      f.sprayLeft = SprayFrames;
      f.aim = AimAtPlayer(a);
    }
    if (f.sprayLeft > SprayQuietFrames) SprayStep(a);
    if (f.sprayLeft != 0) {
      f.sprayLeft = static_cast<std::uint16_t>(f.sprayLeft - 1);
      if (f.sprayLeft == 0) BossScratchB = BothFree;
    }
  }
  if (TrioHitCheck(a, Dies)) {
    BossScratchB = BothFree;
    Die(a, RightDeath);
    return;
  }
  // Tested again after the spray's step: a spray that starts here keeps this frame's offset in y,
  // and the one that ends here takes off an offset it never added.
  if (f.sprayLeft == 0) BobUp(a, 1);
  NextBob(a);
}

namespace {

void DriftAway(Actor& a, void (*draw)(const Actor&), std::uint8_t gaugeTenths) {
  DyingFields f(a);
  const int dx = 4 * JitterTable[Random() & 15];
  const int dy = 4 * JitterTable[Random() & 15];
  draw(a);
  if (f.framesLeft & 1) SpawnAt(FlareMedium, a.x + dx, a.y + dy);
  a.x += a.vx;
  a.y += a.vy;
  f.framesLeft = static_cast<std::uint16_t>(f.framesLeft - 1);
  if (f.framesLeft == 0) {
    AddShotGauge(gaugeTenths);
    SpawnAt(FlareBig, a.x, a.y);
    ClearActor(a);
  }
}

}  // namespace

void BoundFigureBDying(Actor& a) { DriftAway(a, DrawLeftFigure, 50); }

void BoundFigureCDying(Actor& a) { DriftAway(a, DrawRightFigure, 60); }
