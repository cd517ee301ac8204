/*
 * Drives the stage director one call at a time and checks when it opens a round, sends waves,
 * spawns the entrance and changes the round. The fixture puts the director in slot 0, the player
 * in slot 4 and a score panel in slot 5. Most tests then write the director's counters to jump to
 * the moment they need, as EndRound does for the end of a round. Frames without the round's boss
 * bring the change, so a test that wants the boss present puts it in slot 1. The last test drops
 * this set-up and runs the seeded game through Paint.
 */
#include <vector>

#include "bosses/torso/torso.h"
#include "effects/bullets.h"
#include "player/angel.h"
#include "player/panel.h"
#include "stage/banners.h"
#include "stage/director.h"
#include "stage/entrance.h"
#include "stage/plan.h"
#include "stage/waves.h"
#include "stage_world.h"

namespace {

// The first seed from 1 whose first Random() draw has the wanted low bit.
std::uint32_t SeedWithFirstBit(int bit) {
  // The search itself uses up draws, so the caller must seed again with the result before the code
  // under test draws.
  for (std::uint32_t s = 1;; ++s) {
    SeedRandom(s);
    if ((Random() & 1) == bit) return s;
  }
}

class DirectorTest : public StageWorld {
 protected:
  void SetUp() override {
    StageWorld::SetUp();
    Actor& d = Place(0, StageDirector);
    // A head start of 48 calls, which only the first round after start-up has: its first wave
    // comes on call 74 instead of 122.
    d.counter0 = 48;
    // Off the centre by 37, so that a wave placed at the centre instead of at the player would
    // fail. The life of 63 likewise makes a refill visible.
    player_ = &Place(4, PlayerAngel, PlayfieldCenterX - 37, PlayfieldCenterY + 150);
    player_->hp = 63;
    Place(5, ScorePanel, PlayfieldCenterX, 0);
  }

  Actor& Director() { return ActorPool[0]; }
  void Call() { StageDirector(ActorPool[0]); }

  // Puts the director at the end of a round whose boss has been gone long enough, so that the
  // next call changes the round.
  void EndRound(int round) {
    BossRound = static_cast<std::int16_t>(round);
    // The opening is done, three waves are out and the entrance has been spawned, so nothing but
    // the boss's absence is left to act on. The boss must not be in the pool, or the next call
    // does not count.
    Director().halfHeight = 1;
    Director().counter1 = 3;
    Director().counter2 = 1;
    Director().counter0 = 151;
    BossAbsentFrames = 300;
  }

  Actor* player_ = nullptr;
};

// Calls count from 1, so 0 means the event was not seen.
struct RoundEvents {
  int banners = 0;
  std::vector<int> waves;
  int entrance = 0;
};

// Calls the director `calls` times with the round-0 boss kept present and notes on which call
// each event of the round first shows.
RoundEvents WatchRound(int calls) {
  RoundEvents e;
  for (int call = 1; call <= calls; ++call) {
    // A wave is noticed by the step in counter1, not by its panels, so it counts even when the
    // pool has no slot for them.
    const int wavesBefore = ActorPool[0].counter1;
    StageDirector(ActorPool[0]);
    if (e.banners == 0 && ActorPool[49].behavior == RoundTitle) e.banners = call;
    if (ActorPool[0].counter1 != wavesBefore) e.waves.push_back(call);
    if (e.entrance == 0 && FindActor(BossEntrance) != nullptr) e.entrance = call;
  }
  return e;
}

TEST_F(DirectorTest, RoundTimingAtStartUpAndInLaterRounds) {
  struct Case {
    const char* name;
    bool afterRoundChange;
    std::vector<int> waves;
    int entrance;
  };
  // A wave goes out on the call that finds counter0 at 121 and sets it back to 0, so waves are 122
  // calls apart; from 48, that is call 74. The entrance waits for 151, so it follows the third
  // wave by 152 calls: 318 + 152 = 470.
  const Case cases[] = {
      {"first round after start-up", false, {74, 196, 318}, 470},
      {"every later round", true, {122, 244, 366}, 518},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      TearDown();
      SetUp();
    }
    if (c.afterRoundChange) {
      // Round 4 wraps to round 0, so both cases watch the same round. Here the change spawns the
      // boss and sets counter0 to 0; the other case places the boss by hand and keeps the 48.
      EndRound(4);
      Call();
      ASSERT_EQ(BossRound, 0);
      ASSERT_NE(FindActor(TorsoBoss), nullptr);
    } else {
      Place(1, TorsoBoss, PlayfieldCenterX, BossPostY());
    }
    const RoundEvents e = WatchRound(600);
    EXPECT_EQ(e.banners, 1);
    EXPECT_EQ(e.waves, c.waves);
    EXPECT_EQ(e.entrance, c.entrance);
    // The counter stops at 151 once the entrance is out, well before call 600.
    EXPECT_EQ(Director().counter0, 151);
    EXPECT_EQ(Director().counter2, 1);
    EXPECT_EQ(CountActors(BossEntrance), 1) << "the entrance is spawned once per round";
  }
}

