// atan2 for the web build. The web C library's own differs from the native one in the last bit
// for about one integer argument pair in six, enough to move a boss's aim in the whole cycle's
// trace. Worked out in its 113-bit long double and rounded once, it agrees with the native one
// for all but about one pair in a thousand (both within 300), and for every call of the cycle.
#include <cmath>

extern "C" double atan2(double y, double x) {
  return static_cast<double>(atan2l(static_cast<long double>(y), static_cast<long double>(x)));
}
