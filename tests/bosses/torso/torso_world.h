// A world with the round-0 boss awake at a known point, for calling its behaviours directly.
#pragma once

#include <cstdint>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/torso/torso.h"
#include "game/frame.h"
#include "player/angel.h"
#include "support/world.h"

class TorsoWorld : public World {
 protected:
  using World::World;

  void SetUp() override {
    World::SetUp();
    BossEntered = 1;
  }

  // Boss at (512, 192) unless told otherwise: the thumb tips pinned by the tests assume it.
  Actor& SpawnBoss(int x = 512, int y = 192) {
    Actor* a = SpawnActor(TorsoBoss);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    a->hp = 40;
    return *a;
  }

  // A boss that has had its set-up call, with no attack launched.
  Actor& AwakeBoss(int x = 512, int y = 192) {
    Actor& boss = SpawnBoss(x, y);
    CallBoss(boss, 0, LaunchSeed(false, false));
    EXPECT_EQ(BossFlags, 0);
    return boss;
  }

  // One call of the boss on a frame of the given parity with the generator reseeded, as a frame
  // would do it.
  static void CallBoss(Actor& boss, int parity, std::uint32_t seed = 77) {
    FrameParity = static_cast<std::uint8_t>(parity);
    SeedRandom(seed);
    boss.behavior(boss);
  }

  // A seed whose first two draws decide the two launches as asked (no draws come before them
  // while the boss stands still and no attack is under way).
  static std::uint32_t LaunchSeed(bool lockOn, bool hawk) {
    for (std::uint32_t s = 1;; ++s) {
      SeedRandom(s);
      const bool first = (Random() & 31) == 31;
      const bool second = (Random() & 31) == 31;
      if (first == lockOn && second == hawk) return s;
    }
  }
};
