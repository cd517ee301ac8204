// The software 128-bit integer that 32-bit builds draw with: the exact products, quotients and
// remainders the built-in one gives, checked against worked values on every build and against the
// built-in type where the compiler has one.
#include "gdi/int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using gdi::SoftInt128;
constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();

// The two's complement pattern, high half first, so -1 is all ones in both halves.
struct Bits {
  std::uint64_t hi, lo;
};

// Compares the stored halves directly, so the check doesn't lean on the type's own comparison
// operators, and a failure shows which half is wrong.
void ExpectBits(SoftInt128 v, Bits want) {
  EXPECT_EQ(v.hi, want.hi);
  EXPECT_EQ(v.lo, want.lo);
}

// (a * b + c) / d and % d, worked out in exact arithmetic.
struct Case {
  // d must not be zero, since the test divides by it as it stands.
  std::int64_t a, b, c, d;
  Bits product, quotient, remainder;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {Max, Max, 0, 3, {0x3fffffffffffffffu, 0x0000000000000001u},
       {0x1555555555555555u, 0x0000000000000000u}, {0x0000000000000000u, 0x0000000000000001u}},
      {Min, Max, -1, 7, {0xc000000000000000u, 0x7fffffffffffffffu},
       {0xf6db6db6db6db6dbu, 0x8000000000000000u}, {0xffffffffffffffffu, 0xffffffffffffffffu}},
      {-4294967297, 8589934593, 5, -2147483648, {0xfffffffffffffffdu, 0xfffffffd00000004u},
       {0x0000000000000000u, 0x0000000400000005u}, {0xffffffffffffffffu, 0xffffffff80000004u}},
      {4294967294, 2147483646, 2147483647, 8589934590, {0x0000000000000000u, 0x7ffffffd80000003u},
       {0x0000000000000000u, 0x000000003fffffffu}, {0x0000000000000000u, 0x0000000000000001u}},
      {-246913578024, 987654321, -1, 1000000007, {0xfffffffffffffff2u, 0xc7b08c09c069b057u},
       {0xffffffffffffffffu, 0xffffffc7387f6e03u}, {0xffffffffffffffffu, 0xffffffffc9515042u}},
      {Min, Min, 0, Min, {0x4000000000000000u, 0x0000000000000000u},
       {0xffffffffffffffffu, 0x8000000000000000u}, {0x0000000000000000u, 0x0000000000000000u}},
      // Truncation toward zero, the remainder taking the dividend's sign.
      {3, -5, 0, 2, {0xffffffffffffffffu, 0xfffffffffffffff1u},
       {0xffffffffffffffffu, 0xfffffffffffffff9u}, {0xffffffffffffffffu, 0xffffffffffffffffu}},
      {-3, 5, 0, 2, {0xffffffffffffffffu, 0xfffffffffffffff1u},
       {0xffffffffffffffffu, 0xfffffffffffffff9u}, {0xffffffffffffffffu, 0xffffffffffffffffu}},
      {0, Max, -7, 2, {0xffffffffffffffffu, 0xfffffffffffffff9u},
       {0xffffffffffffffffu, 0xfffffffffffffffdu}, {0xffffffffffffffffu, 0xffffffffffffffffu}},
  };
  return cases;
}

TEST(SoftInt128, ProductsQuotientsAndRemaindersAreExact) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(testing::Message() << "(" << c.a << " * " << c.b << " + " << c.c << ") / " << c.d);
    // Widening a first makes the whole expression 128-bit; a plain a * b would overflow for rows
    // such as Max * Max.
    const SoftInt128 p = SoftInt128(c.a) * c.b + c.c;
    ExpectBits(p, c.product);
    ExpectBits(p / c.d, c.quotient);
    ExpectBits(p % c.d, c.remainder);
    // Ties the two results together: for 3 * -5 over 2, -7 * 2 + -1 gives back -15.
    EXPECT_TRUE(p / c.d * c.d + p % c.d == p);
  }
}

