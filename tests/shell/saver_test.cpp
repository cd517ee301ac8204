#include "shell/saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "game/frame.h"
#include "fake_host.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "game/game.h"

namespace {

using namespace shell;

// The first value the generator gives after being seeded with tick.
int FirstDrawAfterSeed(std::uint32_t tick) {
  const std::uint32_t saved = RandomState;
  SeedRandom(tick);
  const int first = Random();
  RandomState = saved;
  return first;
}

class SaverTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t StartTick = 5000;

  void SetUp() override {
    screen_ = gdi::CreateScreen(1024, 768);
    StartProgram(1024, 768, StartTick);
    ResetSaverState();
    SetHost(&host_);
    host_.now = StartTick;
    baseline_ = gdi::LiveObjectCount();
  }

  void TearDown() override {
    StopGame();
    gdi::DestroyScreen(screen_);
    SetHost(nullptr);
  }

  // "/s" up to the message loop, with the window created on the test's screen.
  void StartSaver() {
    host_.window = screen_;
    ASSERT_EQ(SaverMain(nullptr, "/s", host_), 0);
    ASSERT_EQ(host_.cursorCount, -1);
  }

  LResult Send(Message message, WParam wParam = 0, LParam lParam = 0) {
    return SaverWindowProc(screen_, message, wParam, lParam);
  }

  LResult SendAt(std::uint32_t tick, Message message, WParam wParam = 0, LParam lParam = 0) {
    host_.now = tick;
    return Send(message, wParam, lParam);
  }

  gdi::Window screen_ = nullptr;
  FakeHost host_;
  int baseline_ = 0;
};

