// The round's plan for the bound trio: see stage/plan.h.
#pragma once

#include "stage/plan.h"

extern const BossPlan TrioPlan;
