// Random command lines through mode selection and the saver's entry: only the listed switches, in
// any case, start the saver or the dialog; everything else exits without asking the host for
// anything. The lines are built from the pieces real and hostile callers use: switches, window
// handles, separators, look-alike letters from other scripts, stray bytes and very long runs.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "shell/fake_host.h"
#include "shell/mode.h"
#include "shell/saver.h"

namespace {

using shell::Mode;

// Every spelling that starts something, written out rather than derived from the code's rule.
const std::set<std::string> SaverLines = {"/s", "/S", "-s", "-S", "s", "S",
                                          "/p", "/P", "-p", "-P", "p", "P"};
const std::set<std::string> DialogLines = {"", "/c", "/C", "-c", "-C", "c", "C"};

Mode Expected(const std::string& line) {
  if (SaverLines.count(line) != 0) return Mode::Saver;
  if (DialogLines.count(line) != 0) return Mode::Dialog;
  return Mode::Exit;
}

class LineMaker {
 public:
  explicit LineMaker(std::uint32_t seed) : rng_(seed) {}

  std::string Next() {
    std::string line;
    const int parts = Pick(0, 4);
    for (int i = 0; i < parts; ++i) line += Part();
    if (Pick(0, 99) == 0) line += std::string(static_cast<std::size_t>(Pick(1000, 70000)), 'S');
    return line;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  std::string Part() {
    static const std::vector<std::string> Prefixes = {"/", "-", "", "", " ", "\\", "//", "--"};
    static const std::vector<std::string> Letters = {
        "s", "S", "p", "P", "c", "C", "a", "x", "scr", "saver",
        "\xC5\xBF",          // LATIN SMALL LETTER LONG S, whose capital is S
        "\xEF\xBD\x93",      // FULLWIDTH LATIN SMALL LETTER S
        "\xD1\x81",          // CYRILLIC SMALL LETTER ES, which looks like c
        "\xE2\x84\xAA",      // KELVIN SIGN
        "\xEF\xBC\x8F",      // FULLWIDTH SOLIDUS
        "\xC4\xB1",          // LATIN SMALL LETTER DOTLESS I
        "\x73\xCC\x81"};     // s with a combining acute
    static const std::vector<std::string> Suffixes = {
        "", "", " ", " 123", ":123", " 0x1F04", ":-1", "\t", "\r\n", std::string(1, '\0'),
        " 4294967296", " /s", ",", "\"", "'"};
    switch (Pick(0, 3)) {
      case 0: {
        // Raw bytes, the high ones included.
        std::string bytes;
        const int n = Pick(1, 8);
        for (int i = 0; i < n; ++i) bytes += static_cast<char>(Pick(0, 255));
        return bytes;
      }
      default:
        return Prefixes[Pick(0, static_cast<int>(Prefixes.size()) - 1)] +
               Letters[Pick(0, static_cast<int>(Letters.size()) - 1)] +
               Suffixes[Pick(0, static_cast<int>(Suffixes.size()) - 1)];
    }
  }

  std::mt19937 rng_;
};

TEST(ModeFuzz, OnlyTheListedSwitchesStartAnything) {
  LineMaker maker(20261220);
  int started = 0, tried = 0;
  for (; tried < 100000; ++tried) {
    const std::string line = maker.Next();
    const Mode got = shell::SelectMode(line);
    ASSERT_EQ(got, Expected(line)) << "line of " << line.size() << " bytes: \"" << line << '"';
    started += got != Mode::Exit;
  }
  // The maker must reach the listed lines often enough for the check to mean something.
  EXPECT_GT(started, 1000);
}

// The host hears of the line, whole, and is asked for nothing else: no window, no dialog.
TEST(ModeFuzz, AnUnlistedLineIsOnlyPassedOnToTheHost) {
  LineMaker maker(7);
  int unlisted = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = maker.Next();
    if (Expected(line) != Mode::Exit) continue;
    ++unlisted;
    shell::ResetSaverState();
    FakeHost host;
    ASSERT_EQ(SaverMain(nullptr, line, host), 0);
    ASSERT_EQ(host.log, std::vector<std::string>{"refused " + line}) << "\"" << line << '"';
  }
  EXPECT_GT(unlisted, 1000);
}

}  // namespace
