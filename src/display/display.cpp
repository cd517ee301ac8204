#include "display/display.h"

#include <algorithm>
#include <cstring>


int ScreenWidth;
int ScreenHeight;
int PlayfieldCenterX;
int PlayfieldCenterY;
int PlayfieldWidth;
int PlayfieldHeight;

gdi::Dc BackBuffer;
gdi::Obj BackBufferBitmap;
gdi::Obj GamePalette;
gdi::Obj SheetBitmap[SheetCount];
gdi::Dc SpriteSheet[SheetCount];
gdi::Dc DisplayInfo;

namespace {

// What each surface held before we selected into it, so that shutdown can put it back before
// deleting: an object that is still selected cannot be deleted.
gdi::Obj BackBufferPreviousBitmap;
gdi::Obj BackBufferOwnPalette;
gdi::Obj SheetPreviousBitmap[SheetCount];
gdi::Obj SheetPreviousPalette[SheetCount];

constexpr std::size_t InfoHeaderSize = 40;
constexpr int PaletteSize = 256;

}  // namespace

void SetPlayfieldToScreen(int screenWidth, int screenHeight) {
  ScreenWidth = screenWidth;
  ScreenHeight = screenHeight;
  PlayfieldCenterX = screenWidth / 2;
  PlayfieldCenterY = screenHeight / 2;
  PlayfieldWidth = screenWidth;
  PlayfieldHeight = screenHeight;
}

gdi::Rect PlayfieldRect() {
  const int left = PlayfieldCenterX - PlayfieldWidth / 2;
  const int top = PlayfieldCenterY - PlayfieldHeight / 2;
  return {left, top, left + PlayfieldWidth, top + PlayfieldHeight};
}

void CreateBackBuffer(gdi::Window window) {
  gdi::Dc windowDc = gdi::GetDC(window);
  BackBuffer = gdi::CreateCompatibleDC(windowDc);
  BackBufferBitmap = gdi::CreateCompatibleBitmap(windowDc, ScreenWidth, ScreenHeight);
  BackBufferPreviousBitmap = gdi::SelectObject(BackBuffer, BackBufferBitmap);
  // The player's HUD sets this every frame; setting it once here as well keeps text transparent
  // even in a frame where nothing has set it yet.
  gdi::SetBkMode(BackBuffer, gdi::Transparent);
  gdi::ReleaseDC(window, windowDc);
}

void BuildPalette() {
  std::size_t size = 0;
  const std::uint8_t* dib = gdi::FindBitmapResource(SheetResourceId[0], &size);
  if (dib == nullptr || size < InfoHeaderSize + PaletteSize * 4) return;
  gdi::PaletteEntry entries[PaletteSize] = {};
  for (int i = 0; i < PaletteSize; ++i) {
    const std::uint8_t* quad = dib + InfoHeaderSize + static_cast<std::size_t>(i) * 4;
    entries[i] = {quad[2], quad[1], quad[0], 0};
  }
  GamePalette = gdi::CreatePalette(entries, PaletteSize);
}

void ClampPlayfield(int maxWidth, int maxHeight) {
  PlayfieldWidth = std::min(maxWidth, ScreenWidth);
  PlayfieldHeight = std::min(maxHeight, ScreenHeight);
}

// The platform's input-method window is the host's to suppress: game code touches no platform API,
// and the software host has none.
void CreateDisplay(gdi::Window window) {
  DisplayInfo = gdi::CreateDisplayIC();
  CreateBackBuffer(window);
  gdi::Dc windowDc = gdi::GetDC(window);
  for (int i = 0; i < SheetCount; ++i) SheetBitmap[i] = gdi::LoadSheetBitmap(SheetResourceId[i]);
  BuildPalette();
  // Learn the back buffer's own palette, so that shutdown can put it back whatever was left
  // selected there; frames select the game palette into it themselves.
  BackBufferOwnPalette = gdi::SelectPalette(BackBuffer, GamePalette, false);
  if (BackBufferOwnPalette != nullptr) gdi::SelectPalette(BackBuffer, BackBufferOwnPalette, false);
  for (int i = 0; i < SheetCount; ++i) {
    SpriteSheet[i] = gdi::CreateCompatibleDC(windowDc);
    SheetPreviousBitmap[i] = gdi::SelectObject(SpriteSheet[i], SheetBitmap[i]);
    SheetPreviousPalette[i] = gdi::SelectPalette(SpriteSheet[i], GamePalette, false);
    gdi::RealizePalette(SpriteSheet[i]);
  }
  gdi::ReleaseDC(window, windowDc);
  ClampPlayfield(400, 600);
}

void ClearPlayfield() {
  const gdi::Rect r = PlayfieldRect();
  gdi::FillRect(BackBuffer, &r, gdi::GetStockObject(gdi::BlackBrush));
}

void ReleaseDisplay() {
  for (int i = 0; i < SheetCount; ++i) {
    if (SpriteSheet[i] != nullptr) {
      if (SheetPreviousBitmap[i] != nullptr) gdi::SelectObject(SpriteSheet[i], SheetPreviousBitmap[i]);
      if (SheetPreviousPalette[i] != nullptr)
        gdi::SelectPalette(SpriteSheet[i], SheetPreviousPalette[i], false);
      gdi::DeleteDC(SpriteSheet[i]);
    }
    if (SheetBitmap[i] != nullptr) gdi::DeleteObject(SheetBitmap[i]);
    SpriteSheet[i] = nullptr;
    SheetBitmap[i] = nullptr;
    SheetPreviousBitmap[i] = nullptr;
    SheetPreviousPalette[i] = nullptr;
  }
  if (BackBuffer != nullptr && BackBufferOwnPalette != nullptr)
    gdi::SelectPalette(BackBuffer, BackBufferOwnPalette, false);
  BackBufferOwnPalette = nullptr;
  if (GamePalette != nullptr) gdi::DeleteObject(GamePalette);
  GamePalette = nullptr;
  if (BackBuffer != nullptr) {
    if (BackBufferPreviousBitmap != nullptr) gdi::SelectObject(BackBuffer, BackBufferPreviousBitmap);
    gdi::DeleteDC(BackBuffer);
  }
  if (BackBufferBitmap != nullptr) gdi::DeleteObject(BackBufferBitmap);
  BackBuffer = nullptr;
  BackBufferBitmap = nullptr;
  BackBufferPreviousBitmap = nullptr;
  if (DisplayInfo != nullptr) gdi::DeleteDC(DisplayInfo);
  DisplayInfo = nullptr;
}
