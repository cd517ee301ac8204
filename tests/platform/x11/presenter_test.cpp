// The shared presenter's plain numbers: how many frames a screen's size lets the programs hand
// the server ahead of their ticks, and which puts go as one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/presenter.h"

namespace {

// An image costs four bytes a pixel. At 3840 x 2160 that is 33,177,600 bytes, so two take
// 66,355,200 and a third would pass AheadBytes. Small screens stop at five however much room is
// left, and a screen of no size gives none.
TEST(SharedPresenter, ImagesAheadTakeAtMostTheirShareOfMemory) {
  struct Case {
    int width, height, ahead;
  };
  const Case cases[] = {
      {400, 600, 5},   {1024, 768, 5},  {1920, 1080, 5}, {2560, 1440, 4},
      {3840, 2160, 2}, {5120, 2880, 1}, {7680, 4320, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    const int ahead = x11::SharedPresenter::ImagesAheadFor(c.width, c.height);
    EXPECT_EQ(ahead, c.ahead) << c.width << "x" << c.height;
    EXPECT_LE(4LL * c.width * c.height * ahead, x11::SharedPresenter::AheadBytes);
  }
}

}  // namespace

namespace {

// Slack is the number of pixels a union may cover that its parts do not. In the gap rows the union
// is 48 x 4 = 192 pixels and the parts hold 128, so 64 are wasted: a slack of 64 joins them and 63
// does not. The far corners would waste 10000 - 200 = 9800.
TEST(MergeNearby, JoinsOnlyWhereTheUnionWastesLittle) {
  struct Case {
    const char* what;
    std::vector<gdi::Rect> in;
    long long slack;
    std::vector<gdi::Rect> out;
  };
  const Case cases[] = {
      {"none", {}, 100, {}},
      {"empty ones dropped", {{5, 5, 5, 9}, {0, 0, 4, 4}, {3, 3, 1, 1}}, 0, {{0, 0, 4, 4}}},
      {"side by side, nothing wasted", {{0, 0, 16, 4}, {16, 0, 32, 4}}, 0, {{0, 0, 32, 4}}},
      // 16 x 4 apart by 16: the union wastes 64 pixels.
      {"a gap within the slack", {{0, 0, 16, 4}, {32, 0, 48, 4}}, 64, {{0, 0, 48, 4}}},
      {"a gap beyond it", {{0, 0, 16, 4}, {32, 0, 48, 4}}, 63, {{0, 0, 16, 4}, {32, 0, 48, 4}}},
      {"one under the other", {{0, 0, 16, 4}, {0, 4, 16, 8}, {100, 0, 116, 4}}, 0,
       {{0, 0, 16, 8}, {100, 0, 116, 4}}},
      {"far corners stay apart", {{0, 0, 10, 10}, {90, 90, 100, 100}}, 1000,
       {{0, 0, 10, 10}, {90, 90, 100, 100}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 50, {{0, 0, 15, 15}}},
  };
  for (const Case& c : cases) {
    std::vector<gdi::Rect> areas = c.in;
    x11::MergeNearby(areas, c.slack);
    // The size has to match before the loop indexes both lists. Order counts too, since rectangles
    // are compared place by place.
    ASSERT_EQ(areas.size(), c.out.size()) << c.what;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(areas[i].left, c.out[i].left) << c.what << " #" << i;
      EXPECT_EQ(areas[i].top, c.out[i].top) << c.what << " #" << i;
      EXPECT_EQ(areas[i].right, c.out[i].right) << c.what << " #" << i;
      EXPECT_EQ(areas[i].bottom, c.out[i].bottom) << c.what << " #" << i;
    }
  }
}

}  // namespace
