// The server's clock against the host's, for frames the server holds back until their tick.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/x11/server_time.h"

namespace {

TEST(ServerTime, ATickIsTheNearestMomentWithThoseLowBits) {
  constexpr std::int64_t Wrap = std::int64_t{1} << 32;
  struct Case {
    std::uint32_t tick;
    std::int64_t now, expected;
  };
  const Case cases[] = {
      {1017, 1000, 1017},                                // a frame ahead
      {1000, 1000, 1000},                                // due now
      {990, 1000, 990},                                  // just past: not a tick 49 days on
      {5, 3 * Wrap - 12, 3 * Wrap + 5},                  // the low half wrapped in between
      {0xFFFFFFF0u, 3 * Wrap + 4, 3 * Wrap - 16},        // and back the other way
      {0x80000000u + 1000u, 1000, 1000 - 0x80000000LL},  // half the wrap away: taken as past
  };
  for (const Case& c : cases)
    EXPECT_EQ(x11::ServerTimeOf(c.tick, c.now), c.expected) << c.tick << " at " << c.now;
}

TEST(ServerTime, OnlyAServerReadingThisClockCounts) {
  struct Case {
    std::uint32_t server, before, after;
    bool same;
  };
  const Case cases[] = {
      {5000, 5000, 5000, true},
      {5001, 5000, 5001, true},              // read between the host's two readings
      {4992, 5000, 5001, true},              // a coarse clock a scheduler tick behind
      {4989, 5000, 5001, false},             // too far behind
      {5002, 5000, 5001, false},             // ahead of the host: another clock
      {0xFFFFFFFEu, 3, 3, true},             // behind, across the wrap
      {1734000000u, 5000, 5001, false},      // wall-clock seconds, or any other base
  };
  for (const Case& c : cases)
    EXPECT_EQ(x11::SameClock(c.server, c.before, c.after), c.same)
        << c.server << " between " << c.before << " and " << c.after;
}

}  // namespace
