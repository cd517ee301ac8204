#include "trace.h"

#include <cmath>
#include <cstdio>

#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "display/frame.h"
#include "gdi/gdi.h"

namespace {

class Json {
 public:
  void Raw(const char* s) { text_ += s; }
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
    fresh_ = false;
  }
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
    if (!std::isfinite(v)) {
      text_ += "null";
      return;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    text_ += buffer;
  }
  void String(const char* name, const char* v) {
    Key(name);
    text_ += '"';
    for (const char* p = v; *p; ++p) {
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

  j.Key("streaks");
  j.Open('[');
  for (int i = 0; i < StreakSlots; ++i) {
    const Streak& s = StreakPool[i];
    if (s.behavior == nullptr) continue;
    j.Item();
    j.Open('{');
    j.Int("slot", i);
    j.String("behavior", BehaviorName(s.behavior));
    j.Unsigned("variant", s.variant);
    j.Int("x", s.x);
    j.Int("y", s.y);
    j.Int("speed", s.speed);
    j.Unsigned("delay", s.delay);
    j.Close('}');
  }
  j.Close(']');

  j.Key("actors");
  j.Open('[');
  for (int i = 0; i < ActorSlots; ++i) {
    const Actor& a = ActorPool[i];
    if (a.behavior == nullptr) continue;
    j.Item();
    j.Open('{');
    j.Int("slot", i);
    j.String("behavior", BehaviorName(a.behavior));
    j.Unsigned("status", a.status);
    j.Unsigned("attrs", a.attrs);
    j.Int("x", a.x);
    j.Int("y", a.y);
    j.Int("vx", a.vx);
    j.Int("vy", a.vy);
    j.Int("halfWidth", a.halfWidth);
    j.Int("halfHeight", a.halfHeight);
    j.Unsigned("phase", a.phase);
    j.Unsigned("counter0", a.counter0);
    j.Unsigned("counter1", a.counter1);
    j.Unsigned("counter2", a.counter2);
    j.Unsigned("param", a.param);
    j.Int("hp", a.hp);
    j.Int("word0", a.word0);
    j.Int("word1", a.word1);
    j.Int("tag", a.tag);
    j.Real("scaleX", a.scaleX);
    j.Real("scaleY", a.scaleY);
    j.Close('}');
  }
  j.Close(']');

  j.Key("bullets");
  j.Open('[');
  for (int i = 0; i < BulletSlots; ++i) {
    const Bullet& b = BulletPool[i];
    if (b.behavior == nullptr) continue;
    j.Item();
    j.Open('{');
    j.Int("slot", i);
    j.String("behavior", BehaviorName(b.behavior));
    j.Unsigned("status", b.status);
    j.Unsigned("attrs", b.attrs);
    j.Int("x", b.x);
    j.Int("y", b.y);
    j.Int("vx", b.vx);
    j.Int("vy", b.vy);
    j.Int("halfWidth", b.halfWidth);
    j.Int("halfHeight", b.halfHeight);
    j.Unsigned("phase", b.phase);
    j.Unsigned("counter0", b.counter0);
    j.Int("damage", b.damage);
    j.Close('}');
  }
  j.Close(']');
  j.Int("gdiLiveObjects", gdi::LiveObjectCount());
  j.Close('}');
  return j.Text() + "\n";
}

