// Draws each primitive the game uses through the drawing layer and writes the resulting pixels, one
// file per case. Built natively (our software layer) and for Windows (the real GDI); comparing the
// two sets of files shows where our layer departs from the system's.
//
// usage: vexillantine-conformance OUTDIR
// Each case writes OUTDIR/<group>.<case>.pix: width and height as little-endian 32-bit words, then
// width * height pixels 0x00RRGGBB, top row first. OUTDIR/cases.txt lists the cases in order.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "gdi/screen.h"

namespace {

// Size of the screen and of each case's surface. The coordinates in the cases are written for 128
// x 128, and those that go past it do so to exercise clipping.
constexpr int W = 128;
constexpr int H = 128;

// Sheets and palette as the game sets them up, shared by every case.
gdi::Obj Palette;
// Parallel to SheetDc and indexed by position in SheetResourceId, not by resource id. LoadSheets
// fills both, and it must run before a case draws, because the cases read these globals at draw
// time.
gdi::Obj Sheet[SheetCount];
gdi::Dc SheetDc[SheetCount];

// Builds the palette from the colour table of an 8-bit bitmap resource: a 40-byte header, then 256
// entries of 4 bytes. The size check covers both (1064 bytes) before anything is read. The caller
// owns the result.
gdi::Obj MakePalette() {
  std::size_t size = 0;
  const std::uint8_t* dib = gdi::FindBitmapResource(117, &size);
  if (!dib || size < 40 + 1024) return nullptr;
  gdi::PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* q = dib + 40 + 4 * i;
    // Bitmap colour entries are stored blue, green, red, so the bytes are taken in reverse. Entry
    // 2 starts at byte 40 + 8 = 48, with its red at byte 50.
    entries[i] = {q[2], q[1], q[0], 0};
  }
  return gdi::CreatePalette(entries, 256);
}

void LoadSheets(gdi::Dc screenDc) {
  // Comes before the loop because each sheet's device context selects this palette.
  Palette = MakePalette();
  for (int i = 0; i < SheetCount; ++i) {
    Sheet[i] = gdi::LoadSheetBitmap(SheetResourceId[i]);
    SheetDc[i] = gdi::CreateCompatibleDC(screenDc);
    // The sheet stays selected for the whole run, so that cases can copy from SheetDc directly.
    // The sheets and the palette can therefore be deleted only after these contexts.
    gdi::SelectObject(SheetDc[i], Sheet[i]);
    gdi::SelectPalette(SheetDc[i], Palette, false);
    gdi::RealizePalette(SheetDc[i]);
  }
}

// A background that makes raster operations visible: four coloured quadrants and a grey band.
void Backdrop(gdi::Dc dc) {
  const gdi::ColorRef colors[4] = {gdi::Rgb(200, 40, 40), gdi::Rgb(40, 200, 60),
                                   gdi::Rgb(40, 60, 220), gdi::Rgb(230, 210, 60)};
  for (int q = 0; q < 4; ++q) {
    // q % 2 is the column and q / 2 the row. For q = 1 the rectangle is {64, 0, 128, 64}, the
    // upper right quadrant; for q = 3 it is {64, 64, 128, 128}.
    gdi::Rect r{(q % 2) * W / 2, (q / 2) * H / 2, (q % 2 + 1) * W / 2, (q / 2 + 1) * H / 2};
    gdi::Obj brush = gdi::CreateSolidBrush(colors[q]);
    gdi::FillRect(dc, &r, brush);
    gdi::DeleteObject(brush);
  }
  // Rows 56 to 71, lying across the border between the upper and lower quadrants.
  gdi::Rect band{0, H / 2 - 8, W, H / 2 + 8};
  gdi::FillRect(dc, &band, gdi::GetStockObject(gdi::GrayBrush));
}

// A drawing to be run later on a fresh black surface, or on the backdrop if asked for. The name
// becomes the file name, so two cases with one name would overwrite each other's pixels.
struct Case {
  std::string name;
  bool backdrop;
  std::function<void(gdi::Dc)> draw;
};