TEST_F(SaverTest, StartUpRunsItsStepsInOrder) {
  struct Case {
    const char* name;
    const char* line;
    bool instanceFree;
    bool registerWorks;
    std::vector<std::string> log;
    int cursorCount;
    int result;
  };
  const Case cases[] = {
      {"no match", "/p 123", true, true, {"refused /p 123"}, 0, 0},
      {"help asked the Windows way", "/?", true, true, {"refused /?"}, 0, 0},
      {"dialog", "", true, true, {"dialog"}, 0, 0},
      {"dialog by switch", "/C", true, true, {"dialog"}, 0, 0},
      {"second saver", "/s", false, true, {"claim"}, 0, 0},
      // The cursor stays hidden here until the process ends.
      {"class refused", "/s", true, false, {"claim", "hide", "register"}, -1, 0},
      {"saver", "/S", true, true, {"claim", "hide", "register", "create", "loop"}, -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.instanceFree = c.instanceFree;
    host.registerWorks = c.registerWorks;
    host.loopResult = 7;
    ResetSaverState();
    int instance = 0;
    EXPECT_EQ(SaverMain(&instance, c.line, host), c.result);
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(host.cursorCount, c.cursorCount);
    EXPECT_EQ(SaverInstance, c.log.size() == 5 ? &instance : nullptr);
  }
  SetHost(&host_);
}

TEST_F(SaverTest, WindowCreationSetsUpTheDisplayAndThePools) {
  StartSaver();
  EXPECT_EQ(GameWindow, screen_);
  EXPECT_GT(gdi::LiveObjectCount(), baseline_);
  EXPECT_NE(BackBuffer, nullptr);
  EXPECT_EQ(PlayfieldWidth, 400);
  EXPECT_EQ(PlayfieldHeight, 600);
  int streaks = 0;
  for (const Streak& s : StreakPool) streaks += s.behavior != nullptr;
  EXPECT_EQ(streaks, StreakSlots);
  EXPECT_NE(ActorPool[0].behavior, nullptr);
  EXPECT_NE(ActorPool[4].behavior, nullptr);
  EXPECT_NE(BulletPool[BulletSlots - 1].behavior, nullptr);
}

TEST_F(SaverTest, EveryMessageReseedsWithTheTickCountFirst) {
  StartSaver();
  struct Case {
    const char* name;
    Message message;
    std::uint32_t tick;
  };
  // Paints that are not yet due, moves that do not end the saver, and messages for the default
  // procedure: none of them draws, so the generator's next value is the seed's first.
  const Case cases[] = {
      {"first move", WmMouseMove, StartTick + 1},
      {"move at the same place", WmMouseMove, StartTick + 2},
      {"paint not due", WmPaint, StartTick + 16},
      {"wheel", WmMouseWheel, 0x89ABCDEFu},
      {"button release", WmLButtonUp, 77},
      {"unknown", 0x0400, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeedRandom(12345);
    SendAt(c.tick, c.message, 0, MakePointParam(3, 4));
    EXPECT_EQ(Random(), FirstDrawAfterSeed(c.tick));
  }
  EXPECT_TRUE(host_.quits.empty());
}

// Test names for the messages: their names in the system's headers, or their numbers.
std::string MessageName(const ::testing::TestParamInfo<Message>& info) {
  struct Named {
    Message message;
    const char* name;
  };
  static constexpr Named Names[] = {
      {WmDestroy, "WmDestroy"},         {WmKillFocus, "WmKillFocus"},
      {WmKeyDown, "WmKeyDown"},         {WmKeyUp, "WmKeyUp"},
      {WmSysKeyDown, "WmSysKeyDown"},   {WmSysKeyUp, "WmSysKeyUp"},
      {WmLButtonDown, "WmLButtonDown"}, {WmLButtonUp, "WmLButtonUp"},
      {WmRButtonDown, "WmRButtonDown"}, {WmRButtonUp, "WmRButtonUp"},
      {WmMButtonDown, "WmMButtonDown"}, {WmMButtonUp, "WmMButtonUp"},
      {WmMouseWheel, "WmMouseWheel"},   {WmClose, "WmClose"},
      {WmXButtonDown, "WmXButtonDown"}, {WmXButtonUp, "WmXButtonUp"},
  };
  for (const Named& n : Names) {
    if (n.message == info.param) return n.name;
  }
  return "Message" + std::to_string(info.param);
}

class ClosingMessage : public SaverTest, public ::testing::WithParamInterface<Message> {};

TEST_P(ClosingMessage, ShutsDownOnceAndForAll) {
  StartSaver();
  EXPECT_EQ(SendAt(StartTick + 3, GetParam(), 'A', MakePointParam(10, 10)), 0);
  EXPECT_TRUE(host_.defaults.empty());
  EXPECT_EQ(host_.quits, std::vector<int>{0});
  EXPECT_EQ(host_.cursorCount, 0);
  EXPECT_EQ(gdi::LiveObjectCount(), baseline_);
  EXPECT_EQ(BackBuffer, nullptr);
  // Released first, then the cursor, then the quit message.
  EXPECT_EQ(host_.liveAtShow, baseline_);
  const std::vector<std::string> tail(host_.log.end() - 2, host_.log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"show", "quit"}));

  // A second closing message, as when a focus loss follows a key: nothing is released or shown
  // twice, and paint messages still in the queue run no frame.
  const std::uint32_t lastFrame = LastFrameTick;
  EXPECT_EQ(SendAt(StartTick + 4, WmDestroy), 0);
  EXPECT_EQ(SendAt(StartTick + 100, WmPaint), 0);
  EXPECT_EQ(host_.cursorCount, 0);
  EXPECT_EQ(gdi::LiveObjectCount(), baseline_);
  EXPECT_EQ(host_.presented, 0);
  EXPECT_EQ(LastFrameTick, lastFrame);
  for (int code : host_.quits) EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, ClosingMessage,
                         ::testing::Values(WmDestroy, WmKillFocus, WmKeyDown, WmSysKeyDown,
                                           WmLButtonDown, WmRButtonDown, WmMButtonDown,
                                           WmXButtonDown),
                         MessageName);

class OtherMessage : public SaverTest, public ::testing::WithParamInterface<Message> {};

