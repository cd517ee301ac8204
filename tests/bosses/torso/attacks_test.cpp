/*
 * Drives the torso boss's two attacks by hand: the arm sweep, which starts together with a hawk,
 * and the lock-on, in which a crosshair hunts the player. Boss and crosshair communicate through
 * BossFlags: the boss sets a bit at launch, the crosshair adds the locked bit while it covers the
 * player, and the boss spends that bit on orbs in an odd frame. The order of calls therefore
 * matters, boss first and crosshair second. Seeds choose what the boss launches, and his y is
 * preset so that the shudder ends at a fixed height.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bosses/torso/parts.h"
#include "effects/bullets.h"
#include "torso_world.h"

namespace {

class TorsoAttacks : public TorsoWorld {
 protected:
  // One call of a boss whose shudder is cancelled in advance, so it is always drawn at
  // (512, 192) on an odd frame.
  void SweepCall(Actor& boss, std::uint32_t seed) {
    if (BossFlags != 0) boss.y = 190;
    CallBoss(boss, 1, seed);
  }
};

struct Velocity {
  int vx, vy;
};

struct SweepRow {
  int call;
  int angle;      // after the call
  bool pair;      // a pellet pair fired in the call
  std::uint16_t flags;
};

TEST_F(TorsoAttacks, TheArmSweepFollowsItsTable) {
  Actor& boss = AwakeBoss();
  std::vector<int> angles;
  std::vector<int> pairs;
  std::vector<std::uint16_t> flags;
  std::vector<std::vector<Bullet>> pellets;
  for (int call = 1; call <= 70; ++call) {
    // Call 1 draws a hawk and no lock-on, which starts the sweep. The later seeds can be
    // arbitrary, because a sweep under way lets neither draw launch anything.
    SweepCall(boss, call == 1 ? LaunchSeed(false, true) : 40u + static_cast<std::uint32_t>(call));
    // The call that comes to rest clears the flags and stays out of the lists, so they hold 58
    // entries and not 59.
    if (call > 1 && BossFlags == 0) break;
    angles.push_back(boss.counter0);
    flags.push_back(BossFlags);
    std::vector<Bullet> fired;
    // Copied by value, since the slots are cleared below so that each count covers a single call.
    for (Bullet* b : BulletsRunning(PelletShot)) fired.push_back(*b);
    pellets.push_back(fired);
    pairs.push_back(static_cast<int>(fired.size()));
    ClearBulletsRunning(PelletShot);
  }
  // The call that brings the arms to rest ends the loop: it fired nothing, and the arms rest.
  EXPECT_EQ(boss.counter0, 120);
  EXPECT_TRUE(BulletsRunning(PelletShot).empty());
  ASSERT_EQ(angles.size(), 58u) << "calls 1 to 58 move the arms with a pellet pair each";

  std::vector<int> want;
  // 24 entries down to 0, 21 from 349 to 249, then 240, where another 5 would give 244. On the way
  // back each call adds 17 and wraps at 360: 359 + 17 = 376 becomes 16. After 84 the arms go
  // straight to the resting 120, not to 101.
  for (int a = 115; a >= 0; a -= 5) want.push_back(a);
  for (int a = 349; a >= 249; a -= 5) want.push_back(a);
  want.push_back(240);
  for (int a : {257, 274, 291, 308, 325, 342, 359, 16, 33, 50, 67, 84}) want.push_back(a);
  EXPECT_EQ(angles, want);
  EXPECT_EQ(angles[23], 0);
  EXPECT_EQ(angles[24], 349) << "0 is followed by 349, not 355";
  for (int i = 0; i < 58; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(pairs[i], 2);
    // Call 46 reaches 240 and sets the second bit, which stays on for the way back.
    EXPECT_EQ(flags[i], i + 1 < 46 ? 0x01 : 0x03);
  }
  EXPECT_EQ(ActorsRunning(SwoopHawk).size(), 1u);

  // The pellets fly along the arms; the right one's angle is -180 - a, which the inexact
  // degree factor makes slightly asymmetric (0 degrees: 10 to the right, 9 to the left).
  struct Pinned {
    int call;
    Velocity left, right;
  };
  // Speed 10 along the angle after the turn. Call 1 turns to 115 degrees, where 10 cos 115 = -4.2
  // and 10 sin 115 = 9.06 are cut to -4 and 9.
  const Pinned pinned[] = {{1, {-4, 9}, {4, 9}},    {24, {10, 0}, {-9, 0}},
                           {25, {9, -1}, {-9, -1}}, {46, {-5, -8}, {5, -8}},
                           {58, {1, 9}, {-1, 9}}};
  for (const Pinned& p : pinned) {
    SCOPED_TRACE(p.call);
    const auto& fired = pellets[static_cast<std::size_t>(p.call - 1)];
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].vx, p.left.vx);
    EXPECT_EQ(fired[0].vy, p.left.vy);
    EXPECT_EQ(fired[1].vx, p.right.vx);
    EXPECT_EQ(fired[1].vy, p.right.vy);
  }
  // They start at the thumb tips as drawn in the call, before the angle changed: at rest in
  // call 1, at 0 degrees in call 25.
  EXPECT_EQ(pellets[0][0].x, 467);
  EXPECT_EQ(pellets[0][0].y, 242);
  EXPECT_EQ(pellets[0][1].x, 559);
  EXPECT_EQ(pellets[0][1].y, 243);
  EXPECT_EQ(pellets[24][0].x, 520);
  EXPECT_EQ(pellets[24][0].y, 173);
  EXPECT_EQ(pellets[24][1].x, 506);
  EXPECT_EQ(pellets[24][1].y, 173);
}

TEST_F(TorsoAttacks, AtRestTheArmsStayStill) {
  Actor& boss = AwakeBoss();
  for (int call = 0; call < 20; ++call) {
    CallBoss(boss, call & 1, LaunchSeed(false, false));
    EXPECT_EQ(boss.counter0, 120);
    EXPECT_EQ(BossFlags, 0);
  }
  EXPECT_TRUE(BulletsRunning(PelletShot).empty());
}

TEST_F(TorsoAttacks, LaunchRules) {
  struct Case {
    const char* what;
    bool lockOn, hawk;       // the two draws' verdicts
    std::uint16_t flagsBefore;
    int angle;
    bool fullBullets, fullActors;
    std::uint16_t wantFlags;  // after the launches, before the arms turn (see below)
    int reticles, hawks;
  };
  // The lock-on is decided first, so its bit is already set when the hawk's turn comes. A bit goes
  // up only if the spawn found a slot; ReticleOut without a crosshair would have no crosshair to
  // clear it at the end of its life.
  const Case cases[] = {
      {"idle, no launch", false, false, 0, 120, false, false, 0x00, 0, 0},
      {"lock-on", true, false, 0, 120, false, false, 0x10, 1, 0},
      {"hawk", false, true, 0, 120, false, false, 0x01, 0, 1},
      {"a lock-on blocks the hawk in the same call", true, true, 0, 120, false, false, 0x10, 1, 0},
      {"the hawk needs the arms exactly at rest", false, true, 0, 121, false, false, 0x00, 0, 0},
      {"no second lock-on while one is out", true, false, 0x10, 120, false, false, 0x10, 0, 0},
      {"no lock-on during a sweep", true, false, 0x01, 120, false, false, 0x01, 0, 0},
      {"no hawk during a lock-on", false, true, 0x10, 120, false, false, 0x10, 0, 0},
      {"a full bullet pool sets no bit", true, false, 0, 120, true, false, 0x00, 0, 0},
      {"a full actor pool sets no bit", false, true, 0, 120, false, true, 0x00, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPools();
    Actor& boss = AwakeBoss();
    if (c.fullBullets)
      for (Bullet& b : BulletPool)
        if (b.behavior == nullptr) b.behavior = PelletShot;
    if (c.fullActors)
      while (SpawnActor(IdleBehavior) != nullptr) {
      }
    boss.counter0 = static_cast<std::uint16_t>(c.angle);
    BossFlags = c.flagsBefore;
    SeedRandom(LaunchSeed(c.lockOn, c.hawk));
    // Two steps of the generator are worked out from this state, with unsigned arithmetic wrapping
    // at 32 bits. A fixed number of draws keeps later random results from depending on what was
    // launched.
    const std::uint32_t seed = RandomState;
    // Called without the rest of the boss's behaviour, so the arms cannot turn and change the
    // flags before they are compared.
    LaunchAttacks(boss);
    EXPECT_EQ(BossFlags, c.wantFlags);
    EXPECT_EQ(RandomState, (seed * 214013u + 2531011u) * 214013u + 2531011u)
        << "both draws are taken whatever happens";
    const auto reticles = BulletsRunning(LockOnReticle);
    const auto hawks = ActorsRunning(SwoopHawk);
    ASSERT_EQ(static_cast<int>(reticles.size()), c.reticles);
    ASSERT_EQ(static_cast<int>(hawks.size()), c.hawks);
    if (c.reticles == 1) {
      EXPECT_EQ(reticles[0]->x, boss.x);
      EXPECT_EQ(reticles[0]->y, boss.y);
    }
    if (c.hawks == 1) {
      EXPECT_EQ(hawks[0]->x, boss.x);
      EXPECT_EQ(hawks[0]->y, boss.y + 40);
    }
    BossFlags = 0;
  }
}

// A world with the boss, a reticle launched on call 1 and a player the reticle can find; runs
// boss then reticle each frame, as the frame does (actors before bullets).
class LockOn : public TorsoAttacks {
 protected:
  // The flags are kept twice, because the boss can spend the locked bit and the crosshair set it
  // again within one frame.
  struct Frame {
    int parity;
    int pellets = 0, orbs = 0;
    std::uint16_t flagsAfterBoss = 0;
    std::uint16_t flagsAfterReticle = 0;
    bool reticle = false;
  };

  std::vector<Frame> Run(Actor& boss, int frames, bool playerUnderReticle) {
    std::vector<Frame> log;
    for (int f = 1; f <= frames; ++f) {
      Frame fr;
      fr.parity = f & 1;
      // The shudder adds 2 in odd frames and takes off 2 in even ones, so both values end at 192.
      if (BossFlags != 0) boss.y = fr.parity ? 190 : 194;
      // No drift draws, so that no second attack starts once the crosshair is gone.
      boss.counter1 = 0;
      CallBoss(boss, fr.parity, LaunchSeed(f == 1, false));
      fr.flagsAfterBoss = BossFlags;
      fr.pellets = static_cast<int>(BulletsRunning(PelletShot).size());
      fr.orbs = static_cast<int>(BulletsRunning(OrbShot).size());
      shots.push_back({});
      for (Bullet* b : BulletsRunning(PelletShot)) shots.back().push_back(*b);
      for (Bullet* b : BulletsRunning(OrbShot)) shots.back().push_back(*b);
      ClearBulletsRunning(PelletShot);
      ClearBulletsRunning(OrbShot);
      // The crosshair runs after the boss, so a lock it finds now reaches him in the next frame.
      // The player is moved under it before its call, which therefore sees him covered.
      if (Bullet* r = FindBullet(LockOnReticle)) {
        fr.reticle = true;
        if (playerUnderReticle) {
          player->x = r->x;
          player->y = r->y;
        }
        r->behavior(*r);
      }
      fr.flagsAfterReticle = BossFlags;
      log.push_back(fr);
    }
    return log;
  }

  void SetUp() override {
    TorsoAttacks::SetUp();
    player = &PlacePlayer(512, 650);
  }

  Actor* player = nullptr;
  std::vector<std::vector<Bullet>> shots;
};

TEST_F(LockOn, TheCrosshairLivesOneHundredTwentyFrames) {
  Actor& boss = AwakeBoss();
  player->status |= Intangible;  // never locked: the crosshair would catch it within its life
  const int live = gdi::LiveObjectCount();
  const auto log = Run(boss, 130, false);
  int lived = 0;
  for (const Frame& f : log) lived += f.reticle;
  EXPECT_EQ(lived, 120);
  // Index 119 is frame 120. The launching frame counts as the first, since the crosshair already
  // runs in it.
  EXPECT_TRUE(log[119].reticle);
  EXPECT_FALSE(log[120].reticle);
  EXPECT_EQ(log[119].flagsAfterBoss & ReticleOut, ReticleOut);
  EXPECT_EQ(log[119].flagsAfterReticle & ReticleOut, 0) << "the crosshair clears its bit at its end";
  EXPECT_EQ(gdi::LiveObjectCount(), live);

  // A pellet pair at the crosshair on every odd frame of its life; no orbs without a lock.
  for (int i = 0; i < 130; ++i) {
    SCOPED_TRACE(i + 1);
    const bool firing = log[i].reticle && log[i].parity == 1;
    EXPECT_EQ(log[i].pellets, firing ? 2 : 0);
    EXPECT_EQ(log[i].orbs, 0);
  }
}

TEST_F(LockOn, OneOrbPairPerLockFlagOnOddFramesOnly) {
  Actor& boss = AwakeBoss();
  const auto log = Run(boss, 20, true);
  EXPECT_EQ(log[0].pellets, 2) << "the launching frame's volley: the crosshair has not run yet";
  // The lock of frame 1 is set after the boss has run, waits through frame 2 and is spent in frame
  // 3, where the crosshair then sets it anew. The orbs replace the pellets of that volley instead
  // of joining them.
  for (int i = 1; i < 20; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(log[i].flagsAfterReticle & ReticleLocked, ReticleLocked)
        << "the crosshair sets the flag on every frame it covers the player";
    if (log[i].parity == 1) {
      EXPECT_EQ(log[i].orbs, 2);
      EXPECT_EQ(log[i].pellets, 0);
      EXPECT_EQ(log[i].flagsAfterBoss & ReticleLocked, 0) << "the volley spends the flag";
    } else {
      EXPECT_EQ(log[i].orbs, 0) << "a lock seen on an even frame waits for the next odd one";
      EXPECT_EQ(log[i].pellets, 0);
      EXPECT_EQ(log[i].flagsAfterBoss & ReticleLocked, ReticleLocked);
    }
  }
}

TEST_F(LockOn, VolleysAimInWholeDegrees) {
  Actor& boss = AwakeBoss();
  Run(boss, 1, false);
  Bullet* reticle = FindBullet(LockOnReticle);
  ASSERT_NE(reticle, nullptr);
  // Straight below each chest muzzle: heading 90, and sin(90) in the inexact factor is just
  // under 1, so speed 8 gives 7 downward.
  boss.y = 190;
  reticle->x = 512 + 15;
  reticle->y = 400;
  BossFlags |= ReticleLocked;
  // An odd frame lets the boss fire, and its shudder takes y from 190 to 192; the muzzles then sit
  // at 182, 15 pixels to each side of him.
  FrameParity = 1;
  SeedRandom(LaunchSeed(false, false));
  boss.behavior(boss);
  auto orbs = BulletsRunning(OrbShot);
  ASSERT_EQ(orbs.size(), 2u);
  EXPECT_EQ(orbs[0]->x, 527);
  EXPECT_EQ(orbs[0]->y, 182);
  EXPECT_EQ(orbs[0]->vx, 0);
  EXPECT_EQ(orbs[0]->vy, 7);
  // From this muzzle the crosshair is 30 to the right and 218 down, about 82.2 degrees. A heading
  // of 82 would give 8 cos 82 = 1.1 and so a vx of 1; the zero below tells 83 from 82.
  EXPECT_EQ(orbs[1]->x, 497);
  EXPECT_EQ(orbs[1]->y, 182);
  // Heading 83: 8 cos 83 is just under 1.
  EXPECT_EQ(orbs[1]->vx, 0);
  EXPECT_EQ(orbs[1]->vy, 7);
  EXPECT_EQ(BossFlags & ReticleLocked, 0);
}

TEST_F(LockOn, CrosshairSteersTowardAPointAboveThePlayer) {
  Bullet* r = SpawnBullet(LockOnReticle);
  // The crosshair needs a running boss, or it would remove itself in its first call.
  AwakeBoss();
  r->x = 300;
  r->y = 300;
  player->x = 300;
  player->y = 320;  // the aim point is the crosshair itself
  FrameParity = 0;
  r->behavior(*r);
  EXPECT_EQ(r->halfWidth, 40);
  EXPECT_EQ(r->phase, 119);
  EXPECT_EQ(r->vx, 0);
  EXPECT_EQ(r->vy, 0);
  player->x = 700;
  player->y = 700;
  // Speed changes by 1 per axis and call, so eight calls reach 8 and the last four hold it. A
  // player on the other side then takes off 1, giving 7, rather than turning the crosshair at
  // once.
  for (int i = 0; i < 12; ++i) r->behavior(*r);
  EXPECT_EQ(r->vx, 8) << "speed held within 8";
  EXPECT_EQ(r->vy, 8);
  player->x = 0;
  player->y = 0;
  r->behavior(*r);
  EXPECT_EQ(r->vx, 7);
  EXPECT_EQ(r->vy, 7);
}

TEST_F(LockOn, NoLockOnAnIntangiblePlayer) {
  Bullet* r = SpawnBullet(LockOnReticle);
  AwakeBoss();
  BossFlags = ReticleOut;
  r->x = player->x;
  r->y = player->y;
  player->status |= Intangible;
  r->behavior(*r);
  EXPECT_EQ(BossFlags, ReticleOut);
  player->status &= static_cast<std::uint8_t>(~Intangible);
  r->behavior(*r);
  EXPECT_EQ(BossFlags, ReticleOut | ReticleLocked);
}

TEST_F(LockOn, CrosshairWithoutItsBossRemovesItself) {
  Bullet* r = SpawnBullet(LockOnReticle);
  BossFlags = ReticleOut | ReticleLocked;
  const int live = gdi::LiveObjectCount();
  FrameParity = 1;
  r->behavior(*r);
  EXPECT_EQ(r->behavior, nullptr);
  EXPECT_EQ(BossFlags, ReticleOut | ReticleLocked) << "the flags are left as they are";
  EXPECT_EQ(gdi::LiveObjectCount(), live);
}

TEST_F(LockOn, TheBossDeathEndsTheLockOn) {
  Actor& boss = AwakeBoss();
  Run(boss, 3, false);
  ASSERT_NE(FindBullet(LockOnReticle), nullptr);
  boss.hp = 1;
  PlaceShot(boss.x, boss.y, 20);
  CallBoss(boss, 0);
  EXPECT_EQ(BossFlags, 0);
  Bullet* r = FindBullet(LockOnReticle);
  ASSERT_NE(r, nullptr);
  // The death clears the flags but leaves the crosshair in the pool; it goes in its own next call,
  // when it finds no boss.
  r->behavior(*r);
  EXPECT_EQ(FindBullet(LockOnReticle), nullptr);
}

TEST_F(LockOn, CrosshairShrinksOverEachEightFramesAndItsTetherBlinks) {
  Actor& boss = AwakeBoss();
  Bullet* r = SpawnBullet(LockOnReticle);
  ASSERT_NE(r, nullptr);
  const int x = 300;
  const int y = 500;  // far from the player: the open look
  struct Lit {
    // Start values outside the screen, so that the first lit pixel replaces them and an empty
    // picture leaves right smaller than left.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int tether = 0;  // white pixels beyond the crosshair's largest square
  };
  auto draw = [&](int phase, int parity) {
    const gdi::Rect all = {0, 0, width_, height_};
    gdi::FillRect(BackBuffer, &all, gdi::GetStockObject(gdi::BlackBrush));
    // Set anew for each picture, because a call counts the phase down, steers and moves the
    // crosshair.
    r->behavior = LockOnReticle;
    r->status = Initialized;
    r->halfWidth = r->halfHeight = 40;
    r->x = x;
    r->y = y;
    r->vx = r->vy = 0;
    r->phase = static_cast<std::uint8_t>(phase);
    FrameParity = static_cast<std::uint8_t>(parity);
    LockOnReticle(*r);
    const auto pixels = BackBufferPixels();
    Lit lit;
    for (int py = 0; py < height_; ++py) {
      for (int px = 0; px < width_; ++px) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(py) * width_ + px];
        if (p == 0) continue;
        // At the largest scale, 4, the picture reaches 8 * 4 = 32 pixels from the centre, so white
        // beyond that belongs to the tether.
        if (std::abs(px - x) > 32 || std::abs(py - y) > 32) {
          lit.tether += p == 0xFFFFFFu;
          continue;
        }
        lit.left = std::min(lit.left, px);
        lit.right = std::max(lit.right, px);
        lit.top = std::min(lit.top, py);
        lit.bottom = std::max(lit.bottom, py);
      }
    }
    return lit;
  };

  const int live = gdi::LiveObjectCount();
  // Phase before the call -> scale k: 4, 4, 3, 3, 2, 2, 1, 1 as the countdown runs 7 .. 0 (mod 8).
  const Lit one = draw(120, 0);
  ASSERT_GE(one.right, one.left) << "the open look shows";
  // The dark margin inside the cell at scale 1, which grows with the scale like the rest. Phase
  // 117 is 5 mod 8, so k is 3 and the left end is expected at x - 24 + 3 * cellLeft.
  const int cellLeft = one.left - (x - 8);
  const int cellTop = one.top - (y - 8);
  const int cellWidth = one.right - one.left + 1;
  const int cellHeight = one.bottom - one.top + 1;
  for (int phase : {119, 118, 117, 116, 115, 114, 113, 112}) {
    const int k = phase % 8 >= 6 ? 4 : phase % 8 >= 4 ? 3 : phase % 8 >= 2 ? 2 : 1;
    SCOPED_TRACE(testing::Message() << "phase " << phase << " k " << k);
    const Lit lit = draw(phase, 0);
    EXPECT_EQ(lit.left, x - 8 * k + k * cellLeft);
    EXPECT_EQ(lit.top, y - 8 * k + k * cellTop);
    EXPECT_EQ(lit.right - lit.left + 1, k * cellWidth);
    EXPECT_EQ(lit.bottom - lit.top + 1, k * cellHeight);
    EXPECT_EQ(lit.tether, 0) << "even frame: the tether is drawn with the null pen";
  }
  EXPECT_GT(draw(100, 1).tether, 100) << "odd frame: a white line to the boss";
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  EXPECT_EQ(boss.behavior, TorsoBoss);
}

}  // namespace
