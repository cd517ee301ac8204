// How many frames a screen's size lets the saver hand the server ahead of their ticks.
#include <gtest/gtest.h>

#include "platform/x11/presenter.h"

namespace {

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
