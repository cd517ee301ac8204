/*
 * Plays the whole saver from a script and checks the second boss round from a frame-by-frame
 * recording. The callback copies the globals and actor fields it needs into a list, notes where
 * round 2 begins and round 3 follows, and ends the run shortly after. The assertions start once
 * the window is gone and walk the recording in order: dormant boss, fight, wreck, change of round.
 * List positions double as frame numbers, so the callback must add one entry per frame, starting
 * with frame 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/halo/halo.h"
#include "gdi/screen.h"
#include "player/angel.h"
#include "render/run.h"

namespace {

struct RunSize {
  int width, height;
};

struct Part {
  bool there = false;
  int x = 0, y = 0, hp = 0;
};

// An absent actor comes back as zeros with there false, so no caller has to handle a null record.
Part Find(ActorBehavior kind) {
  const Actor* a = FindActor(kind);
  return a ? Part{true, a->x, a->y, a->hp} : Part{};
}

// Holds copies, because the pools and globals change on the next frame. A playerHp of -1 marks a
// frame without a player record.
struct Seen {
  int frame;
  std::int16_t round, entered, drain;
  Part body, dying, blade, claw, bladeRegrow, clawRegrow, bladeWreck, clawWreck, thrown;
  int playerHp;
  std::uint8_t playerStatus;
  int live;
};

class SecondRound : public ::testing::TestWithParam<RunSize> {};

// Round 2 as the saver plays it, from window creation: whatever comes before, from the change
// into round 2 through the body's death to the change into round 3, with nothing but the
// autopilot against the boss. Everything is asserted relative to the frame the round begins.
TEST_P(SecondRound, FromItsOpeningThroughTheBodysDeathToTheNextRound) {
  const RunSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  script.frames = 9000;
  script.startTick = 5000;
  const int liveBefore = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<Seen> seen;
  std::optional<int> begin, end;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    const Actor* player = FindActor(PlayerAngel);
    seen.push_back({frame, BossRound, BossEntered, BossScratchA, Find(HaloBoss),
                    Find(HaloBossDying), Find(BladeArm), Find(ClawArm), Find(BladeArmRegrow),
                    Find(ClawArmRegrow), Find(BladeArmDying), Find(ClawArmDying), Find(ThrownBlade),
                    player ? player->hp : -1, player ? player->status : std::uint8_t{0},
                    gdi::LiveObjectCount()});
    if (!begin && BossRound == 2) begin = frame;
    if (begin && !end && BossRound == 3) end = frame;
    // False from end + 3 on, so a few frames of round 3 are recorded too; if it never comes, the
    // script's 9000 frames are the limit.
    return !end || frame < *end + 3;
  });
  gdi::DestroyScreen(screen);
  ASSERT_TRUE(begin.has_value()) << "round 2 comes";
  ASSERT_TRUE(end.has_value()) << "the autopilot's shots must end round 2";

  const auto at = [&](int frame) -> const Seen& { return seen[static_cast<std::size_t>(frame)]; };
  const int postX = size.width / 2;
  // A quarter of the playfield height above the centre, with that height capped at 600: 384 - 150
  // = 234 on the 768 screen, 240 - 120 = 120 on the 480 one.
  const int postY = size.height / 2 - std::min(size.height, 600) / 4;

  // The dormant boss at the change into the round.
  const Seen& first = at(*begin);
  EXPECT_EQ(first.entered, 0);
  EXPECT_TRUE(first.body.there);
  EXPECT_EQ(first.body.x, postX);
  EXPECT_EQ(first.body.y, postY);
  EXPECT_EQ(first.body.hp, 80);
  EXPECT_TRUE(first.blade.there);
  EXPECT_EQ(first.blade.x, postX - 50);
  EXPECT_EQ(first.blade.y, postY + 40);
  EXPECT_TRUE(first.claw.there);
  EXPECT_EQ(first.claw.x, postX + 45);
  EXPECT_EQ(first.claw.y, postY + 30);

  std::optional<int> woke, death;
  for (int f = *begin; f < *end && !death; ++f) {
    if (!woke && at(f).entered) woke = f;
    if (at(f).dying.there) death = f;
  }
  ASSERT_TRUE(woke.has_value());
  ASSERT_TRUE(death.has_value());
  // Banners, three waves 122 frames apart, the entrance 152 frames later and its 91 frames.
  EXPECT_GE(*woke - *begin, 608);
  EXPECT_LE(*woke - *begin, 610);
  EXPECT_EQ(*end - *death, 301) << "the director counts the body missing from the next frame";

  bool thrown = false, grabbed = false, regrown = false;
  int drains = 0;
  for (int f = *begin; f < *death; ++f) {
    SCOPED_TRACE(f - *begin);
    const Seen& s = at(f);
    ASSERT_TRUE(s.body.there);
    ASSERT_EQ(s.round, 2);
    if (f < *woke) {
      EXPECT_EQ(s.body.x, postX) << "dormant";
      EXPECT_EQ(s.body.hp, 80);
      EXPECT_EQ(s.blade.x, postX - 50);
      EXPECT_EQ(s.claw.x, postX + 45);
      continue;
    }
    thrown |= s.thrown.there;
    grabbed |= (s.playerStatus & Held) != 0;
    regrown |= s.bladeRegrow.there || s.clawRegrow.there;
    if (s.drain == 30) {
      // The claw has just set the drain: 30 frames of it, 15 life, then the release.
      const int release = f + 30;
      // The release of a drain this late would belong to the aftermath, not the fight, so it is
      // left out.
      if (release >= *death) continue;
      ++drains;
      EXPECT_TRUE(at(release - 1).playerStatus & Held);
      EXPECT_EQ(at(release).drain, 0);
      EXPECT_FALSE(at(release).playerStatus & Held);
      EXPECT_TRUE(at(release).playerStatus & Intangible);
      // The loss is limited by what the player had: with 9 life left it is 9, not 15.
      EXPECT_EQ(s.playerHp - at(release).playerHp, std::min(15, s.playerHp));
    }
  }
  EXPECT_TRUE(thrown) << "the blade is thrown during the fight";
  EXPECT_TRUE(grabbed) << "the claw catches the player";
  EXPECT_GE(drains, 1) << "and brings it to be drained";
  EXPECT_TRUE(regrown) << "a lost arm grows back";

  // The wreck, the arms breaking off, the empty field until the change.
  for (int f = *death; f <= *end; ++f) {
    SCOPED_TRACE(f - *death);
    const Seen& s = at(f);
    EXPECT_FALSE(s.body.there);
    EXPECT_EQ(s.dying.there, f < *death + 30);
    if (f > *death) {
      // An arm may finish growing after the death, so a whole arm is accepted only if the frame
      // before showed it regrowing. The frame of the death itself is exempt.
      EXPECT_FALSE(s.blade.there && !at(f - 1).bladeRegrow.there) << "broken off";
      EXPECT_FALSE(s.claw.there && !at(f - 1).clawRegrow.there);
      EXPECT_FALSE(s.playerStatus & Held) << "a carried player is let go";
    }
    if (f > *death + 22) {
      EXPECT_FALSE(s.blade.there || s.claw.there || s.bladeRegrow.there || s.clawRegrow.there);
    }
    if (f > *death + 45) {
      EXPECT_FALSE(s.bladeWreck.there || s.clawWreck.there);
    }
  }
  const Seen& next = at(*end);
  EXPECT_EQ(next.round, 3);
  EXPECT_EQ(next.entered, 0);
  EXPECT_EQ(next.drain, 0);
  EXPECT_FALSE(next.thrown.there);

  // Frame 0 is the baseline, taken with the window already made. The loop stops at the first
  // difference, so one leak does not fail every later frame.
  for (const Seen& s : seen) {
    if (s.frame == 0) continue;
    EXPECT_EQ(s.live, seen[0].live) << "frame " << s.frame << " leaks drawing objects";
    if (s.live != seen[0].live) break;
  }
  EXPECT_EQ(gdi::LiveObjectCount(), liveBefore) << "the run released everything";
}

// The smaller screen is lower than the 600-pixel cap, so both sides of the min in postY are used.
INSTANTIATE_TEST_SUITE_P(Screens, SecondRound,
                         ::testing::Values(RunSize{1024, 768}, RunSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
