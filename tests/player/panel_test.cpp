#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/panel.h"
#include "support/world.h"

namespace {

TEST(ScoreText, IsEightDigitsWithLeadingZeros) {
  const struct {
    std::int32_t score;
    const char* text;
  } cases[] = {{0, "00000000"},        {9, "00000009"},        {10, "00000010"},
               {99, "00000099"},       {100, "00000100"},      {1234, "00001234"},
               {99999, "00099999"},    {100000, "00100000"},   {9999999, "09999999"},
               {10000000, "10000000"}, {12345678, "12345678"}, {99999999, "99999999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    char text[ScoreTextSize];
    const int length = FormatScore(c.score, text);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.text);
  }
}

class Panel : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    panel_ = SpawnActor(ScorePanel);
    ASSERT_NE(panel_, nullptr);
  }
  Actor* panel_ = nullptr;
};

TEST_F(Panel, SitsAtThePlayfieldsTopLeftAndHoldsTheCeiling) {
  struct Case {
    std::int32_t score, after;
  };
  for (Case c : {Case{0, 0}, Case{99999999, 99999999}, Case{100000000, 99999999},
                 Case{2147483647, 99999999}}) {
    SCOPED_TRACE(c.score);
    Score = c.score;
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Score, c.after);
    EXPECT_EQ(panel_->x, 312);
    EXPECT_EQ(panel_->y, 84);
  }
}

TEST_F(Panel, DrawsThePanelOpaqueAndDeletesItsFont) {
  const int before = gdi::LiveObjectCount();
  ASSERT_TRUE(Paint());
  EXPECT_EQ(gdi::LiveObjectCount(), before);
  const std::vector<std::uint32_t> screen = Screen();
  int lit = 0;
  for (int y = 84; y < 84 + 32; ++y) {
    for (int x = 312; x < 312 + 132; ++x) lit += screen[static_cast<std::size_t>(y) * 1024 + x] != 0;
  }
  EXPECT_GT(lit, 132 * 32 / 2) << "the panel picture is copied opaque";
  EXPECT_EQ(screen[94 * 1024 + 312 + 140], 0u) << "nothing right of the panel";
}

TEST_F(Panel, DrawsTheDigitsAndTheirShadowInsideThePanel) {
  auto picture = [&](std::int32_t score) {
    Score = score;
    EXPECT_TRUE(Paint());
    return Screen();
  };
  const std::vector<std::uint32_t> zeros = picture(0);
  const std::vector<std::uint32_t> ones = picture(11111111);
  int changed = 0, white = 0, shadow = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
      if (zeros[i] == ones[i]) continue;
      ++changed;
      // Digits are 14 wide from x + 8 (white) and x + 12 (shadow), 20 high from y + 4 and y + 8.
      const bool inText = x >= 312 + 8 && x < 312 + 12 + 8 * 14 && y >= 84 + 4 && y < 84 + 8 + 20;
      ASSERT_TRUE(inText) << "changed pixel outside the digits at " << x << "," << y;
      white += zeros[i] == 0xFFFFFFu;
      shadow += zeros[i] == 0x969696u;
    }
  }
  EXPECT_GT(changed, 0) << "the score text is drawn";
  EXPECT_GT(white, 0) << "white digits";
  EXPECT_GT(shadow, 0) << "grey shadow below and right of them";
}

class Streaks : public World {
 protected:
  Streak& Make(int variant, int x, int y, int speed, int delay) {
    Streak& s = StreakPool[0];
    s = Streak{};
    s.behavior = StreakFall;
    s.variant = static_cast<std::uint8_t>(variant);
    s.x = x;
    s.y = y;
    s.speed = speed;
    s.delay = static_cast<std::uint8_t>(delay);
    return s;
  }
  int Bottom() const { return PlayfieldCenterY + PlayfieldHeight / 2; }
  int LitInColumn(int x, int y0, int y1) const {
    const std::vector<std::uint32_t> screen = Screen();
    int lit = 0;
    for (int y = y0; y < y1; ++y) lit += screen[static_cast<std::size_t>(y) * width_ + x] != 0;
    return lit;
  }
};

TEST_F(Streaks, ADelayedStreakWaitsWithoutDrawingOrMoving) {
  Streak& s = Make(0, 500, 300, 20, 2);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.delay, 1);
  EXPECT_EQ(s.y, 300);
  EXPECT_EQ(LitInColumn(500, 300, 380), 0);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.delay, 0);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.y, 300 + 23 / 2);
  EXPECT_GT(LitInColumn(500, 300, 380), 0);
}

TEST_F(Streaks, EachVariantDrawsItsPieceAndAccelerates) {
  const struct {
    int variant, width, height, speedGain;
  } cases[] = {{0, 2, 80, 3}, {1, 1, 80, 2}, {2, 1, 20, 1}, {3, 2, 80, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    Streak& s = Make(c.variant, 500, 200, 7, 0);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(s.speed, 7 + c.speedGain);
    EXPECT_EQ(s.y, 200 + (7 + c.speedGain) / 2);
    EXPECT_GT(LitInColumn(500, 200, 200 + c.height), 0);
    EXPECT_EQ(LitInColumn(500, 200 + c.height, 300), 0) << "nothing below the piece";
    EXPECT_EQ(LitInColumn(501, 200, 300) > 0, c.width == 2);
  }
}

TEST_F(Streaks, AStreakOnTheBottomEdgeIsDrawnOnceMore) {
  Streak& s = Make(1, 500, Bottom(), 4, 0);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.y, Bottom() + 3);
  EXPECT_EQ(s.speed, 6);
}

TEST_F(Streaks, AFallenStreakRestartsAboveTheScreenFromThreeDraws) {
  for (int seedOffset = 0; seedOffset < 8; ++seedOffset) {
    SCOPED_TRACE(seedOffset);
    Streak& s = Make(2, 500, Bottom() + 1, 60, 0);
    const std::uint32_t tick = tick_ + 17 + static_cast<std::uint32_t>(seedOffset);
    std::uint32_t state = tick;
    auto next = [&state] {
      state = state * 214013u + 2531011u;
      return static_cast<int>((state >> 16) & 32767u);
    };
    const bool right = next() & 1;
    const int offset = next() & 255;
    const int delay = next() & 1;
    ASSERT_TRUE(PaintAt(tick));
    EXPECT_EQ(s.x, right ? 512 + offset : 512 - offset);
    EXPECT_EQ(s.speed, 11);
    EXPECT_EQ(s.y, -90 + 11 / 2);
    EXPECT_EQ(s.delay, delay);
  }
}

TEST_F(Streaks, ARestartedStreakWithDelayOneSkipsOneFrame) {
  Streak& s = Make(0, 500, 100, 10, 1);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.y, 100);
  EXPECT_EQ(s.delay, 0);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.y, 106);
}

class Mover : public World {};

TEST_F(Mover, SetsUpOnceThenFallsAndWrapsAboveThePlayfield) {
  Bullet& b = BulletPool[BulletSlots - 1];
  b.behavior = BackdropMover;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(b.x, 512);
  EXPECT_EQ(b.phase, 50);
  EXPECT_EQ(b.status, Initialized);
  EXPECT_EQ(b.y, 20);
  b.x = 3;
  b.phase = 1;
  b.y = 684 - 20;  // lands exactly on the bottom edge: not below it yet
  ASSERT_TRUE(Paint());
  EXPECT_EQ(b.y, 684);
  EXPECT_EQ(b.x, 3) << "set-up runs once";
  EXPECT_EQ(b.phase, 1);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(b.y, 84 - 100);
}

}  // namespace
