// The hack's command line, read the way screen-saver managers write it: options with one or two
// leading dashes, values as the next word or after '='. Pure, so that it is tested without a
// display.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hack {

// Where to draw.
enum class Target {
  Own,       // a window of our own (nothing named, no manager window in the environment)
  Root,      // the root window, or the manager's window when XSCREENSAVER_WINDOW names one
  WindowId,  // the window that --window-id names
};

struct Options {
  Target target = Target::Own;
  unsigned long windowId = 0;
  bool fps = false;
  bool gentle = false;  // nothing that flashes: see SetGentle
  int zoom = 1;  // 0: as large as fits the window (pixels::ChooseLayout)
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(int argc, const char* const* argv);

// A window id in decimal or 0x hex; nothing for an empty, negative, zero or malformed word, or
// one beyond the protocol's 29 bits.
std::optional<unsigned long> ParseWindowId(std::string_view text);

// The window named by XSCREENSAVER_WINDOW (null or unreadable: none) overrides a plain --root and
// a missing target, as managers hand their window that way; an explicit --window-id wins.
Options ApplyManagerWindow(Options options, const char* environmentValue);

std::string UsageText(std::string_view program);

}  // namespace hack
