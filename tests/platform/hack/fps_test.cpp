// The --fps readings: frames and processor time over the last second.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/hack/fps.h"

namespace {

TEST(HackFps, ReadsOncePerSecondFromFramesAndProcessorTime) {
  hack::FpsMeter m;
  EXPECT_FALSE(m.Update(5000, 200));  // the start of the first second
  for (int i = 0; i < 59; ++i) m.Frame();
  EXPECT_FALSE(m.Update(5999, 250));
  m.Frame();
  ASSERT_TRUE(m.Update(6000, 250));
  EXPECT_DOUBLE_EQ(m.Fps(), 60.0);
  EXPECT_DOUBLE_EQ(m.LoadPercent(), 5.0);
  // The next second counts afresh: 30 frames over 1.5 s, 300 ms of processor time.
  for (int i = 0; i < 30; ++i) m.Frame();
  ASSERT_TRUE(m.Update(7500, 550));
  EXPECT_DOUBLE_EQ(m.Fps(), 20.0);
  EXPECT_DOUBLE_EQ(m.LoadPercent(), 20.0);
}

TEST(HackFps, SurvivesTheTickCountWrapping) {
  hack::FpsMeter m;
  m.Update(0xFFFFFF00u, 0);
  for (int i = 0; i < 10; ++i) m.Frame();
  EXPECT_FALSE(m.Update(0x00000100u, 0));  // 512 ms later
  ASSERT_TRUE(m.Update(0x000002E8u, 0));   // 1000 ms later
  EXPECT_DOUBLE_EQ(m.Fps(), 10.0);
}

TEST(HackFps, TextAndOverlay) {
  EXPECT_EQ(hack::FpsText(58.8235, 4.24), "FPS: 58.8\nLoad: 4.2%");
  hack::FpsOverlay overlay;
  const auto& blank = overlay.Render("");
  ASSERT_EQ(blank.size(), static_cast<std::size_t>(hack::FpsOverlay::Width) *
                              hack::FpsOverlay::Height);
  for (std::uint32_t p : blank) ASSERT_EQ(p, 0u);
  const auto& drawn = overlay.Render(hack::FpsText(60, 3));
  int lit = 0, firstLine = 0, secondLine = 0;
  for (int y = 0; y < hack::FpsOverlay::Height; ++y) {
    for (int x = 0; x < hack::FpsOverlay::Width; ++x) {
      if (drawn[static_cast<std::size_t>(y) * hack::FpsOverlay::Width + x] == 0) continue;
      ++lit;
      (y < 18 ? firstLine : secondLine)++;
    }
  }
  EXPECT_GT(firstLine, 20);
  EXPECT_GT(secondLine, 20);
  EXPECT_EQ(lit, firstLine + secondLine);
}

}  // namespace
