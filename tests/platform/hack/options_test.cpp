// The hack's command line as managers write it, and the choices that follow from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hack/options.h"
#include "platform/pixels/pixels.h"

namespace {

using hack::Options;
using hack::Target;

// The words are taken by value so that the program name can go in front as argv[0], which the
// count then includes. Unlike main's argv, no null pointer follows the last word.
hack::ParseResult Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "vexillantine-hack");
  return hack::ParseOptions(static_cast<int>(words.size()), words.data());
}

// One accepted command line and what it must parse to. A windowId of 0 means that no window was
// named.
struct GoodCase {
  std::vector<const char*> words;
  Target target;
  unsigned long windowId;
  bool fps;
  // 0 stands for "auto"; without --zoom the value is 1.
  int zoom;
};

TEST(HackOptions, UnderstandsWhatManagersWrite) {
  // Names are tried with one dash and with two, values as the next word and after an equals sign.
  // 44040196 is 0x2a00004 in decimal, so both notations reach the same id.
  const GoodCase cases[] = {
      {{}, Target::Own, 0, false, 1},
      {{"--root"}, Target::Root, 0, false, 1},
      {{"-root"}, Target::Root, 0, false, 1},
      {{"--window-id", "0x2a00004"}, Target::WindowId, 0x2a00004, false, 1},
      {{"-window-id", "44040196"}, Target::WindowId, 44040196, false, 1},
      {{"--window-id=0X1F"}, Target::WindowId, 0x1F, false, 1},
      // An explicit window wins over --root, in either order.
      {{"--root", "--window-id", "17"}, Target::WindowId, 17, false, 1},
      {{"--window-id", "17", "--root"}, Target::WindowId, 17, false, 1},
      {{"--root", "--fps"}, Target::Root, 0, true, 1},
      {{"-fps", "--zoom", "auto"}, Target::Own, 0, true, 0},
      {{"--zoom=3", "--root"}, Target::Root, 0, false, 3},
      {{"--zoom", "32"}, Target::Own, 0, false, 32},
  };
  for (const GoodCase& c : cases) {
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    SCOPED_TRACE(line);
    const hack::ParseResult r = Parse(c.words);
    // An ASSERT leaves the whole test, so after an unexpected error neither the later cases nor
    // the --gentle checks below are run.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.target, c.target);
    EXPECT_EQ(r.options.windowId, c.windowId);
    EXPECT_EQ(r.options.fps, c.fps);
    EXPECT_EQ(r.options.zoom, c.zoom);
    // No line in the table has these three switches, so they must stay off; a case that used one
    // would need its own field in GoodCase.
    EXPECT_FALSE(r.options.help);
    EXPECT_FALSE(r.options.version);
    EXPECT_FALSE(r.options.gentle);
  }
  EXPECT_TRUE(Parse({"--root", "--gentle"}).options.gentle);
  EXPECT_TRUE(Parse({"-gentle", "--zoom", "auto"}).options.gentle);
  // A plain switch takes no value, so even "=1" is an error.
  EXPECT_NE(Parse({"--gentle=1"}).error, "");
}

TEST(HackOptions, HelpAndVersion) {
  EXPECT_TRUE(Parse({"--help"}).options.help);
  EXPECT_TRUE(Parse({"-h"}).options.help);
  EXPECT_TRUE(Parse({"--root", "--version"}).options.version);
}

TEST(HackOptions, RefusesWhatItDoesNotUnderstand) {
  // Several cases sit just past a limit: 33 is one above the highest zoom accepted, and 0x20000000
  // one above the highest window id. "Auto" shows that the word is case-sensitive.
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},           {"root"},          {"-"},
      {"--window-id"},       {"--window-id", "0"},   {"--window-id", "0x"},
      {"--window-id", "-5"}, {"--window-id", "12ab"}, {"--window-id", "0x20000000"},
      {"--zoom"},            {"--zoom", "0"},   {"--zoom", "33"},
      {"--zoom", "2x"},      {"--zoom", "Auto"}, {"--fps=1"},
      {"--root=yes"},
  };
  for (const auto& words : cases) {
    std::string line;
    for (const char* w : words) line += std::string(w) + " ";
    SCOPED_TRACE(line);
    // Only the presence of an error is checked, so its wording can change freely.
    EXPECT_NE(Parse(words).error, "");
  }
}

