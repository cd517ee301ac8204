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
//            and copied by pixels::CopyChanges;
//   cut      the same, the game drawing by turns into two memories (pixels::FramesByTurns), each
//            frame's changes first cut down against the frame before in the other, dropping
//            what was redrawn the same (the hosts' way); the cut timed with the copy.
// Counters: p50 and p90 of a frame's copy in microseconds, the image pixels written a frame, and
// the game pixels a frame handed on as changed (for ink, the changes as reported).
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
enum Way { Ink, Changes, Cut };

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
  pixels::FramesByTurns frames;
  if (way == Cut) frames.Start(screen);
  std::vector<gdi::Rect> changes, cut, toCopy, shown;
  const gdi::Rect field = GamePlayfield();
  const std::uint32_t* game = gdi::ScreenPixels(screen);
  const pixels::InkRows ink = [&](int y) { return gdi::ScreenInk(screen, y); };
  // Every image first given a whole frame, as a host does on its first frames.
  for (int i = 0; i < count; ++i) {
    frames.BeforePaint();
    PaintGame(tick += Step);
    game = gdi::ScreenPixels(screen);
    copies[static_cast<std::size_t>(i)].Copy(game, layout, {0, 0, layout.gameWidth, layout.gameHeight},
                                             images[static_cast<std::size_t>(i)]);
    gdi::TakeScreenChanges(screen, field, changes);
    frames.AfterPaint(true);
    missed.Add(changes);
    missed.Take(i, toCopy);
  }

  std::vector<double> times;
  double written = 0, reported = 0;
  int frame = 0;
  for (auto _ : state) {
    frames.BeforePaint();
    PaintGame(tick += Step);
    gdi::TakeScreenChanges(screen, field, changes);
    game = gdi::ScreenPixels(screen);
    const int i = frame++ % count;
    const pixels::Image& image = images[static_cast<std::size_t>(i)];
    if (mode == Evicted) bench::EvictCaches();
    const auto t0 = Clock::now();
    if (way == Ink) {
      const gdi::Rect r = copies[static_cast<std::size_t>(i)].Copy(game, layout, field, image, ink);
      written += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    } else {
      if (way == Cut) frames.Cut(changes, cut);
      missed.Add(way == Cut ? cut : changes);
      missed.Take(i, toCopy);
      pixels::CopyChanges(game, layout, toCopy, image, shown);
    }
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    for (const gdi::Rect& r : way == Cut ? cut : changes)
      reported += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    if (way != Ink)
      for (const gdi::Rect& r : shown) written += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    frames.AfterPaint(true);
    state.SetIterationTime(t);
    times.push_back(t);
    benchmark::ClobberMemory();
  }
  StopGame();
  frames.Stop();
  gdi::DestroyScreen(screen);
  state.counters["p50_us"] = Percentile(times, 0.5) * 1e6;
  state.counters["p90_us"] = Percentile(times, 0.9) * 1e6;
  const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["pixels"] = written / n;
  state.counters["changed"] = reported / n;
}
BENCHMARK(BM_ScaledCopy)
    ->ArgNames({"screen", "scale", "mode", "way"})
    ->ArgsProduct({{Hd}, {1, 15}, {Warm, Evicted, Turns}, {Ink, Changes, Cut}})
    ->ArgsProduct({{Uhd}, {1, 2, 3}, {Warm, Evicted, Turns}, {Ink, Changes, Cut}})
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

namespace {

// The game's frame drawn on a zoomed host's screen at 1080p (one and a half), with its changes
// taken: on the screen's own memory, its back buffer copied onto it at the end of each frame, or
// by turns into two memories the back buffer draws straight into (pixels::FramesByTurns), the
// hosts' way. Counter: p50 of a frame in microseconds.
void BM_ZoomedPaint(benchmark::State& state) {
  const pixels::Layout layout = pixels::OneAndAHalfLayout(1920, 1080);
  std::uint32_t tick = 0;
  gdi::Window screen = StartAtRoundTwo(layout, tick);
  pixels::FramesByTurns frames;
  if (state.range(0) != 0) frames.Start(screen);
  std::vector<gdi::Rect> changes;
  std::vector<double> times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frames.BeforePaint();
    frames.AfterPaint(PaintGame(tick += Step));
    gdi::TakeScreenChanges(screen, GamePlayfield(), changes);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(t);
    times.push_back(t);
  }
  state.counters["shared"] = gdi::ScreenMemoryShared(screen) ? 1 : 0;
  StopGame();
  frames.Stop();
  gdi::DestroyScreen(screen);
  state.counters["p50_us"] = Percentile(times, 0.5) * 1e6;
}
BENCHMARK(BM_ZoomedPaint)
    ->ArgNames({"by_turns"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
