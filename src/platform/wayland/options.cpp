#include "platform/wayland/options.h"

#include <charconv>
#include <optional>

namespace wayland {
namespace {

std::optional<int> ParseSeconds(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.size() < 2 || word[0] != '-') {
      result.error = "unexpected argument '" + std::string(word) + "'";
      return result;
    }
    std::string_view name = word.substr(word[1] == '-' ? 2 : 1);
    std::optional<std::string_view> inlineValue;
    if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "idle") {
      std::string_view value;
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        result.error = "option --idle needs a value";
        return result;
      }
      const std::optional<int> seconds = ParseSeconds(value);
      if (!seconds) {
        result.error = "bad idle time '" + std::string(value) + "' (1 to " +
                       std::to_string(MaxIdleSeconds) + " seconds)";
        return result;
      }
      o.idleSeconds = *seconds;
      continue;
    }
    if (inlineValue) {
      result.error = "option --" + std::string(name) + " takes no value";
      return result;
    }
    if (name == "help" || name == "h") {
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    } else {
      result.error = "unknown option '" + std::string(word) + "'";
      return result;
    }
  }
  return result;
}

std::string UsageText(std::string_view program) {
  const std::string p(program);
  return "usage: " + p + " [--idle SECONDS]\n"
         "Runs the saver on every output of this Wayland session, above every window and\n"
         "panel: the game on the first output, black on the others. A key, a mouse button,\n"
         "moving the mouse, a touch, or the keyboard or pointer going elsewhere ends it.\n"
         "  --idle SECONDS  stay in the background and start the saver whenever the session\n"
         "                  has been idle for SECONDS (the compositor must offer\n"
         "                  ext-idle-notify-v1); without it the saver starts at once, as an\n"
         "                  idle daemon runs it: swayidle -w timeout 300 " + p + "\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "It does not lock the session: leave that to a locker such as swaylock.\n";
}

}  // namespace wayland
