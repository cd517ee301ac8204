/*
 * Plays the program by autopilot from window creation until round 3 has given way to round 4, then
 * checks the recorded course of the trio's fight. The run's callback copies the globals and the
 * figures' records into one snapshot per frame, starting with the first frame of round 3. The
 * checks come after the run and work only on those snapshots: a first pass finds the frames of
 * waking, breaking, freeing and disappearance, and a second tests each frame against the phase it
 * falls in. Drawing objects are counted on every frame to catch leaks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "actors/pools.h"
#include "actors/records.h"
#include "actors/state.h"
#include "bosses/trio/trio.h"
#include "effects/bullets.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "render/run.h"
#include "support/records.h"

namespace {

struct RunSize {
  int width, height;
};

// A copy of the record's fields, not a pointer, because the slot changes as the run goes on. The
// defaults stand for a figure that is absent.
struct Figure {
  bool present = false;
  int slot = -1, x = 0, y = 0, hp = 0, counter2 = 0;
  std::uint8_t status = 0, attrs = 0;
};

Figure Look(ActorBehavior kind) {
  Figure f;
  if (const Actor* a = FindActor(kind)) {
    // The distance from the start of the pool is the slot number, used later to compare the order
    // of spawning.
    f = {true,    static_cast<int>(a - ActorPool), a->x, a->y, a->hp, a->counter2, a->status,
         a->attrs};
  }
  return f;
}

struct Seen {
  int frame;
  std::int16_t round, entered, scratch, absent;
  std::int32_t score;
  std::int16_t chain;
  Figure pair, breaking, left, right;
  bool leftDying, rightDying;
  int darts, pillars, orbs;
};

// The breaking pair is left out. The right figure's waiting record keeps this true during the
// break, so the search for the last figure's end does not stop there.
bool AnyFigure(const Seen& s) { return s.pair.present || s.left.present || s.right.present; }

class TrioRound : public ::testing::TestWithParam<RunSize> {};

// Round 3 as the saver plays it, from window creation through the rounds before it, the bound
// pair's fight and break, the freed pair's fight, to the change into round 4.
TEST_P(TrioRound, FromWindowCreationThroughTheBreakToTheChangeIntoRoundFour) {
  const RunSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  script.frames = 60000;
  script.startTick = 5000;
  const int liveBefore = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<Seen> seen;
  int liveAtStart = 0, leakyFrames = 0;
  std::optional<int> opening, change;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    // The baseline is taken at frame 0, when the display's lasting objects already exist, so only
    // objects left over by a frame raise the count.
    if (frame == 0) liveAtStart = gdi::LiveObjectCount();
    leakyFrames += gdi::LiveObjectCount() != liveAtStart;
    if (!opening && BossRound == 3) opening = frame;
    // Nothing is stored before round 3. From then on every frame is, which lets a snapshot be
    // found by its distance from the opening.
    if (!opening) return true;
    if (!change && BossRound != 3) change = frame;
    seen.push_back({frame, BossRound, BossEntered, BossScratchB, BossAbsentFrames, Score,
                    ChainLevel, Look(BoundFigureA), Look(BoundFigureBreak), Look(BoundFigureB),
                    Look(BoundFigureC), CountActors(BoundFigureBDying) > 0,
                    CountActors(BoundFigureCDying) > 0, CountActors(HomingDart),
                    CountActors(FlamePillar), CountBullets(OrbShot)});
    // Five more frames run after the change; returning false ends the run.
    return !change || frame < *change + 5;
  });
  gdi::DestroyScreen(screen);

  ASSERT_TRUE(opening.has_value()) << "round 3 must come";
  ASSERT_TRUE(change.has_value()) << "the autopilot must beat the trio";
  EXPECT_EQ(leakyFrames, 0) << "every frame deletes the drawing objects it creates";
  EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
  const int postX = size.width / 2;
  // The post lies a quarter of the playfield's height above the centre: 384 - 150 = 234 at height
  // 768, and 240 - 120 = 120 at height 480.
  const int postY = size.height / 2 - std::min(size.height, 600) / 4;
  auto at = [&](int frame) -> const Seen& {
    return seen[static_cast<std::size_t>(frame - *opening)];
  };

  // The opening: both records dormant at the post.
  const Seen& first = at(*opening);
  ASSERT_TRUE(first.pair.present);
  ASSERT_TRUE(first.right.present);
  EXPECT_EQ(first.pair.hp, 150);
  EXPECT_EQ(first.right.hp, 100);
  EXPECT_LT(first.pair.slot, first.right.slot) << "the pair is spawned first";
  EXPECT_EQ(first.scratch, 0);

  // Each is set once, at the first frame that fits, so later frames cannot move it.
  std::optional<int> wake, breakAt, freed, lastGone;
  for (const Seen& s : seen) {
    if (!wake && s.entered) wake = s.frame;
    if (!breakAt && s.breaking.present) breakAt = s.frame;
    if (!freed && s.left.present) freed = s.frame;
    if (!lastGone && s.frame > *opening && !AnyFigure(s)) lastGone = s.frame;
  }
  // The values are dereferenced from here on, so a missing one must stop the test.
  ASSERT_TRUE(wake && breakAt && freed && lastGone);
  EXPECT_GE(*wake - *opening, 550) << "banners, three waves and the entrance come first";
  EXPECT_LE(*wake - *opening, 700);

  bool sprayed = false, lanced = false;
  int dartFrames = 0;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.frame);
    if (s.frame >= *change) break;
    if (s.frame < *wake) {
      EXPECT_EQ(s.pair.x, postX) << "dormant: not moving";
      EXPECT_EQ(s.pair.y, postY);
      EXPECT_EQ(s.pair.hp, 150) << "dormant: not hit";
      EXPECT_EQ(s.pair.attrs, 0) << "dormant: no homing target";
    }
    if (s.frame < *breakAt) {
      EXPECT_TRUE(s.pair.present);
      EXPECT_EQ(s.right.x, postX) << "the right figure waits unseen";
      EXPECT_EQ(s.right.hp, 100);
      EXPECT_EQ(s.right.attrs, 0);
      EXPECT_EQ(s.scratch, 0);
      EXPECT_EQ(s.left.present, false);
      if (s.frame >= *wake) {
        const Seen& before = at(s.frame - 1);
        // The clock is compared with the frame before only once the pair is set up. Then 760 is
        // followed by 761, and 761 by 1.
        if (before.pair.status & Initialized) {
          EXPECT_EQ(s.pair.counter2, before.pair.counter2 == 761 ? 1 : before.pair.counter2 + 1)
              << "the attack clock counts every frame and restarts after 760";
        } else {
          EXPECT_LE(s.pair.counter2, 1) << "the first active call";
        }
        const int clock = s.pair.counter2;
        // The second condition keeps this to the first cycle, before any sweep has begun; a later
        // dart phase is not checked for pillars.
        if (clock <= 300 && s.frame - *wake < 300) {
          EXPECT_EQ(s.pillars, 0) << "no sweep in the dart phase";
          dartFrames += s.darts > 0;
        }
        if (clock >= 620 && clock <= 760) {
          EXPECT_EQ(s.darts, 0) << "the darts are gone long before the sweeps end";
        }
      }
    }
    // Both ends count, giving the 61 snapshots that show the break; the freed figure appears on
    // the next one.
    if (s.frame >= *breakAt && s.frame <= *breakAt + 60) {
      EXPECT_TRUE(s.breaking.present);
      EXPECT_EQ(s.breaking.hp, 60);
      EXPECT_EQ(s.scratch, 0);
    }
    if (s.frame > *freed && s.left.present && s.right.present) {
      const Seen& before = at(s.frame - 1);
      // A lance is recognised by the left figure's counter2 jumping from 0 to 19 within one frame.
      // The spray is read from the frame before, the state in which the lance was chosen.
      if (s.left.counter2 == 19 && before.left.counter2 == 0) {
        lanced = true;
        EXPECT_NE(before.scratch, 3) << "no lance starts while the right figure sprays";
      }
    }
    sprayed |= s.scratch == 3;
    if (s.frame < *lastGone) {
      EXPECT_EQ(s.absent, 0) << "the round goes on while any figure lives";
    }
  }
  EXPECT_GT(dartFrames, 0) << "darts in the first dart phase";
  // The last hit installs the break in the pair's call; its 61 calls follow from the next frame.
  EXPECT_EQ(*freed - *breakAt, 61) << "the break lasts 61 frames";
  const Seen& award = at(*breakAt + 56);
  const Seen& beforeAward = at(*breakAt + 55);
  // Other points may fall on the same frame, so this is a lower bound: a chain of 2 asks for at
  // least 15000.
  EXPECT_GE(award.score - beforeAward.score, 5000 * (beforeAward.chain + 1))
      << "awards on frame 56";

  const Seen& out = at(*freed);
  // The pair parts evenly around the place of the break: from x 500 the left figure starts at 490
  // and the right one at 510.
  EXPECT_EQ(out.left.x, at(*freed - 1).breaking.x - 10);
  EXPECT_EQ(out.right.x, out.left.x + 20) << "the right figure steps out 20 px right of the left";
  EXPECT_EQ(out.right.y, out.left.y);
  EXPECT_EQ(out.scratch, 2);
  EXPECT_EQ(out.left.hp, 60);
  EXPECT_TRUE(sprayed) << "a spray during the fight";
  EXPECT_TRUE(lanced) << "a lance during the fight";

  EXPECT_EQ(*change - *lastGone, 301) << "the round ends 301 frames after both figures are gone";
  const Seen& next = at(*change);
  EXPECT_EQ(next.round, 4);
  EXPECT_EQ(next.scratch, 0);
  // The new round must not inherit any figure, dying ones included, nor darts or pillars still in
  // flight.
  EXPECT_FALSE(AnyFigure(next) || next.breaking.present || next.leftDying || next.rightDying);
  EXPECT_EQ(next.darts + next.pillars, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, TrioRound,
                         ::testing::Values(RunSize{1024, 768}, RunSize{640, 480}),
                         [](const auto& info) {
                           // Names each run by its screen, such as 640x480, instead of by a bare
                           // index.
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
