// The drawing layer's hot operations at the sizes the game uses them: presenting the playfield,
// masked sprites from an 8-bit sheet, stretched glows, fills, wide pens, polygons and text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "gdi/software.h"

namespace {

// A 400 x 600 back buffer and a 1344 x 144 8-bit sheet, the angel sheet's size.
struct Surfaces {
  gdi::Dc back, sheet;
  gdi::Obj backBitmap, sheetBitmap, oldBack, oldSheet;

  Surfaces() {
    back = gdi::CreateCompatibleDC(nullptr);
    backBitmap = gdi::CreateCompatibleBitmap(back, 400, 600);
    oldBack = gdi::SelectObject(back, backBitmap);
    const int w = 1344, h = 144;
    std::vector<std::uint8_t> dib(40 + 1024 + static_cast<std::size_t>(w) * h, 0);
    dib[0] = 40;
    dib[4] = static_cast<std::uint8_t>(w & 255);
    dib[5] = static_cast<std::uint8_t>(w >> 8);
    dib[8] = static_cast<std::uint8_t>(h);
    dib[12] = 1;
    dib[14] = 8;
    for (int i = 0; i < 256; ++i) {
      dib[40 + 4 * i] = static_cast<std::uint8_t>(i);
      dib[41 + 4 * i] = static_cast<std::uint8_t>(255 - i);
      dib[42 + 4 * i] = static_cast<std::uint8_t>(i * 3);
    }
    for (std::size_t i = 40 + 1024; i < dib.size(); ++i) dib[i] = static_cast<std::uint8_t>(i * 7);
    sheet = gdi::CreateCompatibleDC(nullptr);
    sheetBitmap = gdi::LoadDibBitmap(dib.data(), dib.size());
    oldSheet = gdi::SelectObject(sheet, sheetBitmap);
  }
  ~Surfaces() {
    gdi::SelectObject(back, oldBack);
    gdi::SelectObject(sheet, oldSheet);
    gdi::DeleteObject(backBitmap);
    gdi::DeleteObject(sheetBitmap);
    gdi::DeleteDC(back);
    gdi::DeleteDC(sheet);
  }
};

void Median(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

void BM_GdiPresentPlayfield(benchmark::State& state) {
  gdi::SetInkKept(false);
  gdi::Window screen = gdi::CreateScreen(1024, 768);
  Surfaces s;
  gdi::SetInkKept(true);
  gdi::Dc paint = gdi::GetDC(screen);
  for (auto _ : state) gdi::BitBlt(paint, 312, 84, 400, 600, s.back, 0, 0, gdi::SrcCopy);
  gdi::ReleaseDC(screen, paint);
  gdi::DestroyScreen(screen);
}
BENCHMARK(BM_GdiPresentPlayfield)->Apply(Median);

// The playfield presented from a screen-sized back buffer that keeps its ink, at 1024 x 768 and
// 1920 x 1080: the same 400 x 600 field and the same drawing, so the same inked pixels. Two back
// buffers with different streaks are presented by turns, so each copy changes what the last left.
void BM_GdiPresentInkedPlayfield(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width == 1920 ? 1080 : 768;
  const int left = width / 2 - 200, top = height / 2 - 300;
  gdi::Window screen = gdi::CreateScreen(width, height);
  gdi::Dc paint = gdi::GetDC(screen);
  gdi::Dc back[2];
  gdi::Obj bitmaps[2], old[2];
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(90, 140, 250));
  for (int k = 0; k < 2; ++k) {
    back[k] = gdi::CreateCompatibleDC(nullptr);
    bitmaps[k] = gdi::CreateCompatibleBitmap(back[k], width, height);
    old[k] = gdi::SelectObject(back[k], bitmaps[k]);
    for (int x = left + 3 + 11 * k; x < left + 400; x += 29) {
      const int y = top + (x * 37 + 101 * k) % 500;
      const gdi::Rect streak{x, y, x + 2, y + 80};
      gdi::FillRect(back[k], &streak, brush);
    }
    const gdi::Rect hud{left + 8, top + 8, left + 160, top + 30};
    gdi::FillRect(back[k], &hud, brush);
  }
  int turn = 0;
  for (auto _ : state) {
    gdi::BitBlt(paint, left, top, 400, 600, back[turn], left, top, gdi::SrcCopy);
    turn ^= 1;
  }
  for (int k = 0; k < 2; ++k) {
    gdi::SelectObject(back[k], old[k]);
    gdi::DeleteObject(bitmaps[k]);
    gdi::DeleteDC(back[k]);
  }
  gdi::DeleteObject(brush);
  gdi::ReleaseDC(screen, paint);
  gdi::DestroyScreen(screen);
}
BENCHMARK(BM_GdiPresentInkedPlayfield)->ArgName("width")->Arg(1024)->Arg(1920)->Apply(Median);

// Surfaces that keep a record of their ink skip black, so these two run on surfaces without it:
// the cost of a full pass.
void BM_GdiClearPlayfield(benchmark::State& state) {
  gdi::SetInkKept(false);
  Surfaces s;
  gdi::SetInkKept(true);
  const gdi::Rect r{0, 0, 400, 600};
  for (auto _ : state) gdi::FillRect(s.back, &r, gdi::GetStockObject(gdi::BlackBrush));
}
BENCHMARK(BM_GdiClearPlayfield)->Apply(Median);

// The frame's three passes over a 1024 x 768 back buffer, as the saver runs them: clear the
// playfield, draw a scene that leaves most of it black (masked sprites, streaks), copy it to the
// screen. The range says whether the surfaces keep a record of their ink (1) or not (0): with it,
// the clear and the copy touch only the stretches that were drawn.
void BM_GdiPlayfieldPasses(benchmark::State& state) {
  gdi::SetInkKept(state.range(0) != 0);
  gdi::Window screen = gdi::CreateScreen(1024, 768);
  gdi::Dc paint = gdi::GetDC(screen);
  gdi::Dc back = gdi::CreateCompatibleDC(nullptr);
  gdi::Obj backBitmap = gdi::CreateCompatibleBitmap(back, 1024, 768);
  gdi::Obj oldBack = gdi::SelectObject(back, backBitmap);
  gdi::SetInkKept(true);
  Surfaces s;
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, gdi::Rgb(120, 140, 255));
  gdi::Obj oldPen = gdi::SelectObject(back, pen);
  const gdi::Rect field{312, 84, 712, 684};
  int frame = 0;
  for (auto _ : state) {
    gdi::FillRect(back, &field, gdi::GetStockObject(gdi::BlackBrush));
    for (int i = 0; i < 8; ++i) {
      const int x = 300 + (i * 53 + frame * 3) % 420, y = 90 + (i * 71 + frame * 5) % 560;
      gdi::BitBlt(back, x, y, 96, 72, s.sheet, 288, 72, gdi::SrcAnd);
      gdi::BitBlt(back, x, y, 96, 72, s.sheet, 288, 0, gdi::SrcPaint);
    }
    for (int i = 0; i < 10; ++i) {
      const int x = 320 + i * 39, y = 84 + (i * 97 + frame * 9) % 600;
      gdi::MoveToEx(back, x, y, nullptr);
      gdi::LineTo(back, x, y + 70);
    }
    gdi::BitBlt(paint, 312, 84, 400, 600, back, 312, 84, gdi::SrcCopy);
    ++frame;
  }
  gdi::SelectObject(back, oldPen);
  gdi::DeleteObject(pen);
  gdi::SelectObject(back, oldBack);
  gdi::DeleteObject(backBitmap);
  gdi::DeleteDC(back);
  gdi::ReleaseDC(screen, paint);
  gdi::DestroyScreen(screen);
}
BENCHMARK(BM_GdiPlayfieldPasses)->Arg(0)->Arg(1)->Apply(Median);

