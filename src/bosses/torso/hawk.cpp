#include <cmath>
#include <cstdint>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "bosses/torso/torso.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "player/angel.h"
#include "display/gentle.h"

NAME_BEHAVIOR(SwoopHawk);

namespace {

// What the hawk keeps in the shared record's generic fields.
struct HawkFields {
  std::uint16_t& heading;    // counter0: degrees, 0 pointing right, growing clockwise
  std::uint16_t& age;        // counter1: frames lived; its colour blinks with it
  std::uint16_t& stage;      // counter2: the stage bits below
  std::uint8_t& diveSpeed;   // phase: pixels a frame along the heading while diving
  explicit HawkFields(Actor& h)
      : heading(h.counter0), age(h.counter1), stage(h.counter2), diveSpeed(h.phase) {}
};

// Stage bits.
constexpr std::uint16_t Grown = 0x01;
constexpr std::uint16_t Spun = 0x02;
constexpr std::uint16_t Diving = 0x04;
constexpr std::uint16_t Reared = 0x08;

constexpr int TopDiveSpeed = 20;
constexpr int OffscreenMargin = 80;

struct Vertex {
  double offset;  // degrees from the heading
  double radius;
};

// Body spike along the heading, then the wings and inner feathers in mirrored pairs.
constexpr Vertex Figure[5][3] = {
    {{187.5, 38.33}, {172.5, 38.33}, {0, 37}},
    {{218.9, 39.83}, {188.1, 35.36}, {188.4, 27.29}},
    {{171.9, 35.36}, {141.1, 39.83}, {171.6, 27.29}},
    {{245.8, 21.93}, {194, 12.37}, {206.6, 6.71}},
    {{166, 12.37}, {114.2, 21.93}, {153.4, 6.71}},
};

void DrawHawk(Actor& h) {
  HawkFields hawk(h);
  const ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 1, gdi::PaletteIndex(131)));
  const int shade = Alternating(hawk.age & 1, SlowBeat()) ? 96 : 47;
  const ScopedObject brush(BackBuffer, gdi::CreateSolidBrush(gdi::PaletteIndex(shade)));
  for (const auto& triangle : Figure) {
    gdi::Point points[3];
    for (int i = 0; i < 3; ++i) {
      const double theta = (hawk.heading + triangle[i].offset) * DegToRad;
      points[i].x = h.x + TruncToInt(std::cos(theta) * (triangle[i].radius * h.scaleX));
      points[i].y = h.y + TruncToInt(std::sin(theta) * (triangle[i].radius * h.scaleY));
    }
    gdi::Polygon(BackBuffer, points, 3);
  }
}

void Turn(Actor& h, int degrees) {
  HawkFields hawk(h);
  hawk.heading = static_cast<std::uint16_t>(hawk.heading + degrees);
}

}  // namespace

void SwoopHawk(Actor& h) {
  HawkFields hawk(h);
  if (FirstCall(h)) {
    h.scaleX = 0.1;
    h.scaleY = 0.1;
    h.attrs = static_cast<std::uint8_t>(h.attrs | ContactHazard);
    h.halfWidth = 20;
    h.halfHeight = 20;
  }

  DrawHawk(h);

  if (hawk.stage == 0) {
    h.scaleX += 0.05;
    h.scaleY += 0.05;
    if (h.scaleX > 1.5) {
      hawk.stage = static_cast<std::uint16_t>(hawk.stage | Grown);
      h.scaleX = 1.5;
      h.scaleY = 1.5;
    }
  }

  const std::uint16_t stage = hawk.stage;
  if (stage == 0) {
    h.y -= 2;
    Turn(h, 30);
  } else if ((stage & Grown) && !(stage & Spun)) {
    Turn(h, 30);
    if (hawk.heading >= 90) hawk.stage = static_cast<std::uint16_t>(hawk.stage | Spun);
  } else if ((stage & Spun) && !(stage & Reared)) {
    Turn(h, 30);
    if (hawk.heading >= 80 && hawk.heading <= 110) {
      h.vy = -12;
      hawk.heading = 90;
      hawk.stage = static_cast<std::uint16_t>(hawk.stage | Reared);
    }
  }
  // Also folds back a heading that the dive turned below zero (2 - 5 wraps to 65533, then 13).
  if (hawk.heading >= 360) hawk.heading = static_cast<std::uint16_t>(hawk.heading % 360);

  hawk.age = static_cast<std::uint16_t>(hawk.age + 1);

  if ((hawk.stage & Reared) && !(hawk.stage & Diving)) {
    h.scaleY -= 0.1;
    h.vy += 1;
    if (h.vy >= 0) hawk.stage = static_cast<std::uint16_t>(hawk.stage | Diving);
  }

  if (hawk.stage & Diving) {
    h.scaleY += 0.05;
    if (h.scaleY >= 2.0) h.scaleY = 2.0;
    // The turn compares plain numbers, without going round 360: it may take the long way.
    if (const Actor* player = FindActor(PlayerAngel)) {
      const int target = HeadingToward(h.x, h.y, player->x, player->y);
      if (hawk.heading < target) Turn(h, 5);
      if (hawk.heading > target) Turn(h, -5);
    }
    const double r = hawk.heading * DegToRad;
    h.vx = TruncToInt(hawk.diveSpeed * std::cos(r));
    h.vy = TruncToInt(hawk.diveSpeed * std::sin(r));
    if (hawk.diveSpeed < TopDiveSpeed) hawk.diveSpeed = static_cast<std::uint8_t>(hawk.diveSpeed + 1);
  }

  h.x += h.vx;
  h.y += h.vy;

  if (OutsidePlayfield(h.x, h.y, OffscreenMargin)) ClearActor(h);
}
