// A world for calling the round-1 boss's behaviours directly: empty pools, the boss awake, and a
// 1024 x 768 screen, so the playfield is 400 x 600 with edges L 312, R 712, T 84, B 684.
#pragma once

#include <cstdint>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/rifleman/rifleman.h"
#include "display/display.h"
#include "player/angel.h"
#include "support/probe.h"
#include "support/records.h"
#include "support/world.h"

class RiflemanWorld : public World {
 protected:
  using World::World;

  static constexpr int Left = 312;
  static constexpr int Right = 712;
  static constexpr int Top = 84;
  static constexpr int Bottom = 684;
  static constexpr int Base = Right + 36;  // the rifleman's x before the slide and the shake

  void SetUp() override {
    World::SetUp();
    BossEntered = 1;
  }

  // The rifleman as the director spawns him: at the post with hp 150.
  static Actor& SpawnRifleman(int y = 234) {
    Actor* a = SpawnActor(RiflemenBoss);
    EXPECT_NE(a, nullptr);
    a->x = 512;
    a->y = y;
    a->hp = 150;
    return *a;
  }

  // A rifleman one frame short of being all the way in: his next call fires.
  static Actor& ReadyRifleman(int y = 300) {
    Actor& a = SpawnRifleman(y);
    a.status = Initialized;
    a.hp = 40;
    a.halfWidth = 40;
    a.halfHeight = 80;
    a.vx = -69;
    return a;
  }

  // A player that is found by its behaviour but never run, with no box of its own.
  static Actor& PlacePlayer(int x, int y) { return ::PlacePlayer(x, y, 0); }

  template <typename Behavior>
  static Bullet& PlaceBullet(Behavior behavior, int x, int y) {
    Bullet* b = SpawnBullet(behavior);
    EXPECT_NE(b, nullptr);
    b->x = x;
    b->y = y;
    return *b;
  }

  static Actor& Spawn(ActorBehavior behavior, int x, int y) {
    Actor* a = SpawnActor(behavior);
    EXPECT_NE(a, nullptr);
    a->x = x;
    a->y = y;
    return *a;
  }

  template <typename Record>
  static void Clear(const std::vector<Record*>& records) {
    for (Record* r : records) *r = Record{};
  }

  // One call with the generator reseeded, as a frame would do it.
  template <typename Record>
  static void Call(Record& r, std::uint32_t seed = 77) {
    SeedRandom(seed);
    r.behavior(r);
  }

  // A call that draws in palette-index colours: those resolve through the palette that a frame
  // selects into the back buffer, so the call gets it the same way.
  template <typename Record>
  void DrawingCall(Record& r, std::uint32_t seed = 77) {
    BackBufferProbe probe(screen_, width_, height_);
    probe.PrepareLikeAFrame();
    Call(r, seed);
    probe.EndFrame();
  }

  // A seed whose first draw, masked with 3, gives `value`.
  static std::uint32_t SeedDrawing(int value) {
    for (std::uint32_t s = 1;; ++s) {
      SeedRandom(s);
      if ((Random() & 3) == value) return s;
    }
  }
};
