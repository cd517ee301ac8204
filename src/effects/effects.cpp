/*
 * Ages and draws short-lived effects: turning score numbers, sparks, light flares and spinning
 * shards. RunFrame calls an actor's behaviour once per frame; the behaviour sets up its record,
 * draws onto BackBuffer, advances its own counters and position, and finishes with ClearActor.
 * Record fields change meaning between behaviours: phase is a start delay for shards and drain
 * sparks but a multiplier for score numbers, and counter0 may count up or down.
 */
#include "effects/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "effects/sparks.h"
#include "display/gentle.h"

namespace {

// Caps the drawn flare at 96 x 96 pixels, as the sheet image is 64 x 64.
constexpr double GentleFlareScale = 1.5;

template <int Life>
void Flare(Actor& a, double widthCap) {
  if (a.counter0 > Life) {
    ClearActor(a);
    return;
  }
  // A flare starting wider than 2.0 is drawn Life times instead of Life + 1.
  if (a.scaleX > 2.0 && a.counter0 == 0) a.counter0 = 1;
  a.counter0 = static_cast<std::uint16_t>(a.counter0 + 1);
  // Gentle: an explosion's light stays near its source instead of filling the playfield.
  const double sx = Gentle ? std::min(a.scaleX, GentleFlareScale) : a.scaleX;
  const double sy = Gentle ? std::min(a.scaleY, GentleFlareScale) : a.scaleY;
  const int left = TruncToInt(a.x - 32 * sx);
  const int top = TruncToInt(a.y - 32 * sy);
  gdi::StretchBlt(BackBuffer, left, top, TruncToInt(64 * sx), TruncToInt(64 * sy), SpriteSheet[1],
                  0, 0, 64, 64, gdi::SrcPaint);
  // The record grows uncapped even in gentle mode, so it stays the same in both modes.
  a.scaleX *= 1.25;
  if (a.scaleX <= widthCap) {
    a.scaleY *= 1.25;
  } else if (a.scaleY > 0) {
    a.scaleY *= 0.5;
  }
}

}  // namespace

void ScorePopup(Actor& a) {
  if (FirstCall(a)) {
    const int p = a.param;
    // Rounds to hundreds, with 50 going down: 150 gives 100, 151 gives 200. The extra 1 in the
    // counters makes steps of 100 land exactly on 101, which the equality tests need.
    const int r = p % 100;
    int d = p - r;
    if (r > 50) d += 100;
    if (d > 2000) d = 20000;
    a.counter0 = static_cast<std::uint16_t>(d + 2001);
    a.counter1 = static_cast<std::uint16_t>(d + 1801);
  }
  if (a.counter0 != 101) a.counter0 = static_cast<std::uint16_t>(a.counter0 - 100);
  if (a.counter1 != 101) a.counter1 = static_cast<std::uint16_t>(a.counter1 - 100);
  if (a.counter0 == 101 && a.counter1 == 101) {
    ClearActor(a);
    return;
  }
  a.counter2 = static_cast<std::uint16_t>(a.counter2 + 1);

  char text[32];
  if (a.phase != 0) {
    std::snprintf(text, sizeof text, "%dx%d", a.param, a.phase + 1);
  } else {
    std::snprintf(text, sizeof text, "%d", a.param);
  }
  // For a score of 100 the height shrinks from 20 to 2, turning 5 degrees more per frame. Width
  // rests at 101 / 100 = 1, because 0 would let the font mapper choose it.
  ScopedObject font(BackBuffer, CreateGothicFont(a.counter0 / 100, a.counter1 / 100, 50 * a.counter2));
  gdi::SetTextColor(BackBuffer, gdi::Rgb(255, 255, 255));
  gdi::TextOut(BackBuffer, a.x, a.y + a.counter1 / 100, text, static_cast<int>(std::strlen(text)));
}
NAME_BEHAVIOR(ScorePopup);

void SparkBurst(Actor& a) {
  if (FirstCall(a)) {
    a.vx = RandomSignedStep(7);
    a.vy = 10;
  }
  a.counter0 = static_cast<std::uint16_t>(a.counter0 + 1);
  const int n = a.counter0;
  DrawSparkFrame(a.x, a.y, n, 0);
  if (n >= 12) {
    ClearActor(a);
    return;
  }
  a.vy += 1;
  a.x += a.vx;
  a.y += a.vy;
}
NAME_BEHAVIOR(SparkBurst);

