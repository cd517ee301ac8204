// A small, dependency-free PNG writer for the renderer's frames: 8-bit RGB, deflate with the
// fixed Huffman codes and a greedy single-probe matcher (frames are mostly black, so this is
// plenty), CRC-32 and Adler-32 computed here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// pixels: width * height values 0x00RRGGBB, top row first. Returns the whole PNG file.
std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height);

// The zlib stream (header, deflate data, Adler-32) of data. Exposed for tests.
std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size);

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);
