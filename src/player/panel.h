// The score panel and the falling backdrop: three behaviours that run for the whole game.
#pragma once

#include <cstdint>

#include "actors/records.h"

// Draws the eight-digit score at the playfield's top-left corner and holds the score's ceiling.
void ScorePanel(Actor& a);
// One falling backdrop streak; restarts above the screen once it leaves the playfield.
void StreakFall(Streak& s);
// Only moves; it holds the last bullet slot for the whole run.
void BackdropMover(Bullet& b);

constexpr std::int32_t ScoreCeiling = 99999999;

// The score as shown, eight digits with leading zeros for scores 0..99999999. Returns the length.
// A negative score takes the one-digit format, as the panel's choice of format does; the buffer
// holds the longest such text whole.
constexpr int ScoreTextSize = 20;
int FormatScore(std::int32_t score, char (&out)[ScoreTextSize]);
