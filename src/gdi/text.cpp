// Text output with FreeType, faces found through the font table (font_files.h), Shift-JIS input
// through iconv.
//
// Metrics follow the platform's conventions for the game's requests:
// - a positive height is the cell height (the face's ascent plus descent), a negative one the em
//   height, zero a default of 16 pixels;
// - the width is the advance of a half-width character; on a fixed-pitch request a double-byte
//   Shift-JIS character advances twice that, on a variable-pitch one each glyph advances by its own
//   scaled width; zero keeps the face's own proportions;
// - the reference point is the top-left of the first cell, and an escapement (tenths of a degree,
//   modulo 3600) turns the whole run, glyphs included, counter-clockwise about it;
// - italic is a synthetic slant.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/font_files.h"
#include "gdi/internal.h"
#include "gdi/software.h"

namespace gdi {
namespace sw {
namespace {

struct Face {
  FT_Face face = nullptr;
  double cellUnits = 0;  // ascent + descent in font units
  double ascentUnits = 0;
  double halfAdvanceUnits = 0;
};

struct GlyphKey {
  const Face* face;
  std::uint32_t code;
  int emX64, emY64;
  int escapement;
  bool italic;
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::size_t h = std::hash<const void*>()(k.face);
    for (std::uint64_t v :
         {std::uint64_t{k.code}, std::uint64_t(std::uint32_t(k.emX64)), std::uint64_t(std::uint32_t(k.emY64)),
          std::uint64_t(std::uint32_t(k.escapement)), std::uint64_t{k.italic}})
      h = h * 1099511628211ull ^ v;
    return h;
  }
};

struct Glyph {
  int left = 0, top = 0;  // bitmap offset from the pen's origin, top measured upwards
  int width = 0, rows = 0;
  // Rows of alpha are stride bytes apart: width of coverage and Pad zeros, so that the blend may
  // take four pixels at a time up to the end of any row.
  static constexpr int Pad = 3;
  int stride = Pad;
  std::vector<std::uint8_t> alpha;
  // Per row, lo | hi << 16: columns [lo, hi) hold all of its coverage.
  std::vector<std::uint32_t> covered;
  double advanceUnits = 0;  // the unscaled advance, for variable pitch
  std::uint64_t lastUse = 0;  // the call that last drew it, for trimming
};

// Where each row of a coverage bitmap is not zero, as Glyph::covered keeps it.
std::vector<std::uint32_t> CoveredColumns(const std::uint8_t* alpha, int width, int stride, int rows) {
  std::vector<std::uint32_t> covered(static_cast<std::size_t>(rows), 0);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* a = alpha + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    int lo = 0, hi = width;
    while (lo < hi && a[lo] == 0) ++lo;
    while (hi > lo && a[hi - 1] == 0) --hi;
    if (lo < hi) covered[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(lo) |
                                                        static_cast<std::uint32_t>(hi) << 16;
  }
  return covered;
}

struct Engine {
  bool ready = false;
  bool fontsAvailable = true;
  FT_Library library = nullptr;
  iconv_t sjis = reinterpret_cast<iconv_t>(-1);
  std::unordered_map<std::string, std::unique_ptr<Face>> faces;  // by file and index
  std::unordered_map<std::string, Face*> byRequest;              // by requested face and family
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
  std::size_t glyphBytes = 0;  // the coverage the cached glyphs hold
  bool lastValid = false;  // the last face request and its answer (see FaceFor)
  std::string lastFace;
  int lastPitchAndFamily = 0;
  Face* lastFaceFound = nullptr;