TEST_P(OtherMessage, GoesToTheDefaultProcedureWithItsResult) {
  StartSaver();
  const LParam where = MakePointParam(12, 34);
  EXPECT_EQ(SendAt(StartTick + 2, GetParam(), 0x120, where), host_.defaultResult);
  ASSERT_EQ(host_.defaults.size(), 1u);
  EXPECT_EQ(host_.defaults[0].message, GetParam());
  EXPECT_EQ(host_.defaults[0].wParam, 0x120u);
  EXPECT_EQ(host_.defaults[0].lParam, where);
  EXPECT_TRUE(host_.quits.empty());
  EXPECT_EQ(host_.cursorCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Messages, OtherMessage,
                         ::testing::Values(WmMouseWheel, WmLButtonUp, WmRButtonUp, WmMButtonUp,
                                           WmXButtonUp, WmKeyUp, WmSysKeyUp, WmClose,
                                           Message{0x0400}),
                         MessageName);

TEST_F(SaverTest, MouseRuleEndsOnlyOnARealMove) {
  struct Move {
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
    int endsAt;  // index of the move that ends the saver, -1 for none
  };
  const Case cases[] = {
      {"first move", {{200, 300}}, -1},
      {"first move at the origin", {{0, 0}}, -1},
      {"again at the same place", {{200, 300}, {200, 300}, {200, 300}}, -1},
      {"new x", {{200, 300}, {200, 300}, {201, 300}}, 2},
      {"new y", {{200, 300}, {200, 299}}, 1},
      {"from the origin", {{0, 0}, {0, 1}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSaverState();
    host_.quits.clear();
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      EXPECT_EQ(Send(WmMouseMove, 0, MakePointParam(c.moves[i].x, c.moves[i].y)), 0);
      const bool ended = !host_.quits.empty();
      EXPECT_EQ(ended, static_cast<int>(i) >= c.endsAt && c.endsAt >= 0) << "move " << i;
    }
    EXPECT_EQ(MouseSeen, 1);
    EXPECT_EQ(LastMouseX, c.moves.back().x);
    EXPECT_EQ(LastMouseY, c.moves.back().y);
  }
}

TEST_F(SaverTest, MouseRuleReadsTwoUnsignedSixteenBitHalves) {
  // Off the left and top edges the halves are large unsigned numbers, not negatives.
  Send(WmMouseMove, 0, MakePointParam(-1, -2));
  EXPECT_EQ(LastMouseX, 0xFFFF);
  EXPECT_EQ(LastMouseY, 0xFFFE);
  // Bits above the two halves take no part.
  if constexpr (sizeof(LParam) > 4) {
    const auto high = static_cast<LParam>(static_cast<std::uint64_t>(0x7FF00000) << 32);
    Send(WmMouseMove, 0, MakePointParam(-1, -2) | high);
    EXPECT_TRUE(host_.quits.empty());
  }
  Send(WmMouseMove, 0, MakePointParam(0xFFFF, 0xFFFD));
  EXPECT_EQ(host_.quits.size(), 1u);
}

TEST_F(SaverTest, ShutDownWithoutAWindowIsHarmless) {
  ShutDownSaver();
  ShutDownSaver();
  EXPECT_EQ(gdi::LiveObjectCount(), baseline_);
  EXPECT_EQ(host_.cursorCount, 0);  // never hidden, so never shown
  EXPECT_EQ(host_.quits, (std::vector<int>{0, 0}));
}

TEST_F(SaverTest, PaintRunsAFrameOnlyWhenMoreThanSixteenMillisecondsHavePassed) {
  StartSaver();
  SendAt(StartTick + 10, WmPaint);
  EXPECT_EQ(host_.presented, 0);
  EXPECT_EQ(LastFrameTick, StartTick);
  SendAt(StartTick + 16, WmPaint);
  EXPECT_EQ(host_.presented, 0);

  // The clock is read once: a frame starts at the tick its message was seeded with, even when the
  // clock has moved on by the time the frame runs.
  host_.ticks = {StartTick + 17, StartTick + 18};
  Send(WmPaint);
  EXPECT_EQ(host_.presented, 1);
  EXPECT_EQ(LastFrameTick, StartTick + 17);

  // Two paints 10 ms apart: one frame.
  SendAt(StartTick + 40, WmPaint);
  SendAt(StartTick + 50, WmPaint);
  EXPECT_EQ(host_.presented, 2);
}

TEST_F(SaverTest, PaintPacesAcrossTheTickCountsWrap) {
  StartProgram(1024, 768, 0xFFFFFFF5u);
  StartSaver();
  SendAt(0x00000004u, WmPaint);  // 15 ms later
  EXPECT_EQ(host_.presented, 0);
  SendAt(0x00000006u, WmPaint);  // 17 ms later
  EXPECT_EQ(host_.presented, 1);
  EXPECT_EQ(LastFrameTick, 6u);
}

// The Linux host draws the frame after each one at once, with the tick at which it falls due, and
// shows it at that tick; meanwhile the game gets input but no paint. That is only sound if such a
// frame is the very frame a paint at that tick draws, whatever came in between.
class FrameAhead : public SaverTest {
 protected:
  // The screen after each of `frames` frames 17 ms apart, each followed by a pointer move that
  // ends nothing and, in the ordinary order, by a paint that is not yet due.
  std::vector<std::uint64_t> Frames(int frames, bool ahead) {
    StartProgram(1024, 768, StartTick);
    ResetSaverState();
    host_ = FakeHost{};
    host_.now = StartTick;
    StartSaver();
    std::vector<std::uint64_t> shown;
    auto paint = [&](std::uint32_t tick) {
      const int before = host_.presented;
      SendAt(tick, WmPaint);
      EXPECT_EQ(host_.presented, before + 1) << "no frame at " << tick;
      shown.push_back(ScreenHash());
    };
    auto between = [&](std::uint32_t tick, bool paintNotDue) {
      SendAt(tick + 5, WmMouseMove, 0, MakePointParam(3, 4));
      if (paintNotDue) SendAt(tick + 9, WmPaint);
    };
    for (int k = 1; k <= frames; ++k) {
      const std::uint32_t tick = StartTick + 17u * static_cast<std::uint32_t>(k);
      if (!ahead) {
        paint(tick);
        between(tick, true);
      } else if (k % 2 == 1) {
        paint(tick);
        paint(tick + 17);  // drawn ahead, before what comes in between
        between(tick, false);
        between(tick + 17, false);
      }
    }
    EXPECT_TRUE(host_.quits.empty());
    StopGame();
    return shown;
  }

  std::uint64_t ScreenHash() const {
    const std::uint32_t* px = gdi::ScreenPixels(screen_);
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 1024 * 768; ++i) h = (h ^ px[i]) * 1099511628211ull;
    return h;
  }
};

TEST_F(FrameAhead, AFrameDrawnAheadForItsTickIsTheFrameDrawnAtIt) {
  constexpr int Count = 240;  // past the opening banners, into the first wave
  const std::vector<std::uint64_t> ordinary = Frames(Count, false);
  const std::vector<std::uint64_t> ahead = Frames(Count, true);
  ASSERT_EQ(ordinary.size(), static_cast<std::size_t>(Count));
  ASSERT_EQ(ahead.size(), ordinary.size());
  for (int k = 0; k < Count; ++k) ASSERT_EQ(ahead[k], ordinary[k]) << "frame " << k + 1;
  // Frames that change, so that a match says something.
  EXPECT_NE(ordinary.front(), ordinary.back());
}

TEST(Pacing, WaitsUntilTheNextFrameIsDue) {
  struct Case {
    std::uint32_t now, last, wait;
  };
  const Case cases[] = {
      {1000, 1000, 17}, {1001, 1000, 16}, {1016, 1000, 1}, {1017, 1000, 0},
      {5000, 1000, 0},  {3, 0xFFFFFFF8u, 6}, {9, 0xFFFFFFF8u, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now << " after " << c.last);
    EXPECT_EQ(MsUntilFrameDue(c.now, c.last), c.wait);
    EXPECT_EQ(FrameDue(c.now + c.wait, c.last), true);
    if (c.wait > 0) {
      EXPECT_FALSE(FrameDue(c.now + c.wait - 1, c.last));
    }
  }
}

TEST(MsUntil, CountsDownToATickAcrossTheClocksWrap) {
  struct Case {
    std::uint32_t tick, now, wait;
  };
  const Case cases[] = {
      {1017, 1000, 17}, {1017, 1016, 1}, {1017, 1017, 0},
      {1017, 1030, 0},                   // passed: no wait, not four billion milliseconds
      {5, 0xFFFFFFFBu, 10},              // due just after the wrap
      {0xFFFFFFFBu, 5, 0},               // passed just before it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tick << " from " << c.now);
    EXPECT_EQ(MsUntil(c.tick, c.now), c.wait);
  }
}

}  // namespace
