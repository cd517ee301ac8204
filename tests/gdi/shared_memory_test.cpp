// A back buffer drawing straight into the screen's memory (ShareScreenMemory) shows, frame by
// frame, exactly what copying it onto the screen shows: over the game's whole cycle, and under
// random drawing that takes every way back to a real copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

using Pixels = std::vector<std::uint32_t>;

// Two sums, one of them weighted by place, wide enough that a frame's worth of wrong pixels
// changes them: loops the compiler runs wide, so a whole screen a frame costs little, in the
// sanitizer build too (a sum reads nothing out of bounds).
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("O2"), gnu::no_sanitize("address", "undefined")]]
#endif
std::uint64_t Digest(const std::uint32_t* p, std::size_t n) {
  std::uint64_t plain = 0, placed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    plain += p[i];
    placed += std::uint64_t{p[i]} * static_cast<std::uint32_t>(2 * i + 1);
  }
  return plain * 0x9E3779B97F4A7C15ull ^ placed;
}

// Every pixel that differs between before and now lies in one of the rectangles; empty when so.
std::string Uncovered(const Pixels& before, const Pixels& now, int width,
                      const std::vector<gdi::Rect>& rects) {
  const int height = static_cast<int>(now.size()) / width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (before[i] == now[i]) continue;
      bool covered = false;
      for (const gdi::Rect& r : rects)
        covered = covered || (r.left <= x && x < r.right && r.top <= y && y < r.bottom);
      if (!covered) return "pixel " + std::to_string(x) + "," + std::to_string(y) + " not reported";
    }
  return {};
}

struct CycleSize {
  int width, height;
};

// The game's frames from window creation until the cycle is back at round 0, the screen on
// `memories` caller memories taken by turns (one: the same memory throughout): each frame's
// digest of the memory it was drawn into, the whole screen.
std::vector<std::uint64_t> Cycle(CycleSize size, int memories, bool share, int frames) {
  Script script;
  script.width = size.width;
  script.height = size.height;
  script.frames = frames;
  const std::size_t n = static_cast<std::size_t>(size.width) * size.height;
  std::vector<Pixels> memory(static_cast<std::size_t>(memories), Pixels(n));
  gdi::Window screen = gdi::CreateScreen(size.width, size.height);
  std::vector<std::uint64_t> digests;
  bool left = false;
  RunScripted(screen, script, [&](int frame, std::uint32_t) {
    if (frame == 0) {
      gdi::UseScreenMemory(screen, memory[0].data());
      gdi::ShareScreenMemory(screen, share);
      return true;
    }
    digests.push_back(Digest(gdi::ScreenPixels(screen), n));
    // From the first frame's copy on, but for the second, which clears the screen itself.
    if (share && frame > 2) {
      EXPECT_TRUE(gdi::ScreenMemoryShared(screen)) << "frame " << frame;
    }
    if (memories > 1) gdi::AlternateScreenMemory(screen, memory[frame % memories].data());
    if (BossRound != 0) left = true;
    return !(left && BossRound == 0);
  });
  gdi::DestroyScreen(screen);
  return digests;
}

class SharedOverACycle : public ::testing::TestWithParam<CycleSize> {};

