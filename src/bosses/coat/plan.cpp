#include "bosses/coat/plan.h"

// Not written yet: no behaviour keeps the round going and nothing is spawned dormant, so the
// round ends by the absence count alone. To come: CoatBoss, hp 120.
const BossPlan CoatPlan = {
    {},
    {},
    {140, 0, 50, 1, {{14, 123, 179, -86, -9, 0}}},
    {
        "\x81\x77\x96\x51\x97\x83\x81\x78",  // 0: 鵬翼
        "\x81\x77\x97\x83\x8e\xa2\x81\x78",  // 1: 翼爾
        "\x81\x77\x8b\xb8\x97\x83\x81\x78",  // 2: 矯翼
        "\x81\x77\x88\xd0\x8c\xf5\x81\x78",  // 3: 威光
        "\x81\x77\x8b\x55\x97\x83\x81\x78",  // 4: 偽翼
        "\x81\x77\x94\x92\x89\x48\x81\x78",  // 5: 白羽
        "\x81\x77\x96\x51\x97\x83\x81\x78",  // 6: 鵬翼
        "\x81\x77\x96\x51\x97\x83\x81\x78",  // 7: 鵬翼
    },
};
