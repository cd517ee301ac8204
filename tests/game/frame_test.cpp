/*
 * Pins down when a paint runs a frame, in which order records run, and what reaches the screen.
 * Small behaviours are put straight into pool slots and append to the shared RunLog: an actor its
 * slot, a bullet 1000 plus its slot, a streak -1, so one list shows the whole order. RunFrame is
 * called directly where pacing does not matter, while PaintAt supplies a tick and reports whether
 * a frame ran. The fixture resets the shared log before each of its tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "support/world.h"

namespace {

// Probes: each records when it ran, in the order the frame reached it.
std::vector<int> RunLog;
int NextSpawnedSlot = -1;

void Probe(Actor& a) { RunLog.push_back(static_cast<int>(&a - ActorPool)); }
void Spawner(Actor& a) {
  RunLog.push_back(static_cast<int>(&a - ActorPool));
  if (Actor* s = SpawnActor(Probe)) NextSpawnedSlot = static_cast<int>(s - ActorPool);
  // Turns idle so that a second frame cannot spawn again; an idle record adds nothing to the log.
  a.behavior = IdleBehavior;
}
void Clearer(Actor& a) {
  RunLog.push_back(static_cast<int>(&a - ActorPool));
  ClearActor(ActorPool[a.param]);
}
void StreakProbe(Streak&) { RunLog.push_back(-1); }
void BulletProbe(Bullet& b) { RunLog.push_back(1000 + static_cast<int>(&b - BulletPool)); }

class Frame : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    RunLog.clear();
    NextSpawnedSlot = -1;
  }
};

TEST(Pacing, IsAnUnsignedDifferenceOfMoreThan16) {
  struct Case {
    std::uint32_t now, last;
    bool due;
  };
  // The subtraction wraps: 5 after 0xFFFFFFF0 is 21 and due, 0 after it is exactly 16 and not due.
  // A tick that goes backwards, 999 after 1000, becomes a huge difference and is due as well.
  for (Case c : {Case{1017, 1000, true}, Case{1016, 1000, false}, Case{1010, 1000, false},
                 Case{5, 0xFFFFFFF0u, true}, Case{0, 0xFFFFFFF0u, false}, Case{1, 0xFFFFFFF0u, true},
                 Case{1000, 1000, false}, Case{999, 1000, true}}) {
    SCOPED_TRACE(::testing::Message() << c.now << " after " << c.last);
    EXPECT_EQ(FrameDue(c.now, c.last), c.due);
  }
}

TEST_F(Frame, TwoPaintsTenMsApartRunOneFrame) {
  ActorPool[0].behavior = Probe;
  ASSERT_TRUE(PaintAt(StartTick + 17));
  EXPECT_EQ(LastFrameTick, StartTick + 17);
  EXPECT_FALSE(PaintAt(StartTick + 27));
  EXPECT_EQ(LastFrameTick, StartTick + 17) << "a paint that runs no frame changes nothing";
  EXPECT_EQ(RunLog.size(), 1u);
  EXPECT_EQ(FrameParity, 1);
  // This tick is 17 after the last frame but only 7 after the refused paint, so a frame runs only
  // if the refusal left LastFrameTick alone.
  EXPECT_TRUE(PaintAt(StartTick + 34));
  EXPECT_EQ(RunLog.size(), 2u);
  EXPECT_EQ(FrameParity, 0);
}

TEST_F(Frame, PacingHoldsAcrossATickWrap) {
  ActorPool[0].behavior = Probe;
  LastFrameTick = 0xFFFFFFF8u;
  EXPECT_FALSE(PaintAt(0x00000005u)) << "13 ms after, across the wrap";
  EXPECT_TRUE(PaintAt(0x00000009u)) << "17 ms after, across the wrap";
  EXPECT_EQ(LastFrameTick, 9u);
  EXPECT_EQ(RunLog.size(), 1u);
}

TEST_F(Frame, APaintIsSeededWithItsTickAndNoFrameRunsAfterTheStop) {
  ActorPool[0].behavior = Probe;
  EXPECT_FALSE(PaintAt(StartTick + 5));
  EXPECT_EQ(RandomState, StartTick + 5) << "reseeded even when no frame runs";
  StopGame();
  EXPECT_TRUE(GameStopped());
  EXPECT_FALSE(PaintAt(StartTick + 100));
  EXPECT_TRUE(RunLog.empty());
  EXPECT_EQ(LastFrameTick, StartTick);
}

TEST_F(Frame, RunsStreaksThenActorsThenBulletsInSlotOrder) {
  // Slots are filled out of order so that the log reflects the walk and not the order of
  // assignment.
  StreakPool[3].behavior = StreakProbe;
  ActorPool[7].behavior = Probe;
  ActorPool[2].behavior = Probe;
  BulletPool[119].behavior = BulletProbe;
  BulletPool[0].behavior = BulletProbe;
  RunFrame();
  EXPECT_EQ(RunLog, (std::vector<int>{-1, 2, 7, 1000, 1119}));
}

TEST_F(Frame, ASpawnIntoALaterSlotRunsTheSameFrame) {
  ActorPool[0].behavior = Spawner;
  RunFrame();
  ASSERT_EQ(NextSpawnedSlot, 1);
  EXPECT_EQ(RunLog, (std::vector<int>{0, 1}));
}

TEST_F(Frame, ASpawnIntoAnEarlierSlotRunsTheNextFrame) {
  for (int i = 0; i < 5; ++i) ActorPool[i].behavior = IdleBehavior;
  // Makes slot 2 the only gap before the spawner in slot 5, so the new record lands where the walk
  // has already passed.
  ActorPool[2].behavior = nullptr;
  ActorPool[5].behavior = Spawner;
  RunFrame();
  ASSERT_EQ(NextSpawnedSlot, 2);
  EXPECT_EQ(RunLog, (std::vector<int>{5}));
  RunLog.clear();
  RunFrame();
  EXPECT_EQ(RunLog, (std::vector<int>{2}));
}

TEST_F(Frame, ARecordClearedBeforeItsTurnDoesNotRun) {
  ActorPool[1].behavior = Clearer;
  ActorPool[1].param = 6;
  ActorPool[6].behavior = Probe;
  ActorPool[0].behavior = Probe;
  RunFrame();
  // Slot 6 held a behaviour when the frame began, so the frame must look at each slot when its
  // turn comes and not work from a list made up front.
  EXPECT_EQ(RunLog, (std::vector<int>{0, 1}));
}

TEST_F(Frame, FrameParityFlipsAndAnyOtherValueBecomesZero) {
  RunFrame();
  EXPECT_EQ(FrameParity, 1);
  RunFrame();
  EXPECT_EQ(FrameParity, 0);
  FrameParity = 7;
  RunFrame();
  EXPECT_EQ(FrameParity, 0);
}

TEST_F(Frame, OnlyTheFirstTwoFramesBlackenTheWholeScreen) {
  const gdi::Rect corner = {0, 0, 10, 10};  // outside the playfield at 1024 x 768
  // Paints white straight onto the screen, not the back buffer; outside the playfield it survives
  // unless the frame blackens the whole screen.
  auto paintCorner = [&] {
    gdi::Dc dc = gdi::GetDC(screen_);
    gdi::Obj white = gdi::CreateSolidBrush(gdi::Rgb(255, 255, 255));
    gdi::FillRect(dc, &corner, white);
    gdi::DeleteObject(white);
    gdi::ReleaseDC(screen_, dc);
  };
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    paintCorner();
    ASSERT_EQ(ScreenPixel(5, 5), 0xFFFFFFu);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(ScreenPixel(5, 5), frame <= 2 ? 0u : 0xFFFFFFu);
    EXPECT_EQ(ScreenClearCount, frame <= 2 ? static_cast<std::uint32_t>(frame) : 2u);
  }
}

TEST_F(Frame, ThePlayfieldIsClearedEveryFrameAndOnlyItIsPresented) {
  // A bullet that whitens the whole back buffer once: the frame copies only the playfield of it,
  // and the next frame's clear blackens every pixel of the playfield again.
  static bool painted;
  // Static so that the lambda can use it without a capture, and set here because a static keeps
  // its value if the test runs again in one process.
  painted = false;
  BulletPool[0].behavior = [](Bullet&) {
    if (painted) return;
    painted = true;
    gdi::Obj white = gdi::CreateSolidBrush(gdi::Rgb(255, 255, 255));
    const gdi::Rect all = {0, 0, ScreenWidth, ScreenHeight};
    gdi::FillRect(BackBuffer, &all, white);
    gdi::DeleteObject(white);
  };
  const gdi::Rect r = PlayfieldRect();
  ASSERT_EQ(r.left, 312);
  ASSERT_EQ(r.top, 84);
  for (int frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(Paint());
    const std::vector<std::uint32_t> screen = Screen();
    int wrong = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        // Frame 1 shows white in the playfield and black around it. In frame 2 the bullet draws
        // nothing, so white left anywhere means the clear missed it.
        const std::uint32_t want = inside && frame == 1 ? 0xFFFFFFu : 0u;
        wrong += screen[static_cast<std::size_t>(y) * width_ + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Frame, BehavioursDrawPaletteIndexColoursThroughTheGamePalette) {
  BulletPool[0].behavior = [](Bullet&) {
    // The colour is an index that the palette selected into the back buffer resolves, so a wrong
    // palette would change the pixel.
    gdi::Obj brush = gdi::CreateSolidBrush(gdi::PaletteIndex(47));
    const gdi::Rect box = {500, 300, 504, 304};
    gdi::FillRect(BackBuffer, &box, brush);
    gdi::DeleteObject(brush);
  };
  ASSERT_TRUE(Paint());
  EXPECT_EQ(ScreenPixel(502, 302), 0x004AB4u) << "entry 47 is (0, 74, 180)";
}

TEST_F(Frame, ASeededWorldLeavesNoDrawingObjectsBehind) {
  Seed();
  // Counted after seeding, so objects that seeding creates and keeps belong to the baseline.
  const int before = gdi::LiveObjectCount();
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(Paint());
    ASSERT_EQ(gdi::LiveObjectCount(), before) << "after frame " << i + 1;
  }
}

}  // namespace
