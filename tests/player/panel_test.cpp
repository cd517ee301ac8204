/*
 * Checks score formatting, the score panel, the falling streaks and the backdrop mover by painting
 * whole frames. A test puts values into the shared Score, StreakPool or BulletPool, calls Paint,
 * then reads the same records and the screen pixels back. Order matters, because a frame both
 * draws and advances the records, so pictures are compared with the position held before the
 * paint. The digits are isolated by copying the bare panel picture over a finished frame and
 * comparing the two.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/panel.h"
#include "player/backdrop.h"
#include "support/reference_random.h"
#include "support/world.h"

namespace {

TEST(ScoreText, IsEightDigitsWithLeadingZeros) {
  // A negative score gets seven zeros and then the signed number, whatever its length: -5 gives
  // nine characters and the lowest 32-bit value gives 18, which the buffer must hold. That value
  // is written as a subtraction because 2147483648 does not fit a 32-bit int literal.
  const struct {
    std::int32_t score;
    const char* text;
  } cases[] = {{0, "00000000"},        {9, "00000009"},        {10, "00000010"},
               {99, "00000099"},       {100, "00000100"},      {1234, "00001234"},
               {99999, "00099999"},    {100000, "00100000"},   {9999999, "09999999"},
               {10000000, "10000000"}, {12345678, "12345678"}, {99999999, "99999999"},
               {-5, "0000000-5"},      {-2147483647 - 1, "0000000-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    char text[ScoreTextSize];
    const int length = FormatScore(c.score, text);
    // The string is built from the returned length, so the check does not depend on a terminator.
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.text);
  }
}

class Panel : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    panel_ = SpawnActor(ScorePanel);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use panel_
    // without a null check.
    ASSERT_NE(panel_, nullptr);
  }
  Actor* panel_ = nullptr;
};

TEST_F(Panel, SitsAtThePlayfieldsTopLeftAndHoldsTheCeiling) {
  Score = 99999999;
  ASSERT_TRUE(Paint());
  // Reference frame at the highest score that fits eight digits. The case with score 0 must differ
  // from it, which shows that the comparison notices a changed digit.
  const std::vector<std::uint32_t> ceiling = Screen();
  struct Case {
    std::int32_t score, after;
  };
  for (Case c : {Case{0, 0}, Case{99999999, 99999999}, Case{100000000, 99999999},
                 Case{2147483647, 99999999}}) {
    SCOPED_TRACE(c.score);
    Score = c.score;
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Score, c.after);
    // A 400-pixel playfield centred on a 1024-pixel row starts at (1024 - 400) / 2 = 312.
    EXPECT_EQ(panel_->x, 312);
    EXPECT_EQ(panel_->y, 84);
    // The score is held before it is formatted, so the panel shows the ceiling, not nine digits.
    EXPECT_EQ(Screen() == ceiling, c.after == 99999999);
  }
}

TEST_F(Panel, DrawsThePanelOpaqueAndDeletesItsFont) {
  const int before = gdi::LiveObjectCount();
  ASSERT_TRUE(Paint());
  // Equal counts before and after the frame mean that whatever GDI objects the paint created were
  // deleted again.
  EXPECT_EQ(gdi::LiveObjectCount(), before);
  const std::vector<std::uint32_t> screen = Screen();
  int lit = 0;
  for (int y = 84; y < 84 + 32; ++y) {
    for (int x = 312; x < 312 + 132; ++x) lit += screen[static_cast<std::size_t>(y) * 1024 + x] != 0;
  }
  // The panel covers 132 * 32 = 4224 pixels, so more than 2112 of them must be non-black.
  EXPECT_GT(lit, 132 * 32 / 2) << "the panel picture is copied opaque";
  // This is x 452, 8 pixels past the panel's right edge at 444, in a row 10 below its top.
  EXPECT_EQ(screen[94 * 1024 + 312 + 140], 0u) << "nothing right of the panel";
}

// The text's pixels, found by copying the bare panel picture over the finished frame.
struct TextPixels {
  int changed = 0;
  // Each X and Y pair runs in parallel: the same index in both gives one pixel.
  std::vector<int> whiteX, whiteY, greyX, greyY;
};

class PanelText : public Panel {
 protected:
  static constexpr std::uint32_t White = 0xFFFFFF, Grey = 0x969696;
  static constexpr int Left = 312, Top = 84;

  // Paints the score, saves that frame, then covers the panel with its bare picture and collects
  // the pixels that differ. A text pixel with the same colour as the picture beneath it goes
  // unnoticed. The live screen is left without digits until the next paint.
  TextPixels Text(std::int32_t score) {
    Score = score;
    EXPECT_TRUE(Paint());
    text_ = Screen();
    gdi::Dc dc = gdi::GetDC(screen_);
    gdi::BitBlt(dc, Left, Top, 132, 32, SpriteSheet[2], 0, 0, gdi::SrcCopy);
    gdi::ReleaseDC(screen_, dc);
    const std::vector<std::uint32_t> bare = Screen();
    TextPixels t;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t p = At(x, y);
        if (p == bare[static_cast<std::size_t>(y) * width_ + x]) continue;
        ++t.changed;
        // Digits are 14 wide from x + 8 (white) and x + 12 (shadow), 20 high from y + 4 and y + 8.
        const bool inText = x >= Left + 8 && x < Left + 12 + 8 * 14 && y >= Top + 4 && y < Top + 8 + 20;
        EXPECT_TRUE(inText) << "changed pixel outside the digits at " << x << "," << y;
        // A changed pixel of some other colour goes into neither list, but it has already passed
        // the bounds check.
        if (p == White) t.whiteX.push_back(x), t.whiteY.push_back(y);
        if (p == Grey) t.greyX.push_back(x), t.greyY.push_back(y);
      }
    }
    return t;
  }
  // Reads the saved frame with the digits, not the live screen, which Text has overwritten.
  std::uint32_t At(int x, int y) const { return text_[static_cast<std::size_t>(y) * width_ + x]; }
  std::vector<std::uint32_t> text_;
};

TEST_F(PanelText, WhiteDigitsOverAGreyShadowFourPixelsDownAndRight) {
  for (std::int32_t score : {0, 11111111, 12345678}) {
    SCOPED_TRACE(score);
    const TextPixels t = Text(score);
    // The loops below would pass on empty lists, so both colours must be present first.
    ASSERT_FALSE(t.whiteX.empty()) << "white digits";
    ASSERT_FALSE(t.greyX.empty()) << "grey shadow";
    for (int x : t.whiteX) EXPECT_TRUE(x >= Left + 8 && x < Left + 8 + 8 * 14) << x;
    for (int y : t.whiteY) EXPECT_TRUE(y >= Top + 4 && y < Top + 4 + 20) << y;
    for (int x : t.greyX) EXPECT_TRUE(x >= Left + 12 && x < Left + 12 + 8 * 14) << x;
    for (int y : t.greyY) EXPECT_TRUE(y >= Top + 8 && y < Top + 8 + 20) << y;
    // Where the shadow shows in full, the same glyph point of the white text lies 4 up and 4
    // left, drawn last and so untouched.
    for (std::size_t i = 0; i < t.greyX.size(); ++i) {
      // A grey pixel at the shadow's first corner (324, 92) pairs with the white one at (320, 88).
      EXPECT_EQ(At(t.greyX[i] - 4, t.greyY[i] - 4), White) << t.greyX[i] << "," << t.greyY[i];
    }
  }
}

class Streaks : public World {
 protected:
  // Reuses slot 0 and resets the whole record first, so nothing from an earlier case survives. The
  // returned reference points into the pool, so tests see through it what a paint changed.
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
  // Counts non-black pixels from y0 up to but not including y1.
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
  // A delay of 2 costs two frames, which count it down to 1 and 0. The third frame is the first to
  // draw and move.
  EXPECT_EQ(s.delay, 1);
  EXPECT_EQ(s.y, 300);
  EXPECT_EQ(LitInColumn(500, 300, 380), 0);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(s.delay, 0);
  ASSERT_TRUE(Paint());
  // The speed grows before the move, from 20 to 23, and half of it is added: 23 / 2 = 11.
  EXPECT_EQ(s.y, 300 + 23 / 2);
  EXPECT_GT(LitInColumn(500, 300, 380), 0);
}

TEST_F(Streaks, EachVariantDrawsItsPieceAndAccelerates) {
  const struct {
    int variant, sourceY, width, height, speedGain;
  } cases[] = {{0, 0, 2, 80, 3}, {1, 0, 1, 80, 2}, {2, 60, 1, 20, 1}, {3, 0, 2, 80, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    Streak& s = Make(c.variant, 500, 200, 7, 0);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(s.speed, 7 + c.speedGain);
    // For variant 0 this is 200 + 10 / 2 = 205, and for variant 1 it is 200 + 9 / 2 = 204. The
    // picture is still expected at row 200, so drawing comes before the move.
    EXPECT_EQ(s.y, 200 + (7 + c.speedGain) / 2);
    EXPECT_GT(LitInColumn(500, 200, 200 + c.height), 0);
    EXPECT_EQ(LitInColumn(500, 200 + c.height, 300), 0) << "nothing below the piece";
    EXPECT_EQ(LitInColumn(501, 200, 300) > 0, c.width == 2);
    // The piece itself, copied from the strip beside the playfield for comparison.
    gdi::Dc dc = gdi::GetDC(screen_);
    const gdi::Rect beside = {100, 200, 103, 300};
    // Blackened first, so that the rows and columns outside a small piece compare as black.
    gdi::FillRect(dc, &beside, gdi::GetStockObject(gdi::BlackBrush));
    gdi::BitBlt(dc, 100, 200, c.width, c.height, SpriteSheet[3], 0, c.sourceY, gdi::SrcCopy);
    gdi::ReleaseDC(screen_, dc);
    const std::vector<std::uint32_t> screen = Screen();
    for (int y = 200; y < 300; ++y) {
      for (int dx = 0; dx < 3; ++dx) {
        ASSERT_EQ(screen[static_cast<std::size_t>(y) * width_ + 500 + dx],
                  screen[static_cast<std::size_t>(y) * width_ + 100 + dx])
            << "column " << dx << ", row " << y - 200;
      }
    }
  }
}

TEST_F(Streaks, AStreakOnTheBottomEdgeIsDrawnOnceMore) {
  Streak& s = Make(1, 500, Bottom(), 4, 0);
  ASSERT_TRUE(Paint());
  // The bottom edge itself does not count as fallen: speed 4 becomes 6 and y moves on by 3. One
  // pixel lower, the next test expects a restart.
  EXPECT_EQ(s.y, Bottom() + 3);
  EXPECT_EQ(s.speed, 6);
}

TEST_F(Streaks, AFallenStreakRestartsAboveTheScreenFromThreeDraws) {
  for (int seedOffset = 0; seedOffset < 8; ++seedOffset) {
    SCOPED_TRACE(seedOffset);
    Streak& s = Make(2, 500, Bottom() + 1, 60, 0);
    const std::uint32_t tick = tick_ + 17 + static_cast<std::uint32_t>(seedOffset);
    // The reference generator starts from the tick passed to PaintAt and must be drawn in the
    // streak's own order: side, offset, delay. Another draw ahead of these in the frame would
    // shift all three values.
    ReferenceRandom reference{tick};
    const bool right = reference.Next() & 1;
    const int offset = reference.Next() & 255;
    const int delay = reference.Next() & 1;
    ASSERT_TRUE(PaintAt(tick));
    EXPECT_EQ(s.x, right ? 512 + offset : 512 - offset);
    // The old speed of 60 is dropped. The restart gives 10, and variant 2 adds its gain of 1 in
    // the same frame, so y also moves by 11 / 2 = 5 to -85.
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
  // The first frame used up the delay. Now 10 + 3 = 13, and half of that moves it by 6.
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
  // Values that set-up would not write, so a second set-up would show in x or phase.
  b.x = 3;
  b.phase = 1;
  b.y = 684 - 20;  // lands exactly on the bottom edge: not below it yet
  ASSERT_TRUE(Paint());
  EXPECT_EQ(b.y, 684);
  EXPECT_EQ(b.x, 3) << "set-up runs once";
  EXPECT_EQ(b.phase, 1);
  ASSERT_TRUE(Paint());
  // The next 20-pixel step would reach 704, past the bottom at 684, so it wraps to 100 above the
  // playfield's top.
  EXPECT_EQ(b.y, 84 - 100);
}

}  // namespace
