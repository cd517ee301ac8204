/*
 * Checks how a command line selects the saver, the dialog or an immediate exit, and how the
 * program's arguments are joined into that line. One parameterised test runs over three lists of
 * lines, one list per mode, with LineName giving each case a readable name. The JoinArguments
 * tests cover the step before selection, and the last one runs both steps together.
 */
#include "shell/mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using shell::Mode;

struct ModeCase {
  const char* line;
  Mode mode;
};

class ModeSelection : public ::testing::TestWithParam<ModeCase> {};

// A test name for a command line: letters and digits as they are, the rest spelt out, so that
// "/s" and "-S" stay apart.
std::string LineName(const ::testing::TestParamInfo<ModeCase>& info) {
  // The test framework accepts only non-empty, unique names of letters, digits and underscores,
  // hence the word for an empty line. For example, "/p 123" becomes SlashpSpace123.
  const std::string line = info.param.line;
  if (line.empty()) return "Empty";
  std::string name;
  for (const char c : line) {
    // Where char is signed, the byte EF would otherwise widen to a negative int and print as
    // FFFFFFEF instead of EF.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else if (c == '/') {
      name += "Slash";
    } else if (c == '-') {
      name += "Dash";
    } else if (c == ' ') {
      name += "Space";
    } else if (c == ':') {
      name += "Colon";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "X%02X", u);
      name += hex;
    }
  }
  return name;
}

// Shared by all three lists below, whose names become the prefixes of the test names.
TEST_P(ModeSelection, ComparesTheWholeLineIgnoringCase) {
  EXPECT_EQ(shell::SelectMode(GetParam().line), GetParam().mode) << '"' << GetParam().line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Saver, ModeSelection,
    ::testing::Values(ModeCase{"/s", Mode::Saver}, ModeCase{"-s", Mode::Saver},
                      ModeCase{"s", Mode::Saver}, ModeCase{"/S", Mode::Saver},
                      ModeCase{"S", Mode::Saver}, ModeCase{"/p", Mode::Saver},
                      ModeCase{"-P", Mode::Saver}, ModeCase{"p", Mode::Saver}),
    LineName);

INSTANTIATE_TEST_SUITE_P(Dialog, ModeSelection,
                         ::testing::Values(ModeCase{"", Mode::Dialog}, ModeCase{"/c", Mode::Dialog},
                                           ModeCase{"-C", Mode::Dialog},
                                           ModeCase{"c", Mode::Dialog}),
                         LineName);

// A switch with a window handle, padding, or anything merely starting like a switch is no match.
INSTANTIATE_TEST_SUITE_P(
    Exit, ModeSelection,
    ::testing::Values(ModeCase{"/p 123", Mode::Exit}, ModeCase{"/c:123", Mode::Exit},
                      ModeCase{"/x", Mode::Exit}, ModeCase{"/s ", Mode::Exit},
                      ModeCase{" /s", Mode::Exit}, ModeCase{"/ss", Mode::Exit},
                      ModeCase{"//s", Mode::Exit}, ModeCase{" ", Mode::Exit},
                      ModeCase{"\xef\xbc\x8fs", Mode::Exit}),  // a full-width solidus
    LineName);

// The arrays hold just the counted arguments with no null pointer after them, so joining has to
// stop at the count. An empty argument still gets its separator, which gives " /s", a line that
// exits. An argument with a space inside is not quoted, so "a b" and "c" cannot be told from three
// arguments.
TEST(JoinArguments, JoinsWhatFollowsTheProgramNameWithSingleSpaces) {
  struct Case {
    std::vector<const char*> argv;
    const char* line;
  };
  const Case cases[] = {
      {{"vexillantine"}, ""},
      {{"vexillantine", "/s"}, "/s"},
      {{"vexillantine", "/p", "123"}, "/p 123"},
      {{"vexillantine", "", "/s"}, " /s"},
      {{"vexillantine", "a b", "c"}, "a b c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(shell::JoinArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.line);
  }
}

// "/p" alone starts the saver, but the window handle joined behind it makes the line "/p 123",
// which matches nothing.
TEST(JoinArguments, TheJoinedHandleSwitchExits) {
  const char* argv[] = {"vexillantine", "/p", "123"};
  EXPECT_EQ(shell::SelectMode(shell::JoinArguments(3, argv)), Mode::Exit);
}

}  // namespace
