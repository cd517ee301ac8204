// The copy from the game's screen to a window's image: layout, zoom, clipping, pixel layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixels/pixels.h"

namespace {

using pixels::Image;
using pixels::Layout;
using pixels::PixelFormat;

// A window-sized image of 4-byte pixels over a vector, every pixel first set to `fill`.
struct Canvas {
  // Owns the memory that `image.data` points into. A copied Canvas would still have its image
  // pointing at the first one's bytes, and so would a resized vector, so a Canvas is built in
  // place and its size stays fixed.
  std::vector<std::uint8_t> bytes;
  Image image;
  Canvas(int width, int height, PixelFormat format, int padding = 0) {
    image.width = width;
    image.height = height;
    image.format = format;
    // The stride counts bytes, not pixels: 7 pixels of 4 bytes with 8 bytes of padding give 36.
    image.stride = width * format.bytesPerPixel + padding;
    // Padding is filled too, so a stray write past a row's end shows up. A pixel nobody wrote
    // reads back as 0xABABABAB, or 0xABAB at two bytes.
    bytes.assign(static_cast<std::size_t>(image.stride) * height, 0xAB);
    image.data = bytes.data();
  }
  // Gives the raw pixel value in the machine's byte order, a 16-bit one widened with zeros. It
  // goes through memcpy because the buffer is plain bytes. The coordinates aren't checked, so they
  // must lie inside the image.
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = bytes.data() + y * image.stride + x * image.format.bytesPerPixel;
    if (image.format.bytesPerPixel == 2) {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
};

TEST(HackPixels, LayoutCentresTheZoomedGame) {
  struct Case {
    int width, height, zoom;
    Layout want;
  };
  // The wanted values are zoom, game width, game height, left, top. The game size is the window's
  // divided by the zoom, rounded down, and half the remainder, again rounded down, goes before the
  // game. For 1003 x 1205 at zoom 3 the game is 334 x 401, drawn as 1002 x 1203; 1 column over
  // gives left 0, 2 rows over give top 1.
  const Case cases[] = {
      {1024, 768, 1, {1, 1024, 768, 0, 0}},
      {3840, 2160, 3, {3, 1280, 720, 0, 0}},
      {1001, 1203, 2, {2, 500, 601, 0, 0}},
      {1003, 1205, 3, {3, 334, 401, 0, 1}},
      {5, 5, 2, {2, 2, 2, 0, 0}},
      {7, 7, 3, {3, 2, 2, 0, 0}},
      {160, 120, 1, {1, 160, 120, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " zoom " << c.zoom);
    const Layout l = pixels::LayoutFor(c.width, c.height, c.zoom);
    EXPECT_EQ(l.zoom, c.want.zoom);
    EXPECT_EQ(l.gameWidth, c.want.gameWidth);
    EXPECT_EQ(l.gameHeight, c.want.gameHeight);
    EXPECT_EQ(l.left, c.want.left);
    EXPECT_EQ(l.top, c.want.top);
  }
}

TEST(HackPixels, ZoomDrawsEachPixelAsABlock) {
  const std::uint32_t game[] = {0x112233, 0x445566, 0x778899,
                                0xAABBCC, 0xDDEEFF, 0x010203};
  // A 7 x 5 window at zoom 2: a 3 x 2 game, centred with one column and one row left over.
  const Layout l = pixels::LayoutFor(7, 5, 2);
  ASSERT_EQ(l.gameWidth, 3);
  ASSERT_EQ(l.gameHeight, 2);
  Canvas c(7, 5, PixelFormat{}, 8);
  pixels::ClearImage(c.image);
  // The area goes in as game pixels, but the returned rectangle is in window pixels: 3 x 2 at zoom
  // 2 comes back as 6 x 4.
  const gdi::Rect r = pixels::CopyScaled(game, l, {0, 0, 3, 2}, c.image);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 4);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      // Halving the window position finds the game pixel: window 5,3 is column 2 of row 1, so
      // game[1 * 3 + 2]. The leftover column 6 and row 4 keep the zero that ClearImage put there.
      const std::uint32_t want = x < 6 && y < 4 ? game[(y / 2) * 3 + x / 2] : 0;
      EXPECT_EQ(c.At(x, y), want);
    }
  }
  // The row padding is never written.
  EXPECT_EQ(c.bytes[7 * 4], 0xAB);
}

