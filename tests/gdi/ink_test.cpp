// Surfaces that remember where they may hold ink skip black when they clear and copy. The same
// random drawing on surfaces that keep that record and on surfaces that do not must give the same
// pixels after every call, and a screen moved into memory of its own caller must keep showing the
// same picture. Each record word covers 1024 columns: the wide surfaces have two, and their
// drawing gathers about the columns where the words meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "gdi/software.h"

namespace {

// The surfaces' width, set by each test; the height is the same for all.
int W = 150;
constexpr int H = 60;
// The leftmost column the random drawing starts from.
int Lowest() { return W > 1024 ? 1024 - 160 : -30; }

// An 8-bit sheet, half of it black, as the sprite sheets and their masks are.
std::vector<std::uint8_t> SheetDib(int w, int h) {
  std::vector<std::uint8_t> dib(40 + 1024 + static_cast<std::size_t>((w + 3) & ~3) * h, 0);
  dib[0] = 40;
  dib[4] = static_cast<std::uint8_t>(w);
  dib[8] = static_cast<std::uint8_t>(h);
  dib[12] = 1;
  dib[14] = 8;
  for (int i = 1; i < 256; ++i) {
    dib[40 + 4 * i] = static_cast<std::uint8_t>(i * 5);
    dib[41 + 4 * i] = static_cast<std::uint8_t>(255 - i);
    dib[42 + 4 * i] = static_cast<std::uint8_t>(i | 0x80);
  }
  std::mt19937 random(7);
  for (std::size_t i = 40 + 1024; i < dib.size(); ++i)
    dib[i] = random() % 2 == 0 ? 0 : static_cast<std::uint8_t>(random() % 256);
  return dib;
}

// Two bitmaps, a screen and a sheet, all drawn through DCs.
struct World {
  gdi::Window screen;
  gdi::Dc dcs[4];  // back buffer, small bitmap, screen, sheet
  gdi::Obj bitmaps[3];
  gdi::Obj previous[3];
  gdi::Obj black = gdi::GetStockObject(gdi::BlackBrush);
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(200, 40, 90));
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 3, gdi::Rgb(10, 250, 30));

  explicit World(bool keepInk) {
    gdi::SetInkKept(keepInk);
    screen = gdi::CreateScreen(W, H);
    dcs[0] = gdi::CreateCompatibleDC(nullptr);
    dcs[1] = gdi::CreateCompatibleDC(nullptr);
    dcs[2] = gdi::GetDC(screen);
    dcs[3] = gdi::CreateCompatibleDC(nullptr);
    bitmaps[0] = gdi::CreateCompatibleBitmap(dcs[0], W, H);
    bitmaps[1] = gdi::CreateCompatibleBitmap(dcs[1], 70, 33);
    const std::vector<std::uint8_t> dib = SheetDib(90, 40);
    bitmaps[2] = gdi::LoadDibBitmap(dib.data(), dib.size());
    previous[0] = gdi::SelectObject(dcs[0], bitmaps[0]);
    previous[1] = gdi::SelectObject(dcs[1], bitmaps[1]);
    previous[2] = gdi::SelectObject(dcs[3], bitmaps[2]);
    gdi::SetInkKept(true);
  }
  ~World() {
    gdi::SelectObject(dcs[0], previous[0]);
    gdi::SelectObject(dcs[1], previous[1]);
    gdi::SelectObject(dcs[3], previous[2]);
    for (gdi::Obj b : bitmaps) gdi::DeleteObject(b);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(pen);
    gdi::DeleteDC(dcs[0]);
    gdi::DeleteDC(dcs[1]);
    gdi::DeleteDC(dcs[3]);
    gdi::ReleaseDC(screen, dcs[2]);
    gdi::DestroyScreen(screen);
  }

  std::vector<std::uint32_t> Pixels(int which) const {
    if (which == 2) {
      std::vector<std::uint32_t> out(static_cast<std::size_t>(W) * H);
      gdi::ReadScreen(screen, out.data());
      return out;
    }
    int w = 0, h = 0;
    const std::uint32_t* p = gdi::SurfacePixels(dcs[which], &w, &h);
    return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(w) * h);
  }
};

// One random drawing call, the same on every world it is given.
struct Step {
  int kind, target, source;
  int v[8];
  std::uint32_t rop;

