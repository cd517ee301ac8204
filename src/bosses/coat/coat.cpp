/*
 * Runs the fight with the winged boss from his entrance to his collapse. Each frame the living
 * boss draws wings and body, lets the beat speed in vx drive both the wing angle and his height,
 * and at low hp fires from the wing tips. At random he starts an attack, which lives in a record
 * of its own and lowers BossFlags again. Hits are counted last, because the fatal one resets the
 * fields both states share and swaps the behaviour to the dying one. That one flares first, then
 * melts the picture away in strips.
 */
#include "bosses/coat/coat.h"

#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/coat/parts.h"
#include "display/display.h"
#include "effects/bullets.h"
#include "display/draw_objects.h"
#include "effects/effects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(CoatBoss);
NAME_BEHAVIOR(CoatBossDying);

namespace {

// What the living boss keeps in the shared record's generic fields.
struct CoatFields {
  std::uint16_t& wingAngle;    // counter0: c, whole degrees
  std::uint16_t& beatFalling;  // counter1: 0 while vx rises, 1 while it falls
  double& spread;              // scaleX: s
  explicit CoatFields(Actor& a) : wingAngle(a.counter0), beatFalling(a.counter1), spread(a.scaleX) {}
};

// What the dying boss keeps there.
struct DyingFields {
  std::uint16_t& stage;       // counter1: 0 flaring, 1 melting
  std::uint16_t& flareFrame;  // counter2
  std::uint16_t& meltFrame;   // param
  double& spread;             // scaleX: sigma, the strips' spread
  double& sag;                // scaleY: tau, the middle's sag
  explicit DyingFields(Actor& a)
      : stage(a.counter1), flareFrame(a.counter2), meltFrame(a.param), spread(a.scaleX), sag(a.scaleY) {}
};

constexpr int BodySheet = 14;
constexpr int MuzzleSheet = 18;
// Points scored for each shot that lands, handed to TakeBossHits; the boss's remaining health is
// in hp.
constexpr int HitPoints = 60;
constexpr int KillPoints = 38000;
constexpr int FuryHp = 60;
constexpr int MaxGuns = 3;
constexpr int BeatTop = 10;

// A wing corner: angle slope * c + base degrees, radius fixed + grow * s pixels.
struct WingCorner {
  double slope, base;
  double fixed, grow;
};

// Screen y grows downward, so angles turn clockwise. Corner 6 at c = 0 and s = 1 has angle 98 and
// radius 135, which gives (-18, 133), hanging down; at c = 110 its angle is 274 and it points up.
constexpr WingCorner Wing[14] = {
    {0, 0, 0, 0},          {1, 210, 25, 0},       {1, 195, 42, 0},       {1.05, 149, 48, 0},
    {1.05, 142, 75, 0},    {1.28, 125, 97, 0},    {1.6, 98, 131, 4},     {1.2, 122, 81, 0},
    {1.4, 100, 110, 3},    {1.1, 125, 61, 0},     {1.2, 97, 92, 2},      {1.1, 133, 40, 0},
    {1.1, 96, 67, 1},      {1, 155, 24, 0},
};
constexpr int LongTip = 6;
constexpr int InnerTip = 12;

struct WingOffsets {
  gdi::Point corner[14];
};

WingOffsets WingOutline(int c, double s) {
  // Corner 0 is the hinge and keeps the zeros set here, so the loop starts at 1.
  WingOffsets w{};
  for (int k = 1; k < 14; ++k) {
    const double theta = (Wing[k].slope * c + Wing[k].base) * DegToRad;
    const double r = Wing[k].fixed + Wing[k].grow * s;
    w.corner[k] = {TruncToInt(r * std::cos(theta)), TruncToInt(r * std::sin(theta))};
  }
  return w;
}

// Both wings, the right one mirrored and hinged 10 pixels right of the left one.
void DrawWings(const Actor& boss, const WingOffsets& w) {
  gdi::Point left[14];
  gdi::Point right[14];
  for (int k = 0; k < 14; ++k) {
    left[k] = {boss.x - 10 + w.corner[k].x, boss.y + w.corner[k].y};
    right[k] = {boss.x - w.corner[k].x, boss.y + w.corner[k].y};
  }
  gdi::Polygon(BackBuffer, left, 14);
  gdi::Polygon(BackBuffer, right, 14);
}

// Returns whether the beat speed was rising (the orb branch) before this step.
bool BeatWings(Actor& boss) {
  CoatFields f(boss);
  // vx is the beat speed in degrees per frame, not a sideways motion. From vx 0 and angle 0 the
  // angle climbs to 110 and is back at 0 after 42 frames.
  f.wingAngle = static_cast<std::uint16_t>(f.wingAngle + boss.vx);
  if (f.beatFalling == 0) {
    if (boss.vx < BeatTop) {
      boss.vx += 1;
    } else {
      // The turning frame leaves vx at 10, so 10 is added to the angle twice; the same happens at
      // -10, which keeps rise and fall equal.
      f.beatFalling = 1;
    }
    return true;
  }
  if (boss.vx > -BeatTop) {
    boss.vx -= 1;
  } else {
    f.beatFalling = 0;
  }
  return false;
}

void MuzzleFlower(const Bullet& shot) {
  // Drawn before the Gentle test, so the random sequence does not depend on the mode.
  const bool first = Random() & 1;
  // Gentle: a flower for every shot of a volley lights up every other frame; left out.
  if (Gentle) return;
  const int srcX = first ? 0 : 64;
  gdi::BitBlt(BackBuffer, shot.x - 32, shot.y - 32, 64, 64, SpriteSheet[MuzzleSheet], srcX, 0,
              gdi::SrcPaint);
}

void FireAlong(BulletBehavior kind, gdi::Point from, int degrees, int speed) {
  Bullet* b = SpawnAt(kind, from.x, from.y);
  if (b == nullptr) return;
  const double r = degrees * DegToRad;
  // Truncation makes slanted shots a little slower: at 45 degrees and speed 8 each part is 5.66
  // and becomes 5.
  b->vx = TruncToInt(std::cos(r) * speed);
  b->vy = TruncToInt(std::sin(r) * speed);
  MuzzleFlower(*b);
}

void FireWingShots(const Actor& boss, const WingOffsets& w, bool rising) {
  if (rising) {
    const Spot player = PlayerSpot();
    const gdi::Point tips[2] = {{boss.x + w.corner[LongTip].x, boss.y + w.corner[LongTip].y},
                                {boss.x - w.corner[LongTip].x, boss.y + w.corner[LongTip].y}};
    for (const gdi::Point& p : tips) {
      FireAlong(OrbShot, p, HeadingToward(p.x, p.y, player.x, player.y), 8);
    }
    return;
  }
  // BeatWings has already advanced counter0, so the pellets follow the new angle but start from
  // the outline just drawn. The heading -180 - c mirrors c left to right: its cosine changes sign
  // and its sine stays the same.
  const int c = boss.counter0;
  FireAlong(PelletShot, {boss.x + w.corner[InnerTip].x, boss.y + w.corner[InnerTip].y}, c, 16);
  FireAlong(PelletShot, {boss.x - w.corner[InnerTip].x, boss.y + w.corner[InnerTip].y}, -180 - c, 16);
}

void DrawBody(const Actor& boss) {
  // The mask half of the sheet must go first: SrcAnd blackens the body's shape in the backdrop,
  // and SrcPaint then ORs the picture into it.
  gdi::BitBlt(BackBuffer, boss.x - 86, boss.y - 59, 123, 179, SpriteSheet[BodySheet], 123, 0,
              gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, boss.x - 86, boss.y - 59, 123, 179, SpriteSheet[BodySheet], 0, 0,
              gdi::SrcPaint);
}

// An attack is marked as under way only once its record exists: a full pool would otherwise
// leave BossFlags raised with nothing to lower it, and the boss would never attack again.
void StartAttack(const Actor& boss) {
  // Drawn on every call, even while an attack is under way, so the random sequence does not hinge
  // on BossFlags. The chance is 1 in 32 per frame.
  const bool chance = (Random() & 31) == 31;
  if (!chance || BossFlags != 0) return;
  if (boss.hp > FuryHp) {
    if (BossScratchB >= MaxGuns) return;
    if (SpawnAt(CommandBubble, boss.x, boss.y - 50) != nullptr) {
      BossFlags = 1;
      // A gun counts from its bubble on, before it exists; LoseGun takes it off again.
      BossScratchB = static_cast<std::int16_t>(BossScratchB + 1);
    }
    return;
  }
  if (SpawnAt(ChargeGather, boss.x, boss.y) != nullptr) BossFlags = 1;
}

void Die(Actor& boss) {
  AddShotGauge(70);
  KillReward(boss.x, boss.y, KillPoints);
  SpawnAt(FlareMedium, boss.x, boss.y);
  BossFlags = 0;
  BossScratchB = 0;
  BossScratchA = 0;
  DyingFields f(boss);
  // These fields still hold the living boss's values: stage is the old beatFalling and spread the
  // old wing spread. Without the reset, a boss killed while vx falls would skip the flares and
  // start melting at once.
  f.meltFrame = 0;
  f.spread = 0.0;
  f.sag = 0.0;
  f.stage = 0;
  f.flareFrame = 0;
  boss.attrs = static_cast<std::uint8_t>(boss.attrs & ~HomingTarget);
  boss.behavior = CoatBossDying;
}

// Returns false once the boss has died.
bool TakeHits(Actor& boss) {
  return TakeBossHits(boss, HitPoints, Die);
}

void Flare(Actor& boss) {
  DyingFields f(boss);
  gdi::BitBlt(BackBuffer, boss.x - 86, boss.y - 59, 123, 179, SpriteSheet[BodySheet], 0, 0,
              gdi::SrcPaint);
  const int dx = JitterTable[Random() & 15];
  const int dy = JitterTable[Random() & 15];
  // Medium flares come on the odd frames 1 to 35, and the big one on frame 35, the last before the
  // melt.
  if ((f.flareFrame & 1) && f.flareFrame < 40) SpawnAt(FlareMedium, boss.x + 4 * dx, boss.y + 4 * dy);
  if (f.flareFrame == 35) {
    SpawnAt(FlareBig, boss.x, boss.y);
    f.stage = 1;
  }
  f.flareFrame = static_cast<std::uint16_t>(f.flareFrame + 1);
}

// The picture as 123 strips, spread about its middle and sagging in a tent; returns the middle
// strip's drop.
int DrawMelting(const Actor& boss, double spread, double sag) {
  int middleDrop = 0;
  for (int i = 0; i <= 122; ++i) {
    // The tent's height a runs from 11 at the left edge to 71 at strip 60, then from 70 down to 9.
    // With a * a / 50 in whole numbers and sag 1, strip 0 drops 2 pixels, strip 60 drops 100 and
    // strip 61 drops 98.
    const int a = i <= 60 ? 11 + i : 131 - i;
    const int drop = TruncToInt((a * a / 50) * sag);
    const int shift = TruncToInt(i * spread);
    if (i == 61) middleDrop = drop;
    // Subtracting 60 * spread keeps strip 60 in place. At spread 4 the strips stand 5 pixels
    // apart; at -1 they all fall on one column. The last strip is one pixel wide because the next
    // sheet column belongs to the mask.
    gdi::BitBlt(BackBuffer, boss.x - 86 + i + shift - TruncToInt(60 * spread), boss.y - 59 + drop,
                i == 122 ? 1 : 2, 179, SpriteSheet[BodySheet], i, 0, gdi::SrcPaint);
  }
  return middleDrop;
}

void Melt(Actor& boss) {
  DyingFields f(boss);
  const int drop = DrawMelting(boss, f.spread, f.sag);
  if (Bullet* spark = SpawnBullet(SparkShot)) {
    const bool left = Random() & 1;
    // At the widest spread, 4, sparks start up to 248 pixels to either side, so they follow the
    // picture's width.
    const int reach = TruncToInt((Random() & 31) * f.spread * 2);
    spark->x = left ? boss.x - reach : boss.x + reach;
    const bool below = Random() & 1;
    const int depth = Random() & 63;
    spark->y = below ? boss.y + drop + depth : boss.y + drop - depth;
    spark->vx = RandomSignedStep(3);
    spark->vy = -4 - (Random() & 7);
  }
  // Twenty steps of 0.2 open the strips to about 4, then steps of 0.06 close them. Stopping at -1
  // keeps the picture from opening again mirrored.
  if (f.meltFrame < 20) {
    f.spread += 0.2;
  } else {
    f.spread -= 0.06;
    if (f.spread < -1.0) f.spread = -1.0;
  }
  f.meltFrame = static_cast<std::uint16_t>(f.meltFrame + 1);
  // The sag reaches about 0.29 in 29 even steps, then grows by a tenth per frame to about 229, so
  // the middle plunges thousands of pixels.
  if (f.meltFrame < 30) {
    f.sag += 0.01;
  } else if (f.meltFrame < 100) {
    f.sag *= 1.1;
  }
}

}  // namespace

