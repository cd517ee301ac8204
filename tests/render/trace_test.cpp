/*
 * Checks the text line that describes one frame of the game, and whole runs described by such
 * lines. The fixture tests put known values into the global pools and variables, build a single
 * line with TraceLine and search it as plain text, with Record cutting out one pool entry. The
 * ScriptedRun tests drive full runs on a created screen through an observer that receives the
 * frame number and tick. ScriptedTrace joins the observed lines into one string, so that two runs
 * can be compared byte for byte.
 */
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gdi/screen.h"
#include "render/run.h"
#include "support/world.h"

namespace {

class Trace : public World {};

// The text of one record's object in the line, from its slot key to its closing brace.
std::string Record(const std::string& line, const std::string& pool, int slot) {
  const std::size_t list = line.find("\"" + pool + "\":[");
  if (list == std::string::npos) return "";
  // The comma after the number keeps slot 1 from matching slot 11 or 119.
  const std::size_t at = line.find("{\"slot\":" + std::to_string(slot) + ",", list);
  if (at == std::string::npos) return "";
  // The first closing brace ends the record, so this works only while records hold no nested
  // objects; likewise the list must hold no inner brackets.
  const std::size_t end = line.find('}', at);
  const std::size_t listEnd = line.find(']', list);
  // Slot numbers repeat between pools. If this pool has no such slot, the search runs on into a
  // later list, and a hit beyond this list's end counts as absent.
  if (at > listEnd) return "";
  return line.substr(at, end - at + 1);
}

TEST_F(Trace, FrameZeroShowsTheSeededWorld) {
  Seed();
  const std::string line = TraceLine(0, StartTick);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per frame";
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // fixes the order of the first keys.
  EXPECT_EQ(line.rfind("{\"frame\":0,\"tick\":1000,\"globals\":{\"Score\":0,\"ShotGauge\":20,", 0), 0u);
  EXPECT_NE(line.find("\"PlayfieldCenterX\":512,\"PlayfieldCenterY\":384,\"PlayfieldWidth\":400,"
                      "\"PlayfieldHeight\":600}"),
            std::string::npos);
  // The global is read after the line was built, so building a line must not advance the
  // generator.
  EXPECT_NE(line.find("\"RandomState\":" + std::to_string(RandomState) + ","), std::string::npos);

  EXPECT_EQ(Record(line, "actors", 0).rfind("{\"slot\":0,\"behavior\":\"StageDirector\",", 0), 0u);
  const std::string boss = Record(line, "actors", 1);
  EXPECT_EQ(boss.rfind("{\"slot\":1,\"behavior\":\"TorsoBoss\",\"status\":0,\"attrs\":0,\"x\":512,\"y\":234,", 0), 0u) << boss;
  EXPECT_NE(boss.find("\"hp\":40,"), std::string::npos);
  EXPECT_NE(Record(line, "actors", 2).find("\"behavior\":\"IdleBehavior\""), std::string::npos);
  EXPECT_NE(Record(line, "actors", 3).find("\"behavior\":\"IdleBehavior\""), std::string::npos);
  const std::string player = Record(line, "actors", 4);
  EXPECT_EQ(player.rfind("{\"slot\":4,\"behavior\":\"PlayerAngel\",\"status\":0,\"attrs\":0,\"x\":512,\"y\":584,", 0), 0u) << player;
  EXPECT_NE(player.find("\"hp\":100,"), std::string::npos);
  EXPECT_NE(player.find("\"scaleX\":1,\"scaleY\":1}"), std::string::npos);
  EXPECT_NE(Record(line, "actors", 5).find("\"behavior\":\"ScorePanel\""), std::string::npos);
  EXPECT_EQ(Record(line, "actors", 6), "") << "only occupied slots are listed";

  // Whole records are compared here, so an added, missing or reordered field fails. Variant and
  // position come from the pool itself, while the delay follows the slot: 2 for slot 0, 30 for
  // slot 14.
  for (int i = 0; i < 15; ++i) {
    const Streak& s = StreakPool[i];
    EXPECT_EQ(Record(line, "streaks", i),
              "{\"slot\":" + std::to_string(i) + ",\"behavior\":\"StreakFall\",\"variant\":" +
                  std::to_string(s.variant) + ",\"x\":" + std::to_string(s.x) + ",\"y\":" +
                  std::to_string(s.y) + ",\"speed\":20,\"delay\":" + std::to_string(2 * (i + 1)) + "}");
  }
  EXPECT_EQ(Record(line, "bullets", 119),
            "{\"slot\":119,\"behavior\":\"BackdropMover\",\"status\":0,\"attrs\":0,\"x\":0,\"y\":0,"
            "\"vx\":0,\"vy\":0,\"halfWidth\":0,\"halfHeight\":0,\"phase\":0,\"counter0\":0,\"damage\":0}");
  EXPECT_NE(line.find("\"gdiLiveObjects\":" + std::to_string(gdi::LiveObjectCount()) + "}"), std::string::npos);
}

// Uses values at the edges of their types: 0x8001 must print as 32769, where a signed 16-bit
// reading would give -32767, and the tick 0xFFFFFFF0 as 4294967280. The record is read from slot
// 0, so the spawned actor must land there.
TEST_F(Trace, FieldsKeepTheirWidthSignAndExactReals) {
  Actor* a = SpawnActor(IdleBehavior);
  ASSERT_NE(a, nullptr);
  a->counter0 = 65535;
  a->tag = -5;
  a->hp = -300;
  // Written as a subtraction because 2147483648 does not fit a 32-bit int.
  a->word1 = -2147483647 - 1;
  a->scaleX = 0.1;
  a->scaleY = -1.0 / 3.0;
  BossFlags = 0x8001;
  RandomState = 0xFFFFFFFFu;
  const std::string line = TraceLine(3, 0xFFFFFFF0u);
  const std::string r = Record(line, "actors", 0);
  EXPECT_NE(r.find("\"counter0\":65535,"), std::string::npos) << r;
  EXPECT_NE(r.find("\"tag\":-5,"), std::string::npos);
  EXPECT_NE(r.find("\"hp\":-300,"), std::string::npos);
  EXPECT_NE(r.find("\"word1\":-2147483648,"), std::string::npos);
  EXPECT_NE(line.find("\"BossFlags\":32769,"), std::string::npos);
  EXPECT_NE(line.find("\"RandomState\":4294967295,"), std::string::npos);
  EXPECT_NE(line.find("\"tick\":4294967280,"), std::string::npos);
  for (const char* key : {"\"scaleX\":", "\"scaleY\":"}) {
    const std::size_t at = r.find(key);
    ASSERT_NE(at, std::string::npos);
    // Parsing stops by itself at the comma or brace after the number. Six digits would still bring
    // 0.1 back, but would turn -1/3 into -0.333333, which is a different double.
    const double back = std::strtod(r.c_str() + at + std::strlen(key), nullptr);
    // Index 6 of the quoted key is its X or Y, which picks the expected value.
    EXPECT_EQ(back, key[6] == 'X' ? 0.1 : -1.0 / 3.0) << "reals read back exactly";
  }
}

}  // namespace

