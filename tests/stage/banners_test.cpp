/*
 * Calls the banner and shutter behaviours directly on records in the pools and checks what a call
 * draws and what it leaves in the record. The path tests run a banner from its set-up until it
 * clears itself and compare position and brightness by call number. The pixel tests clear the back
 * buffer, make their calls and read the picture back. One test needs no pool: it converts the
 * round plans' attack names to UTF-8 and compares them with a table.
 */
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "player/angel.h"
#include "stage/banners.h"
#include "stage/plan.h"
#include "stage_world.h"

namespace {

// Failures come back as marker text that equals no expected name, so a missing converter or a bad
// byte fails the comparison with a readable reason.
std::string Cp932ToUtf8(const char* bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
  std::string copy(bytes);  // iconv wants a writable input buffer
  char* in = copy.data();
  // Zero-filled, with one byte held back in outLeft, so the result stays terminated. A name of
  // four characters needs 12 bytes in UTF-8.
  char out[64] = {};
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = std::strlen(in);
  std::size_t outLeft = sizeof out - 1;
  const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return "<invalid Shift-JIS>";
  return out;
}

TEST(AttackNames, EachRoundShowsItsSixNamesInShiftJisByChoice) {
  // Per round, what the banner shows for the director's choices 0..7: six names, the first of
  // them also for 6 and 7.
  const char* expected[5][6] = {
      {"『氷塊』", "『氷刃』", "『垂氷』", "『儀的』", "『準的』", "『司祭』"},
      {"『号砲』", "『機雷』", "『重砲』", "『炸裂』", "『砲煙』", "『自営』"},
      {"『縷切』", "『死神』", "『血痕』", "『血祭』", "『凶刃』", "『掌握』"},
      {"『弾雨』", "『窮鼠』", "『霰弾』", "『活路』", "『乱撃』", "『蜂窩』"},
      {"『鵬翼』", "『翼爾』", "『矯翼』", "『威光』", "『偽翼』", "『白羽』"},
  };
  for (int round = 0; round < 5; ++round) {
    for (int choice = 0; choice < 8; ++choice) {
      SCOPED_TRACE(testing::Message() << "round " << round << " choice " << choice);
      const char* text = RoundPlan(round).attackNames[choice];
      ASSERT_NE(text, nullptr);
      // Two brackets and two kanji, at two bytes each in Shift-JIS.
      EXPECT_EQ(std::strlen(text), 8u);
      EXPECT_EQ(Cp932ToUtf8(text), expected[round][choice < 6 ? choice : 0]);
    }
  }
  // Addresses are compared, so a stray round must give the very same plan, not an equal copy.
  EXPECT_EQ(&RoundPlan(5), &RoundPlan(0)) << "a stray round reads as round 0";
  EXPECT_EQ(&RoundPlan(-1), &RoundPlan(0));
}

class BannerTest : public StageWorld {};

struct BannerCall {
  int x;          // where the text is drawn on this call
  int brightness;
  bool inZone;    // counter1 after the call
  bool alive;     // still there after the call
};

// Builds the banner in slot 49 and calls it until it clears itself. Calls spent waiting are left
// out, so calls[0] is the first drawing call whatever the phase; the limit of 200 counts recorded
// calls only.
std::vector<BannerCall> RunBannerAlone(ActorBehavior kind, int param, int phase) {
  Actor& a = ActorPool[49];
  a = Actor{};
  a.behavior = kind;
  a.y = PlayfieldCenterY;
  a.param = static_cast<std::uint16_t>(param);
  a.phase = static_cast<std::uint8_t>(phase);
  a.scaleX = a.scaleY = 1.0;
  std::vector<BannerCall> calls;
  while (a.behavior != nullptr && calls.size() < 200) {
    // Read before the call, because the call counts phase down. The call that takes it from 1 to 0
    // still draws nothing, so phase 20 gives 20 skipped calls.
    const bool waiting = a.phase != 0;
    const int x = a.x;
    const int brightness = a.counter2;
    kind(a);
    if (waiting) continue;
    // The first call sets the banner up before drawing it, where it stays for that call.
    const bool first = calls.empty();
    calls.push_back({first ? a.x : x, first ? a.counter2 : brightness, a.counter1 == 1,
                     a.behavior != nullptr});
  }
  return calls;
}

TEST_F(BannerTest, LeadingTitleFollowsItsPathOnA400PixelPlayfield) {
  ASSERT_EQ(PlayfieldWidth, 400);
  const std::vector<BannerCall> calls = RunBannerAlone(RoundTitle, 0, 0);
  ASSERT_EQ(calls.size(), 70u) << "drawn for the last time on call 70 and cleared after it";
  // 150 pixels left of the playfield's left edge, which is 200 from the centre here.
  const int start = PlayfieldCenterX - 200 - 150;
  for (int call = 1; call <= 11; ++call) EXPECT_EQ(calls[call - 1].x, start) << call;
  // The list counts from 0, so calls[11] is call 12: a move made at the end of one call shows in
  // the next one's position.
  EXPECT_EQ(calls[11].x, start + 1) << "first moves at the end of call 11";
  // Both ends are open. With the left edge at 0 the zone is 1 to 149, which the banner is drawn in
  // on calls 28 to 54.
  auto inZone = [](int x) { return x > PlayfieldCenterX - 200 && x < PlayfieldCenterX - 50; };
  const auto firstInZone =
      std::find_if(calls.begin(), calls.end(), [&](const BannerCall& c) { return inZone(c.x); });
  EXPECT_EQ(firstInZone - calls.begin() + 1, 28);
  EXPECT_FALSE(calls[26].inZone);
  // The flag goes up within call 28, the same call that first draws inside the zone.
  EXPECT_TRUE(calls[27].inZone);
  const auto firstPast = std::find_if(firstInZone, calls.end(),
                                      [&](const BannerCall& c) { return !inZone(c.x); });
  EXPECT_EQ(firstPast - calls.begin() + 1, 55);
  EXPECT_EQ(calls[53].brightness, 255) << "full brightness up to the exit";
  EXPECT_EQ(calls[69].brightness, 30);
  EXPECT_TRUE(calls[68].alive);
  EXPECT_FALSE(calls[69].alive);
}

TEST_F(BannerTest, CopiesShareThePathAndDifferInDelayOnly) {
  const std::vector<BannerCall> lead = RunBannerAlone(AttackNameBanner, 0, 20);
  // The trailing copy waits four calls longer, but skipped calls are not recorded, so equal
  // indexes compare equal steps of the path. Its param of 150 darkens the drawn text and leaves
  // counter2 alone.
  const std::vector<BannerCall> trail = RunBannerAlone(AttackNameBanner, 150, 24);
  ASSERT_EQ(lead.size(), trail.size());
  for (std::size_t i = 0; i < lead.size(); ++i) {
    EXPECT_EQ(lead[i].x, trail[i].x);
    EXPECT_EQ(lead[i].brightness, trail[i].brightness);
  }
}

TEST_F(BannerTest, WaitingBannerDrawsNothingAndLeavesNothingBehind) {
  gdi::SetBkMode(BackBuffer, gdi::Transparent);
  ClearBackBuffer();
  Actor& a = Place(49, RoundTitle, 0, PlayfieldCenterY);
  a.phase = 3;
  // Three calls use up the phase of 3. Set-up is left to the fourth, which is why status is still
  // 0.
  for (int i = 0; i < 3; ++i) RoundTitle(a);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.phase, 0);
  const auto pixels = BackBufferPixels();
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; }));
}