  Engine() {
    ready = FT_Init_FreeType(&library) == 0;
    // A C library without the Windows code page (the web build's) has plain Shift-JIS, which
    // decodes every double-byte code the game draws the same way.
    sjis = iconv_open("UTF-32LE", "CP932");
    if (sjis == reinterpret_cast<iconv_t>(-1)) sjis = iconv_open("UTF-32LE", "SJIS");
  }
  ~Engine() {
    glyphs.clear();
    for (auto& [name, f] : faces)
      if (f->face) FT_Done_Face(f->face);
    faces.clear();
    if (library) FT_Done_FreeType(library);
    if (sjis != reinterpret_cast<iconv_t>(-1)) iconv_close(sjis);
  }
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// The family to look up. The game's Windows faces map to the IPA faces Debian ships.
std::string FamilyFor(const FontRequest& f) {
  std::string face = f.face;
  std::string upper = face;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "MSGOTHIC" || upper == "MS GOTHIC") return "IPAGothic";
  if (upper == "MSMINCHO" || upper == "MS MINCHO") return "IPAMincho";
  if (face == "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF")
    return "IPAPGothic";  // the dialogs' proportional gothic, spelt in full-width letters
  if (!face.empty()) return face;
  if ((f.pitchAndFamily & 0xF0) == FfRoman) return "IPAMincho";
  return "IPAGothic";
}

Face* OpenFace(Engine& e, const std::string& family) {
  auto found = e.byRequest.find(family);
  if (found != e.byRequest.end()) return found->second;
  Face* result = nullptr;
  FontFile file;
  if (FindFontFile(family, file)) {
    const std::string key = file.path + "#" + std::to_string(file.index);
    auto& slot = e.faces[key];
    if (!slot) {
      auto f = std::make_unique<Face>();
      if (FT_New_Face(e.library, file.path.c_str(), file.index, &f->face) == 0 &&
          FT_IS_SCALABLE(f->face)) {
        // The cell is the typographic ascent plus descent: for the IPA faces that is the em, as
        // it is for the faces they stand in for, whose glyphs therefore come out the same size.
        // Their Windows descent is larger and would shrink every glyph by a tenth.
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
        if (os2 && os2->sTypoAscender > 0 && os2->sTypoAscender - os2->sTypoDescender > 0) {
          f->ascentUnits = os2->sTypoAscender;
          f->cellUnits = os2->sTypoAscender - os2->sTypoDescender;
        } else if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
          f->ascentUnits = os2->usWinAscent;
          f->cellUnits = os2->usWinAscent + os2->usWinDescent;
        } else {
          f->ascentUnits = f->face->ascender;
          f->cellUnits = f->face->ascender - f->face->descender;
        }
        if (f->cellUnits <= 0) f->cellUnits = f->face->units_per_EM;
        const FT_UInt zero = FT_Get_Char_Index(f->face, '0');
        if (zero && FT_Load_Glyph(f->face, zero, FT_LOAD_NO_SCALE) == 0)
          f->halfAdvanceUnits = static_cast<double>(f->face->glyph->advance.x);
        if (f->halfAdvanceUnits <= 0) f->halfAdvanceUnits = f->face->units_per_EM / 2.0;
        slot = std::move(f);
      } else {
        if (f->face) FT_Done_Face(f->face);
      }
    }
    result = slot.get();
  }
  e.byRequest[family] = result;
  return result;
}

// The game asks for the same few faces with a new font every frame: the last answer is kept.
Face* FaceFor(Engine& e, const FontRequest& f) {
  if (!e.lastValid || e.lastPitchAndFamily != f.pitchAndFamily || e.lastFace != f.face) {
    e.lastFaceFound = OpenFace(e, FamilyFor(f));
    e.lastFace = f.face;
    e.lastPitchAndFamily = f.pitchAndFamily;
    e.lastValid = true;
  }
  return e.lastFaceFound;
}

// One Shift-JIS character from text; false at a malformed byte sequence.
bool NextChar(Engine& e, const unsigned char* p, int left, std::uint32_t* code, int* used) {
  const unsigned char b = p[0];
  const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  *used = lead ? 2 : 1;
  if (lead && left < 2) return false;
  if (!lead && b < 0x80) {
    *code = b;
    return true;
  }
  if (!lead && b >= 0xA1 && b <= 0xDF) {
    *code = 0xFF61 + (b - 0xA1);  // half-width katakana
    return true;
  }
  if (e.sjis == reinterpret_cast<iconv_t>(-1)) return false;
  char in[2] = {static_cast<char>(p[0]), static_cast<char>(lead ? p[1] : 0)};
  unsigned char out[4] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inLeft = static_cast<std::size_t>(*used), outLeft = 4;
  iconv(e.sjis, nullptr, nullptr, nullptr, nullptr);
  if (iconv(e.sjis, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0)
    return false;
  *code = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
  return true;
}

std::size_t GlyphBytes(const Glyph& g) {
  return g.alpha.size() + g.covered.size() * sizeof(std::uint32_t);
}

Glyph* RenderGlyph(Engine& e, Face& f, const GlyphKey& key) {
  auto it = e.glyphs.find(key);
  if (it != e.glyphs.end()) return &it->second;
  Glyph g;
  FT_Face face = f.face;
  if (FT_Set_Char_Size(face, key.emX64, key.emY64, 72, 72) != 0) return nullptr;
  const double angle = key.escapement / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double slant = key.italic ? 0.2 : 0.0;
  // Shear, then rotate; FreeType's y axis points up, so counter-clockwise is the usual sense.
  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
  m.xy = static_cast<FT_Fixed>(std::lround((c * slant - s) * 65536));
  m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
  m.yy = static_cast<FT_Fixed>(std::lround((s * slant + c) * 65536));
  FT_Vector origin{0, 0};
  FT_Set_Transform(face, &m, &origin);
  const FT_UInt index = FT_Get_Char_Index(face, key.code);
  const bool loaded = FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) == 0 &&
                      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
  FT_Set_Transform(face, nullptr, nullptr);
  if (!loaded) return nullptr;
  const FT_Bitmap& bm = face->glyph->bitmap;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.stride = g.width + Glyph::Pad;
  g.alpha.assign(static_cast<std::size_t>(g.stride) * static_cast<std::size_t>(g.rows), 0);
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::memcpy(g.alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.stride), src,
                static_cast<std::size_t>(g.width));
  }
  // Glyph bitmaps are far smaller than 65536 pixels a side (sizes stop at 4096).
  g.covered = CoveredColumns(g.alpha.data(), g.width, g.stride, g.rows);
  e.glyphBytes += GlyphBytes(g);
  if (index && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0)
    g.advanceUnits = static_cast<double>(face->glyph->advance.x);
  return &e.glyphs.emplace(key, std::move(g)).first->second;
}

