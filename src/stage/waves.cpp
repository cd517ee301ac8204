/*
 * Runs the panels of a wave and the bolt a panel may fire. Both panel behaviours share RunPanel,
 * which takes its axes from a PanelKind and reads the position and start delay the director set at
 * spawn. A call steers, draws, may fire, takes the player's shots, then moves or clears the
 * record.
 */
#include "stage/waves.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/effects.h"
#include "player/angel.h"
#include "display/gentle.h"

namespace {

// The two kinds are one panel with the screen axes swapped.
struct PanelKind {
  std::int32_t Actor::*pos;    // along the main axis
  std::int32_t Actor::*speed;  // main-axis speed
  std::int32_t Actor::*swing;  // cross-axis speed
  int center;                  // playfield centre on the main axis
  int size;                    // playfield size on the main axis
};

PanelKind DiverKind() {
  return {&Actor::y, &Actor::vy, &Actor::vx, PlayfieldCenterY, PlayfieldHeight};
}
PanelKind SweeperKind() {
  return {&Actor::x, &Actor::vx, &Actor::vy, PlayfieldCenterX, PlayfieldWidth};
}

// Fills the rows y-19 .. y+19 between two column edges given in either order.
void FillColumns(int y, int edgeA, int edgeB, int stockBrush) {
  if (edgeB < edgeA) std::swap(edgeA, edgeB);
  const gdi::Rect r = {edgeA, y - 19, edgeB, y + 19};
  gdi::FillRect(BackBuffer, &r, gdi::GetStockObject(stockBrush));
}

// The plate turning about its vertical axis like a card: face, edge-on strip, grey back.
void DrawPlate(Actor& a) {
  const double s = a.scaleX;
  const int d19 = TruncToInt(19 * s);
  const int d10 = TruncToInt(10 * s);
  const int d38 = TruncToInt(38 * s);
  const bool rising = a.counter0 == 1;
  if (s > 0) {
    // The black fill must come first: SrcPaint ORs the picture onto what is there, and only black
    // leaves it unchanged.
    FillColumns(a.y, a.x - d19, a.x + d19, gdi::BlackBrush);
    const int top = rising ? a.y - TruncToInt(19 * a.scaleY) : a.y - 19;
    const int height = rising ? TruncToInt(38 * a.scaleY) : 38;
    gdi::StretchBlt(BackBuffer, a.x - d19, top, d38, height, SpriteSheet[9], 0, 0, 38, 38,
                    gdi::SrcPaint);
  } else {
    FillColumns(a.y, a.x - d19, a.x + d19, gdi::GrayBrush);
  }
  if (!rising) {
    // The strip is 10 - |d10| wide, so it is widest edge-on. At s = 0.5, d19 is 9 and d10 is 5: it
    // runs from x + 9 to x + 14.
    const int far = s > 0 ? a.x + d19 - d10 + 10 : a.x + d19 + d10 + 10;
    FillColumns(a.y, a.x + d19, far, gdi::DkGrayBrush);
    a.scaleX -= 0.1;
    if (a.scaleX < -1.0) a.counter0 = 1;
  } else {
    const int far = s > 0 ? a.x - d19 + d10 - 10 : a.x - d19 - d10 - 10;
    FillColumns(a.y, a.x - d19, far, gdi::DkGrayBrush);
    a.scaleX += 0.1;
    if (a.scaleX > 1.0) a.counter0 = 0;
  }
}

void RunPanel(Actor& a, const PanelKind& kind) {
  // The director gives panel i a delay of 2 * i, so a wave's panels follow one another two frames
  // apart.
  if (a.phase != 0) {
    a.phase -= 1;
    return;
  }
  if (FirstCall(a)) {
    a.scaleX = -1.0;
    a.scaleY = 1.0;
    a.halfWidth = 24;
    a.halfHeight = 24;
    a.*kind.speed = 10;
    a.attrs = HomingTarget;
    a.hp = 1;
  }

  a.counter1 += 1;
  // One cycle is 41 calls: the speed climbs to 10, falls to -10, returns to 0, and the last call
  // only resets the count. From rest, the panel swings 100 pixels out and back.
  if (a.counter1 <= 10) {
    a.*kind.swing += 1;
  } else if (a.counter1 <= 30) {
    a.*kind.swing -= 1;
  } else if (a.counter1 <= 40) {
    a.*kind.swing += 1;
  } else {
    a.counter1 = 0;
  }

  DrawPlate(a);

  // One draw in 32 fires, and counter2 holds a panel to one bolt. A failed spawn isn't counted, so
  // a later draw can still fire.
  if ((Random() & 31) == 31 && a.counter2 < 1) {
    if (SpawnAt(PanelBolt, a.x, a.y)) a.counter2 += 1;
  }

  const bool survived = TakePlayerShots(a, [&](Actor&) {
    KillReward(a.x, a.y, 230);
    a.hp = static_cast<std::int16_t>(a.hp - 1);
    if (a.hp >= 1) return true;
    AddShotGauge(1);
    if (Actor* flare = SpawnAt(FlareSmall, a.x, a.y)) {
      flare->vx = a.vx;
      flare->vy = a.vy;
    }
    for (int delay : {0, 2, 4}) {
      if (Actor* shard = SpawnAt(ShardBurst, a.x, a.y)) shard->phase = static_cast<std::uint8_t>(delay);
    }
    return false;
  });
  if (!survived) {
    ClearActor(a);
    return;
  }

  // Past three quarters of the playfield the speed drops by 1 a call. From 10, a panel goes 45
  // pixels further, turns, and recrosses the mark at -10, then leaves by the edge it came from,
  // unless it passes the far edge first.
  if (a.*kind.pos > kind.center + kind.size / 4) a.*kind.speed -= 1;
  a.x += a.vx;
  a.y += a.vy;
  const int pos = a.*kind.pos;
  if (pos > kind.center + kind.size / 2 || pos < kind.center - kind.size / 2 - 20) ClearActor(a);
}

}  // namespace

void PanelDiver(Actor& a) { RunPanel(a, DiverKind()); }
NAME_BEHAVIOR(PanelDiver);

void PanelSweeper(Actor& a) { RunPanel(a, SweeperKind()); }
NAME_BEHAVIOR(PanelSweeper);

void PanelBolt(Actor& a) {
  if (FirstCall(a)) {
    a.halfWidth = 16;
    a.halfHeight = 16;
    // Aim at the player; with no player in the pool the bolt simply falls straight down.
    int targetX = a.x;
    // The 1 gives atan2 a direction to work with: atan2(0, 0) is 0, which would send the bolt to
    // the right.
    int targetY = a.y + 1;
    if (const Actor* player = FindActor(PlayerAngel)) {
      targetX = player->x;
      targetY = player->y;
    }
    const double theta =
        std::atan2(static_cast<double>(targetY - a.y), static_cast<double>(targetX - a.x)) *
        RadToDeg * DegToRad;
    a.vx = TruncToInt(20 * std::cos(theta));
    a.vy = TruncToInt(20 * std::sin(theta));
    a.tag = 1;
    a.attrs |= ShotHazard;
  }

  a.counter0 += 1;
  const int srcX = Alternating(a.counter0 & 1, SlowBeat()) ? 38 : 76;
  gdi::BitBlt(BackBuffer, a.x - 19, a.y - 19, 38, 38, SpriteSheet[9], srcX, 0, gdi::SrcPaint);

  a.x += a.vx;
  a.y += a.vy;
  if (OutsidePlayfield(a.x, a.y)) ClearActor(a);
}
NAME_BEHAVIOR(PanelBolt);
