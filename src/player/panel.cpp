/*
 * Draws the score as two offset copies of one text over a panel sprite, after moving the record to
 * the playfield's corner and capping the shared Score in place, so the excess is lost and not
 * merely hidden.
 */
#include "player/panel.h"

#include <cstdio>

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/state.h"
#include "display/display.h"

namespace {

constexpr int PanelSheet = 2;

}  // namespace

int FormatScore(std::int32_t score, char (&out)[ScoreTextSize]) {
  // One format per digit count, as the panel has always chosen them.
  const char* format = score <= 9          ? "0000000%d"
                       : score <= 99       ? "000000%d"
                       : score <= 999      ? "00000%d"
                       : score <= 9999     ? "0000%d"
                       : score <= 99999    ? "000%d"
                       : score <= 999999   ? "00%d"
                       : score <= 9999999  ? "0%d"
                                           : "%d";
  // The zeros and the number together fill eight places: 1234 takes four zeros and gives 00001234.
  const int n = std::snprintf(out, ScoreTextSize, format, static_cast<int>(score));
  // snprintf returns the length it wanted, so the result is cut to what the buffer holds; an error
  // counts as no text.
  return n < 0 ? 0 : (n < ScoreTextSize ? n : ScoreTextSize - 1);
}

void ScorePanel(Actor& a) {
  a.x = PlayfieldLeft();
  a.y = PlayfieldTop();
  if (Score > ScoreCeiling) Score = ScoreCeiling;
  char text[ScoreTextSize];
  const int length = FormatScore(Score, text);

  gdi::BitBlt(BackBuffer, a.x, a.y, 132, 32, SpriteSheet[PanelSheet], 0, 0, gdi::SrcCopy);
  gdi::Obj font = gdi::CreateFont(20, 14, 0, 0, gdi::FwMedium, false, false, false,
                                  gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                  gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
  gdi::Obj previous = gdi::SelectObject(BackBuffer, font);
  gdi::SetTextColor(BackBuffer, gdi::Rgb(150, 150, 150));
  // The grey copy goes first, 4 pixels right and down, so the white one lies over it and leaves a
  // shadow.
  gdi::TextOut(BackBuffer, a.x + 12, a.y + 8, text, length);
  gdi::SetTextColor(BackBuffer, gdi::Rgb(255, 255, 255));
  gdi::TextOut(BackBuffer, a.x + 8, a.y + 4, text, length);
  // A font must not be deleted while it is selected, so the previous one goes back first.
  if (previous != nullptr) gdi::SelectObject(BackBuffer, previous);
  gdi::DeleteObject(font);
}
NAME_BEHAVIOR(ScorePanel);