// The brightest pixel of the text drawn in one call of a banner copy placed in the playfield.
std::uint32_t BrightestTextPixel(const std::vector<std::uint32_t>& pixels, int x0, int y0,
                                 int width) {
  // Comparing the low byte is enough, as the text is grey with equal channels. On black, a partly
  // covered edge pixel is darker than the text colour, so the maximum is that colour. The box of
  // 200 by 24 must lie inside the picture; 0 comes back if nothing was drawn.
  std::uint32_t best = 0;
  for (int y = y0; y < y0 + 24; ++y) {
    for (int x = x0; x < x0 + 200; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      if ((p & 0xFF) > (best & 0xFF)) best = p;
    }
  }
  return best;
}

TEST_F(BannerTest, CopiesStartWhiteMidGreyAndDarkGrey) {
  struct Case {
    ActorBehavior kind;
    int param;
    int grey;
  };
  // The grey is the brightness less param: 255 - 100 = 155 and 255 - 150 = 105.
  const Case cases[] = {{RoundTitle, 0, 255},       {RoundTitle, 100, 155},
                        {RoundTitle, 150, 105},     {AttackNameBanner, 0, 255},
                        {AttackNameBanner, 100, 155}, {AttackNameBanner, 150, 105}};
  const int live = gdi::LiveObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.param);
    gdi::SetBkMode(BackBuffer, gdi::Transparent);
    ClearBackBuffer();
    Actor& a = Place(49, c.kind, 0, PlayfieldCenterY);
    a.param = static_cast<std::uint16_t>(c.param);
    a.hp = 3;
    // Marked as set up, so the call keeps the position and full brightness given here instead of
    // starting outside the playfield.
    a.status = Initialized;
    a.counter2 = 255;
    a.vx = -10;
    a.x = PlayfieldCenterX - 150;
    c.kind(a);
    EXPECT_EQ(gdi::LiveObjectCount(), live) << "the font is deleted within the call";
    const std::uint32_t p = BrightestTextPixel(BackBufferPixels(), PlayfieldCenterX - 150, PlayfieldCenterY, width_);
    EXPECT_EQ(p, Rgb32(c.grey, c.grey, c.grey));
  }
}

