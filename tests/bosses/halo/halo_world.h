// A world with the round-2 boss awake, for calling its behaviours directly. The playfield is
// 400 x 600 centred on (512, 384): edges 312 / 712 and 84 / 684.
#pragma once

#include <cstdint>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/halo/halo.h"
#include "bosses/halo/parts.h"
#include "display/display.h"
#include "player/angel.h"
#include "support/world.h"

// A white brush for one test's fills.
struct ScopedBrush {
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(255, 255, 255));
  ScopedBrush() = default;
  ScopedBrush(const ScopedBrush&) = delete;
  ScopedBrush& operator=(const ScopedBrush&) = delete;
  ~ScopedBrush() { gdi::DeleteObject(brush); }
};

class HaloWorld : public World {
 protected:
  using World::World;

  static constexpr int Left = 312;
  static constexpr int Right = 712;
  static constexpr int Top = 84;
  static constexpr int Bottom = 684;

  void SetUp() override {
    World::SetUp();
    BossEntered = 1;
  }

  static Actor& Spawn(ActorBehavior kind, int x, int y) {
    Actor* a = SpawnActor(kind);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    return *a;
  }

  // A body that has had its set-up (and nothing else).
  static Actor& Body(int x = 512, int y = 234) {
    Actor& b = Spawn(HaloBoss, x, y);
    b.hp = 80;
    b.halfWidth = 20;
    b.halfHeight = 70;
    b.attrs = HomingTarget;
    b.status = Initialized;
    return b;
  }

  // An arm at its attach point that has had its set-up.
  static Actor& Blade(const Actor& body) {
    Actor& a = Spawn(BladeArm, body.x - 50, body.y + 40);
    a.halfWidth = 25;
    a.halfHeight = 70;
    a.attrs = HomingTarget | ContactHazard;
    a.hp = 5;
    a.status = Initialized;
    return a;
  }
  static Actor& Claw(const Actor& body) {
    Actor& a = Spawn(ClawArm, body.x + 45, body.y + 30);
    a.halfWidth = 25;
    a.halfHeight = 50;
    a.hp = 5;
    a.status = Initialized;
    return a;
  }
  // A claw done with its 120 frames at the body, hunting from (x, y).
  static Actor& HuntingClaw(const Actor& body, int x, int y) {
    Actor& a = Claw(body);
    a.phase = 120;
    a.attrs = HomingTarget;
    a.x = x;
    a.y = y;
    return a;
  }

  // A player record found by its behaviour; only run where a test says so.
  static Actor& Player(int x, int y) {
    Actor& a = Spawn(PlayerAngel, x, y);
    a.hp = 100;
    return a;
  }

  // A player shot as the shot contract sees it.
  static Actor& Shot(int x, int y, int tag) {
    Actor& a = Spawn(IdleBehavior, x, y);
    a.halfWidth = 4;
    a.halfHeight = 4;
    a.attrs = PlayerShot;
    a.tag = static_cast<std::int8_t>(tag);
    return a;
  }

  // One call of a behaviour with the generator reseeded, as a frame would do it.
  static void Call(Actor& a, std::uint32_t seed = 77) {
    SeedRandom(seed);
    a.behavior(a);
  }

  // A seed whose first draw swings an attached blade out (or not).
  static std::uint32_t SwingSeed(bool swing) {
    for (std::uint32_t s = 1;; ++s) {
      SeedRandom(s);
      if (((Random() & 31) == 31) == swing) return s;
    }
  }

  std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width_ + x];
  }
};
