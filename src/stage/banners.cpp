/*
 * Draws the round's sliding text banners and the shutter that drops and lifts when a round is
 * cleared. Both banners pass through BannerReady for delay and set-up, then RunBanner draws the
 * text and moves it on. A banner is spawned as several records with different delays and shade
 * offsets, which trail one another as darker copies. The shutter also restores the player's hp at
 * its lowest point.
 */
#include "stage/banners.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/draw_objects.h"
#include "player/angel.h"
#include "stage/plan.h"

namespace {

struct BannerFont {
  int height;
  int width;
  int pitchAndFamily;
  const char* face;
};

constexpr BannerFont TitleFont = {20, 14, gdi::FfModern | gdi::FixedPitch, "MSGOTHIC"};
constexpr BannerFont NameFont = {16, 20, gdi::FfRoman | gdi::VariablePitch, "MSMINCHO"};

// The text in this copy's shade of grey, at its top-left corner.
void DrawBannerText(const Actor& a, const BannerFont& style, const char* text) {
  const ScopedObject font(
      BackBuffer, gdi::CreateFont(style.height, style.width, 0, 0, gdi::FwMedium, true, false,
                                  false, gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                  gdi::ProofQuality, style.pitchAndFamily, style.face));
  // Subtracted as int so that a dark copy can fall below 0 and be held there instead of wrapping.
  // With counter2 at 255, offsets 0, 100 and 150 give greys 255, 155 and 105.
  int g = static_cast<int>(a.counter2) - static_cast<int>(a.param);
  if (g < 0) g = 0;
  g &= 255;
  gdi::SetTextColor(BackBuffer, gdi::Rgb(g, g, g));
  gdi::TextOut(BackBuffer, a.x, a.y, text, static_cast<int>(std::strlen(text)));
}

// Both banners share the glide: wind-up off screen, in, slow crawl left of centre, out fading.
void RunBanner(Actor& a, const BannerFont& style, const char* text) {
  DrawBannerText(a, style, text);
  // counter1 records that the slow stretch was reached; without it, a banner to the right of the
  // stretch would look like one still coming in.
  if (a.x > PlayfieldCenterX - 200 && a.x < PlayfieldCenterX - 50) {
    if (a.vx > 1) a.vx -= 1;
    a.counter1 = 1;
  } else if (a.counter1 == 1) {
    a.counter2 = static_cast<std::uint16_t>(a.counter2 - 15);
    a.vx += 2;
  } else {
    a.vx += 1;
  }
  // Speed starts at -10 and gains 1 a frame, so the banner waits ten frames in place before it
  // first moves.
  if (a.vx > 0) a.x += a.vx;
  if (a.x > PlayfieldRight() + 10) ClearActor(a);
}

// The start delay and the set-up that both banners share. False while the banner waits.
bool BannerReady(Actor& a) {
  // Set-up comes only after the delay, so FirstCall must not be reached while phase is still
  // counting.
  if (a.phase != 0) {
    a.phase -= 1;
    return false;
  }
  if (FirstCall(a)) {
    a.counter2 = 255;
    a.vx = -10;
    a.x = PlayfieldLeft() - 150;
  }
  return true;
}

}  // namespace

void RoundTitle(Actor& a) {
  if (!BannerReady(a)) return;
  char text[24];
  // BossRound counts from 0, the title from 1.
  std::snprintf(text, sizeof text, "STAGE %d", BossRound + 1);
  RunBanner(a, TitleFont, text);
}
NAME_BEHAVIOR(RoundTitle);

void AttackNameBanner(Actor& a) {
  if (!BannerReady(a)) return;
  // The director draws the choice from 0..7; anything else shows the first name.
  const int choice = a.hp >= 0 && a.hp < 8 ? a.hp : 0;
  RunBanner(a, NameFont, RoundPlan(BossRound).attackNames[choice]);
}
NAME_BEHAVIOR(AttackNameBanner);

void RoundClear(Bullet& b) {
  if (FirstCall(b)) {
    b.x = PlayfieldLeft();
    b.y = PlayfieldTop();
    b.vy = 8;
  }
  // Two rows of seven 64 by 32 tiles, touching each other, cover from 48 above b.y to 16 below it.
  for (int top : {b.y - 16, b.y - 48}) {
    for (int j = 0; j < 7; ++j) {
      const int left = b.x - 32 + 64 * j;
      // SrcPaint merges with what is already there, so the tile's area is blackened first to keep
      // the playfield from showing through.
      gdi::BitBlt(BackBuffer, left, top, 64, 32, SpriteSheet[19], 0, 0, gdi::Blackness);
      gdi::BitBlt(BackBuffer, left, top, 64, 32, SpriteSheet[19], 0, 0, gdi::SrcPaint);
    }
  }
  b.y += b.vy;
  b.vy -= 1;
  // Speeds 8 down to 1 carry the shutter 36 pixels down; on that eighth call vy reaches 0, which
  // happens once, so hp is refilled once.
  if (b.vy == 0) {
    for (Actor& a : ActorPool) {
      if (a.behavior == PlayerAngel) a.hp = 100;
    }
  }
  // The lift runs through -10, 55 pixels in all, and so ends above the starting point.
  if (b.vy < -10) ClearBullet(b);
}
NAME_BEHAVIOR(RoundClear);
