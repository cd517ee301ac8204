/*
 * Moves, draws and aims the trio's figures and takes their hits, keeping all state in the actor
 * record. A behaviour offsets y, draws and tests hits at that offset, then removes it and advances
 * the bob index last, so both offsets read the same table entry.
 */
#include "bosses/trio/figures.h"

#include <cmath>

#include "actors/combat.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "player/angel.h"

namespace {

constexpr int FigureSheet = 10;
constexpr int HitPoints = 460;
constexpr int SideMargin = 60;
constexpr int BottomMargin = 70;
constexpr int TopMargin = 100;

// The margin is tested before the move, so a figure can overshoot it by less than one step; after
// that only a velocity pointing back inside moves it.
void MoveInsideX(Actor& a) {
  if ((a.vx > 0 && a.x + SideMargin < PlayfieldRight()) ||
      (a.vx < 0 && PlayfieldLeft() < a.x - SideMargin))
    a.x += a.vx;
}

void MoveInsideY(Actor& a) {
  if ((a.vy > 0 && a.y + BottomMargin < PlayfieldBottom()) ||
      (a.vy < 0 && PlayfieldTop() < a.y - TopMargin))
    a.y += a.vy;
}

// The AND pass blacks out the silhouette so that the OR pass can add the picture without mixing in
// the background.
void DrawMasked(const Actor& a, int maskX, int pictureX) {
  gdi::BitBlt(BackBuffer, a.x - 15, a.y - 55, 30, 109, SpriteSheet[FigureSheet], maskX, 33,
              gdi::SrcAnd);
  gdi::BitBlt(BackBuffer, a.x - 15, a.y - 55, 30, 109, SpriteSheet[FigureSheet], pictureX, 33,
              gdi::SrcPaint);
}

}  // namespace

void BobDown(Actor& figure, int amplitude) {
  figure.y += amplitude * BobTable[FigureFields(figure).bobIndex];
}

void BobUp(Actor& figure, int amplitude) {
  figure.y -= amplitude * BobTable[FigureFields(figure).bobIndex];
}

void NextBob(Actor& figure) {
  FigureFields f(figure);
  f.bobIndex = static_cast<std::uint16_t>(f.bobIndex >= 19 ? 0 : f.bobIndex + 1);
}

void WanderStep(Actor& figure) {
  FigureFields f(figure);
  MoveInsideX(figure);
  // The age restarts at 0 and is raised to 1 in the same call, so each later speed lasts 11 moves,
  // at ages 1 to 11.
  if (f.stepAge > 10) {
    figure.vx = RandomSignedStep(7);
    f.stepAge = 0;
  }
  f.stepAge = static_cast<std::uint16_t>(f.stepAge + 1);
}

void FreeWander(Actor& figure) {
  FigureFields f(figure);
  MoveInsideX(figure);
  MoveInsideY(figure);
  if (f.stepAge > 10) {
    figure.vx = RandomSignedStep(7);
    figure.vy = RandomSignedStep(7);
    f.stepAge = 0;
  }
  f.stepAge = static_cast<std::uint16_t>(f.stepAge + 1);
}

bool TrioHitCheck(Actor& figure, bool (*atLimit)(const Actor&)) {
  return !TakePlayerShots(figure, [&](Actor& shot) {
    BossHitEffects(shot, HitPoints);
    // Lowered before the limit test, so with a limit of hp below 1 the hit that takes 1 to 0 ends
    // the walk.
    figure.hp = static_cast<std::int16_t>(figure.hp - 1);
    return !atLimit(figure);
  });
}

void DrawBoundPair(const Actor& figure) {
  gdi::BitBlt(BackBuffer, figure.x - 45, figure.y - 80, 90, 160, SpriteSheet[FigureSheet], 0, 0,
              gdi::SrcPaint);
}

void DrawLeftFigure(const Actor& figure) { DrawMasked(figure, 150, 90); }

void DrawRightFigure(const Actor& figure) { DrawMasked(figure, 180, 120); }

double AimAtPlayer(const Actor& figure) {
  // The player always exists in the game; without one (a test's bare world) the aim is straight
  // down.
  const Actor* player = FindActor(PlayerAngel);
  if (player == nullptr) return 90.0;
  // Screen y grows downward, so a player 100 right and 100 below gives 45.
  return std::atan2(static_cast<double>(player->y) - figure.y,
                    static_cast<double>(player->x) - figure.x) *
         RadToDeg;
}
