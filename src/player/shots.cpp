/*
 * Moves and draws the player's two kinds of shot and the effects of a hit, one step per call,
 * keeping all progress in the record's own fields. FirstCall guards each behaviour's set-up, and a
 * behaviour ends by clearing its own slot. Homing shots read the actor pool for a target and spawn
 * a trail record on each step. HitGlow and HitDebris first count down the start delay that their
 * spawner left in phase.
 */
#include "player/shots.h"

#include <algorithm>
#include <cmath>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "display/gentle.h"

namespace {

void Ellipse(int x, int y, int rx, int ry, gdi::ColorRef color) {
  ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 2, color));
  // Start and end both at the centre: the arc closes into the whole ellipse.
  gdi::Arc(BackBuffer, x - rx, y - ry, x + rx, y + ry, x, y, x, y);
}

// Not the nearest target: every homing shot in flight steers at the one in the highest slot.
const Actor* HomingTargetActor() {
  for (int slot = ActorSlots - 1; slot >= 0; --slot) {
    if (ActorPool[slot].attrs & HomingTarget) return &ActorPool[slot];
  }
  return nullptr;
}

// Gives -3, -2, 2 or 3 and never 0, so a shot at rest is sure to start moving.
int HomingStartSpeed() {
  if (Random() & 1) return 2 + (Random() & 1);
  return -2 - (Random() & 1);
}

}  // namespace

void ChargedShot(Actor& a) {
  if (FirstCall(a)) {
    a.attrs |= PlayerShot;
  }
  // Losing PlayerShot after the first call means the shot is spent, and it goes before being drawn
  // again.
  if (!(a.attrs & PlayerShot)) {
    ClearActor(a);
    return;
  }
  // The hit box is flatter than the drawn ellipse: at scale 1 it reaches 20 by 15 from the centre,
  // the outline 20 by 20.
  a.halfWidth = TruncToInt(a.scaleX * 20);
  a.halfHeight = TruncToInt(a.scaleY * 15);
  Ellipse(a.x, a.y, TruncToInt(a.scaleX * 20), TruncToInt(a.scaleY * 20), gdi::PaletteIndex(96));
  Ellipse(a.x, a.y, TruncToInt(a.scaleX * 19), TruncToInt(a.scaleY * 18), gdi::PaletteIndex(187));
  a.x += a.vx;
  a.y += a.vy;
  if (a.y < PlayfieldTop()) {
    ClearActor(a);
    return;
  }
  // Changed after the move, so a shot spawned with vy -10 climbs 10, then 12, then 14. The width
  // grows faster than the height, flattening the ellipse as it rises.
  a.vy -= 2;
  a.scaleY *= 1.05;
  a.scaleX *= 1.1;
}
NAME_BEHAVIOR(ChargedShot);

void HomingShot(Actor& a) {
  if (FirstCall(a)) {
    a.halfWidth = 20;
    a.halfHeight = 20;
    a.vy = -8;
    a.attrs |= PlayerShot;
  }
  // Each hit disarms the shot; it re-arms every 16th frame of its age.
  if ((a.phase & 15) == 15) a.attrs |= PlayerShot;

  // Taken before the velocity changes, so position minus velocity is where the shot stood one step
  // ago and the trail joins up. With no free bullet slot the shot simply flies on without this
  // piece.
  if (Bullet* trail = SpawnBullet(HomingTrail)) {
    trail->x = a.x;
    trail->y = a.y;
    trail->vx = a.vx;
    trail->vy = a.vy;
  }

  const int age = a.phase;
  // Integer division sets the pace of the launch: vy goes -8, -9, -10, -11, -12, -14, -16 over six
  // calls, while a speed below 6 does not grow.
  if (age < 6) {
    a.vx += a.vx / 6;
    a.vy += a.vy / 6;
  } else if (age < 60) {
    if (const Actor* target = HomingTargetActor()) {
      const int tx = target->x;
      const int ty = target->y;
      // The limit is tested before the step, so a speed of 15 can still become 18. The aim is 20
      // above the target's centre.
      if (tx > a.x && a.vx < 16) a.vx += 3;
      if (tx < a.x && a.vx > -16) a.vx -= 3;
      if (ty - 20 > a.y && a.vy < 16) a.vy += 3;
      if (ty - 20 < a.y && a.vy > -16) a.vy -= 3;
    } else {
      // Without a target the shot keeps its heading and gains half its speed per call: from 2 it
      // goes 3, 4, 6, 9, 13, 19, then 24 by the clamp.
      if (a.vx == 0 && a.vy == 0) {
        a.vx = HomingStartSpeed();
        a.vy = HomingStartSpeed();
      }
      a.vx += a.vx / 2;
      a.vy += a.vy / 2;
      a.vx = std::clamp(a.vx, -24, 24);
      a.vy = std::clamp(a.vy, -24, 24);
    }
  } else {
    ClearActor(a);
    return;
  }
  if (a.phase < 200) a.phase = static_cast<std::uint8_t>(a.phase + 1);
  a.x += a.vx;
  a.y += a.vy;

  if (OutsidePlayfield(a.x, a.y, 40)) ClearActor(a);
}
NAME_BEHAVIOR(HomingShot);

