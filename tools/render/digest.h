// Whole scripted runs reduced to digests of their trace lines and of their pictures: the committed
// round-0 digests (tests/render/round0.digest) and the whole cycle, for comparing builds of the
// game with each other (native and web) and with the committed runs.
#pragma once

#include <cstdint>
#include <string>

struct DigestRun {
  const char* name;
  int width, height;
  std::uint32_t startTick, tickStep;
  int bpp;
};

// Three screen shapes and more, a start near the 32-bit wrap, several tick steps, the palette
// display, and an odd-sized playfield (whose halves truncate).
inline constexpr DigestRun Round0Runs[] = {
    {"1024x768-t1000-s17", 1024, 768, 1000, 17, 32},
    {"640x480-t5000-s23", 640, 480, 5000, 23, 32},
    {"400x600-wrap-s17", 400, 600, 4294966000u, 17, 32},
    {"1920x1080-wrap-s31", 1920, 1080, 4294967000u, 31, 32},
    {"320x240-t123456-s40", 320, 240, 123456, 40, 32},
    {"399x457-t777-s19", 399, 457, 777, 19, 32},
    {"1024x768-bpp8-t2500-s17", 1024, 768, 2500, 17, 8},
};

// From window creation through the five rounds to the first frame of round 0's return.
inline constexpr DigestRun CycleRun = {"cycle-1024x768-t5000-s17", 1024, 768, 5000, 17, 32};

struct Digest {
  int frames = 0;         // frames digested, window creation's included
  bool finished = false;  // the run reached the frame it stops at within its limit
  std::uint64_t trace = 0;
  std::uint64_t pictures = 0;  // the whole screen, every eighth frame
};

// Round 0 from window creation to the last frame before the change into round 1.
Digest RunRound0(const DigestRun& run);
// The whole cycle, to the frame before round 0 begins again.
Digest RunCycle(const DigestRun& run);

// "frames trace-hex pictures-hex", as the digest file writes it.
std::string FormatDigest(const Digest& d);
