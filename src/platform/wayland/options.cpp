/*
 * Reads the command line into Options and writes back the words a saver started by --idle needs.
 * Parsing stops at the first error, and the caller must look at the error before the options,
 * since those read earlier stay set. Help and version only set flags, so a bad word after them is
 * still reported.
 */
#include "platform/wayland/options.h"

#include <charconv>
#include <optional>

#include "platform/command_line/command_line.h"
#include "platform/pixels/pixels.h"

namespace wayland {
namespace {

std::optional<int> ParseSeconds(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number in range: "30s" stops before the s, "0" is below 1, and an
  // empty text or one too large for an int sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > MaxIdleSeconds) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  const auto takesValue = [](std::string_view name) { return name == "idle" || name == "zoom"; };
  for (int i = 1; i < argc; ++i) {
    const std::optional<command_line::Option> option =
        command_line::NextOption(argc, argv, i, takesValue, result.error);
    // Ends the parse with result.error as NextOption left it.
    if (!option) return result;
    const std::string_view name = option->name;
    const std::string_view value = option->value;
    if (name == "zoom") {
      const std::optional<int> zoom = pixels::ParseZoom(value);
      if (!zoom) {
        result.error = "bad zoom '" + std::string(value) + "' (1 to 32, or auto)";
        return result;
      }
      o.zoom = *zoom;
    } else if (name == "idle") {
      const std::optional<int> seconds = ParseSeconds(value);
      if (!seconds) {
        result.error = "bad idle time '" + std::string(value) + "' (1 to " +
                       std::to_string(MaxIdleSeconds) + " seconds)";
        return result;
      }
      o.idleSeconds = *seconds;
    } else if (name == "help" || name == "h") {
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    } else if (name == "gentle") {
      o.gentle = true;
    } else {
      result.error = "unknown option '" + std::string(option->word) + "'";
      return result;
    }
  }
  return result;
}

// Leaves out --idle, since a child given it would wait for idleness instead of showing the saver.
// A zoom of 0 stands for auto, and 1 is the default and needs no word: gentle with zoom 3 gives
// --gentle --zoom=3.
std::vector<std::string> SaverArguments(const Options& options) {
  std::vector<std::string> words;
  if (options.gentle) words.push_back("--gentle");
  if (options.zoom == 0) words.push_back("--zoom=auto");
  if (options.zoom > 1) words.push_back("--zoom=" + std::to_string(options.zoom));
  return words;
}

// The zoom range and default are plain text here, so a change to either has to be made in this
// text too.
std::string UsageText(std::string_view program) {
  const std::string p(program);
  return "usage: " + p + " [--idle SECONDS] [--gentle] [--zoom N|auto]\n"
         "Runs the saver on every output of this Wayland session, above every window and\n"
         "panel: the game on the first output, black on the others. A key, a mouse button,\n"
         "moving the mouse, a touch, or the keyboard or pointer going elsewhere ends it.\n"
         "  --idle SECONDS  stay in the background and start the saver whenever the session\n"
         "                  has been idle for SECONDS (the compositor must offer\n"
         "                  ext-idle-notify-v1); without it the saver starts at once, as an\n"
         "                  idle daemon runs it: swayidle -w timeout 300 " + p + "\n"
         "  --gentle        nothing that flashes: blinks held steady, colour swaps slowed\n"
         "  --zoom N|auto   show the game N times larger (1 to 32; auto: the largest whole\n"
         "                  factor at which the playfield fits, or one and a half where only\n"
         "                  that fits, as on 1920 x 1080); the default is 1\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "It does not lock the session: leave that to a locker such as swaylock.\n";
}

}  // namespace wayland
