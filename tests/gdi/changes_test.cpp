// What a host learns changed on the screen since it last asked: every pixel that differs from what
// the screen held then lies in one of the rectangles, the rectangles do not overlap, and what
// stayed black, or was not drawn on at all, is left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "actors/state.h"
#include "game/game.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "render/run.h"

namespace {

std::string Describe(const std::vector<gdi::Rect>& rects) {
  std::ostringstream s;
  for (const gdi::Rect& r : rects)
    s << '{' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << "} ";
  return rects.empty() ? "nothing" : s.str();
}

std::vector<gdi::Rect> Sorted(std::vector<gdi::Rect> rects) {
  std::sort(rects.begin(), rects.end(), [](const gdi::Rect& a, const gdi::Rect& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  return rects;
}

// The pixels of area that differ between two copies of a whole screen and that no rectangle
// covers, and whether the rectangles keep inside area and apart. Empty when all is well.
std::string CheckChanges(const std::uint32_t* before, const std::uint32_t* now, int width,
                         gdi::Rect area, const std::vector<gdi::Rect>& rects) {
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const gdi::Rect& r = rects[i];
    if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom ||
        r.left >= r.right || r.top >= r.bottom)
      return "a rectangle outside the area or empty: " + Describe({r});
    for (std::size_t j = 0; j < i; ++j) {
      const gdi::Rect& o = rects[j];
      if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
        return "overlapping rectangles: " + Describe({r, o});
    }
  }
  std::vector<char> covered(static_cast<std::size_t>(width));
  for (int y = area.top; y < area.bottom; ++y) {
    std::fill(covered.begin(), covered.end(), 0);
    for (const gdi::Rect& r : rects)
      if (r.top <= y && y < r.bottom) std::fill(covered.begin() + r.left, covered.begin() + r.right, 1);
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = area.left; x < area.right; ++x)
      if (before[row + x] != now[row + x] && !covered[x])
        return (std::ostringstream() << "pixel " << x << ',' << y << " changed outside "
                                     << Describe(rects)).str();
  }
  return {};
}

gdi::Obj MarginSheet() {
  constexpr int w = 64, h = 8;
  std::vector<std::uint8_t> dib(40 + 1024 + w * h, 0);
  dib[0] = 40;
  dib[4] = w;
  dib[8] = h;
  dib[12] = 1;
  dib[14] = 8;
  dib[40 + 4 * 9] = 200;  // colour 9: blue
  for (int y = 0; y < h; ++y)
    for (int x = 40; x < 45; ++x) dib[40 + 1024 + y * w + x] = 9;
  return gdi::LoadDibBitmap(dib.data(), dib.size());
}

// A small screen drawn on through a window DC, with a brush, a pen, a font and a sheet at hand.
struct SmallScreen {
  int width, height;
  gdi::Window screen;
  gdi::Dc dc;
  gdi::Obj black = gdi::GetStockObject(gdi::BlackBrush);
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(200, 40, 90));
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 3, gdi::Rgb(10, 250, 30));
  gdi::Dc sheetDc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj sheet = gdi::LoadSheetBitmap(119);
  gdi::Obj oldSheet = gdi::SelectObject(sheetDc, sheet);
  // A 64 x 8 sheet, black but for columns 40 to 44, and a bitmap as wide as the screen.
  gdi::Dc marginDc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj margin = MarginSheet();
  gdi::Obj oldMargin = gdi::SelectObject(marginDc, margin);
  gdi::Dc backDc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj back;
  gdi::Obj oldBack;
  std::vector<gdi::Rect> changes;

  SmallScreen(int w, int h)
      : width(w), height(h), screen(gdi::CreateScreen(w, h)), dc(gdi::GetDC(screen)),
        back(gdi::CreateCompatibleBitmap(backDc, w, h)), oldBack(gdi::SelectObject(backDc, back)) {}
  ~SmallScreen() {
    gdi::SelectObject(backDc, oldBack);
    gdi::DeleteObject(back);
    gdi::DeleteDC(backDc);
    gdi::SelectObject(marginDc, oldMargin);
    gdi::DeleteObject(margin);
    gdi::DeleteDC(marginDc);
    gdi::SelectObject(sheetDc, oldSheet);
    gdi::DeleteObject(sheet);
    gdi::DeleteDC(sheetDc);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(pen);
    gdi::ReleaseDC(screen, dc);
    gdi::DestroyScreen(screen);
  }
  gdi::Rect Whole() const { return {0, 0, width, height}; }
  void Fill(gdi::Rect r, bool ink) { gdi::FillRect(dc, &r, ink ? brush : black); }
  void Dot(int x, int y) { gdi::SetPixelRgb(dc, x, y, 0x40C0FFu); }
  const std::vector<gdi::Rect>& Take(gdi::Rect area) {
    gdi::TakeScreenChanges(screen, area, changes);
    return changes;
  }
  std::vector<std::uint32_t> Pixels() const {
    const std::uint32_t* p = gdi::ScreenPixels(screen);
    return {p, p + static_cast<std::size_t>(width) * height};
  }
};

