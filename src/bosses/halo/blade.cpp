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

NAME_BEHAVIOR(BladeArm);
NAME_BEHAVIOR(ThrownBlade);
NAME_BEHAVIOR(BladeArmDying);
NAME_BEHAVIOR(BladeArmRegrow);

namespace {

constexpr int BladeSheet = 5;
constexpr int HitPoints = 120;
constexpr int KillPoints = 4000;

// The arm's states.
constexpr std::uint16_t Attached = 0;
constexpr std::uint16_t SwingingOut = 1;
constexpr std::uint16_t Away = 2;
constexpr std::uint16_t BladeOut = 3;
constexpr std::uint16_t Recalled = 4;  // the thrown blade writes this when it is back
constexpr std::uint16_t Returning = 5;

constexpr gdi::ColorRef Blue = gdi::Rgb(0, 0, 255);
constexpr gdi::ColorRef Red = gdi::Rgb(255, 0, 0);

// What the arm keeps in the shared record's generic fields.
struct BladeArmFields {
  std::uint16_t& frames;  // counter0: frames within the state
  std::uint16_t& state;   // counter1
  explicit BladeArmFields(Actor& a) : frames(a.counter0), state(a.counter1) {}
};

// What the thrown blade keeps in the shared record's generic fields.
struct ThrownBladeFields {
  std::int32_t& fanAnchorX;  // word0: the left edge at launch, the turning point after the turn
  std::uint16_t& frames;     // counter0: since launch or since the turn
  std::uint16_t& turned;     // counter1
  explicit ThrownBladeFields(Actor& a)
      : fanAnchorX(a.word0), frames(a.counter0), turned(a.counter1) {}
};

// What the wreck and the regrowth keep in the shared record's generic fields.
struct BladeCountFields {
  std::uint16_t& frames;  // counter0: frames left (wreck) or frames grown (regrowth)
  explicit BladeCountFields(Actor& a) : frames(a.counter0) {}
};

void Line(int x0, int y0, int x1, int y1) {
  gdi::MoveToEx(BackBuffer, x0, y0, nullptr);
  gdi::LineTo(BackBuffer, x1, y1);
}

// A filled grey triangle, outline and fill alike.
void Fan(int grey, const gdi::Point (&points)[3]) {
  const gdi::ColorRef colour = gdi::Rgb(grey, grey, grey);
  const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 1, colour));
  const ScopedObject brush(BackBuffer, gdi::CreateSolidBrush(colour));
  gdi::Polygon(BackBuffer, points, 3);
}

// The blade flying back, mirrored: it covers x - 20 to x + 40, not centred on x.
void DrawMirroredBlade(int x, int y) {
  gdi::StretchBlt(BackBuffer, x + 40, y - 80, -59, 160, SpriteSheet[BladeSheet], 61, 0, 59, 160,
                  gdi::SrcAnd);
  gdi::StretchBlt(BackBuffer, x + 40, y - 80, -60, 160, SpriteSheet[BladeSheet], 0, 0, 60, 160,
                  gdi::SrcPaint);
}

// Hits on the arm; returns false once it has died.
bool ArmTakesHits(Actor& arm) {
  return TakeBossHits(arm, HitPoints, [&](Actor&) {
    KillReward(arm.x, arm.y, KillPoints);
    arm.attrs = static_cast<std::uint8_t>(arm.attrs & ~ContactHazard);
    BreakOff(arm, BladeArmDying, ArmWreckFrames);
  });
}

// Step of the arm's state machine; a state entered on this call runs on at once where the chain
// of checks allows it.
void RunStates(Actor& arm, const Actor& body) {
  BladeArmFields f(arm);
  if (f.state == Attached) {
    arm.x = body.x + BladeAttachX;
    arm.y = body.y + BladeAttachY;
    if ((Random() & 31) == 31) {
      arm.vx = 0;
      f.frames = 0;
      f.state = SwingingOut;
    }
    return;
  }
  if (f.state == SwingingOut) {
    arm.vx -= 2;
    arm.y = body.y + BladeAttachY;
    if (f.frames > 20) {
      arm.vx = 0;
      arm.vy = 0;
      f.frames = 0;
      f.state = Away;
    } else {
      f.frames = static_cast<std::uint16_t>(f.frames + 1);
      const int n = f.frames;
      if (Alternating(n & 1, true))
        Fan((255 - 10 * n) & 255, {{body.x - 20, body.y - 15},
                                   {arm.x - 10, arm.y - 84 + 4 * n},
                                   {arm.x, arm.y + 84 - 4 * n}});
    }
  }
  if (f.state == Away) {
    arm.attrs = static_cast<std::uint8_t>(arm.attrs & ~HomingTarget);
    f.frames = static_cast<std::uint16_t>(f.frames + 1);
    if (f.frames > 60) {
      f.frames = 0;
      // Without a slot for the blade the arm stays away and tries again 61 calls later, rather
      // than wait for a blade that never comes.
      if (Actor* thrown = SpawnActor(ThrownBlade)) {
        const Actor* player = FindActor(PlayerAngel);
        ThrownBladeFields t(*thrown);
        t.fanAnchorX = PlayfieldLeft();
        thrown->x = PlayfieldLeft() + 20;
        thrown->y = player != nullptr ? player->y : arm.y;
        f.state = BladeOut;
      }
    }
  }
  if (f.state == Recalled) {
    f.frames = static_cast<std::uint16_t>(f.frames + 1);
    if (f.frames > 10) f.state = Returning;
  }
  if (f.state == Returning) {
    arm.attrs = static_cast<std::uint8_t>(arm.attrs | HomingTarget);
    arm.vx = (body.x - arm.x - 40) / 6;
    arm.vy = (body.y - arm.y + 50) / 6;
    if (body.x - 60 < arm.x && arm.x < body.x - 40 && body.y + 30 < arm.y && arm.y < body.y + 50) {
      f.frames = 0;
      f.state = Attached;
    }
  }
}

}  // namespace

