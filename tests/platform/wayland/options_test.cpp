// vexillantine-wayland's command line.
#include "platform/wayland/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wayland::ParseOptions;
using wayland::ParseResult;

// The words come by value, so putting the program name in front leaves the caller's table alone.
// ParseOptions gets a count and an array with no closing null, so the count alone marks the end.
ParseResult Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "vexillantine-wayland");
  return ParseOptions(static_cast<int>(words.size()), words.data());
}

TEST(WaylandOptions, ReadsEachOptionInEitherSpelling) {
  struct Case {
    std::vector<const char*> words;
    int idle;
    bool help;
    bool version;
    bool gentle = false;
    int zoom = 1;
  };
  // Rows that stop early keep the defaults: gentle off and zoom 1. A zoom of 0 stands for "auto",
  // which is why "--zoom 0" can be refused further down without losing a setting.
  const Case cases[] = {
      {{}, 0, false, false},
      {{"--idle", "300"}, 300, false, false},
      {{"-idle", "5"}, 5, false, false},
      {{"--idle=86400"}, 86400, false, false},
      {{"--help"}, 0, true, false},
      {{"-h"}, 0, true, false},
      {{"--version"}, 0, false, true},
      {{"--idle", "1", "--version"}, 1, false, true},
      {{"--gentle"}, 0, false, false, true},
      {{"--zoom", "auto"}, 0, false, false, false, 0},
      {{"-zoom=3", "--gentle", "--idle", "60"}, 60, false, false, true, 3},
      {{"--zoom", "32"}, 0, false, false, false, 32},
  };
  for (const Case& c : cases) {
    // The first row has no words, so indexing it without this check would read past an empty
    // vector.
    SCOPED_TRACE(c.words.empty() ? "(nothing)" : c.words[0]);
    const ParseResult r = Parse(c.words);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.idleSeconds, c.idle);
    EXPECT_EQ(r.options.help, c.help);
    EXPECT_EQ(r.options.version, c.version);
    EXPECT_EQ(r.options.gentle, c.gentle);
    EXPECT_EQ(r.options.zoom, c.zoom);
  }
}

// What --idle hands the saver it starts reads back as the same drawing options.
TEST(WaylandOptions, TheIdleWaitPassesTheDrawingOptionsOn) {
  // The last line also carries an idle time, which must not come through: a saver started with it
  // would begin waiting again instead of drawing.
  const std::vector<std::vector<const char*>> lines = {
      {}, {"--gentle"}, {"--zoom", "auto"}, {"--zoom", "2", "--gentle", "--idle", "9"}};
  for (const auto& line : lines) {
    const wayland::Options given = Parse(line).options;
    const std::vector<std::string> words = wayland::SaverArguments(given);
    std::vector<const char*> passed;
    // The pointers reach into the strings of words, so words has to outlive passed and must not
    // change once they are taken.
    for (const std::string& w : words) passed.push_back(w.c_str());
    const ParseResult back = Parse(passed);
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.options.gentle, given.gentle);
    EXPECT_EQ(back.options.zoom, given.zoom);
    EXPECT_EQ(back.options.idleSeconds, 0);  // the saver itself never waits
  }
}

// Messages are compared whole, so their wording is part of what is checked. 0 and 86401 sit one
// step outside the idle range at either end, as 0 and 33 do for zoom. "5s" shows that a number
// with something after it is refused, and "-5" that the word after --idle is taken as its value
// even when it starts with a dash.
TEST(WaylandOptions, RefusesWhatItDoesNotKnowWithAWord) {
  struct Case {
    std::vector<const char*> words;
    const char* error;
  };
  const Case cases[] = {
      {{"/s"}, "unexpected argument '/s'"},
      {{"--root"}, "unknown option '--root'"},
      {{"--idle"}, "option --idle needs a value"},
      {{"--idle", "0"}, "bad idle time '0' (1 to 86400 seconds)"},
      {{"--idle", "86401"}, "bad idle time '86401' (1 to 86400 seconds)"},
      {{"--idle", "5s"}, "bad idle time '5s' (1 to 86400 seconds)"},
      {{"--idle", "-5"}, "bad idle time '-5' (1 to 86400 seconds)"},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--gentle=1"}, "option --gentle takes no value"},
      {{"--zoom"}, "option --zoom needs a value"},
      {{"--zoom", "0"}, "bad zoom '0' (1 to 32, or auto)"},
      {{"--zoom=33"}, "bad zoom '33' (1 to 32, or auto)"},
      {{"--zoom", "1.5"}, "bad zoom '1.5' (1 to 32, or auto)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Parse(c.words).error, c.error);
  }
}

// Only these two phrases are pinned; the rest of the usage text can change freely.
TEST(WaylandOptions, UsageNamesTheIdleDaemonLineAndTheLocker) {
  const std::string usage = wayland::UsageText("vexillantine-wayland");
  EXPECT_NE(usage.find("swayidle -w timeout 300 vexillantine-wayland"), std::string::npos);
  EXPECT_NE(usage.find("does not lock"), std::string::npos);
}

}  // namespace
