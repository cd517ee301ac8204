// The seat's reports as the shell's window messages.
#include "platform/wayland/input.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

TEST(WaylandInput, EveryButtonIsAMouseButton) {
  struct Case {
    std::uint32_t button;
    shell::Message message;
  };
  const Case cases[] = {
      {BTN_LEFT, shell::WmLButtonDown},   {BTN_RIGHT, shell::WmRButtonDown},
      {BTN_MIDDLE, shell::WmMButtonDown}, {BTN_SIDE, shell::WmXButtonDown},
      {BTN_EXTRA, shell::WmXButtonDown},  {BTN_TASK, shell::WmXButtonDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(wayland::ButtonMessage(c.button), c.message);
  }
}

TEST(WaylandInput, PositionsAreWholePixels) {
  struct Case {
    double x, y;
    int px, py;
  };
  const Case cases[] = {
      {10.0, 20.0, 10, 20},
      {10.99, 20.5, 10, 20},  // a move within a pixel is no move
      {-0.5, 3.0, -1, 3},     // just off the surface's left edge: the pixel before it
      {1919.0, 1079.0, 1919, 1079},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const auto fixed = [](double v) { return static_cast<std::int32_t>(v * 256.0); };
    EXPECT_EQ(wayland::PointerParam(fixed(c.x), fixed(c.y)), shell::MakePointParam(c.px, c.py));
  }
}

}  // namespace
