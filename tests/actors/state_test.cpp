/*
 * Checks the shared helpers behind the behaviours: random numbers, box overlap, the shot gauge,
 * reset, the sway tables, truncation and headings. Random draws are compared with a separate
 * reference generator, including its state, so an extra or skipped draw is noticed. Overlap and
 * gauge rules run as named tables, one case per test. The helpers work on globals, so each test
 * sets the values it depends on first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "actors/state.h"
#include "support/reference_random.h"

namespace {

// From state 0 the multiplication contributes nothing and only the increment 2531011 is left. Its
// upper half, 2531011 / 65536 rounded down, is the 38.
TEST(Random, SeedZeroGives38AndTheDesignedState) {
  SeedRandom(0);
  EXPECT_EQ(Random(), 38);
  EXPECT_EQ(RandomState, 2531011u);
}

TEST(Random, FollowsTheLinearCongruenceAndWrapsModulo2To32) {
  // The large seeds force the multiplication past 32 bits at once. ASSERT stops at the first wrong
  // draw, since later draws depend on it.
  for (std::uint32_t seed : {1u, 1000u, 0xFFFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    ReferenceRandom reference{seed};
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random(), reference.Next()) << "draw " << i;
    EXPECT_EQ(RandomState, reference.state);
  }
}

TEST(Random, SignedStepDrawsTheSignFirstThenTheSize) {
  // Seed 0 draws 38 (even: negative) then 7719.
  SeedRandom(0);
  // 7719 & 15 is 7, and the even first draw makes it -7.
  EXPECT_EQ(RandomSignedStep(15), -(7719 & 15));
  int positives = 0, negatives = 0;
  for (std::uint32_t seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE(seed);
    ReferenceRandom reference{seed};
    // The two reference draws are separate statements because their order matters: sign first,
    // then size.
    const bool positive = reference.Next() & 1;
    const int size = reference.Next() & 31;
    SeedRandom(seed);
    EXPECT_EQ(RandomSignedStep(31), positive ? size : -size);
    EXPECT_EQ(RandomState, reference.state) << "exactly two draws";
    (positive ? positives : negatives) += 1;
  }
  // Guards the loop itself: sixteen seeds of one sign would leave the other branch untested.
  EXPECT_GT(positives, 0);
  EXPECT_GT(negatives, 0);
}

// A Box is written as status, centre x, centre y, half width, half height.
struct OverlapCase {
  const char* name;
  Box a, b;
  bool overlaps;
};

class OverlapTable : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTable, MatchesTheStrictBoxTestBothWays) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps);
  EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << "the test must be symmetric";
}

// Boxes overlap when the centre distance is less than the summed half extents on both axes: 10 +
// 10 rejects 20 and accepts 19. Two zero-sized boxes fail because 0 is not less than 0. In the
// last case the distance is 4294966000; wrapped to 32 bits it would be -1296, within the 2000
// allowed, and report a false hit.
INSTANTIATE_TEST_SUITE_P(
    Boxes, OverlapTable,
    ::testing::Values(
        OverlapCase{"centres20ApartTouch", {0, 100, 50, 10, 10}, {0, 120, 50, 10, 10}, false},
        OverlapCase{"centres19ApartOverlap", {0, 100, 50, 10, 10}, {0, 119, 50, 10, 10}, true},
        OverlapCase{"verticalTouch", {0, 0, 0, 5, 5}, {0, 0, 10, 5, 5}, false},
        OverlapCase{"verticalOverlap", {0, 0, 0, 5, 5}, {0, 0, 9, 5, 5}, true},
        OverlapCase{"zeroExtentsSamePoint", {0, 7, 7, 0, 0}, {0, 7, 7, 0, 0}, false},
        OverlapCase{"pointInsideBox", {0, 7, 7, 0, 0}, {0, 5, 5, 4, 4}, true},
        OverlapCase{"intangibleA", {Intangible, 0, 0, 10, 10}, {0, 0, 0, 10, 10}, false},
        OverlapCase{"intangibleB", {0, 0, 0, 10, 10}, {Intangible | Initialized, 0, 0, 10, 10}, false},
        OverlapCase{"otherStatusBitsDoNotMatter", {Initialized | Held, 0, 0, 10, 10}, {0, 0, 0, 10, 10}, true},
        OverlapCase{"farApartHugeCoordinates", {0, 2147483000, 0, 1000, 10}, {0, -2147483000, 0, 1000, 10}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The half widths sum to 8, so a distance of 7 overlaps and 8 does not. x then returns to 17 so
// that Intangible alone explains the last result.
TEST(Overlaps, ReadsRecordsOfDifferentPoolsThroughTheirBoxes) {
  Actor a{};
  a.x = 10;
  a.y = 10;
  a.halfWidth = 4;
  a.halfHeight = 4;
  Bullet b{};
  b.x = 17;
  b.y = 10;
  b.halfWidth = 4;
  b.halfHeight = 1;
  EXPECT_TRUE(Overlaps(a, b));
  b.x = 18;
  EXPECT_FALSE(Overlaps(a, b));
  b.x = 17;
  a.status = Intangible;
  EXPECT_FALSE(Overlaps(b, a));
}

struct GaugeCase {
  const char* name;
  std::int16_t gauge, remainder;
  std::vector<int> adds;
  std::int16_t wantGauge, wantRemainder;
};

class ShotGaugeTable : public ::testing::TestWithParam<GaugeCase> {};

// The remainder holds tenths of a gauge point. Adding 7 twice from 20 leaves 7, then 14, which
// carries one point and keeps 4.
TEST_P(ShotGaugeTable, CarriesTenthsAndStopsAt100) {
  const GaugeCase& c = GetParam();
  ShotGauge = c.gauge;
  ShotGaugeRemainder = c.remainder;
  for (int add : c.adds) AddShotGauge(static_cast<std::uint8_t>(add));
  EXPECT_EQ(ShotGauge, c.wantGauge);
  EXPECT_EQ(ShotGaugeRemainder, c.wantRemainder);
}

// The ceiling limits the gauge but not the remainder: at 100 with 3 left, adding 8 makes 11, so
// the gauge stays at 100 and the remainder becomes 1. The largest add, 255 on a remainder of 9,
// makes 264, or 26 points and 4 tenths.
INSTANTIATE_TEST_SUITE_P(
    Adds, ShotGaugeTable,
    ::testing::Values(GaugeCase{"sevenTwice", 20, 0, {7, 7}, 21, 4},
                      GaugeCase{"twoHundredFiftyAtNinety", 90, 0, {250}, 100, 0},
                      GaugeCase{"nineStaysInRemainder", 20, 0, {9}, 20, 9},
                      GaugeCase{"oneCompletesAPoint", 20, 9, {1}, 21, 0},
                      GaugeCase{"bossKill", 20, 0, {40}, 24, 0},
                      GaugeCase{"largestAddOnFullRemainder", 20, 9, {255}, 46, 4},
                      GaugeCase{"atCeilingRemainderStillCarries", 100, 3, {8}, 100, 1},
                      GaugeCase{"justBelowCeiling", 99, 5, {15}, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each word is first moved off its starting value, so an untouched one would show. The random
// state restarts at 1, not 0.
TEST(SharedState, ResetPutsEveryWordBackToProgramStart) {
  Score = 5;
  ShotGauge = 7;
  BossFlags = 0xFFFF;
  BossRound = 3;
  SeedRandom(99);
  ResetSharedState();
  EXPECT_EQ(RandomState, 1u);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(ShotGauge, 0);
  EXPECT_EQ(BossFlags, 0);
  EXPECT_EQ(BossRound, 0);
}

TEST(Tables, BobAndJitterAreOnePeriodOfTheSway) {
  const int bob[20] = {0, 3, 5, 6, 7, 8, 7, 6, 5, 3, 0, -3, -5, -6, -7, -8, -7, -6, -5, -3};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(BobTable[i], bob[i]) << i;
  // The jitter is checked against the first 16 of the 20 steps, ending at the low point of -8.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(JitterTable[i], bob[i]) << i;
}

// The range applies after dropping the fraction, so 2147483647.9 still fits but 2147483648.0 does
// not. A plain C++ cast is undefined out of range, while this helper must give the smallest int
// there, also for infinity and NaN.
TEST(Truncation, TowardZeroAndOutOfRangeAsTheX86Conversion) {
  constexpr int Indefinite = std::numeric_limits<int>::min();
  const struct {
    double value;
    int want;
  } cases[] = {{2.9, 2},
               {-2.9, -2},
               {-0.5, 0},
               {2147483647.9, 2147483647},
               {-2147483648.9, -2147483647 - 1},
               {2147483648.0, Indefinite},
               {3e9, Indefinite},
               {-2147483649.0, Indefinite},
               {-1e300, Indefinite},
               {std::numeric_limits<double>::infinity(), Indefinite},
               {std::numeric_limits<double>::quiet_NaN(), Indefinite}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Once as the optimiser sees a known value, once as only the run time does: they must agree.
    volatile double opaque = c.value;
    EXPECT_EQ(TruncToInt(c.value), c.want);
    EXPECT_EQ(TruncToInt(opaque), c.want);
  }
  EXPECT_EQ(TruncToInt(3e9), Indefinite) << "a constant the compiler folds";
  EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), Indefinite);
}

// The angle is measured from Q back to P and turned round by adding 180, which also moves the
// range to 0 to 360. Expected values repeat the conversion through RadToDeg so that its rounding
// matches.
TEST(Angles, Heading) {
  // From P toward a Q to its right: atan2(0, -dx) is pi, the heading wraps past 360.
  EXPECT_EQ(HeadingToward(0, 0, 10, 0), static_cast<int>(3.141592653589793 * RadToDeg) + 180);
  // Q straight below P (y grows downwards): atan2(-10, 0) = -pi/2.
  EXPECT_EQ(HeadingToward(0, 0, 0, 10), static_cast<int>(-1.5707963267948966 * RadToDeg) + 180);
  // Points at opposite ends of int's range: the differences do not fit in an int.
  EXPECT_EQ(HeadingToward(2147483647, 0, -2147483647 - 1, 0), 180);
  // The y difference is -4294967295. Wrapped to 32 bits it would become 1 and point the heading
  // the opposite way.
  EXPECT_EQ(HeadingToward(0, -2147483647 - 1, 0, 2147483647),
            static_cast<int>(-1.5707963267948966 * RadToDeg) + 180);
}

}  // namespace
