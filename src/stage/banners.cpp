#include "stage/banners.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "effects/draw_objects.h"
#include "player/angel.h"

const char AttackNames[AttackNameCount][12] = {
    "\x81\x77\x94\x92\x89\x48\x81\x78",  // 白羽
    "\x81\x77\x8b\x55\x97\x83\x81\x78",  // 偽翼
    "\x81\x77\x88\xd0\x8c\xf5\x81\x78",  // 威光
    "\x81\x77\x8b\xb8\x97\x83\x81\x78",  // 矯翼
    "\x81\x77\x97\x83\x8e\xa2\x81\x78",  // 翼爾
    "\x81\x77\x96\x51\x97\x83\x81\x78",  // 鵬翼
    "\x81\x77\x96\x49\xe2\x7c\x81\x78",  // 蜂窩
    "\x81\x77\x97\x90\x8c\x82\x81\x78",  // 乱撃
    "\x81\x77\x8a\x88\x98\x48\x81\x78",  // 活路
    "\x81\x77\xe8\xc5\x92\x65\x81\x78",  // 霰弾
    "\x81\x77\x8b\x87\x91\x6c\x81\x78",  // 窮鼠
    "\x81\x77\x92\x65\x89\x4a\x81\x78",  // 弾雨
    "\x81\x77\x8f\xb6\x88\xac\x81\x78",  // 掌握
    "\x81\x77\x8b\xa5\x90\x6e\x81\x78",  // 凶刃
    "\x81\x77\x8c\x8c\x8d\xd5\x81\x78",  // 血祭
    "\x81\x77\x8c\x8c\x8d\xad\x81\x78",  // 血痕
    "\x81\x77\x8e\x80\x90\x5f\x81\x78",  // 死神
    "\x81\x77\xe3\x7e\x90\xd8\x81\x78",  // 縷切
    "\x81\x77\x8e\xa9\x89\x63\x81\x78",  // 自営
    "\x81\x77\x96\x43\x89\x8c\x81\x78",  // 砲煙
    "\x81\x77\xe0\x79\x97\xf4\x81\x78",  // 炸裂
    "\x81\x77\x8f\x64\x96\x43\x81\x78",  // 重砲
    "\x81\x77\x8b\x40\x97\x8b\x81\x78",  // 機雷
    "\x81\x77\x8d\x86\x96\x43\x81\x78",  // 号砲
    "\x81\x77\x8e\x69\x8d\xd5\x81\x78",  // 司祭
    "\x81\x77\x8f\x80\x93\x49\x81\x78",  // 準的
    "\x81\x77\x8b\x56\x93\x49\x81\x78",  // 儀的
    "\x81\x77\x90\x82\x95\x58\x81\x78",  // 垂氷
    "\x81\x77\x95\x58\x90\x6e\x81\x78",  // 氷刃
    "\x81\x77\x95\x58\x89\xf2\x81\x78",  // 氷塊
};

int AttackNameIndex(int round, int choice) {
  // A round outside the cycle never occurs; folding it in keeps the lookup inside the table.
  if (round < 0 || round > 4) round = 0;
  const int last = 29 - 6 * round;
  return (choice >= 1 && choice <= 5) ? last - choice : last;
}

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
  int g = static_cast<int>(a.counter2) - static_cast<int>(a.param);
  if (g < 0) g = 0;
  g &= 255;
  gdi::SetTextColor(BackBuffer, gdi::Rgb(g, g, g));
  gdi::TextOut(BackBuffer, a.x, a.y, text, static_cast<int>(std::strlen(text)));
}

// Both banners share the glide: wind-up off screen, in, slow crawl left of centre, out fading.
void RunBanner(Actor& a, const BannerFont& style, const char* text) {
  DrawBannerText(a, style, text);
  if (a.x > PlayfieldCenterX - 200 && a.x < PlayfieldCenterX - 50) {
    if (a.vx > 1) a.vx -= 1;
    a.counter1 = 1;
  } else if (a.counter1 == 1) {
    a.counter2 = static_cast<std::uint16_t>(a.counter2 - 15);
    a.vx += 2;
  } else {
    a.vx += 1;
  }
  if (a.vx > 0) a.x += a.vx;
  if (a.x > PlayfieldCenterX + PlayfieldWidth / 2 + 10) ClearActor(a);
}

// The start delay and the set-up that both banners share. False while the banner waits.
bool BannerReady(Actor& a) {
  if (a.phase != 0) {
    a.phase -= 1;
    return false;
  }
  if (!(a.status & Initialized)) {
    a.counter2 = 255;
    a.vx = -10;
    a.x = PlayfieldCenterX - PlayfieldWidth / 2 - 150;
    a.status |= Initialized;
  }
  return true;
}

}  // namespace

void RoundTitle(Actor& a) {
  if (!BannerReady(a)) return;
  char text[24];
  std::snprintf(text, sizeof text, "STAGE %d", BossRound + 1);
  RunBanner(a, TitleFont, text);
}
NAME_BEHAVIOR(RoundTitle);

void AttackNameBanner(Actor& a) {
  if (!BannerReady(a)) return;
  RunBanner(a, NameFont, AttackNames[AttackNameIndex(BossRound, a.hp)]);
}
NAME_BEHAVIOR(AttackNameBanner);

void RoundClear(Bullet& b) {
  if (!(b.status & Initialized)) {
    b.x = PlayfieldCenterX - PlayfieldWidth / 2;
    b.y = PlayfieldCenterY - PlayfieldHeight / 2;
    b.vy = 8;
    b.status |= Initialized;
  }
  for (int top : {b.y - 16, b.y - 48}) {
    for (int j = 0; j < 7; ++j) {
      const int left = b.x - 32 + 64 * j;
      gdi::BitBlt(BackBuffer, left, top, 64, 32, SpriteSheet[19], 0, 0, gdi::Blackness);
      gdi::BitBlt(BackBuffer, left, top, 64, 32, SpriteSheet[19], 0, 0, gdi::SrcPaint);
    }
  }
  b.y += b.vy;
  b.vy -= 1;
  if (b.vy == 0) {
    for (Actor& a : ActorPool) {
      if (a.behavior == PlayerAngel) a.hp = 100;
    }
  }
  if (b.vy < -10) ClearBullet(b);
}
NAME_BEHAVIOR(RoundClear);
