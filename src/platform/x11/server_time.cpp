/*
 * Lets later requests wait inside the X server until a given tick, without asking the server for
 * the time on every frame. FindServerClock must succeed first: it reads the SERVERTIME counter
 * once and stores that value with the local time of the reading. HoldBackUntil then works out the
 * counter's present value from local elapsed time alone, widens the 32-bit tick with ServerTimeOf
 * and queues the wait.
 */
#include "platform/x11/server_time.h"

#include <time.h>

#include <cstring>

namespace x11 {
namespace {

std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

// The signed 32-bit difference picks the nearest moment, even across a wrap: with serverNow
// 0x100000005 and tick 0xFFFFFFFE the difference is -7, giving 0xFFFFFFFE. A tick must therefore
// lie within 2^31 ms of now.
std::int64_t ServerTimeOf(std::uint32_t tick, std::int64_t serverNow) {
  return serverNow + static_cast<std::int32_t>(tick - static_cast<std::uint32_t>(serverNow));
}

bool SameClock(std::uint32_t serverTime, std::uint32_t before, std::uint32_t after) {
  // Xorg reads its milliseconds from the coarse monotonic clock where that is fine enough: it
  // may lag by a scheduler tick.
  constexpr std::int32_t Lag = 10;
  return static_cast<std::int32_t>(serverTime - before) >= -Lag &&
         static_cast<std::int32_t>(serverTime - after) <= 0;
}

bool FindServerClock(Display* display, ServerClock* out) {
  *out = ServerClock{};
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XSyncQueryExtension(display, &eventBase, &errorBase) ||
      !XSyncInitialize(display, &major, &minor))
    return false;
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  XSyncCounter counter = 0;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(counters[i].name, "SERVERTIME") == 0) counter = counters[i].counter;
  if (counters != nullptr) XSyncFreeSystemCounterList(counters);
  if (counter == 0) return false;
  // The two local readings must bracket the query, since SameClock judges the server's value
  // against them.
  const auto before = static_cast<std::uint32_t>(MonotonicMs());
  XSyncValue value;
  if (!XSyncQueryCounter(display, counter, &value)) return false;
  const std::uint64_t after = MonotonicMs();
  if (!SameClock(XSyncValueLow32(value), before, static_cast<std::uint32_t>(after))) return false;
  out->counter = counter;
  out->atOpen = (static_cast<std::int64_t>(XSyncValueHigh32(value)) << 32) |
                static_cast<std::int64_t>(XSyncValueLow32(value));
  out->msAtOpen = after;
  return true;
}

void HoldBackUntil(Display* display, const ServerClock& clock, std::uint32_t tick) {
  // Adding the elapsed time to a 64-bit reading keeps the high half right after the low half
  // wraps.
  const std::int64_t now = clock.atOpen + static_cast<std::int64_t>(MonotonicMs() - clock.msAtOpen);
  const std::int64_t at = ServerTimeOf(tick, now);
  XSyncWaitCondition condition{};
  condition.trigger.counter = clock.counter;
  condition.trigger.value_type = XSyncAbsolute;
  XSyncIntsToValue(&condition.trigger.wait_value, static_cast<unsigned>(at & 0xFFFFFFFF),
                   static_cast<int>(at >> 32));
  condition.trigger.test_type = XSyncPositiveComparison;  // the counter at or past the value
  // No event about it.
  XSyncMaxValue(&condition.event_threshold);
  XSyncAwait(display, &condition, 1);
}

}  // namespace x11