  std::string Describe() const {
    std::ostringstream s;
    s << "kind " << kind << " target " << target << " source " << source << " rop " << rop << ":";
    for (int x : v) s << ' ' << x;
    return s.str();
  }

  void Apply(World& w) const {
    gdi::Dc dc = w.dcs[target];
    switch (kind) {
      case 0:
      case 1: {
        const gdi::Rect r{v[0], v[1], v[2], v[3]};
        gdi::FillRect(dc, &r, kind == 0 ? w.black : w.brush);
        break;
      }
      case 2:
        gdi::BitBlt(dc, v[0], v[1], v[4], v[5], w.dcs[source], v[2], v[3], rop);
        break;
      case 3:
        gdi::StretchBlt(dc, v[0], v[1], v[4], v[5], w.dcs[source], v[2], v[3], v[6], v[7], rop);
        break;
      case 4:
        gdi::SetPixelRgb(dc, v[0], v[1], v[2] % 3 == 0 ? 0 : 0x123456u * static_cast<unsigned>(v[2]));
        break;
      case 5: {
        gdi::Obj old = gdi::SelectObject(dc, w.pen);
        gdi::MoveToEx(dc, v[0], v[1], nullptr);
        gdi::LineTo(dc, v[2], v[3]);
        gdi::SelectObject(dc, old);
        break;
      }
      default: {
        gdi::SetTextColor(dc, gdi::Rgb(250, 250, 120));
        gdi::SetBkMode(dc, v[2] % 2 == 0 ? gdi::Transparent : 2);
        gdi::TextOut(dc, v[0], v[1], "Ink 12", 6);
        break;
      }
    }
  }
};

Step RandomStep(std::mt19937& random) {
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
  Step s{};
  s.kind = pick(0, 6);
  if (s.kind == 0 && pick(0, 3) == 0) s.kind = 2;  // more transfers than anything else
  s.target = pick(0, 2);
  s.source = pick(0, 3);
  constexpr std::uint32_t Rops[] = {gdi::SrcCopy, gdi::SrcCopy, gdi::SrcAnd, gdi::SrcPaint,
                                    gdi::Blackness};
  s.rop = Rops[pick(0, 4)];
  // Even values are columns, odd ones rows.
  for (int i = 0; i < 8; ++i) s.v[i] = i % 2 == 0 ? pick(Lowest(), W + 10) : pick(-30, 160);
  if (s.kind == 2 || s.kind == 3) {
    s.v[4] = pick(-40, 120);
    s.v[5] = pick(-30, 70);
    s.v[6] = pick(-60, 100);
    s.v[7] = pick(-40, 50);
  }
  return s;
}

class InkAtWidth : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { W = GetParam(); }
  void TearDown() override { W = 150; }
};

TEST_P(InkAtWidth, SkippingBlackDrawsTheSameAsDrawingEverything) {
  const int before = gdi::LiveObjectCount();
  {
    World kept(true), plain(false);
    std::mt19937 random(12345);
    for (int i = 0; i < 4000; ++i) {
      const Step step = RandomStep(random);
      step.Apply(kept);
      step.Apply(plain);
      for (int which = 0; which < 3; ++which) {
        if (kept.Pixels(which) != plain.Pixels(which)) {
          FAIL() << "surface " << which << " differs after step " << i << ": " << step.Describe();
        }
      }
    }
  }
  EXPECT_EQ(gdi::LiveObjectCount(), before);
}

// The frame's pattern: clear the playfield of a wide back buffer, draw a little, copy it to the
// screen; ink left outside the playfield and on the screen outside the copy must not leak in.
TEST_P(InkAtWidth, PlayfieldFramesMatchPlainDrawing) {
  World kept(true), plain(false);
  std::mt19937 random(99);
  for (int frame = 0; frame < 300; ++frame) {
    std::vector<Step> steps;
    const int count = static_cast<int>(random() % 6);
    for (int k = 0; k < count; ++k) {
      Step s = RandomStep(random);
      s.target = 0;
      if (s.source == 0) s.source = 3;
      steps.push_back(s);
    }
    for (World* w : {&kept, &plain}) {
      const int left = W > 1024 ? 1000 : 40;
      const gdi::Rect field{left, 5, left + 70, 55};
      gdi::FillRect(w->dcs[0], &field, w->black);
      for (const Step& s : steps) s.Apply(*w);
      gdi::BitBlt(w->dcs[2], left, 5, 70, 50, w->dcs[0], left, 5, gdi::SrcCopy);
    }
    for (int which = 0; which < 3; ++which)
      ASSERT_EQ(kept.Pixels(which), plain.Pixels(which)) << "surface " << which << ", frame " << frame;
  }
}