// Draws with a pen (and brush) selected for the one call, as the game's behaviours do.
void WithPen(gdi::Dc dc, int width, gdi::ColorRef color, gdi::Obj brush,
             const std::function<void()>& draw) {
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, width, color);
  gdi::Obj oldPen = gdi::SelectObject(dc, pen);
  // A null brush means that the one already selected stays in use. A brush passed in still belongs
  // to the caller.
  gdi::Obj oldBrush = brush ? gdi::SelectObject(dc, brush) : nullptr;
  draw();
  // Both old objects go back before the pen is deleted, since GDI objects must not be deleted
  // while selected. This also frees the caller to delete its brush after the call.
  if (oldBrush) gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  gdi::DeleteObject(pen);
}

void Line(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  // The null says that the previous position is not wanted.
  gdi::MoveToEx(dc, x0, y0, nullptr);
  gdi::LineTo(dc, x1, y1);
}

// Only builds the list; nothing is drawn until main calls each draw. By then the tables and loop
// variables below are gone, so a lambda stored here must capture them by value. The inner lambdas
// passed to WithPen may capture by reference, because they run at once.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // Blackness ignores the source and shows just which pixels an operation covers.
  const std::pair<const char*, std::uint32_t> rops[] = {{"srccopy", gdi::SrcCopy},
                                                        {"srcand", gdi::SrcAnd},
                                                        {"srcpaint", gdi::SrcPaint},
                                                        {"blackness", gdi::Blackness}};
  // Raster operations from an 8-bit sheet: the angel's colour frame and its mask, the glow.
  for (auto [name, rop] : rops) {
    cases.push_back({std::string("rop.sheet-") + name, true, [rop](gdi::Dc dc) {
                       // Rows 70 to 81 were already written by the first copy, so the operation is
                       // also seen on top of its own result.
                       gdi::BitBlt(dc, 10, 10, 96, 72, SheetDc[0], 96, 0, rop);
                       gdi::BitBlt(dc, 20, 70, 96, 50, SheetDc[0], 96, 72, rop);
                       gdi::BitBlt(dc, 60, 4, 64, 64, SheetDc[1], 0, 0, rop);
                     }});
  }
  // Mask then colour, the game's way of drawing a sprite.
  cases.push_back({"rop.masked-sprite", true, [](gdi::Dc dc) {
                     // The AND clears the destination where the mask is black and keeps it where
                     // the mask is white. The OR then adds the colours into the cleared shape.
                     // Without the first step the backdrop's bits would mix into the sprite.
                     gdi::BitBlt(dc, 16, 20, 96, 72, SheetDc[0], 0, 72, gdi::SrcAnd);
                     gdi::BitBlt(dc, 16, 20, 96, 72, SheetDc[0], 0, 0, gdi::SrcPaint);
                   }});
  // Between two 32-bit surfaces, clipped at every edge.
  for (auto [name, rop] : rops) {
    cases.push_back({std::string("rop.surface-") + name, true, [rop](gdi::Dc dc) {
                       // Source and destination are the same surface. The part left of and above
                       // the surface is cut off, so pixel (0, 0) receives the source's (80, 70),
                       // and the last two columns ask for source columns 128 and 129, just
                       // outside.
                       gdi::BitBlt(dc, -20, -10, 70, 60, dc, 60, 60, rop);
                       // Only 38 of 70 columns and 28 of 60 rows fit. They are read from the top
                       // left corner, which the copy above has just changed, so the order of the
                       // two matters.
                       gdi::BitBlt(dc, 90, 100, 70, 60, dc, 0, 0, rop);
                     }});
  }

  // Stretches: mirrored (negative destination width), enlarged, reduced, odd ratios.
  struct Stretch {
    const char* name;
    // Destination box, sheet index, then source box. A negative width runs leftward from x, so the
    // mirrored entries give their right edge as x.
    int x, y, w, h, sheet, sx, sy, sw, sh;
    std::uint32_t rop;
  };
  const Stretch stretches[] = {
      {"mirror-angel-srcpaint", 106, 20, -96, 72, 0, 192, 0, 96, 72, gdi::SrcPaint},
      {"mirror-angel-srcand", 106, 20, -96, 72, 0, 192, 72, 96, 72, gdi::SrcAnd},
      {"mirror-blade-mask", 100, 0, -59, 128, 5, 61, 0, 59, 160, gdi::SrcAnd},
      {"glow-enlarge-2x", 0, 0, 128, 128, 1, 0, 0, 64, 64, gdi::SrcPaint},
      {"glow-reduce-37", 40, 40, 37, 37, 1, 0, 0, 64, 64, gdi::SrcPaint},
      {"glow-odd-91x23", 10, 50, 91, 23, 1, 0, 0, 64, 64, gdi::SrcPaint},
      {"wave-stretch-tall", 40, 0, 38, 128, 9, 0, 0, 38, 38, gdi::SrcPaint},
      {"orb-stretch-3x", 20, 20, 48, 48, 8, 0, 64, 16, 16, gdi::SrcPaint},
      {"cloud-mirror-copy", 120, 30, -100, 60, 15, 0, 0, 48, 32, gdi::SrcCopy},
      {"panel-stretch-copy", 0, 10, 128, 40, 2, 0, 0, 132, 32, gdi::SrcCopy},
  };
  for (const Stretch& s : stretches) {
    cases.push_back({std::string("stretch.") + s.name, true, [s](gdi::Dc dc) {
                       gdi::StretchBlt(dc, s.x, s.y, s.w, s.h, SheetDc[s.sheet], s.sx, s.sy, s.sw,
                                       s.sh, s.rop);
                     }});
  }

  // Which source column lands in each destination column: a source whose columns all differ,
  // stretched to reduced, enlarged and mirrored widths, one band of rows each.
  cases.push_back({"stretch.map-columns", false, [](gdi::Dc dc) {
                     gdi::Dc src = gdi::CreateCompatibleDC(dc);
                     // Made from dc and not from src: a new memory context holds a monochrome
                     // bitmap, and a bitmap compatible with it would lose the colours.
                     gdi::Obj bitmap = gdi::CreateCompatibleBitmap(dc, 64, 8);
                     gdi::Obj old = gdi::SelectObject(src, bitmap);
                     for (int x = 0; x < 64; ++x) {
                       gdi::Rect column{x, 0, x + 1, 8};
                       // The colour tells the column: red is 4x + 3, from 3 to 255. A result pixel
                       // with red 43 came from source column (43 - 3) / 4 = 10. Green runs the
                       // other way.
                       gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(4 * x + 3, 255 - 4 * x, 128));
                       gdi::FillRect(src, &column, brush);
                       gdi::DeleteObject(brush);
                     }
                     const int widths[] = {64, 37, 91, 127, -64, -37, -91, -127};
                     int y = 0;
                     for (int w : widths) {
                       // Mirrored bands start at the right edge and grow to the left.
                       int x = w < 0 ? 127 : 0;
                       gdi::StretchBlt(dc, x, y, w, 8, src, 0, 0, 64, 8, gdi::SrcCopy);
                       // Eight widths at 16 rows each fill the 128 rows, with 8 black rows between
                       // one band and the next.
                       y += 16;
                     }
                     // The bitmap must be out of the context before it is deleted.
                     gdi::SelectObject(src, old);
                     gdi::DeleteObject(bitmap);
                     gdi::DeleteDC(src);
                   }});

  // The same for rows: a source whose rows all differ, stretched to other heights side by side.
  cases.push_back({"stretch.map-rows", false, [](gdi::Dc dc) {
                     gdi::Dc src = gdi::CreateCompatibleDC(dc);
                     gdi::Obj bitmap = gdi::CreateCompatibleBitmap(dc, 8, 64);
                     gdi::Obj old = gdi::SelectObject(src, bitmap);
                     for (int y = 0; y < 64; ++y) {
                       gdi::Rect row{0, y, 8, y + 1};
                       gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(4 * y + 3, 255 - 4 * y, 128));
                       // Same coding by row: red 103 means source row (103 - 3) / 4 = 25.
                       gdi::FillRect(src, &row, brush);
                       gdi::DeleteObject(brush);
                     }
                     const int heights[] = {64, 37, 91, 127, 23};
                     int x = 0;
                     for (int h : heights) {
                       gdi::StretchBlt(dc, x, 0, 8, h, src, 0, 0, 8, 64, gdi::SrcCopy);
                       // Strips are 8 wide with gaps of 8, so the five of them end at column 71.
                       x += 16;
                     }
                     gdi::SelectObject(src, old);
                     gdi::DeleteObject(bitmap);
                     gdi::DeleteDC(src);
                   }});

  // One-pixel lines whose exact path passes through half-pixel points, in all eight octants:
  // they show how each implementation breaks the ties.
  const std::pair<int, int> octants[] = {{40, 20}, {20, 40}, {-20, 40}, {-40, 20},
                                         {-40, -20}, {-20, -40}, {20, -40}, {40, -20}};
  // Each line moves one step on the short axis for two on the long one. From (64, 64) towards
  // (104, 84), the exact path at x = 65 is y = 64.5, halfway between two rows.
  for (auto [dx, dy] : octants) {
    char name[40];
    // The + flag prints the sign of positive numbers too, which keeps the names of opposite
    // directions distinct and regular.
    std::snprintf(name, sizeof name, "line.tie-%+d%+d", dx, dy);
    cases.push_back({name, false, [dx, dy](gdi::Dc dc) {
                       WithPen(dc, 1, gdi::Rgb(255, 255, 255), nullptr,
                               [&] { Line(dc, 64, 64, 64 + dx, 64 + dy); });
                     }});
  }

  // Pens of every width the game reaches, in several directions, and dots (zero-length lines).
  for (int width = 0; width <= 30; ++width) {
    char name[40];
    // Two digits keep the files in numeric order when sorted by name.
    std::snprintf(name, sizeof name, "pen.width-%02d", width);
    cases.push_back({name, false, [width](gdi::Dc dc) {
                       WithPen(dc, width, gdi::Rgb(255, 255, 255), nullptr, [&] {
                         Line(dc, 10, 12, 118, 12);    // horizontal
                         Line(dc, 14, 20, 14, 118);    // vertical
                         Line(dc, 30, 30, 110, 110);   // diagonal
                         Line(dc, 30, 100, 118, 70);   // shallow
                         Line(dc, 60, 118, 75, 40);    // steep
                         Line(dc, 100, 30, 100, 30);   // a dot
                         Line(dc, 40, 60, 41, 61);     // a one-pixel step
                       });
                     }});
  }
  // Single wide lines at a few slopes, so that the edge rule can be read off one line at a time.
  const std::pair<int, int> slopes[] = {{80, 80}, {80, 30}, {30, 80}, {80, -30}};
  for (int width : {2, 3, 4, 6, 9}) {
    for (auto [dx, dy] : slopes) {
      char name[48];
      std::snprintf(name, sizeof name, "pen.slope-w%d-%+d%+d", width, dx, dy);
      cases.push_back({name, false, [width, dx, dy](gdi::Dc dc) {
                         WithPen(dc, width, gdi::Rgb(255, 255, 255), nullptr, [&] {
                           // Centred on (64, 64): for dx = 80, dy = -30 the line goes from (24,
                           // 79) to (104, 49).
                           Line(dc, 64 - dx / 2, 64 - dy / 2, 64 + dx / 2, 64 + dy / 2);
                         });
                       }});
    }
  }
  cases.push_back({"pen.palette-index", false, [](gdi::Dc dc) {
                     // A palette-index colour is looked up in the palette selected into the
                     // context drawn on, so this must come before the pens are used. Nothing has
                     // to be put back, as the context lasts for one case.
                     gdi::SelectPalette(dc, Palette, false);
                     gdi::RealizePalette(dc);
                     const int indexes[] = {47, 81, 96, 131, 141, 153, 177, 179, 183, 186, 187, 197};
                     int y = 6;
                     for (int i : indexes) {
                       WithPen(dc, 6, gdi::PaletteIndex(i), nullptr, [&] { Line(dc, 8, y, 120, y); });
                       y += 10;
                     }
                   }});

  // Polygons, filled with a brush, outlined or not.
  struct Poly {
    const char* name;
    // Held by value, so the copy captured in each case carries its own points.
    std::vector<gdi::Point> points;
  };
  const Poly polys[] = {
      {"triangle", {{64, 8}, {120, 110}, {8, 100}}},
      {"thin-triangle", {{10, 10}, {118, 20}, {12, 14}}},
      {"hexagon", {{64, 10}, {110, 37}, {110, 91}, {64, 118}, {18, 91}, {18, 37}}},
      {"concave", {{10, 10}, {118, 10}, {64, 64}, {118, 118}, {10, 118}, {40, 64}}},
      {"self-crossing", {{10, 10}, {118, 118}, {118, 10}, {10, 118}}},
      {"off-edge", {{-30, 40}, {90, -20}, {160, 140}}},
  };
  for (const Poly& p : polys) {
    // Three outlines for each shape: none, 1 pixel and 4 pixels.
    for (int outline = 0; outline <= 2; ++outline) {
      std::string name = std::string("polygon.") + p.name +
                         (outline == 0 ? "-nullpen" : outline == 1 ? "-pen1" : "-pen4");
      cases.push_back({name, false, [p, outline](gdi::Dc dc) {
                         gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(90, 160, 240));
                         gdi::Obj oldBrush = gdi::SelectObject(dc, brush);
                         if (outline == 0) {
                           // A fresh context has a black pen selected, which would paint over the
                           // edge of the fill. The null pen leaves the fill alone to be compared.
                           // As a stock object it is not deleted.
                           gdi::Obj oldPen = gdi::SelectObject(dc, gdi::GetStockObject(gdi::NullPen));
                           gdi::Polygon(dc, p.points.data(), static_cast<int>(p.points.size()));
                           gdi::SelectObject(dc, oldPen);
                         } else {
                           WithPen(dc, outline == 1 ? 1 : 4, gdi::Rgb(255, 220, 80), nullptr, [&] {
                             gdi::Polygon(dc, p.points.data(), static_cast<int>(p.points.size()));
                           });
                         }
                         gdi::SelectObject(dc, oldBrush);
                         gdi::DeleteObject(brush);
                       }});
    }
  }

  // Elliptical arcs: whole ellipses, quarter arcs, arcs through the box corners, pen widths.
  struct ArcCase {
    const char* name;
    // Bounding box, start point, end point, pen width. The two points only give directions from
    // the box's centre and need not lie on the curve. GDI runs counterclockwise by default: from
    // (114, 64) to (64, 14) is the upper right quarter, and the same points swapped give the other
    // three. Equal points give the whole ellipse.
    int l, t, r, b, sx, sy, ex, ey, width;
  };
  const ArcCase arcs[] = {
      {"circle-full", 14, 14, 114, 114, 114, 64, 114, 64, 1},
      {"ellipse-full", 4, 34, 124, 94, 0, 0, 0, 0, 1},
      {"quarter", 14, 14, 114, 114, 114, 64, 64, 14, 1},
      {"three-quarters", 14, 14, 114, 114, 64, 14, 114, 64, 1},
      {"corner-to-corner", 20, 20, 108, 108, 108, 108, 20, 20, 1},
      {"small", 60, 60, 68, 68, 68, 64, 60, 64, 1},
      {"wide-pen-3", 14, 14, 114, 114, 114, 64, 64, 114, 3},
      {"wide-pen-9", 20, 20, 108, 108, 10, 128, 128, 10, 9},
      {"wide-pen-20", 30, 30, 98, 98, 98, 64, 30, 64, 20},
      {"odd-box", 11, 27, 106, 78, 0, 128, 128, 128, 2},
  };
  for (const ArcCase& a : arcs) {
    cases.push_back({std::string("arc.") + a.name, false, [a](gdi::Dc dc) {
                       WithPen(dc, a.width, gdi::Rgb(255, 255, 255), nullptr, [&] {
                         gdi::Arc(dc, a.l, a.t, a.r, a.b, a.sx, a.sy, a.ex, a.ey);
                       });
                     }});
  }

  // Rounded rectangles as the HUD draws its gauges, and a few other corner sizes.
  struct Round {
    const char* name;
    // Box, width and height of the corner ellipse, pen width. Corners-big asks for a 200 x 200
    // ellipse in an 88 x 88 box, so the layer has to limit it; gauge-empty is a box one unit wide.
    int l, t, r, b, ew, eh, pen;
    bool nullBrush;
  };
  const Round rounds[] = {
      {"gauge-5x5", 8, 8, 109, 18, 5, 5, 1, false},
      {"gauge-outline", 8, 30, 109, 40, 5, 5, 1, true},
      {"gauge-short", 8, 50, 14, 60, 5, 5, 1, false},
      {"gauge-empty", 8, 70, 9, 80, 5, 5, 1, false},
      {"corners-20x10", 10, 86, 118, 120, 20, 10, 1, false},
      {"corners-big", 20, 20, 108, 108, 200, 200, 2, false},
      {"pen-3", 30, 40, 100, 90, 12, 12, 3, false},
  };
  for (const Round& r : rounds) {
    cases.push_back({std::string("roundrect.") + r.name, false, [r](gdi::Dc dc) {
                       // Either a shared stock brush or one created here. Only the created one is
                       // deleted below, after WithPen has deselected it.
                       gdi::Obj brush = r.nullBrush ? gdi::GetStockObject(gdi::NullBrush)
                                                    : gdi::CreateSolidBrush(gdi::Rgb(0, 74, 180));
                       WithPen(dc, r.pen, gdi::Rgb(255, 255, 255), brush, [&] {
                         gdi::RoundRect(dc, r.l, r.t, r.r, r.b, r.ew, r.eh);
                       });
                       if (!r.nullBrush) gdi::DeleteObject(brush);
                     }});
  }

  // Rectangle fills: ordinary, clipped, empty and inverted rectangles, stock and solid brushes.
  cases.push_back({"fillrect.mixed", true, [](gdi::Dc dc) {
                     // In order: ordinary, clipped at left and bottom, clipped at top and right,
                     // empty (left equals right), inverted (right less than left), and a single
                     // pixel at (40, 100), since right and bottom are exclusive.
                     const gdi::Rect rects[] = {{10, 10, 50, 40},  {-10, 90, 30, 140},
                                                {100, -5, 140, 20}, {60, 60, 60, 90},
                                                {90, 90, 70, 110},  {40, 100, 41, 101}};
                     gdi::Obj brush = gdi::CreateSolidBrush(gdi::Rgb(250, 250, 250));
                     for (const gdi::Rect& r : rects) gdi::FillRect(dc, &r, brush);
                     gdi::DeleteObject(brush);
                     gdi::Rect black{60, 20, 100, 50};
                     gdi::FillRect(dc, &black, gdi::GetStockObject(gdi::BlackBrush));
                     gdi::Rect dark{20, 50, 110, 56};
                     gdi::FillRect(dc, &dark, gdi::GetStockObject(gdi::DkGrayBrush));
                   }});

  // Text: may differ (different rasterisers); reported, not expected to match.
  struct TextCase {
    const char* name;
    // Width 0 lets the system choose the width that suits the height. Escapement is in tenths of a
    // degree, so 300 tilts the line by 30 degrees.
    int height, width, escapement, weight;
    bool italic;
    int pitch;
    const char* face;
    const char* text;
  };
  const TextCase texts[] = {
      {"gothic-hud", 12, 0, 0, gdi::FwMedium, false, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC",
       "SHOT: 0123"},
      {"gothic-20x14", 20, 14, 0, gdi::FwMedium, false, gdi::FixedPitch | gdi::FfModern,
       "MSGOTHIC", "STAGE 1"},
      {"mincho-kana", 24, 0, 0, gdi::FwMedium, true, gdi::VariablePitch | gdi::FfRoman,
       "MSMINCHO", "\x83\x58\x83\x65\x81\x5B\x83\x57"},
      {"gothic-escapement", 16, 0, 300, gdi::FwMedium, false, gdi::FixedPitch | gdi::FfModern,
       "MSGOTHIC", "NDB: x1"},
  };
  for (const TextCase& t : texts) {
    cases.push_back({std::string("text.") + t.name, false, [t](gdi::Dc dc) {
                       // The escapement is passed twice, for the baseline and for the characters,
                       // so that both turn together.
                       gdi::Obj font = gdi::CreateFont(
                           t.height, t.width, t.escapement, t.escapement, t.weight, t.italic, false,
                           false, gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                           gdi::ProofQuality, t.pitch, t.face);
                       gdi::Obj old = gdi::SelectObject(dc, font);
                       // Keeps the text's background box from being painted, so only the glyphs
                       // leave pixels.
                       gdi::SetBkMode(dc, gdi::Transparent);
                       gdi::SetTextColor(dc, gdi::Rgb(255, 255, 255));
                       // Counts bytes, not characters, so a two-byte character counts as two.
                       int n = 0;
                       while (t.text[n]) ++n;
                       gdi::TextOut(dc, 8, 60, t.text, n);
                       gdi::SelectObject(dc, old);
                       gdi::DeleteObject(font);
                     }});
  }
  return cases;
}

