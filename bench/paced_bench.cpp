// Frames of the real game, round by round, as the saver meets them. A frame drawn after a sleep
// starts with caches that other work has emptied; frames run back to back keep the whole working
// set hot and hide what a frame really costs. Each benchmark replays the game on the scripted
// clock to the start of its round and times that round's frames, each started:
//   hot      right after the last one (the busy-scene benchmark's conditions),
//   evicted  after a buffer twice the last-level cache has been written and read back,
//   paced    17 ms after the last one started, sleeping in between (one frame a wake-up),
//   bursts   six back to back every 102 ms, sleeping in between (the saver's own rhythm at this
//            size, which draws five frames ahead of their ticks each wake-up); a burst's time
//            counts as six frames of its average,
//   shared-hot, shared-paced
//            as hot and paced, but the screen on six caller memories taken by turns, one a frame,
//            and the back buffer drawing straight into them (ShareScreenMemory), as the saver's
//            unzoomed shared-image path runs.
// The screen is 1024 x 768, or 1920 x 1080 (width:1920): the same playfield in a wider back buffer
// and screen. Counters: p50 and p90 of the frame in microseconds. The Cycle benchmark samples the whole
// five-round cycle: every eighth frame is evicted and timed, the rest run untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "actors/state.h"
#include "caches.h"
#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Mode { Hot, Evicted, Paced, Bursts, SharedHot, SharedPaced };

constexpr int Width = 1024, Height = 768;
int HeightFor(int width) { return width == 1920 ? 1080 : Height; }
constexpr std::uint32_t StartTick = 1000, Step = 17;
constexpr int BurstFrames = 6;

// The game replayed from its start to the first frame of `round`, from scratch every time.
struct Replay {
  explicit Replay(int w = Width) : width(w), screen(gdi::CreateScreen(w, HeightFor(w))) {}
  int width;
  gdi::Window screen;
  std::uint32_t tick = StartTick;
  std::vector<std::vector<std::uint32_t>> memories;
  int turn = 0;
  // The screen on caller memories by turns, the back buffer drawing into them.
  void Share(int count) {
    const std::size_t n =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(HeightFor(width));
    memories.assign(static_cast<std::size_t>(count), std::vector<std::uint32_t>(n));
    gdi::UseScreenMemory(screen, memories[0].data());
    gdi::ShareScreenMemory(screen, true);
  }
  void NextMemory() {
    if (memories.empty()) return;
    turn = (turn + 1) % static_cast<int>(memories.size());
    gdi::AlternateScreenMemory(screen, memories[static_cast<std::size_t>(turn)].data());
  }
  ~Replay() {
    StopGame();
    gdi::DestroyScreen(screen);
  }
  void ToRound(int round) {
    StopGame();
    StartProgram(width, HeightFor(width), StartTick);
    CreateGame(screen, StartTick);
    tick = StartTick;
    for (int k = 0; k < 400000; ++k) {
      if (BossRound == round) return;
      PaintGame(tick += Step);
    }
    std::fprintf(stderr, "paced_bench: round %d never came\n", round);
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

double TimedFrame(std::uint32_t tick) {
  const auto t0 = Clock::now();
  PaintGame(tick);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Report(benchmark::State& state, const std::vector<double>& times) {
  state.counters["p50_us"] = Percentile(times, 0.5) * 1e6;
  state.counters["p90_us"] = Percentile(times, 0.9) * 1e6;
}

void BM_RoundFrame(benchmark::State& state) {
  const int round = static_cast<int>(state.range(0));
  const auto mode = static_cast<Mode>(state.range(1));
  Replay game(static_cast<int>(state.range(2)));
  const bool shared = mode == SharedHot || mode == SharedPaced;
  if (shared) game.Share(BurstFrames);
  game.ToRound(round);
  std::vector<double> times;
  auto lastStart = Clock::now();
  for (auto _ : state) {
    if (BossRound != round) game.ToRound(round);  // the round ended: play it again
    if (mode == Evicted) bench::EvictCaches();
    game.NextMemory();
    const int frames = mode == Bursts ? BurstFrames : 1;
    if (mode == Paced || mode == Bursts || mode == SharedPaced)
      std::this_thread::sleep_until(lastStart + std::chrono::milliseconds(Step * frames));
    lastStart = Clock::now();
    double t = 0;
    for (int k = 0; k < frames; ++k) t += TimedFrame(game.tick += Step);
    state.SetIterationTime(t);
    times.insert(times.end(), static_cast<std::size_t>(frames), t / frames);
  }
  Report(state, times);
}
BENCHMARK(BM_RoundFrame)
    ->ArgNames({"round", "mode", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {Hot, Evicted}, {Width, 1920}})
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundFrame)
    ->ArgNames({"round", "mode", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {Paced}, {Width, 1920}})
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundFrame)
    ->ArgNames({"round", "mode", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {SharedHot}, {Width, 1920}})
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundFrame)
    ->ArgNames({"round", "mode", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {SharedPaced}, {Width, 1920}})
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundFrame)
    ->ArgNames({"round", "mode", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {Bursts}, {Width, 1920}})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// What a host asks after each frame: the playfield's changes since the last, from round 0 to the
// busy round 2 and on, taken after every frame (the frame itself untimed). Counters: the
// rectangles and the pixels they cover, per frame.
void BM_ScreenChanges(benchmark::State& state) {
  Replay game(static_cast<int>(state.range(0)));
  game.ToRound(0);
  std::vector<gdi::Rect> changes;
  const gdi::Rect field = GamePlayfield();
  double rects = 0, pixels = 0;
  for (auto _ : state) {
    PaintGame(game.tick += Step);
    const auto t0 = Clock::now();
    gdi::TakeScreenChanges(game.screen, field, changes);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    rects += static_cast<double>(changes.size());
    for (const gdi::Rect& r : changes) pixels += (r.right - r.left) * (r.bottom - r.top);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rects"] = rects / n;
  state.counters["pixels"] = pixels / n;
}
BENCHMARK(BM_ScreenChanges)
    ->ArgName("width")
    ->Arg(Width)
    ->Arg(1920)
    ->Iterations(6000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One whole cycle, round 0's first frame to the next round 0, every eighth frame evicted and timed.
void BM_CycleFrame(benchmark::State& state) {
  const bool evict = state.range(0) == Evicted;
  for (auto _ : state) {
    Replay game;
    game.ToRound(0);
    std::vector<double> times;
    bool left = false;
    double total = 0;
    for (int k = 1; k < 400000; ++k) {
      if (BossRound != 0) left = true;
      if (left && BossRound == 0) break;
      if (k % 8 != 0) {
        PaintGame(game.tick += Step);
        continue;
      }
      if (evict) bench::EvictCaches();
      const double t = TimedFrame(game.tick += Step);
      times.push_back(t);
      total += t;
    }
    state.SetIterationTime(total);
    Report(state, times);
    state.counters["frames"] = static_cast<double>(times.size());
  }
}
BENCHMARK(BM_CycleFrame)
    ->ArgName("mode")
    ->Arg(Hot)
    ->Arg(Evicted)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