// A colour's three channels in 16-bit lanes of one word, so that one multiply scales all three.
inline std::uint64_t Spread(std::uint32_t c) {
  return (c & 0xFFu) | (std::uint64_t{c & 0xFF00u} << 8) | (std::uint64_t{c & 0xFF0000u} << 16);
}

// (text * al + dest * (255 - al) + 127) / 255 per channel. Each lane stays below 65536, where
// v / 255 == (v + 1 + (v >> 8)) >> 8 exactly.
inline std::uint32_t Mix(std::uint64_t text, std::uint32_t dest, std::uint32_t al) {
  constexpr std::uint64_t Lanes = 0x000000FF00FF00FFull;
  const std::uint64_t v = text * al + Spread(dest) * (255 - al) + 0x0000007F007F007Full;
  const std::uint64_t q = ((v + 0x0000000100010001ull + ((v >> 8) & Lanes)) >> 8) & Lanes;
  return static_cast<std::uint32_t>((q & 0xFFu) | ((q >> 8) & 0xFF00u) | ((q >> 16) & 0xFF0000u));
}

// The text's colour ready for blending: as a word, spread into lanes, and for four pixels at a time.
struct TextColour {
  std::uint32_t rgb;
  std::uint64_t text;
#if defined(__SSE2__)
  // A colour with anything in its top byte (never the case for a resolved colour) takes the plain
  // loop, which writes it whole.
  bool wide;
  __m128i lanes, solid;
  const std::uint32_t* overBlack;  // Mix(text, 0, coverage) for every coverage
#endif
  explicit TextColour(std::uint32_t c) : rgb(c), text(Spread(c)) {
#if defined(__SSE2__)
    wide = (c >> 24) == 0;
    // A frame's texts come in a few colours: the last few tables are kept.
    struct Table {
      std::uint32_t rgb = 0;
      bool made = false;
      std::array<std::uint32_t, 256> mixes;
    };
    static std::array<Table, 4> tables;
    static std::size_t next = 0;
    Table* t = nullptr;
    for (Table& k : tables)
      if (k.made && k.rgb == c) t = &k;
    if (!t) {
      t = &tables[next];
      next = (next + 1) % tables.size();
      t->rgb = c;
      t->made = true;
      t->mixes[0] = 0;
      for (std::uint32_t al = 1; al < 256; ++al) t->mixes[al] = al == 255 ? c : Mix(text, 0, al);
    }
    overBlack = t->mixes.data();
    const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_setzero_si128());
    lanes = _mm_unpacklo_epi64(one, one);
    solid = _mm_set1_epi32(static_cast<int>(c));
#endif
  }
};

