// vexillantine-render: runs the game without a window on a scripted clock and writes what
// happened, as a JSON-lines trace of the pools and as PNG pictures of the screen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "game/game.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "output_file.h"
#include "png_writer.h"
#include "trace.h"
#include "run.h"

namespace {

// What the command line chose. Usage prints its defaults from a fresh copy, so a changed
// initializer changes the help text too. A pngEvery of 0 means no interval; Parse makes it 1 when
// --png comes with neither way of choosing frames.
struct Options {
  Script script;
  int bpp = 32;
  std::string trace;
  std::string pngDir;
  std::uint32_t pngEvery = 0;
  std::set<std::uint64_t> pngFrames;
  bool gentle = false;
};

// The defaults are read from the records themselves, so that the text cannot drift from them.
std::string Usage() {
  const Options o;
  const Script& d = o.script;
  return "usage: vexillantine-render [--screen WxH] [--frames N] [--start-tick T] [--tick-step S]\n"
         "                           [--bpp 32|8] [--trace FILE] [--png DIR] [--png-every K]\n"
         "                           [--png-frames A,B,C] [--gentle]\n"
         "Runs the game without a window: window creation at the start tick, then one paint, and\n"
         "so one frame, every tick step.\n"
         "  --screen WxH        the screen (default " + std::to_string(d.width) + "x" +
         std::to_string(d.height) + ")\n"
         "  --frames N          frames after window creation (default " + std::to_string(d.frames) +
         ")\n"
         "  --start-tick T      the tick count at window creation, in ms (default " +
         std::to_string(d.startTick) + ")\n"
         "  --tick-step S       ms from one paint to the next, at least 17 (default " +
         std::to_string(d.tickStep) + ")\n"
         "  --bpp 32|8          the display's bits per pixel (default " + std::to_string(o.bpp) + ")\n"
         "  --trace FILE        a JSON line for window creation and for each frame (default none)\n"
         "  --png DIR           frames as DIR/frame-NNNNNN.png (default none)\n"
         "  --png-every K       with --png, every K-th frame (default every frame, unless\n"
         "                      --png-frames is given)\n"
         "  --png-frames A,B,C  with --png, these frames\n"
         "  --gentle            draw what alternates frame by frame steady or at a slow beat; the\n"
         "                      records and the trace stay the same (default off)\n"
         "  --help, -h          this text\n";
}

// Thrown by Number and Parse and caught in main, which prints the message and exits with 2 before
// a screen or a file is made.
struct BadArgument {
  std::string message;
};

// Takes decimal digits only, so a sign, a space or an empty string fails, as does a value above
// max. The largest 64-bit number has 20 digits, hence the length limit, which counts leading zeros
// too. out is written only on success.
bool ParseUnsigned(const std::string& s, std::uint64_t max, std::uint64_t& out) {
  if (s.empty() || s.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests v * 10 + digit against max without computing it, so nothing wraps. With max 16384 and
    // v 1638, digit 4 gives (16384 - 4) / 10 = 1638 and passes, while 5 gives 1637 and fails. max
    // must be at least 9 for the subtraction, as every range in Parse is.
    if (v > (max - digit) / 10) return false;
    v = v * 10 + digit;
  }
  out = v;
  return true;
}

// Text that is no number and a number out of range get the same message, which names both ends:
// --tick-step 16 is told to be from 17 to 4294967295.
std::uint64_t Number(const std::string& option, const std::string& value, std::uint64_t min,
                     std::uint64_t max) {
  std::uint64_t v = 0;
  if (!ParseUnsigned(value, max, v) || v < min) {
    throw BadArgument{option + " wants a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max) + ", not '" + value + "'"};
  }
  return v;
}

// weakly_canonical resolves links in the part of a path that exists and tidies the rest, so
// neither output has to exist yet. If either path cannot be resolved, both are compared by
// spelling alone.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(b, eb);
  if (ea || eb) {
    return std::filesystem::path(a).lexically_normal() ==
           std::filesystem::path(b).lexically_normal();
  }
  return pa == pb;
}

// Reads the arguments left to right; a repeated option replaces the earlier value, except that
// --png-frames adds to its set. Checks that involve two options wait until the loop is over, so
// the order on the command line does not matter to them.
Options Parse(int argc, char** argv) {
  Options o;
  bool pngEverySet = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    // Splits at the first '=', so the value may hold another: --trace=a=b names the file a=b.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    // Yields the text after '=' if there was one, even when empty, and otherwise the next
    // argument, moving i past it so that the loop does not read it as an option.
    auto next = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= argc) throw BadArgument{arg + " needs a value"};
      return argv[++i];
    };
    if (arg == "--screen") {
      const std::string v = next();
      const auto x = v.find('x');
      if (x == std::string::npos) throw BadArgument{"--screen wants WxH, such as 1024x768, not '" + v + "'"};
      // The split is at the first x, so 10x20x30 leaves 20x30 as the height, which Number refuses.
      o.script.width = static_cast<int>(Number("--screen width", v.substr(0, x), 1, 16384));
      o.script.height = static_cast<int>(Number("--screen height", v.substr(x + 1), 1, 16384));
    } else if (arg == "--frames") {
      o.script.frames = static_cast<int>(Number(arg, next(), 0, 100000000));
    } else if (arg == "--start-tick") {
      o.script.startTick = static_cast<std::uint32_t>(Number(arg, next(), 0, 0xFFFFFFFFu));
    } else if (arg == "--tick-step") {
      // Below 17 ms some paints would run no frame, and frame k would no longer be paint k.
      o.script.tickStep = static_cast<std::uint32_t>(Number(arg, next(), 17, 0xFFFFFFFFu));
    } else if (arg == "--bpp") {
      const std::string v = next();
      if (v != "32" && v != "8") throw BadArgument{"--bpp wants 32 or 8, not '" + v + "'"};
      o.bpp = v == "8" ? 8 : 32;
    } else if (arg == "--trace") {
      o.trace = next();
      if (o.trace.empty()) throw BadArgument{"--trace needs a file name"};
    } else if (arg == "--png") {
      o.pngDir = next();
      if (o.pngDir.empty()) throw BadArgument{"--png needs a directory"};
    } else if (arg == "--png-every") {
      o.pngEvery = static_cast<std::uint32_t>(Number(arg, next(), 1, 100000000));
      pngEverySet = true;
    } else if (arg == "--png-frames") {
      const std::string v = next();
      std::size_t start = 0;
      while (true) {
        const std::size_t comma = v.find(',', start);
        // For the last item comma is npos, and npos - start is still long enough for substr to
        // take the rest of the string. An empty item, as in 3,,7 or after a trailing comma, is
        // refused by Number.
        o.pngFrames.insert(Number(arg, v.substr(start, comma - start), 0, 100000000));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (arg == "--gentle" && !hasValue) {
      // The option takes no value: --gentle=1 falls through to the unknown arguments.
      o.gentle = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(Usage().c_str(), stdout);
      std::exit(0);
    } else {
      // Quotes argv[i] because arg has already lost anything from '=' on.
      throw BadArgument{"unknown argument '" + std::string(argv[i]) + "'"};
    }
  }
  // Options that would quietly write nothing, or write over each other, are refused before the run.
  if (o.pngDir.empty() && (pngEverySet || !o.pngFrames.empty())) {
    throw BadArgument{std::string(pngEverySet ? "--png-every" : "--png-frames") +
                      " chooses frames for --png, which is not given"};
  }
  const auto frames = static_cast<std::uint64_t>(o.script.frames);
  // The set is sorted, so its last element is the highest frame asked for. In a 600-frame run 600
  // passes and 601 is refused.
  if (!o.pngFrames.empty() && *o.pngFrames.rbegin() > frames) {
    throw BadArgument{"--png-frames " + std::to_string(*o.pngFrames.rbegin()) +
                      " is beyond the run's last frame, " + std::to_string(frames)};
  }
  // The interval never picks frame 0, so 601 would match nothing in a 600-frame run, while 600
  // matches the last frame.
  if (pngEverySet && o.pngEvery > frames) {
    throw BadArgument{"--png-every " + std::to_string(o.pngEvery) + " writes no frame of a " +
                      std::to_string(frames) + "-frame run"};
  }
  if (!o.trace.empty() && !o.pngDir.empty() && SamePath(o.trace, o.pngDir)) {
    throw BadArgument{"--trace and --png both name " + o.trace};
  }
  // With --png alone, every frame is written.
  if (!o.pngDir.empty() && !pngEverySet && o.pngFrames.empty()) o.pngEvery = 1;
  return o;
}

