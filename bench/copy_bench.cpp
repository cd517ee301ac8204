// The scaled copies as the hosts make them, on frames of the real game from the start of round 2
// (the busiest): each frame is drawn untimed on a game screen of the zoom's size, then what changed
// is copied into a window-sized image, timed. Modes:
//   warm     one image, the frame copied as soon as it is drawn;
//   evicted  one image, the caches emptied between drawing and copying (the hack, which draws a
//            frame ahead and copies it at its tick, a sleep later);
//   turns    the next of six images by turns, each last written six frames back and long out of
//            the cache (the saver's shared images).
// Scale 1 is the unscaled copy of the same game at the window's
// size, the work the zoom adds is measured against. Two ways of knowing what changed:
//   ink      pixels::ChangedCopy with the screen's ink record, one per image (the hosts' way);
//   changes  gdi::TakeScreenChanges after each frame, gathered per image by pixels::MissedChanges
//            and copied by pixels::CopyChanges.
// Counters: p50 and p90 of a frame's copy in microseconds, and the image pixels written a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "actors/state.h"
#include "caches.h"
#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/pixels/pixels.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Screen { Hd, Uhd };
enum Mode { Warm, Evicted, Turns };
enum Way { Ink, Changes };

pixels::Layout LayoutOf(int width, int height, int scale) {
  return scale == 15 ? pixels::OneAndAHalfLayout(width, height)
                     : pixels::LayoutFor(width, height, scale);
}

constexpr std::uint32_t Step = 17;

// The game on a screen of the layout's size, played to the start of round 2 (the busiest).
gdi::Window StartAtRoundTwo(const pixels::Layout& layout, std::uint32_t& tick) {
  tick = 1000;
  gdi::Window screen = gdi::CreateScreen(layout.gameWidth, layout.gameHeight);
  StartProgram(layout.gameWidth, layout.gameHeight, tick);
  CreateGame(screen, tick);
  for (int k = 0; k < 400000 && BossRound != 2; ++k) PaintGame(tick += Step);
  return screen;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_ScaledCopy(benchmark::State& state) {
  const int width = state.range(0) == Uhd ? 3840 : 1920;
  const int height = state.range(0) == Uhd ? 2160 : 1080;
  const int scale = static_cast<int>(state.range(1));
  const auto mode = static_cast<Mode>(state.range(2));
  const int count = mode == Turns ? 6 : 1;
  const auto way = static_cast<Way>(state.range(3));
  const pixels::Layout layout = LayoutOf(width, height, scale);

  std::uint32_t tick = 0;
  gdi::Window screen = StartAtRoundTwo(layout, tick);

  std::vector<std::vector<std::uint8_t>> memory(static_cast<std::size_t>(count));
  std::vector<pixels::Image> images;
  for (auto& m : memory) {
    m.assign(static_cast<std::size_t>(width) * height * 4, 0);
    images.push_back({m.data(), width, height, width * 4, {}, count > 1});
  }
  std::vector<pixels::ChangedCopy> copies(static_cast<std::size_t>(count));
  pixels::MissedChanges missed;
  missed.Reset(count, layout.gameWidth, layout.gameHeight);
  std::vector<gdi::Rect> changes, toCopy, shown;
  const gdi::Rect field = GamePlayfield();
  const std::uint32_t* game = gdi::ScreenPixels(screen);
  const pixels::InkRows ink = [&](int y) { return gdi::ScreenInk(screen, y); };
  // Every image first given a whole frame, as a host does on its first frames.
  for (int i = 0; i < count; ++i) {
    PaintGame(tick += Step);
    copies[static_cast<std::size_t>(i)].Copy(game, layout, {0, 0, layout.gameWidth, layout.gameHeight},
                                             images[static_cast<std::size_t>(i)]);
    gdi::TakeScreenChanges(screen, field, changes);
    missed.Add(changes);
    missed.Take(i, toCopy);
  }

  std::vector<double> times;
  double written = 0;
  int frame = 0;
  for (auto _ : state) {
    PaintGame(tick += Step);
    gdi::TakeScreenChanges(screen, field, changes);
    const int i = frame++ % count;
    const pixels::Image& image = images[static_cast<std::size_t>(i)];
    if (mode == Evicted) bench::EvictCaches();
    const auto t0 = Clock::now();
    if (way == Ink) {
      const gdi::Rect r = copies[static_cast<std::size_t>(i)].Copy(game, layout, field, image, ink);
      written += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    } else {
      missed.Add(changes);
      missed.Take(i, toCopy);
      pixels::CopyChanges(game, layout, toCopy, image, shown);
    }
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    if (way == Changes)
      for (const gdi::Rect& r : shown) written += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    state.SetIterationTime(t);
    times.push_back(t);
    benchmark::ClobberMemory();
  }
  StopGame();
  gdi::DestroyScreen(screen);
  state.counters["p50_us"] = Percentile(times, 0.5) * 1e6;
  state.counters["p90_us"] = Percentile(times, 0.9) * 1e6;
  state.counters["pixels"] = written / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ScaledCopy)
    ->ArgNames({"screen", "scale", "mode", "way"})
    ->ArgsProduct({{Hd}, {1, 15}, {Warm, Evicted, Turns}, {Ink, Changes}})
    ->ArgsProduct({{Uhd}, {1, 2, 3}, {Warm, Evicted, Turns}, {Ink, Changes}})
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What each image missed, taken by turns of six as the saver takes its shared images: the Add of
// every frame's changes and the Take of one image, timed apart from the copy.
void BM_MissedChanges(benchmark::State& state) {
  const int width = state.range(0) == Uhd ? 3840 : 1920;
  const int height = state.range(0) == Uhd ? 2160 : 1080;
  const int scale = static_cast<int>(state.range(1));
  const int count = static_cast<int>(state.range(2));
  const pixels::Layout layout = LayoutOf(width, height, scale);

  std::uint32_t tick = 0;
  gdi::Window screen = StartAtRoundTwo(layout, tick);
  pixels::MissedChanges missed;
  missed.Reset(count, layout.gameWidth, layout.gameHeight);
  std::vector<gdi::Rect> changes, toCopy;
  const gdi::Rect field = GamePlayfield();
  for (int i = 0; i < count; ++i) missed.Take(i, toCopy);
  std::vector<double> times;
  double added = 0, taken = 0;
  int frame = 0;
  for (auto _ : state) {
    PaintGame(tick += Step);
    gdi::TakeScreenChanges(screen, field, changes);
    const auto t0 = Clock::now();
    missed.Add(changes);
    missed.Take(frame++ % count, toCopy);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(t);
    times.push_back(t);
    added += static_cast<double>(changes.size());
    taken += static_cast<double>(toCopy.size());
    benchmark::DoNotOptimize(toCopy.data());
  }
  StopGame();
  gdi::DestroyScreen(screen);
  const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["p50_us"] = Percentile(times, 0.5) * 1e6;
  state.counters["p90_us"] = Percentile(times, 0.9) * 1e6;
  state.counters["added"] = added / n;
  state.counters["taken"] = taken / n;
}
BENCHMARK(BM_MissedChanges)
    ->ArgNames({"screen", "scale", "images"})
    ->Args({Hd, 15, 6})
    ->Args({Uhd, 3, 3})
    ->Args({Uhd, 3, 6})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
