#include "stage/director.h"

#include "actors/combat.h"
#include "actors/names.h"
#include "actors/pools.h"
#include "actors/state.h"
#include "display/display.h"
#include "player/angel.h"
#include "player/panel.h"
#include "stage/banners.h"
#include "stage/entrance.h"
#include "stage/plan.h"
#include "stage/waves.h"

namespace {

// What the director keeps in the shared record's generic fields.
struct DirectorFields {
  std::int32_t& roundOpened;     // halfHeight: 1 once this round's banners are out
  std::uint16_t& frames;         // counter0: frames since the last wave (or since the third)
  std::uint16_t& waves;          // counter1: waves launched this round
  std::uint16_t& entranceSpawned;  // counter2: 1 once the boss entrance is on its way
  explicit DirectorFields(Actor& d)
      : roundOpened(d.halfHeight), frames(d.counter0), waves(d.counter1),
        entranceSpawned(d.counter2) {}
};

// What a banner keeps: param, its shade's offset; hp, the attack-name choice; phase, its delay.
void SpawnBanner(ActorBehavior behavior, int slot, int y, int param, int hp, int delay) {
  Actor* a = SpawnActorAt(behavior, slot);
  a->y = y;
  a->param = static_cast<std::uint16_t>(param);
  a->hp = static_cast<std::int16_t>(hp);
  a->phase = static_cast<std::uint8_t>(delay);
}

void OpenRound(Actor& d) {
  const int name = Random() & 7;
  DirectorFields(d).roundOpened = 1;
  const int y = PlayfieldCenterY;
  SpawnBanner(RoundTitle, 49, y, 0, 0, 0);
  SpawnBanner(RoundTitle, 48, y, 100, 0, 2);
  SpawnBanner(RoundTitle, 47, y, 150, 0, 4);
  SpawnBanner(AttackNameBanner, 46, y + 20, 0, name, 20);
  SpawnBanner(AttackNameBanner, 45, y + 20, 100, name, 22);
  SpawnBanner(AttackNameBanner, 44, y + 20, 150, name, 24);
}

void LaunchWave() {
  const bool falling = Random() & 1;
  // The player always exists in the game; its start point stands in should a test leave it out.
  int playerX = PlayfieldCenterX;
  int playerY = PlayfieldCenterY + PlayfieldHeight / 3;
  if (const Actor* player = FindActor(PlayerAngel)) {
    playerX = player->x;
    playerY = player->y;
  }
  for (int i = 0; i < 6; ++i) {
    Actor* panel = SpawnActor(falling ? PanelDiver : PanelSweeper);
    if (panel == nullptr) continue;
    if (falling) {
      panel->x = playerX;
      panel->y = PlayfieldTop();
    } else {
      panel->x = PlayfieldLeft();
      panel->y = playerY - 30;
    }
    panel->hp = 1;
    panel->phase = static_cast<std::uint8_t>(2 * i);
  }
}

// BossRound never leaves 0..4; a stray value is taken as round 0, as the table reads it.
int CurrentRound() { return BossRound < 0 || BossRound >= RoundCount ? 0 : BossRound; }

bool BossPresent() {
  for (ActorBehavior boss : RoundPlan(CurrentRound()).presence) {
    if (boss != nullptr && FindActor(boss) != nullptr) return true;
  }
  return false;
}

void ChangeRound(Actor& d) {
  DirectorFields director(d);
  director.frames = 0;
  director.waves = 0;
  director.entranceSpawned = 0;
  director.roundOpened = 0;
  BossScratchA = 0;
  BossEntered = 0;
  BossScratchB = 0;
  BossFlags = 0;
  BossAbsentFrames = 0;

  for (Actor& a : ActorPool) {
    if (&a == &d || a.behavior == PlayerAngel || a.behavior == ScorePanel) continue;
    ClearActor(a);
  }
  SpawnBullet(RoundClear);

  const int next = (CurrentRound() + 1) % RoundCount;
  SpawnDormantBoss(next);
  BossRound = static_cast<std::int16_t>(next);
}

}  // namespace

void StageDirector(Actor& d) {
  DirectorFields director(d);
  d.status |= Initialized;

  if (director.roundOpened == 0) OpenRound(d);

  if (director.waves <= 2) {
    if (director.frames <= 120) {
      director.frames += 1;
    } else {
      director.frames = 0;
      director.waves += 1;
      LaunchWave();
    }
  } else if (director.frames <= 150) {
    director.frames += 1;
  } else if (director.entranceSpawned == 0) {
    // A full pool would leave the boss asleep for good, so the entrance is retried next frame.
    if (Actor* entrance = SpawnAt(BossEntrance, BossPostX(), BossPostY())) {
      EntranceSpin(*entrance) = 30.0;
      director.entranceSpawned = 1;
    }
  }

  if (!BossPresent()) BossAbsentFrames = static_cast<std::int16_t>(BossAbsentFrames + 1);
  if (BossAbsentFrames > 300) ChangeRound(d);
}
NAME_BEHAVIOR(StageDirector);
