// A world for the round-3 boss: the entrance over, a player that is found but never run, and
// helpers to call the trio's behaviours one at a time as a frame would.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/trio/trio.h"
#include "display/display.h"
#include "game/frame.h"
#include "gdi/gdi.h"
#include "player/angel.h"
#include "support/records.h"
#include "support/world.h"

inline void ClearActorsRunning(ActorBehavior kind) {
  for (Actor* a : ActorsRunning(kind)) ClearActor(*a);
}

class TrioWorld : public World {
 protected:
  using World::World;

  void SetUp() override {
    World::SetUp();
    BossEntered = 1;
  }

  // The boss post of the 1024 x 768 screen is (512, 234).
  Actor& Spawn(ActorBehavior kind, int x = 512, int y = 234, int hp = 0) {
    Actor* a = SpawnActor(kind);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    a->hp = static_cast<std::int16_t>(hp);
    return *a;
  }

  // A bound pair that has had its set-up call (a dart-phase call with no dart launched).
  Actor& AwakePair(int x = 512, int y = 234) {
    Actor& a = Spawn(BoundFigureA, x, y, 150);
    Call(a, SeedWhere([] {
           Random();  // reach factor
           return (Random() & 15) != 15;
         }));
    EXPECT_TRUE(a.status & Initialized);
    return a;
  }

  // A freed figure past its set-up, ready to act (no pause, no bob offset at index 0).
  Actor& ReadyFigure(ActorBehavior kind, int x = 512, int y = 234) {
    Actor& a = Spawn(kind, x, y, 60);
    a.status = Initialized;
    a.halfWidth = 15;
    a.halfHeight = 50;
    a.attrs = HomingTarget;
    return a;
  }

 public:
  // Frees the slots FillActors took, leaving the player shots placed.
  static void FreeFillers() {
    for (Actor& a : ActorPool)
      if (a.behavior == IdleBehavior && !(a.attrs & PlayerShot)) ClearActor(a);
  }

  // One call of a record's behaviour with the generator reseeded, as a frame would do it.
  static void Call(Actor& a, std::uint32_t seed = 77) {
    SeedRandom(seed);
    a.behavior(a);
  }

  // The first seed from which the draws made by `draws` come out as it wants.
  static std::uint32_t SeedWhere(const std::function<bool()>& draws) {
    for (std::uint32_t s = 1;; ++s) {
      SeedRandom(s);
      if (draws()) return s;
    }
  }
  // The generator's state after `n` draws from `seed`.
  static std::uint32_t StateAfter(std::uint32_t seed, int n) {
    SeedRandom(seed);
    for (int i = 0; i < n; ++i) Random();
    return RandomState;
  }
};
