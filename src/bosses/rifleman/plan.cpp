#include "bosses/rifleman/plan.h"

#include "bosses/rifleman/rifleman.h"

// The spawner's hp 150 is replaced by the rifleman's own first call.
const BossPlan RiflemanPlan = {
    {RiflemenBoss},
    {{RiflemenBoss, 0, 0, 150}},
    // He stands off to the right and shows no image while he enters.
    {140, 200, 0, 0, {}},
    {
        "\x81\x77\x8d\x86\x96\x43\x81\x78",  // 0: 号砲
        "\x81\x77\x8b\x40\x97\x8b\x81\x78",  // 1: 機雷
        "\x81\x77\x8f\x64\x96\x43\x81\x78",  // 2: 重砲
        "\x81\x77\xe0\x79\x97\xf4\x81\x78",  // 3: 炸裂
        "\x81\x77\x96\x43\x89\x8c\x81\x78",  // 4: 砲煙
        "\x81\x77\x8e\xa9\x89\x63\x81\x78",  // 5: 自営
        "\x81\x77\x8d\x86\x96\x43\x81\x78",  // 6: 号砲
        "\x81\x77\x8d\x86\x96\x43\x81\x78",  // 7: 号砲
    },
};
