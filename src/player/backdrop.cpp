/*
 * Moves the backdrop one step per call. A streak waits out its delay, returns above the playfield
 * at a random column once past the bottom, and is drawn before it moves.
 */
#include "player/backdrop.h"

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/state.h"
#include "display/display.h"

namespace {

constexpr int StreakSheet = 3;

}  // namespace

void StreakFall(Streak& s) {
  if (s.delay != 0) {
    --s.delay;
    return;
  }
  if (s.y > PlayfieldBottom()) {
    if (Random() & 1) {
      s.x = PlayfieldCenterX + (Random() & 255);
    } else {
      s.x = PlayfieldCenterX - (Random() & 255);
    }
    s.y = -90;
    s.speed = 10;
    s.delay = static_cast<std::uint8_t>(Random() & 1);
  }
  switch (s.variant) {
    case 1:
      gdi::BitBlt(BackBuffer, s.x, s.y, 1, 80, SpriteSheet[StreakSheet], 0, 0, gdi::SrcCopy);
      s.speed += 2;
      break;
    case 2:
      gdi::BitBlt(BackBuffer, s.x, s.y, 1, 20, SpriteSheet[StreakSheet], 0, 60, gdi::SrcCopy);
      s.speed += 1;
      break;
    default:
      gdi::BitBlt(BackBuffer, s.x, s.y, 2, 80, SpriteSheet[StreakSheet], 0, 0, gdi::SrcCopy);
      s.speed += 3;
      break;
  }
  // Speed has already grown in this call and is halved here: starting from 10, variant 1 falls 6,
  // 7, then 8 pixels.
  s.y += s.speed / 2;
}
NAME_BEHAVIOR(StreakFall);

void BackdropMover(Bullet& b) {
  if (FirstCall(b)) {
    b.x = PlayfieldCenterX;
    b.phase = 50;
  }
  b.y += 20;
  if (b.y > PlayfieldBottom()) b.y = PlayfieldTop() - 100;
}
NAME_BEHAVIOR(BackdropMover);