TEST(SoftInt128, WideProductsAndComparisons) {
  // An ellipse's equation at the largest side drawn: products of two 128-bit numbers.
  const SoftInt128 a2 = SoftInt128(65535) * 65535, b2 = a2;
  // Equals a2 * (65533 * 65533 + 9 - a2), that is 4294836225 * -262127. The large terms pass the
  // signed 64-bit range although their difference fits in it.
  const SoftInt128 e = b2 * 65533 * 65533 + a2 * 3 * 3 - a2 * b2;
  ExpectBits(e, {0xffffffffffffffffu, 0xfffc0018ffda0011u});
  ExpectBits(-e, {0x0000000000000000u, 0x0003ffe70025ffefu});
  EXPECT_TRUE(e < 0 && -e > 0 && e <= e && e >= e && !(e > e));
  // Products wrap as the built-in ones do.
  const SoftInt128 big = SoftInt128(std::int64_t{1} << 62) * 4;
  // big is 2^64, so its square is 2^128 and nothing remains in the low 128 bits.
  ExpectBits(big * big, {0, 0});
  const SoftInt128 square = SoftInt128((std::int64_t{1} << 62) + 12345) * 2;
  // square is 2^63 + 24690, so the result is 2^126 + 24690 * 2^64 + 24690^2; 24690 is the 0x6072
  // in the high half.
  ExpectBits(square * square, {0x4000000000006072u, 0x000000002455b2c4u});
  // Ordering across the sign and the halves.
  const std::vector<SoftInt128> ascending = {SoftInt128(Min) * Max, SoftInt128(Min), -1, 0, 1,
                                             SoftInt128(Max), SoftInt128(Max) * 2,
                                             SoftInt128(Max) * Max};
  // Max * 2 is 2^64 - 2, with a zero high half and the low half's top bit set, so it sorts above
  // Max only if low halves compare as unsigned.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(ascending[i] < ascending[i + 1]);
    EXPECT_FALSE(ascending[i + 1] <= ascending[i]);
  }
  // Min / -1 is 2^63, one more than 64 signed bits hold, so the quotient must stay wide until the
  // second -1 brings it back.
  EXPECT_EQ(static_cast<std::int64_t>(SoftInt128(Min) / -1 * -1), Min);
}

#if defined(__SIZEOF_INT128__)
// The built-in type on many pseudo-random operands of every size.
TEST(SoftInt128, AgreesWithTheBuiltInType) {
  // The fixed seed gives the same operands on each run, so a failure can be repeated.
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int bits = static_cast<int>(state >> 58);  // 0..63
    std::uint64_t v = state ^ (state << 21);
    // Keeps the top bits + 1 bits, from 1 to 64 of them, so short operands turn up as often as
    // long ones.
    v >>= 63 - bits;
    // The complement turns a short v into a small negative number: 5 becomes -6.
    return static_cast<std::int64_t>((state & 1) ? v : ~v);
  };
  auto same = [](SoftInt128 s, __int128 n) {
    // Unsigned, so that the shift brings in zeros and each half is taken as a plain bit pattern.
    const auto u = static_cast<unsigned __int128>(n);
    return s.hi == static_cast<std::uint64_t>(u >> 64) && s.lo == static_cast<std::uint64_t>(u);
  };
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t a = next(), b = next(), c = next(), d = next(), f = next();
    const SoftInt128 s = SoftInt128(a) * b + c;
    const __int128 n = static_cast<__int128>(a) * b + c;
    // A zero d or f is replaced, here and in nd alike, so the divisor is never zero; the product
    // of two operands also gives divisors wider than 64 bits.
    const SoftInt128 divisor = d == 0 ? SoftInt128(1) : SoftInt128(d) * (f == 0 ? 1 : f);
    const __int128 nd = d == 0 ? 1 : static_cast<__int128>(d) * (f == 0 ? 1 : f);
    ASSERT_TRUE(same(s, n)) << a << " * " << b << " + " << c;
    ASSERT_TRUE(same(s / divisor, n / nd)) << a << " * " << b << " + " << c << " / " << d << " * " << f;
    ASSERT_TRUE(same(s % divisor, n % nd)) << a << " * " << b << " + " << c << " % " << d << " * " << f;
    const auto un = static_cast<unsigned __int128>(n);  // the square wraps: no signed overflow
    ASSERT_TRUE(same(s * s, static_cast<__int128>(un * un)));
    ASSERT_EQ(s < divisor, n < nd);
    ASSERT_EQ(s == divisor, n == nd);
  }
}
#endif

}  // namespace
