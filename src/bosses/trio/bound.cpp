#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/trio/figures.h"
#include "bosses/trio/trio.h"
#include "display/display.h"
#include "effects/effects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(BoundFigureA);
NAME_BEHAVIOR(BoundFigureBreak);

const double SweepReachTable[8] = {1.5, 1.8, 1.0, 1.2, 0.5, 0.8, 1.4, 2.0};

namespace {

// What the bound pair keeps in the shared record's generic fields, besides the figures' own.
struct BoundPairFields {
  std::uint8_t& pause;        // phase: frames left between two sweeps
  std::uint16_t& clock;       // counter2: 0..299 darts, 300..759 sweeping, reset after 760
  std::uint16_t& sweepAngle;  // param: whole degrees, 0 straight up, turning clockwise
  std::int32_t& tipX;         // word0
  std::int32_t& tipY;         // word1
  double& reach;              // scaleX
  double& reachFactor;        // scaleY
  explicit BoundPairFields(Actor& a)
      : pause(a.phase),
        clock(a.counter2),
        sweepAngle(a.param),
        tipX(a.word0),
        tipY(a.word1),
        reach(a.scaleX),
        reachFactor(a.scaleY) {}
};

// What the break keeps in the shared record's generic fields.
struct BreakFields {
  std::uint16_t& frame;  // counter1: frames of the break so far
  explicit BreakFields(Actor& a) : frame(a.counter1) {}
};

constexpr int PairAmplitude = 2;
constexpr int BreakAtHp = 60;
constexpr std::uint16_t DartPhaseEnd = 300;
constexpr std::uint16_t SweepPhaseEnd = 760;
constexpr int SweepPause = 60;
constexpr double MaxReach = 200.0;
constexpr double ReachStep = 10.0;
constexpr double PillarReach = 30.0;
constexpr int BreakAwardFrame = 56;
constexpr int BreakFrames = 60;
constexpr int BreakPoints = 5000;

bool BreaksNow(const Actor& a) { return a.hp == BreakAtHp; }

double Rad(int degrees) { return degrees * DegToRad; }

void DrawSweep(const Actor& a, const BoundPairFields& f) {
  const gdi::ColorRef k =
      Alternating(f.clock & 1, SlowBeat()) ? gdi::Rgb(50, 200, 200) : gdi::Rgb(150, 255, 255);
  const gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 20 - (Random() & 15), k);
  const gdi::Obj brush = gdi::CreateSolidBrush(k);
  const gdi::Obj noPen = gdi::GetStockObject(gdi::NullPen);

  const gdi::Obj previousPen = gdi::SelectObject(BackBuffer, pen);
  gdi::MoveToEx(BackBuffer, a.x, a.y, nullptr);
  gdi::LineTo(BackBuffer, a.x, a.y + 1);

  gdi::SelectObject(BackBuffer, noPen);
  const gdi::Obj previousBrush = gdi::SelectObject(BackBuffer, brush);
  const int p = f.sweepAngle;
  if (p != 0) {
    // A crossbar of half-length w on the tip, turning twice as fast as the beam.
    const int w = (370 - p) / 20 + 8;
    const gdi::Point wedge[3] = {
        {a.x, a.y},
        {f.tipX + TruncToInt(w * std::cos(Rad(2 * p - 90))),
         f.tipY + TruncToInt(w * std::sin(Rad(2 * p - 90)))},
        {f.tipX + TruncToInt(w * std::cos(Rad(2 * p + 90))),
         f.tipY + TruncToInt(w * std::sin(Rad(2 * p + 90)))},
    };
    gdi::Polygon(BackBuffer, wedge, 3);
  }
  if (previousPen != nullptr) gdi::SelectObject(BackBuffer, previousPen);
  if (previousBrush != nullptr) gdi::SelectObject(BackBuffer, previousBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);
}

void SweepStep(Actor& a) {
  BoundPairFields f(a);
  const double length = f.reach * f.reachFactor;
  const double theta = Rad(f.sweepAngle - 90);
  f.tipX = a.x + TruncToInt(length * std::cos(theta));
  f.tipY = a.y + TruncToInt(length * std::sin(theta));
  if (f.reach > PillarReach && (f.clock & 1)) {
    // Columns further along the circle light up later.
    if (Actor* pillar = SpawnAt(FlamePillar, f.tipX, f.tipY))
      pillar->phase = static_cast<std::uint8_t>(f.sweepAngle / 10);
  }
  f.sweepAngle = static_cast<std::uint16_t>(f.sweepAngle + 6);
  const int p = f.sweepAngle;
  if (p < 180 && f.reach < MaxReach) {
    f.reach += ReachStep;
  } else if (p > 200 && p < 330) {
    f.reach -= ReachStep;
    if (f.reach < 0.0) f.reach = 0.0;
  }
  if (p > 360) {
    f.reachFactor = SweepReachTable[Random() & 7];
    f.pause = SweepPause;
    f.sweepAngle = 0;
  }
  DrawSweep(a, f);
}

void Attack(Actor& a) {
  BoundPairFields f(a);
  if (f.clock < DartPhaseEnd) {
    if ((Random() & 15) == 15) {
      if (Actor* dart = SpawnActor(HomingDart)) {
        dart->x = a.x + ((Random() & 1) ? 20 : -20);
        dart->y = a.y - 80;
        dart->vy = -4;
      }
    }
  } else if (f.clock < SweepPhaseEnd) {
    if (f.pause != 0) {
      f.pause = static_cast<std::uint8_t>(f.pause - 1);
    } else {
      SweepStep(a);
    }
  } else if (f.clock > SweepPhaseEnd) {
    // The pause is left alone: one still running carries on into the next sweep phase.
    f.sweepAngle = 0;
    f.reach = 0.0;
    f.clock = 0;
  }
}

}  // namespace

void BoundFigureA(Actor& a) {
  if (BossEntered == 0) return;
  BoundPairFields f(a);
  if (FirstCall(a)) {
    a.halfWidth = 45;
    a.halfHeight = 80;
    f.sweepAngle = 30;
    f.reachFactor = SweepReachTable[Random() & 7];
    a.attrs = HomingTarget;
  }
  BobDown(a, PairAmplitude);
  WanderStep(a);
  DrawBoundPair(a);
  if (TrioHitCheck(a, BreaksNow)) {
    a.behavior = BoundFigureBreak;
    a.counter1 = 0;
    f.clock = 0;
    f.sweepAngle = 0;
    return;
  }
  Attack(a);
  BobUp(a, PairAmplitude);
  NextBob(a);
  f.clock = static_cast<std::uint16_t>(f.clock + 1);
}

void BoundFigureBreak(Actor& a) {
  BreakFields f(a);
  const int dx = 4 * JitterTable[Random() & 15];
  const int dy = 4 * JitterTable[Random() & 15];
  BobDown(a, PairAmplitude);
  DrawBoundPair(a);
  if (f.frame & 1) SpawnAt(FlareMedium, a.x + dx, a.y + dy);
  f.frame = static_cast<std::uint16_t>(f.frame + 1);
  if (f.frame == BreakAwardFrame) {
    AddShotGauge(30);
    SpawnAt(FlareBig, a.x, a.y);
    KillReward(a.x, a.y, BreakPoints);
  }
  if (f.frame > BreakFrames) {
    // The left figure takes this record before the word wakes the right one, so the right one
    // always finds it.
    a.behavior = BoundFigureB;
    a.status = static_cast<std::uint8_t>(a.status & ~Initialized);
    BossScratchB = 1;
    a.x -= 10;
  }
  BobUp(a, PairAmplitude);
  NextBob(a);
}
