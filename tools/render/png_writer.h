// The renderer's frames as PNG files: 8-bit RGB through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels: width * height values 0x00RRGGBB, top row first. Returns the whole PNG file, or an empty
// vector with the reason in error.
std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height,
                                    std::string& error);