TEST_F(DirectorTest, OpeningOverwritesSlots44To49WithSixBanners) {
  // The slots are taken beforehand, so the opening must write over them rather than look for free
  // ones. The 99 would show through if a record were not reset.
  for (int slot = 44; slot < 50; ++slot) Place(slot, IdleBehavior, 7, 7).hp = 99;
  Place(1, TorsoBoss);
  SeedRandom(4321);
  // Takes the draw in advance to learn which name the director will choose, then seeds again so
  // that it gets the same one.
  const int name = Random() & 7;
  SeedRandom(4321);
  Call();

  struct Expect {
    int slot;
    ActorBehavior behavior;
    int y, param, hp, phase;
  };
  const int cy = PlayfieldCenterY;
  // Each text has three copies in falling slots, each darker than the last and two calls later.
  // The attack name starts 20 calls after the title.
  const Expect table[] = {
      {49, RoundTitle, cy, 0, 0, 0},
      {48, RoundTitle, cy, 100, 0, 2},
      {47, RoundTitle, cy, 150, 0, 4},
      {46, AttackNameBanner, cy + 20, 0, name, 20},
      {45, AttackNameBanner, cy + 20, 100, name, 22},
      {44, AttackNameBanner, cy + 20, 150, name, 24},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.slot);
    const Actor& a = ActorPool[e.slot];
    EXPECT_EQ(a.behavior, e.behavior);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, e.y);
    EXPECT_EQ(a.param, e.param);
    EXPECT_EQ(a.hp, e.hp);
    EXPECT_EQ(a.phase, e.phase);
    EXPECT_EQ(a.status, 0) << "the banner sets itself up";
  }
  EXPECT_EQ(Director().halfHeight, 1);
  EXPECT_EQ(Director().status & Initialized, Initialized);

  // The opening happens once per round.
  ActorPool[49].behavior = IdleBehavior;
  Call();
  EXPECT_EQ(ActorPool[49].behavior, IdleBehavior);
}

TEST_F(DirectorTest, WaveKindAndPlacementFollowOneDraw) {
  struct Case {
    int bit;
    ActorBehavior kind;
  };
  for (const Case& c : {Case{1, PanelDiver}, Case{0, PanelSweeper}}) {
    SCOPED_TRACE(c.bit ? "odd draw: falling wave" : "even draw: crossing wave");
    // Removes the previous case's panels and keeps the director, player and score panel.
    for (int slot = 6; slot < ActorSlots; ++slot) ClearActor(ActorPool[slot]);
    Place(1, TorsoBoss);
    // The opening makes a draw of its own. Marking it done leaves the seed's first draw to the
    // wave.
    Director().halfHeight = 1;
    Director().counter0 = 121;
    Director().counter1 = 0;
    SeedRandom(SeedWithFirstBit(c.bit));
    Call();
    ASSERT_EQ(Director().counter1, 1);
    EXPECT_EQ(Director().counter0, 0);
    ASSERT_EQ(CountActors(c.kind), 6);
    int i = 0;
    for (const Actor& a : ActorPool) {
      if (a.behavior != c.kind) continue;
      SCOPED_TRACE(i);
      if (c.kind == PanelDiver) {
        EXPECT_EQ(a.x, player_->x);
        EXPECT_EQ(a.y, PlayfieldTop());
      } else {
        EXPECT_EQ(a.x, PlayfieldLeft());
        EXPECT_EQ(a.y, player_->y - 30);
      }
      EXPECT_EQ(a.hp, 1);
      // The panels wait 0, 2, 4, 6, 8 and 10 calls, so they follow one another along one path.
      EXPECT_EQ(a.phase, 2 * i);
      ++i;
    }
  }
}

