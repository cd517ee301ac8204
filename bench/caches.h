// Emptying the caches between the work a benchmark times, as a sleep between frames does.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// Bytes of the last-level cache (the largest level the system reports), 32 MiB when unknown.
inline std::size_t LastLevelCacheBytes() {
  std::size_t best = 0;
  for (int i = 0; i < 8; ++i) {
    std::ifstream f("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/size");
    std::string s;
    if (!(f >> s) || s.empty()) continue;
    std::size_t n = std::stoul(s);
    if (s.back() == 'K') n <<= 10;
    if (s.back() == 'M') n <<= 20;
    best = std::max(best, n);
  }
  return best != 0 ? best : std::size_t{32} << 20;
}

// Writes and reads back a buffer twice the last-level cache, so nothing of the last frame stays.
inline void EvictCaches() {
  static std::vector<std::uint64_t> buffer(2 * LastLevelCacheBytes() / sizeof(std::uint64_t));
  static std::uint64_t sink = 0;
  std::uint64_t sum = sink;
  for (std::size_t i = 0; i < buffer.size(); i += 8) buffer[i] += sum + i;
  for (std::size_t i = 0; i < buffer.size(); i += 8) sum += buffer[i];
  sink = sum;
  benchmark::DoNotOptimize(sink);
}

}  // namespace bench
