// The Linux saver's entry point: --help and --version, a check that there is a display to show
// anything on, then the command line as the system would hand it to a windowed program, and the
// shell.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "game/game.h"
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
    "  --help      show this text\n"
    "  --version   show the version\n"
    "Any other command line exits at once, as the switches of the Windows saver do.\n";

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

// Takes --gentle, ours alone, off the line before the shell reads the switches it shares with
// the Windows saver.
bool TakeGentle(int& argc, char** argv) {
  bool gentle = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gentle") == 0)
      gentle = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return gentle;
}

}  // namespace

int main(int argc, char** argv) {
  SetGentle(TakeGentle(argc, argv));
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
  const int code = SaverMain(nullptr, line, host);
  // A screen too large to draw on is a failure to start, which the shell cannot tell apart.
  return host.RefusedScreen() ? 1 : code;
}
