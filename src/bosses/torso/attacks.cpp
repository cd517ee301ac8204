/*
 * Starts and runs the torso's two attacks: a homing crosshair that draws aimed volleys, and a hawk
 * launched together with a sweep of both arms. The steps talk through BossFlags, whose bits also
 * keep the two attacks from overlapping. Launches come first in a frame, so a new sweep turns the
 * arms in the same call; the lock-on volleys come last. The crosshair runs as a bullet of its own,
 * reports a lock through the flags and ends its attack when its life runs out.
 */
#include <cmath>
#include <cstdint>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/torso/parts.h"
#include "bosses/torso/torso.h"
#include "display/display.h"
#include "effects/bullets.h"
#include "player/angel.h"
#include "display/gentle.h"

NAME_BEHAVIOR(LockOnReticle);

namespace {

constexpr int ReticleSheet = 8;
// Frames the crosshair lives, counted down in the bullet's 8-bit phase, so it can't go above 255.
constexpr int ReticleLife = 120;
constexpr int ReticleTopSpeed = 8;
constexpr int PelletSpeed = 10;
constexpr int OrbSpeed = 8;

// Angles grow clockwise because y runs down the screen: 120 points down and to the left. Speeds
// lose their fraction, so 10 at 115 degrees gives (-4, 9). If no bullet can be spawned, the shot
// is dropped.
void Fire(BulletBehavior kind, gdi::Point from, int degrees, int speed) {
  Bullet* b = SpawnBullet(kind);
  if (b == nullptr) return;
  const double r = degrees * DegToRad;
  b->x = from.x;
  b->y = from.y;
  b->vx = TruncToInt(speed * std::cos(r));
  b->vy = TruncToInt(speed * std::sin(r));
}

void FireAt(BulletBehavior kind, gdi::Point from, const Bullet& target, int speed) {
  Fire(kind, from, HeadingToward(from.x, from.y, target.x, target.y), speed);
}

// Both arms spray along themselves: the right pellet mirrors the left one's angle.
void FireSweepPair(std::uint16_t a, const ThumbTips& tips) {
  Fire(PelletShot, tips.left, a, PelletSpeed);
  Fire(PelletShot, tips.right, -180 - a, PelletSpeed);
}

bool AttackUnderWay() { return (BossFlags & (SweepUnderWay | ReticleOut)) != 0; }

}  // namespace

void LaunchAttacks(Actor& boss) {
  if ((Random() & 31) == 31 && !AttackUnderWay()) {
    if (Bullet* reticle = SpawnBullet(LockOnReticle)) {
      reticle->x = boss.x;
      reticle->y = boss.y;
      // Set only once the crosshair exists, because the crosshair clears it at the end of its
      // life; a bit without one would block both attacks.
      BossFlags = static_cast<std::uint16_t>(BossFlags | ReticleOut);
    }
  }
  // Drawn even when the lock-on has just launched, so the sequence of draws stays the same.
  if ((Random() & 31) == 31 && !AttackUnderWay() && TorsoFields(boss).armAngle == ArmsAtRest) {
    if (Actor* hawk = SpawnActor(SwoopHawk)) {
      hawk->x = boss.x;
      hawk->y = boss.y + 40;
      // This bit drives the arms. TurnArms clears it once they are back at rest, whether or not
      // the hawk is still alive.
      BossFlags = static_cast<std::uint16_t>(BossFlags | SweepUnderWay);
    }
  }
}

// A sweep goes from 120 down by 5 a frame to 0, then from 349 to 244, which snaps to 240. The way
// back adds 17 a frame: 257 up to 359, then 16 up to 101, which snaps to 120 and ends it. The tips
// were drawn before this turn, so a pellet leaves the previous angle's thumb along the new angle.
void TurnArms(Actor& boss, const ThumbTips& tips) {
  std::uint16_t a = TorsoFields(boss).armAngle;
  if ((BossFlags & SweepUnderWay) && !(BossFlags & SweepReturning)) {
    a = static_cast<std::uint16_t>(a - 5);
    // Below zero the unsigned angle wraps; it is folded back so that 0 is followed by 349.
    if (a >= 360) a = static_cast<std::uint16_t>(360 - a % 360);
    if (a > 234 && a < 246) {
      a = 240;
      BossFlags = static_cast<std::uint16_t>(BossFlags | SweepReturning);
    }
    TorsoFields(boss).armAngle = a;
    FireSweepPair(a, tips);
    return;
  }
  a = static_cast<std::uint16_t>(a + 17);
  if (a >= 360) a = static_cast<std::uint16_t>(a % 360);
  TorsoFields(boss).armAngle = a;
  // Resting arms pass here too: 120 + 17 = 137 falls in the window and returns to 120. The window
  // is wider than one step of 17, so the way back can't jump over it.
  if (a > 99 && a < 141) {
    TorsoFields(boss).armAngle = ArmsAtRest;
    BossFlags = static_cast<std::uint16_t>(BossFlags & ~(SweepUnderWay | SweepReturning));
  } else if (BossFlags & SweepReturning) {
    FireSweepPair(a, tips);
  }
}

