#include "bosses/trio/plan.h"

#include "bosses/trio/trio.h"

// The right figure waits unseen from the start of the round, so the round cannot end before the
// pair has broken and both freed figures are gone.
const BossPlan TrioPlan = {
    {BoundFigureC, BoundFigureB, BoundFigureA},
    {{BoundFigureA, 0, 0, 150}, {BoundFigureC, 0, 0, 100}},
    {140, 0, 0, 1, {{10, 90, 160, -45, -80, 0}}},
    {
        "\x81\x77\x92\x65\x89\x4a\x81\x78",  // 0: 弾雨
        "\x81\x77\x8b\x87\x91\x6c\x81\x78",  // 1: 窮鼠
        "\x81\x77\xe8\xc5\x92\x65\x81\x78",  // 2: 霰弾
        "\x81\x77\x8a\x88\x98\x48\x81\x78",  // 3: 活路
        "\x81\x77\x97\x90\x8c\x82\x81\x78",  // 4: 乱撃
        "\x81\x77\x96\x49\xe2\x7c\x81\x78",  // 5: 蜂窩
        "\x81\x77\x92\x65\x89\x4a\x81\x78",  // 6: 弾雨
        "\x81\x77\x92\x65\x89\x4a\x81\x78",  // 7: 弾雨
    },
};