TEST_F(BannerTest, TitleShowsTheStageNumberOfTheRound) {
  // Two rounds' titles differ only in their digit; the same round draws the same picture.
  auto draw = [&](int round) {
    BossRound = static_cast<std::int16_t>(round);
    gdi::SetBkMode(BackBuffer, gdi::Transparent);
    ClearBackBuffer();
    Actor& a = Place(49, RoundTitle, 0, PlayfieldCenterY);
    // The first call sets the banner up and would overwrite x, so x is moved into the playfield
    // only after it. The second call then draws the title where it can be seen.
    RoundTitle(a);
    a.x = PlayfieldCenterX - 150;
    RoundTitle(a);
    return BackBufferPixels();
  };
  const auto stage1 = draw(0);
  const auto stage2 = draw(1);
  // Drawing round 0 again shows that nothing carries over between pictures, so the difference from
  // stage 2 comes from the round alone.
  const auto stage1Again = draw(0);
  EXPECT_EQ(stage1, stage1Again);
  EXPECT_NE(stage1, stage2);
  BossRound = 0;
}

TEST_F(BannerTest, ShutterDropsRefillsOnTheEighthCallAndGoesAfterNineteen) {
  Actor& player = Place(4, PlayerAngel, PlayfieldCenterX, PlayfieldCenterY + 200);
  player.hp = 12;
  Bullet* b = SpawnBullet(RoundClear);
  ASSERT_NE(b, nullptr);
  const int live = gdi::LiveObjectCount();
  std::vector<int> ys;
  int calls = 0;
  while (b->behavior != nullptr && calls < 40) {
    RoundClear(*b);
    ++calls;
    if (b->behavior != nullptr) ys.push_back(b->y);
    // Checked before the life is lowered: calls 1 to 7 see 12, calls 8 and 9 see 100, and from
    // call 10 on it must stay at 55.
    EXPECT_EQ(player.hp, calls < 8 ? 12 : calls <= 9 ? 100 : 55) << "call " << calls;
    if (calls == 9) player.hp = 55;
  }
  EXPECT_EQ(calls, 19);
  EXPECT_EQ(player.hp, 55) << "one refill per shutter";
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  ASSERT_GE(ys.size(), 18u);
  EXPECT_EQ(ys[7] - PlayfieldTop(), 36) << "drops 36 pixels in 8 calls";
  EXPECT_EQ(ys[8], ys[7]) << "stands for one call";
  // From 36 below the top edge on call 9 to 9 above it on call 18. Call 19 clears the record and
  // adds no entry.
  EXPECT_EQ(ys[17] - ys[8], -45);
}

TEST_F(BannerTest, ShutterCoversTheTopOfThePlayfieldWithTiles) {
  Bullet* b = SpawnBullet(RoundClear);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 8; ++i) {
    // Cleared before each call, so only the eighth call's drawing is left to read.
    ClearBackBuffer();
    RoundClear(*b);
  }
  // Drawn on the 8th call with its lower row's middle 35 pixels below the top edge.
  const auto pixels = BackBufferPixels();
  // The band is 64 pixels high: 16 below the lower row's middle and 48 above it.
  const int bandTop = PlayfieldTop() + 35 - 48;
  const int bandBottom = PlayfieldTop() + 35 + 16;
  int lit = 0;
  int litOutside = 0;
  // Scans 10 pixels beyond the band on each side to catch stray drawing. The band starts 13 above
  // the playfield, so the first row is held at 0 or more.
  for (int y = std::max(0, bandTop - 10); y < bandBottom + 10; ++y) {
    for (int x = PlayfieldLeft() - 42; x < PlayfieldLeft() + 426; ++x) {
      const bool inside = y >= bandTop && y < bandBottom && x >= PlayfieldLeft() - 32 && x < PlayfieldLeft() + 416;
      const bool on = pixels[static_cast<std::size_t>(y) * width_ + x] != 0;
      lit += inside && on;
      litOutside += !inside && on;
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(litOutside, 0);
}

}  // namespace
