#include "display/frame.h"

#include "actors/pools.h"
#include "display/display.h"

gdi::Window SaverWindow;
std::uint32_t LastFrameTick;
std::uint32_t ScreenClearCount;
std::uint8_t FrameParity;

bool PaintMessage(std::uint32_t (*tickCount)()) {
  if (!FrameDue(tickCount(), LastFrameTick)) return false;
  LastFrameTick = tickCount();
  RunFrame();
  return true;
}

void RunFrame() {
  gdi::Dc screen = gdi::BeginPaint(SaverWindow);
  // The palette is put back out of both surfaces at the end of the frame, so that between frames
  // it is selected only into the sheets and shutdown can delete it after deselecting those.
  gdi::Obj screenPalette = gdi::SelectPalette(screen, GamePalette, false);
  gdi::RealizePalette(screen);
  gdi::Obj backPalette = gdi::SelectPalette(BackBuffer, GamePalette, false);
  gdi::RealizePalette(BackBuffer);

  if (ScreenClearCount < 2) {
    const gdi::Rect whole = {0, 0, ScreenWidth, ScreenHeight};
    gdi::FillRect(screen, &whole, gdi::GetStockObject(gdi::BlackBrush));
    ++ScreenClearCount;
  }
  ClearPlayfield();

  // Each pointer is read when the loop reaches its slot: a record spawned into a later slot runs
  // this frame, one cleared before its turn does not.
  for (Streak& s : StreakPool) {
    if (StreakBehavior run = s.behavior) run(s);
  }
  for (Actor& a : ActorPool) {
    if (ActorBehavior run = a.behavior) run(a);
  }
  for (Bullet& b : BulletPool) {
    if (BulletBehavior run = b.behavior) run(b);
  }

  const gdi::Rect r = PlayfieldRect();
  gdi::BitBlt(screen, r.left, r.top, PlayfieldWidth, PlayfieldHeight, BackBuffer, r.left, r.top,
              gdi::SrcCopy);

  if (backPalette != nullptr) gdi::SelectPalette(BackBuffer, backPalette, false);
  if (screenPalette != nullptr) gdi::SelectPalette(screen, screenPalette, false);
  gdi::EndPaint(SaverWindow);
  FrameParity = FrameParity == 0 ? 1 : 0;
}
