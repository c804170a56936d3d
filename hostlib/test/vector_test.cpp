// Vector routines against hand-worked BLAS semantics; copies keep bytes; QZRDIF and CORREL.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

TEST(VectorTest, DotProductsFollowTheStrides) {
  const real64 x[] = {1, 2, 3};
  const real64 y[] = {4, 5, 6};
  struct Case { int32 n, incx, incy; real64 want; };
  const Case cases[] = {
      {3, 1, 1, 32},    // 4 + 10 + 18
      {3, 1, -1, 28},   // backwards through y: 1*6 + 2*5 + 3*4
      {2, 2, 1, 19},    // x1*y1 + x3*y2 = 4 + 15
      {0, 1, 1, 0},
      {-2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YDOT(c.n, x, c.incx, y, c.incy), c.want) << c.n << " " << c.incx << " " << c.incy;
    EXPECT_EQ(DDOT(c.n, x, c.incx, y, c.incy), c.want);
  }
  // The start value comes first and the count fourth.
  EXPECT_EQ(DOTP(10.0, x, 1, 3, y, 1), 42.0);
  EXPECT_EQ(DOTP(-1.0, x, 1, 0, y, 1), -1.0);
}

TEST(VectorTest, AxpyScaleSwapCopy) {
  real64 y[] = {1, 1, 1, 1};
  const real64 x[] = {1, 2};
  YAXPY(2, 3.0, x, 1, y, 2);   // y1 += 3, y3 += 6
  EXPECT_EQ(y[0], 4);
  EXPECT_EQ(y[1], 1);
  EXPECT_EQ(y[2], 7);
  DAXPY(2, 1.0, x, 1, y, -1);  // backwards through y: y(2) += x(1), y(1) += x(2)
  EXPECT_EQ(y[1], 2);
  EXPECT_EQ(y[0], 6);

  real64 v[] = {1, 2, 3, 4};
  YSCAL(2, -2.0, v, 2);
  EXPECT_EQ(v[0], -2);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], -6);
  EXPECT_EQ(YASUM(4, v, 1), 14);

  real64 a[] = {1, 2, 3}, b[] = {7, 8, 9};
  YSWAP(3, a, 1, b, -1);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a[2], 7);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[2], 1);

  // (n, x, 1, y, stride): a column into a row of a 2 by 3 row-wise matrix.
  real64 m[6] = {0, 0, 0, 0, 0, 0};
  const real64 col[] = {5, 6, 7};
  YCOPY(3, col, 1, m, 2);
  EXPECT_EQ(m[0], 5);
  EXPECT_EQ(m[2], 6);
  EXPECT_EQ(m[4], 7);
  EXPECT_EQ(m[1], 0);
}

TEST(VectorTest, NormAndLargestElement) {
  const real64 big[] = {3e200, 4e200};
  const real64 tiny[] = {3e-200, 0.0, 4e-200};
  EXPECT_DOUBLE_EQ(YNRM2(2, big, 1), 5e200);       // squares would overflow
  EXPECT_DOUBLE_EQ(YNRM2(2, tiny, 2), 5e-200);     // squares would underflow
  EXPECT_EQ(YNRM2(0, big, 1), 0.0);
  const real64 v[] = {1, -5, 5, 2};
  EXPECT_EQ(IYAMAX(4, v, 1), 2);   // the first of equal magnitudes
  EXPECT_EQ(IYAMAX(2, v, 2), 2);   // elements 1 and 3: 5 at the second place
  EXPECT_EQ(IYAMAX(0, v, 1), 0);
}

TEST(VectorTest, CopiesMoveTextBitwise) {
  // Text in numeric storage: 8 characters per slot, and a bit pattern that is a signalling NaN.
  real64 from[2], to[2] = {0, 0};
  std::memcpy(&from[0], "ABCDEFGH", 8);
  const std::uint64_t snan = 0x7ff0000000000001ULL;
  std::memcpy(&from[1], &snan, 8);
  LRMOVE(from, to, 2);
  EXPECT_EQ(std::memcmp(from, to, 16), 0);

  real64 seq[] = {1, 2, 3, 4, 5};
  LRMOVE(seq, seq + 1, 4);   // overlapping: as if through a buffer
  EXPECT_EQ(seq[1], 1);
  EXPECT_EQ(seq[4], 4);

  const int32 ia[] = {7, 8, 9};
  int32 ib[3] = {0, 0, 0};
  IMOVE(ia, ib, 3);
  EXPECT_EQ(ib[2], 9);
  SIMOVE(ia, ib, 1);
  EXPECT_EQ(ib[0], 7);
  const real32 ra[] = {1.5f, 2.5f};
  real32 rb[2] = {0, 0};
  RMOVE(ra, rb, 2);
  EXPECT_EQ(rb[1], 2.5f);
}

TEST(VectorTest, FillsTouchExactlyNValues) {
  real64 a[4] = {1, 1, 1, 1};
  LRZERO(a, 2);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], 1);
  LRZERO(3, a);   // the (n, array) order
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[3], 1);
  LRINIV(a, 4, -2.5);
  EXPECT_EQ(a[3], -2.5);
  LRZERO(a, 0);
  EXPECT_EQ(a[0], -2.5);
  real32 r[3] = {1, 1, 1};
  RZERO(2, r);
  EXPECT_EQ(r[1], 0.0f);
  EXPECT_EQ(r[2], 1.0f);
  int32 k[3] = {5, 5, 5};
  IZERO(k, 2);
  SIZERO(k + 2, 1);
  EXPECT_EQ(k[0] + k[1] + k[2], 0);
}

TEST(VectorTest, AgreementWithinRounding) {
  struct Case { real64 a, b, scale; bool agree; };
  const real64 nan = std::nan("");
  const Case cases[] = {
      {1.0, 1.0, 1.0, true},
      {0.0, -0.0, 1.0, true},
      {std::round(0.3 / 0.1) * 0.1, 0.3, 1.0, true},   // MOD(0.3, 0.1) is 0
      {1.0, 1.0 + 1e-9, 1.0, false},
      {1.0, 1.0 + 1e-9, 10000.0, true},                // the factor widens the test
      {100.0, 100.0 + 3e-10, 1.0, false},
      {100.0, 100.0 + 3e-10, 5.0, true},               // matrix order 5
      {1e20, 1e20 + 1e5, 1.0, true},                   // relative, not absolute
      {0.0, 1e-300, 1.0, false},                       // nothing is negligible beside 0
      {nan, nan, 1.0, false},
      {1.0, nan, 1e6, false},
      {DBL_MAX, -DBL_MAX, 1.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZRDIF(c.a, c.b, c.scale), c.agree) << c.a << " " << c.b << " " << c.scale;
}

TEST(VectorTest, CorrelationFromSumsOfSquares) {
  CMNGLB.SYSMVL = -DBL_MAX;
  struct Case { real64 ssa, ssb, cross, r; };
  const Case cases[] = {
      {4, 9, 6, 1.0},
      {4, 9, -3, -0.5},
      {1, 1, 1 + 1e-15, 1.0},          // rounding past 1 is cut back
      {2e300, 8e300, 2e300, 0.5},      // ssa * ssb would overflow
      {0, 9, 0, -DBL_MAX},             // a constant variable: no correlation
      {4, -1, 0, -DBL_MAX},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CORREL(c.ssa, c.ssb, c.cross), c.r) << c.ssa << " " << c.ssb << " " << c.cross;
}

}  // namespace
