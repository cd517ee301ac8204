/*
 * Maps behaviour functions to names, with one table per pointer type; the overloads pick the table
 * by their argument, and both registering and looking up scan it linearly.
 */
#include "actors/names.h"

#include <vector>

namespace {

template <typename Fn>
struct Entry {
  Fn fn;
  const char* name;
};

// Function-local statics: registrations run during static initialisation of other files.
template <typename Fn>
std::vector<Entry<Fn>>& Table() {
  static std::vector<Entry<Fn>> table;
  return table;
}

template <typename Fn>
bool Register(Fn fn, const char* name) {
  for (const auto& e : Table<Fn>()) {
    // The first name registered for a function stays; a repeat is ignored yet still returns true.
    if (e.fn == fn) return true;
  }
  // Only the pointer is stored, so the name must outlive the table, as a string literal does.
  Table<Fn>().push_back({fn, name});
  return true;
}

template <typename Fn>
const char* Lookup(Fn fn) {
  if (fn == nullptr) return "";
  for (const auto& e : Table<Fn>()) {
    if (e.fn == fn) return e.name;
  }
  return "?";
}

}  // namespace

bool RegisterBehaviorName(ActorBehavior b, const char* name) { return Register(b, name); }
bool RegisterBehaviorName(BulletBehavior b, const char* name) { return Register(b, name); }
bool RegisterBehaviorName(StreakBehavior b, const char* name) { return Register(b, name); }
const char* BehaviorName(ActorBehavior b) { return Lookup(b); }
const char* BehaviorName(BulletBehavior b) { return Lookup(b); }
const char* BehaviorName(StreakBehavior b) { return Lookup(b); }
