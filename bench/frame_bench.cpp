// One frame of a busy scene at 400 x 600: the seeded world plus every free actor and bullet slot
// filled with effects and bullets that draw. The pools are put back before every frame, so each
// iteration runs the same scene (only the paint's tick, and so the random draws, differ).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "game/game.h"
#include "effects/bullets.h"
#include "effects/effects.h"
#include "gdi/screen.h"

namespace {

struct Scene {
  Actor actors[ActorSlots];
  Bullet bullets[BulletSlots];
  Streak streaks[StreakSlots];
};

void FillBusyScene() {
  const ActorBehavior effects[] = {SparkBurst, FlareSmall, FlareMedium, ShardBurst, ScorePopup,
                                   FlareBig, DrainSpark};
  int n = 0;
  while (Actor* a = SpawnActor(effects[n % 7])) {
    a->x = PlayfieldCenterX - 180 + (n * 37) % 360;
    a->y = PlayfieldCenterY - 280 + (n * 53) % 560;
    a->param = static_cast<std::uint16_t>(100 + 10 * n);
    ++n;
  }
  const BulletBehavior bullets[] = {OrbShot, PelletShot, SparkShot};
  n = 0;
  while (Bullet* b = SpawnBullet(bullets[n % 3])) {
    b->x = PlayfieldCenterX - 190 + (n * 29) % 380;
    b->y = PlayfieldCenterY - 290 + (n * 41) % 580;
    b->vx = n % 5 - 2;
    b->vy = 1 + n % 4;
    ++n;
  }
}

void BM_RunFrameBusyScene(benchmark::State& state) {
  gdi::Window screen = gdi::CreateScreen(400, 600);
  std::uint32_t tick = 1000;
  StartProgram(400, 600, tick);
  CreateGame(screen, tick);
  FillBusyScene();
  // A few frames first, so that every record is past its set-up.
  for (int i = 0; i < 3; ++i) PaintGame(tick += 17);
  Scene scene;
  std::memcpy(scene.actors, ActorPool, sizeof ActorPool);
  std::memcpy(scene.bullets, BulletPool, sizeof BulletPool);
  std::memcpy(scene.streaks, StreakPool, sizeof StreakPool);
  for (auto _ : state) {
    std::memcpy(ActorPool, scene.actors, sizeof ActorPool);
    std::memcpy(BulletPool, scene.bullets, sizeof BulletPool);
    std::memcpy(StreakPool, scene.streaks, sizeof StreakPool);
    PaintGame(tick += 17);
  }
  // How busy the scene really is: records that ended during the warm-up left their slots free.
  state.counters["actors"] =
      static_cast<double>(std::count_if(std::begin(scene.actors), std::end(scene.actors),
                                        [](const Actor& a) { return a.behavior != nullptr; }));
  state.counters["bullets"] =
      static_cast<double>(std::count_if(std::begin(scene.bullets), std::end(scene.bullets),
                                        [](const Bullet& b) { return b.behavior != nullptr; }));
  StopGame();
  gdi::DestroyScreen(screen);
}
BENCHMARK(BM_RunFrameBusyScene)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });

}  // namespace
