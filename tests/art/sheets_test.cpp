// The artwork's rules, checked on the sheets as the program embeds them: the shared colour table
// with its fixed entries, masks that match their pictures, glows that fade to black before their
// region's edge, and pictures that stay inside their regions.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/embedded.h"

namespace {

enum class Kind {
  Masked,  // picture at (x, y), mask derived from it at (mx, my)
  Box,     // picture with an all-black mask: it sits on a black box
  Light,   // OR-drawn light: black on the region's outer ring
  Opaque,  // copied as it is
};

struct Region {
  Kind kind;
  int x, y, w, h;
  int mx = 0, my = 0;
  bool openTop = false, openBottom = false;  // edges that continue into the next block drawn
};

struct SheetLayout {
  int id, width, height;
  std::vector<Region> regions;
};

std::vector<SheetLayout> Layouts() {
  std::vector<SheetLayout> s;
  SheetLayout angel{117, 1344, 144, {}};
  for (int k = 0; k < 14; ++k) angel.regions.push_back({Kind::Masked, 96 * k, 0, 96, 72, 96 * k, 72});
  s.push_back(angel);
  s.push_back({118, 64, 64, {{Kind::Light, 0, 0, 64, 64}}});
  s.push_back({119, 132, 32, {{Kind::Opaque, 0, 0, 132, 32}}});
  s.push_back({120, 2, 80, {{Kind::Opaque, 0, 0, 2, 80}}});
  s.push_back({121, 100, 140, {{Kind::Masked, 0, 0, 50, 140, 50, 0}}});
  // Mask from x 61, one column narrower than the 60-wide picture: column 59 must stay black.
  s.push_back({122, 120, 160, {{Kind::Masked, 0, 0, 59, 160, 61, 0}}});
  s.push_back({123, 120, 180,
               {{Kind::Masked, 0, 0, 60, 60, 60, 0, false, true},
                {Kind::Masked, 0, 60, 60, 60, 60, 60, true, false},
                {Kind::Masked, 0, 120, 60, 60, 60, 120, true, false}}});
  SheetLayout sparks{124, 168, 48, {}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 7; ++k) sparks.regions.push_back({Kind::Light, 24 * k, 24 * r, 24, 24});
  s.push_back(sparks);
  SheetLayout burst{125, 64, 96, {{Kind::Light, 0, 0, 64, 64}}};
  for (int k = 0; k < 4; ++k) burst.regions.push_back({Kind::Light, 16 * k, 64, 16, 16});
  for (int k = 0; k < 4; ++k) burst.regions.push_back({Kind::Light, 8 * k, 80, 8, 8});
  burst.regions.push_back({Kind::Light, 32, 80, 16, 16});
  burst.regions.push_back({Kind::Light, 48, 80, 16, 16});
  s.push_back(burst);
  s.push_back({127, 152, 38,
               {{Kind::Light, 0, 0, 38, 38},
                {Kind::Light, 38, 0, 38, 38},
                {Kind::Light, 76, 0, 38, 38},
                {Kind::Light, 114, 0, 16, 38},
                {Kind::Light, 130, 0, 16, 38}}});
  s.push_back({128, 210, 160,
               {{Kind::Light, 0, 0, 90, 160},
                {Kind::Masked, 90, 33, 30, 109, 150, 33},
                {Kind::Masked, 120, 33, 30, 109, 180, 33}}});
  s.push_back({131, 72, 150, {{Kind::Light, 0, 0, 72, 150}}});
  s.push_back({133, 72, 150, {{Kind::Light, 0, 0, 72, 150}}});
  SheetLayout spheres{134, 180, 120, {}};
  for (int k = 0; k < 3; ++k) spheres.regions.push_back({Kind::Masked, 60 * k, 0, 60, 60, 60 * k, 60});
  s.push_back(spheres);
  s.push_back({135, 246, 179, {{Kind::Masked, 0, 0, 123, 179, 123, 0}}});
  s.push_back({138, 48, 32, {{Kind::Light, 0, 0, 48, 32}}});
  s.push_back({143, 64, 64, {{Kind::Light, 0, 0, 64, 64}}});
  s.push_back({144, 116, 76, {{Kind::Box, 0, 0, 58, 76, 58, 0}}});
  s.push_back({145, 128, 64, {{Kind::Light, 0, 0, 64, 64}, {Kind::Light, 64, 0, 64, 64}}});
  s.push_back({150, 64, 32, {{Kind::Opaque, 0, 0, 64, 32}}});
  return s;
}

std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Rgb {
  int r, g, b;
};

// A loaded sheet: its colour table and its pixels as palette indexes, row 0 at the top.
struct Sheet {
  int width = 0, height = 0;
  std::array<Rgb, 256> table{};
  std::vector<std::uint8_t> pixels;

  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Loads an embedded sheet, failing the test if it is not a bottom-up 8-bit BI_RGB bitmap of the
// given size with a full colour table.
void Load(int id, int width, int height, Sheet* out) {
  const EmbeddedResource* res = FindEmbeddedBitmap(id);
  ASSERT_NE(res, nullptr) << "bitmap " << id << " is not embedded";
  const unsigned char* d = res->data;
  ASSERT_GE(res->size, 40u + 1024u);
  ASSERT_EQ(Le32(d), 40u);
  ASSERT_EQ(static_cast<std::int32_t>(Le32(d + 4)), width);
  ASSERT_EQ(static_cast<std::int32_t>(Le32(d + 8)), height) << "bottom-up, exact height";
  ASSERT_EQ(d[14] | d[15] << 8, 8);
  ASSERT_EQ(Le32(d + 16), 0u) << "BI_RGB";
  const std::uint32_t used = Le32(d + 32);
  ASSERT_TRUE(used == 0 || used == 256);
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  ASSERT_GE(res->size, 40u + 1024u + stride * static_cast<std::size_t>(height));
  out->width = width;
  out->height = height;
  for (int e = 0; e < 256; ++e) {
    const unsigned char* q = d + 40 + 4 * e;
    out->table[e] = {q[2], q[1], q[0]};
  }
  out->pixels.resize(static_cast<std::size_t>(width) * height);
  const unsigned char* bits = d + 40 + 1024;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bits + stride * static_cast<std::size_t>(height - 1 - y);
    std::memcpy(&out->pixels[static_cast<std::size_t>(y) * width], row, width);
  }
}

class SheetArt : public ::testing::TestWithParam<SheetLayout> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load(GetParam().id, GetParam().width, GetParam().height, &sheet)); }
  Sheet sheet;
};