TEST_P(SharedOverACycle, ShowsEveryFrameAsTheCopyDoes) {
  const CycleSize size = GetParam();
  const std::vector<std::uint64_t> plain = Cycle(size, 2, false, 30000);
  ASSERT_GT(plain.size(), 1000u);
  for (int memories : {1, 2, 6}) {
    SCOPED_TRACE(std::to_string(memories) + " memories");
    const std::vector<std::uint64_t> shared =
        Cycle(size, memories, true, static_cast<int>(plain.size()));
    ASSERT_EQ(shared.size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k)
      ASSERT_EQ(shared[k], plain[k]) << "frame " << k + 1 << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SharedOverACycle,
                         ::testing::Values(CycleSize{1024, 768}, CycleSize{1920, 1080},
                                           CycleSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// A screen on two caller memories by turns, a screen-sized back buffer and a sheet; the same
// calls go to a plain world and to one that shares.
constexpr int Width = 200, Height = 120;
constexpr gdi::Rect Field{50, 30, 150, 90};  // both edges inside stretches

struct World {
  std::vector<Pixels> memory{Pixels(Width * Height), Pixels(Width * Height)};
  gdi::Window screen = gdi::CreateScreen(Width, Height);
  gdi::Dc dc = gdi::GetDC(screen);
  gdi::Dc backDc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj back = gdi::CreateCompatibleBitmap(backDc, Width, Height);
  gdi::Obj oldBack = gdi::SelectObject(backDc, back);
  // Another bitmap of the screen's size, and one that reads the back buffer.
  gdi::Dc otherDc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj other = gdi::CreateCompatibleBitmap(otherDc, Width, Height);
  gdi::Obj oldOther = gdi::SelectObject(otherDc, other);
  gdi::Dc sheetDc = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj sheet = gdi::LoadSheetBitmap(119);
  gdi::Obj oldSheet = gdi::SelectObject(sheetDc, sheet);
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(200, 40, 90));
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 3, gdi::Rgb(10, 250, 30));
  bool sharing;
  int turn = 0;

  explicit World(bool share) : sharing(share) {
    gdi::UseScreenMemory(screen, memory[0].data());
    gdi::ShareScreenMemory(screen, share);
    const gdi::Rect r{0, 0, Width, Height};
    gdi::FillRect(otherDc, &r, brush);
  }
  ~World() {
    gdi::SelectObject(sheetDc, oldSheet);
    gdi::DeleteObject(sheet);
    gdi::DeleteDC(sheetDc);
    gdi::SelectObject(otherDc, oldOther);
    gdi::DeleteObject(other);
    gdi::DeleteDC(otherDc);
    if (back) {
      gdi::SelectObject(backDc, oldBack);
      gdi::DeleteObject(back);
    }
    gdi::DeleteDC(backDc);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(pen);
    gdi::ReleaseDC(screen, dc);
    gdi::DestroyScreen(screen);
  }
  void Copy(gdi::Rect r) {
    gdi::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, backDc, r.left, r.top,
                gdi::SrcCopy);
  }
  Pixels Shown() const {
    const std::uint32_t* p = gdi::ScreenPixels(screen);
    return {p, p + Width * Height};
  }
  std::uint32_t At(gdi::Dc d, int x, int y) const { return gdi::GetPixelRgb(d, x, y); }
};

