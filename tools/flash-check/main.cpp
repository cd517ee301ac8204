// vexillantine-flash-check: runs the game on the renderer's scripted clock and counts, per 16 x 16
// cell of the playfield, the flashes in every one-second window of its frames (flash.h says how).
// Prints the worst cell and second; with --limit, exits 1 when that is more than the limit.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "flash.h"
#include "game/game.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "render/run.h"

namespace {

constexpr const char* Usage =
    "usage: vexillantine-flash-check [--gentle] [--frames N] [--screen WxH] [--limit FLASHES]\n"
    "                                [--list]\n"
    "  Counts flashes a second per 16 x 16 cell of the playfield over a scripted run\n"
    "  (default 12000 frames, a whole cycle, at 1024x768) and prints the worst cell and second.\n"
    "  --list also prints each stretch of frames whose seconds go over the limit (default 3).\n";

// Returned from main, the 2 keeps a bad command line apart from the 1 that means the limit was
// passed.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vexillantine-flash-check: %s (see --help)\n", message.c_str());
  return 2;
}

// Digits only, so signs and blanks are refused. At most nine of them, since 999999999 still fits
// an int and std::stoi then cannot throw.
std::optional<int> Whole(const std::string& s, int min, int max) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int v = std::stoi(s);
  if (v < min || v > max) return std::nullopt;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  Script script;
  script.frames = 12000;
  bool gentle = false;
  std::optional<int> limit;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value matches none of the branches that need one and ends
    // in the final else as incomplete.
    const bool hasNext = i + 1 < argc;
    if (arg == "--gentle") {
      gentle = true;
    } else if (arg == "--frames" && hasNext) {
      const std::optional<int> v = Whole(argv[++i], 1, 100000000);
      if (!v) return Fail("--frames wants a whole number from 1");
      script.frames = *v;
    } else if (arg == "--limit" && hasNext) {
      limit = Whole(argv[++i], 0, 1000);
      if (!limit) return Fail("--limit wants a whole number from 0 to 1000");
    } else if (arg == "--screen" && hasNext) {
      const std::string v = argv[++i];
      const std::size_t x = v.find('x');
      // For 1024x768, x is 4, giving 1024 and 768. Without an x the first substr takes the whole
      // string, and the height stays empty so that the check below fails.
      const std::optional<int> w = Whole(v.substr(0, x), 1, 16384);
      const std::optional<int> h =
          x == std::string::npos ? std::nullopt : Whole(v.substr(x + 1), 1, 16384);
      if (!w || !h) return Fail("--screen wants WxH, such as 1024x768");
      script.width = *w;
      script.height = *h;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else {
      return Fail("unknown or incomplete argument '" + arg + "'");
    }
  }

  gdi::Window screen = gdi::CreateScreen(script.width, script.height);
  if (screen == nullptr) return Fail("the screen is too large");
  SetGentle(gentle);
  std::unique_ptr<flash::Meter> meter;
  // The meter is made at frame 0 and the report below dereferences it, so the run must deliver at
  // least that frame; --frames refuses 0.
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame == 0) {
      meter = std::make_unique<flash::Meter>(GamePlayfield(),
                                             gdi::Rect{0, 0, script.width, script.height});
    }
    meter->Add(gdi::ScreenPixels(screen), script.width, frame);
    return true;
  });
  // The meter holds its own results and no pointer to the pixels, so the screen can go before the
  // report.
  gdi::DestroyScreen(screen);

  if (list) {
    // Stretches of frames ending seconds over the limit, each with its worst cell.
    const std::vector<flash::Worst>& frames = meter->ByFrame();
    // The default of 3 serves the list alone; without --limit the exit code does not depend on the
    // count.
    const int over = limit.value_or(3);
    for (std::size_t i = 0; i < frames.size();) {
      if (frames[i].flashes <= over) {
        ++i;
        continue;
      }
      // With flashes 0, 4, 5, 4, 0 and a limit of 3, i is 1, j stops at 4 and one stretch is
      // printed with 5. A frame with no counted transition holds zero, so it ends a stretch.
      flash::Worst top = frames[i];
      std::size_t j = i;
      while (j < frames.size() && frames[j].flashes > over) {
        // Strictly more, so the earliest of equal frames is kept.
        if (frames[j].flashes > top.flashes) top = frames[j];
        ++j;
      }
      std::printf("frames %d to %d: %d flashes (%s) in the cell at (%d, %d)\n", frames[i].lastFrame,
                  frames[j - 1].lastFrame, top.flashes,
                  top.kind == flash::Kind::Red ? "red" : "general", top.cellX, top.cellY);
      // Frame i was over the limit, so j is at least i + 1 and the loop moves on.
      i = j;
    }
  }
  const flash::Worst& w = meter->WorstWindow();
  std::printf("%s run, %d frames: at most %d flashes a second (%d transitions, %s) in the cell at "
              "(%d, %d), in the second ending at frame %d\n",
              gentle ? "gentle" : "normal", script.frames, w.flashes, w.transitions,
              w.kind == flash::Kind::Red ? "red" : "general", w.cellX, w.cellY, w.lastFrame);
  // Reaching the limit passes: with 3, three flashes return 0 and four return 1.
  if (limit && w.flashes > *limit) {
    std::printf("more than the limit of %d flashes a second\n", *limit);
    return 1;
  }
  return 0;
}