void BM_GdiMaskedSprite(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    gdi::BitBlt(s.back, 152, 480, 96, 72, s.sheet, 288, 72, gdi::SrcAnd);
    gdi::BitBlt(s.back, 152, 480, 96, 72, s.sheet, 288, 0, gdi::SrcPaint);
  }
}
BENCHMARK(BM_GdiMaskedSprite)->Apply(Median);

void BM_GdiMirroredSprite(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    gdi::StretchBlt(s.back, 250, 480, -96, 72, s.sheet, 672, 72, 96, 72, gdi::SrcAnd);
    gdi::StretchBlt(s.back, 250, 480, -96, 72, s.sheet, 672, 0, 96, 72, gdi::SrcPaint);
  }
}
BENCHMARK(BM_GdiMirroredSprite)->Apply(Median);

// A flare: 64 x 64 stretched by the state's range (pixels per side), centred on the playfield.
void BM_GdiStretchedGlow(benchmark::State& state) {
  Surfaces s;
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state)
    gdi::StretchBlt(s.back, 200 - size / 2, 300 - size / 2, size, size, s.sheet, 0, 0, 64, 64,
                    gdi::SrcPaint);
}
BENCHMARK(BM_GdiStretchedGlow)->Arg(32)->Arg(200)->Arg(5000)->Apply(Median);