// Needs script to hold the size the screen was created with, since the pixel buffer is sized from
// it. On failure error is set, and the false return makes the observer in main end the run.
bool WritePng(const std::string& dir, int frame, gdi::Window screen, const Script& script,
              std::string& error) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(script.width) *
                                    static_cast<std::size_t>(script.height));
  gdi::ReadScreen(screen, pixels.data());
  char name[32];
  // Six digits keep the names in frame order up to 999999. The highest frame Parse allows,
  // 100000000, makes a name of 19 characters, which fits.
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  const std::string path = (std::filesystem::path(dir) / name).string();
  const std::vector<std::uint8_t> png = EncodePng(pixels.data(), script.width, script.height, error);
  if (png.empty()) {
    error = "cannot encode " + path + ": " + error;
    return false;
  }
  OutputFile file;
  // Stops at the first step that fails, so error keeps that step's reason.
  return file.Open(path, error) && file.Write(png.data(), png.size(), error) && file.Finish(error);
}

}  // namespace

// Returns 2 for refused arguments or screen and 1 for output that could not be written. Both
// outputs are prepared before the run, so a bad path is reported before a frame is played.
int main(int argc, char** argv) {
  Options o;
  try {
    o = Parse(argc, argv);
  } catch (const BadArgument& bad) {
    std::fprintf(stderr, "vexillantine-render: %s (see --help)\n", bad.message.c_str());
    return 2;
  }
  gdi::SetDisplayBitsPerPixel(o.bpp);
  SetGentle(o.gentle);
  gdi::Window screen = gdi::CreateScreen(o.script.width, o.script.height);
  if (screen == nullptr) {
    // Without a screen the game would run drawing nothing, and the trace would not say so.
    std::fprintf(stderr, "vexillantine-render: a %dx%d screen is more than the drawing layer makes\n",
                 o.script.width, o.script.height);
    return 2;
  }

  std::string error;
  OutputFile trace;
  if (!o.trace.empty() && !trace.Open(o.trace, error)) {
    std::fprintf(stderr, "vexillantine-render: %s\n", error.c_str());
    gdi::DestroyScreen(screen);
    return 1;
  }
  if (!o.pngDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.pngDir, ec);
    // When ec is clear but the path is no directory, there is no system message to print, so the
    // text below supplies one.
    if (ec || !std::filesystem::is_directory(o.pngDir)) {
      std::fprintf(stderr, "vexillantine-render: cannot create PNG directory %s: %s\n",
                   o.pngDir.c_str(), ec ? ec.message().c_str() : "not a directory");
      gdi::DestroyScreen(screen);
      return 1;
    }
  }

  // Each false return here comes with error set, which is how the code after the run tells a
  // failure from a normal end.
  RunScripted(screen, o.script, [&](int frame, std::uint32_t tick) {
    if (!o.trace.empty()) {
      const std::string line = TraceLine(frame, tick);
      if (!trace.Write(line.data(), line.size(), error)) return false;
    }
    // The list and the interval add up: --png-every 100 with --png-frames 0,250 writes 0, 100,
    // 200, 250 and 300 of a 300-frame run. Frame 0 has to be listed, as 0 would otherwise divide
    // by every interval.
    const bool wanted = o.pngFrames.count(static_cast<std::uint64_t>(frame)) != 0 ||
                        (o.pngEvery != 0 && frame > 0 && frame % o.pngEvery == 0);
    if (!o.pngDir.empty() && wanted) return WritePng(o.pngDir, frame, screen, o.script, error);
    return true;
  });
  gdi::DestroyScreen(screen);
  // The trace is given its name only when the whole run went well.
  if (error.empty() && !o.trace.empty()) trace.Finish(error);
  if (!error.empty()) {
    std::fprintf(stderr, "vexillantine-render: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