std::string Name(const ::testing::TestParamInfo<SheetLayout>& info) { return "Bitmap" + std::to_string(info.param.id); }

INSTANTIATE_TEST_SUITE_P(AllSheets, SheetArt, ::testing::ValuesIn(Layouts()), Name);

TEST_P(SheetArt, MasksAreDerivedFromTheirPictures) {
  for (const Region& r : GetParam().regions) {
    if (r.kind != Kind::Masked && r.kind != Kind::Box) continue;
    SCOPED_TRACE("picture at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ")");
    int sprite = 0;
    for (int y = 0; y < r.h; ++y) {
      for (int x = 0; x < r.w; ++x) {
        const int pic = sheet.At(r.x + x, r.y + y);
        const int mask = sheet.At(r.mx + x, r.my + y);
        sprite += pic != 0;
        const int want = r.kind == Kind::Box || pic != 0 ? 0 : 255;
        ASSERT_EQ(mask, want) << "mask at (" << r.mx + x << ", " << r.my + y << ") for picture index " << pic;
      }
    }
    EXPECT_GT(sprite, r.w * r.h / 20) << "the picture is (nearly) empty";
  }
}

TEST_P(SheetArt, PicturesKeepABlackMarginAndNothingLiesOutsideTheRegions) {
  std::vector<bool> used(sheet.pixels.size(), false);
  auto mark = [&](int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h && y < sheet.height; ++y)
      for (int x = x0; x < x0 + w && x < sheet.width; ++x) used[static_cast<std::size_t>(y) * sheet.width + x] = true;
  };
  for (const Region& r : GetParam().regions) {
    mark(r.x, r.y, r.w, r.h);
    if (r.kind == Kind::Masked || r.kind == Kind::Box) mark(r.mx, r.my, r.w, r.h);
    if (r.kind == Kind::Opaque) continue;
    SCOPED_TRACE("region at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ")");
    for (int x = 0; x < r.w; ++x) {
      if (!r.openTop) {
        EXPECT_EQ(sheet.At(r.x + x, r.y), 0) << "top edge, x " << r.x + x;
      }
      if (!r.openBottom) {
        EXPECT_EQ(sheet.At(r.x + x, r.y + r.h - 1), 0) << "bottom edge, x " << r.x + x;
      }
    }
    for (int y = 0; y < r.h; ++y) {
      EXPECT_EQ(sheet.At(r.x, r.y + y), 0) << "left edge, y " << r.y + y;
      EXPECT_EQ(sheet.At(r.x + r.w - 1, r.y + y), 0) << "right edge, y " << r.y + y;
    }
  }
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      if (!used[static_cast<std::size_t>(y) * sheet.width + x]) {
        ASSERT_EQ(sheet.At(x, y), 0) << "stray pixel at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(SheetPalette, OneTableWithTheFixedEntries) {
  Sheet first;
  ASSERT_NO_FATAL_FAILURE(Load(117, 1344, 144, &first));
  struct Fixed {
    int index, r, g, b;
  };
  const Fixed fixed[] = {{0, 0, 0, 0},         {47, 0, 74, 180},     {81, 98, 90, 98},     {96, 16, 140, 230},
                         {131, 41, 180, 246},  {141, 164, 156, 148}, {153, 107, 197, 231}, {177, 99, 246, 254},
                         {179, 239, 214, 91},  {183, 254, 222, 74},  {186, 140, 254, 255}, {187, 173, 238, 255},
                         {197, 254, 246, 165}, {255, 255, 255, 255}};
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(f.index);
    EXPECT_EQ(first.table[f.index].r, f.r);
    EXPECT_EQ(first.table[f.index].g, f.g);
    EXPECT_EQ(first.table[f.index].b, f.b);
  }
  // Only entry 0 may be pure black: the masks are derived from index 0, and a second black entry
  // would punch a hole through a sprite.
  for (int e = 1; e < 256; ++e) {
    const Rgb& c = first.table[e];
    EXPECT_NE(c.r | c.g | c.b, 0) << "entry " << e << " is black";
  }
  for (const SheetLayout& layout : Layouts()) {
    Sheet other;
    ASSERT_NO_FATAL_FAILURE(Load(layout.id, layout.width, layout.height, &other));
    for (int e = 0; e < 256; ++e) {
      ASSERT_EQ(std::memcmp(&other.table[e], &first.table[e], sizeof(Rgb)), 0) << "bitmap " << layout.id << " entry " << e;
    }
  }
}