// Frames drawn ahead go into memories of their own by turns: each frame's memory must show what a
// screen that drew every frame shows, though each memory saw only every third frame.
TEST_P(InkAtWidth, FramesByTurnsInThreeMemoriesMatchOneScreen) {
  World turns(true), plain(false);
  const std::size_t n = static_cast<std::size_t>(W) * H;
  std::vector<std::uint32_t> memories[3] = {std::vector<std::uint32_t>(n, 0),
                                            std::vector<std::uint32_t>(n, 0x777777u),
                                            std::vector<std::uint32_t>(n, 0xFFFFFFu)};
  ASSERT_TRUE(gdi::UseScreenMemory(turns.screen, memories[0].data()));
  std::mt19937 random(2025);
  for (int frame = 0; frame < 300; ++frame) {
    std::vector<std::uint32_t>& memory = memories[frame % 3];
    ASSERT_TRUE(gdi::AlternateScreenMemory(turns.screen, memory.data()));
    std::vector<Step> steps;
    const int count = static_cast<int>(random() % 6);
    for (int k = 0; k < count; ++k) {
      Step s = RandomStep(random);
      s.target = 0;
      // Nothing reads the screen: its memories hold older frames.
      if (s.source == 0 || s.source == 2) s.source = 3;
      steps.push_back(s);
    }
    for (World* w : {&turns, &plain}) {
      const int left = W > 1024 ? 1000 : 40;
      const gdi::Rect field{left, 5, left + 70, 55};
      gdi::FillRect(w->dcs[0], &field, w->black);
      for (const Step& s : steps) s.Apply(*w);
      gdi::BitBlt(w->dcs[2], left, 5, 70, 50, w->dcs[0], left, 5, gdi::SrcCopy);
    }
    ASSERT_EQ(memory, plain.Pixels(2)) << "frame " << frame;
  }
  ASSERT_TRUE(gdi::UseScreenMemory(turns.screen, nullptr));
}

TEST(Ink, MemoriesByTurnsKeepTheirPicturesUntilTheScreenMovesOtherwise) {
  World w(true);
  const std::size_t n = static_cast<std::size_t>(W) * H;
  const std::vector<std::uint32_t> black(n, 0);
  std::vector<std::uint32_t> a(n, 0), b(n, 0x777777u);
  const gdi::Rect r{10, 10, 60, 30};
  const gdi::Rect field{0, 0, W, H};

  // Only between memories of the caller's.
  EXPECT_FALSE(gdi::AlternateScreenMemory(w.screen, a.data()));
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, a.data()));
  EXPECT_FALSE(gdi::AlternateScreenMemory(w.screen, nullptr));
  EXPECT_FALSE(gdi::AlternateScreenMemory(nullptr, b.data()));
  gdi::FillRect(w.dcs[2], &r, w.brush);
  const std::vector<std::uint32_t> drawn = a;

  // Memory the screen has not been on starts black; the one it left keeps its picture.
  ASSERT_TRUE(gdi::AlternateScreenMemory(w.screen, b.data()));
  EXPECT_EQ(b, black);
  EXPECT_EQ(gdi::ScreenPixels(w.screen), b.data());
  EXPECT_EQ(a, drawn);

  // Back on the first, its ink is known again: clearing clears the rectangle.
  ASSERT_TRUE(gdi::AlternateScreenMemory(w.screen, a.data()));
  EXPECT_EQ(a, drawn);
  gdi::FillRect(w.dcs[2], &field, w.black);
  EXPECT_EQ(a, black);

  // Moving the screen otherwise forgets the memories it left: going to one again blackens it.
  gdi::FillRect(w.dcs[2], &r, w.brush);
  ASSERT_TRUE(gdi::AlternateScreenMemory(w.screen, b.data()));
  std::fill(b.begin(), b.end(), 0x123456u);
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, nullptr));
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, a.data()));
  ASSERT_TRUE(gdi::AlternateScreenMemory(w.screen, b.data()));
  EXPECT_EQ(b, black);
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, nullptr));
}

