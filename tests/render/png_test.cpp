// The renderer's PNG files, read back with libpng's own reader.
#include "png_writer.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/screen.h"
#include "render/run.h"

namespace {

// ok turns true at the very end of Decode. Until then message holds libpng's reason for a failure,
// and the other fields may be partly filled.
struct Decoded {
  bool ok = false;
  std::string message;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
};

Decoded Decode(const std::vector<std::uint8_t>& file) {
  Decoded d;
  png_image image{};
  // libpng rejects the structure unless the version is set and the remaining fields start as zero.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    d.message = image.message;
    return d;
  }
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  // Must be read before format is overwritten below, since at this point it still describes the
  // file itself.
  d.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGB;
  // The size macro depends on the format chosen above: three bytes for each pixel.
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which the loop below relies on. This call also
  // releases the reader's memory, whether it succeeds or fails.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    d.message = image.message;
    return d;
  }
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    d.pixels.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 |
                       static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  d.ok = true;
  return d;
}

// Encodes, decodes with libpng and compares the colours. The ASSERT checks leave just this helper,
// so a caller would continue after a failure.
void ExpectRoundTrip(const std::vector<std::uint32_t>& pixels, int w, int h) {
  std::string error;
  const std::vector<std::uint8_t> file = EncodePng(pixels.data(), w, h, error);
  ASSERT_FALSE(file.empty()) << error;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Checked before memcmp, which reads eight bytes.
  ASSERT_GT(file.size(), 8u);
  EXPECT_EQ(std::memcmp(file.data(), signature, 8), 0);
  const Decoded d = Decode(file);
  ASSERT_TRUE(d.ok) << d.message;
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_FALSE(d.hasAlpha) << "frames are opaque: no alpha channel";
  ASSERT_EQ(d.pixels.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The high byte is masked off because the decoded pixels have none. The first difference ends
    // the loop, so a broken picture does not print a line for each pixel.
    ASSERT_EQ(d.pixels[i], pixels[i] & 0xFFFFFFu) << "pixel " << i % w << "," << i / w;
  }
}

struct Picture {
  const char* name;
  int width;
  int height;
};

class PngRoundTrip : public ::testing::TestWithParam<Picture> {};

// Noise defeats every filter and match; one pixel and odd widths exercise the row ends. The high
// byte is set on purpose: it is not part of the colour and must not leak into the file.
TEST_P(PngRoundTrip, NoisePixelsComeBackExactly) {
  const Picture p = GetParam();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(p.width) * p.height);
  std::uint32_t s = 12345;
  for (std::uint32_t& v : pixels) {
    // Unsigned arithmetic wraps at 32 bits, and the fixed start value gives the same noise in each
    // run.
    s = s * 214013u + 2531011u;
    v = s ^ (s << 7);
  }
  ExpectRoundTrip(pixels, p.width, p.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(Picture{"OnePixel", 1, 1}, Picture{"OneRow", 333, 1},
                                           Picture{"OneColumn", 1, 77}, Picture{"Odd", 37, 23},
                                           Picture{"Playfield", 400, 600}),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                           // The name becomes part of the test's name, where googletest does not
                           // accept spaces.
                           return std::string(info.param.name);
                         });

TEST(Png, AGameFrameComesBackExactly) {
  Script script;
  script.width = 640;
  script.height = 480;
  script.frames = 120;
  gdi::Window screen = gdi::CreateScreen(script.width, script.height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(script.width) * script.height);
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    // The buffer is filled at the one frame whose number equals script.frames, while the screen
    // still exists.
    if (frame == script.frames) gdi::ReadScreen(screen, pixels.data());
    return true;
  });
  gdi::DestroyScreen(screen);
  std::size_t lit = 0;
  for (std::uint32_t v : pixels) lit += v != 0;
  // Had that frame not been reached, the buffer would still be all zeros and the round trip would
  // prove little.
  ASSERT_GT(lit, 1000u) << "the frame should show the game";
  ExpectRoundTrip(pixels, script.width, script.height);
}

TEST(Png, ABlackFrameIsSmall) {
  const std::vector<std::uint32_t> black(1024 * 768, 0);
  std::string error;
  const std::vector<std::uint8_t> file = EncodePng(black.data(), 1024, 768, error);
  ASSERT_FALSE(file.empty()) << error;
  // The raw colours take 1024 * 768 * 3 = 2359296 bytes. The file must stay below a two-hundredth
  // of that, 11796 bytes.
  EXPECT_LT(file.size(), black.size() * 3 / 200);
}

TEST(Png, NothingToEncodeIsAnError) {
  // Gives EncodePng a valid pointer, so the size is the one thing wrong with each call.
  const std::uint32_t one = 0;
  for (const Picture& p : {Picture{"no width", 0, 5}, Picture{"no height", 5, 0},
                           Picture{"negative", -1, 1}}) {
    std::string error;
    EXPECT_TRUE(EncodePng(&one, p.width, p.height, error).empty()) << p.name;
    // A failure has two signs that must come together: an empty result and a filled error text.
    EXPECT_FALSE(error.empty()) << p.name;
  }
}

}  // namespace