void FireLockOnVolley(const Actor& boss, const ThumbTips& tips) {
  if (!(BossFlags & ReticleOut) || !(FrameParity & 1)) return;
  const Bullet* reticle = FindBullet(LockOnReticle);
  if (reticle == nullptr) return;
  // One volley spends the lock; the crosshair has to overlap the player again to renew it.
  if (BossFlags & ReticleLocked) {
    BossFlags = static_cast<std::uint16_t>(BossFlags & ~ReticleLocked);
    FireAt(OrbShot, {boss.x + 15, boss.y - 10}, *reticle, OrbSpeed);
    FireAt(OrbShot, {boss.x - 15, boss.y - 10}, *reticle, OrbSpeed);
  } else {
    FireAt(PelletShot, tips.left, *reticle, PelletSpeed);
    FireAt(PelletShot, tips.right, *reticle, PelletSpeed);
  }
}

void LockOnReticle(Bullet& b) {
  if (FirstCall(b)) {
    b.halfWidth = 40;
    b.halfHeight = 40;
    b.phase = ReticleLife;
  }
  const Actor* boss = FindActor(TorsoBoss);
  // When the torso dies, Die clears BossFlags itself, so only the bullet is left to remove.
  if (boss == nullptr) {
    ClearBullet(b);
    return;
  }

  // The tether blinks: on even frames it is drawn with the null pen. Gentle: always drawn.
  const bool lit = Alternating((FrameParity & 1) != 0, true);
  const gdi::Obj pen = lit ? gdi::CreatePen(gdi::PsSolid, 1, gdi::Rgb(255, 255, 255))
                           : gdi::GetStockObject(gdi::NullPen);
  const gdi::Obj previous = gdi::SelectObject(BackBuffer, pen);
  gdi::MoveToEx(BackBuffer, b.x, b.y, nullptr);
  gdi::LineTo(BackBuffer, boss->x, boss->y);
  if (previous != nullptr) gdi::SelectObject(BackBuffer, previous);
  if (lit) gdi::DeleteObject(pen);

  const Actor* player = FindActor(PlayerAngel);
  // The crosshair pulses from 64 px down to 16 in eight frames; gentle holds it at 48.
  const int k = Gentle ? 3 : ((b.phase & 6) >> 1) + 1;
  int srcX = 32;
  if (player != nullptr && Overlaps(b, *player)) {
    srcX = 48;
    BossFlags = static_cast<std::uint16_t>(BossFlags | ReticleLocked);
  }
  gdi::StretchBlt(BackBuffer, b.x - 8 * k, b.y - 8 * k, 16 * k, 16 * k, SpriteSheet[ReticleSheet],
                  srcX, 80, 16, 16, gdi::SrcPaint);

  // Each axis gains 1 a frame toward a point 20 above the player's y, up to 8. Turning round from
  // full speed takes eight frames just to stop, so the crosshair overshoots and swings back.
  if (player != nullptr) {
    const int aimY = player->y - 20;
    if (player->x > b.x && b.vx < ReticleTopSpeed) b.vx += 1;
    if (player->x < b.x && b.vx > -ReticleTopSpeed) b.vx -= 1;
    if (aimY > b.y && b.vy < ReticleTopSpeed) b.vy += 1;
    if (aimY < b.y && b.vy > -ReticleTopSpeed) b.vy -= 1;
  }

  b.phase = static_cast<std::uint8_t>(b.phase - 1);
  b.x += b.vx;
  b.y += b.vy;
  if (b.phase == 0) {
    BossFlags = static_cast<std::uint16_t>(BossFlags & ~(ReticleOut | ReticleLocked));
    ClearBullet(b);
  }
}
