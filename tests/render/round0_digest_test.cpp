// Round 0, frame for frame: fixed scripted runs from window creation to the last frame before the
// change into round 1, each reduced to a digest of its trace and of its pictures and compared with
// tests/render/round0.digest. Restructuring, new bosses and speed work must leave every one of these
// frames alone. When a change means to alter them, rerun with VEX_WRITE_DIGESTS=1 to rewrite the
// file, and say why in the commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "actors/state.h"
#include "display/display.h"
#include "gdi/screen.h"
#include "render/run.h"
#include "trace.h"

#ifndef VEX_DIGEST_FILE
#error "VEX_DIGEST_FILE must name the committed digest file"
#endif

namespace {

struct DigestRun {
  const char* name;
  int width, height;
  std::uint32_t startTick, tickStep;
  int bpp;
};

// Three screen shapes and more, a start near the 32-bit wrap, several tick steps, the palette
// display, and an odd-sized playfield (whose halves truncate).
constexpr DigestRun Runs[] = {
    {"1024x768-t1000-s17", 1024, 768, 1000, 17, 32},
    {"640x480-t5000-s23", 640, 480, 5000, 23, 32},
    {"400x600-wrap-s17", 400, 600, 4294966000u, 17, 32},
    {"1920x1080-wrap-s31", 1920, 1080, 4294967000u, 31, 32},
    {"320x240-t123456-s40", 320, 240, 123456, 40, 32},
    {"399x457-t777-s19", 399, 457, 777, 19, 32},
    {"1024x768-bpp8-t2500-s17", 1024, 768, 2500, 17, 8},
};

// The committed pictures were drawn on x86-64. FreeType (2.12, the IPA faces) renders the same
// glyphs with some edge pixels a few coverage levels apart on 32-bit x86, so the text in those
// pictures differs there; the trace does not.
#if defined(__i386__)
constexpr bool TextPixelsMatchTheCommittedOnes = false;
#else
constexpr bool TextPixelsMatchTheCommittedOnes = true;
#endif

constexpr int MaxFrames = 20000;
constexpr int PictureEvery = 8;

struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void Add(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

struct Digest {
  int frames = 0;
  std::uint64_t trace = 0;
  std::uint64_t pictures = 0;
};

std::string Hex(std::uint64_t v) {
  char b[20];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

std::string Format(const Digest& d) {
  return std::to_string(d.frames) + " " + Hex(d.trace) + " " + Hex(d.pictures);
}

Digest RunRound0(const DigestRun& run) {
  gdi::SetDisplayBitsPerPixel(run.bpp);
  gdi::Window screen = gdi::CreateScreen(run.width, run.height);
  EXPECT_NE(screen, nullptr);
  Script script;
  script.width = run.width;
  script.height = run.height;
  script.frames = MaxFrames;
  script.startTick = run.startTick;
  script.tickStep = run.tickStep;
  Fnv trace, pictures;
  Digest d;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(run.width) * run.height);
  bool changed = false;
  RunScripted(screen, script, [&](int frame, std::uint32_t tick) {
    if (BossRound != 0) {
      changed = true;
      return false;
    }
    const std::string line = TraceLine(frame, tick);
    trace.Add(line.data(), line.size());
    if (frame % PictureEvery == 0) {
      gdi::ReadScreen(screen, pixels.data());
      pictures.Add(pixels.data(), pixels.size() * sizeof pixels[0]);
    }
    d.frames = frame + 1;
    return true;
  });
  gdi::DestroyScreen(screen);
  gdi::SetDisplayBitsPerPixel(32);
  EXPECT_TRUE(changed) << run.name << ": round 0 did not end within " << MaxFrames << " frames";
  d.trace = trace.h;
  d.pictures = pictures.h;
  return d;
}

std::map<std::string, std::string> ReadDigests() {
  std::map<std::string, std::string> out;
  std::ifstream in(VEX_DIGEST_FILE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}

TEST(Round0, EveryFrameMatchesTheCommittedDigest) {
  const bool write = std::getenv("VEX_WRITE_DIGESTS") != nullptr;
  const std::map<std::string, std::string> committed = ReadDigests();
  std::ostringstream fresh;
  fresh << "# name frames trace-digest picture-digest (see round0_digest_test.cpp)\n";
  for (const DigestRun& run : Runs) {
    SCOPED_TRACE(run.name);
    const std::string got = Format(RunRound0(run));
    fresh << run.name << " " << got << "\n";
    if (write) continue;
    const auto it = committed.find(run.name);
    ASSERT_NE(it, committed.end()) << "no committed digest for " << run.name;
    if (TextPixelsMatchTheCommittedOnes) {
      EXPECT_EQ(got, it->second) << "round 0 plays differently from the committed run";
    } else {
      EXPECT_EQ(got.substr(0, got.rfind(' ')), it->second.substr(0, it->second.rfind(' ')))
          << "round 0 plays differently from the committed run";
    }
  }
  if (!TextPixelsMatchTheCommittedOnes && !write) {
    std::printf("round 0: frames and traces compared; pictures not compared, since FreeType "
                "renders some glyph edge pixels a few coverage levels apart on 32-bit x86\n");
  }
  if (write) {
    std::ofstream(VEX_DIGEST_FILE) << fresh.str();
    std::printf("wrote %s\n", VEX_DIGEST_FILE);
  }
}

}  // namespace