TEST_F(DirectorTest, WavePanelsWithoutASlotAreLeftOut) {
  Place(1, TorsoBoss);
  Director().halfHeight = 1;
  Director().counter0 = 121;
  FillActors(2);
  SeedRandom(SeedWithFirstBit(1));
  Call();
  EXPECT_EQ(CountActors(PanelDiver), 2);
  // The wave counts as sent though four of its six panels are missing; they are not made up later.
  EXPECT_EQ(Director().counter1, 1);
}

TEST_F(DirectorTest, EntranceAtThePostAndRetriedWhenThePoolIsFull) {
  Place(1, TorsoBoss);
  Director().halfHeight = 1;
  Director().counter1 = 3;
  Director().counter0 = 151;
  FillActors(0);
  Call();
  // A second call on the full pool shows that a failed spawn leaves both counters as they were,
  // which is what lets the next call try again.
  Call();
  EXPECT_EQ(Director().counter2, 0) << "no slot: the entrance is not marked as spawned";
  EXPECT_EQ(Director().counter0, 151);

  ClearActor(ActorPool[30]);
  Call();
  ASSERT_EQ(ActorPool[30].behavior, BossEntrance);
  EXPECT_EQ(ActorPool[30].x, PlayfieldCenterX);
  EXPECT_EQ(ActorPool[30].y, BossPostY());
  EXPECT_EQ(ActorPool[30].scaleX, 30.0);
  EXPECT_EQ(ActorPool[30].scaleY, 1.0);
  EXPECT_EQ(Director().counter2, 1);

  // Another free slot is offered, which a second entrance would take if counter2 did not hold it
  // back.
  ClearActor(ActorPool[31]);
  Call();
  EXPECT_EQ(ActorPool[31].behavior, nullptr);
  EXPECT_EQ(CountActors(BossEntrance), 1);
}

TEST_F(DirectorTest, AbsentFramesAddUpAcrossReturnsOfTheBoss) {
  Director().halfHeight = 1;
  int call = 0;
  auto run = [&](int n, bool present) {
    for (int i = 0; i < n; ++i) {
      if (present) {
        // The boss is placed or cleared before each call, so the director finds exactly the state
        // asked for.
        Place(1, TorsoBoss);
      } else {
        ClearActor(ActorPool[1]);
      }
      Call();
      ++call;
    }
  };
  run(120, false);
  EXPECT_EQ(BossAbsentFrames, 120);
  run(200, true);
  EXPECT_EQ(BossAbsentFrames, 120) << "finding the boss again does not reset the count";
  run(180, false);
  EXPECT_EQ(BossAbsentFrames, 300);
  EXPECT_EQ(BossRound, 0);
  // 120 + 180 = 300 absent calls leave the round alone and one more changes it. With the 200 calls
  // in between, that makes 501.
  run(1, false);
  EXPECT_EQ(BossRound, 1) << "the round changes on the 301st call without the boss";
  EXPECT_EQ(BossAbsentFrames, 0);
  EXPECT_EQ(call, 501);
}

TEST_F(DirectorTest, UnwrittenBossesNeverCountAsPresent) {
  // Round 1 names one presence behaviour and leaves the other rows null: free slots must not pass
  // for those.
  BossRound = 1;
  Director().halfHeight = 1;
  // A free slot has a null behaviour, so a search for a null row would find one and the absence
  // would not be counted.
  for (int i = 0; i < 300; ++i) Call();
  EXPECT_EQ(BossRound, 1);
  EXPECT_EQ(BossAbsentFrames, 300);
  Call();
  EXPECT_EQ(BossRound, 2);
}