void BM_GdiWidePenLine(benchmark::State& state) {
  Surfaces s;
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, static_cast<int>(state.range(0)), gdi::Rgb(50, 200, 200));
  gdi::Obj old = gdi::SelectObject(s.back, pen);
  for (auto _ : state) {
    gdi::MoveToEx(s.back, 40, 500, nullptr);
    gdi::LineTo(s.back, 360, 100);
  }
  gdi::SelectObject(s.back, old);
  gdi::DeleteObject(pen);
}
BENCHMARK(BM_GdiWidePenLine)->Arg(1)->Arg(10)->Arg(20)->Apply(Median);

// A charged shot's ring: the whole ellipse with a two-pixel pen, the range its half-width (it
// grows every frame, from about 20 to past the playfield's width).
void BM_GdiWidePenEllipse(benchmark::State& state) {
  Surfaces s;
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 2, gdi::Rgb(90, 200, 255));
  gdi::Obj old = gdi::SelectObject(s.back, pen);
  const int rx = static_cast<int>(state.range(0)), ry = rx * 3 / 4;
  for (auto _ : state) gdi::Arc(s.back, 200 - rx, 300 - ry, 200 + rx, 300 + ry, 200, 300, 200, 300);
  gdi::SelectObject(s.back, old);
  gdi::DeleteObject(pen);
}
BENCHMARK(BM_GdiWidePenEllipse)->Arg(20)->Arg(60)->Arg(250)->Apply(Median);

// The hit-point and charge gauges: rounded rectangles with a one-pixel pen and without one.
void BM_GdiGaugeRoundRect(benchmark::State& state) {
  Surfaces s;
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, gdi::Rgb(255, 255, 255));
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(0, 0, 100));
  gdi::Obj oldPen = gdi::SelectObject(s.back, pen);
  gdi::Obj oldBrush = gdi::SelectObject(s.back, brush);
  for (auto _ : state) {
    gdi::SelectObject(s.back, pen);
    gdi::RoundRect(s.back, 167, 3, 268, 13, 5, 5);
    gdi::SelectObject(s.back, gdi::GetStockObject(gdi::NullPen));
    gdi::RoundRect(s.back, 168, 4, 250, 13, 5, 5);
  }
  gdi::SelectObject(s.back, oldPen);
  gdi::SelectObject(s.back, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);
}
BENCHMARK(BM_GdiGaugeRoundRect)->Apply(Median);

// A homing shot's trail: short strokes with pens from seven pixels down to two.
void BM_GdiTrailStrokes(benchmark::State& state) {
  Surfaces s;
  gdi::Obj pens[6];
  for (int i = 0; i < 6; ++i)
    pens[i] = gdi::CreatePen(gdi::PsSolid, 7 - i, gdi::Rgb(200, 200, 200));
  gdi::Obj old = gdi::SelectObject(s.back, pens[0]);
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) {
      gdi::SelectObject(s.back, pens[i]);
      gdi::MoveToEx(s.back, 100 + 9 * i, 300, nullptr);
      gdi::LineTo(s.back, 97 + 9 * i, 294);
    }
  }
  gdi::SelectObject(s.back, old);
  for (gdi::Obj p : pens) gdi::DeleteObject(p);
}
BENCHMARK(BM_GdiTrailStrokes)->Apply(Median);

void BM_GdiPolygonWithOutline(benchmark::State& state) {
  Surfaces s;
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 2, gdi::Rgb(255, 255, 255));
  gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(255, 255, 255));
  gdi::Obj oldPen = gdi::SelectObject(s.back, pen);
  gdi::Obj oldBrush = gdi::SelectObject(s.back, brush);
  const gdi::Point wing[] = {{200, 300}, {240, 250}, {300, 230}, {350, 240}, {330, 270}, {360, 290},
                             {320, 300}, {340, 330}, {290, 320}, {300, 350}, {250, 330}, {240, 360},
                             {220, 330}, {205, 320}};
  for (auto _ : state) gdi::Polygon(s.back, wing, 14);
  gdi::SelectObject(s.back, oldPen);
  gdi::SelectObject(s.back, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);
}
BENCHMARK(BM_GdiPolygonWithOutline)->Apply(Median);

