/*
 * Checks the bitmaps built into the program by reading their raw bytes: a 40-byte information
 * header, a table of 256 four-byte colours, then the pixel rows. Each sheet is looked up by its
 * resource id and compared with the sizes listed here, and its colours with those of sheet 117.
 */
#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/display.h"

namespace {

// Joins four bytes, lowest first, so 28 00 00 00 in hex gives 40. The shifts are done unsigned
// because a high top byte would not fit a signed int; the signed result lets a negative height
// through.
std::int32_t Le32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}

struct SheetSize {
  int id, width, height;
};
// Must stay in the order of SheetResourceId, since the test walks both by the same index.
constexpr SheetSize Sizes[SheetCount] = {
    {117, 1344, 144}, {118, 64, 64},  {119, 132, 32},  {120, 2, 80},   {121, 100, 140},
    {122, 120, 160},  {123, 120, 180}, {124, 168, 48},  {125, 64, 96},  {127, 152, 38},
    {128, 210, 160},  {131, 72, 150},  {133, 72, 150},  {134, 180, 120}, {135, 246, 179},
    {138, 48, 32},    {143, 64, 64},  {144, 116, 76},  {145, 128, 64}, {150, 64, 32}};

TEST(EmbeddedSheets, EverySheetIsAn8BitBitmapOfItsSize) {
  for (int i = 0; i < SheetCount; ++i) {
    const SheetSize& s = Sizes[i];
    SCOPED_TRACE(s.id);
    ASSERT_EQ(SheetResourceId[i], s.id) << "sheet table order";
    const EmbeddedResource* r = FindEmbeddedBitmap(s.id);
    ASSERT_NE(r, nullptr);
    // Stops the test before the header is read if the header and the colour table (256 entries of
    // 4 bytes) do not fit.
    ASSERT_GE(r->size, 40u + 1024u);
    const unsigned char* d = r->data;
    EXPECT_EQ(Le32(d), 40) << "information header, without the file header";
    EXPECT_EQ(Le32(d + 4), s.width);
    // The sign of a bitmap's height only tells whether its rows run top-down or bottom-up.
    EXPECT_EQ(std::abs(Le32(d + 8)), s.height);
    EXPECT_EQ(d[14] | d[15] << 8, 8) << "bits per pixel";
    EXPECT_EQ(Le32(d + 16), 0) << "uncompressed";
    const std::int32_t used = Le32(d + 32);
    EXPECT_TRUE(used == 0 || used == 256) << "a full 256-colour table";
    // Bitmap rows are padded to a multiple of four bytes: a width of 150 takes 152, while 132
    // stays 132.
    const std::size_t row = (static_cast<std::size_t>(s.width) + 3) & ~std::size_t{3};
    EXPECT_GE(r->size, 40u + 1024u + row * static_cast<std::size_t>(s.height));
  }
}

TEST(EmbeddedSheets, AllShareTheFirstSheetsColourTable) {
  const EmbeddedResource* first = FindEmbeddedBitmap(117);
  ASSERT_NE(first, nullptr);
  const unsigned char* table = first->data + 40;
  EXPECT_EQ(table[0] | table[1] | table[2], 0) << "entry 0 is black";
  EXPECT_EQ(table[4 * 255], 255);
  EXPECT_EQ(table[4 * 255 + 1], 255);
  EXPECT_EQ(table[4 * 255 + 2], 255) << "entry 255 is white";
  for (int id : SheetResourceId) {
    const EmbeddedResource* r = FindEmbeddedBitmap(id);
    ASSERT_NE(r, nullptr) << id;
    for (int e = 0; e < 256; ++e) {
      // Compares only the three colour bytes of an entry; the fourth is reserved.
      ASSERT_EQ(std::memcmp(r->data + 40 + 4 * e, table + 4 * e, 3), 0)
          << "sheet " << id << " colour " << e;
    }
  }
}

TEST(EmbeddedSheets, UnknownIdsAreNotFound) {
  EXPECT_EQ(FindEmbeddedBitmap(0), nullptr);
  EXPECT_EQ(FindEmbeddedBitmap(126), nullptr) << "126 is an icon, not a bitmap";
  EXPECT_EQ(FindEmbeddedBitmap(151), nullptr);
}

}  // namespace