// Game column or row of window column or row w (from the layout's corner) at one and a half.
int FromHalf(int w) { return w / 3 * 2 + (w % 3 == 2 ? 1 : 0); }

TEST(HackPixels, OneAndAHalfShowsEachBlockOfTwoAsThree) {
  // 1920 x 1080 gives an even 1280 x 720 game, centred exactly.
  const Layout big = pixels::OneAndAHalfLayout(1920, 1080);
  EXPECT_EQ(big.gameWidth, 1280);
  EXPECT_EQ(big.gameHeight, 720);
  EXPECT_EQ(big.left, 0);
  EXPECT_EQ(big.top, 0);
  EXPECT_TRUE(pixels::OneAndAHalfFits(1920, 1080));
  EXPECT_FALSE(pixels::OneAndAHalfFits(1366, 768));
  EXPECT_FALSE(pixels::SharesPixels(big, Image{nullptr, 1280, 720, 1280 * 4, PixelFormat{}}));

  // An 11 x 8 window: a 6 x 4 game (even), 9 x 6 on the window, one column and one row over.
  const Layout l = pixels::OneAndAHalfLayout(11, 8);
  // Two thirds of 11 is 7, taken down to the even 6, which covers 9 columns; the 2 left over are
  // split, so left is 1. Likewise 8 rows give 5, taken down to 4, which cover 6 rows and leave one
  // above.
  ASSERT_EQ(l.gameWidth, 6);
  ASSERT_EQ(l.gameHeight, 4);
  EXPECT_EQ(l.left, 1);
  EXPECT_EQ(l.top, 1);
  std::vector<std::uint32_t> game(6 * 4);
  // Each of the 24 pixels gets its own grey, so a wrong source pixel is caught at four bytes. In
  // 16 bits neighbouring greys merge (1 to 3 all become 0), which makes that pass the weaker check
  // of position.
  for (std::size_t i = 0; i < game.size(); ++i)
    game[i] = static_cast<std::uint32_t>(0x010101 * (i + 1));
  for (const PixelFormat& format : {PixelFormat{}, PixelFormat{2, 0xF800, 0x07E0, 0x001F}}) {
    SCOPED_TRACE(format.bytesPerPixel);
    Canvas c(11, 8, format);
    // An odd area is widened to whole blocks.
    const gdi::Rect r = pixels::CopyScaled(game.data(), l, {1, 1, 5, 3}, c.image);
    // The area 1,1 to 5,3 grows to 0,0 to 6,4, which is 9 x 6 window pixels; the layout's corner
    // at 1,1 then shifts it to 1,1 to 10,7.
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 7);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 11; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        const bool inside = x >= 1 && x < 10 && y >= 1 && y < 7;
        // Subtracting 1 takes off the layout's left and top. FromHalf then maps window columns 0,
        // 1, 2, 3 to game columns 0, 0, 1, 2: the first pixel of each pair is shown twice, the
        // second once.
        const std::uint32_t rgb = inside ? game[FromHalf(y - 1) * 6 + FromHalf(x - 1)] : 0;
        // Each channel keeps its top 5, 6 or 5 bits, moved down into its 565 place; the low bits
        // are dropped, not rounded.
        const std::uint32_t rgb565 =
            ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x1F);
        const std::uint32_t want = format.bytesPerPixel == 4 ? rgb : rgb565;
        // This canvas is not cleared first, so the border must still hold the fill value.
        EXPECT_EQ(c.At(x, y), inside ? want : (format.bytesPerPixel == 4 ? 0xABABABABu : 0xABABu));
      }
    }
  }
}