// Opened in binary mode so that Windows does not expand newline bytes. Buffered data may reach the
// disk only at fclose, so its result is part of the answer. A file has 8 + 128 * 128 * 4 = 65544
// bytes.
bool WritePixels(const std::string& path, const std::vector<std::uint32_t>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto word = [f](std::uint32_t v) {
    // Split by shifts, so the byte order does not depend on the machine: 128 is written as 80 00
    // 00 00 in hexadecimal.
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  word(W);
  word(H);
  for (std::uint32_t p : pixels) word(p);
  return std::fclose(f) == 0;
}

}  // namespace

// Exits with 2 for wrong usage and 1 for a failure. OUTDIR must already exist, because fopen does
// not create directories.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vexillantine-conformance OUTDIR\n", stderr);
    return 2;
  }
  const std::string out = argv[1];
  gdi::Window screen = gdi::CreateScreen(W, H);
  if (!screen) {
    std::fputs("cannot create the screen\n", stderr);
    return 1;
  }
  gdi::Dc screenDc = gdi::GetDC(screen);
  LoadSheets(screenDc);

  // The sheets' bytes, so that a comparison can tell apart builds made from different artwork.
  if (std::FILE* sheets = std::fopen((out + "/sheets.txt").c_str(), "wb")) {
    for (int id : SheetResourceId) {
      std::size_t size = 0;
      const std::uint8_t* data = gdi::FindBitmapResource(id, &size);
      // 32-bit FNV-1a: XOR the byte in, then multiply, wrapping at 32 bits. A resource that is not
      // found keeps the start value, 811c9dc5.
      std::uint32_t hash = 2166136261u;
      for (std::size_t i = 0; data && i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
      std::fprintf(sheets, "%d %zu %08x\n", id, size, static_cast<unsigned>(hash));
    }
    std::fclose(sheets);
  }

  std::FILE* list = std::fopen((out + "/cases.txt").c_str(), "wb");
  if (!list) {
    std::fprintf(stderr, "cannot write %s/cases.txt\n", out.c_str());
    return 1;
  }
  // One buffer serves all the cases, as each read fills the whole screen's worth of pixels.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(W) * H);
  int failures = 0;
  for (const Case& c : Cases()) {
    // A fresh back buffer per case, built as the game builds its own.
    gdi::Dc dc = gdi::CreateCompatibleDC(screenDc);
    gdi::Obj bitmap = gdi::CreateCompatibleBitmap(screenDc, W, H);
    gdi::Obj oldBitmap = gdi::SelectObject(dc, bitmap);
    gdi::Rect all{0, 0, W, H};
    // Black is the known start for each case, so no pixels carry over from the one before.
    gdi::FillRect(dc, &all, gdi::GetStockObject(gdi::BlackBrush));
    if (c.backdrop) Backdrop(dc);
    c.draw(dc);
    // ReadScreen reads screens and not memory surfaces, so the result is copied there first. The
    // copy covers the whole screen and leaves nothing of the previous case.
    gdi::BitBlt(screenDc, 0, 0, W, H, dc, 0, 0, gdi::SrcCopy);
    gdi::SelectObject(dc, oldBitmap);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
    gdi::ReadScreen(screen, pixels.data());
    // A failed write is counted and the run continues; the case is still listed, and the exit code
    // reports it at the end.
    if (!WritePixels(out + "/" + c.name + ".pix", pixels)) ++failures;
    std::fprintf(list, "%s\n", c.name.c_str());
  }
  std::fclose(list);

  for (int i = 0; i < SheetCount; ++i) {
    // The context goes first because the sheet and the palette are still selected in it. The
    // palette is shared by all of them and so waits until after the loop.
    gdi::DeleteDC(SheetDc[i]);
    gdi::DeleteObject(Sheet[i]);
  }
  gdi::DeleteObject(Palette);
  gdi::ReleaseDC(screen, screenDc);
  gdi::DestroyScreen(screen);
  // With everything released the count must be zero, so an object that a case forgets to delete
  // fails the whole run, though the pixel files are already written.
  if (gdi::LiveObjectCount() != 0) {
    std::fprintf(stderr, "%d drawing objects left behind\n", gdi::LiveObjectCount());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
