// The round's plan for the coated man: see stage/plan.h.
#pragma once

#include "stage/plan.h"

extern const BossPlan CoatPlan;
