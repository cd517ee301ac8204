#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "render/run.h"
#include "stage/plan.h"

namespace {

struct RunSize {
  int width, height;
};

bool PlanHasBoss(int round) {
  for (ActorBehavior b : RoundPlan(round).presence)
    if (b != nullptr) return true;
  return false;
}

bool BossPresent(int round) {
  for (ActorBehavior b : RoundPlan(round).presence)
    if (b != nullptr && FindActor(b) != nullptr) return true;
  return false;
}

// One visit of a round, as the run saw it.
struct Visit {
  int round;
  int start;
  std::optional<int> end;
  std::optional<int> firstAwake;  // the first frame its boss was present with BossEntered 1
  std::optional<int> lastPresent;
};

class WholeCycle : public ::testing::TestWithParam<RunSize> {};

// From window creation through all five rounds, back to round 0 and on into round 1. Every round
// whose plan names a boss must show that boss awake, and lose it: the director changes the round
// only once the boss has been gone for more than 300 frames. Rounds without a boss yet end by the
// absence count alone.
TEST_P(WholeCycle, EveryRoundsBossAppearsAndDiesAndTheCycleReturnsToRoundZero) {
  const RunSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  script.frames = 30000;
  script.startTick = 5000;
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<Visit> visits;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (visits.empty() || visits.back().round != BossRound) {
      if (!visits.empty()) visits.back().end = frame;
      visits.push_back({BossRound, frame, std::nullopt, std::nullopt, std::nullopt});
    }
    Visit& v = visits.back();
    if (BossPresent(v.round)) {
      v.lastPresent = frame;
      if (BossEntered != 0 && !v.firstAwake) v.firstAwake = frame;
    }
    return visits.size() < 7;
  });
  gdi::DestroyScreen(screen);

  ASSERT_EQ(visits.size(), 7u) << "rounds 0 to 4, round 0 again and into round 1";
  const int order[] = {0, 1, 2, 3, 4, 0, 1};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(visits[i].round, order[i]) << i;

  for (std::size_t i = 0; i < 6; ++i) {
    const Visit& v = visits[i];
    SCOPED_TRACE(testing::Message() << "round " << v.round << " from frame " << v.start);
    ASSERT_TRUE(v.end.has_value());
    if (!PlanHasBoss(v.round)) continue;
    ASSERT_TRUE(v.firstAwake.has_value()) << "the boss woke";
    ASSERT_TRUE(v.lastPresent.has_value());
    EXPECT_GT(*v.lastPresent, *v.firstAwake) << "and fought";
    // Its last frame, then 301 frames of absence counted by the director from the next frame on.
    EXPECT_EQ(*v.end - *v.lastPresent, 302) << "and died before the round change";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WholeCycle, ::testing::Values(RunSize{1024, 768}, RunSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