// The blade is drawn mirrored with a 59-wide mask and a 60-wide picture, so its last picture
// column must stay background or it would be OR-ed over an unmasked column.
TEST(SheetArtDetails, BladeColumn59StaysBlack) {
  Sheet blade;
  ASSERT_NO_FATAL_FAILURE(Load(122, 120, 160, &blade));
  for (int y = 0; y < 160; ++y) ASSERT_EQ(blade.At(59, y), 0) << "y " << y;
}

// Each wing-beat frame is a different picture, and the side-turned half is not the front half.
TEST(SheetArtDetails, AngelFramesAllDiffer) {
  Sheet angel;
  ASSERT_NO_FATAL_FAILURE(Load(117, 1344, 144, &angel));
  auto same = [&](int a, int b) {
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 96; ++x)
        if (angel.At(96 * a + x, y) != angel.At(96 * b + x, y)) return false;
    return true;
  };
  for (int a = 0; a < 14; ++a) {
    for (int b = a + 1; b < 14; ++b) {
      EXPECT_FALSE(same(a, b)) << "frames " << a << " and " << b;
    }
  }
}

// The speech cloud carries black text over its left half: drawn at about 1.1 times its size, the
// letters cover source x 2..24 and y 11..24. Their inked core must land on solid bright light, or
// the letters would float on a hole.
TEST(SheetArtDetails, CloudIsSolidUnderItsText) {
  Sheet cloud;
  ASSERT_NO_FATAL_FAILURE(Load(138, 48, 32, &cloud));
  for (int y = 12; y <= 24; ++y) {
    for (int x = 4; x <= 24; ++x) {
      const Rgb& c = cloud.table[cloud.At(x, y)];
      EXPECT_GE(c.r + c.g + c.b, 3 * 200) << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
