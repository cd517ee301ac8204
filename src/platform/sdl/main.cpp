// The Linux saver's entry point: --help and --version, a check that there is a display to show
// anything on, then the command line as the system would hand it to a windowed program, and the
// shell.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/pixels/pixels.h"
#include "platform/sdl/display_check.h"
#include "platform/sdl/saver_host.h"
#include "shell/mode.h"
#include "shell/saver.h"

namespace {

constexpr const char* Usage =
    "usage: vexillantine [/s | /c]\n"
    "  /s          run the saver full-screen on this display; a key, a mouse button or moving\n"
    "              the mouse ends it\n"
    "  /c, none    show the information box\n"
    "  --gentle    with /s: nothing that flashes (blinks held steady, colour swaps slowed)\n"
    "  --zoom N|auto  with /s: the game N times larger (auto: as large as fits)\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "Any other command line exits at once with status 0, as the Windows saver's switches do,\n"
    "saying so in one line on standard error.\n";

// --help and --version alone on the line; nothing else is ours to interpret.
std::optional<int> AnswerQuestion(int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vexillantine %s\n", VEX_VERSION_STRING);
    return 0;
  }
  return std::nullopt;
}

// The options of the Linux saver alone, taken off the line before the shell reads the switches it
// shares with the Windows saver.
struct LinuxOptions {
  bool gentle = false;
  int zoom = 1;
  std::string error;
};

LinuxOptions TakeLinuxOptions(int& argc, char** argv) {
  LinuxOptions o;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--gentle") {
      o.gentle = true;
    } else if (word == "--zoom" || word.rfind("--zoom=", 0) == 0) {
      const bool inlineValue = word.size() > 6;
      if (!inlineValue && i + 1 >= argc) {
        o.error = "--zoom needs a value";
        break;
      }
      const std::string_view value = inlineValue ? word.substr(7) : std::string_view(argv[++i]);
      const std::optional<int> zoom = pixels::ParseZoom(value);
      if (!zoom) {
        o.error = "bad zoom '" + std::string(value) + "' (1 to 32, or auto)";
        break;
      }
      o.zoom = *zoom;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const LinuxOptions options = TakeLinuxOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "vexillantine: %s\n", options.error.c_str());
    return 2;
  }
  SetGentle(options.gentle);
  if (const std::optional<int> answered = AnswerQuestion(argc, argv)) return *answered;
  const std::string line = shell::JoinArguments(argc, argv);
  // Both the saver and the information box need a display someone can see.
  if (shell::SelectMode(line) != shell::Mode::Exit) {
    if (const std::optional<std::string> problem = sdlhost::DisplayProblem()) {
      std::fprintf(stderr, "vexillantine: %s\n", problem->c_str());
      return 1;
    }
  }
  sdlhost::SaverHost host;
  host.SetZoom(options.zoom);
  const int code = SaverMain(nullptr, line, host);
  // A screen too large to draw on is a failure to start, which the shell cannot tell apart.
  return host.RefusedScreen() ? 1 : code;
}
