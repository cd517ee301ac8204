// Round 0, frame for frame: fixed scripted runs from window creation to the last frame before the
// change into round 1, each reduced to a digest of its trace and of its pictures and compared with
// tests/render/round0.digest. Restructuring, new bosses and speed work must leave every one of these
// frames alone. When a change means to alter them, rerun with VEX_WRITE_DIGESTS=1 to rewrite the
// file, and say why in the commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "digest.h"

#ifndef VEX_DIGEST_FILE
#error "VEX_DIGEST_FILE must name the committed digest file"
#endif

namespace {

// The committed pictures were drawn on x86-64. FreeType (2.12, the IPA faces) renders the same
// glyphs with some edge pixels a few coverage levels apart on 32-bit x86, so the text in those
// pictures differs there; the trace does not.
#if defined(__i386__)
constexpr bool TextPixelsMatchTheCommittedOnes = false;
#else
constexpr bool TextPixelsMatchTheCommittedOnes = true;
#endif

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
  for (const DigestRun& run : Round0Runs) {
    SCOPED_TRACE(run.name);
    const Digest digest = RunRound0(run);
    EXPECT_TRUE(digest.finished) << "round 0 did not end";
    const std::string got = FormatDigest(digest);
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
