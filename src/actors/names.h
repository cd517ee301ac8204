// Behaviour names, for the renderer's trace and for test messages. Each behaviour's own file
// registers it with NAME_BEHAVIOR(Name) at file scope, so no central list has to be kept.
#pragma once

#include "actors/records.h"

bool RegisterBehaviorName(ActorBehavior behavior, const char* name);
bool RegisterBehaviorName(BulletBehavior behavior, const char* name);
bool RegisterBehaviorName(StreakBehavior behavior, const char* name);

// "?" for a behaviour nobody registered, "" for a free slot.
const char* BehaviorName(ActorBehavior behavior);
const char* BehaviorName(BulletBehavior behavior);
const char* BehaviorName(StreakBehavior behavior);

#define NAME_BEHAVIOR_JOIN2(a, b) a##b
#define NAME_BEHAVIOR_JOIN(a, b) NAME_BEHAVIOR_JOIN2(a, b)
#define NAME_BEHAVIOR(fn)                                                              \
  [[maybe_unused]] static const bool NAME_BEHAVIOR_JOIN(fn##_named_, __LINE__) = \
      RegisterBehaviorName(fn, #fn)
