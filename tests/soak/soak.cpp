// The long run: the whole game, frame after frame, over many screen sizes, on a clock that steps
// irregularly and wraps. It stops at the first broken rule and says which; run in the sanitizer
// build, a sanitizer report stops it too.
//
//   vexillantine-soak [--frames N] [--sizes WxH,WxH...] [--seed S] [--filled actors|bullets]
//                     [--warmup N]
//
// N frames in all, shared evenly by the sizes; each size runs twice, once from a tick near 0 and
// once from a tick near 2^32 (so the clock wraps during the run). With --filled, every run starts
// with that pool full of test-only fillers that each hold their slot for a while, so that every
// spawn meets a full pool for a time. A warm-up run of N frames (default 15000, at 1024x768, not
// counted) comes first.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEX_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEX_SOAK_ASAN 1
#endif
#ifdef VEX_SOAK_ASAN
// The sanitizer runtime's own count (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "game/game.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "player/angel.h"
#include "soak/fillers.h"

namespace {

struct Size {
  int width, height;
};

const Size DefaultSizes[] = {{1, 1},       {320, 240},   {400, 600},   {640, 480},
                             {1024, 768},  {1920, 1080}, {2560, 1440}, {7680, 4320}};

struct Options {
  long long frames = 10'000'000;
  std::vector<Size> sizes{std::begin(DefaultSizes), std::end(DefaultSizes)};
  std::uint32_t seed = 1;
  Fill filled = Fill::None;
  long long warmup = 15'000;
};

// Heap bytes in use: the sanitizer's own count where it replaces the allocator (its quarantine
// makes the process's size meaningless), else the C library's.
std::size_t HeapInUse() {
#ifdef VEX_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// How far a value lies outside [low, high]; 0 inside. An empty range counts from its nearer end.
long Outside(long v, long low, long high) {
  if (v < low) return low - v;
  if (v > high) return v - high;
  return 0;
}

struct Totals {
  long long frames = 0;
  long long stalls = 0;
  long long cycles = 0;
  long long roundChanges = 0;
  int longestRound = 0;
};

struct Run {
  Size size;
  std::uint32_t startTick;
  long long frames;
};

// Everything checked after each frame. Returns an empty string while all holds.
class Watch {
 public:
  // With stallsFail, a round that never ends fails the run; otherwise it is counted and reported.
  Watch(int baselineObjects, bool stallsFail)
      : objects_(baselineObjects), stallsFail_(stallsFail) {}

  std::string Check(long long frame) {
    char why[256];
    if (gdi::LiveObjectCount() != objects_) {
      std::snprintf(why, sizeof why, "live drawing objects %d, not %d", gdi::LiveObjectCount(),
                    objects_);
      return why;
    }
    if (Score < lastScore_) {
      std::snprintf(why, sizeof why, "the score fell from %d to %d", lastScore_, Score);
      return why;
    }
    lastScore_ = Score;
    if (ShotGauge < 20 || ShotGauge > 100) {
      std::snprintf(why, sizeof why, "shot gauge %d outside 20..100", ShotGauge);
      return why;
    }
    if (ChainLevel < 0 || ChainLevel > 19 || ChainTimer < 0 || ChainTimer > 50) {
      std::snprintf(why, sizeof why, "chain level %d / timer %d outside 0..19 / 0..50", ChainLevel,
                    ChainTimer);
      return why;
    }
    if (BossRound < 0 || BossRound > 4) {
      std::snprintf(why, sizeof why, "round %d outside 0..4", BossRound);
      return why;
    }
    if (std::string a = CheckAngel(); !a.empty()) return a;
    TrackRounds(frame);
    if (frame - roundStart_ == MaxRoundFrames + 1) {
      std::snprintf(why, sizeof why, "round %d has run %lld frames: stalled", BossRound,
                    frame - roundStart_);
      ++stalls_;
      if (stallsFail_) return why;
      // Reported, and the run goes on: the other rules still hold in a stalled round.
      std::printf("STALL frame %lld (score %d): %s\n", frame, Score, why);
    }
    return {};
  }

  void AddTo(Totals& t) const {
    t.cycles += cycles_;
    t.roundChanges += changes_;
    if (longest_ > t.longestRound) t.longestRound = longest_;
  }
  long long RoundChanges() const { return changes_; }
  long long Stalls() const { return stalls_; }

  // Ten minutes of play: far beyond any round that goes on.
  static constexpr long long MaxRoundFrames = 36'000;

 private:
  std::string CheckAngel() {
    char why[256];
    Actor* a = FindActor(PlayerAngel);
    if (a == nullptr) return "the angel is gone";
    if (a->hp < 0 || a->hp > 100) {
      std::snprintf(why, sizeof why, "life %d outside 0..100", a->hp);
      return why;
    }
    // The angel keeps its charge in the record's tag.
    if (a->tag < 0 || a->tag > ShotGauge) {
      std::snprintf(why, sizeof why, "charge %d outside 0..%d", a->tag, ShotGauge);
      return why;
    }
    if (a->status & Held) {
      lastOutX_ = lastOutY_ = -1;  // a boss moves it as it likes; the rule starts again after
      return {};
    }
    // It steps at most 7 a frame and only while 45 (sideways), 100 (up) or 35 (down) from the
    // edge, so it ends inside these bounds; on a playfield too small for them it never moves out.
    const long outX = Outside(a->x, PlayfieldLeft() + 39L, PlayfieldRight() - 39L);
    const long outY = Outside(a->y, PlayfieldTop() + 94L, PlayfieldBottom() - 29L);
    if ((lastOutX_ >= 0 && outX > lastOutX_) || (lastOutY_ >= 0 && outY > lastOutY_)) {
      std::snprintf(why, sizeof why, "the angel at (%d, %d) left its margins (out by %ld, %ld)",
                    a->x, a->y, outX, outY);
      return why;
    }
    lastOutX_ = outX;
    lastOutY_ = outY;
    return {};
  }

  void TrackRounds(long long frame) {
    if (BossRound != round_) {
      if (round_ == 4 && BossRound == 0) ++cycles_;
      round_ = BossRound;
      ++changes_;
      roundStart_ = frame;
    }
    const auto inRound = static_cast<int>(frame - roundStart_);
    if (inRound > longest_) longest_ = inRound;
  }

  int objects_;
  bool stallsFail_;
  long long stalls_ = 0;
  std::int32_t lastScore_ = 0;
  long lastOutX_ = -1, lastOutY_ = -1;
  std::int16_t round_ = 0;
  long long roundStart_ = 0;
  long long cycles_ = 0, changes_ = 0;
  int longest_ = 0;
};

// judgeHeap false: the warm-up, whose job is to fill the caches, is not held to a flat heap.
bool Soak(const Run& run, std::mt19937& rng, Fill filled, Totals& totals, bool judgeHeap = true) {
  gdi::Window screen = gdi::CreateScreen(run.size.width, run.size.height);
  if (screen == nullptr) {
    std::printf("FAIL %dx%d: no screen\n", run.size.width, run.size.height);
    return false;
  }
  std::uniform_int_distribution<std::uint32_t> step(17, 60);
  std::uint32_t tick = run.startTick;
  StartProgram(run.size.width, run.size.height, tick);
  CreateGame(screen, tick);
  FillPool(filled, rng);
  // A full pool must never stop the rounds for good; without one, a round that cannot end on some
  // screen is a finding to report, not a reason to stop checking the rest.
  Watch watch(gdi::LiveObjectCount(), filled != Fill::None);
  // The heap's peak in each third of the run after its first tenth. Caches (the glyphs of the
  // ever-changing popups) fill and empty in a bounded saw; a leak or an unbounded store raises
  // every third's peak above the one before.
  std::size_t heapAtTenth = 0;
  std::size_t peaks[3] = {0, 0, 0};
  const long long settled = run.frames / 10;
  bool ok = true;
  long long done = 0;
  for (; done < run.frames; ++done) {
    tick += step(rng);
    if (!PaintGame(tick)) {
      std::printf("FAIL %dx%d from %u: no frame at tick %u\n", run.size.width, run.size.height,
                  run.startTick, tick);
      ok = false;
      break;
    }
    if (const std::string why = watch.Check(done); !why.empty()) {
      std::printf("FAIL %dx%d from %u, frame %lld (tick %u, round %d, score %d): %s\n",
                  run.size.width, run.size.height, run.startTick, done, tick, BossRound, Score,
                  why.c_str());
      ok = false;
      break;
    }
    if (done == settled) heapAtTenth = HeapInUse();
    if (done >= settled && (done & 255) == 0) {
      const auto third = static_cast<int>((done - settled) * 3 / (run.frames - settled + 1));
      const std::size_t now = HeapInUse();
      if (now > peaks[third]) peaks[third] = now;
    }
  }
  StopGame();
  gdi::DestroyScreen(screen);
  constexpr std::size_t Slack = 2 * 1024 * 1024;
  const bool grew = judgeHeap && ok && peaks[0] != 0 && peaks[1] > peaks[0] + Slack / 2 &&
                    peaks[2] > peaks[1] + Slack / 2 && peaks[2] > peaks[0] + Slack;
  if (grew) {
    std::printf("FAIL %dx%d from %u: the heap keeps growing: peaks %zu, %zu, %zu bytes\n",
                run.size.width, run.size.height, run.startTick, peaks[0], peaks[1], peaks[2]);
    ok = false;
  }
  // A full pool at the start must not stop the rounds: each run long enough for a round ends one.
  if (ok && filled != Fill::None && done >= 4000 && watch.RoundChanges() == 0) {
    std::printf("FAIL %dx%d from %u: no round ended in %lld frames after the pool was filled\n",
                run.size.width, run.size.height, run.startTick, done);
    ok = false;
  }
  Totals mine;
  mine.frames = done;
  watch.AddTo(mine);
  std::printf("%-10s from %10u: %9lld frames, %4lld round changes, %3lld cycles, longest round "
              "%6d frames, %lld stalled, score %d, heap %zu, peaks %zu %zu %zu\n",
              (std::to_string(run.size.width) + "x" + std::to_string(run.size.height)).c_str(),
              run.startTick, done, mine.roundChanges, mine.cycles, mine.longestRound,
              watch.Stalls(), Score,
              heapAtTenth, peaks[0], peaks[1], peaks[2]);
  std::fflush(stdout);
  totals.frames += done;
  totals.stalls += watch.Stalls();
  totals.cycles += mine.cycles;
  totals.roundChanges += mine.roundChanges;
  if (mine.longestRound > totals.longestRound) totals.longestRound = mine.longestRound;
  return ok;
}

bool ParseSizes(const std::string& text, std::vector<Size>& out) {
  out.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    const std::string one = text.substr(at, comma == std::string::npos ? comma : comma - at);
    int w = 0, h = 0;
    char extra = 0;
    if (std::sscanf(one.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1) return false;
    out.push_back({w, h});
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out.empty();
}

int Usage() {
  std::fprintf(stderr,
               "usage: vexillantine-soak [--frames N] [--sizes WxH,...] [--seed S] "
               "[--filled actors|bullets] [--warmup N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--frames") {
      o.frames = std::atoll(value.c_str());
      if (o.frames < 1) return Usage();
    } else if (arg == "--sizes") {
      if (!ParseSizes(value, o.sizes)) return Usage();
    } else if (arg == "--warmup") {
      o.warmup = std::atoll(value.c_str());
      if (o.warmup < 0) return Usage();
    } else if (arg == "--seed") {
      o.seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (arg == "--filled") {
      if (value == "actors") o.filled = Fill::Actors;
      else if (value == "bullets") o.filled = Fill::Bullets;
      else return Usage();
    } else {
      return Usage();
    }
  }
  std::mt19937 rng(o.seed);
  std::vector<Run> runs;
  const long long per = o.frames / static_cast<long long>(o.sizes.size() * 2);
  std::uniform_int_distribution<std::uint32_t> nearZero(0, 999);
  std::uniform_int_distribution<std::uint32_t> beforeWrap(1, 100'000);
  for (const Size& s : o.sizes) {
    runs.push_back({s, nearZero(rng), per});
    // Close enough to 2^32 that the clock wraps a few seconds in.
    runs.push_back({s, 0u - beforeWrap(rng), per});
  }
  runs.back().frames += o.frames - per * static_cast<long long>(runs.size());
  Totals totals;
  bool ok = true;
  if (o.warmup > 0) {
    // The text layer's glyph cache grows for some thousands of frames before it settles into its
    // bounded fill-and-empty: filled first, so that growth in the runs means a real leak.
    Totals ignored;
    ok = Soak({{1024, 768}, 1000, o.warmup}, rng, Fill::None, ignored, false);
    std::printf("(warm-up above, not counted)\n");
  }
  for (const Run& r : runs) ok = Soak(r, rng, o.filled, totals) && ok;
  std::printf("soak: %lld frames over %zu sizes, %lld round changes, %lld five-round cycles, "
              "longest round %d frames, %lld stalled rounds: %s\n",
              totals.frames, o.sizes.size(), totals.roundChanges, totals.cycles,
              totals.longestRound, totals.stalls, ok ? "all held" : "FAILED");
  return ok ? 0 : 1;
}