// The game's own sheets, whose sprites sit in wide black margins, copied, masked and painted.
TEST_P(InkAtWidth, TransfersFromTheGameSheetsMatchPlainDrawing) {
  World kept(true), plain(false);
  std::mt19937 random(4321);
  for (int id : {117, 118, 119, 120, 121, 122, 123, 124, 125, 127}) {
    gdi::SetInkKept(true);
    gdi::Obj keptSheet = gdi::LoadSheetBitmap(id);
    gdi::SetInkKept(false);
    gdi::Obj plainSheet = gdi::LoadSheetBitmap(id);
    gdi::SetInkKept(true);
    ASSERT_NE(keptSheet, nullptr);
    gdi::Obj oldKept = gdi::SelectObject(kept.dcs[3], keptSheet);
    gdi::Obj oldPlain = gdi::SelectObject(plain.dcs[3], plainSheet);
    constexpr std::uint32_t Rops[] = {gdi::SrcCopy, gdi::SrcAnd, gdi::SrcPaint};
    for (int i = 0; i < 300; ++i) {
      const int target = static_cast<int>(random() % 3);
      const int x = Lowest() - 10 + static_cast<int>(random() % static_cast<unsigned>(W + 30 - Lowest()));
      const int y = static_cast<int>(random() % (H + 40)) - 30;
      const int w = static_cast<int>(random() % 120) + 1, h = static_cast<int>(random() % 60) + 1;
      const int sx = static_cast<int>(random() % 400), sy = static_cast<int>(random() % 200);
      const std::uint32_t rop = Rops[random() % 3];
      gdi::BitBlt(kept.dcs[target], x, y, w, h, kept.dcs[3], sx, sy, rop);
      gdi::BitBlt(plain.dcs[target], x, y, w, h, plain.dcs[3], sx, sy, rop);
      if (random() % 4 == 0) {
        const gdi::Rect r{x, y, x + w / 2, y + h};
        gdi::FillRect(kept.dcs[target], &r, kept.black);
        gdi::FillRect(plain.dcs[target], &r, plain.black);
      }
      ASSERT_EQ(kept.Pixels(target), plain.Pixels(target))
          << "sheet " << id << ", call " << i << ": " << x << ',' << y << ' ' << w << 'x' << h
          << " from " << sx << ',' << sy << " rop " << rop;
    }
    gdi::SelectObject(kept.dcs[3], oldKept);
    gdi::SelectObject(plain.dcs[3], oldPlain);
    gdi::DeleteObject(keptSheet);
    gdi::DeleteObject(plainSheet);
  }
}

