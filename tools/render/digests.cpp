// vexillantine-digests: the round-0 runs and the whole cycle reduced to digests, one line each
// ("name frames trace pictures"), so that two builds of the game (native and web) can be compared
// with each other and with tests/render/round0.digest. --bench N times the default run's first N
// frames instead and prints the mean cost of a frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "digest.h"
#include "gdi/screen.h"
#include "run.h"

namespace {

int Bench(int frames) {
  gdi::Window screen = gdi::CreateScreen(1024, 768);
  if (!screen) return 1;
  Script script;
  script.frames = frames;
  using Clock = std::chrono::steady_clock;
  Clock::time_point start;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame == 0) start = Clock::now();
    return true;
  });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  gdi::DestroyScreen(screen);
  std::printf("frame-ms %.4f (1024x768, frames 1-%d)\n", ms / frames, frames);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--bench") == 0) {
    const int frames = std::atoi(argv[2]);
    return frames > 0 ? Bench(frames) : 2;
  }
  if (argc != 1) {
    std::fputs("usage: vexillantine-digests [--bench FRAMES]\n", stderr);
    return 2;
  }
  int status = 0;
  auto print = [&](const DigestRun& run, const Digest& d) {
    std::printf("%s %s\n", run.name, FormatDigest(d).c_str());
    std::fflush(stdout);
    if (!d.finished) {
      std::fprintf(stderr, "vexillantine-digests: %s did not reach its last frame\n", run.name);
      status = 1;
    }
  };
  for (const DigestRun& run : Round0Runs) print(run, RunRound0(run));
  print(CycleRun, RunCycle(CycleRun));
  return status;
}