void CoatBoss(Actor& a) {
  // Until BossEntered is set nothing runs, not even the set-up, so the record stays unseen and
  // unhittable.
  if (BossEntered == 0) return;
  CoatFields f(a);
  if (FirstCall(a)) {
    a.x = PlayfieldCenterX;
    a.y = PlayfieldCenterY - 100;
    a.halfWidth = 60;
    a.halfHeight = 80;
    f.spread = 1.0;
    a.phase = 0;
    a.attrs = static_cast<std::uint8_t>(a.attrs | HomingTarget);
  }
  // The angle is unsigned, so a step below 0 wraps to a value near 65535; this brings it back to
  // 0.
  if (f.wingAngle >= 360) f.wingAngle = 0;

  {
    const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 2, gdi::Rgb(255, 255, 255)));
    const ScopedObject brush(BackBuffer, gdi::CreateSolidBrush(gdi::Rgb(255, 255, 255)));
    const WingOffsets wings = WingOutline(f.wingAngle, f.spread);
    DrawWings(a, wings);
    const bool rising = BeatWings(a);
    // vx changes by one per frame, so its odd values give a volley every other frame: orbs while
    // it rises, pellets while it falls.
    if ((a.vx & 1) && a.hp <= FuryHp) FireWingShots(a, wings, rising);
    a.y += a.vx / 2;
  }
  DrawBody(a);

  // In a steady beat the spread swings between -3 and 49, which takes corner 6 from a radius of
  // 119 out to 327.
  if (f.wingAngle > 30) {
    f.spread += 2.0;
  } else if (f.spread > 0) {
    f.spread -= 4.0;
  }
  StartAttack(a);
  // Keep this last: after a fatal hit the shared fields belong to CoatBossDying, and a later write
  // through f would disturb its state.
  TakeHits(a);
}

void CoatBossDying(Actor& a) {
  if (DyingFields(a).stage == 0) {
    Flare(a);
  } else {
    Melt(a);
  }
}
