// The round's plan for the rifleman: see stage/plan.h.
#pragma once

#include "stage/plan.h"

extern const BossPlan RiflemanPlan;
