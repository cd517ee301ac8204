/*
 * Runs the torso boss from its entry to its final explosion. Each frame the living boss updates
 * its drift, moves, draws itself and takes its hits, and only then attacks, firing from the thumb
 * tips that the drawing returned. BossFlags, set by the attacks, also decides here whether the
 * body holds its place and where the hands glow. A kill swaps in the dying behaviour, which reuses
 * the same drawing with random arm angles until a countdown removes the actor.
 */
#include "bosses/torso/torso.h"

#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/torso/parts.h"
#include "display/display.h"
#include "effects/effects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(TorsoBoss);
NAME_BEHAVIOR(TorsoBossDying);

namespace {

constexpr int TorsoSheet = 17;
constexpr int GlowSheet = 18;
constexpr int KillPoints = 12000;
// Handed to TakeBossHits; the boss's health is the 40 that its first call puts in hp.
constexpr int HitPoints = 60;

gdi::Point Along(gdi::Point p, int length, int degrees) {
  const double r = degrees * DegToRad;
  return {p.x + TruncToInt(length * std::cos(r)), p.y + TruncToInt(length * std::sin(r))};
}

// A line of no length: the wide pen's round ends make it a disc.
void Dot(gdi::Point p) {
  gdi::MoveToEx(BackBuffer, p.x, p.y, nullptr);
  gdi::LineTo(BackBuffer, p.x, p.y);
}

void Line(gdi::Point from, gdi::Point to) {
  gdi::MoveToEx(BackBuffer, from.x, from.y, nullptr);
  gdi::LineTo(BackBuffer, to.x, to.y);
}

// DrawTorso creates and deletes these pens; DrawArm only selects them and leaves the last one
// selected.
struct ArmPens {
  gdi::Obj joint, highlight, limb, finger;
};

// One arm, drawn from the left arm's angles; the right arm mirrors every angle about the
// vertical (theta becomes 180 - theta). Returns the thumb tip.
gdi::Point DrawArm(gdi::Point shoulder, int a, bool mirrored, const ArmPens& pens) {
  auto angle = [&](int theta) { return mirrored ? 180 - theta : theta; };
  gdi::SelectObject(BackBuffer, pens.joint);
  Dot(shoulder);
  gdi::SelectObject(BackBuffer, pens.highlight);
  Dot({shoulder.x - 2, shoulder.y - 2});
  gdi::SelectObject(BackBuffer, pens.limb);
  // At rest a is 120: the left upper arm points down and left, the mirrored one down and right at
  // 60. The forearm bends by 20 degrees, to 100 and 80.
  const gdi::Point p1 = Along(shoulder, 8, angle(a));
  const gdi::Point p2 = Along(p1, 20, angle(a));
  Line(p1, p2);
  const gdi::Point hand = Along(p2, 20, angle(a - 20));
  Line(p2, hand);
  gdi::SelectObject(BackBuffer, pens.joint);
  Dot(hand);
  gdi::SelectObject(BackBuffer, pens.highlight);
  Dot({hand.x - 2, hand.y - 2});
  gdi::SelectObject(BackBuffer, pens.finger);
  const gdi::Point f = Along(hand, 10, angle(a));
  Line(f, Along(f, 10, angle(a - 20)));
  const gdi::Point g = Along(hand, 12, angle(a - 40));
  Line(g, Along(g, 10, angle(a - 30)));
  // At rest the left thumb starts out along 30 degrees, toward the body. Pellets start at its tip,
  // so a change to these lengths moves the shots as well.
  const gdi::Point t1 = Along(hand, 10, angle(a - 90));
  const gdi::Point t2 = Along(t1, 5, angle(a - 60));
  Line(t1, t2);
  return t2;
}

// The glows blink on odd frames while an attack is under way; a lock moves them to the chest.
void DrawHandGlow(const Actor& boss, gdi::Point thumb, int chestX) {
  if (!(BossFlags & (SweepUnderWay | ReticleOut))) return;
  // Gentle: lit all through the attack, in one picture; the draw is still made on odd frames.
  const bool odd = (FrameParity & 1) != 0;
  if (!odd && !Gentle) return;
  const bool firstPicture = odd && (Random() & 1);
  const int srcX = firstPicture && !Gentle ? 0 : 64;
  int left = thumb.x - 32;
  int top = thumb.y - 32;
  // With chestX at -47 and -17 the 64-pixel glows centre 15 pixels left and right of the body, the
  // same x offsets the orbs are fired from.
  if (BossFlags & ReticleLocked) {
    left = boss.x + chestX;
    top = boss.y - 37;
  }
  gdi::BitBlt(BackBuffer, left, top, 64, 64, SpriteSheet[GlowSheet], srcX, 0, gdi::SrcPaint);
}

void Die(Actor& boss) {
  AddShotGauge(40);
  KillReward(boss.x, boss.y, KillPoints);
  SpawnAt(FlareSmall, boss.x, boss.y);
  // With the attack bits gone, the wreck is drawn without glows.
  BossFlags = 0;
  BossScratchB = 0;
  BossScratchA = 0;
  TorsoFields(boss).dyingTime = 30;
  boss.behavior = TorsoBossDying;
  // Whole-number halving: 5 becomes 2, and a drift of 1 stops.
  boss.vx /= 2;
  boss.vy /= 2;
}

// Returns false once the boss has died.
bool TakeHits(Actor& boss) {
  return TakeBossHits(boss, HitPoints, Die);
}

void Drift(Actor& boss) {
  TorsoFields torso(boss);
  // The count restarts at 1 in the call that picks a drift, so each drift lasts eleven frames. It
  // keeps counting during attacks, when Move ignores it.
  if (torso.driftTime > 10) {
    boss.vx = RandomSignedStep(7);
    boss.vy = RandomSignedStep(7);
    torso.driftTime = 0;
  }
  torso.driftTime = static_cast<std::uint16_t>(torso.driftTime + 1);
}

void Move(Actor& boss) {
  // During an attack the body shakes 2 pixels up and down by frame parity and otherwise stays put,
  // since two successive steps cancel out.
  if (BossFlags != 0) {
    boss.y += (FrameParity & 1) ? 2 : -2;
    return;
  }
  // Only the side being approached is checked, so the boss can always drift back inward. The check
  // comes before the step, which may carry it slightly past the margin.
  if ((boss.vx > 0 && boss.x + 60 < PlayfieldRight()) || (boss.vx < 0 && boss.x - 60 > PlayfieldLeft()))
    boss.x += boss.vx;
  if ((boss.vy > 0 && boss.y + 70 < PlayfieldBottom()) || (boss.vy < 0 && boss.y - 100 > PlayfieldTop()))
    boss.y += boss.vy;
}

}  // namespace