// Whatever the frames, the image after each changed copy is the image a whole copy gives, while
// stretches black in both frames are left alone.
TEST(HackPixels, ChangedCopyWritesWhatAWholeCopyWould) {
  struct Case {
    const char* name;
    Layout layout;
    bool inked;
  };
  const Case cases[] = {
      {"actual size, 16-bit", pixels::LayoutFor(100, 40, 1), true},
      {"twice", pixels::LayoutFor(200, 80, 2), true},
      {"one and a half", pixels::OneAndAHalfLayout(150, 60), true},
      {"one and a half, no ink record", pixels::OneAndAHalfLayout(150, 60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout& l = c.layout;
    const int w = l.gameWidth, h = l.gameHeight;
    // Only the actual-size case uses 16-bit pixels; the enlarged ones use the default format.
    const PixelFormat format =
        l.zoom == 1 && !l.oneAndAHalf ? PixelFormat{2, 0xF800, 0x07E0, 0x001F} : PixelFormat{};
    // All these layouts hold a 100 x 40 game, so the halves come out exact: 100 * 3 / 2 is 150.
    const int ww = l.oneAndAHalf ? w * 3 / 2 : w * l.zoom;
    const int wh = l.oneAndAHalf ? h * 3 / 2 : h * l.zoom;
    Canvas changed(ww, wh, format), whole(ww, wh, format);
    // Both images must start out alike, because the comparison below takes in every byte,
    // including those outside the copied area.
    pixels::ClearImage(changed.image);
    pixels::ClearImage(whole.image);
    std::vector<std::uint32_t> game(static_cast<std::size_t>(w) * h, 0);
    // An ink bit stands for 16 columns, so a 64-bit word covers 1024; the count rounds up, and 100
    // columns need one word.
    const int words = (w + 1023) / 1024;
    std::vector<std::uint64_t> ink(static_cast<std::size_t>(words) * h, 0);
    // Reads `ink` by reference, so the bits rewritten for each frame are seen without making a new
    // function.
    const pixels::InkRows inkRows = [&](int y) { return ink.data() + y * words; };
    // One object serves all frames of a case, since it has to relate each frame to the one before;
    // a new case, with its own layout and image, gets a new one.
    pixels::ChangedCopy copy;
    const gdi::Rect area{3, 5, w - 7, h - 2};  // odd edges, not on stretches
    std::uint32_t seed = 7;
    for (int frame = 0; frame < 6; ++frame) {
      SCOPED_TRACE(frame);
      // A few boxes of colour on black, elsewhere each frame; the ink record says where.
      std::fill(game.begin(), game.end(), 0);
      std::fill(ink.begin(), ink.end(), 0);
      for (int box = 0; box < 3; ++box) {
        // A fixed seed and unsigned wrap-around give the same boxes on every run, so a failing
        // frame can be repeated.
        seed = seed * 1103515245u + 12345u;
        const int bx = static_cast<int>(seed >> 8) % w, by = static_cast<int>(seed >> 20) % h;
        for (int y = by; y < std::min(h, by + 5); ++y) {
          for (int x = bx; x < std::min(w, bx + 9); ++x) {
            // The product is taken before the mask. The multiplier runs from 1 to 8, so a box is
            // never black and its ink bits always mark real colour.
            game[y * w + x] = 0x102030u * static_cast<std::uint32_t>(frame + box + 1) & 0xFFFFFF;
            // Column 37, for example, sets bit 2 of word 0, which stands for columns 32 to 47. The
            // bit is set even if only one of those columns has colour.
            ink[y * words + (x >> 10)] |= std::uint64_t{1} << ((x >> 4) & 63);
          }
        }
      }
      const pixels::InkRows none = nullptr;
      const gdi::Rect r = copy.Copy(game.data(), l, area, changed.image, c.inked ? inkRows : none);
      pixels::CopyScaled(game.data(), l, area, whole.image);
      // This also catches boxes left behind: where last frame's box is now black, the changed copy
      // has to blacken it again.
      EXPECT_EQ(changed.bytes, whole.bytes);
      EXPECT_LE(r.right, ww);
      EXPECT_LE(r.bottom, wh);
    }
    // Nothing drawn twice running: nothing to write.
    if (c.inked) {
      std::fill(game.begin(), game.end(), 0);
      std::fill(ink.begin(), ink.end(), 0);
      // The first call wipes the last frame's boxes, so its result isn't checked; only the second
      // has black both before and after.
      copy.Copy(game.data(), l, area, changed.image, inkRows);
      const gdi::Rect none = copy.Copy(game.data(), l, area, changed.image, inkRows);
      EXPECT_EQ(none.right - none.left, 0);
    }
  }
}

// Frames copied into images by turns, each image put on the window only where the ink of this
// frame or the last one lies: the window shows each frame as a whole copy would, although each
// image last held the frame some turns back.
TEST(HackPixels, ImagesByTurnsPutOnlyWhereTheInkWas) {
  const Layout layouts[] = {pixels::LayoutFor(200, 80, 2), pixels::OneAndAHalfLayout(150, 60)};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.zoom);
    const int w = l.gameWidth, h = l.gameHeight;
    const int ww = l.oneAndAHalf ? w * 3 / 2 : w * l.zoom;
    const int wh = l.oneAndAHalf ? h * 3 / 2 : h * l.zoom;
    constexpr int Images = 3;
    Canvas images[Images] = {{ww, wh, PixelFormat{}}, {ww, wh, PixelFormat{}}, {ww, wh, PixelFormat{}}};
    // Each image needs its own record, because it last held the frame three turns back: frame 5
    // goes into image 2, which still shows frame 2.
    pixels::ChangedCopy copies[Images];
    Canvas window(ww, wh, PixelFormat{}), whole(ww, wh, PixelFormat{});
    for (Canvas& c : images) pixels::ClearImage(c.image);
    pixels::ClearImage(window.image);
    pixels::ClearImage(whole.image);
    std::vector<std::uint32_t> game(static_cast<std::size_t>(w) * h, 0);
    // One word per row is enough here, as the game is 100 columns wide, well under 1024.
    std::vector<std::uint64_t> ink(static_cast<std::size_t>(h), 0);
    const pixels::InkRows inkRows = [&](int y) { return ink.data() + y; };
    const gdi::Rect area{1, 1, w - 1, h - 1};
    // Empty before the first frame, which matches the window, cleared to black.
    gdi::Rect lastInk{0, 0, 0, 0};
    std::uint32_t seed = 11;
    for (int frame = 0; frame < 12; ++frame) {
      SCOPED_TRACE(frame);
      // One box that moves, and one that shows on every third frame only, at the same place:
      // an image sees it every turn, the window every third frame.
      std::fill(game.begin(), game.end(), 0);
      std::fill(ink.begin(), ink.end(), 0);
      const auto box = [&](int bx, int by, std::uint32_t colour) {
        for (int y = by; y < std::min(h - 1, by + 6); ++y) {
          for (int x = bx; x < std::min(w - 1, bx + 10); ++x) {
            game[y * w + x] = colour;
            ink[y] |= std::uint64_t{1} << (x >> 4);
          }
        }
      };
      seed = seed * 1103515245u + 12345u;
      // The ranges keep the moving box whole and inside the area: its left runs from 2 to 89 and
      // its top from 2 to 33, so it ends by column 99 and row 39.
      box(2 + static_cast<int>(seed >> 8) % (w - 12), 2 + static_cast<int>(seed >> 20) % (h - 8),
          0x406080u + static_cast<std::uint32_t>(frame));
      if (frame % 3 == 0) box(w / 2, h / 2, 0xFF0000u);
      Canvas& image = images[frame % Images];
      // The returned rectangle is ignored: it concerns this image and its own older frame, not
      // what the window now lacks.
      copies[frame % Images].Copy(game.data(), l, area, image.image, inkRows);
      const gdi::Rect now = pixels::InkBounds(area, w, inkRows);
      // Last frame's ink must be included so that vanished boxes are erased. The red box of frame
      // 0 is gone in frame 1; its place lies in `lastInk`, so black from image 1 is put over it.
      const gdi::Rect put = pixels::ScaledArea(l, pixels::Union(now, lastInk), ww, wh);
      // Updated only after `put` has been worked out, or the previous frame's ink would be lost.
      lastInk = now;
      for (int y = put.top; y < put.bottom; ++y) {
        std::memcpy(window.bytes.data() + y * window.image.stride + put.left * 4,
                    image.bytes.data() + y * image.image.stride + put.left * 4,
                    static_cast<std::size_t>(put.right - put.left) * 4);
      }
      pixels::CopyScaled(game.data(), l, area, whole.image);
      EXPECT_EQ(window.bytes, whole.bytes);
    }
    // Black all over: no ink, nothing to put.
    std::fill(ink.begin(), ink.end(), 0);
    const gdi::Rect none = pixels::InkBounds(area, w, inkRows);
    EXPECT_EQ(none.right - none.left, 0);
  }
}

