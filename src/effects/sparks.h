// The 24 x 24 spark frames of sprite sheet 7, whose timing the fiery spark effect and the pale spark
// bullet share.
#pragma once

#include "display/display.h"
#include "gdi/gdi.h"

// Draws the n-th frame (from 1) of a spark centred on (x, y), from the sheet row at rowY (0 fiery,
// 24 pale), OR-ed onto the back buffer: quick growth, a slower fade, then the last frame held.
inline void DrawSparkFrame(int x, int y, int n, int rowY) {
  int column = 144;
  if (n < 2) {
    column = 0;
  } else if (n < 4) {
    column = 24;
  } else if (n < 5) {
    column = 48;
  } else if (n < 6) {
    column = 72;
  } else if (n < 8) {
    column = 96;
  } else if (n < 10) {
    column = 120;
  }
  gdi::BitBlt(BackBuffer, x - 12, y - 12, 24, 24, SpriteSheet[7], column, rowY, gdi::SrcPaint);
}