void HomingTrail(Bullet& b) {
  if (FirstCall(b)) {
    b.phase = 7;
  }
  // Phase is both pen width and brightness: the line goes from width 7 at grey 250 down to width 1
  // at grey 130, then the slot is cleared.
  const int g = (20 * b.phase + 110) & 255;
  {
    ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, b.phase, gdi::Rgb(g, g, g)));
    gdi::MoveToEx(BackBuffer, b.x, b.y, nullptr);
    gdi::LineTo(BackBuffer, b.x - b.vx, b.y - b.vy);
  }
  b.phase = static_cast<std::uint8_t>(b.phase - 1);
  if (b.phase == 0) ClearBullet(b);
}
NAME_BEHAVIOR(HomingTrail);

void HitGlow(Actor& a) {
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  if (FirstCall(a)) {
    a.vy = 10;
    a.counter0 = 1;
    a.vx = Random() & 7;
  }
  const int s = a.counter0;
  // counter1 is 0 while the burst grows, drawn at sizes 1, 12, 23, 34, 45 and 56; the next step
  // passes 64 and switches to shrinking.
  if (a.counter1 == 0) {
    gdi::BitBlt(BackBuffer, a.x, a.y, s, s, SpriteSheet[8], 0, 0, gdi::SrcPaint);
    a.counter0 = static_cast<std::uint16_t>(a.counter0 + 11);
    if (a.counter0 > 64) {
      a.counter0 = 1;
      a.counter1 = 1;
    }
  } else {
    // Shrinking: the burst is eaten away from its top-left corner.
    gdi::BitBlt(BackBuffer, a.x + s, a.y + s, 64 - s, 64 - s, SpriteSheet[8], s, s, gdi::SrcPaint);
    // Here s runs 1, 10, 19 and so on to 64, where the drawn size is 0; the slot is cleared in
    // that same call.
    a.counter0 = static_cast<std::uint16_t>(a.counter0 + 9);
    if (a.counter0 > 64) {
      ClearActor(a);
      return;
    }
  }
  a.x += a.vx;
  a.y += a.vy;
}
NAME_BEHAVIOR(HitGlow);

namespace {

// Angles are in degrees and radii in pixels, both measured from the shape's centre.
struct PolarPoint {
  int angle, radius;
};

constexpr PolarPoint FeatherShape[8] = {{0, 25},   {30, 15},  {60, 7},  {110, 10},
                                        {150, 10}, {180, 12}, {250, 8}, {-30, 18}};
constexpr PolarPoint QuillShape[5] = {{180, 25}, {185, 10}, {-5, 15}, {0, 20}, {150, 4}};

template <int N>
void DrawShape(const PolarPoint (&shape)[N], int x, int y, int baseAngle, gdi::ColorRef color) {
  gdi::Point points[N];
  for (int i = 0; i < N; ++i) {
    // The base angle turns the whole shape: at 180, the point {0, 25} lands 25 pixels left of x.
    const double theta = (baseAngle + shape[i].angle) * DegToRad;
    points[i] = {x + TruncToInt(shape[i].radius * std::cos(theta)),
                 y + TruncToInt(shape[i].radius * std::sin(theta))};
  }
  ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 1, color));
  ScopedObject brush(BackBuffer, gdi::CreateSolidBrush(color));
  gdi::Polygon(BackBuffer, points, N);
}

// One step of a swing that turns back once it passes the limit; down is 0 while v rises.
void Swing(std::int32_t& v, std::int32_t& down, int limit) {
  // The turn comes one past the limit, so a limit of 10 swings v between -11 and 11.
  if (down == 0) {
    v += 1;
    if (v > limit) down = 1;
  } else {
    v -= 1;
    if (v < -limit) down = 0;
  }
}

}  // namespace

void HitDebris(Actor& a) {
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  if (FirstCall(a)) {
    a.vx = RandomSignedStep(3);
    a.vx /= 2;
    // Starts the swing in its downward half, so that a piece thrown left keeps going left at
    // first.
    if (a.vx < 0) a.word0 = 1;
    if (Random() & 1) a.counter2 = 180;
  }
  // It flickers in its last frames.
  if (Alternating(!((a.param & 1) && a.param > 54), true)) {
    // The tilt follows the sideways speed, up to 55 degrees either way at a vx of 11; counter2
    // adds the half turn chosen at the start.
    const int angle = 5 * a.vx + a.counter2;
    DrawShape(FeatherShape, a.x, a.y, angle, gdi::Rgb(230, 230, 230));
    DrawShape(QuillShape, a.x, a.y, angle, gdi::Rgb(190, 190, 190));
  }
  Swing(a.vx, a.word0, 10);
  Swing(a.vy, a.word1, 5);
  a.y += 4;
  // Only a negative vy counts against the steady fall of 4: at -4 the piece hangs still, at -6 it
  // rises by 3.
  if (a.vy < 0) a.y += TruncToInt(a.vy * 1.2);
  a.x += a.vx;
  a.param = static_cast<std::uint16_t>(a.param + 1);
  if (a.param > 60 || a.y > PlayfieldBottom() + 10) ClearActor(a);
}
NAME_BEHAVIOR(HitDebris);
