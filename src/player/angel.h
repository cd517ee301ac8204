#pragma once

#include "actors/records.h"

// The autopiloted player. Always present; others find it with FindActor(PlayerAngel).
void PlayerAngel(Actor& a);