// One stretch of a row: n pixels from d, their coverage from a. Coverage 0 leaves a pixel as it
// is (all 32 bits), 255 writes the colour, anything between mixes as Mix does. The pixels up to
// room (at least n) have coverage 0 and may be rewritten with their own values.
inline void BlendSpan(const TextColour& tc, std::uint32_t* d, const std::uint8_t* a, int n, int room) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes with Mix's arithmetic: every lane stays below 65536 and
  // the products fit 16 bits, so the results are Mix's bit for bit (for every v below 65536,
  // v * 0x8081 >> 23 is v / 255). Over black, where much of the HUD's text lies, the results are
  // the colour's own mixes with 0, looked up.
  if (tc.wide) {
    if (((n + 3) & ~3) <= room) n = (n + 3) & ~3;
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(127);
    const __m128i by255 = _mm_set1_epi16(static_cast<short>(0x8081));  // v / 255 == v * 0x8081 >> 23
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= n; x += 4) {
      std::uint32_t four;
      std::memcpy(&four, a + x, 4);
      if (four == 0) continue;
      if (four == 0xFFFFFFFFu) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), tc.solid);
        continue;
      }
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(dv, zero)) == 0xFFFF) {
        const std::uint32_t* k = tc.overBlack;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                         _mm_setr_epi32(static_cast<int>(k[four & 255]),
                                        static_cast<int>(k[(four >> 8) & 255]),
                                        static_cast<int>(k[(four >> 16) & 255]),
                                        static_cast<int>(k[four >> 24])));
        continue;
      }
      const __m128i a8 = _mm_cvtsi32_si128(static_cast<int>(four));
      const __m128i a16 = _mm_unpacklo_epi8(a8, zero);           // a0 a1 a2 a3 in 16 bits
      const __m128i a2 = _mm_unpacklo_epi16(a16, a16);           // a0 a0 a1 a1 a2 a2 a3 a3
      const __m128i aLo = _mm_unpacklo_epi32(a2, a2);            // a0 x4, a1 x4
      const __m128i aHi = _mm_unpackhi_epi32(a2, a2);            // a2 x4, a3 x4
      auto mix = [&](__m128i dd, __m128i al) {
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(tc.lanes, al),
                                  _mm_mullo_epi16(dd, _mm_sub_epi16(full, al)));
        v = _mm_add_epi16(v, half);
        return _mm_srli_epi16(_mm_mulhi_epu16(v, by255), 7);
      };
      const __m128i lo = mix(_mm_unpacklo_epi8(dv, zero), aLo);
      const __m128i hi = mix(_mm_unpackhi_epi8(dv, zero), aHi);
      // Mix keeps three channels; an uncovered pixel keeps its top byte too.
      const __m128i a0 = _mm_cmpeq_epi8(a8, zero);
      const __m128i a00 = _mm_unpacklo_epi8(a0, a0);
      const __m128i uncovered = _mm_unpacklo_epi16(a00, a00);
      const __m128i mixed = _mm_andnot_si128(top, _mm_packus_epi16(lo, hi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                       _mm_or_si128(mixed, _mm_and_si128(dv, _mm_and_si128(uncovered, top))));
    }
  }
#else
  (void)room;
#endif
  for (; x < n; ++x) {
    const std::uint32_t al = a[x];
    if (al == 0) continue;
    if (al == 255) {
      d[x] = tc.rgb;
      continue;
    }
    d[x] = Mix(tc.text, d[x], al);
  }
}

// A glyph's coverage and where it sits against the pen: a cached glyph's or a run's copy of it.
struct Coverage {
  const std::uint8_t* alpha;
  const std::uint32_t* covered;
  int left, top, width, rows, stride;
  // A run's glyphs put together: per row, the glyphs' own covered stretches, which are what gets
  // marked as inked (spans[spanRows[r]] to spans[spanRows[r + 1]], as in Glyph::covered).
  const std::uint32_t* spans = nullptr;
  const std::uint32_t* spanRows = nullptr;
};

void Blend(Surface& s, const Coverage& g, int ox, int oy, const TextColour& tc, Ink ink) {
  const int x0 = ox + g.left, y0 = oy - g.top;
  const int cx0 = std::max(x0, 0), cx1 = std::min(x0 + g.width, s.width);
  const int cy0 = std::max(y0, 0), cy1 = std::min(y0 + g.rows, s.height);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const std::size_t width = static_cast<std::size_t>(g.stride);
  const std::uint8_t* a = g.alpha + static_cast<std::size_t>(cy0 - y0) * width;
  if (s.bpp == 8) {
    for (int y = cy0; y < cy1; ++y, a += width) {
      std::uint8_t* row = s.Row8(y);
      for (int x = cx0; x < cx1; ++x)
        if (a[x - x0] >= 128) row[x] = ink.index;
    }
    return;
  }
  std::uint32_t* row = s.Row32(cy0);
  const std::size_t stride = static_cast<std::size_t>(s.width);
  // The surface's ink record, when it keeps one: each row's covered stretch is marked as
  // Surface::Mark does, without Mark's checks, which hold here.
  std::uint64_t* inked = s.KeepsInk() ? s.InkRow(cy0) : nullptr;
  const std::size_t inkWords = static_cast<std::size_t>(s.inkWords);
  const std::uint32_t* covered = g.covered + (cy0 - y0);
  // Past the covered columns come the glyph's uncovered ones and its row's padding.
  const int end = std::min(x0 + g.width + Glyph::Pad, s.width);
  for (int y = cy0; y < cy1;
       ++y, a += width, row += stride, ++covered, inked += inked ? inkWords : 0) {
    // Only the row's covered columns are looked at (and marked as inked): the rest has
    // coverage 0, which leaves the pixel as it is.
    const int lo = std::max(cx0, x0 + static_cast<int>(*covered & 0xFFFFu));
    const int hi = std::min(cx1, x0 + static_cast<int>(*covered >> 16));
    if (lo < hi) {
      auto mark = [&](int from, int to) {
        Surface::SetBits(inked, Surface::FirstTouched(from), Surface::EndTouched(to));
      };
      if (inked && !g.spanRows) {
        mark(lo, hi);
      } else if (inked) {
        for (std::uint32_t k = g.spanRows[y - y0]; k < g.spanRows[y - y0 + 1]; ++k) {
          const int from = std::max(cx0, x0 + static_cast<int>(g.spans[k] & 0xFFFFu));
          const int to = std::min(cx1, x0 + static_cast<int>(g.spans[k] >> 16));
          if (from < to) mark(from, to);
        }
      }
      BlendSpan(tc, row + lo, a + (lo - x0), hi - lo, end - lo);
    }
  }
}

