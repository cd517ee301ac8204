/*
 * Turns pixels into a PNG in memory, in three layers. EncodePng lays the rows out as RGB bytes,
 * ZlibCompress packs them into a single deflate block, and Chunk frames the result with a length
 * and a CRC. Inside the compressor, Literal and Match choose the codes and BitWriter packs them
 * into the same vector that receives the checksum, so the bits must be flushed before whole bytes
 * are appended.
 */
#include "png.h"

#include <array>
#include <algorithm>
#include <cstring>

namespace {

// Entry n is the remainder left by the byte n after eight shifts, low bit first, which lets Crc32
// take a whole byte per step.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

class BitWriter {
 public:
  // Keeps a reference, so the vector must outlive the writer.
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // Appends count bits of value, least significant first (deflate's bit order).
  void Bits(std::uint32_t value, int count) {
    // value must have no bits set at or above count, or they would be ORed into the bits that
    // follow. Fewer than 8 bits remain waiting between calls, so the 64-bit buffer has ample room.
    buffer_ |= static_cast<std::uint64_t>(value) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      used_ -= 8;
    }
  }
  // Huffman codes are defined most significant bit first.
  void Code(std::uint32_t code, int length) {
    // Bits sends the low bit first, so the code is mirrored beforehand: 0x30 in 8 bits, 00110000,
    // becomes 00001100.
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  // Fills the last partial byte with zero bits; does nothing on a byte boundary.
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    used_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int used_ = 0;
};

// Writes a byte value, the end mark 256 or a length symbol in the fixed code, whose four ranges
// use 8, 9, 7 and 8 bits.
void Literal(BitWriter& w, int symbol) {
  if (symbol < 144) {
    w.Code(0x30u + static_cast<std::uint32_t>(symbol), 8);
  } else if (symbol < 256) {
    w.Code(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  } else if (symbol < 280) {
    w.Code(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    w.Code(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
  }
}

constexpr int LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int DistBase[30] = {1,   2,   3,   4,    5,    7,    9,    13,   17,    25,
                              33,  49,  65,  97,   129,  193,  257,  385,  513,   769,
                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int DistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs length 3 to 258 and distance 1 to 32768; anything smaller would run the searches below
// index 0. Length 20 gives symbol 269 and 2 extra bits holding 1; distance 100 gives code 13 and 5
// extra bits holding 3. Extra bits are plain numbers, so they go through Bits, not Code.
void Match(BitWriter& w, int length, int distance) {
  int li = 28;
  while (LengthBase[li] > length) --li;
  Literal(w, 257 + li);
  w.Bits(static_cast<std::uint32_t>(length - LengthBase[li]), LengthExtra[li]);
  int di = 29;
  while (DistBase[di] > distance) --di;
  w.Code(static_cast<std::uint32_t>(di), 5);
  w.Bits(static_cast<std::uint32_t>(distance - DistBase[di]), DistExtra[di]);
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// type must have four characters. data may be null when size is 0, but must not point into out,
// which can reallocate as it grows.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
           std::size_t size) {
  PutBigEndian(out, static_cast<std::uint32_t>(size));
  // Taken after the length is written, because the CRC covers the type and data but not the
  // length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  PutBigEndian(out, Crc32(out.data() + start, size + 4));
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  // Inverting on entry and again on return lets a caller pass an earlier result as crc to continue
  // over the next piece.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half. Empty
    // input gives 1.
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size) {
  constexpr int HashBits = 15;
  constexpr std::size_t Window = 32768;
  constexpr int MaxMatch = 258;
  // Announces deflate with a 32 KiB window, matching Window; the second byte makes the pair, read
  // as 0x7801, a multiple of 31, as zlib requires.
  std::vector<std::uint8_t> out = {0x78, 0x01};
  BitWriter w(out);
  w.Bits(1, 1);  // the only block, and the last
  w.Bits(1, 2);  // fixed Huffman codes
  // The latest indexed position for each hash, or -1. Colliding hashes overwrite each other, which
  // costs only compression, since the bytes are compared before a match is used.
  std::vector<std::int64_t> head(std::size_t{1} << HashBits, -1);
  // Reads three bytes, so callers check that i + 3 does not pass size.
  auto hash = [&](std::size_t i) {
    const std::uint32_t v = static_cast<std::uint32_t>(data[i]) |
                            static_cast<std::uint32_t>(data[i + 1]) << 8 |
                            static_cast<std::uint32_t>(data[i + 2]) << 16;
    return (v * 2654435761u) >> (32 - HashBits);
  };
  std::size_t i = 0;
  while (i < size) {
    int length = 0;
    std::size_t distance = 0;
    if (i + 3 <= size) {
      const std::uint32_t h = hash(i);
      const std::int64_t candidate = head[h];
      // Stored after the candidate is read, or the position would find itself at distance 0.
      head[h] = static_cast<std::int64_t>(i);
      if (candidate >= 0 && i - static_cast<std::size_t>(candidate) <= Window) {
        const std::size_t c = static_cast<std::size_t>(candidate);
        const std::size_t limit = std::min<std::size_t>(MaxMatch, size - i);
        // The match may run past i into the bytes it is producing, which deflate allows. In 1000
        // zeros, the first is a literal and the next 258 are one match at distance 1.
        std::size_t n = 0;
        while (n < limit && data[c + n] == data[i + n]) ++n;
        if (n >= 3) {
          length = static_cast<int>(n);
          distance = i - c;
        }
      }
    }
    if (length > 0) {
      Match(w, length, static_cast<int>(distance));
      // Index the skipped positions sparsely: long black runs need only a few entries.
      const std::size_t end = i + static_cast<std::size_t>(length);
      // Ascending order leaves the nearest position in head. After that first match, j runs 2, 10,
      // up to 258, so the search at 259 again finds distance 1.
      for (std::size_t j = i + 1; j < end && j + 3 <= size; j += (length > 16 ? 8 : 1)) {
        head[hash(j)] = static_cast<std::int64_t>(j);
      }
      i = end;
    } else {
      Literal(w, data[i]);
      ++i;
    }
  }
  // Ends the block; empty input still gets this mark and a checksum.
  Literal(w, 256);
  w.Flush();
  // The checksum is of the uncompressed data and starts on a whole byte.
  PutBigEndian(out, Adler32(data, size));
  return out;
}

std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> raw;
  // One filter byte per row plus three per pixel: 1024 x 768 takes 768 * 3073 = 2360064 bytes.
  raw.reserve(h * (1 + 3 * w));
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[y * w + x];
      // Red, green, blue; the top byte of the pixel is dropped.
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
  Chunk(png, "IHDR", header.data(), header.size());
  const std::vector<std::uint8_t> z = ZlibCompress(raw.data(), raw.size());
  Chunk(png, "IDAT", z.data(), z.size());
  Chunk(png, "IEND", nullptr, 0);
  return png;
}
