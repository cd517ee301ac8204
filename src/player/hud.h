// The heads-up display at the top of the playfield: life and charge gauges with their numbers,
// and the chain line. Drawn by the player as the last step of its call.
#pragma once

#include "actors/records.h"

// Draws the HUD for the player's life and charge, and advances the chain counters once.
void DrawPlayerHud(const Actor& player);
