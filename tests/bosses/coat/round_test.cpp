/*
 * Plays the whole saver from window creation with a fixed script and watches it from a callback
 * after each frame. The callback only records: from the first frame of round 4 it stores one
 * snapshot per frame, along with the frames where the death and the round changes happen. Once
 * round 1 comes round again the run stops, the screen is destroyed, and the stored frames are
 * checked in order against the rules of the fight. The test runs once for each listed screen size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/coat/coat.h"
#include "bosses/torso/torso.h"
#include "effects/bullets.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "render/run.h"
#include "stage/director.h"

namespace {

struct RunSize {
  int width, height;
};

// The array is taken by reference so that its length is deduced, which lets one function serve
// both the actor and the bullet pool.
template <typename Record, typename Behavior, std::size_t N>
std::set<int> SlotsRunning(const Record (&pool)[N], Behavior kind) {
  std::set<int> slots;
  for (std::size_t i = 0; i < N; ++i)
    if (pool[i].behavior == kind) slots.insert(static_cast<int>(i));
  return slots;
}

// A record is new if its slot did not hold that kind one frame earlier: {3, 7} after {3} is new,
// {3} after {3, 7} is not. A record replaced in the same slot between two frames counts as old.
bool AnyNew(const std::set<int>& now, const std::set<int>& before) {
  return std::any_of(now.begin(), now.end(), [&](int s) { return before.count(s) == 0; });
}

// What one frame left behind. Position and hit points come from the living boss, else from the
// dying record, else they are 0; stage is the dying record's counter1.
struct Seen {
  int frame;
  std::int16_t round, entered, scratchB;
  std::uint16_t flags;
  bool alive, dying;
  int x, y, hp, stage;
  bool newBubble, newGather, newWingShot, gun, comet;
};

class FifthRound : public ::testing::TestWithParam<RunSize> {};

// From window creation through rounds 0 to 3 into round 4, the coated man's fight to his death as
// the saver plays it, the round change back to round 0 and on into round 1.
TEST_P(FifthRound, FromStartUpThroughTheCoatedMansDeathBackToRoundZeroAndOn) {
  const RunSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  // An upper limit only. If the fight never ends, the run still stops and the assertions after it
  // say which step was not reached.
  script.frames = 20000;
  script.startTick = 5000;
  const int liveBefore = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<Seen> seen;
  std::optional<int> fifth, death, backToZero, intoOne;
  int liveAtStart = 0, leakyFrames = 0;
  std::set<int> bubbles, gathers, orbs, pellets;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame == 0) liveAtStart = gdi::LiveObjectCount();
    // Counted here and checked once after the run, so a lasting leak gives one failure instead of
    // thousands.
    leakyFrames += gdi::LiveObjectCount() != liveAtStart;
    if (!fifth && BossRound == 4) fifth = frame;
    // Round 0 is also where the run starts, so it only counts after round 4 has been seen.
    if (fifth && !backToZero && BossRound == 0) backToZero = frame;
    if (backToZero && BossRound == 1) intoOne = frame;
    const std::set<int> nowBubbles = SlotsRunning(ActorPool, CommandBubble);
    const std::set<int> nowGathers = SlotsRunning(BulletPool, ChargeGather);
    const std::set<int> nowOrbs = SlotsRunning(BulletPool, OrbShot);
    const std::set<int> nowPellets = SlotsRunning(BulletPool, PelletShot);
    if (fifth) {
      const Actor* boss = FindActor(CoatBoss);
      const Actor* dying = FindActor(CoatBossDying);
      const Actor* any = boss ? boss : dying;
      seen.push_back({frame, BossRound, BossEntered, BossScratchB, BossFlags, boss != nullptr,
                      dying != nullptr, any ? any->x : 0, any ? any->y : 0, any ? any->hp : 0,
                      dying ? dying->counter1 : 0, AnyNew(nowBubbles, bubbles),
                      AnyNew(nowGathers, gathers),
                      AnyNew(nowOrbs, orbs) || AnyNew(nowPellets, pellets),
                      FindActor(SummonedGun) != nullptr, FindBullet(ChargeComet) != nullptr});
      if (!death && dying) death = frame;
    }
    // Kept up to date from the first frame, before round 4 too, so that the first snapshot
    // compares with its true predecessor.
    bubbles = nowBubbles;
    gathers = nowGathers;
    orbs = nowOrbs;
    pellets = nowPellets;
    // Returning false ends the run, which also keeps intoOne at the first frame of round 1.
    return !intoOne;
  });
  gdi::DestroyScreen(screen);

  ASSERT_TRUE(fifth.has_value()) << "the cycle reaches round 4";
  ASSERT_TRUE(death.has_value()) << "the autopilot's shots must kill the coated man";
  ASSERT_TRUE(backToZero.has_value());
  ASSERT_TRUE(intoOne.has_value()) << "and the cycle goes on";

  const int playfieldHeight = std::min(size.height, 600);
  // A height of 768 gives a playfield of 600, a spawn post of 384 - 150 = 234 and an own post of
  // 284. A height of 480 gives 120 and 140.
  const int spawnPost = size.height / 2 - playfieldHeight / 4;
  const int ownPost = size.height / 2 - 100;
  // Snapshots are stored for every frame from round 4 on, so the distance from that frame is the
  // index. Earlier frames must not be asked for.
  const auto at = [&](int frame) -> const Seen& {
    return seen[static_cast<std::size_t>(frame - *fifth)];
  };

  int woke = -1;
  bool bubble = false, gun = false, gather = false, comet = false, wingShots = false;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.frame);
    if (s.frame >= *backToZero) break;
    EXPECT_EQ(s.round, 4);
    if (s.frame < *death) {
      ASSERT_TRUE(s.alive);
      if (s.entered == 0) {
        EXPECT_EQ(s.x, size.width / 2) << "dormant at the spawn post";
        EXPECT_EQ(s.y, spawnPost);
        EXPECT_EQ(s.hp, 120);
        EXPECT_EQ(s.flags, 0);
      } else if (woke < 0) {
        woke = s.frame;  // the entrance wakes him after his own call of this frame
        EXPECT_EQ(s.y, spawnPost);
      } else {
        EXPECT_EQ(s.x, size.width / 2) << "he never moves sideways";
        EXPECT_GE(s.y, ownPost);
        EXPECT_LE(s.y, ownPost + 50);
        EXPECT_GE(s.scratchB, 0);
        EXPECT_LE(s.scratchB, 3);
      }
    } else {
      EXPECT_FALSE(s.alive);
      EXPECT_TRUE(s.dying) << "only the round change removes the dying record";
      // The dying record moves to its second stage 36 frames after the death and stays there.
      EXPECT_EQ(s.stage, s.frame - *death >= 36 ? 1 : 0);
      EXPECT_EQ(s.flags, 0) << "the death cleared the attack words";
      if (s.frame > *death) {
        EXPECT_FALSE(s.newBubble || s.newGather || s.newWingShot) << "the dead start nothing";
      }
    }
    // The first snapshot has no predecessor, and at() would index before the start.
    if (s.frame > *fifth) {
      const Seen& before = at(s.frame - 1);
      if (s.newBubble) {
        // Judged by the hit points of the frame before: a bubble that appears as he drops from 61
        // to 60 is still allowed.
        EXPECT_GT(before.hp, 60) << "guns while he has more than 60 hit points";
      }
      if (s.newGather || s.newWingShot) {
        EXPECT_LE(before.hp, 60) << "charges and wing shots with 60 or fewer";
      }
    }
    bubble |= s.newBubble;
    // A gun can outlive the boss, so it only counts as part of the fight before his death.
    gun |= s.gun && s.frame < *death;
    gather |= s.newGather;
    comet |= s.comet && s.frame < *death;
    wingShots |= s.newWingShot;
  }
  EXPECT_GT(woke, *fifth + 500) << "three waves and the entrance come first";
  EXPECT_TRUE(bubble && gun) << "a summoned gun during the fight";
  EXPECT_TRUE(gather && comet) << "a charge and its comets during the fight";
  EXPECT_TRUE(wingShots);

  EXPECT_EQ(at(*death - 1).hp, 1);
  EXPECT_EQ(*backToZero - *death, 301);
  const Seen& change = at(*backToZero);
  EXPECT_FALSE(change.alive || change.dying) << "the director cleared the dying record";
  EXPECT_EQ(change.scratchB, 0);
  EXPECT_EQ(change.flags, 0);
  EXPECT_EQ(change.entered, 0);
  EXPECT_GT(*intoOne, *backToZero);
  EXPECT_EQ(leakyFrames, 0) << "every frame deletes the drawing objects it creates";
  // Taken before the window was created and compared after it was destroyed, so the screen's own
  // objects are covered too.
  EXPECT_EQ(gdi::LiveObjectCount(), liveBefore) << "the run released everything";
}

// One screen is taller than the 600 playfield limit and one is lower, so both branches of the
// height calculation run.
INSTANTIATE_TEST_SUITE_P(Screens, FifthRound, ::testing::Values(RunSize{1024, 768}, RunSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
