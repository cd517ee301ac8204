#include "game/frame.h"

#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"

gdi::Window GameWindow;
std::uint32_t LastFrameTick;
std::uint32_t ScreenClearCount;

void RunFrame() {
  gdi::Dc screen = gdi::BeginPaint(GameWindow);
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
  gdi::EndPaint(GameWindow);
  FrameParity = FrameParity == 0 ? 1 : 0;
}
