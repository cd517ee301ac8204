// The round's plan for the armoured torso: see stage/plan.h.
#pragma once

#include "stage/plan.h"

extern const BossPlan TorsoPlan;