TEST(HackPixels, OnlyTheAreaIsCopiedAndItIsClipped) {
  std::vector<std::uint32_t> game(4 * 4);
  for (std::size_t i = 0; i < game.size(); ++i) game[i] = static_cast<std::uint32_t>(i + 1);
  const Layout l = pixels::LayoutFor(4, 4, 1);
  Canvas c(4, 4, PixelFormat{});
  // The right edge 9 lies beyond the 4-column game and is cut to 4, both in what is written and in
  // the rectangle returned.
  const gdi::Rect r = pixels::CopyScaled(game.data(), l, {2, 1, 9, 3}, c.image);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 4);
  EXPECT_EQ(r.bottom, 3);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 2 && y >= 1 && y < 3;
      EXPECT_EQ(c.At(x, y), inside ? game[y * 4 + x] : 0xABABABABu) << x << "," << y;
    }
  }
  // An area wholly outside the game must give zero width, not a negative one.
  const gdi::Rect none = pixels::CopyScaled(game.data(), l, {5, 5, 9, 9}, c.image);
  EXPECT_EQ(none.right - none.left, 0);
}

TEST(HackPixels, PlainCopyIsClippedToTheImage) {
  const std::uint32_t box[] = {1, 2, 3, 4};  // 2 x 2
  Canvas c(3, 3, PixelFormat{});
  // The 2 x 2 box is placed at 2,-1, so its top row and right column fall outside the 3 x 3 image.
  // Only its lower left pixel, value 3, lands, at 2,0.
  const gdi::Rect r = pixels::CopyPlain(box, 2, 2, 2, -1, c.image);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 1);
  EXPECT_EQ(c.At(2, 0), 3u);
  EXPECT_EQ(c.At(1, 0), 0xABABABABu);
}

