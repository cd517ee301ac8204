// Signed 128-bit arithmetic for the exact products of coordinates near the int range. Compilers
// for 64-bit targets have it built in; 32-bit ones (i386) do not, and get SoftInt128, which gives
// the same results: two's complement, wrapping products, division truncating toward zero.
#pragma once

#include <cstdint>

namespace gdi {

struct SoftInt128 {
  std::uint64_t hi = 0, lo = 0;

  constexpr SoftInt128() = default;
  constexpr SoftInt128(std::int64_t v)  // NOLINT: converts like a built-in integer
      : hi(v < 0 ? ~std::uint64_t{0} : 0), lo(static_cast<std::uint64_t>(v)) {}
  constexpr SoftInt128(std::uint64_t h, std::uint64_t l) : hi(h), lo(l) {}

  constexpr bool Negative() const { return (hi >> 63) != 0; }
  // The low 64 bits, as a conversion to a narrower built-in integer keeps them.
  constexpr explicit operator std::int64_t() const { return static_cast<std::int64_t>(lo); }

  friend constexpr SoftInt128 operator+(SoftInt128 a, SoftInt128 b) {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
  }
  friend constexpr SoftInt128 operator-(SoftInt128 a) { return SoftInt128(~a.hi, ~a.lo) + 1; }
  friend constexpr SoftInt128 operator-(SoftInt128 a, SoftInt128 b) { return a + -b; }
  friend constexpr SoftInt128 operator*(SoftInt128 a, SoftInt128 b) {
    SoftInt128 p = Product(a.lo, b.lo);
    p.hi += a.hi * b.lo + a.lo * b.hi;
    return p;
  }
  friend constexpr SoftInt128 operator/(SoftInt128 a, SoftInt128 b) {
    const SoftInt128 q = Quotient(Magnitude(a), Magnitude(b), nullptr);
    return a.Negative() != b.Negative() ? -q : q;
  }
  friend constexpr SoftInt128 operator%(SoftInt128 a, SoftInt128 b) {
    SoftInt128 r;
    Quotient(Magnitude(a), Magnitude(b), &r);
    return a.Negative() ? -r : r;
  }
  friend constexpr bool operator==(SoftInt128 a, SoftInt128 b) { return a.hi == b.hi && a.lo == b.lo; }
  friend constexpr bool operator<(SoftInt128 a, SoftInt128 b) {
    if (a.hi != b.hi) return static_cast<std::int64_t>(a.hi) < static_cast<std::int64_t>(b.hi);
    return a.lo < b.lo;
  }
  friend constexpr bool operator>(SoftInt128 a, SoftInt128 b) { return b < a; }
  friend constexpr bool operator<=(SoftInt128 a, SoftInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(SoftInt128 a, SoftInt128 b) { return !(a < b); }

 private:
  // The full 128-bit product of two 64-bit numbers, from their 32-bit halves.
  static constexpr SoftInt128 Product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
  }
  // |a| as an unsigned number (the most negative value is its own magnitude, 2^127).
  static constexpr SoftInt128 Magnitude(SoftInt128 a) { return a.Negative() ? -a : a; }
  static constexpr bool UnsignedLess(SoftInt128 a, SoftInt128 b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
  // Unsigned division; the remainder goes to *rest when asked for. Dividing by zero is as
  // undefined as for a built-in integer, and is never asked for.
  static constexpr SoftInt128 Quotient(SoftInt128 n, SoftInt128 d, SoftInt128* rest) {
    if (n.hi == 0 && d.hi == 0) {
      if (rest) *rest = SoftInt128(0, n.lo % d.lo);
      return {0, n.lo / d.lo};
    }
    SoftInt128 q, r;
    for (int bit = 127; bit >= 0; --bit) {
      r = SoftInt128((r.hi << 1) | (r.lo >> 63), r.lo << 1);
      r.lo |= (bit >= 64 ? n.hi >> (bit - 64) : n.lo >> bit) & 1;
      if (!UnsignedLess(r, d)) {
        r = r - d;
        if (bit >= 64)
          q.hi |= std::uint64_t{1} << (bit - 64);
        else
          q.lo |= std::uint64_t{1} << bit;
      }
    }
    if (rest) *rest = r;
    return q;
  }
};

#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
#else
using Int128 = SoftInt128;
#endif

}  // namespace gdi