struct ChangeCase {
  const char* name;
  std::function<void(SmallScreen&)> before, during;
  gdi::Rect area;
  std::vector<gdi::Rect> expected;
};

// Each case: the screen cleared and `before` drawn and taken, then `during` drawn; what is taken
// then must be exactly the rectangles expected (stretches of 16 columns, clipped to the area).
TEST(ScreenChanges, AreTheStretchesInkedThenOrNowJoinedIntoRectangles) {
  auto none = [](SmallScreen&) {};
  auto dot = [](SmallScreen& s) { s.Dot(37, 5); };
  const gdi::Rect whole{0, 0, 200, 40};
  const ChangeCase cases[] = {
      {"nothing drawn", dot, none, whole, {}},
      {"a dot", none, dot, whole, {{32, 5, 48, 6}}},
      {"a dot drawn again in its place", dot, dot, whole, {{32, 5, 48, 6}}},
      {"a dot moved down",
       dot,
       [](SmallScreen& s) {
         s.Fill(s.Whole(), false);
         s.Dot(37, 9);
       },
       whole,
       {{32, 5, 48, 6}, {32, 9, 48, 10}}},
      {"black over black", none, [](SmallScreen& s) { s.Fill(s.Whole(), false); }, whole, {}},
      {"a dot cleared", dot, [](SmallScreen& s) { s.Fill({30, 0, 50, 10}, false); }, whole,
       {{32, 5, 48, 6}}},
      {"stretches near each other joined, one far off not",
       none,
       [](SmallScreen& s) {
         s.Dot(2, 10);
         s.Dot(40, 10);
         s.Dot(150, 10);
       },
       whole,
       {{0, 10, 48, 11}, {144, 10, 160, 11}}},
      {"the same columns in rows under each other", none,
       [](SmallScreen& s) { s.Fill({20, 12, 30, 20}, true); }, whole, {{16, 12, 32, 20}}},
      {"columns that widen",
       none,
       [](SmallScreen& s) {
         s.Fill({20, 12, 30, 14}, true);
         s.Fill({20, 14, 60, 16}, true);
       },
       whole,
       {{16, 12, 32, 14}, {16, 14, 64, 16}}},
      {"clipped to the area",
       none,
       [](SmallScreen& s) {
         s.Dot(20, 5);
         s.Dot(37, 5);
         s.Dot(37, 30);
       },
       {24, 0, 300, 10},
       {{24, 5, 48, 6}}},
      {"an area off the screen", none, dot, {300, 0, 400, 40}, {}},
      {"a sprite's black margins left out", none,
       [](SmallScreen& s) { gdi::BitBlt(s.dc, 0, 3, 64, 8, s.marginDc, 0, 0, gdi::SrcPaint); },
       whole,
       {{32, 3, 48, 11}}},
      {"ink beside a copy's edge left out",
       none,
       [](SmallScreen& s) {
         const gdi::Rect beside{0, 0, 8, 40};
         gdi::FillRect(s.backDc, &beside, s.brush);
         gdi::BitBlt(s.dc, 8, 0, 92, 40, s.backDc, 8, 0, gdi::SrcCopy);
       },
       whole,
       {}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SmallScreen s(200, 40);
    s.Take(s.Whole());
    c.before(s);
    s.Take(s.Whole());
    c.during(s);
    EXPECT_EQ(Describe(Sorted(s.Take(c.area))), Describe(Sorted(c.expected)));
    // Taken once, nothing is left until the screen is drawn on again.
    EXPECT_TRUE(s.Take(c.area).empty());
  }
}

TEST(ScreenChanges, TheFirstCallAndAScreenWithoutARecordGiveTheWholeArea) {
  std::vector<gdi::Rect> changes{{1, 2, 3, 4}};
  gdi::TakeScreenChanges(nullptr, {0, 0, 10, 10}, changes);
  EXPECT_TRUE(changes.empty());
  {
    SmallScreen s(100, 30);
    EXPECT_EQ(Describe(s.Take({-5, 10, 80, 50})), Describe({{0, 10, 80, 30}}));
  }
  gdi::SetInkKept(false);
  SmallScreen plain(100, 30);
  gdi::SetInkKept(true);
  EXPECT_EQ(Describe(plain.Take(plain.Whole())), Describe({{0, 0, 100, 30}}));
  plain.Dot(5, 5);
  EXPECT_EQ(Describe(plain.Take(plain.Whole())), Describe({{0, 0, 100, 30}}));
  EXPECT_TRUE(plain.Take(plain.Whole()).empty()) << "not drawn on since";
}

class ChangesAtWidth : public ::testing::TestWithParam<int> {};

// Random drawing of every kind, a few calls between takes, on a screen whose rows have one record
// word and on one whose rows have two; the screen also moves between memories of its own by turns,
// as a host drawing ahead does, and each take answers against the frame before.
TEST_P(ChangesAtWidth, CoverEveryPixelThatRandomDrawingChanged) {
  const int width = GetParam(), height = 50;
  SmallScreen s(width, height);
  const std::size_t n = static_cast<std::size_t>(width) * height;
  std::vector<std::uint32_t> memories[2] = {std::vector<std::uint32_t>(n), std::vector<std::uint32_t>(n)};
  std::mt19937 random(77);
  auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
  };
  const int lowest = width > 1024 ? 900 : -20;
  std::vector<std::uint32_t> before = s.Pixels();
  s.Take(s.Whole());
  for (int frame = 0; frame < 600; ++frame) {
    if (frame == 200) {
      ASSERT_TRUE(gdi::UseScreenMemory(s.screen, memories[0].data()));
    } else if (frame > 200 && frame % 3 == 0) {
      ASSERT_TRUE(gdi::AlternateScreenMemory(s.screen, memories[frame / 3 % 2].data()));
    }
    const int calls = pick(0, 4);
    for (int k = 0; k < calls; ++k) {
      const int x = pick(lowest, width + 10), y = pick(-10, height + 5);
      const int w = pick(1, 90), h = pick(1, 30);
      switch (pick(0, 5)) {
        case 0: s.Fill({x, y, x + w, y + h}, false); break;
        case 1: s.Fill({x, y, x + w, y + h}, true); break;
        case 2: s.Dot(x, y); break;
        case 3: {
          gdi::Obj old = gdi::SelectObject(s.dc, s.pen);
          gdi::MoveToEx(s.dc, x, y, nullptr);
          gdi::LineTo(s.dc, pick(lowest, width), pick(0, height));
          gdi::SelectObject(s.dc, old);
          break;
        }
        case 4:
          gdi::SetTextColor(s.dc, gdi::Rgb(250, 250, 120));
          gdi::TextOut(s.dc, x, y, "12 Ink", 6);
          break;
        default: {
          constexpr std::uint32_t Rops[] = {gdi::SrcCopy, gdi::SrcAnd, gdi::SrcPaint};
          gdi::BitBlt(s.dc, x, y, w, h, s.sheetDc, pick(0, 200), pick(0, 60), Rops[pick(0, 2)]);
        }
      }
    }
    const gdi::Rect area{pick(-5, 40), pick(-5, 10), width - pick(-5, 40), height - pick(-5, 10)};
    const gdi::Rect clipped{std::max(area.left, 0), std::max(area.top, 0),
                            std::min(area.right, width), std::min(area.bottom, height)};
    const std::vector<std::uint32_t> now = s.Pixels();
    const std::string fault = CheckChanges(before.data(), now.data(), width, clipped, s.Take(area));
    ASSERT_EQ(fault, "") << "frame " << frame;
    // What lies outside the area is reported by no later take either: it counts as shown.
    before = now;
  }
  ASSERT_TRUE(gdi::UseScreenMemory(s.screen, nullptr));
}

