// Everything that is drawn into or drawn from: the palette, the twenty sprite sheets, the back
// buffer, the display information context, and the playfield rectangle.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"

constexpr int SheetCount = 20;
// Bitmap resource ids of the sheets, in sheet order.
constexpr int SheetResourceId[SheetCount] = {117, 118, 119, 120, 121, 122, 123, 124, 125, 127,
                                             128, 131, 133, 134, 135, 138, 143, 144, 145, 150};

extern int ScreenWidth;   // the primary screen's size as the host reports it
extern int ScreenHeight;
extern int PlayfieldCenterX;
extern int PlayfieldCenterY;
extern int PlayfieldWidth;
extern int PlayfieldHeight;

extern gdi::Dc BackBuffer;
extern gdi::Obj BackBufferBitmap;
extern gdi::Obj GamePalette;
extern gdi::Obj SheetBitmap[SheetCount];
extern gdi::Dc SpriteSheet[SheetCount];
extern gdi::Dc DisplayInfo;

// Program-start values (before the window exists): the playfield is the whole screen, centred.
void SetPlayfieldToScreen(int screenWidth, int screenHeight);

// The playfield rectangle, derived from the four globals (halves truncated).
gdi::Rect PlayfieldRect();

// Window creation, display part: information context, back buffer, sheets, palette, clamp.
void CreateDisplay(gdi::Window window);
void CreateBackBuffer(gdi::Window window);
void BuildPalette();
void ClampPlayfield(int maxWidth, int maxHeight);
void ClearPlayfield();

// Shutdown: releases every display object in order, deselecting before deleting. Each handle is
// released once and forgotten, so a second call does nothing.
void ReleaseDisplay();