// Runs laid out before: the HUD and the panel draw the same strings in the same fonts every
// frame, and a score popup turns and shrinks through the same steps whenever the same score comes
// up. A run keeps its glyphs (pointers into the glyph cache, which is only ever trimmed together
// with the runs) and, for each, the terms of its position exactly as a fresh layout adds them to
// the reference point, so that a run drawn from here blends the very same coverage at the very
// same pixels, in the same order. The key is the request's own values, from which the face's
// metrics derive everything else; colour and background are applied at drawing time.
struct RunKey {
  const Face* face;
  int height, width, escapement;
  bool fixed, italic;
  bool operator==(const RunKey&) const = default;
};
struct PlacedGlyph {
  Glyph* glyph;
  // The glyph's origin is (x + across + down, y - rise + drop) for the reference point (x, y):
  // the pen's and the ascent's shares of the turned offset, kept apart as the layout adds them.
  double across, down, rise, drop;
};
// An unturned run's glyphs as one picture, when no two of them cover the same pixel: then each
// pixel gets the one coverage it would get glyph by glyph, and the run blends row by row, each
// destination row once.
struct Composite {
  Glyph image;  // left and top against the reference point, as a glyph's against the pen
  std::vector<std::uint32_t> spans, spanRows;
};

// Composites are kept small; places further out than this take the glyph by glyph way, which
// guards every glyph's place against overflow.
constexpr int CompositeMost = 1 << 16, CompositeReach = 1 << 29;

struct Run {
  RunKey key;
  std::string text;
  std::uint64_t hash = 0;
  std::uint64_t lastUse = 0;
  double pen = 0;  // the run's whole advance
  double cell = 0, c = 1, sn = 0;  // for the background box
  std::vector<PlacedGlyph> glyphs;
  std::unique_ptr<Composite> composite;  // unturned runs that have one
};