namespace {

std::string ScriptedTrace(const Script& script) {
  const int live = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(script.width, script.height);
  std::string all;
  RunScripted(screen, script, [&](int frame, std::uint32_t tick) {
    all += TraceLine(frame, tick);
    return true;
  });
  // Compared while the screen still exists, so creating the screen and running the script must
  // together leave the count as it was.
  EXPECT_EQ(gdi::LiveObjectCount(), live) << "the run released everything it made";
  gdi::DestroyScreen(screen);
  return all;
}

// A run is a pure function of its ticks: a second run in the same process, after another one in
// between, must repeat the first exactly. Anything a behaviour keeps outside the pools, or reads
// uninitialised, shows up here.
TEST(ScriptedRun, RepeatsExactly) {
  Script script;
  script.frames = 400;
  const std::string first = ScriptedTrace(script);
  // Another start tick and a stop after 150 frames instead of 400 leave different remains behind
  // than the first run did.
  Script other = script;
  other.startTick = 77777;
  other.frames = 150;
  ScriptedTrace(other);
  const std::string again = ScriptedTrace(script);
  ASSERT_EQ(first.size(), again.size());
  // Comparing inside EXPECT_TRUE keeps two traces of 400 lines each out of the failure message.
  EXPECT_TRUE(first == again) << "the repeated run differs";
}

TEST(ScriptedRun, StopsWhenTheObserverSaysSo) {
  Script script;
  int seen = 0;
  gdi::Window screen = gdi::CreateScreen(script.width, script.height);
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    ++seen;
    // True for frames 0, 1 and 2 and false for frame 3, so the observer is called four times. The
    // script's default length must be more than four frames for this to show an early stop.
    return frame < 3;
  });
  gdi::DestroyScreen(screen);
  EXPECT_EQ(seen, 4);
}

}  // namespace
