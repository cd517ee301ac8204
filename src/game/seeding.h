#pragma once

// Window creation, pools part: streaks, backdrop mover, director, round 0's boss, placeholders,
// player and score panel. Runs after the display set-up, with the generator freshly seeded.
void SeedPools();