// An 8-bit sheet is read through its colour table, a 32-bit bitmap straight, and neither keeps
// a record of its ink: the same transfers from a sheet and from its 32-bit copy must give the
// same pixels, copies, masks and paints, enlarged, reduced and mirrored.
TEST_P(InkAtWidth, SheetsDrawLikeTheir32BitCopies) {
  World fromSheet(true), fromCopy(true);
  std::mt19937 random(2468);
  for (int id : {117, 118, 121, 124, 128, 135}) {
    gdi::Obj sheet = gdi::LoadSheetBitmap(id);
    ASSERT_NE(sheet, nullptr);
    int sw = 0, sh = 0;
    gdi::Obj old = gdi::SelectObject(fromSheet.dcs[3], sheet);
    while (gdi::GetPixelRgb(fromSheet.dcs[3], sw, 0) != 0xFFFFFFFFu) ++sw;
    while (gdi::GetPixelRgb(fromSheet.dcs[3], 0, sh) != 0xFFFFFFFFu) ++sh;
    ASSERT_GT(sw, 1);
    gdi::SetInkKept(false);
    gdi::Obj copy = gdi::CreateCompatibleBitmap(nullptr, sw, sh);
    gdi::SetInkKept(true);
    gdi::Obj oldCopy = gdi::SelectObject(fromCopy.dcs[3], copy);
    gdi::BitBlt(fromCopy.dcs[3], 0, 0, sw, sh, fromSheet.dcs[3], 0, 0, gdi::SrcCopy);
    constexpr std::uint32_t Rops[] = {gdi::SrcCopy, gdi::SrcAnd, gdi::SrcPaint};
    for (int i = 0; i < 300; ++i) {
      const int target = static_cast<int>(random() % 3);
      const int x = Lowest() + static_cast<int>(random() % static_cast<unsigned>(W + 20 - Lowest()));
      const int y = static_cast<int>(random() % (H + 40)) - 30;
      const int w = static_cast<int>(random() % 240) - 60, h = static_cast<int>(random() % 120) - 30;
      const int sx = static_cast<int>(random() % static_cast<unsigned>(sw + 20)) - 10;
      const int sy = static_cast<int>(random() % static_cast<unsigned>(sh + 20)) - 10;
      const int sww = static_cast<int>(random() % 160) - 40, shh = static_cast<int>(random() % 100) - 20;
      const std::uint32_t rop = Rops[random() % 3];
      const bool stretch = random() % 2 == 0;
      for (World* world : {&fromSheet, &fromCopy}) {
        if (stretch)
          gdi::StretchBlt(world->dcs[target], x, y, w, h, world->dcs[3], sx, sy, sww, shh, rop);
        else
          gdi::BitBlt(world->dcs[target], x, y, w, h, world->dcs[3], sx, sy, rop);
      }
      ASSERT_EQ(fromSheet.Pixels(target), fromCopy.Pixels(target))
          << "sheet " << id << ", call " << i << ": " << x << ',' << y << ' ' << w << 'x' << h
          << " from " << sx << ',' << sy << (stretch ? " stretched " : " ") << sww << 'x' << shh
          << " rop " << rop;
    }
    gdi::SelectObject(fromSheet.dcs[3], old);
    gdi::SelectObject(fromCopy.dcs[3], oldCopy);
    gdi::DeleteObject(sheet);
    gdi::DeleteObject(copy);
  }
}

INSTANTIATE_TEST_SUITE_P(Ink, InkAtWidth, ::testing::Values(150, 1500),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

TEST(Ink, AScreenMovesIntoCallerMemoryAndBack) {
  World w(true);
  const gdi::Rect r{10, 10, 60, 30};
  gdi::FillRect(w.dcs[2], &r, w.brush);
  const std::vector<std::uint32_t> drawn = w.Pixels(2);

  std::vector<std::uint32_t> memory(static_cast<std::size_t>(W) * H, 0xABCDEFu);
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, memory.data()));
  EXPECT_EQ(memory, drawn);
  EXPECT_EQ(gdi::ScreenPixels(w.screen), memory.data());

  // Drawing and clearing now happen in the caller's memory.
  const gdi::Rect field{0, 0, W, H};
  gdi::FillRect(w.dcs[2], &field, w.black);
  EXPECT_EQ(memory, std::vector<std::uint32_t>(memory.size(), 0));
  gdi::BitBlt(w.dcs[2], 0, 0, 90, 40, w.dcs[3], 0, 0, gdi::SrcCopy);
  const std::vector<std::uint32_t> copied = memory;
  EXPECT_EQ(w.Pixels(2), copied);

  // Back on its own memory, with the picture; the caller's memory is no longer written.
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, nullptr));
  EXPECT_EQ(w.Pixels(2), copied);
  gdi::FillRect(w.dcs[2], &field, w.brush);
  EXPECT_EQ(memory, copied);

  // Memory that was lost under the screen: the new memory starts black, and clearing still
  // clears what is drawn afterwards.
  std::vector<std::uint32_t> other(memory.size(), 0x777777u);
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, other.data()));
  ASSERT_TRUE(gdi::UseScreenMemory(w.screen, nullptr, false));
  EXPECT_EQ(w.Pixels(2), std::vector<std::uint32_t>(memory.size(), 0));
  gdi::BitBlt(w.dcs[2], 5, 5, 90, 40, w.dcs[3], 0, 0, gdi::SrcPaint);
  gdi::FillRect(w.dcs[2], &field, w.black);
  EXPECT_EQ(w.Pixels(2), std::vector<std::uint32_t>(memory.size(), 0));
  EXPECT_FALSE(gdi::UseScreenMemory(nullptr, memory.data()));
}

}  // namespace
