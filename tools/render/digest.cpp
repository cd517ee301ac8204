/*
 * Replays a scripted run and folds it into two 64-bit hashes, one over each frame's trace line and
 * one over the raw pixels of the frames whose number divides by PictureEvery. Both public runs
 * share one loop and differ in the test that ends it, which looks at BossRound after window
 * creation and after each paint. A run that hits its frame limit first still returns its hashes,
 * with finished left false.
 */
#include "digest.h"

#include <cstdio>
#include <vector>

#include "actors/state.h"
#include "gdi/screen.h"
#include "run.h"
#include "trace.h"

namespace {

constexpr int PictureEvery = 8;

struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void Add(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

std::string Hex(std::uint64_t v) {
  char b[20];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

// Digests frames until done(frame) says the run has ended (that frame not included).
template <typename Done>
Digest RunDigest(const DigestRun& run, int maxFrames, Done done) {
  gdi::SetDisplayBitsPerPixel(run.bpp);
  gdi::Window screen = gdi::CreateScreen(run.width, run.height);
  Digest d;
  if (!screen) return d;
  Script script;
  script.width = run.width;
  script.height = run.height;
  script.frames = maxFrames;
  script.startTick = run.startTick;
  script.tickStep = run.tickStep;
  Fnv trace, pictures;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(run.width) * run.height);
  RunScripted(screen, script, [&](int frame, std::uint32_t tick) {
    if (done(frame)) {
      d.finished = true;
      return false;
    }
    const std::string line = TraceLine(frame, tick);
    trace.Add(line.data(), line.size());
    if (frame % PictureEvery == 0) {
      gdi::ReadScreen(screen, pixels.data());
      pictures.Add(pixels.data(), pixels.size() * sizeof pixels[0]);
    }
    // Frames count from 0, so a run whose done test first holds at frame 500 reports 500.
    d.frames = frame + 1;
    return true;
  });
  gdi::DestroyScreen(screen);
  gdi::SetDisplayBitsPerPixel(32);
  d.trace = trace.h;
  d.pictures = pictures.h;
  return d;
}

}  // namespace

Digest RunRound0(const DigestRun& run) {
  return RunDigest(run, 20000, [](int) { return BossRound != 0; });
}

Digest RunCycle(const DigestRun& run) {
  bool left = false;
  return RunDigest(run, 40000, [&](int) {
    // The cycle starts in round 0 as well, so round 0 ends it only once another round has been
    // seen.
    left = left || BossRound != 0;
    return left && BossRound == 0;
  });
}

std::string FormatDigest(const Digest& d) {
  return std::to_string(d.frames) + " " + Hex(d.trace) + " " + Hex(d.pictures);
}
