/*
 * Turns the argument words into an Options value, then lets the environment supply a window that
 * the words did not name. ParseOptions must run first and its error be checked: it stops at the
 * first mistake, with the options read so far still set. ApplyManagerWindow comes second because
 * it has to know whether --window-id was given. Both read window ids through ParseWindowId, so the
 * same spellings count in either place.
 */
#include "platform/hack/options.h"

#include <charconv>

#include "platform/command_line/command_line.h"
#include "platform/pixels/pixels.h"

namespace hack {
namespace {

// That is 536870911, or 0x1fffffff; 0x20000000 is the first id refused.
constexpr unsigned long MaxWindowId = (1ul << 29) - 1;  // X resource ids have 29 bits

}  // namespace

// "0x1a" loses its prefix and is read in base 16 as 26. "1a" stays decimal, stops at the letter
// and is refused.
std::optional<unsigned long> ParseWindowId(std::string_view text) {
  int base = 10;
  // A bare "0x" is too short to match: it is read as decimal, stops at the x and is refused below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Tested once the prefix is gone, so that "0x-5" is refused just as "-5" is.
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // An overflowing number shows in ec, trailing characters in end. Zero is X's None and cannot
  // name a window.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > MaxWindowId) {
    return std::nullopt;
  }
  return value;
}

// A repeated option overwrites the earlier one: "--zoom 2 --zoom 3" leaves 3.
ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  const auto takesValue = [](std::string_view name) { return name == "window-id" || name == "zoom"; };
  // Starts after the program's name. NextOption itself moves i past a value given as a separate
  // word.
  for (int i = 1; i < argc; ++i) {
    const std::optional<command_line::Option> option =
        command_line::NextOption(argc, argv, i, takesValue, result.error);
    if (!option) return result;
    const std::string_view name = option->name;
    const std::string_view value = option->value;
    if (name == "root") {
      // An explicit window wins over --root in either order.
      if (o.target != Target::WindowId) o.target = Target::Root;
    } else if (name == "window-id") {
      const std::optional<unsigned long> id = ParseWindowId(value);
      if (!id) {
        result.error = "bad window id '" + std::string(value) + "' (decimal or 0x hex)";
        return result;
      }
      o.target = Target::WindowId;
      o.windowId = *id;
    } else if (name == "zoom") {
      const std::optional<int> zoom = pixels::ParseZoom(value);
      if (!zoom) {
        result.error = "bad zoom '" + std::string(value) + "' (1 to 32, or auto)";
        return result;
      }
      o.zoom = *zoom;
    } else if (name == "fps") {
      o.fps = true;
    } else if (name == "gentle") {
      o.gentle = true;
    } else if (name == "help" || name == "h") {
      // Parsing goes on, so a mistake later in the line is still reported in place of the help.
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    } else {
      result.error = "unknown option '" + std::string(option->word) + "'";
      return result;
    }
  }
  return result;
}

Options ApplyManagerWindow(Options options, const char* environmentValue) {
  if (options.target == Target::WindowId || environmentValue == nullptr) return options;
  const std::optional<unsigned long> id = ParseWindowId(environmentValue);
  // A malformed value is no error: the target stays Root or Own as parsed.
  if (!id) return options;
  options.target = Target::WindowId;
  options.windowId = *id;
  return options;
}

// Repeats by hand the names and the zoom range that ParseOptions uses, so a change there needs one
// here.
std::string UsageText(std::string_view program) {
  std::string p(program);
  return "Usage: " + p + " [--root | --window-id ID] [--fps] [--gentle] [--zoom N|auto]\n"
         "       " + p + " --help | --version\n"
         "\n"
         "Vexillantine for screen-saver managers: a vertical shooting game that plays itself,\n"
         "drawn into a window the manager owns. It never ends on input; the manager ends it.\n"
         "\n"
         "  --root            draw on the root window (or the manager's window, see below)\n"
         "  --window-id ID    draw into the window ID, decimal or 0x hex; give the window that is\n"
         "                    seen: one its client covers with a child window of its own (as\n"
         "                    xlogo does its top-level) shows nothing; xwininfo -tree lists them\n"
         "  --fps             show frames per second and processor load\n"
         "  --gentle          nothing that flashes: blinks held steady, swaps slowed\n"
         "  --zoom N|auto     show the picture N times larger (auto: the largest that fits)\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "The XSCREENSAVER_WINDOW environment variable names the manager's window; it is used\n"
         "unless --window-id is given. With no window named, the game opens a window of its own.\n"
         "Exit status: 0 on SIGTERM or SIGINT, 1 when the window does not exist or goes away,\n"
         "2 on a bad command line.\n";
}

}  // namespace hack
