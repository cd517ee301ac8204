#include "platform/sdl/x11_present.h"

#include <gtest/gtest.h>

namespace {

TEST(WidenChannel, ScalesToEveryMaskWidthAndKeepsTheEnds) {
  struct Case {
    std::uint32_t c8, mask, expected;
  };
  const Case cases[] = {
      {255, 0x3FF00000u, 0x3FF00000u},  // ten bits: full white stays full
      {0, 0x3FF00000u, 0},
      {128, 0x000003FFu, 514},          // 128 * 1023 / 255, rounded
      {255, 0x00000007u, 7},            // three bits of an 8-bit true-colour screen
      {36, 0x00000007u, 1},             // dim colours round up instead of vanishing
      {255, 0x000000C0u, 0xC0u},
      {200, 0x00FF0000u, 200u << 16},   // eight bits: unchanged
      {77, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sdlhost::WidenChannel(c.c8, c.mask), c.expected) << c.c8 << " into " << c.mask;
  }
}

TEST(Palette, EveryColourTakesTheNearestCell) {
  const std::uint8_t cells[] = {7, 9, 200};
  const std::uint32_t colours[] = {0x000000u, 0xFFFFFFu, 0xFF0000u};
  sdlhost::Palette p;
  p.Build(cells, colours, 3);
  EXPECT_EQ(p.Index(0x000000u), 7);
  EXPECT_EQ(p.Index(0x202020u), 7);
  EXPECT_EQ(p.Index(0xF0F0F0u), 9);
  EXPECT_EQ(p.Index(0xE01010u), 200);
}

}  // namespace
