// vexillantine-wayland's command line, read as the other Linux programs read theirs: options with
// one or two leading dashes, a value as the next word or after '='. Pure, so that it is tested
// without a compositor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wayland {

struct Options {
  int idleSeconds = 0;  // --idle: wait for this much idleness before each run; 0 runs at once
  bool gentle = false;  // nothing that flashes
  int zoom = 1;         // 1 to 32, or 0 for as large as fits (pixels::ChooseLayout)
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

// The longest wait --idle takes: a day.
constexpr int MaxIdleSeconds = 86400;

ParseResult ParseOptions(int argc, const char* const* argv);

// The options a saver that --idle starts is given: how it draws, in the words ParseOptions reads.
std::vector<std::string> SaverArguments(const Options& options);

std::string UsageText(std::string_view program);

}  // namespace wayland
