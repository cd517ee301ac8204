// vexillantine-digests: the round-0 runs and the whole cycle reduced to digests, one line each
// ("name frames trace pictures"), so that two builds of the game (native and web) can be compared
// with each other and with tests/render/round0.digest. --bench N times the default run's first N
// frames instead and prints the mean cost of a frame; with --paced each frame comes 17 ms after
// the last, as a host paints them, and only the frames are timed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "digest.h"
#include "gdi/screen.h"
#include "run.h"

namespace {

int Bench(int frames, bool paced) {
  gdi::Window screen = gdi::CreateScreen(1024, 768);
  if (!screen) return 1;
  Script script;
  script.frames = frames;
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{};
  Clock::time_point last;
  // The observer runs after each paint: the time since the last one's end is the frame's.
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame > 0) spent += Clock::now() - last;
    if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(17));
    last = Clock::now();
    return true;
  });
  const double ms = std::chrono::duration<double, std::milli>(spent).count();
  gdi::DestroyScreen(screen);
  std::printf("frame-ms %.4f (1024x768, frames 1-%d%s)\n", ms / frames, frames,
              paced ? ", one every 17 ms" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool paced = argc == 4 && std::strcmp(argv[3], "--paced") == 0;
  if ((argc == 3 || paced) && std::strcmp(argv[1], "--bench") == 0) {
    const int frames = std::atoi(argv[2]);
    return frames > 0 ? Bench(frames, paced) : 2;
  }
  if (argc != 1) {
    std::fputs("usage: vexillantine-digests [--bench FRAMES [--paced]]\n", stderr);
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
