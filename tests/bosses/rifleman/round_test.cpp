/*
 * Plays the saver through a script from window creation on, copies one snapshot per frame from the
 * opening of round 1, and checks the record once the run is over. The callback notes the opening
 * and the change into round 2 and lets the run go on ten frames past the change, because the life
 * refill is looked up at change + 7. The checks then measure distances between events: opening,
 * entrance, waking, first volley, death and change. Drawing objects are counted both during and
 * around the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/rifleman/rifleman.h"
#include "gdi/screen.h"
#include "player/angel.h"
#include "render/run.h"
#include "stage/banners.h"
#include "stage/entrance.h"

namespace {

struct RunSize {
  int width, height;
};

// One frame's state, copied because the pool records change as the run goes on. x, y, hp, status
// and attrs are 0 when he is neither alive nor dying; playerLife is -1 without a player, so a
// missing player cannot pass for one at 0.
struct Seen {
  int frame;
  std::int16_t round, entered;
  bool alive, dying;
  int x, y, hp;
  std::uint8_t status, attrs;
  bool beam, sphere, seekers, entrance, titles, shutter;
  int playerLife;
  std::int32_t score;
  std::int16_t chain;
};

bool AnyActor(ActorBehavior kind) { return FindActor(kind) != nullptr; }
bool AnyBullet(BulletBehavior kind) { return FindBullet(kind) != nullptr; }

class SecondRound : public ::testing::TestWithParam<RunSize> {};

// Round 1 as the saver plays it, from window creation through round 0 and the rifleman's whole
// round to the change into round 2, with nothing but the autopilot against him. Every check is
// counted from the frame that opens round 1.
TEST_P(SecondRound, FromItsOpeningThroughTheRiflemansDeathToTheChangeIntoRoundTwo) {
  const RunSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  script.frames = 8000;
  script.startTick = 5000;  // a run with beams, spheres and seekers at both sizes
  // Counted before the window exists, to be compared with the count after DestroyScreen;
  // liveAtStart is taken later and already includes the window's own objects.
  const int liveBefore = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<Seen> seen;
  int liveAtStart = 0;
  int leakyFrames = 0;
  bool riflemanInRoundZero = false;
  std::optional<int> opening, change;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame == 0) liveAtStart = gdi::LiveObjectCount();
    // Compared with frame 0, so an object lost once marks each later frame too until it is
    // released.
    leakyFrames += gdi::LiveObjectCount() != liveAtStart;
    const Actor* alive = FindActor(RiflemenBoss);
    const Actor* dying = FindActor(RiflemenBossDying);
    const Actor* any = alive ? alive : dying;
    if (BossRound == 0)
      riflemanInRoundZero |= any != nullptr || AnyActor(RifleBeam) || AnyActor(FaceSphere);
    if (!opening && BossRound == 1) opening = frame;
    if (opening && !change && BossRound == 2) change = frame;
    if (opening) {
      const Actor* player = FindActor(PlayerAngel);
      seen.push_back({frame, BossRound, BossEntered, alive != nullptr, dying != nullptr,
                      any ? any->x : 0, any ? any->y : 0, any ? any->hp : 0,
                      any ? any->status : std::uint8_t{0}, any ? any->attrs : std::uint8_t{0},
                      AnyActor(RifleBeam), AnyActor(FaceSphere), AnyBullet(SphereSeeker),
                      AnyActor(BossEntrance), AnyActor(RoundTitle), AnyBullet(RoundClear),
                      player ? player->hp : -1, Score, ChainLevel});
    }
    return !change || frame < *change + 10;
  });
  gdi::DestroyScreen(screen);

  EXPECT_FALSE(riflemanInRoundZero);
  ASSERT_TRUE(opening.has_value());
  ASSERT_TRUE(change.has_value()) << "the autopilot must beat the rifleman within the budget";
  // Snapshots follow one per frame from the opening, so the index is the distance from it;
  // vector::at throws for a frame outside the record.
  auto at = [&](int frame) -> const Seen& {
    return seen.at(static_cast<std::size_t>(frame - *opening));
  };
  const int right = size.width / 2 + 200;
  const int postX = size.width / 2;
  // A quarter of the playfield height above the middle: 384 - 150 = 234 on the large screen, 240 -
  // 120 = 120 on the small one.
  const int postY = size.height / 2 - std::min(size.height, 600) / 4;

  // Spawned dormant at the change out of round 0, with the shutter dropping.
  const Seen& first = at(*opening);
  EXPECT_TRUE(first.alive);
  EXPECT_EQ(first.x, postX);
  EXPECT_EQ(first.y, postY);
  EXPECT_EQ(first.hp, 150);
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(first.shutter);
  EXPECT_TRUE(at(*opening + 1).titles) << "the round opens with its banners";

  // Dormant through the waves; the entrance wakes him.
  std::optional<int> entrance, woke;
  for (const Seen& s : seen) {
    if (!entrance && s.entrance) entrance = s.frame;
    if (!woke && s.entered == 1) woke = s.frame;
  }
  ASSERT_TRUE(entrance.has_value());
  ASSERT_TRUE(woke.has_value());
  EXPECT_EQ(*entrance - *opening, 518);
  EXPECT_EQ(*woke - *entrance, 90) << "the entrance's 91st call sets the flag";
  for (int f = *opening; f < *woke; ++f) {
    SCOPED_TRACE(f);
    const Seen& s = at(f);
    EXPECT_TRUE(s.alive);
    EXPECT_EQ(s.x, postX);
    EXPECT_EQ(s.y, postY);
    EXPECT_EQ(s.hp, 150);
    EXPECT_EQ(s.attrs, 0) << "not a homing target while dormant";
    EXPECT_FALSE(s.beam || s.sphere);
  }

  // The fight: slides in, fires after 70 frames, beams and spheres, always by the right edge.
  std::optional<int> death, firstVolley;
  bool beam = false, sphere = false, seekers = false;
  for (int f = *woke + 1; f < *change; ++f) {
    SCOPED_TRACE(f);
    const Seen& s = at(f);
    // The wreck runs under a behaviour of its own, so its first frame dates the death; the checks
    // below hold only while he lives.
    if (!death && s.dying) death = f;
    if (death) break;
    EXPECT_TRUE(s.alive);
    EXPECT_TRUE(s.status & Initialized);
    // The left limit is the offset of 36 less the full slide of 70 and a shake of 2; the right
    // limit is the offset plus the shake.
    EXPECT_GE(s.x, right + 36 - 72);
    EXPECT_LE(s.x, right + 36 + 2);
    if (!firstVolley && (s.beam || s.sphere)) firstVolley = f;
    beam |= s.beam;
    sphere |= s.sphere;
    seekers |= s.seekers;
  }
  ASSERT_TRUE(death.has_value());
  ASSERT_TRUE(firstVolley.has_value());
  EXPECT_EQ(*firstVolley - *woke, 70) << "the approach takes 70 frames";
  EXPECT_EQ(at(*woke + 1).x, right + 36 - 1 + 2) << "his first step in from beyond the edge";
  EXPECT_TRUE(beam) << "a beam volley during the fight";
  EXPECT_TRUE(sphere) << "a sphere volley during the fight";
  EXPECT_TRUE(seekers) << "a sphere shot into seekers";

  // The death: the chained kill reward, 25 frames of the wreck, then nothing of him.
  const Seen& before = at(*death - 1);
  EXPECT_LE(before.hp, 2);
  // A lower bound, as other points may fall in the same frame. With a chain of 2 before the kill
  // it is 14000 * 3 = 42000.
  EXPECT_GE(at(*death).score - before.score, 14000 * (before.chain + 1));
  EXPECT_EQ(at(*death).hp, 0);
  for (int f = *death; f < *change; ++f) {
    SCOPED_TRACE(f);
    const Seen& s = at(f);
    EXPECT_FALSE(s.alive);
    // True from death to death + 24, which makes 25 frames, and false from there up to the change.
    EXPECT_EQ(s.dying, f < *death + 25);
    if (s.dying) {
      EXPECT_EQ(s.x, at(*death).x) << "the wreck stands still";
      EXPECT_EQ(s.y, at(*death).y);
    }
  }

  // The shutter and the change into round 2, 301 frames after the death.
  EXPECT_EQ(*change - *death, 301);
  const Seen& next = at(*change);
  EXPECT_EQ(next.round, 2);
  EXPECT_EQ(next.entered, 0);
  EXPECT_FALSE(next.alive || next.dying || next.beam || next.sphere);
  EXPECT_TRUE(next.shutter);
  EXPECT_EQ(at(*change + 7).playerLife, 100) << "the shutter refills the player's life";

  EXPECT_EQ(leakyFrames, 0) << "every frame deletes the drawing objects it creates";
  EXPECT_EQ(gdi::LiveObjectCount(), liveBefore) << "the run released everything";
}

INSTANTIATE_TEST_SUITE_P(Screens, SecondRound,
                         ::testing::Values(RunSize{1024, 768}, RunSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