INSTANTIATE_TEST_SUITE_P(ScreenChanges, ChangesAtWidth, ::testing::Values(200, 1500),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

struct CycleSize {
  int width, height;
};

class ChangesOverACycle : public ::testing::TestWithParam<CycleSize> {};

// The game's own frames, from window creation through all five rounds and back to round 0: each
// frame's changes cover every pixel of the playfield that differs from the frame before, and a
// paint too soon for a frame changes nothing.
TEST_P(ChangesOverACycle, CoverEveryPixelOfThePlayfieldThatAFrameChanged) {
  const CycleSize size = GetParam();
  Script script;
  script.width = size.width;
  script.height = size.height;
  script.frames = 30000;
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  const std::size_t n = static_cast<std::size_t>(size.width) * size.height;
  std::vector<std::uint32_t> before(n), now(n);
  std::vector<gdi::Rect> changes;
  bool left = false;
  long changed = 0, reported = 0;
  int frames = 0;
  RunScripted(screen, script, [&](int frame, std::uint32_t tick) {
    const gdi::Rect field = GamePlayfield();
    gdi::TakeScreenChanges(screen, field, changes);
    const std::uint32_t* p = gdi::ScreenPixels(screen);
    for (int y = field.top; y < field.bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * size.width;
      std::copy(p + row + field.left, p + row + field.right, now.begin() + row + field.left);
    }
    if (frame > 0) {
      const std::string fault = CheckChanges(before.data(), now.data(), size.width, field, changes);
      if (!fault.empty()) {
        ADD_FAILURE() << "frame " << frame << " (round " << BossRound << "): " << fault;
        return false;
      }
      for (const gdi::Rect& r : changes)
        reported += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
      for (int y = field.top; y < field.bottom; ++y)
        for (int x = field.left; x < field.right; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * size.width + x;
          changed += before[i] != now[i];
        }
      ++frames;
    }
    if (frame % 97 == 5) {
      EXPECT_FALSE(PaintGame(tick + 1)) << "too soon for a frame";
      gdi::TakeScreenChanges(screen, field, changes);
      EXPECT_TRUE(changes.empty()) << "frame " << frame << ": " << Describe(changes);
    }
    before.swap(now);
    if (BossRound != 0) left = true;
    return !(left && BossRound == 0);
  });
  gdi::DestroyScreen(screen);
  EXPECT_TRUE(left) << "the cycle came back to round 0";
  // Not a check, a figure: how much more than the changed pixels a host is told to show again.
  RecordProperty("reported_per_changed_pixel", std::to_string(static_cast<double>(reported) /
                                                              static_cast<double>(changed)));
  std::printf("%d frames: %.0f pixels changed a frame, %.0f reported\n", frames,
              static_cast<double>(changed) / frames, static_cast<double>(reported) / frames);
}

INSTANTIATE_TEST_SUITE_P(Screens, ChangesOverACycle,
                         ::testing::Values(CycleSize{1024, 768}, CycleSize{1920, 1080},
                                           CycleSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