void FlareBig(Actor& a) { Flare<20>(a, 8.0); }
NAME_BEHAVIOR(FlareBig);

void FlareMedium(Actor& a) { Flare<10>(a, 2.0); }
NAME_BEHAVIOR(FlareMedium);

void FlareSmall(Actor& a) { Flare<10>(a, 1.4); }
NAME_BEHAVIOR(FlareSmall);

void ShardBurst(Actor& a) {
  // The delay runs before the set-up, so a waiting shard makes no random draws.
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  if (FirstCall(a)) {
    a.vx = RandomSignedStep(15);
    a.vy = -4 - (Random() & 7);
    const bool odd = Random() & 1;
    if (a.param == 0) {
      a.counter1 = odd ? 200 : 150;
    } else {
      a.counter1 = odd ? 250 : 200;
    }
    a.counter2 = static_cast<std::uint16_t>(Random() & 255);
  }

  const int age = a.counter0;
  const int base = 20 * age + a.counter2;
  // Radii start at 20, 10 and 20. After age 10 the first turns negative, carrying that corner
  // through the centre to the other side.
  const struct {
    int angle, radius;
  } corners[3] = {
      {base - 90, 2 * (10 - age)},
      {base + 30, std::max(0, 10 + (-1 - age) / 2)},
      {base + 150, 20 - age},
  };
  const bool swapped = (a.counter2 & 1) == 0;  // half of the shards spin the other way
  gdi::Point points[3];
  for (int i = 0; i < 3; ++i) {
    const double theta = corners[i].angle * DegToRad;
    const int c = TruncToInt(corners[i].radius * std::cos(theta));
    const int s = TruncToInt(corners[i].radius * std::sin(theta));
    // Exchanging sine and cosine mirrors the triangle across the diagonal, which reverses its
    // spin.
    points[i] = swapped ? gdi::Point{a.x + s, a.y + c} : gdi::Point{a.x + c, a.y + s};
  }
  const int g = a.counter1;
  const gdi::ColorRef color = a.param == 0 ? gdi::Rgb(g, g, g) : gdi::Rgb(g / 2, g, g);
  {
    ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, 1, color));
    ScopedObject brush(BackBuffer, gdi::CreateSolidBrush(color));
    gdi::Polygon(BackBuffer, points, 3);
  }

  a.vy += 2;
  a.x += a.vx;
  a.y += a.vy;
  a.counter0 = static_cast<std::uint16_t>(a.counter0 + 1);
  if (a.counter0 > 20) ClearActor(a);
}
NAME_BEHAVIOR(ShardBurst);

namespace {

// 1..16 in either direction: a drain spark never starts at rest.
int DrainStartSpeed() {
  if (Random() & 1) return (Random() & 15) + 1;
  return -1 - (Random() & 15);
}

int TowardZero(int v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

}  // namespace

void DrainSpark(Actor& a) {
  if (a.phase != 0) {
    a.phase = static_cast<std::uint8_t>(a.phase - 1);
    return;
  }
  if (FirstCall(a)) {
    a.vx = DrainStartSpeed();
    a.vy = DrainStartSpeed();
    a.counter0 = 60;
    a.x += a.vx;
    a.y += a.vy;
  }
  const int ax = std::abs(a.vx);
  const int ay = std::abs(a.vy);
  // Start speeds reach at most 16, so the brightness peaks at 240 and stays within a colour byte.
  const int g = 15 * std::max(ax, ay);
  {
    ScopedObject pen(BackBuffer, gdi::CreatePen(gdi::PsSolid, ax + ay, gdi::Rgb(0, g, g)));
    gdi::MoveToEx(BackBuffer, a.x, a.y, nullptr);
    gdi::LineTo(BackBuffer, a.x + 1, a.y + 1);
  }
  a.vx = TowardZero(a.vx);
  a.vy = TowardZero(a.vy);
  a.x += a.vx;
  a.y += a.vy;
  a.counter0 = static_cast<std::uint16_t>(a.counter0 - 1);
  // Each axis loses 1 per frame and rests at zero, so the larger start speed sets the spark's
  // life.
  if (a.counter0 == 0 || (a.vx == 0 && a.vy == 0)) ClearActor(a);
}
NAME_BEHAVIOR(DrainSpark);
