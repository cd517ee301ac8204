// The rifleman's beam and the smoke that rises from his rifle during a volley.
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/rifleman/rifleman.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "display/gentle.h"

NAME_BEHAVIOR(RifleBeam);
NAME_BEHAVIOR(MuzzlePuffCyan);
NAME_BEHAVIOR(MuzzlePuffGrey);

namespace {

// What the beam keeps in the shared record's generic fields.
struct BeamFields {
  std::uint16_t& colourClock;  // counter0
  std::uint16_t& length;       // counter1, in pixels
  std::uint16_t& penWidth;     // counter2
  explicit BeamFields(Actor& a)
      : colourClock(a.counter0), length(a.counter1), penWidth(a.counter2) {}
};

// What a puff keeps.
struct PuffFields {
  std::uint8_t& size;  // phase: 60 down to 4 in steps of 4
  explicit PuffFields(Bullet& b) : size(b.phase) {}
};

constexpr int StrongBlue = 131;
constexpr int PaleCyan = 186;

void Line(int x0, int y0, int x1, int y1) {
  gdi::MoveToEx(BackBuffer, x0, y0, nullptr);
  gdi::LineTo(BackBuffer, x1, y1);
}

enum class Smoke { Cyan, Grey };

void MuzzlePuff(Bullet& b, Smoke smoke) {
  PuffFields f(b);
  if (FirstCall(b)) {
    b.vx = -4;
    b.vy = -(Random() & 7);
    f.size = 60;
  }
  const int c = (smoke == Smoke::Cyan ? 4 : 3) * f.size;
  const gdi::ColorRef colour = smoke == Smoke::Cyan ? gdi::Rgb(0, c, c) : gdi::Rgb(c, c, c);
  {
    // A one-pixel diagonal with a wide pen shows as a round blob.
    const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, f.size / 2, colour));
    Line(b.x, b.y, b.x + 1, b.y + 1);
  }
  b.x += b.vx;
  b.y += b.vy;
  f.size = static_cast<std::uint8_t>(f.size - 4);
  if (f.size == 0) ClearBullet(b);
}

}  // namespace

void RifleBeam(Actor& a) {
  BeamFields f(a);
  if (FirstCall(a)) {
    a.attrs = static_cast<std::uint8_t>(a.attrs | DrainHazard);
    f.penWidth = 30;
    a.halfHeight = 20;
  }
  a.halfWidth = f.length / 2 + 10;

  f.colourClock = static_cast<std::uint16_t>(f.colourClock + 1);
  {
    // The round pen ends make the bar's ends round; the first frame is a blob 30 across.
    const ScopedObject pen(
        BackBuffer, gdi::CreatePen(gdi::PsSolid, f.penWidth,
                                   gdi::PaletteIndex(Alternating(f.colourClock & 1, SlowBeat())
                                                         ? StrongBlue
                                                         : PaleCyan)));
    Line(a.x + f.length / 2, a.y, a.x - f.length / 2, a.y);
  }
  f.length = static_cast<std::uint16_t>(f.length + 5);
  f.penWidth = static_cast<std::uint16_t>(f.penWidth - 1);

  a.x += a.vx;
  a.vx -= 1;

  if (a.x > PlayfieldRight() + 10 || a.x < PlayfieldLeft() - 50 || a.y > PlayfieldBottom() + 10 ||
      a.y < PlayfieldTop() - 10) {
    ClearActor(a);
  }
}

void MuzzlePuffCyan(Bullet& b) { MuzzlePuff(b, Smoke::Cyan); }
void MuzzlePuffGrey(Bullet& b) { MuzzlePuff(b, Smoke::Grey); }
