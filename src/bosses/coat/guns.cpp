/*
 * Summons the boss's guns and runs them. A bubble grows beside him, shows his order and then gives
 * up its slot to a gun placed around the playfield's centre. The gun grows for about 90 frames,
 * tied to his hand by lightning, and can neither fire nor be hit until it is full size. Then it
 * shoots at the player every fourth frame, and each shot throws it back. Shot down or driven out
 * of the playfield, it gives back its place in BossScratchB, which leaves room for another.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/coat/coat.h"
#include "bosses/coat/parts.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "effects/effects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(CommandBubble);
NAME_BEHAVIOR(SummonedGun);
NAME_BEHAVIOR(GunTracer);

namespace {

// What the bubble keeps in the shared record's generic fields.
struct BubbleFields {
  double& size;                // scaleX
  std::uint16_t& textFrames;   // counter1
  explicit BubbleFields(Actor& a) : size(a.scaleX), textFrames(a.counter1) {}
};

// What the gun keeps there.
struct GunFields {
  std::uint8_t& sinceShot;   // phase
  std::uint16_t& heading;    // counter0: away from the player, whole degrees
  std::uint16_t& bob;        // counter2: index into BobTable
  double& size;              // scaleX
  explicit GunFields(Actor& a) : sinceShot(a.phase), heading(a.counter0), bob(a.counter2), size(a.scaleX) {}
};

struct TracerFields {
  std::uint8_t& age;  // phase
  explicit TracerFields(Bullet& b) : age(b.phase) {}
};

constexpr int BubbleSheet = 15;
constexpr int GlowSheet = 16;
// Points for each hit, not the gun's health, which SummonedGun sets to 8.
constexpr int GunHitPoints = 60;
constexpr int GunKillPoints = 2000;
constexpr int TextFrames = 16;
constexpr int GunMargin = 40;
constexpr int TracerMargin = 10;

// "使" alone for the first frames, then "使え".
constexpr char OrderText[] = "\x8e\x67\x82\xa6";

struct GunCorner {
  double offset;  // degrees from the heading
  double radius;
};

// Neighbouring parts repeat the corners where they meet, such as {167.9, 42.95} here and in
// Barrel; change both or a gap opens.
constexpr GunCorner MuzzleCap[] = {{169.4, 48.84}, {167.9, 42.95}, {-161.6, 44.27}, {-163.7, 50.0}};
constexpr GunCorner Barrel[] = {{167.9, 42.95}, {158.6, 24.7},   {163.3, 20.88}, {63.4, 6.71},
                                {-53.1, 5.0},   {-90, 4.0},      {-90, 12.0},    {-149, 23.33},
                                {176.2, 30.07}, {176.8, 36.06},  {180, 38.0},    {-175.5, 38.12},
                                {-165.5, 32.02}, {-153.4, 31.31}, {-161.6, 44.27}};
constexpr GunCorner Grip[] = {{63.4, 6.71},   {58, 9.43},    {12.5, 36.88}, {-19.9, 38.28},
                              {-37.4, 21.4},  {-14.9, 15.53}, {-53.1, 5.0}};
constexpr GunCorner Stock[] = {{15.5, 37.36}, {14, 41.23},   {11.3, 40.79}, {2.5, 46.04},
                               {-8.7, 46.53}, {-18, 42.06},  {-20.6, 42.72}, {-22.6, 39.0},
                               {-12.5, 36.88}, {-11.6, 39.81}, {-6.8, 42.3},  {0, 42.0},
                               {4.4, 39.12},  {4.8, 36.12}};
constexpr GunCorner Muzzle = {175, 58};

// Turns a corner's polar form into a pixel. The heading points away from the player, so offsets
// near 180 lie on the player's side: with heading 180 and size 1 the Muzzle corner has angle 355
// and lands at (57, -5) from the gun.
gdi::Point GunPoint(const Actor& gun, int heading, double size, GunCorner c) {
  const double theta = (heading + c.offset) * DegToRad;
  return {gun.x + TruncToInt(std::cos(theta) * (size * c.radius)),
          gun.y + TruncToInt(std::sin(theta) * (size * c.radius))};
}

template <std::size_t N>
void FillPart(const Actor& gun, int heading, double size, const GunCorner (&corners)[N]) {
  gdi::Point points[N];
  for (std::size_t i = 0; i < N; ++i) points[i] = GunPoint(gun, heading, size, corners[i]);
  gdi::Polygon(BackBuffer, points, static_cast<int>(N));
}

void DrawGun(Actor& gun) {
  GunFields f(gun);
  const bool flicker = f.size < 1.0 && Alternating(f.bob & 1, false);
  const gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, flicker ? gdi::Rgb(150, 150, 150) : gdi::Rgb(100, 100, 100));
  const gdi::Obj dark = gdi::CreateSolidBrush(flicker ? gdi::Rgb(100, 100, 100) : gdi::Rgb(50, 50, 50));
  const gdi::Obj light = gdi::CreateSolidBrush(flicker ? gdi::Rgb(250, 250, 250) : gdi::Rgb(200, 200, 200));
  // The first pen and brush to come out are kept, because they must go back in at the end.
  const gdi::Obj oldPen = gdi::SelectObject(BackBuffer, pen);
  const gdi::Obj oldBrush = gdi::SelectObject(BackBuffer, dark);
  FillPart(gun, f.heading, f.size, MuzzleCap);
  gdi::SelectObject(BackBuffer, light);
  FillPart(gun, f.heading, f.size, Barrel);
  gdi::SelectObject(BackBuffer, dark);
  FillPart(gun, f.heading, f.size, Grip);
  gdi::SelectObject(BackBuffer, light);
  FillPart(gun, f.heading, f.size, Stock);
  // GDI does not delete an object that is still selected, so the old pen and brush return before
  // the three deletions.
  if (oldPen != nullptr) gdi::SelectObject(BackBuffer, oldPen);
  if (oldBrush != nullptr) gdi::SelectObject(BackBuffer, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(dark);
  gdi::DeleteObject(light);
}

gdi::Point Leg(gdi::Point from, int degrees, int length) {
  const double r = degrees * DegToRad;
  return {from.x + TruncToInt(std::cos(r) * length), from.y + TruncToInt(std::sin(r) * length)};
}

// One lightning bolt from the gun to the boss's hand in four kinked legs and a last stretch.
void DrawBolt(const Actor& gun, gdi::Point hand) {
  const int dx = gun.x - hand.x;
  const int dy = gun.y - hand.y;
  // The differences run from the hand to the gun, so the added 180 turns the angle to point from
  // the gun to the hand.
  const int toward = TruncToInt(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * RadToDeg) + 180;
  // Two thirds of the summed distances stand in for the bolt's length. For 100 across and 30 down,
  // left is 86 and step 21; after three legs 23 remain, so the fourth takes up the rounding.
  int left = TruncToInt((std::abs(dx) + std::abs(dy)) * 0.6666666666666666);
  const int step = left / 4;

  int r = step + RandomSignedStep(15);
  // One draw sets the side for the whole bolt: the first leg strays up to 15 degrees, the second
  // bends back by up to 31, the third heads straight and the fourth strays like the first.
  const bool bentBack = !(Random() & 1);
  int alpha = bentBack ? toward - (Random() & 15) : toward + (Random() & 15);
  const gdi::Point p1 = Leg({gun.x, gun.y}, alpha, r);
  left -= step;

  r = step + RandomSignedStep(15);
  alpha = bentBack ? alpha + (Random() & 31) : alpha - (Random() & 31);
  const gdi::Point p2 = Leg(p1, alpha, r);
  left -= step;

  r = step + RandomSignedStep(15);
  const gdi::Point p3 = Leg(p2, toward, r);
  left -= step;

  r = left + RandomSignedStep(15);
  alpha = bentBack ? toward - (Random() & 15) : toward + (Random() & 15);
  const gdi::Point p4 = Leg(p3, alpha, r);

  // The last stretch ends exactly at the hand, so the random legs never leave the bolt hanging
  // loose.
  const gdi::Point path[6] = {{gun.x, gun.y}, p1, p2, p3, p4, hand};
  for (int i = 0; i < 5; ++i) {
    gdi::MoveToEx(BackBuffer, path[i].x, path[i].y, nullptr);
    gdi::LineTo(BackBuffer, path[i + 1].x, path[i + 1].y);
  }
}

// Two gold bolts and a blue one to the boss's outstretched hand. Once he has died there is no hand
// to tie to, and the tether (with its draws) is left out.
void DrawTether(const Actor& gun) {
  const Actor* boss = LivingCoatBoss();
  if (boss == nullptr) return;
  const gdi::Point hand{boss->x - 80, boss->y};
  const gdi::Obj gold = gdi::CreatePen(gdi::PsSolid, 1, gdi::PaletteIndex(179));
  const gdi::Obj blue = gdi::CreatePen(gdi::PsSolid, 1, gdi::PaletteIndex(153));
  const gdi::Obj previous = gdi::SelectObject(BackBuffer, gold);
  DrawBolt(gun, hand);
  DrawBolt(gun, hand);
  gdi::SelectObject(BackBuffer, blue);
  DrawBolt(gun, hand);
  if (previous != nullptr) gdi::SelectObject(BackBuffer, previous);
  gdi::DeleteObject(gold);
  gdi::DeleteObject(blue);
}

void LoseGun(Actor& gun) {
  ClearActor(gun);
  // Both ways of losing a gun must pass through here, or StartAttack would count it against
  // MaxGuns for good.
  BossScratchB = static_cast<std::int16_t>(BossScratchB - 1);
}

// Returns false once the gun has been shot down.
bool TakeHits(Actor& gun) {
  return TakeBossHits(gun, GunHitPoints, [&](Actor&) {
    AddShotGauge(4);
    // The position is read before LoseGun frees the record.
    KillReward(gun.x, gun.y, GunKillPoints);
    SpawnAt(FlareSmall, gun.x, gun.y);
    LoseGun(gun);
  });
}

void Fire(Actor& gun, double c, double n) {
  GunFields f(gun);
  // sinceShot counts 0, 1, 2 and fires at 3, which makes one shot in four calls.
  if (f.sinceShot <= 2) {
    f.sinceShot = static_cast<std::uint8_t>(f.sinceShot + 1);
    return;
  }
  f.sinceShot = 0;
  const gdi::Point m = GunPoint(gun, f.heading, f.size, Muzzle);
  if (Bullet* tracer = SpawnAt(GunTracer, m.x, m.y)) {
    // The speed comes from the exact direction, not from the whole-degree heading, so the aim is
    // finer than the drawing.
    tracer->vx = TruncToInt(c * 15);
    tracer->vy = TruncToInt(n * 15);
    // Gentle: the glow of every fourth frame's shot is left out.
    if (!Gentle) {
      gdi::BitBlt(BackBuffer, m.x - 32, m.y - 32, 64, 64, SpriteSheet[GlowSheet], 0, 0,
                  gdi::SrcPaint);
    }
  }
  // The recoil moves the gun up to 10 pixels away from the player per shot, even when the bullet
  // pool was full. Nothing else shifts it for good, so this is what finally drives it out of the
  // playfield.
  gun.x -= gun.vx / 2;
  gun.y -= gun.vy / 2;
}

}  // namespace

void CommandBubble(Actor& a) {
  BubbleFields f(a);
  if (FirstCall(a)) {
    f.size = 0.1;
  }
  // Once the boss has died the bubble stays where it last saw him.
  if (const Actor* boss = LivingCoatBoss()) {
    a.x = boss->x - 5;
    a.y = boss->y - 30;
  }
  const double s = f.size;
  gdi::StretchBlt(BackBuffer, a.x - TruncToInt(24 * s), a.y, TruncToInt(48 * s), TruncToInt(32 * s),
                  SpriteSheet[BubbleSheet], 0, 0, 48, 32, gdi::SrcPaint);
  // Repeated steps of 0.1 fall just short of 1.0 after nine, so a tenth is taken and the size
  // settles near 1.1; the bubble is then 52 pixels wide, not 48.
  if (f.size < 1.0) f.size += 0.1;
  if (f.size >= 1.0) {
    const ScopedObject font(BackBuffer, CreateGothicFont(14, 12));
    gdi::SetTextColor(BackBuffer, gdi::Rgb(0, 0, 0));
    // The last argument counts bytes, and each character takes two, so it must stay even.
    gdi::TextOut(BackBuffer, a.x - 24, a.y + 12, OrderText, f.textFrames < 4 ? 2 : 4);
    f.textFrames = static_cast<std::uint16_t>(f.textFrames + 1);
  }
  // The text shows for 17 frames, and BossFlags stays raised until then, which holds back the next
  // attack.
  if (f.textFrames <= TextFrames) return;

  BossFlags = 0;
  ClearActor(a);
  // The bubble's own slot has just been freed, so the gun always finds one.
  Actor* gun = SpawnActor(SummonedGun);
  // From ClearActor on, a and f must stay untouched, since the new gun may sit in the same slot.
  if (gun == nullptr) return;
  const bool right = Random() & 1;
  const int across = Random() & 127;
  gun->x = right ? PlayfieldCenterX + across : PlayfieldCenterX - across;
  const bool below = Random() & 1;
  const int down = Random() & 255;
  gun->y = below ? PlayfieldCenterY + down : PlayfieldCenterY - down;
}

void SummonedGun(Actor& a) {
  GunFields f(a);
  if (FirstCall(a)) {
    a.halfWidth = 20;
    a.halfHeight = 20;
    f.size = 0.1;
    a.hp = 8;
  }
  // Once full-sized, the gun passes 1.0 again on each call and is set back, so the exact
  // comparison with 1.0 below holds.
  f.size += 0.01;
  if (f.size > 1.0) {
    f.size = 1.0;
    a.attrs = static_cast<std::uint8_t>(a.attrs | HomingTarget);
  }

  const Spot player = PlayerSpot();
  // The two factors multiply to slightly more than 1, so dropping them would change results: with
  // the player due left the cosine falls just short of -1 and vx becomes -19, not -20.
  const double theta =
      std::atan2(static_cast<double>(player.y - a.y), static_cast<double>(player.x - a.x)) * RadToDeg * DegToRad;
  const double c = std::cos(theta);
  const double n = std::sin(theta);
  // vx and vy hold the aim, not a motion; they feed the heading and the recoil.
  a.vx = TruncToInt(c * 20);
  a.vy = TruncToInt(n * 20);

  if (OutsidePlayfield(a.x, a.y, GunMargin)) {
    LoseGun(a);
    return;
  }
  // The truncated angle lies between -180 and 180, so the sum is 0 to 360 and fits the unsigned
  // field.
  f.heading = static_cast<std::uint16_t>(
      TruncToInt(std::atan2(static_cast<double>(a.vy), static_cast<double>(a.vx)) * RadToDeg) + 180);

  const int bob = 2 * BobTable[f.bob];
  // The bob counts for drawing, hits and the muzzle, and is taken off again below so that it does
  // not add up over the frames.
  a.y += bob;
  DrawGun(a);
  if (f.size == 1.0) {
    // After a kill the record is already freed, so the bob must not be taken off it.
    if (!TakeHits(a)) return;
    Fire(a, c, n);
  } else if (!(f.bob & 1)) {
    // Lightning shows on every other call while the gun grows.
    DrawTether(a);
  }
  a.y -= bob;
  f.bob = static_cast<std::uint16_t>(f.bob >= 19 ? 0 : f.bob + 1);
}

void GunTracer(Bullet& b) {
  TracerFields f(b);
  if (FirstCall(b)) {
    b.halfWidth = 10;
    b.halfHeight = 10;
    b.damage = 1;
    b.attrs = DrainHazard;
  }
  {
    const bool pale = Alternating(f.age & 1, SlowBeat());
    const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 10,
                                                      pale ? gdi::Rgb(150, 250, 250)
                                                           : gdi::Rgb(50, 200, 200)));
    gdi::MoveToEx(BackBuffer, b.x, b.y, nullptr);
    // The stroke covers the step about to be taken, so the next one starts where it ends and the
    // track is unbroken.
    gdi::LineTo(BackBuffer, b.x + b.vx, b.y + b.vy);
  }
  // Only the lowest bit is used, so wrapping from 255 to 0 does not disturb the alternation.
  f.age = static_cast<std::uint8_t>(f.age + 1);
  if (OutsidePlayfield(b.x, b.y, TracerMargin)) {
    ClearBullet(b);
    return;
  }
  b.x += b.vx;
  b.y += b.vy;
}
