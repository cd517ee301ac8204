/*
 * Checks the rules behind the drawing layer's handles: what raises and lowers the live object
 * count, when a selection or deletion is refused, and what a DC remembers between calls. Tests
 * that watch the count compare it with a value read before they create anything, since it is not
 * tied to one DC or test. An object selected into a DC cannot be deleted, so the usual order is to
 * select, keep the returned old object, put it back and then delete. The bitmap tests build 8-bit
 * images byte by byte, load them and read colours back through a DC.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "gdi/screen.h"
#include "resources/embedded.h"

namespace {

using gditest::Canvas;
using gditest::MakeDib;
using gditest::Px;

TEST(Objects, LiveCountFollowsCreationAndDeletion) {
  const int base = gdi::LiveObjectCount();
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 3, gdi::Rgb(1, 2, 3));
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(1, 2, 3));
  gdi::Obj font = gdi::CreateFont(12, 10, 0, 0, gdi::FwMedium, false, false, false,
                                  gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                  gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
  const gdi::PaletteEntry entry{1, 2, 3, 0};
  gdi::Obj palette = gdi::CreatePalette(&entry, 1);
  gdi::Dc dc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj bitmap = gdi::CreateCompatibleBitmap(dc, 4, 4);
  gdi::Dc info = gdi::CreateDisplayIC();
  // Five objects and two DCs make seven. The bitmap that a memory DC starts with adds nothing of
  // its own to the count.
  EXPECT_EQ(gdi::LiveObjectCount(), base + 7);
  // Stock objects are never counted and deleting them is harmless.
  gdi::Obj stock = gdi::GetStockObject(gdi::NullPen);
  EXPECT_TRUE(gdi::DeleteObject(stock));
  EXPECT_EQ(gdi::LiveObjectCount(), base + 7);
  for (gdi::Obj o : {pen, brush, font, palette, bitmap}) EXPECT_TRUE(gdi::DeleteObject(o));
  EXPECT_TRUE(gdi::DeleteDC(dc));
  EXPECT_TRUE(gdi::DeleteDC(info));
  EXPECT_EQ(gdi::LiveObjectCount(), base);
  // A second deletion of the same handle fails instead of corrupting anything.
  EXPECT_FALSE(gdi::DeleteObject(pen));
  EXPECT_FALSE(gdi::DeleteDC(dc));
  EXPECT_FALSE(gdi::DeleteObject(nullptr));
}

TEST(Objects, SelectReturnsThePreviousObjectOfItsKind) {
  Canvas canvas(2, 2);
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, 0);
  gdi::Obj brush = gdi::CreateSolidBrush(0);
  gdi::Obj defaultPen = gdi::SelectObject(canvas.dc(), pen);
  ASSERT_NE(defaultPen, nullptr);
  gdi::Obj defaultBrush = gdi::SelectObject(canvas.dc(), brush);
  ASSERT_NE(defaultBrush, nullptr);
  // Each selection hands back what it displaced. Swapping in the stock pen frees the created pen
  // from the DC, which is what lets it be deleted further down.
  EXPECT_EQ(gdi::SelectObject(canvas.dc(), gdi::GetStockObject(gdi::NullPen)), pen);
  EXPECT_EQ(gdi::SelectObject(canvas.dc(), defaultPen), gdi::GetStockObject(gdi::NullPen));
  // The brush is still the one returned here although pens were swapped in between, so each kind
  // of object has its own place in the DC.
  EXPECT_EQ(gdi::SelectObject(canvas.dc(), defaultBrush), brush);
  EXPECT_TRUE(gdi::DeleteObject(pen));
  EXPECT_TRUE(gdi::DeleteObject(brush));
  // Null is the failure result for a null object as well as for a null DC.
  EXPECT_EQ(gdi::SelectObject(canvas.dc(), nullptr), nullptr);
  EXPECT_EQ(gdi::SelectObject(nullptr, gdi::GetStockObject(gdi::BlackBrush)), nullptr);
}

TEST(Objects, DeleteFailsWhileSelectedInAnyDc) {
  gdi::Dc a = gdi::CreateCompatibleDC(nullptr);
  gdi::Dc b = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 2, 0);
  gdi::Obj oldA = gdi::SelectObject(a, pen);
  gdi::Obj oldB = gdi::SelectObject(b, pen);
  EXPECT_FALSE(gdi::DeleteObject(pen));
  gdi::SelectObject(a, oldA);
  // One DC letting go is not enough: the pen stays locked until the last DC holding it has
  // selected something else.
  EXPECT_FALSE(gdi::DeleteObject(pen));  // still in b
  gdi::SelectObject(b, oldB);
  EXPECT_TRUE(gdi::DeleteObject(pen));

  // Deleting a DC releases what it had selected, so the objects can be deleted afterwards: the
  // release order of the sheets (surface, then its bitmap).
  gdi::Obj bitmap = gdi::CreateCompatibleBitmap(a, 2, 2);
  // The displaced bitmap is not kept because nothing is put back here; the DC is deleted with this
  // bitmap still in it.
  gdi::SelectObject(a, bitmap);
  EXPECT_FALSE(gdi::DeleteObject(bitmap));
  EXPECT_TRUE(gdi::DeleteDC(a));
  EXPECT_TRUE(gdi::DeleteObject(bitmap));

  const gdi::PaletteEntry entry{1, 2, 3, 0};
  gdi::Obj palette = gdi::CreatePalette(&entry, 1);
  gdi::Obj oldPalette = gdi::SelectPalette(b, palette, false);
  ASSERT_NE(oldPalette, nullptr);
  EXPECT_FALSE(gdi::DeleteObject(palette));
  EXPECT_EQ(gdi::SelectPalette(b, oldPalette, false), palette);
  EXPECT_TRUE(gdi::DeleteObject(palette));
  EXPECT_TRUE(gdi::DeleteDC(b));
}

TEST(Objects, ABitmapGoesIntoOneMemoryDcAtATime) {
  gdi::Dc a = gdi::CreateCompatibleDC(nullptr);
  gdi::Dc b = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj bitmap = gdi::CreateCompatibleBitmap(a, 2, 2);
  gdi::Obj first = gdi::SelectObject(a, bitmap);
  ASSERT_NE(first, nullptr);
  // The refused selection leaves no hold on the bitmap: it can be deleted below after being taken
  // out of the first DC alone.
  EXPECT_EQ(gdi::SelectObject(b, bitmap), nullptr);
  // Palettes are selected with SelectPalette only.
  const gdi::PaletteEntry entry{1, 2, 3, 0};
  gdi::Obj palette = gdi::CreatePalette(&entry, 1);
  EXPECT_EQ(gdi::SelectObject(a, palette), nullptr);
  gdi::SelectObject(a, first);
  for (gdi::Obj o : {bitmap, palette}) EXPECT_TRUE(gdi::DeleteObject(o));
  gdi::DeleteDC(a);
  gdi::DeleteDC(b);
}

TEST(Objects, MemoryDcStartsWithAOneByOneBitmap) {
  gdi::Dc dc = gdi::CreateCompatibleDC(nullptr);
  int w = 0, h = 0;
  EXPECT_NE(gdi::SurfacePixels(dc, &w, &h), nullptr);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  gdi::Obj bitmap = gdi::CreateCompatibleBitmap(dc, 5, 3);
  gdi::Obj original = gdi::SelectObject(dc, bitmap);
  gdi::SurfacePixels(dc, &w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(gdi::SelectObject(dc, original), bitmap);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  EXPECT_EQ(gdi::CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
  EXPECT_EQ(gdi::CreateCompatibleBitmap(nullptr, -3, 5), nullptr);
  // Each side fits an int, but the product is 2^40 pixels, so the size has to be checked without
  // overflowing.
  EXPECT_EQ(gdi::CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20), nullptr);
}

TEST(Screen, WindowDcsDrawOnTheScreenAndReadBack) {
  const int base = gdi::LiveObjectCount();
  gdi::Window screen = gdi::CreateScreen(6, 4);
  ASSERT_NE(screen, nullptr);
  gdi::Dc dc = gdi::GetDC(screen);
  // Right and bottom are exclusive: this covers x 1 to 2 on row 1 only, which is why pixel (3, 1)
  // is expected to stay 0 below.
  const gdi::Rect r{1, 1, 3, 2};
  gdi::FillRect(dc, &r, gdi::GetStockObject(gdi::GrayBrush));
  // A bitmap cannot be selected into a window's DC.
  gdi::Obj bitmap = gdi::CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_EQ(gdi::SelectObject(dc, bitmap), nullptr);
  gdi::DeleteObject(bitmap);
  EXPECT_EQ(gdi::ReleaseDC(screen, dc), 1);

  // A back buffer copied to the screen through the paint DC.
  gdi::Dc window = gdi::GetDC(screen);
  gdi::Dc back = gdi::CreateCompatibleDC(window);
  gdi::Obj backBitmap = gdi::CreateCompatibleBitmap(window, 6, 4);
  gdi::Obj old = gdi::SelectObject(back, backBitmap);
  // The memory DC and its bitmap outlive the window DC they were made from, so drawing into the
  // back buffer goes on after this release.
  gdi::ReleaseDC(screen, window);
  const gdi::Rect r2{4, 2, 6, 4};
  // Stock object 0 is the white brush, hence the 255s expected in the copied corner.
  gdi::FillRect(back, &r2, gdi::GetStockObject(0));
  gdi::Dc paint = gdi::BeginPaint(screen);
  gdi::BitBlt(paint, 4, 2, 2, 2, back, 4, 2, gdi::SrcCopy);
  gdi::EndPaint(screen);

  // Six by four pixels, stored by rows from the top: (x, y) is at y * 6 + x, so 3 * 6 + 5 = 23 is
  // the bottom right one.
  std::vector<std::uint32_t> pixels(24);
  gdi::ReadScreen(screen, pixels.data());
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels[1 * 6 + 1], Px(128, 128, 128));
  EXPECT_EQ(pixels[1 * 6 + 2], Px(128, 128, 128));
  EXPECT_EQ(pixels[1 * 6 + 3], 0u);
  EXPECT_EQ(pixels[3 * 6 + 5], Px(255, 255, 255));
  EXPECT_EQ(gdi::ScreenPixels(screen)[3 * 6 + 5], Px(255, 255, 255));
  gdi::SelectObject(back, old);
  gdi::DeleteObject(backBitmap);
  gdi::DeleteDC(back);
  // The screen still exists here, yet the count is back to the value read before it was created: a
  // window is not counted, only DCs and objects are.
  EXPECT_EQ(gdi::LiveObjectCount(), base);
  // A DC left unreleased goes with its window.
  gdi::GetDC(screen);
  gdi::DestroyScreen(screen);
  EXPECT_EQ(gdi::LiveObjectCount(), base);
}

TEST(DeviceCaps, BitsPerPixelIsTheConfiguredDisplayDepth) {
  gdi::Dc info = gdi::CreateDisplayIC();
  EXPECT_EQ(gdi::GetDeviceCaps(info, gdi::BitsPixel), 32);
  // The depth is a global setting read at each query, so the context created earlier reports the
  // new value. It has to go back to 32 before the test ends, or later tests would see 8.
  gdi::SetDisplayBitsPerPixel(8);
  EXPECT_EQ(gdi::GetDeviceCaps(info, gdi::BitsPixel), 8);
  gdi::SetDisplayBitsPerPixel(32);
  EXPECT_EQ(gdi::GetDeviceCaps(info, gdi::BitsPixel), 32);
  EXPECT_EQ(gdi::GetDeviceCaps(nullptr, gdi::BitsPixel), 0);
  // An information context has nothing to draw on.
  const gdi::Rect r{0, 0, 2, 2};
  // The fill still reports success, although it has no pixels to change.
  EXPECT_EQ(gdi::FillRect(info, &r, gdi::GetStockObject(gdi::GrayBrush)), 1);
  gdi::DeleteDC(info);
}

TEST(TextState, TransparentModeStaysUntilChanged) {
  Canvas canvas(2, 2);
  // 2 is the opaque mode, which a new DC starts in. Setting a mode returns the previous one, and 0
  // means the call was refused and the mode kept.
  EXPECT_EQ(gdi::BkMode(canvas.dc()), 2);
  EXPECT_EQ(gdi::SetBkMode(canvas.dc(), gdi::Transparent), 2);
  gdi::Obj font = gdi::CreateFont(8, 6, 0, 0, gdi::FwMedium, false, false, false,
                                  gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                  gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
  gdi::Obj old = gdi::SelectObject(canvas.dc(), font);
  gdi::TextOut(canvas.dc(), 0, 0, "1", 1);
  gdi::SelectObject(canvas.dc(), old);
  gdi::DeleteObject(font);
  EXPECT_EQ(gdi::BkMode(canvas.dc()), gdi::Transparent);
  EXPECT_EQ(gdi::SetBkMode(canvas.dc(), 7), 0);  // not a mode
  EXPECT_EQ(gdi::BkMode(canvas.dc()), gdi::Transparent);
  EXPECT_EQ(gdi::SetTextColor(canvas.dc(), gdi::Rgb(1, 2, 3)), gdi::Rgb(0, 0, 0));
  EXPECT_EQ(gdi::SetTextColor(canvas.dc(), 0), gdi::Rgb(1, 2, 3));
}

// A 3 by 2 image whose pixel (x, y) has index 10 * y + x and whose table entry i is (i, 255 - i,
// 7). A colour therefore tells which pixel was read: (1, 1) has index 11 and must come out as (11,
// 244, 7).
std::vector<std::uint8_t> Sample() {
  return MakeDib(
      3, 2, [](int i) { return Px(i, 255 - i, 7); },
      [](int x, int y) { return static_cast<std::uint8_t>(10 * y + x); });
}

// Writes a 32-bit value lowest byte first, as bitmap headers store it. The caller must leave four
// bytes of room at the offset.
void Put32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(SheetBitmap, ReadsBottomUpEightBitRowsThroughTheTable) {
  auto dib = Sample();
  gditest::Sheet sheet(dib);
  ASSERT_NE(sheet.bitmap(), nullptr);
  EXPECT_EQ(gdi::GetPixelRgb(sheet.dc(), 0, 0), Px(0, 255, 7));
  EXPECT_EQ(gdi::GetPixelRgb(sheet.dc(), 2, 0), Px(2, 253, 7));
  EXPECT_EQ(gdi::GetPixelRgb(sheet.dc(), 1, 1), Px(11, 244, 7));
  // Top-down rows (negative height) are read in their own order.
  Put32(dib, 8, static_cast<std::uint32_t>(-2));
  gditest::Sheet flipped(dib);
  // The stored bytes are unchanged and begin with the row 10, 11, 12. With a negative height that
  // first row is the top one, so index 11 moves from (1, 1) to (1, 0).
  EXPECT_EQ(gdi::GetPixelRgb(flipped.dc(), 1, 0), Px(11, 244, 7));
}

TEST(SheetBitmap, MalformedHeadersGiveNull) {
  struct Case {
    const char* name;
    std::size_t at;  // byte offset to overwrite, or size to cut to when width == 0
    std::uint32_t value;
    int width;  // 4 for a 32-bit field, 2 for a 16-bit one, 0 to truncate
  } cases[] = {
      {"header size too small", 0, 12, 4},
      {"header size past the end", 0, 100000, 4},
      {"zero width", 4, 0, 4},
      {"negative width", 4, 0xFFFFFFFF, 4},
      {"zero height", 8, 0, 4},
      {"most negative height", 8, 0x80000000, 4},
      {"huge width", 4, 0x7FFFFFFF, 4},
      {"two planes", 12, 2, 2},
      {"24 bits", 14, 24, 2},
      {"run-length compressed", 16, 1, 4},
      {"too many colours", 32, 257, 4},
      {"rows cut short", 40 + 1024 + 4, 0, 0},
      {"colour table cut short", 40 + 600, 0, 0},
      {"header cut short", 20, 0, 0},
  };
  // Every case starts from a fresh valid image and spoils one thing, so a rejection can be put
  // down to that alone. The sample's rows are padded from 3 to 4 bytes, so the pixels need 8 bytes
  // after the 40-byte header and 1024-byte table; the first cut leaves 4, one row short.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dib = Sample();
    if (c.width == 0) {
      dib.resize(c.at);
    } else if (c.width == 4) {
      Put32(dib, c.at, c.value);
    } else {
      // Only two bytes are written because the plane count at 12 and the bit depth at 14 are
      // neighbours: a 32-bit write at 12 would also zero the depth and hide which check rejected
      // the image.
      dib[c.at] = static_cast<std::uint8_t>(c.value);
      dib[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
    }
    const int base = gdi::LiveObjectCount();
    EXPECT_EQ(gdi::LoadDibBitmap(dib.data(), dib.size()), nullptr);
    // A rejected image must not leave a half-made bitmap in the count.
    EXPECT_EQ(gdi::LiveObjectCount(), base);
  }
  EXPECT_EQ(gdi::LoadDibBitmap(nullptr, 100), nullptr);
}

TEST(SheetBitmap, FewerColoursThanTwoHundredFiftySixAreAccepted) {
  // Colour-table length given by the header: the rows follow the shorter table.
  std::vector<std::uint8_t> dib(40 + 2 * 4 + 4, 0);
  // Header of 40 bytes, 2 pixels wide, 1 high, one plane, 8 bits, 2 colours. The table ends at 40
  // + 2 * 4 = 48, where the row starts; a loader assuming 256 entries would look for it at 1064,
  // far beyond these 52 bytes.
  Put32(dib, 0, 40);
  Put32(dib, 4, 2);
  Put32(dib, 8, 1);
  dib[12] = 1;
  dib[14] = 8;
  Put32(dib, 32, 2);
  // Table entries are stored blue, green, red, unused, so red is the third byte of the entry.
  dib[40 + 4 + 2] = 200;  // entry 1 red
  dib[48] = 0;
  dib[49] = 1;
  gdi::Obj bitmap = gdi::LoadDibBitmap(dib.data(), dib.size());
  ASSERT_NE(bitmap, nullptr);
  gdi::Dc dc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj old = gdi::SelectObject(dc, bitmap);
  EXPECT_EQ(gdi::GetPixelRgb(dc, 0, 0), 0u);
  EXPECT_EQ(gdi::GetPixelRgb(dc, 1, 0), Px(200, 0, 0));
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
}

TEST(SheetBitmap, EmbeddedSheetsLoadAtTheirOwnSize) {
  std::size_t size = 0;
  const std::uint8_t* data = gdi::FindBitmapResource(117, &size);
  if (!data) GTEST_SKIP() << "no embedded sheet 117 in this build";
  EXPECT_GT(size, 40u + 1024u);
  gdi::Obj bitmap = gdi::LoadSheetBitmap(117);
  ASSERT_NE(bitmap, nullptr);
  gdi::Dc dc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj old = gdi::SelectObject(dc, bitmap);
  // 0xFFFFFFFF is the answer for a position outside the bitmap. Column 1343 is inside and 1344 is
  // not, which pins the width at 1344; row 143 being inside shows a height of at least 144.
  EXPECT_NE(gdi::GetPixelRgb(dc, 1343, 143), 0xFFFFFFFFu);
  EXPECT_EQ(gdi::GetPixelRgb(dc, 1344, 0), 0xFFFFFFFFu);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  EXPECT_EQ(gdi::FindBitmapResource(99999, &size), nullptr);
  // The size was above zero after the first lookup, so this shows that a failed lookup resets it.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(gdi::LoadSheetBitmap(99999), nullptr);
}

}  // namespace
