/*
 * Turns the program's arguments into one line and looks that line up whole in a small table of
 * switches, ignoring ASCII case; whatever the table lacks means Exit.
 */
#include "shell/mode.h"

namespace shell {
namespace {

// ASCII only: the switches are ASCII, and bytes of other scripts must never compare equal to them.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Case is folded by hand because tolower depends on the locale and is undefined for negative
    // char values.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct ModeEntry {
  std::string_view line;
  Mode mode;
};

constexpr ModeEntry ModeTable[] = {
    {"/s", Mode::Saver},  {"-s", Mode::Saver},  {"s", Mode::Saver},  {"/p", Mode::Saver},
    {"-p", Mode::Saver},  {"p", Mode::Saver},   {"/c", Mode::Dialog}, {"-c", Mode::Dialog},
    {"c", Mode::Dialog},  {"", Mode::Dialog},
};

}  // namespace

Mode SelectMode(std::string_view commandLine) {
  for (const ModeEntry& e : ModeTable) {
    // "/S" matches "/s", but a trailing space makes the lengths differ and leads to Exit.
    if (EqualIgnoringCase(commandLine, e.line)) return e.mode;
  }
  return Mode::Exit;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  // Starts after the program name; with no arguments the line stays empty.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace shell