void DrawBlade(int x, int y) {
  gdi::BitBlt(BackBuffer, x - 30, y - 80, 60, 160, SpriteSheet[BladeSheet], 61, 0, gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, x - 30, y - 80, 60, 160, SpriteSheet[BladeSheet], 0, 0, gdi::SrcPaint);
}

void BladeArm(Actor& a) {
  if (BossEntered == 0) return;
  if (FirstCall(a)) {
    a.halfWidth = 25;
    a.halfHeight = 70;
    a.attrs = HomingTarget | ContactHazard;
    a.hp = 5;
  }
  DrawBlade(a.x, a.y);
  const Actor* body = FindBody();
  if (body == nullptr) {
    // Broken off with its body: no score.
    a.attrs = static_cast<std::uint8_t>(a.attrs & ~ContactHazard);
    BreakOff(a, BladeArmDying, ArmWreckFrames);
    return;
  }
  RunStates(a, *body);
  if (!ArmTakesHits(a)) return;
  a.x += a.vx;
  a.y += a.vy;
}

void ThrownBlade(Actor& a) {
  ThrownBladeFields f(a);
  if (FirstCall(a)) {
    a.halfWidth = 25;
    a.halfHeight = 70;
    a.attrs = ContactHazard;
    a.vx = 38;
  }
  a.vx -= 2;
  if (a.vx == 0 || a.x < PlayfieldCenterX - PlayfieldWidth) {
    if (f.turned != 0) {
      if (FindBody() == nullptr) {
        ClearActor(a);
        return;
      }
      if (Actor* arm = FindActor(BladeArm)) {
        BladeArmFields(*arm).state = Recalled;
        ClearActor(a);
        return;
      }
    }
    // The turn, or no arm to report to yet: fly on and check again on every later call.
    f.frames = 0;
    f.turned = 1;
    f.fanAnchorX = a.x;
  } else {
    f.frames = static_cast<std::uint16_t>(f.frames + 1);
    const int n = f.frames;
    if (n < 20 && Alternating(n & 1, true)) {
      const int tipX = a.vx >= 0 ? a.x - 10 : a.x + 10;
      Fan((255 - 12 * n) & 255,
          {{f.fanAnchorX, a.y - 40}, {tipX, a.y - 84 + 4 * n}, {a.x, a.y + 84 - 4 * n}});
    }
  }

  if (a.vx >= 0)
    DrawBlade(a.x, a.y);
  else
    DrawMirroredBlade(a.x, a.y);

  {
    const ScopedObject pen(BackBuffer,
                           gdi::CreatePen(gdi::PsSolid, 1,
                                          Alternating(f.frames & 1, SlowBeat()) ? Blue : Red));
    const int left = PlayfieldLeft();
    const int e = a.vx < 0 ? 32 : 0;
    Line(left - 18, a.y - 52, a.x - e + 25, a.y - 65);
    Line(left - 17, a.y - 50, a.x - e + 20, a.y - 60);
    Line(left - 16, a.y - 48, a.x - e + 20, a.y - 55);
  }

  // The thrown blade scores but never breaks.
  TakePlayerShots(a, [](const Actor& shot) {
    BossHitEffects(shot, HitPoints);
    return true;
  });
  a.x += a.vx;
}

void BladeArmDying(Actor& a) {
  BladeCountFields f(a);
  const int jx = JitterTable[Random() & 15];
  const int jy = JitterTable[Random() & 15];
  if (f.frames & 1) SpawnAt(FlareMedium, a.x + 4 * jx, a.y + 4 * jy);
  DrawBlade(a.x, a.y);
  f.frames = static_cast<std::uint16_t>(f.frames - 1);
  a.x += a.vx;
  a.y += a.vy;
  if (f.frames == 0) {
    AddShotGauge(30);
    SpawnAt(FlareBig, a.x, a.y);
    ClearActor(a);
  }
}

void BladeArmRegrow(Actor& a) {
  BladeCountFields f(a);
  // A body that died meanwhile leaves the new arm where it stands; as an arm it breaks off.
  if (const Actor* body = FindBody()) {
    a.x = body->x + BladeAttachX;
    a.y = body->y + BladeAttachY;
  }
  f.frames = static_cast<std::uint16_t>(f.frames + 1);
  if (Alternating(f.frames & 1, true)) DrawBlade(a.x, a.y);
  if (f.frames > RegrowFrames) a.behavior = BladeArm;
}
