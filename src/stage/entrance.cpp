/*
 * Times and draws the effect that lets a round's boss in. The director spawns one BossEntrance
 * record and sets its spin before the first call. Each call grows the figure, draws it and slows
 * the spin; once the spin has run out, a count of still frames decides when to spawn the shards,
 * set BossEntered and clear the record.
 */
#include "stage/entrance.h"

#include <algorithm>
#include <cmath>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/effects.h"
#include "stage/plan.h"
#include "display/gentle.h"

namespace {

// What the entrance keeps in the shared record's generic fields.
struct EntranceFields {
  std::uint16_t& radius;      // counter0: the hexagon's radius, growing to the look's cap
  std::uint16_t& brightness;  // counter1: the pen's and brush's level, growing to 250
  std::uint16_t& stillFrames; // counter2: frames since the spin stopped
  std::uint16_t& age;         // param: frames since it appeared
  std::int16_t& hexAngle;     // hp: the hexagon's angle in degrees
  double& spin;               // scaleX: degrees turned a frame
  explicit EntranceFields(Actor& a)
      : radius(a.counter0), brightness(a.counter1), stillFrames(a.counter2), age(a.param),
        hexAngle(a.hp), spin(a.scaleX) {}
};

// Screen y grows downward, so a larger angle turns clockwise and -90 points straight up. A
// negative radius lands on the opposite side of the centre, as the slash ends do while r is small.
gdi::Point Polar(int cx, int cy, int radius, int degrees) {
  const double theta = degrees * DegToRad;
  return {cx + TruncToInt(radius * std::cos(theta)), cy + TruncToInt(radius * std::sin(theta))};
}

}  // namespace

void BossEntrance(Actor& a) {
  const EntranceLook& look = RoundPlan(BossRound).entrance;
  EntranceFields e(a);

  const int b = std::min(e.brightness + 10, 250);
  e.brightness = static_cast<std::uint16_t>(b);

  gdi::Obj pen;
  gdi::Obj brush;
  // Below 16 bits a pixel the colours are fixed palette entries, so there b only widens the pen,
  // up to 250 / 20 = 12.
  if (gdi::GetDeviceCaps(DisplayInfo, gdi::BitsPixel) < 16) {
    pen = gdi::CreatePen(gdi::PsSolid, b / 20, gdi::PaletteIndex(177));
    brush = gdi::CreateSolidBrush(gdi::PaletteIndex(186));
  } else {
    pen = gdi::CreatePen(gdi::PsSolid, b / 20, gdi::Rgb(b / 2, (b - 20) & 255, (b - 20) & 255));
    brush = gdi::CreateSolidBrush(gdi::Rgb(b / 2, b, b));
  }
  gdi::Obj nullPen = gdi::GetStockObject(gdi::NullPen);
  gdi::Obj oldPen = gdi::SelectObject(BackBuffer, nullPen);
  gdi::Obj oldBrush = gdi::SelectObject(BackBuffer, brush);

  const int r = std::min(e.radius + 5, look.radiusCap);
  e.radius = static_cast<std::uint16_t>(r);

  const int angle = e.hexAngle;
  const int cx = a.x + look.dx;
  const int cy = a.y + look.dy;
  gdi::Point hexagon[6];
  for (int k = 0; k < 6; ++k) hexagon[k] = Polar(cx, cy + 20, r, angle - 90 + 60 * k);
  const gdi::Point slashes[3][2] = {
      {Polar(cx, cy, r - 30, angle - 60), Polar(cx, cy, r - 50, angle + 120)},
      {Polar(cx, cy, r - 60, angle + 40), Polar(cx, cy, r - 60, angle + 200)},
      {Polar(cx, cy, r - 125, angle + 120), Polar(cx, cy, r - 80, angle + 85)},
  };

  // From a start of 30 the spin reaches 0 on the 60th call. Each later call takes it to -0.5, puts
  // it back to 0 and adds a still frame, so the burst comes on call 91.
  e.spin -= 0.5;
  e.hexAngle = static_cast<std::int16_t>(e.hexAngle + TruncToInt(e.spin));
  if (e.spin < 0) {
    e.spin = 0.0;
    e.stillFrames += 1;
  }

  e.age += 1;
  if (Alternating(e.stillFrames <= 20 || (e.age & 1), true)) gdi::Polygon(BackBuffer, hexagon, 6);
  if (r > 10) {
    gdi::SelectObject(BackBuffer, pen);
    for (const auto& slash : slashes) {
      gdi::MoveToEx(BackBuffer, slash[0].x, slash[0].y, nullptr);
      gdi::LineTo(BackBuffer, slash[1].x, slash[1].y);
    }
  }
  // The old objects go back first: GDI can't delete a pen or brush that is still selected into a
  // device context.
  gdi::SelectObject(BackBuffer, oldPen);
  gdi::SelectObject(BackBuffer, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);

  if (r > 110 && Alternating(e.age >= 30 || (e.age & 1), true)) {
    for (int k = 0; k < look.ghostCount; ++k) {
      const EntranceGhost& g = look.ghosts[k];
      gdi::BitBlt(BackBuffer, a.x + g.dx, a.y + g.dy, g.width, g.height, SpriteSheet[g.sheet], 0,
                  g.srcY, gdi::SrcPaint);
    }
  }

  // A full pool only costs shards: BossEntered is set however many were spawned, so the round
  // can't stall here.
  if (e.stillFrames > 30) {
    for (int i = 0; i < 30; ++i) {
      Actor* shard = SpawnActor(ShardBurst);
      if (shard == nullptr) continue;
      shard->x = BossPostX() + look.dx + RandomSignedStep(127);
      shard->y = BossPostY() + 20 + RandomSignedStep(127);
      shard->phase = static_cast<std::uint8_t>(i & 1);
      shard->param = 1;
    }
    BossEntered = 1;
    ClearActor(a);
  }
}
NAME_BEHAVIOR(BossEntrance);
