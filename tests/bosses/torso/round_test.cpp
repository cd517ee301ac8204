/*
 * Checks how the first round ends, once from a staged kill and once as a full scripted run at two
 * screen sizes. The staged test wakes the boss by hand, kills it with one shot and counts frames
 * until BossRound changes. The scripted test records a Seen entry per frame while the autopilot
 * plays, then checks the entries after the screen is destroyed. Both expect the same timing: the
 * dying record is gone 25 frames after the death and the round changes after 301.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "actors/names.h"
#include "render/run.h"
#include "stage/director.h"
#include "torso_world.h"

namespace {

bool AnyActor(ActorBehavior kind) { return FindActor(kind) != nullptr; }

class RoundEnd : public TorsoWorld {};

TEST_F(RoundEnd, RoundChangesThreeHundredOneFramesAfterTheDeathWithNothingNext) {
  Seed();
  Actor* boss = FindActor(TorsoBoss);
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss - ActorPool, 1) << "the first boss holds slot 1";
  EXPECT_EQ(boss->hp, 40);
  BossEntered = 1;
  RunFrames(3);
  Actor& shot = PlaceShot(boss->x, boss->y, 20);
  // A half-size of 40 makes the shot overlap the boss even if it drifts a few pixels, and hp = 1
  // makes that single hit fatal.
  shot.halfWidth = shot.halfHeight = 40;
  boss->hp = 1;
  Paint();
  ASSERT_EQ(boss->behavior, TorsoBossDying);
  // The shot is removed so that it plays no part in the frames being counted.
  ClearActor(shot);

  int frames = 0;
  // The frame of the kill is not counted. Count 25 clears the dying record, which leaves 276 more
  // frames until 301; the cap of 400 ends the loop if the round fails to change.
  while (BossRound == 0 && frames < 400) {
    Paint();
    ++frames;
    if (frames < 25) {
      EXPECT_EQ(boss->behavior, TorsoBossDying) << frames;
    }
    if (frames == 25) {
      EXPECT_EQ(boss->behavior, nullptr);
    }
  }
  EXPECT_EQ(frames, 301);
  EXPECT_EQ(BossRound, 1);
  EXPECT_EQ(BossEntered, 0);
  EXPECT_EQ(BossAbsentFrames, 0);
  EXPECT_FALSE(AnyActor(TorsoBoss));
  EXPECT_FALSE(AnyActor(TorsoBossDying));
  EXPECT_FALSE(AnyActor(SwoopHawk));
  EXPECT_EQ(ActorPool[0].behavior, StageDirector);
}

struct RunSize {
  int width, height;
};

class FirstRound : public ::testing::TestWithParam<RunSize> {};

struct Seen {
  int frame;
  bool alive, dying, hawk, reticle;
  int x, y, hp;
  std::int16_t round, entered;
  std::uint16_t flags;
  std::int32_t score;
  std::int16_t chain;
};

// The whole first round as the saver runs it, from window creation through the boss's death to
// the round change, with nothing but the autopilot's shots against the boss.
TEST_P(FirstRound, FromStartUpThroughTheBossDeathToTheRoundChange) {
  const RunSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  // An upper bound, since the callback normally stops the run earlier. A death at the latest
  // accepted frame, 1399, puts the change at 1700, still inside it.
  script.frames = 2000;
  script.startTick = 5000;  // a run in which both attacks come, at both screen sizes
  // Taken before the screen exists, so the comparison after DestroyScreen covers the window's own
  // objects too. The count for spotting leaks per frame is taken separately at frame 0, once the
  // screen is up.
  const int liveBefore = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<Seen> seen;
  int liveAtStart = 0;
  int leakyFrames = 0;
  std::optional<int> death, change;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame == 0) liveAtStart = gdi::LiveObjectCount();
    leakyFrames += gdi::LiveObjectCount() != liveAtStart;
    const Actor* boss = FindActor(TorsoBoss);
    const Actor* dying = FindActor(TorsoBossDying);
    // The dying record stands in for the living boss, so position and hp stay available through
    // the death; with neither present they are logged as 0.
    const Actor* any = boss ? boss : dying;
    seen.push_back({frame, boss != nullptr, dying != nullptr, AnyActor(SwoopHawk),
                    FindBullet(LockOnReticle) != nullptr, any ? any->x : 0, any ? any->y : 0,
                    any ? any->hp : 0, BossRound, BossEntered, BossFlags, Score, ChainLevel});
    if (!death && dying) death = frame;
    if (!change && BossRound != 0) change = frame;
    // The run goes on to five frames past the change, so the log also holds the start of the next
    // round.
    return !change || frame < *change + 5;
  });
  gdi::DestroyScreen(screen);

  ASSERT_TRUE(death.has_value()) << "the autopilot's shots must kill the boss";
  ASSERT_TRUE(change.has_value());
  EXPECT_LT(*death, 1400);
  // Height of the dormant boss: a quarter of the playfield above the screen centre, with the
  // playfield height capped at 600. This gives 384 - 150 = 234 at 1024x768 and 240 - 120 = 120 at
  // 640x480.
  const int post = size.height / 2 - std::min(size.height, 600) / 4;

  int woke = -1;
  bool hawk = false, reticle = false;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.frame);
    if (s.entered == 0 && s.frame < *death) {
      EXPECT_TRUE(s.alive);
      EXPECT_EQ(s.x, size.width / 2) << "dormant: not moving";
      EXPECT_EQ(s.y, post);
      EXPECT_EQ(s.hp, 40) << "dormant: not hit";
      EXPECT_EQ(s.flags, 0);
    } else if (woke < 0) {
      woke = s.frame;
    }
    if (s.frame < *death) {
      EXPECT_TRUE(s.alive);
    }
    // Sightings count only before the death, so a hawk or reticle seen later cannot satisfy the
    // checks below.
    hawk |= s.hawk && s.frame < *death;
    reticle |= s.reticle && s.frame < *death;
    if (s.frame >= *death && s.frame < *death + 25) {
      EXPECT_TRUE(s.dying);
    }
    if (s.frame >= *death + 25) {
      EXPECT_FALSE(s.alive || s.dying);
    }
    if (s.frame > *death && s.round == 0) {
      EXPECT_EQ(s.flags, 0) << "the death cleared the flags";
    }
  }
  EXPECT_GE(woke, 560) << "the entrance wakes the boss";
  EXPECT_LE(woke, 562);
  EXPECT_TRUE(hawk) << "an arm sweep with its hawk during the fight";
  EXPECT_TRUE(reticle) << "a lock-on during the fight";

  // Entries are pushed one per frame from frame 0, which lets a frame number serve as an index.
  const Seen& before = seen[static_cast<std::size_t>(*death - 1)];
  const Seen& at = seen[static_cast<std::size_t>(*death)];
  EXPECT_EQ(before.hp, 1);
  // At least, not exactly: the killing hit pays its own points, and other scoring may fall in the
  // same frame. The chain is read from the frame before the kill.
  EXPECT_GE(at.score - before.score, 12000 * (before.chain + 1));
  EXPECT_EQ(*change - *death, 301);
  EXPECT_EQ(seen[static_cast<std::size_t>(*change)].round, 1);
  EXPECT_FALSE(seen[static_cast<std::size_t>(*change)].alive) << "the torso is gone by the change";
  EXPECT_EQ(leakyFrames, 0) << "every frame deletes the drawing objects it creates";
  EXPECT_EQ(gdi::LiveObjectCount(), liveBefore) << "the run released everything";
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstRound, ::testing::Values(RunSize{1024, 768}, RunSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
