// The World fixture with what the stage tests share: placing records by hand, counting them,
// and reading the back buffer (behaviours draw there; the frame presents only the playfield).
#pragma once

#include <cstdint>
#include <vector>

#include "support/world.h"

class StageWorld : public World {
 protected:
  using World::World;

  // Occupies a slot with a behaviour that the test calls by hand (or never).
  static Actor& Place(int slot, ActorBehavior behavior, int x = 0, int y = 0) {
    Actor& a = ActorPool[slot];
    a = Actor{};
    a.behavior = behavior;
    a.x = x;
    a.y = y;
    a.scaleX = 1.0;
    a.scaleY = 1.0;
    return a;
  }

  static int Count(ActorBehavior behavior) {
    int n = 0;
    for (const Actor& a : ActorPool) n += a.behavior == behavior;
    return n;
  }

  static int CountBullets(BulletBehavior behavior) {
    int n = 0;
    for (const Bullet& b : BulletPool) n += b.behavior == behavior;
    return n;
  }

  // Fills every free actor slot with IdleBehavior but the last `spare` ones.
  static void FillActors(int spare) {
    int free = 0;
    for (const Actor& a : ActorPool) free += a.behavior == nullptr;
    for (Actor& a : ActorPool) {
      if (free <= spare) break;
      if (a.behavior == nullptr) {
        a.behavior = IdleBehavior;
        --free;
      }
    }
  }

  int Left() const { return PlayfieldCenterX - PlayfieldWidth / 2; }
  int Top() const { return PlayfieldCenterY - PlayfieldHeight / 2; }
  int PostY() const { return PlayfieldCenterY - PlayfieldHeight / 4; }

  void ClearBackBuffer() const {
    const gdi::Rect all = {0, 0, width_, height_};
    gdi::FillRect(BackBuffer, &all, gdi::GetStockObject(gdi::BlackBrush));
  }

  // The whole back buffer as 0x00RRGGBB, row-major.
  std::vector<std::uint32_t> BackBufferPixels() const {
    gdi::Dc dc = gdi::GetDC(screen_);
    gdi::BitBlt(dc, 0, 0, width_, height_, BackBuffer, 0, 0, gdi::SrcCopy);
    gdi::ReleaseDC(screen_, dc);
    return Screen();
  }

  static constexpr std::uint32_t Rgb32(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
  }
};
