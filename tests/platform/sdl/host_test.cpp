// The Linux host's own pieces that need no display: the icons and the word on a command line it
// does nothing with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/icon.h"
#include "platform/sdl/saver_host.h"

namespace {

using sdlhost::DecodeIcon;

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(x & 255);
  v.push_back((x >> 8) & 255);
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

struct IconPart {
  int width, height, bits;
  std::vector<std::uint8_t> dib;
};

// One image: 40-byte header with the doubled height, colour table, bottom-up pixel rows,
// bottom-up 1-bit mask rows (each row padded to four bytes).
IconPart MakeImage(int width, int height, int bits, const std::vector<std::uint8_t>& pixels,
                   const std::vector<std::uint32_t>& table, const std::vector<std::uint8_t>& mask) {
  IconPart part{width, height, bits, {}};
  std::vector<std::uint8_t>& dib = part.dib;
  Put32(dib, 40);
  Put32(dib, static_cast<std::uint32_t>(width));
  Put32(dib, static_cast<std::uint32_t>(height * 2));
  Put16(dib, 1);
  Put16(dib, static_cast<std::uint32_t>(bits));
  for (int i = 0; i < 4; ++i) Put32(dib, 0);
  Put32(dib, static_cast<std::uint32_t>(table.size()));
  Put32(dib, 0);
  for (std::uint32_t rgb : table) Put32(dib, rgb);  // stored as blue, green, red, 0
  dib.insert(dib.end(), pixels.begin(), pixels.end());
  dib.insert(dib.end(), mask.begin(), mask.end());
  return part;
}

// A blank image of one colour (index 0 of a one-entry table), all opaque.
IconPart Plain(int side, std::uint32_t rgb) {
  const std::size_t stride = ((static_cast<std::size_t>(side) * 8 + 31) / 32) * 4;
  const std::size_t maskStride = ((static_cast<std::size_t>(side) + 31) / 32) * 4;
  return MakeImage(side, side, 8, std::vector<std::uint8_t>(stride * side, 0), {rgb},
                   std::vector<std::uint8_t>(maskStride * side, 0));
}

// The icon file: directory, one 16-byte entry per image, then the images.
std::vector<std::uint8_t> MakeIcon(const std::vector<IconPart>& parts) {
  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, static_cast<std::uint32_t>(parts.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * parts.size());
  for (const IconPart& p : parts) {
    file.push_back(static_cast<std::uint8_t>(p.width));
    file.push_back(static_cast<std::uint8_t>(p.height));
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, static_cast<std::uint32_t>(p.bits));
    Put32(file, static_cast<std::uint32_t>(p.dib.size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(p.dib.size());
  }
  for (const IconPart& p : parts) file.insert(file.end(), p.dib.begin(), p.dib.end());
  return file;
}

TEST(DecodeIcon, ReadsColoursRowsAndMask) {
  // 2 x 2, 8 bits: rows are 4 bytes; the bottom row comes first in the file.
  const std::vector<std::uint8_t> pixels = {2, 0, 0, 0,   // bottom row: index 2, index 0
                                            1, 2, 0, 0};  // top row: index 1, index 2
  const std::vector<std::uint32_t> table = {0x000000, 0xFF0000, 0x00FF00};
  const std::vector<std::uint8_t> mask = {0x00, 0, 0, 0,   // bottom row: both opaque
                                          0x40, 0, 0, 0};  // top row: the right pixel clear
  const std::vector<std::uint8_t> file = MakeIcon({MakeImage(2, 2, 8, pixels, table, mask)});
  const sdlhost::IconImage image = DecodeIcon(file.data(), file.size(), 2);
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.argb[0], 0xFFFF0000u);  // top left: index 1, red
  EXPECT_EQ(image.argb[1] >> 24, 0u);     // top right: masked out
  EXPECT_EQ(image.argb[2], 0xFF00FF00u);  // bottom left: index 2, green
  EXPECT_EQ(image.argb[3], 0xFF000000u);  // bottom right: index 0, black but opaque
}

TEST(DecodeIcon, RefusesWhatIsNotAnIcon) {
  const std::vector<std::uint8_t> good = MakeIcon({Plain(2, 0)});
  ASSERT_FALSE(DecodeIcon(good.data(), good.size(), 2).argb.empty());
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t byte;  // changed to 0xFF unless it is past the end
  };
  const Case cases[] = {
      {"empty", 0, 99999},
      {"directory only", 6, 99999},
      {"image cut short", good.size() - 1, 99999},
      {"not an icon directory", good.size(), 2},
      {"image offset past the end", good.size(), 21},
      {"absurd bits per pixel", good.size(), 22 + 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bad = good;
    if (c.byte < bad.size()) bad[c.byte] = 0xFF;
    EXPECT_TRUE(DecodeIcon(bad.data(), c.size, 2).argb.empty());
  }
  EXPECT_TRUE(DecodeIcon(nullptr, 100, 2).argb.empty());
}

TEST(DecodeIcon, TakesTheWantedSizeOrElseTheLargest) {
  const std::vector<std::uint8_t> file =
      MakeIcon({Plain(16, 0x0000FF), Plain(32, 0x00FF00), Plain(24, 0xFF0000)});
  struct Case {
    int wanted, side;
    std::uint32_t argb;
  };
  const Case cases[] = {
      {16, 16, 0xFF0000FFu}, {32, 32, 0xFF00FF00u}, {24, 24, 0xFFFF0000u}, {48, 32, 0xFF00FF00u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    const sdlhost::IconImage image = DecodeIcon(file.data(), file.size(), c.wanted);
    EXPECT_EQ(image.width, c.side);
    ASSERT_FALSE(image.argb.empty());
    EXPECT_EQ(image.argb[0], c.argb);
  }
}

TEST(LoadIcon, TheEmbeddedIconsDecode) {
  for (int id : {126, 153}) {
    SCOPED_TRACE(id);
    const sdlhost::IconImage image = sdlhost::LoadIcon(id);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    int opaque = 0;
    for (std::uint32_t p : image.argb) opaque += (p >> 24) != 0;
    EXPECT_GT(opaque, 0);
  }
  EXPECT_TRUE(sdlhost::LoadIcon(1).argb.empty());
}

TEST(RefusalLine, NamesTheLineOnOneLineAndPointsAtHelp) {
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"--bogus", "vexillantine: nothing to do for '--bogus' (see vexillantine --help)\n"},
      {"/p 123", "vexillantine: nothing to do for '/p 123' (see vexillantine --help)\n"},
      // A line break or an escape in an argument would otherwise split or garble the line.
      {"a\nb\x1b[2Jc\x7f", "vexillantine: nothing to do for 'a?b?[2Jc?' (see vexillantine --help)\n"},
      {"/\xc3\xa9", "vexillantine: nothing to do for '/\xc3\xa9' (see vexillantine --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sdlhost::RefusalLine(c.line), c.said);
  }
}

}  // namespace
