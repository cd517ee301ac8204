#pragma once

#include "actors/records.h"

// Paces every round and changes rounds. Lives in actor slot 0 for the whole run.
void StageDirector(Actor& a);