std::unique_ptr<Composite> Compose(const std::vector<PlacedGlyph>& glyphs) {
  // Without a turn every glyph sits at whole pixels: the pen along, the ascent down.
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::size_t glyphRows = 0;
  bool any = false;
  for (const PlacedGlyph& pl : glyphs) {
    const Glyph& g = *pl.glyph;
    if (g.width == 0 || g.rows == 0) continue;
    const int gx = static_cast<int>(pl.across) + g.left, gy = static_cast<int>(pl.drop) - g.top;
    minX = any ? std::min(minX, gx) : gx;
    minY = any ? std::min(minY, gy) : gy;
    maxX = any ? std::max(maxX, gx + g.width) : gx + g.width;
    maxY = any ? std::max(maxY, gy + g.rows) : gy + g.rows;
    glyphRows += static_cast<std::size_t>(g.rows);
    any = true;
  }
  const int w = maxX - minX, h = maxY - minY;
  if (!any || w > 4096 || w * h > CompositeMost) return nullptr;
  auto c = std::make_unique<Composite>();
  Glyph& im = c->image;
  im.left = minX;
  im.top = -minY;
  im.width = w;
  im.rows = h;
  im.stride = w + Glyph::Pad;
  im.alpha.assign(static_cast<std::size_t>(im.stride) * static_cast<std::size_t>(h), 0);
  // Each glyph row's covered stretch: row << 32 | lo | hi << 16, sorted into rows, low ends first.
  std::vector<std::uint64_t> rowSpans;
  rowSpans.reserve(glyphRows);
  for (const PlacedGlyph& pl : glyphs) {
    const Glyph& g = *pl.glyph;
    const int gx = static_cast<int>(pl.across) + g.left - minX;
    const int gy = static_cast<int>(pl.drop) - g.top - minY;
    for (int r = 0; r < g.rows; ++r) {
      const std::uint32_t cov = g.covered[static_cast<std::size_t>(r)];
      if (cov == 0) continue;
      const int lo = static_cast<int>(cov & 0xFFFFu), hi = static_cast<int>(cov >> 16);
      const std::uint8_t* from =
          g.alpha.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(g.stride);
      std::uint8_t* to = im.alpha.data() +
                         static_cast<std::size_t>(gy + r) * static_cast<std::size_t>(im.stride) +
                         static_cast<std::size_t>(gx);
      for (int x = lo; x < hi; ++x) {
        if (from[x] == 0) continue;
        if (to[x] != 0) return nullptr;  // two glyphs over one pixel: blended in turn, not as one
        to[x] = from[x];
      }
      rowSpans.push_back(std::uint64_t(std::uint32_t(gy + r)) << 32 | std::uint32_t(gx + lo) |
                         std::uint32_t(gx + hi) << 16);
    }
  }
  im.covered = CoveredColumns(im.alpha.data(), im.width, im.stride, im.rows);
  std::sort(rowSpans.begin(), rowSpans.end(), [](std::uint64_t a, std::uint64_t b) {
    return (a >> 32) != (b >> 32) ? a < b : (a & 0xFFFFu) < (b & 0xFFFFu);
  });
  // Per row, stretches that meet or overlap joined.
  c->spans.reserve(rowSpans.size());
  c->spanRows.assign(static_cast<std::size_t>(h) + 1, 0);
  std::size_t k = 0;
  for (int r = 0; r < h; ++r) {
    const std::size_t first = c->spans.size();
    for (; k < rowSpans.size() && (rowSpans[k] >> 32) == static_cast<std::uint64_t>(r); ++k) {
      const std::uint32_t span = static_cast<std::uint32_t>(rowSpans[k]);
      if (c->spans.size() > first && (span & 0xFFFFu) <= (c->spans.back() >> 16)) {
        const std::uint32_t hi = std::max(c->spans.back() >> 16, span >> 16);
        c->spans.back() = (c->spans.back() & 0xFFFFu) | hi << 16;
      } else {
        c->spans.push_back(span);
      }
    }
    c->spanRows[static_cast<std::size_t>(r) + 1] = static_cast<std::uint32_t>(c->spans.size());
  }
  return c;
}

// One pass over the key and the text: the same hash picks the front slot and the map's bucket.
std::uint64_t HashRun(const RunKey& k, const char* text, int length) {
  constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
  auto mix = [](std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * M;
    return h ^ (h >> 29);
  };
  std::uint64_t h = mix(reinterpret_cast<std::uintptr_t>(k.face), std::uint64_t(std::uint32_t(k.height)));
  h = mix(h, std::uint64_t(std::uint32_t(k.width)) | std::uint64_t(std::uint32_t(k.escapement)) << 32);
  h = mix(h, std::uint64_t{k.fixed} | std::uint64_t{k.italic} << 1 |
                std::uint64_t(std::uint32_t(length)) << 2);
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, text + i, 8);
    h = mix(h, v);
  }
  if (i < length) {
    std::uint64_t v = 0;
    std::memcpy(&v, text + i, static_cast<std::size_t>(length - i));
    h = mix(h, v);
  }
  return h;
}

bool keepRuns = true;

// Counts calls that use runs and glyphs, for trimming the least recently used.
std::uint64_t useClock = 0;

// Drops the entries of a cache used less recently than its median entry; lastUse(entry) reads an
// entry's last use.
template <typename Map, typename LastUse>
void DropOlderHalf(Map& cache, LastUse lastUse) {
  std::vector<std::uint64_t> uses;
  uses.reserve(cache.size());
  for (const auto& entry : cache) uses.push_back(lastUse(entry));
  auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
  std::nth_element(uses.begin(), middle, uses.end());
  const std::uint64_t keepFrom = *middle;
  std::erase_if(cache, [&](const auto& entry) { return lastUse(entry) < keepFrom; });
}

// Runs by hash (a run whose key and text differ from another's with the same hash replaces it),
// with a small direct-mapped front that most calls of a frame find theirs in. Bounded: popups
// come in ever new sizes; the least recently drawn half goes when it is full.
struct RunCache {
  static constexpr std::size_t Cap = 4096, FrontSize = 256;
  std::unordered_map<std::uint64_t, std::unique_ptr<Run>> byHash;
  std::array<Run*, FrontSize> front{};