TEST_F(DirectorTest, RoundChangeSweepsActorsButSparesDirectorPlayerPanelAndBullets) {
  Place(1, IdleBehavior, 1, 1);
  Place(2, PanelDiver, 2, 2);
  Place(9, RoundTitle, 3, 3);
  Place(20, BossEntrance, 4, 4);
  Place(49, AttackNameBanner, 5, 5);
  // A second panel outside the usual slot shows that the sweep spares records by behaviour, not by
  // slot number.
  Actor& secondPanel = Place(30, ScorePanel, 6, 6);
  BulletPool[0].behavior = OrbShot;
  BulletPool[0].x = 111;
  BulletPool[2].behavior = PelletShot;
  BulletPool[2].vy = 5;
  // Values other than 0, so that the reset can be seen.
  BossScratchA = 3;
  BossScratchB = -4;
  BossFlags = 0x55;
  BossEntered = 1;
  const int playerX = player_->x;
  const int playerY = player_->y;
  EndRound(4);
  Call();

  EXPECT_EQ(Director().behavior, StageDirector);
  EXPECT_EQ(Director().counter0, 0);
  EXPECT_EQ(Director().counter1, 0);
  EXPECT_EQ(Director().counter2, 0);
  EXPECT_EQ(Director().halfHeight, 0);
  EXPECT_EQ(BossScratchA, 0);
  EXPECT_EQ(BossScratchB, 0);
  EXPECT_EQ(BossFlags, 0);
  EXPECT_EQ(BossEntered, 0);
  EXPECT_EQ(BossAbsentFrames, 0);

  EXPECT_EQ(player_->behavior, PlayerAngel);
  EXPECT_EQ(player_->x, playerX);
  EXPECT_EQ(player_->y, playerY);
  EXPECT_EQ(player_->hp, 63) << "the shutter refills the life later, not the sweep";
  EXPECT_EQ(ActorPool[5].behavior, ScorePanel);
  EXPECT_EQ(secondPanel.behavior, ScorePanel);

  // Only the next boss is new: the round-0 boss in the first free slot, at the post.
  EXPECT_EQ(BossRound, 0);
  // The sweep must come before the spawn: slot 1 was taken, and without the sweep the first free
  // slot would have been 3.
  ASSERT_EQ(ActorPool[1].behavior, TorsoBoss);
  EXPECT_EQ(ActorPool[1].x, PlayfieldCenterX);
  EXPECT_EQ(ActorPool[1].y, BossPostY());
  EXPECT_EQ(ActorPool[1].hp, 40);
  EXPECT_EQ(ActorPool[1].scaleX, 1.0);
  for (int slot = 2; slot < ActorSlots; ++slot) {
    if (slot == 4 || slot == 5 || slot == 30) continue;
    EXPECT_EQ(ActorPool[slot].behavior, nullptr) << "slot " << slot;
  }

  EXPECT_EQ(BulletPool[0].behavior, OrbShot);
  EXPECT_EQ(BulletPool[0].x, 111);
  EXPECT_EQ(BulletPool[2].behavior, PelletShot);
  EXPECT_EQ(BulletPool[1].behavior, RoundClear) << "the shutter takes the first free bullet slot";
  EXPECT_EQ(BulletPool[1].status, 0);
  EXPECT_EQ(CountBullets(RoundClear), 1);
}

TEST_F(DirectorTest, RoundsCycleAndTheTitleCountsFromOneAgain) {
  Director().halfHeight = 1;
  std::vector<int> rounds;
  // Six rounds of 301 calls: 300 absences are counted and the next call changes the round.
  for (int call = 0; call < 6 * 301; ++call) {
    // Every boss is beaten at once, so every round lasts 301 calls.
    for (Actor& a : ActorPool) {
      // The null rows are skipped, as they would match the free slots.
      for (ActorBehavior boss : RoundPlan(BossRound).presence)
        if (boss != nullptr && a.behavior == boss) ClearActor(a);
    }
    const int before = BossRound;
    Call();
    if (BossRound != before) rounds.push_back(BossRound);
  }
  EXPECT_EQ(rounds, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

TEST_F(DirectorTest, NoShutterWhenTheBulletPoolIsFull) {
  for (int i = 0; i < BulletSlots; ++i) BulletPool[i].behavior = OrbShot;
  EndRound(2);
  Call();
  // The round changes all the same; only the shutter is left out.
  EXPECT_EQ(BossRound, 3);
  EXPECT_EQ(CountBullets(RoundClear), 0);
  EXPECT_EQ(CountBullets(OrbShot), BulletSlots);
}

TEST_F(DirectorTest, SeededRunChangesRoundsAndLeavesNoDrawingObjects) {
  // Clears away the fixture's records and counters, so that Seed builds the game's own start.
  ClearPools();
  ResetSharedState();
  Seed();
  ASSERT_EQ(ActorPool[0].behavior, StageDirector);
  const int live = gdi::LiveObjectCount();
  int changes = 0;
  for (int frame = 0; frame < 2500; ++frame) {
    const int before = BossRound;
    Paint();
    changes += BossRound != before;
    // Stops at the first frame that leaves an object behind or deletes one too many, which names
    // the frame to look at.
    ASSERT_EQ(gdi::LiveObjectCount(), live) << "frame " << frame;
  }
  EXPECT_GE(changes, 1) << "the autopilot beats the round-0 boss";
  EXPECT_EQ(ActorPool[0].behavior, StageDirector);
  EXPECT_NE(FindActor(PlayerAngel), nullptr);
  EXPECT_NE(FindActor(ScorePanel), nullptr);
}

}  // namespace
