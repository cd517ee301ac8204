// The round's plan for the haloed figure: see stage/plan.h.
#pragma once

#include "stage/plan.h"

extern const BossPlan HaloPlan;