// The score panel's text: a font created, used and deleted per call, as every frame does.
void BM_GdiScoreText(benchmark::State& state) {
  Surfaces s;
  gdi::SetBkMode(s.back, gdi::Transparent);
  for (auto _ : state) {
    gdi::Obj font = gdi::CreateFont(20, 14, 0, 0, gdi::FwMedium, false, false, false,
                                    gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                    gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
    gdi::Obj old = gdi::SelectObject(s.back, font);
    gdi::TextOut(s.back, 20, 20, "00012345", 8);
    gdi::SelectObject(s.back, old);
    gdi::DeleteObject(font);
  }
}
BENCHMARK(BM_GdiScoreText)->Apply(Median);

// A score popup: size and escapement change every frame, so its glyphs are rarely cached. The
// range is its starting height: 21 for small scores, 219 for the largest.
void BM_GdiTurningPopupText(benchmark::State& state) {
  Surfaces s;
  gdi::SetBkMode(s.back, gdi::Transparent);
  const int top = static_cast<int>(state.range(0));
  int frame = 0;
  for (auto _ : state) {
    const int height = top - frame % (top - 1), width = top - 2 - frame % (top - 3);
    gdi::Obj font = gdi::CreateFont(height, width, 50 * frame, 0, gdi::FwMedium, false, false, false,
                                    gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                    gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
    gdi::Obj old = gdi::SelectObject(s.back, font);
    gdi::TextOut(s.back, 200, 300, "20000x3", 7);
    gdi::SelectObject(s.back, old);
    gdi::DeleteObject(font);
    ++frame;
  }
}
BENCHMARK(BM_GdiTurningPopupText)->Arg(21)->Arg(219)->Apply(Median);

// A font of the game's fixed-pitch face, as the HUD and the popups create them.
gdi::Obj Gothic(int height, int width, int escapement = 0) {
  return gdi::CreateFont(height, width, escapement, 0, gdi::FwMedium, false, false, false,
                         gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways, gdi::ProofQuality,
                         gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
}

void Say(gdi::Dc dc, int x, int y, const char* text) {
  gdi::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// One frame's worth of the HUD's and the score panel's text, fonts made and dropped as every frame
// does: the gauges' numbers and the chain timer change from frame to frame, the rest stays.
void BM_GdiHudText(benchmark::State& state) {
  Surfaces s;
  gdi::SetBkMode(s.back, gdi::Transparent);
  int frame = 0;
  char text[40];
  for (auto _ : state) {
    gdi::Obj small = Gothic(8, 6);
    gdi::Obj old = gdi::SelectObject(s.back, small);
    gdi::SetTextColor(s.back, gdi::Rgb(255, 255, 255));
    std::snprintf(text, sizeof text, "%d", 100 - frame % 7);
    Say(s.back, 190, 4, text);
    Say(s.back, 140, 4, "LIFE:");
    Say(s.back, 270, 4, "/100");
    std::snprintf(text, sizeof text, "%d", frame % 100);
    Say(s.back, 150 + frame % 100, 18, text);
    Say(s.back, 140, 18, "SHOT:");
    Say(s.back, 270, 18, "/100");
    gdi::Obj chain = Gothic(12, 10);
    gdi::SelectObject(s.back, chain);
    std::snprintf(text, sizeof text, "NDB: x%d / %2d", 3, frame % 51);
    Say(s.back, 0, 34, text);
    gdi::Obj panel = Gothic(20, 14);
    gdi::SelectObject(s.back, panel);
    gdi::SetTextColor(s.back, gdi::Rgb(150, 150, 150));
    Say(s.back, 12, 8, "00012345");
    gdi::SetTextColor(s.back, gdi::Rgb(255, 255, 255));
    Say(s.back, 8, 4, "00012345");
    gdi::SelectObject(s.back, old);
    gdi::DeleteObject(small);
    gdi::DeleteObject(chain);
    gdi::DeleteObject(panel);
    ++frame;
  }
}
BENCHMARK(BM_GdiHudText)->Apply(Median);

// Score popups as the game draws them: each shrinks by a pixel and turns by five degrees a frame,
// so popups of the same score go through the same steps. The range is the score's starting
// height less 20 (0 for small scores, 200 for the largest); one iteration is one popup's life.
void BM_GdiScorePopupLife(benchmark::State& state) {
  Surfaces s;
  gdi::SetBkMode(s.back, gdi::Transparent);
  gdi::SetTextColor(s.back, gdi::Rgb(255, 255, 255));
  const int d = static_cast<int>(state.range(0)) * 100;
  char text[16];
  std::snprintf(text, sizeof text, "%dx3", d);
  for (auto _ : state) {
    for (int step = 1; (d + 2001 - 100 * step) / 100 > 1; ++step) {
      const int height = (d + 2001 - 100 * step) / 100, width = std::max(1, (d + 1801 - 100 * step) / 100);
      gdi::Obj font = Gothic(height, width, 50 * step);
      gdi::Obj old = gdi::SelectObject(s.back, font);
      Say(s.back, 200, 300 + width, text);
      gdi::SelectObject(s.back, old);
      gdi::DeleteObject(font);
    }
  }
}
BENCHMARK(BM_GdiScorePopupLife)->Arg(0)->Arg(10)->Arg(200)->Apply(Median);

}  // namespace
