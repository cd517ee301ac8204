// Short-lived actors that show what happened. They never collide and clear themselves when done.
#pragma once

#include "actors/records.h"

void ScorePopup(Actor& a);
void SparkBurst(Actor& a);
void FlareBig(Actor& a);
void FlareMedium(Actor& a);
void FlareSmall(Actor& a);
void ShardBurst(Actor& a);
void DrainSpark(Actor& a);
