/*
 * Draws the life and shot gauges and the chain line into the back buffer. It also advances the
 * chain counters, so a second call in one frame would make the chain run twice as fast. Its pens,
 * brushes and fonts are made and deleted within each call.
 */
#include "player/hud.h"

#include <cstdio>
#include <cstring>

#include "actors/state.h"
#include "display/display.h"
#include "display/draw_objects.h"

namespace {

void Text(int x, int y, const char* text) {
  gdi::TextOut(BackBuffer, x, y, text, static_cast<int>(std::strlen(text)));
}

void Number(int x, int y, const char* format, int value) {
  // The longest int takes 11 characters, so even with a slash and the terminator it fits.
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  Text(x, y, text);
}

void AdvanceChain(const Actor& player) {
  ChainTimer = static_cast<std::int16_t>(ChainTimer + 1);
  // A blinking player holds the chain at zero.
  if (player.phase != 0) {
    ChainLevel = 0;
    ChainTimer = 0;
  }
  // Left undisturbed, a level takes 51 calls, and the top level of 19 is shown as x20.
  if (ChainTimer > 50) {
    ChainTimer = 0;
    if (ChainLevel < 19) ChainLevel = static_cast<std::int16_t>(ChainLevel + 1);
  }
}

// Where a gauge's number goes: riding at the end of its bar, but held just inside the frame's left
// end for values below 20 so that it never leaves the frame.
int GaugeNumberX(int x, int value) {
  // Three digits need the widest step back: 100 lands at x + 48, while 50 lands at x + 4.
  int k = 20;
  if (value < 20) {
    // The value cancels out here, so every number below 20 is drawn at x - 27.
    k = value - 5;
  } else if (value < 100) {
    k = 14;
  }
  return x + value - k - 32;
}

}  // namespace

void DrawPlayerHud(const Actor& player) {
  const int X = PlayfieldCenterX;
  const int T = PlayfieldCenterY - PlayfieldHeight / 2;
  const int hp = player.hp;
  const int charge = player.tag;

  gdi::Obj whitePen = gdi::CreatePen(gdi::PsSolid, 1, gdi::Rgb(255, 255, 255));
  gdi::Obj nullPen = gdi::GetStockObject(gdi::NullPen);
  // A life of exactly 30 already turns the gauge red.
  const bool healthy = hp > 30;
  gdi::Obj fillBrush = gdi::CreateSolidBrush(healthy ? gdi::Rgb(0, 0, 255) : gdi::Rgb(255, 0, 0));
  gdi::Obj backBrush = gdi::CreateSolidBrush(healthy ? gdi::Rgb(0, 0, 100) : gdi::Rgb(100, 0, 0));

  gdi::Obj previousPen = gdi::SelectObject(BackBuffer, whitePen);
  gdi::Obj previousBrush = gdi::SelectObject(BackBuffer, backBrush);
  gdi::RoundRect(BackBuffer, X - 33, T + 3, X + 68, T + 13, 5, 5);
  gdi::RoundRect(BackBuffer, X - 33, T + 17, X + ShotGauge - 32, T + 27, 5, 5);

  // Without an outline the bars leave the white frames intact. One point is one pixel, so a life
  // of 100 ends at X + 68, the frame's right edge.
  gdi::SelectObject(BackBuffer, nullPen);
  gdi::SelectObject(BackBuffer, fillBrush);
  gdi::RoundRect(BackBuffer, X - 32, T + 4, X + hp - 32, T + 13, 5, 5);
  gdi::RoundRect(BackBuffer, X - 32, T + 18, X + charge - 32, T + 27, 5, 5);

  // Every later text of the frame relies on this transparent background.
  gdi::SetBkMode(BackBuffer, gdi::Transparent);
  gdi::SetTextColor(BackBuffer, gdi::Rgb(255, 255, 255));

  gdi::Obj smallFont = CreateGothicFont(8, 6);
  gdi::Obj previousFont = gdi::SelectObject(BackBuffer, smallFont);
  Number(GaugeNumberX(X, hp), T + 4, "%d", hp);
  Text(X - 60, T + 4, "LIFE:");
  Text(X + 70, T + 4, "/100");
  Number(GaugeNumberX(X, charge), T + 18, "%d", charge);
  Text(X - 60, T + 18, "SHOT:");
  Number(X + ShotGauge - 30, T + 18, "/%d", ShotGauge);

  // Runs before the chain text is formatted, so the line shows this frame's values.
  AdvanceChain(player);

  gdi::Obj chainFont = CreateGothicFont(12, 10);
  gdi::SelectObject(BackBuffer, chainFont);
  char chain[40];
  std::snprintf(chain, sizeof chain, "NDB: x%d / %2d", ChainLevel + 1, ChainTimer);
  Text(PlayfieldCenterX - PlayfieldWidth / 2, T + 34, chain);

  // The old objects go back in first, because an object should not be deleted while it is selected
  // in a DC.
  if (previousFont != nullptr) gdi::SelectObject(BackBuffer, previousFont);
  gdi::DeleteObject(smallFont);
  gdi::DeleteObject(chainFont);
  if (previousPen != nullptr) gdi::SelectObject(BackBuffer, previousPen);
  if (previousBrush != nullptr) gdi::SelectObject(BackBuffer, previousBrush);
  gdi::DeleteObject(whitePen);
  gdi::DeleteObject(fillBrush);
  gdi::DeleteObject(backBrush);
}