  static bool Same(const Run& r, const RunKey& k, const char* text, int length) {
    return r.key == k && r.text.size() == static_cast<std::size_t>(length) &&
           std::memcmp(r.text.data(), text, static_cast<std::size_t>(length)) == 0;
  }
  Run* Find(std::uint64_t hash, const RunKey& k, const char* text, int length) {
    Run*& slot = front[hash % FrontSize];
    Run* r = slot;
    if (!r || r->hash != hash) {
      auto it = byHash.find(hash);
      if (it == byHash.end()) return nullptr;
      r = it->second.get();
    }
    if (!Same(*r, k, text, length)) return nullptr;
    slot = r;
    r->lastUse = ++useClock;
    return r;
  }
  void Clear() {
    byHash.clear();
    front.fill(nullptr);
  }
  void Add(std::unique_ptr<Run> run) {
    if (byHash.size() >= Cap) {
      DropOlderHalf(byHash, [](const auto& entry) { return entry.second->lastUse; });
      front.fill(nullptr);
    }
    run->lastUse = ++useClock;
    Run* r = run.get();
    auto [it, added] = byHash.try_emplace(r->hash, nullptr);
    if (!added) {
      for (Run*& f : front)
        if (f == it->second.get()) f = nullptr;
    }
    it->second = std::move(run);
    front[r->hash % FrontSize] = r;
  }
};

RunCache& Runs() {
  static auto* runs = new RunCache;
  return *runs;
}

// The glyph cache is bounded too, in glyphs and in bytes: a whole cycle's popups, every size and
// turn of them, come to about 2,800 glyphs and 27 MB of coverage, and are then drawn from here
// without FreeType. Past either bound the least recently used half goes, and with it every kept
// run, since runs point into it. Only between calls.
constexpr std::size_t GlyphsMost = 4096, GlyphBytesMost = GlyphCacheBytesMost;

void TrimGlyphs(Engine& e, std::size_t coming) {
  if (e.glyphs.size() + coming <= GlyphsMost && e.glyphBytes <= GlyphBytesMost) return;
  // A glyph drawn from a kept run was used when the run was.
  RunCache& runs = Runs();
  for (const auto& [h, r] : runs.byHash)
    for (const PlacedGlyph& pl : r->glyphs) pl.glyph->lastUse = std::max(pl.glyph->lastUse, r->lastUse);
  runs.Clear();
  DropOlderHalf(e.glyphs, [](const auto& entry) { return entry.second.lastUse; });
  e.glyphBytes = 0;
  for (const auto& [k, g] : e.glyphs) e.glyphBytes += GlyphBytes(g);
  if (e.glyphs.size() + coming > GlyphsMost || e.glyphBytes > GlyphBytesMost) {
    e.glyphs.clear();
    e.glyphBytes = 0;
  }
}

// Draws a run's glyphs, as laid out or as kept, at the reference point.
void DrawGlyphs(Surface& s, const std::vector<PlacedGlyph>& glyphs, int x, int y, std::uint32_t rgb,
                Ink ink) {
  constexpr double Far = 1 << 30;
  const TextColour tc(rgb);
  for (const PlacedGlyph& pl : glyphs) {
    const double ox = x + pl.across + pl.down, oy = y - pl.rise + pl.drop;
    if (std::abs(ox) > Far || std::abs(oy) > Far) continue;  // nowhere near the surface
    const Glyph& g = *pl.glyph;
    Blend(s, Coverage{g.alpha.data(), g.covered.data(), g.left, g.top, g.width, g.rows, g.stride},
          static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)), tc, ink);
  }
}

}  // namespace

