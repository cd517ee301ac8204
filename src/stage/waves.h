// The wave panels the director sends in the first part of every round, and the panels' bolt.
#pragma once

#include "actors/records.h"

void PanelDiver(Actor& a);    // falls from the top edge above the player
void PanelSweeper(Actor& a);  // crosses from the left edge just above the player
void PanelBolt(Actor& a);     // a panel's single aimed shot
