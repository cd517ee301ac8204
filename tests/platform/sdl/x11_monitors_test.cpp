/*
 * Checks how the part of an X screen that the game is shown in is chosen when several monitors
 * share that screen: a table of monitor lists is run through GameArea against a screen of 2048 x
 * 768, and each answer is compared field by field.
 */
#include "platform/sdl/x11_monitors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sdlhost::Monitor;

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(GameArea, ThePrimaryMonitorOrTheFirstClippedToTheScreen) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    SDL_Rect expected;
  };
  // In the fourth case clipping leaves 2048 - 1500 = 548 columns and 768 - 100 = 668 rows. A
  // monitor with nothing left is passed over, even a primary one.
  const Case cases[] = {
      {"no monitors: the whole screen", {}, {0, 0, 2048, 768}},
      {"none primary: the first",
       {{{1024, 0, 1024, 768}, false}, {{0, 0, 1024, 768}, false}},
       {1024, 0, 1024, 768}},
      {"the primary, wherever it is listed",
       {{{0, 0, 1024, 768}, false}, {{1024, 0, 1024, 768}, true}},
       {1024, 0, 1024, 768}},
      {"a monitor reaching past the screen is clipped",
       {{{1500, 100, 1024, 768}, true}},
       {1500, 100, 548, 668}},
      {"a primary wholly off the screen gives way to the first that shows",
       {{{4000, 0, 1024, 768}, true}, {{0, 0, 800, 600}, false}},
       {0, 0, 800, 600}},
      {"nothing of any monitor on the screen: the whole screen",
       {{{4000, 0, 1024, 768}, false}, {{0, 0, 0, 0}, true}},
       {0, 0, 2048, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SDL_Rect r = sdlhost::GameArea(c.monitors, 2048, 768);
    EXPECT_TRUE(Same(r, c.expected)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

}  // namespace
