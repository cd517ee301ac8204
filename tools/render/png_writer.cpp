/*
 * Packs 32-bit pixels into RGB bytes and has libpng compress them into memory. The same write runs
 * twice: without a buffer it only yields the size, then it fills a vector of that size.
 */
#include "png_writer.h"

#include <png.h>

#include <cstddef>

std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height,
                                    std::string& error) {
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    error = "no pixels to encode";
    return {};
  }
  // Widened before multiplying, so the pixel count is not computed in int.
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t count = w * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgb(count * 3);
  // The top byte is dropped: 0x00112233 becomes 11 22 33.
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  // The simplified interface reports errors through the image instead of a long jump, which would
  // skip the destructors here.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A positive stride means the first row in memory is the top one.
  const png_int_32 stride = static_cast<png_int_32>(w * 3);
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), stride, nullptr) == 0) {
    error = std::string("libpng: ") + image.message;
    return {};
  }
  std::vector<std::uint8_t> file(size);
  if (png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), stride, nullptr) == 0) {
    error = std::string("libpng: ") + image.message;
    png_image_free(&image);
    return {};
  }
  // The second call stores the number of bytes it wrote in size.
  file.resize(size);
  return file;
}