TEST(HackPixels, OtherPixelLayouts) {
  struct Case {
    PixelFormat format;
    // `rgb` is a game pixel with red in the high byte of the three; `want` is the raw value read
    // back from the image.
    std::uint32_t rgb, want;
  };
  const PixelFormat rgb565{2, 0xF800, 0x07E0, 0x001F};
  const PixelFormat bgr888{4, 0x0000FF, 0x00FF00, 0xFF0000};
  const PixelFormat rgb30{4, 0x3FF00000, 0x000FFC00, 0x000003FF};
  const PixelFormat argb{4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
  // Narrower channels lose low bits: 0x80 becomes 16 in five bits and 32 in six, hence 0x8410.
  // Wider ones are filled with zeros below: red 0xFF in ten bits is 0x3FC, not 0x3FF.
  const Case cases[] = {
      {rgb565, 0xFFFFFF, 0xFFFF}, {rgb565, 0xFF0000, 0xF800}, {rgb565, 0x00FF00, 0x07E0},
      {rgb565, 0x0000FF, 0x001F}, {rgb565, 0x808080, 0x8410}, {rgb565, 0x000000, 0x0000},
      {bgr888, 0x112233, 0x332211}, {rgb30, 0xFF0080, 0x3FC00200},
      // An alpha channel is written opaque, black included.
      {argb, 0x112233, 0xFF112233}, {argb, 0x000000, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rgb << " into " << c.format.redMask);
    ASSERT_TRUE(pixels::Supported(c.format));
    // At zoom 1 pixel 1,1 is the last of four game pixels; at zoom 2 it is the far corner of the
    // block drawn from a single one.
    for (int zoom : {1, 2}) {
      Canvas canvas(2, 2, c.format);
      const Layout l = pixels::LayoutFor(2, 2, zoom);
      const std::vector<std::uint32_t> game(static_cast<std::size_t>(l.gameWidth) * l.gameHeight,
                                            c.rgb);
      pixels::CopyScaled(game.data(), l, {0, 0, l.gameWidth, l.gameHeight}, canvas.image);
      EXPECT_EQ(canvas.At(1, 1), c.want) << "zoom " << zoom;
    }
  }
}

TEST(HackPixels, TheScreenDrawsIntoTheImageOnlyWhenTheirPixelsAgree) {
  struct Case {
    const char* what;
    Layout layout;
    PixelFormat format;
    int padding;
    bool shared;
  };
  // The first row is the one accepted match; each later row changes its layout, its padding or its
  // format. Sharing means one buffer for both, so size, position, row length and pixel values must
  // all agree.
  const Case cases[] = {
      {"same size, no zoom, screen pixels", pixels::LayoutFor(64, 48, 1), PixelFormat{}, 0, true},
      {"zoomed", pixels::LayoutFor(64, 48, 2), PixelFormat{}, 0, false},
      {"rows padded", pixels::LayoutFor(64, 48, 1), PixelFormat{}, 8, false},
      {"16-bit", pixels::LayoutFor(64, 48, 1), PixelFormat{2, 0xF800, 0x07E0, 0x001F}, 0, false},
      {"channels swapped", pixels::LayoutFor(64, 48, 1), PixelFormat{4, 0xFF, 0xFF00, 0xFF0000}, 0,
       false},
      {"game smaller than the window", Layout{1, 63, 48, 0, 0}, PixelFormat{}, 0, false},
      {"game off the origin", Layout{1, 64, 48, 1, 0}, PixelFormat{}, 0, false},
      {"alpha to set", pixels::LayoutFor(64, 48, 1),
       PixelFormat{4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0, false},
  };
  for (const Case& c : cases) {
    Canvas canvas(64, 48, c.format, c.padding);
    EXPECT_EQ(pixels::SharesPixels(c.layout, canvas.image), c.shared) << c.what;
  }
  EXPECT_FALSE(pixels::SharesPixels(pixels::LayoutFor(64, 48, 1), Image{})) << "no image";
}

TEST(HackPixels, SupportedLayouts) {
  EXPECT_TRUE(pixels::Supported(PixelFormat{}));
  EXPECT_FALSE(pixels::Supported(PixelFormat{3, 0xFF0000, 0xFF00, 0xFF}));     // packed 24-bit
  EXPECT_FALSE(pixels::Supported(PixelFormat{1, 0xE0, 0x1C, 0x03}));           // 8-bit
  // The red mask reaches bit 23, but a two-byte pixel ends at bit 15.
  EXPECT_FALSE(pixels::Supported(PixelFormat{2, 0xFF0000, 0xFF00, 0xFF}));     // masks too wide
  EXPECT_FALSE(pixels::Supported(PixelFormat{4, 0xFF00FF, 0x00FF00, 0xFF}));   // overlap, gaps
  EXPECT_FALSE(pixels::Supported(PixelFormat{4, 0, 0xFF00, 0xFF}));            // a channel missing
  EXPECT_TRUE(pixels::Supported(PixelFormat{4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
  // The alpha mask takes in bit 23, which already belongs to red.
  EXPECT_FALSE(pixels::Supported(PixelFormat{4, 0xFF0000, 0xFF00, 0xFF, 0xFF800000}));  // overlap
}

TEST(HackPixels, ClearingLeavesOpaqueBlack) {
  const PixelFormat argb{4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
  for (const PixelFormat& format : {PixelFormat{}, argb}) {
    Canvas canvas(3, 2, format, 4);
    pixels::ClearImage(canvas.image);
    // A cleared pixel equals the alpha mask itself: all colour bits zero and all alpha bits set,
    // or plain 0 where the format has no alpha.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.At(x, y), format.alphaMask) << x << "," << y;
    // Three 4-byte pixels fill bytes 0 to 11, so byte 12 is the first of the four padding bytes.
    EXPECT_EQ(canvas.bytes[12], 0xAB) << "the row's padding is left alone";
  }
}

}  // namespace
