/*
 * Draws the player's bars, numbers and chain line, then reads single pixels or searches for text
 * to check them. A standalone player record and the global gauge and chain values are the inputs.
 * Drawing also advances the chain by one step, so each picture taken changes the state, and cases
 * must set their values again before the next one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "support/probe.h"
#include "player/hud.h"

namespace {

class HudTest : public DrawingWorld {
 protected:
  void SetUp() override {
    DrawingWorld::SetUp();
    // Positions in the tests count from X and T. Both bars start at X - 32 and give one pixel per
    // point, so 100 points end at X + 68 and a gauge of 20 ends at X - 12.
    X = cx_;
    T = top_;
    player_.hp = 100;
    ShotGauge = 20;
  }

  std::vector<std::uint32_t> Hud() {
    probe_->Clear();
    // The count is compared around the draw alone, so fonts or brushes left behind by one HUD call
    // show up in whichever test made it.
    const int before = gdi::LiveObjectCount();
    DrawPlayerHud(player_);
    EXPECT_EQ(gdi::LiveObjectCount(), before);
    return probe_->Pixels();
  }

  // True when the text, drawn alone in white with the HUD's face at the given size, is found in
  // the HUD picture. Text is blended onto what lies beneath, and every HUD background but the
  // frames' white outline has no green, so elsewhere the HUD's green channel is the text's own
  // coverage wherever the text falls.
  bool ShowsText(const std::vector<std::uint32_t>& hud, int x, int y, const char* text, int height = 8,
                 int width = 6) {
    probe_->Clear();
    {
      // The inner block ends the font's life before the pixels are read. The back buffer was
      // cleared for this, which is why the HUD picture has to be passed in as a copy.
      ScopedObject font(BackBuffer, CreateGothicFont(height, width));
      gdi::SetTextColor(BackBuffer, gdi::Rgb(255, 255, 255));
      gdi::TextOut(BackBuffer, x, y, text, static_cast<int>(std::strlen(text)));
    }
    const auto alone = probe_->Pixels();
    int lit = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      if (alone[i] == 0 || hud[i] == Rgb32(255, 255, 255)) continue;
      ++lit;
      if ((hud[i] & 0xFF00u) != (alone[i] & 0xFF00u)) return false;
    }
    // Text that lit no comparable pixel counts as missing, so words off the screen or wholly under
    // the outline can't pass by default.
    return lit > 0;
  }

  Actor player_{};
  int X = 0;
  int T = 0;
};

// 31 and 30 sit on either side of the switch, which includes 30. The charge bar takes its colours
// from life, not from its own fill.
TEST_F(HudTest, LifeBarTurnsRedAtThirty) {
  const struct {
    int hp;
    std::uint32_t fill, back;
  } cases[] = {{100, Rgb32(0, 0, 255), Rgb32(0, 0, 100)},
               {31, Rgb32(0, 0, 255), Rgb32(0, 0, 100)},
               {30, Rgb32(255, 0, 0), Rgb32(100, 0, 0)},
               {25, Rgb32(255, 0, 0), Rgb32(100, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hp);
    player_.hp = static_cast<std::int16_t>(c.hp);
    player_.tag = 10;
    const auto hud = Hud();
    // Inside the life bar, left of its number; and the frame's empty end.
    EXPECT_EQ(probe_->At(hud, X - 28, T + 11), c.fill);
    // X + 64 lies 96 pixels into the bar, so it shows the empty colour only when life is well
    // below that.
    if (c.hp < 90) {
      EXPECT_EQ(probe_->At(hud, X + 64, T + 6), c.back);
    }
    // The charge gauge takes the same colours.
    EXPECT_EQ(probe_->At(hud, X - 28, T + 25), c.fill);
    EXPECT_EQ(probe_->At(hud, X - 15, T + 20), c.back);
    // The frames' white outline.
    EXPECT_EQ(probe_->At(hud, X - 33, T + 8), Rgb32(255, 255, 255));
  }
}

// The life frame has a fixed length, while the charge frame is as long as the gauge. Red is
// expected for the full charge because life is 0 in that picture.
TEST_F(HudTest, BarsSpanTheirValuesAndTheChargeFrameGrowsWithTheGauge) {
  player_.hp = 100;
  player_.tag = 0;
  auto hud = Hud();
  EXPECT_EQ(probe_->At(hud, X + 66, T + 8), Rgb32(0, 0, 255)) << "full life reaches X + 68";
  EXPECT_EQ(probe_->At(hud, X - 12, T + 22), 0u) << "gauge 20: the frame ends at X - 12";
  EXPECT_EQ(probe_->At(hud, X - 14, T + 22), Rgb32(0, 0, 100));

  player_.hp = 0;
  ShotGauge = 100;
  player_.tag = 100;
  hud = Hud();
  EXPECT_EQ(probe_->At(hud, X - 31, T + 11), Rgb32(100, 0, 0)) << "empty life bar";
  EXPECT_EQ(probe_->At(hud, X + 66, T + 22), Rgb32(255, 0, 0)) << "full charge reaches X + 68";
  EXPECT_EQ(probe_->At(hud, X + 69, T + 22), 0u);
}

// A number ends two pixels before its bar does, at six pixels a digit: life 50 starts at X - 32 +
// 50 - 14 = X + 4, and 100 at X - 32 + 100 - 20 = X + 48. Below 20 it stays at X - 27. The gauge's
// own figure starts two pixels after its frame.
TEST_F(HudTest, NumbersRideAtTheEndsOfTheirBars) {
  const struct {
    const char* name;
    int hp, tag, gauge;
    int x, y;
    const char* text;
  } cases[] = {
      {"full life", 100, 0, 20, X + 48, T + 4, "100"},
      {"life 50", 50, 0, 20, X + 50 - 14 - 32, T + 4, "50"},
      {"life 20", 20, 0, 20, X - 26, T + 4, "20"},
      {"life 19", 19, 0, 20, X - 27, T + 4, "19"},
      {"life 0", 0, 0, 20, X - 27, T + 4, "0"},
      {"life label", 100, 0, 20, X - 60, T + 4, "LIFE:"},
      {"life ceiling", 100, 0, 20, X + 70, T + 4, "/100"},
      {"charge 0", 100, 0, 20, X - 27, T + 18, "0"},
      {"charge 20", 100, 20, 20, X - 26, T + 18, "20"},
      {"charge label", 100, 0, 20, X - 60, T + 18, "SHOT:"},
      {"gauge 20", 100, 0, 20, X - 10, T + 18, "/20"},
      {"gauge 100", 100, 0, 100, X + 70, T + 18, "/100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player_.hp = static_cast<std::int16_t>(c.hp);
    player_.tag = static_cast<std::int8_t>(c.tag);
    ShotGauge = static_cast<std::int16_t>(c.gauge);
    const auto hud = Hud();
    EXPECT_TRUE(ShowsText(hud, c.x, c.y, c.text));
    // The search ignores extra lit pixels, so this second look makes sure that a match depends on
    // the position.
    EXPECT_FALSE(ShowsText(hud, c.x + 3, c.y, c.text)) << "and not a few pixels to the right";
  }
}

// The line shows the level plus one and the timer padded to three places, both after the step.
// From 18 and 50 the timer wraps to 0 and the level becomes 19, shown as x20; from 19 only the
// timer wraps.
TEST_F(HudTest, ChainLineShowsMultiplierAndPaddedTimer) {
  const struct {
    int level, timer;
    const char* text;  // after this frame's step
  } cases[] = {{0, 0, "NDB: x1 /  1"}, {4, 9, "NDB: x5 / 10"}, {18, 50, "NDB: x20 /  0"},
               {19, 50, "NDB: x20 /  0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ChainLevel = static_cast<std::int16_t>(c.level);
    ChainTimer = static_cast<std::int16_t>(c.timer);
    const auto hud = Hud();
    EXPECT_TRUE(ShowsText(hud, left_, T + 34, c.text, 12, 10));
  }
}

TEST_F(HudTest, ChainStepsEveryFiftyOneFramesUpToNineteen) {
  for (int frame = 1; frame <= 19 * 51 + 200; ++frame) {
    DrawPlayerHud(player_);
    // Whole rounds of 51 give the level, capped at 19, and the remainder is the timer. The extra
    // 200 frames go past the cap.
    const int expectedLevel = std::min(19, frame / 51);
    ASSERT_EQ(ChainLevel, expectedLevel) << frame;
    ASSERT_EQ(ChainTimer, frame % 51) << frame;
  }
}

// The timer starts at 50, where a normal step would raise the level to 10, so zeros prove that the
// phase overrides the step.
TEST_F(HudTest, ABlinkingPlayerHoldsTheChainAtZero) {
  ChainLevel = 9;
  ChainTimer = 50;
  player_.phase = 3;
  DrawPlayerHud(player_);
  EXPECT_EQ(ChainLevel, 0);
  EXPECT_EQ(ChainTimer, 0);
  player_.phase = 0;
  DrawPlayerHud(player_);
  EXPECT_EQ(ChainTimer, 1);
}

TEST_F(HudTest, SetsTheTransparentTextBackgroundForEveryoneAfter) {
  gdi::SetBkMode(BackBuffer, 2);
  DrawPlayerHud(player_);
  // SetBkMode returns the mode it replaces, so this second call reads what the HUD left behind.
  // Setting 2 beforehand makes sure the value came from the HUD.
  EXPECT_EQ(gdi::SetBkMode(BackBuffer, 2), gdi::Transparent);
}

}  // namespace
