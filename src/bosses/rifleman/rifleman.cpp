#include "bosses/rifleman/rifleman.h"

#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/effects.h"
#include "player/angel.h"
#include "display/gentle.h"

NAME_BEHAVIOR(RiflemenBoss);
NAME_BEHAVIOR(RiflemenBossDying);

namespace {

// What the rifleman keeps in the shared record's generic fields.
struct RiflemanFields {
  std::uint16_t& shakeClock;  // counter0
  std::uint16_t& inVolley;    // counter1: 1 during a volley
  std::uint16_t& volleyLeft;  // counter2: volley frames left
  std::uint16_t& volleyKind;  // param: BeamVolley or SphereVolley
  explicit RiflemanFields(Actor& a)
      : shakeClock(a.counter0), inVolley(a.counter1), volleyLeft(a.counter2), volleyKind(a.param) {}
};

// What the wreck keeps.
struct WreckFields {
  std::uint16_t& countdown;  // param
  explicit WreckFields(Actor& a) : countdown(a.param) {}
};

constexpr int LevelPose = 11;
constexpr int RaisedPose = 12;
constexpr std::uint16_t SphereVolley = 0;
constexpr std::uint16_t BeamVolley = 1;
constexpr int FullyIn = -70;  // the slide at which he fires
constexpr int HitPoints = 60;
constexpr int KillPoints = 14000;
constexpr std::uint8_t KillGauge = 40;  // tenths
constexpr std::uint16_t WreckFrames = 30;

// Both poses are black-backed pictures without a mask: OR-ed straight onto the playfield.
void DrawPose(const Actor& a, int sheet) {
  gdi::BitBlt(BackBuffer, a.x - 36, a.y - 75, 72, 150, SpriteSheet[sheet], 0, 0, gdi::SrcPaint);
}

void Fire(Actor& a) {
  RiflemanFields f(a);
  f.inVolley = 1;
  if (f.volleyLeft == 0) f.volleyLeft = 10;
  const int muzzleX = a.x - 90;
  const int muzzleY = a.y - 30;
  SpawnAt(FlareSmall, muzzleX, muzzleY);
  // The kind is settled even when its record finds no slot, so the volley keeps its timing.
  if ((Random() & 3) == 1) {
    SpawnAt(FaceSphere, muzzleX, muzzleY);
    f.volleyKind = SphereVolley;
  } else {
    SpawnAt(RifleBeam, muzzleX, muzzleY);
    f.volleyKind = BeamVolley;
  }
}

void Die(Actor& a) {
  AddShotGauge(KillGauge);
  KillReward(a.x, a.y, KillPoints);
  SpawnAt(FlareSmall, a.x, a.y);
  BossFlags = 0;
  BossScratchB = 0;
  BossScratchA = 0;
  WreckFields(a).countdown = WreckFrames;
  a.behavior = RiflemenBossDying;
}

}  // namespace

void RiflemenBoss(Actor& a) {
  if (BossEntered == 0) return;
  RiflemanFields f(a);
  if (FirstCall(a)) {
    a.hp = 40;
    a.halfWidth = 40;
    a.halfHeight = 80;
  }
  a.attrs = static_cast<std::uint8_t>(a.attrs | HomingTarget);
  // Only y carries over between calls: x is rebuilt from the right edge every time.
  a.x = PlayfieldRight() + 36;

  if (f.inVolley == 0) {
    if (const Actor* player = FindActor(PlayerAngel)) a.y += player->y + 20 < a.y ? -2 : 2;
  }

  f.shakeClock = static_cast<std::uint16_t>(f.shakeClock + 1);
  a.vy = (f.shakeClock & 1) ? 2 : -2;

  if (f.inVolley != 0) {
    a.vx += f.volleyKind == SphereVolley ? 5 : 1;
  } else if (a.vx > FullyIn) {
    a.vx -= 1;
  }
  if (a.vx <= FullyIn) Fire(a);

  a.x += a.vx + a.vy;
  a.y += a.vy;

  if (f.inVolley != 0) {
    a.attrs = static_cast<std::uint8_t>(a.attrs & ~HomingTarget);
    DrawPose(a, RaisedPose);
    if (f.volleyLeft == 0) {
      f.inVolley = 0;
    } else {
      f.volleyLeft = static_cast<std::uint16_t>(f.volleyLeft - 1);
    }
    SpawnAt(f.volleyKind == BeamVolley ? MuzzlePuffCyan : MuzzlePuffGrey, a.x - 10,
            a.y + 7 * f.volleyLeft - 90);
  } else {
    DrawPose(a, LevelPose);
  }

  TakeBossHits(a, HitPoints, Die);
}

void RiflemenBossDying(Actor& a) {
  WreckFields f(a);
  const int jx = JitterTable[Random() & 15];
  const int jy = JitterTable[Random() & 15];
  const bool level = Random() & 1;
  DrawPose(a, Alternating(level, true) ? LevelPose : RaisedPose);
  f.countdown = static_cast<std::uint16_t>(f.countdown - 1);
  if (f.countdown & 1) SpawnAt(FlareMedium, a.x + 4 * jx, a.y + 4 * jy);
  if (f.countdown == 5) {
    SpawnAt(FlareBig, a.x, a.y);
    ClearActor(a);
  }
}