bool DrawText(Dc dc, int x, int y, const char* text, int length) {
  Surface* s = Target(dc);
  if (!s) return true;
  Engine& e = TheEngine();
  if (!e.ready || !e.fontsAvailable) return true;
  const FontRequest& request = dc->font->font;
  Face* face = FaceFor(e, request);
  if (!face) return true;
  const std::uint32_t rgb = Resolve(dc, dc->textColor);
  const Ink ink = MakeInk(*s, rgb);
  const bool fixed = (request.pitchAndFamily & 3) != VariablePitch;
  const int escapement = ((request.escapement % 3600) + 3600) % 3600;

  constexpr double Far = 1 << 30;
  // The background box (opaque mode) is drawn from the run's advance, then the glyphs.
  auto background = [&](double pen, double cell, double c, double sn) {
    if (BkMode(dc) == Transparent || pen <= 0) return;
    const Ink bk = MakeInk(*s, Resolve(dc, dc->bkColor));
    Point corners[4];
    const double uv[4][2] = {{0, 0}, {pen, 0}, {pen, cell}, {0, cell}};
    for (int k = 0; k < 4; ++k) {
      // Screen position of a point (u along the baseline, v down the cell) of the unturned text.
      const double px = x + uv[k][0] * c + uv[k][1] * sn, py = y - uv[k][0] * sn + uv[k][1] * c;
      corners[k] = Point{static_cast<int>(std::lround(std::clamp(px, -Far, Far))),
                         static_cast<int>(std::lround(std::clamp(py, -Far, Far)))};
    }
    FillPolygonInk(*s, corners, 4, bk);
  };

  RunCache& runs = Runs();
  const RunKey key{face, request.height, request.width, escapement, fixed, request.italic};
  std::uint64_t hash = 0;
  if (keepRuns) {
    hash = HashRun(key, text, length);
    if (const Run* kept = runs.Find(hash, key, text, length)) {
      background(kept->pen, kept->cell, kept->c, kept->sn);
      if (kept->composite && x > -CompositeReach && x < CompositeReach && y > -CompositeReach &&
          y < CompositeReach) {
        const Composite& c = *kept->composite;
        const Glyph& im = c.image;
        Blend(*s,
              Coverage{im.alpha.data(), im.covered.data(), im.left, im.top, im.width, im.rows, im.stride,
                       c.spans.data(), c.spanRows.data()},
              x, y, TextColour(rgb), ink);
      } else {
        DrawGlyphs(*s, kept->glyphs, x, y, rgb, ink);
      }
      return true;
    }
  }

  const double upem = face->face->units_per_EM;
  double emY;
  if (request.height > 0)
    emY = request.height * upem / face->cellUnits;
  else if (request.height < 0)
    emY = -static_cast<double>(request.height);
  else
    emY = 16 * upem / face->cellUnits;
  const double cell = emY * face->cellUnits / upem;
  // Far beyond any size the screen can show: refuse rather than rasterise megapixel glyphs.
  if (emY > 4096 || std::abs(request.width) > 4096) return true;
  double emX = emY;
  double half = std::max(1.0, std::round(emY * face->halfAdvanceUnits / upem));  // whole pixels
  if (request.width != 0) {
    half = std::abs(request.width);
    emX = half * upem / face->halfAdvanceUnits;
  }
  const int emX64 = std::max(1, static_cast<int>(std::lround(emX * 64)));
  const int emY64 = std::max(1, static_cast<int>(std::lround(emY * 64)));
  const double ascent = std::round(cell * face->ascentUnits / face->cellUnits);
  // Without a turn the cosine and sine are exactly 1 and 0.
  const double angle = escapement / 10.0 * std::numbers::pi / 180.0;
  const double c = escapement == 0 ? 1.0 : std::cos(angle);
  const double sn = escapement == 0 ? 0.0 : std::sin(angle);

  const auto* p = reinterpret_cast<const unsigned char*>(text);
  static thread_local std::vector<PlacedGlyph> run;
  run.clear();
  // Trimmed only between calls, since the run holds pointers into the cache.
  TrimGlyphs(e, static_cast<std::size_t>(length));
  const std::uint64_t use = ++useClock;
  double pen = 0;
  for (int i = 0; i < length;) {
    std::uint32_t code = 0;
    int used = 1;
    const bool ok = NextChar(e, p + i, length - i, &code, &used);
    i += used;
    if (!ok) code = '?';
    Glyph* g = RenderGlyph(e, *face, GlyphKey{face, code, emX64, emY64, escapement, request.italic});
    double advance = used == 2 ? 2 * half : half;
    if (!fixed && g) advance = std::round(g->advanceUnits * emX / upem);
    if (g) {
      g->lastUse = use;
      run.push_back(PlacedGlyph{g, pen * c, ascent * sn, pen * sn, ascent * c});
    }
    pen += advance;
  }

  background(pen, cell, c, sn);
  DrawGlyphs(*s, run, x, y, rgb, ink);

  if (keepRuns && pen < Far) {
    auto made = std::make_unique<Run>();
    made->key = key;
    made->text.assign(text, static_cast<std::size_t>(length));
    made->hash = hash;
    made->pen = pen;
    made->cell = cell;
    made->c = c;
    made->sn = sn;
    made->glyphs = run;
    if (escapement == 0) made->composite = Compose(run);
    runs.Add(std::move(made));
  }
  return true;
}

}  // namespace sw

void SetFontsAvailable(bool available) { sw::TheEngine().fontsAvailable = available; }

void SetTextRunsKept(bool kept) { sw::keepRuns = kept; }

std::size_t GlyphCacheBytes() { return sw::TheEngine().glyphBytes; }

}  // namespace gdi