ThumbTips DrawTorso(Actor& boss) {
  // The mask half of the sheet is AND-ed first to cut out the shape, then the picture is OR-ed
  // into the hole.
  gdi::BitBlt(BackBuffer, boss.x - 29, boss.y - 29, 58, 76, SpriteSheet[TorsoSheet], 58, 0,
              gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, boss.x - 29, boss.y - 29, 58, 76, SpriteSheet[TorsoSheet], 0, 0,
              gdi::SrcPaint);

  const ArmPens pens{gdi::CreatePen(gdi::PsSolid, 20, gdi::PaletteIndex(81)),
                     gdi::CreatePen(gdi::PsSolid, 12, gdi::PaletteIndex(141)),
                     gdi::CreatePen(gdi::PsSolid, 6, gdi::PaletteIndex(183)),
                     gdi::CreatePen(gdi::PsSolid, 2, gdi::PaletteIndex(183))};
  const gdi::Obj previous = gdi::SelectObject(BackBuffer, pens.joint);
  const int a = TorsoFields(boss).armAngle;
  ThumbTips tips;
  tips.left = DrawArm({boss.x - 40, boss.y}, a, false, pens);
  DrawHandGlow(boss, tips.left, -47);
  tips.right = DrawArm({boss.x + 40, boss.y}, a, true, pens);
  DrawHandGlow(boss, tips.right, -17);
  // The old pen goes back first, because GDI won't properly delete a pen that is still selected.
  if (previous != nullptr) gdi::SelectObject(BackBuffer, previous);
  gdi::DeleteObject(pens.joint);
  gdi::DeleteObject(pens.highlight);
  gdi::DeleteObject(pens.limb);
  gdi::DeleteObject(pens.finger);
  return tips;
}

void TorsoBoss(Actor& a) {
  // Until the entrance is over nothing runs, not even the drawing or the first-call setup.
  if (BossEntered == 0) return;
  if (FirstCall(a)) {
    a.halfWidth = 20;
    a.halfHeight = 20;
    TorsoFields(a).armAngle = ArmsAtRest;
    a.attrs = static_cast<std::uint8_t>(a.attrs | HomingTarget);
    a.hp = 40;
  }
  Drift(a);
  Move(a);
  const ThumbTips tips = DrawTorso(a);
  // Die has just cleared BossFlags and changed the behaviour; going on could launch a new attack
  // from a dead boss.
  if (!TakeHits(a)) return;
  LaunchAttacks(a);
  TurnArms(a, tips);
  FireLockOnVolley(a, tips);
}

void TorsoBossDying(Actor& a) {
  TorsoFields torso(a);
  const int jx = JitterTable[Random() & 15];
  const int jy = JitterTable[Random() & 15];
  // Three draws of 0 to 127 add up to 0 to 381, mostly near the middle. Values past 360 are
  // harmless, as the angle only feeds sine and cosine.
  int flail = Random() & 127;
  flail += Random() & 127;
  flail += Random() & 127;
  torso.armAngle = static_cast<std::uint16_t>(flail);
  DrawTorso(a);
  a.x += a.vx;
  a.y += a.vy;
  torso.dyingTime = static_cast<std::uint16_t>(torso.dyingTime - 1);
  // The count runs from 30 and the actor goes at 5, after 25 calls. Odd counts from 29 to 5 each
  // try a medium flare, so the last one joins the big flare.
  if (torso.dyingTime & 1) {
    SpawnAt(FlareMedium, a.x + 4 * jx, a.y + 4 * jy);
  }
  if (torso.dyingTime == 5) {
    SpawnAt(FlareBig, a.x, a.y);
    ClearActor(a);
  }
}
