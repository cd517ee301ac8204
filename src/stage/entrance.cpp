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

namespace {

gdi::Point Polar(int cx, int cy, int radius, int degrees) {
  const double theta = degrees * DegToRad;
  return {cx + TruncToInt(radius * std::cos(theta)), cy + TruncToInt(radius * std::sin(theta))};
}

}  // namespace

void BossEntrance(Actor& a) {
  const EntranceLook& look = RoundPlan(BossRound).entrance;

  const int b = std::min(a.counter1 + 10, 250);
  a.counter1 = static_cast<std::uint16_t>(b);

  gdi::Obj pen;
  gdi::Obj brush;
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

  const int r = std::min(a.counter0 + 5, look.radiusCap);
  a.counter0 = static_cast<std::uint16_t>(r);

  const int angle = a.hp;
  const int cx = a.x + look.dx;
  const int cy = a.y + look.dy;
  gdi::Point hexagon[6];
  for (int k = 0; k < 6; ++k) hexagon[k] = Polar(cx, cy + 20, r, angle - 90 + 60 * k);
  const gdi::Point slashes[3][2] = {
      {Polar(cx, cy, r - 30, angle - 60), Polar(cx, cy, r - 50, angle + 120)},
      {Polar(cx, cy, r - 60, angle + 40), Polar(cx, cy, r - 60, angle + 200)},
      {Polar(cx, cy, r - 125, angle + 120), Polar(cx, cy, r - 80, angle + 85)},
  };

  a.scaleX -= 0.5;
  a.hp = static_cast<std::int16_t>(a.hp + TruncToInt(a.scaleX));
  if (a.scaleX < 0) {
    a.scaleX = 0.0;
    a.counter2 += 1;
  }

  a.param += 1;
  if (a.counter2 <= 20 || (a.param & 1)) gdi::Polygon(BackBuffer, hexagon, 6);
  if (r > 10) {
    gdi::SelectObject(BackBuffer, pen);
    for (const auto& slash : slashes) {
      gdi::MoveToEx(BackBuffer, slash[0].x, slash[0].y, nullptr);
      gdi::LineTo(BackBuffer, slash[1].x, slash[1].y);
    }
  }
  gdi::SelectObject(BackBuffer, oldPen);
  gdi::SelectObject(BackBuffer, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);

  if (r > 110 && (a.param >= 30 || (a.param & 1))) {
    for (int k = 0; k < look.ghostCount; ++k) {
      const EntranceGhost& g = look.ghosts[k];
      gdi::BitBlt(BackBuffer, a.x + g.dx, a.y + g.dy, g.width, g.height, SpriteSheet[g.sheet], 0,
                  g.srcY, gdi::SrcPaint);
    }
  }

  if (a.counter2 > 30) {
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