TEST(HackOptions, WindowIds) {
  struct Case {
    const char* text;
    // 0 can mark a refusal because it is no valid id itself.
    unsigned long id;  // 0: refused
  };
  // The largest id accepted is 0x1fffffff, which is 536870911; one more is refused in either
  // notation. Signs and spaces are refused too, even after the 0x prefix.
  const Case cases[] = {
      {"1", 1},          {"0x1", 1},           {"0x1fffffff", 0x1fffffff}, {"536870911", 536870911},
      {"536870912", 0},  {"0x20000000", 0},    {"", 0},                    {"0", 0},
      {"0x0", 0},        {" 5", 0},            {"5 ", 0},                  {"+5", 0},
      {"0x+5", 0},       {"99999999999999999999999", 0},                   {"0xg", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hack::ParseWindowId(c.text).value_or(0), c.id);
  }
}

TEST(HackOptions, ManagerWindowFromTheEnvironment) {
  struct Case {
    Target given;
    // Null stands for a variable that is not set, as getenv reports it.
    const char* env;
    Target target;
    unsigned long id;
  };
  const Case cases[] = {
      {Target::Root, "0x600008", Target::WindowId, 0x600008},
      {Target::Own, "6291464", Target::WindowId, 6291464},
      {Target::Root, nullptr, Target::Root, 0},
      {Target::Own, nullptr, Target::Own, 0},
      {Target::Root, "garbage", Target::Root, 0},
      {Target::Root, "", Target::Root, 0},
      {Target::WindowId, "0x600008", Target::WindowId, 42},  // --window-id wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env == nullptr ? "(unset)" : c.env);
    Options o;
    o.target = c.given;
    // 42 differs from the id in the environment, 0x600008 or 6291464, so the result shows which of
    // the two was taken.
    o.windowId = c.given == Target::WindowId ? 42 : 0;
    const Options out = hack::ApplyManagerWindow(o, c.env);
    EXPECT_EQ(out.target, c.target);
    EXPECT_EQ(out.windowId, c.id);
  }
}

TEST(HackOptions, ZoomChoice) {
  struct Case {
    // A request of 0 is auto. An explicit zoom is cut to the smaller side of the window, so 4 at
    // 3x100 gives 3, but never goes below 1. For auto at a height of 1200, a width of 800 gives 2,
    // 799 gives one and a half, and 599 gives 1.
    int requested, width, height, zoom;
    // One and a half is reported as zoom 1 with this flag set, so zoom alone does not tell the
    // scale.
    bool oneAndAHalf;
  };
  // Auto takes one and a half where no whole zoom above 1 fits the playfield (1080p) but it does.
  const Case cases[] = {
      {1, 1920, 1080, 1, false}, {3, 1920, 1080, 3, false}, {0, 1920, 1080, 1, true},
      {0, 3840, 2160, 3, false}, {0, 800, 1200, 2, false},  {0, 799, 1200, 1, true},
      {0, 599, 1200, 1, false},  {0, 1366, 768, 1, false},  {0, 160, 120, 1, false},
      {0, 7680, 4320, 7, false}, {4, 3, 100, 3, false},     {4, 100, 2, 2, false},
      {32, 1, 1, 1, false},      {0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested << " at " << c.width << "x" << c.height);
    const pixels::Layout l = pixels::ChooseLayout(c.requested, c.width, c.height);
    EXPECT_EQ(l.zoom, c.zoom);
    EXPECT_EQ(l.oneAndAHalf, c.oneAndAHalf);
  }
}

TEST(HackOptions, UsageNamesEveryOption) {
  const std::string text = hack::UsageText("vexillantine-hack");
  // The list is kept by hand: a new option has to be added here before its absence from the usage
  // text is noticed. The last entry is an environment variable, not an option.
  for (const char* option : {"--root", "--window-id", "--fps", "--gentle", "--zoom", "--help",
                             "--version", "XSCREENSAVER_WINDOW"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
}

}  // namespace
