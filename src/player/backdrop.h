// The falling backdrop: streaks of light behind everything, for the whole game.
#pragma once

#include "actors/records.h"

// One falling backdrop streak; restarts above the screen once it leaves the playfield.
void StreakFall(Streak& s);
// Only moves; it holds the last bullet slot for the whole run.
void BackdropMover(Bullet& b);
