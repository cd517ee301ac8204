/*
 * Builds one JSON object from the game's global variables and pools, appending to a single string
 * in the order of the calls. TraceLine opens and closes the outer object, Pool adds an array per
 * pool, and a callback for each pool writes the fields of its record type into the slot's open
 * object. The writer tracks commas but not nesting, so each Open needs its matching Close from the
 * caller.
 */
#include "trace.h"

#include <cmath>
#include <cstdio>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "gdi/gdi.h"

namespace {

// One flag is enough for the commas at any depth. Open sets it, so the first member gets none;
// Key, Item and Close clear it, so whatever follows gets one. Frame 0 at tick 1000 starts as
// {"frame":0,"tick":1000.
class Json {
 public:
  void Raw(const char* s) { text_ += s; }
  // The name is written unescaped, so it must not need escaping.
  void Key(const char* name) {
    Separate();
    text_ += '"';
    text_ += name;
    text_ += "\":";
    fresh_ = false;
  }
  void Open(char c) {
    text_ += c;
    fresh_ = true;
  }
  void Close(char c) {
    text_ += c;
    // Needed for empty containers too: after [] the next key still has to start with a comma.
    fresh_ = false;
  }
  // Array elements have no key, so their comma is asked for here, before the element is opened.
  void Item() { Separate(); }
  void Int(const char* name, long long v) {
    Key(name);
    text_ += std::to_string(v);
  }
  void Unsigned(const char* name, unsigned long long v) {
    Key(name);
    text_ += std::to_string(v);
  }
  void Real(const char* name, double v) {
    Key(name);
    // JSON has no notation for infinities or NaN.
    if (!std::isfinite(v)) {
      text_ += "null";
      return;
    }
    char buffer[40];
    // The longest result, with sign, point and a three-digit exponent, is 24 characters, so the
    // buffer holds it. 0.1 comes out as 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    text_ += buffer;
  }
  void String(const char* name, const char* v) {
    Key(name);
    text_ += '"';
    for (const char* p = v; *p; ++p) {
      // Only quotes and backslashes are escaped; other bytes are copied as they are.
      if (*p == '"' || *p == '\\') text_ += '\\';
      text_ += *p;
    }
    text_ += '"';
  }
  const std::string& Text() const { return text_; }

 private:
  void Separate() {
    if (!fresh_) text_ += ',';
    fresh_ = false;
  }
  std::string text_;
  bool fresh_ = true;
};

// One pool's occupied slots, in slot order: slot and behaviour name, then the record's own fields.
template <typename Record, std::size_t Slots, typename Fields>
void Pool(Json& j, const char* name, const Record (&pool)[Slots], Fields fields) {
  j.Key(name);
  j.Open('[');
  for (std::size_t i = 0; i < Slots; ++i) {
    const Record& r = pool[i];
    // A null behaviour marks a free slot. Skipping it leaves gaps, so the index is written out:
    // with slots 0 and 2 occupied, the array has two elements, numbered 0 and 2.
    if (r.behavior == nullptr) continue;
    j.Item();
    j.Open('{');
    j.Int("slot", static_cast<long long>(i));
    j.String("behavior", BehaviorName(r.behavior));
    // Runs while the slot's object is open, so the callback must write to this same j.
    fields(r);
    j.Close('}');
  }
  j.Close(']');
}

// The fields that actors and bullets share, in their common order.
template <typename Record>
void Leading(Json& j, const Record& r) {
  j.Unsigned("status", r.status);
  j.Unsigned("attrs", r.attrs);
  j.Int("x", r.x);
  j.Int("y", r.y);
  j.Int("vx", r.vx);
  j.Int("vy", r.vy);
  j.Int("halfWidth", r.halfWidth);
  j.Int("halfHeight", r.halfHeight);
  j.Unsigned("phase", r.phase);
  j.Unsigned("counter0", r.counter0);
}

}  // namespace

std::string TraceLine(int frame, std::uint32_t tick) {
  Json j;
  j.Open('{');
  j.Int("frame", frame);
  j.Unsigned("tick", tick);
  j.Key("globals");
  j.Open('{');
  j.Int("Score", Score);
  j.Int("ShotGauge", ShotGauge);
  j.Int("ShotGaugeRemainder", ShotGaugeRemainder);
  j.Int("ChainLevel", ChainLevel);
  j.Int("ChainTimer", ChainTimer);
  j.Int("BossRound", BossRound);
  j.Int("BossAbsentFrames", BossAbsentFrames);
  j.Int("BossEntered", BossEntered);
  j.Int("BossScratchA", BossScratchA);
  j.Int("BossScratchB", BossScratchB);
  j.Unsigned("BossFlags", BossFlags);
  j.Unsigned("FrameParity", FrameParity);
  j.Unsigned("RandomState", RandomState);
  j.Int("PlayfieldCenterX", PlayfieldCenterX);
  j.Int("PlayfieldCenterY", PlayfieldCenterY);
  j.Int("PlayfieldWidth", PlayfieldWidth);
  j.Int("PlayfieldHeight", PlayfieldHeight);
  j.Close('}');

  // The streak callback lists its fields itself instead of calling Leading, as it writes a
  // different set.
  Pool(j, "streaks", StreakPool, [&](const Streak& s) {
    j.Unsigned("variant", s.variant);
    j.Int("x", s.x);
    j.Int("y", s.y);
    j.Int("speed", s.speed);
    j.Unsigned("delay", s.delay);
  });
  Pool(j, "actors", ActorPool, [&](const Actor& a) {
    Leading(j, a);
    j.Unsigned("counter1", a.counter1);
    j.Unsigned("counter2", a.counter2);
    j.Unsigned("param", a.param);
    j.Int("hp", a.hp);
    j.Int("word0", a.word0);
    j.Int("word1", a.word1);
    j.Int("tag", a.tag);
    j.Real("scaleX", a.scaleX);
    j.Real("scaleY", a.scaleY);
  });
  Pool(j, "bullets", BulletPool, [&](const Bullet& b) {
    Leading(j, b);
    j.Int("damage", b.damage);
  });
  j.Int("gdiLiveObjects", gdi::LiveObjectCount());
  j.Close('}');
  return j.Text() + "\n";
}
