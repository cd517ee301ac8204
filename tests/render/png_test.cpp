#include "png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An independent reader for what the writer produces: chunk walk with a bitwise CRC, and an
// inflater for deflate blocks with the fixed Huffman codes.
std::uint32_t SlowCrc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::uint32_t BigEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

class Inflater {
 public:
  Inflater(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Run(std::vector<std::uint8_t>& out) {
    bool last = false;
    while (!last) {
      last = Bit() == 1;
      const int type = static_cast<int>(Bits(2));
      if (type != 1 || failed_) return false;
      while (true) {
        const int symbol = Symbol();
        if (failed_ || symbol < 0) return false;
        if (symbol < 256) {
          out.push_back(static_cast<std::uint8_t>(symbol));
        } else if (symbol == 256) {
          break;
        } else {
          static const int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
          static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
          static const int dbase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                      33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
          static const int dextra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
          const int li = symbol - 257;
          if (li > 28) return false;
          const int length = base[li] + static_cast<int>(Bits(extra[li]));
          int dcode = 0;
          for (int i = 0; i < 5; ++i) dcode = dcode << 1 | Bit();
          if (dcode > 29) return false;
          const std::size_t distance = static_cast<std::size_t>(dbase[dcode]) + Bits(dextra[dcode]);
          if (distance > out.size()) return false;
          for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
        }
      }
    }
    return !failed_;
  }

 private:
  int Bit() {
    if (pos_ / 8 >= size_) {
      failed_ = true;
      return 0;
    }
    const int b = (data_[pos_ / 8] >> (pos_ % 8)) & 1;
    ++pos_;
    return b;
  }
  std::uint32_t Bits(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(Bit()) << i;
    return v;
  }
  int Symbol() {
    int code = 0;
    for (int i = 0; i < 7; ++i) code = code << 1 | Bit();
    if (code <= 23) return 256 + code;
    code = code << 1 | Bit();
    if (code >= 0x30 && code <= 0xBF) return code - 0x30;
    if (code >= 0xC0 && code <= 0xC7) return 280 + code - 0xC0;
    code = code << 1 | Bit();
    if (code >= 0x190 && code <= 0x1FF) return 144 + code - 0x190;
    return -1;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

std::vector<std::uint8_t> Unzlib(const std::vector<std::uint8_t>& z) {
  EXPECT_GE(z.size(), 6u);
  EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << "zlib header check";
  EXPECT_EQ(z[0] & 0x0F, 8) << "deflate";
  std::vector<std::uint8_t> out;
  Inflater in(z.data() + 2, z.size() - 6);
  EXPECT_TRUE(in.Run(out));
  EXPECT_EQ(BigEndian(z.data() + z.size() - 4), Adler32(out.data(), out.size()));
  return out;
}

std::vector<std::uint8_t> Pattern(const char* kind, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t s = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    s = s * 214013u + 2531011u;
    if (std::strcmp(kind, "noise") == 0) v[i] = static_cast<std::uint8_t>(s >> 16);
    if (std::strcmp(kind, "runs") == 0) v[i] = static_cast<std::uint8_t>((i / 300) % 3 == 0 ? 0 : i % 7);
    if (std::strcmp(kind, "ramp") == 0) v[i] = static_cast<std::uint8_t>(i);
  }
  return v;
}

TEST(Checksums, KnownVectors) {
  const std::string digits = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  const std::string word = "Wikipedia";
  EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), 0x11E60398u);
  EXPECT_EQ(Adler32(nullptr, 0), 1u);
  // Adler's modulus must be applied while summing: a long run of 0xFF overflows otherwise.
  const std::vector<std::uint8_t> ff(100000, 0xFF);
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t x : ff) {
    a = (a + x) % 65521u;
    b = (b + a) % 65521u;
  }
  EXPECT_EQ(Adler32(ff.data(), ff.size()), (b << 16) | a);
}

TEST(Zlib, RoundTripsEveryKindOfInput) {
  for (const char* kind : {"zeros", "noise", "runs", "ramp"}) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                          std::size_t{258}, std::size_t{259}, std::size_t{70000}}) {
      SCOPED_TRACE(::testing::Message() << kind << " " << n);
      const std::vector<std::uint8_t> data = Pattern(kind, n);
      EXPECT_EQ(Unzlib(ZlibCompress(data.data(), data.size())), data);
    }
  }
}

TEST(Zlib, CompressesABlackFrameWell) {
  const std::vector<std::uint8_t> black(1024 * 768 * 3, 0);
  EXPECT_LT(ZlibCompress(black.data(), black.size()).size(), black.size() / 50);
}

TEST(Png, ChunksCarryTheImageRowByRow) {
  const int w = 37, h = 23;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  const std::vector<std::uint8_t> png = EncodePng(pixels.data(), w, h);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), 8u);
  ASSERT_EQ(std::memcmp(png.data(), signature, 8), 0);

  std::vector<std::string> types;
  std::vector<std::uint8_t> idat;
  std::size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const std::uint32_t length = BigEndian(&png[pos]);
    ASSERT_LE(pos + 12 + length, png.size());
    const std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
    types.push_back(type);
    EXPECT_EQ(BigEndian(&png[pos + 8 + length]), SlowCrc(&png[pos + 4], length + 4)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(BigEndian(&png[pos + 8]), static_cast<std::uint32_t>(w));
      EXPECT_EQ(BigEndian(&png[pos + 12]), static_cast<std::uint32_t>(h));
      EXPECT_EQ(png[pos + 16], 8);  // bit depth
      EXPECT_EQ(png[pos + 17], 2);  // truecolour
    }
    if (type == "IDAT") idat.insert(idat.end(), &png[pos + 8], &png[pos + 8 + length]);
    pos += 12 + length;
  }
  EXPECT_EQ(pos, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  const std::vector<std::uint8_t> raw = Unzlib(idat);
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(h) * (1 + 3 * w));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (1 + 3 * w)];
    ASSERT_EQ(row[0], 0) << "filter type of row " << y;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      ASSERT_EQ(row[1 + 3 * x], (p >> 16) & 0xFF);
      ASSERT_EQ(row[2 + 3 * x], (p >> 8) & 0xFF);
      ASSERT_EQ(row[3 + 3 * x], p & 0xFF);
    }
  }
}

}  // namespace
