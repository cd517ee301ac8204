// The score panel: drawn every frame for the whole game.
#pragma once

#include <cstdint>

#include "actors/records.h"

// Draws the eight-digit score at the playfield's top-left corner and holds the score's ceiling.
void ScorePanel(Actor& a);

constexpr std::int32_t ScoreCeiling = 99999999;

// The score as shown, eight digits with leading zeros for scores 0..99999999. Returns the length.
// A negative score takes the one-digit format, as the panel's choice of format does; the buffer
// holds the longest such text whole.
constexpr int ScoreTextSize = 20;
int FormatScore(std::int32_t score, char (&out)[ScoreTextSize]);
