/*
 * Gives the round its boss, the three records it starts with and the pictures shown while he
 * enters. Only the body's hp of 80 lasts, as both arms set their own to 5 on their first call.
 */
#include "bosses/halo/plan.h"

#include "bosses/halo/halo.h"
#include "bosses/halo/parts.h"

const BossPlan HaloPlan = {
    {HaloBoss},
    {{HaloBoss, 0, 0, 80},
     {BladeArm, BladeAttachX, BladeAttachY, 0},
     {ClawArm, ClawAttachX, ClawAttachY, 0}},
    {140,
     0,
     0,
     4,
     {{4, 50, 140, -25, -70, 0},
      {5, 60, 160, -75, -40, 0},
      {6, 60, 60, 13, -30, 0},
      {6, 60, 60, 13, 30, 60}}},
    {
        "\x81\x77\xe3\x7e\x90\xd8\x81\x78",  // 0: 縷切
        "\x81\x77\x8e\x80\x90\x5f\x81\x78",  // 1: 死神
        "\x81\x77\x8c\x8c\x8d\xad\x81\x78",  // 2: 血痕
        "\x81\x77\x8c\x8c\x8d\xd5\x81\x78",  // 3: 血祭
        "\x81\x77\x8b\xa5\x90\x6e\x81\x78",  // 4: 凶刃
        "\x81\x77\x8f\xb6\x88\xac\x81\x78",  // 5: 掌握
        "\x81\x77\xe3\x7e\x90\xd8\x81\x78",  // 6: 縷切
        "\x81\x77\xe3\x7e\x90\xd8\x81\x78",  // 7: 縷切
    },
};