// Random frames: the back buffer drawn on anywhere, cleared over the field most of the time, and
// copied onto the screen over the field; now and then another rectangle within it, another
// bitmap, drawing on the screen itself (which leaves ink beside the field, so that sharing must
// wait for a screen black again), the back buffer read elsewhere, a change of memory, sharing
// switched off and on. After each frame both screens and what they report must agree.
TEST(SharedScreenMemory, FallsBackToARealCopyWheneverTheCopyIsNotTheSameOne) {
  World plain(false), shared(true);
  std::mt19937 random(5);
  auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
  };
  Pixels plainBefore = plain.Shown(), sharedBefore = shared.Shown();
  int viewed = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    const bool viewing = gdi::ScreenMemoryShared(shared.screen);
    viewed += viewing;
    std::vector<std::function<void(World&)>> steps;
    if (pick(0, 9) != 0)
      steps.push_back(
          [](World& w) { gdi::FillRect(w.backDc, &Field, gdi::GetStockObject(gdi::BlackBrush)); });
    for (int k = pick(0, 5); k > 0; --k) {
      const int x = pick(20, 170), y = pick(0, 110), w = pick(1, 60), h = pick(1, 40);
      const int kind = pick(0, 4), sx = pick(0, 200), sy = pick(0, 60);
      const int x2 = pick(0, Width), y2 = pick(0, Height);
      steps.push_back([=](World& world) {
        switch (kind) {
          case 0: {
            const gdi::Rect r{x, y, x + w, y + h};
            gdi::FillRect(world.backDc, &r, world.brush);
            break;
          }
          case 1: {
            gdi::Obj old = gdi::SelectObject(world.backDc, world.pen);
            gdi::MoveToEx(world.backDc, x, y, nullptr);
            gdi::LineTo(world.backDc, x2, y2);
            gdi::SelectObject(world.backDc, old);
            break;
          }
          case 2:
            gdi::SetTextColor(world.backDc, gdi::Rgb(250, 250, 120));
            gdi::TextOut(world.backDc, x, y, "12 Ink", 6);
            break;
          default:
            gdi::BitBlt(world.backDc, x, y, w, h, world.sheetDc, sx, sy,
                        kind == 3 ? gdi::SrcPaint : gdi::SrcAnd);
        }
      });
    }
    const int event = pick(0, 30);
    const gdi::Rect inner{pick(50, 100), pick(30, 60), pick(100, 150), pick(60, 90)};
    const gdi::Rect spot{pick(0, 190), pick(0, 110), pick(0, 200), pick(0, 120)};
    const bool black = pick(0, 1) == 0;
    steps.push_back([=](World& w) {
      switch (event) {
        case 0:
          // Another rectangle, inside the field. The field shows the back buffer as far as it
          // was drawn: the plain world copies it first.
          if (!w.sharing && viewing) w.Copy(Field);
          w.Copy(inner);
          break;
        case 1:
          gdi::BitBlt(w.dc, Field.left, Field.top, 100, 60, w.otherDc, Field.left, Field.top,
                      gdi::SrcCopy);
          break;
        case 2:
          gdi::FillRect(w.dc, &spot, black ? gdi::GetStockObject(gdi::BlackBrush) : w.brush);
          w.Copy(Field);
          break;
        case 3: {
          const gdi::Rect whole{0, 0, Width, Height};
          gdi::FillRect(w.dc, &whole, gdi::GetStockObject(gdi::BlackBrush));
          w.Copy(Field);
          break;
        }
        case 4:
          gdi::BitBlt(w.otherDc, 0, 0, Width, Height, w.backDc, 0, 0, gdi::SrcCopy);
          w.Copy(Field);
          break;
        case 5:
          gdi::ShareScreenMemory(w.screen, false);
          w.Copy(Field);
          break;
        case 6:
          gdi::ShareScreenMemory(w.screen, w.sharing);
          w.Copy(Field);
          break;
        case 7:
          w.turn = 1 - w.turn;
          gdi::UseScreenMemory(w.screen, w.memory[w.turn].data());
          w.Copy(Field);
          break;
        default: w.Copy(Field);
      }
      if (event > 25) {
        w.turn = 1 - w.turn;
        gdi::AlternateScreenMemory(w.screen, w.memory[w.turn].data());
      }
    });
    for (auto& step : steps) {
      step(plain);
      step(shared);
    }
    const Pixels p = plain.Shown(), s = shared.Shown();
    std::vector<gdi::Rect> changes;
    gdi::TakeScreenChanges(shared.screen, {0, 0, Width, Height}, changes);
    ASSERT_EQ(Uncovered(sharedBefore, s, Width, changes), "") << "frame " << frame;
    for (int i = 0; i < Width * Height; ++i)
      ASSERT_EQ(s[i], p[i]) << "frame " << frame << " event " << event << ", pixel " << i % Width
                            << "," << i / Width;
    // The back buffer reads alike inside the field wherever it lives.
    if (event == 4) {
      for (int y = Field.top; y < Field.bottom; ++y)
        for (int x = Field.left; x < Field.right; ++x) {
          ASSERT_EQ(shared.At(shared.otherDc, x, y), plain.At(plain.otherDc, x, y))
              << "frame " << frame;
        }
    }
    plainBefore = p;
    sharedBefore = s;
  }
  // Ink left beside the field keeps sharing off for a while; still a good part of the frames
  // must have drawn straight into the screen, or the comparison proves little.
  EXPECT_GT(viewed, 300);
  EXPECT_FALSE(gdi::ScreenMemoryShared(plain.screen));
}

}  // namespace
