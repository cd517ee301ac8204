// A world with the round-4 boss awake at a known point, for calling his behaviours directly.
#pragma once

#include <cstdint>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/coat/coat.h"
#include "game/frame.h"
#include "player/angel.h"
#include "support/records.h"
#include "support/world.h"

class CoatWorld : public World {
 protected:
  using World::World;

  void SetUp() override {
    World::SetUp();
    BossEntered = 1;
  }

  // On the 1024 x 768 screen the playfield is 400 x 600 centred on (512, 384): the boss post is
  // (512, 234) and the boss's own post (512, 284).
  Actor& SpawnBoss(int hp = 120) {
    Actor* a = SpawnActor(CoatBoss);
    EXPECT_NE(a, nullptr);
    a->x = 512;
    a->y = 234;
    a->hp = static_cast<std::int16_t>(hp);
    return *a;
  }

  // A boss after its set-up call, with no attack started, no attack words left over, its wing
  // shots of that call cleared away and its wings reset to rest.
  Actor& AwakeBoss(int hp = 120) {
    BossFlags = 0;
    BossScratchB = 0;
    Actor& boss = SpawnBoss(hp);
    Call(boss, NoAttackSeed());
    EXPECT_EQ(BossFlags, 0);
    for (Bullet& b : BulletPool) ClearBullet(b);
    boss.counter0 = 0;
    boss.counter1 = 0;
    boss.vx = 0;
    boss.y = 284;
    boss.scaleX = 1.0;
    return boss;
  }

  // One call with the generator reseeded, as a frame would do it.
  template <typename Record>
  static void Call(Record& r, std::uint32_t seed = 77) {
    SeedRandom(seed);
    r.behavior(r);
  }

  // How many draws a call made: the generator's next value is the (n + 1)th draw of the seed.
  template <typename Record>
  static int DrawsOfCall(Record& r, std::uint32_t seed) {
    SeedRandom(seed);
    r.behavior(r);
    const int next = Random();
    SeedRandom(seed);
    for (int n = 0; n < 200; ++n) {
      if (Random() == next) return n;
    }
    return -1;
  }

  // Seeds whose first draw starts an attack (& 31 is 31) or does not.
  static std::uint32_t AttackSeed() { return SeedWhoseFirstDraw(true); }
  static std::uint32_t NoAttackSeed() { return SeedWhoseFirstDraw(false); }
  static std::uint32_t SeedWhoseFirstDraw(bool attack) {
    for (std::uint32_t s = 1;; ++s) {
      SeedRandom(s);
      if (((Random() & 31) == 31) == attack) return s;
    }
  }

  // Non-black back-buffer pixels inside a rectangle.
  int LitPixels(int left, int top, int width, int height) {
    const auto pixels = BackBufferPixels();
    int lit = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x)
        if (pixels[static_cast<std::size_t>(y) * width_ + x] != 0) ++lit;
    return lit;
  }
};
