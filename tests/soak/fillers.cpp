#include "soak/fillers.h"

#include "actors/pools.h"
#include "actors/records.h"

namespace {

// A filler keeps the frames it has left in counter0 and frees its slot when they run out.
void FillerActor(Actor& a) {
  if (a.counter0 == 0) {
    ClearActor(a);
    return;
  }
  --a.counter0;
}

void FillerBullet(Bullet& b) {
  if (b.counter0 == 0) {
    ClearBullet(b);
    return;
  }
  --b.counter0;
}

}  // namespace

void FillPool(Fill which, std::mt19937& rng) {
  std::uniform_int_distribution<int> life(1, 3000);
  if (which == Fill::Actors) {
    while (Actor* a = SpawnActor(FillerActor)) a->counter0 = static_cast<std::uint16_t>(life(rng));
  } else if (which == Fill::Bullets) {
    while (Bullet* b = SpawnBullet(FillerBullet)) {
      b->counter0 = static_cast<std::uint16_t>(life(rng));
    }
  }
}
