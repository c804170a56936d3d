// Product, power, DET, INV, SOLVE, GSCH, CALL EIGEN, EVAL and SWEEP through their handlers,
// against exact inverses, closed forms and values computed apart; singular and badly
// conditioned cases included.
#include <cmath>
#include "handler_harness.h"

// GCC 12 takes the vectors in rows of the tables below for uninitialised when it inlines them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

using harness::Handlers;
using harness::Values;
using harness::expect_values;

namespace {
// Fills the n by n Hilbert matrix by rows, with 1 / (i + j + 1) for indexes from zero: n = 2 gives
// {1, 1/2, 1/2, 1/3}. It is symmetric and has an inverse for each n, but its condition worsens
// fast as n grows, so n sets how hard a case is.
Values hilbert(int n) {
  Values h(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) h[i * n + j] = 1.0 / (i + j + 1);
  return h;
}
}  // namespace

// The left operand is pushed first. A row times a column gives the single value 4 + 10 + 18 = 32;
// the same shapes the other way round give the 3 by 3 table of products.
TEST_F(Handlers, MatrixProduct) {
  push(1, 3, {1, 2, 3});
  push(3, 1, {4, 5, 6});
  XQTMUL(W, IW);
  expect_values(top(), 1, 1, {32});
  ::POPOPS(1, W);
  push(3, 1, {1, 2, 3});
  push(1, 3, {4, 5, 6});
  XQTMUL(W, IW);
  expect_values(top(), 3, 3, {4, 5, 6, 8, 10, 12, 12, 15, 18});
  ::POPOPS(1, W);
  push(2, 3, {1, 2, 3, 4, 5, 6});
  push(2, 3, {1, 2, 3, 4, 5, 6});
  XQTMUL(W, IW);
  EXPECT_TRUE(reported(12344));
  EXPECT_NE(listing().find("1st has 3 columns, but 2nd has 2 Rows."), std::string::npos);
  // After the failed product the operand on top is marked undefined, so it cannot be read as a
  // result.
  EXPECT_EQ(top().kind, mtc::OD_UNDEF);
}

// The base is not symmetric and has determinant 1 * 1 - 2 * (0 - 1) = 3, so negative exponents are
// defined for it too. Exponents are cut toward zero before use: 2.7 gives the square, whose first
// row is {1, 4, 2}, and -0.5 gives the identity, not an inverse.
TEST_F(Handlers, MatrixPowers) {
  const Values m = {1, 2, 0, 0, 1, 1, 1, 0, 1};
  struct Case {
    const char* what;
    double exponent;
    Values want;
  };
  static const Case cases[] = {
      {"0", 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"1", 1, m},
      {"2.7 truncates", 2.7, {1, 4, 2, 1, 1, 2, 2, 2, 1}},
      {"-0.5 truncates to 0", -0.5, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"13", 13, {13365, 21222, 16848, 8424, 13365, 10611, 10611, 16848, 13365}},
      // det 3: the inverse is (1 -2 2; 1 1 -1; -1 2 1) / 3.
      {"-1", -1, {1.0 / 3, -2.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3, 1.0 / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(3, 3, m);
    push(c.exponent);
    XQTPOW(W, IW);
    // ASSERT leaves the whole test: after an error the top operand need not be a result, and later
    // cases would start from a wrong stack.
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    expect_values(top(), 3, 3, c.want, 1e-15);
    ::POPOPS(1, W);
  }
  // A 1 by 1 base is the elementwise power.
  push(2);
  push(3);
  XQTPOW(W, IW);
  expect_values(top(), 1, 1, {8});
  ::POPOPS(1, W);
  // The symmetric route on a Hilbert matrix.
  push(4, 4, hilbert(4));
  push(-1);
  XQTPOW(W, IW);
  // The exact inverse has whole cells up to 6480. The wider tolerance leaves room for the rounding
  // that inverting a badly conditioned matrix magnifies.
  expect_values(top(), 4, 4,
                {16, -120, 240, -140, -120, 1200, -2700, 1680, 240, -2700, 6480, -4200, -140, 1680,
                 -4200, 2800},
                1e-10);
  ::POPOPS(1, W);
  // Singular: M ** 2 is fine, M ** -2 is error 117 and the operands stay.
  push(2, 2, {1, 2, 2, 4});
  push(2);
  XQTPOW(W, IW);
  expect_values(top(), 2, 2, {5, 10, 10, 20});
  ::POPOPS(1, W);
  push(2, 2, {1, 2, 2, 4});
  // Exponent 0 needs no inverse, so a singular base still gives the identity.
  push(0);
  XQTPOW(W, IW);
  expect_values(top(), 2, 2, {1, 0, 0, 1});
  ::POPOPS(1, W);
  push(2, 2, {1, 2, 2, 4});
  push(-2);
  XQTPOW(W, IW);
  EXPECT_TRUE(reported(12417));
  EXPECT_EQ(depth(), 2);
}

// A refused power leaves both operands on the stack, which the pop of 2 after each case relies on.
// The last exponent would pass as 2 if it were wrapped, since 4294967298 - 4294967296 = 2.
TEST_F(Handlers, MatrixPowerErrors) {
  struct Case {
    const char* what;
    int32 br, bc;
    Values base;
    int32 er, ec;
    Values exponent;
    int message;
  };
  static const Case cases[] = {
      {"matrix exponent of a scalar", 1, 1, {2}, 2, 2, {1, 0, 0, 1}, 12482},
      {"1 by 2 exponent", 2, 2, {1, 0, 0, 1}, 1, 2, {1, 2}, 12482},
      {"not square", 2, 3, {1, 2, 3, 4, 5, 6}, 1, 1, {2}, 12484},
      // Not wrapped to its low 32 bits.
      {"2^32 + 2", 2, 2, {1, 1, 0, 1}, 1, 1, {4294967298.0}, 12482},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.br, c.bc, c.base);
    push(c.er, c.ec, c.exponent);
    XQTPOW(W, IW);
    EXPECT_TRUE(reported(c.message));
    EXPECT_EQ(depth(), 2);
    ::POPOPS(2, W);
    // Lowered by hand so that the next case starts with no error pending.
    CMNGLB.ERRFLG = 0;
  }
}

// The general case expands along its first row to 2 * (1 - 15) + 1 * (4 + 6) + 0.5 * (20 + 2) =
// -7. The two ends of the number range differ: a determinant too small becomes 0 with a warning,
// one too large is an error and the operand stays.
TEST_F(Handlers, Determinants) {
  struct Case {
    const char* what;
    int32 n;
    Values a;
    double want;
    int warning;
  };
  // The product of three of these is 1e-330, below the smallest positive double of about 4.9e-324,
  // though each factor is an ordinary number.
  const double tiny = 1.0e-110;
  static const Case cases[] = {
      {"singular by the floor, no message", 2, {1, 2, 2, 4}, 0.0, 0},
      {"1 by 1", 1, {-2.5}, -2.5, 0},
      {"general", 3, {2, -1, 0.5, 4, 1, 3, -2, 5, 1}, -7.0, 0},
      {"hilbert 4", 4, hilbert(4), 1.0 / 6048000.0, 0},
      {"below the range", 3, {tiny, 0, 0, 0, tiny, 0, 0, 0, tiny}, 0.0, 12476},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The listing grows from case to case. Searching only what was added after this point keeps
    // one case's warning from being taken for another's.
    const size_t before = listing().size();
    push(c.n, c.n, c.a);
    XQTDET(W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    expect_values(top(), 1, 1, {c.want}, 1e-12);
    const std::string text = listing().substr(before);
    if (c.warning)
      EXPECT_NE(text.find("Warning " + std::to_string(c.warning)), std::string::npos);
    else
      EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
    ::POPOPS(1, W);
  }
  // The determinant would be 1e600, beyond the largest double of about 1.8e308.
  push(3, 3, {1e200, 0, 0, 0, 1e200, 0, 0, 0, 1e200});
  XQTDET(W, IW);
  EXPECT_TRUE(reported(12475));
  EXPECT_EQ(depth(), 1);
  ::POPOPS(1, W);
  CMNGLB.ERRFLG = 0;
  push(2, 3, {1, 2, 3, 4, 5, 6});
  XQTDET(W, IW);
  EXPECT_TRUE(reported(12474));
}

TEST_F(Handlers, Inverses) {
  push(3, 3, {2, 1, 0, 1, 3, 1, 0, 1, 4});
  XQTINV(W, IW);
  // The determinant is 2 * (12 - 1) - 1 * (4 - 0) = 18, and each cell is a cofactor over it, the
  // first being (3 * 4 - 1 * 1) / 18.
  const Values inverse = {11.0 / 18, -4.0 / 18, 1.0 / 18, -4.0 / 18, 8.0 / 18,
                          -2.0 / 18, 1.0 / 18,  -2.0 / 18, 5.0 / 18};
  expect_values(top(), 3, 3, inverse, 1e-15);
  // Mirrored cells are compared with no tolerance: the inverse of a symmetric matrix must come out
  // exactly symmetric.
  const harness::Matrix s = top();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < i; ++j) EXPECT_EQ(s.values[i * 3 + j], s.values[j * 3 + i]);
  ::POPOPS(1, W);
  // Hilbert 8 (condition near 3.4E10) against its exact integer inverse, first rows.
  push(8, 8, hilbert(8));
  XQTINV(W, IW);
  const harness::Matrix h = top();
  ASSERT_EQ(h.rows, 8);
  const double first[] = {64, -2016, 20160, -92400, 221760, -288288, 192192, -51480};
  // The allowance is about 2.9 for each cell, 1e-5 of the row's largest. A condition of 3.4e10
  // times the double rounding unit of 2.2e-16 already gives a relative error near 7.5e-6.
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(h.values[j], first[j], 1e-5 * 288288);
  ::POPOPS(1, W);
  struct Case {
    const char* what;
    int32 r, c;
    Values a;
    int message;
    // Operands still on the stack after the error. A matrix found singular has been consumed, one
    // of the wrong shape has not. Hilbert 12 does have an inverse, but its condition, around 1e16,
    // is past what doubles resolve, so it counts as singular.
    int32 left;
  };
  static const Case cases[] = {
      {"singular", 2, 2, {1, 2, 2, 4}, 12417, 0},
      {"hilbert 12", 12, 12, hilbert(12), 12417, 0},
      {"not square", 2, 3, {1, 2, 3, 4, 5, 6}, 12416, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.r, c.c, c.a);
    XQTINV(W, IW);
    EXPECT_TRUE(reported(c.message));
    EXPECT_EQ(depth(), c.left);
    ::POPOPS(depth(), W);
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Handlers, Solve) {
  // By substitution, x = (3, 3, -4) gives 6 - 3 - 2 = 1, 12 + 3 - 12 = 3 and -6 + 15 - 4 = 5.
  const Values a = {2, -1, 0.5, 4, 1, 3, -2, 5, 1};
  push(3, 3, a);
  push(3, 1, {1, 3, 5});
  XQTSLV(W, IW);
  expect_values(top(), 3, 1, {3, 3, -4}, 1e-14);
  ::POPOPS(1, W);
  // Four columns at once, each solved through the work vector.
  push(3, 3, a);
  // By columns this is b, b, zero and 2b for the b above, so the answers are x, x, zero and 2x.
  // Anything one column left behind in the work vector would show in the zero column.
  push(3, 4, {1, 1, 0, 2, 3, 3, 0, 6, 5, 5, 0, 10});
  XQTSLV(W, IW);
  expect_values(top(), 3, 4, {3, 3, 0, 6, 3, 3, 0, 6, -4, -4, 0, -8}, 1e-14);
  ::POPOPS(1, W);
  push(3, 3, a);
  push(2, 1, {1, 2});
  XQTSLV(W, IW);
  EXPECT_TRUE(reported(12425));
  EXPECT_EQ(depth(), 2);
  ::POPOPS(2, W);
  CMNGLB.ERRFLG = 0;
  // Singular: reported, and the unsolved right-hand side takes the operands' place.
  push(2, 2, {1, 2, 2, 4});
  push(2, 1, {7, 8});
  XQTSLV(W, IW);
  EXPECT_TRUE(reported(12426));
  EXPECT_EQ(depth(), 1);
  expect_values(top(), 2, 1, {7, 8});
}

// Works on columns. (3, 4) has length 5 and comes out negated as (-0.6, -0.8). Taking its part out
// of (0, 5) leaves (-2.4, 1.8), of length 3, which gives (-0.8, 0.6).
TEST_F(Handlers, GramSchmidt) {
  push(2, 2, {3, 0, 4, 5});
  XQTGSC(W, IW);
  expect_values(top(), 2, 2, {-0.6, -0.8, -0.8, 0.6}, 1e-15);
  ::POPOPS(1, W);
  push(1, 2, {1, 0});
  XQTGSC(W, IW);
  expect_values(top(), 1, 1, {1});
  ::POPOPS(1, W);
  // Independent columns must come first: {0, 1} is refused for its zero first column although the
  // second is not zero. The operand is consumed even on error.
  for (const Values& bad : {Values{0, 1}, Values{0, 0}}) {
    push(1, 2, bad);
    XQTGSC(W, IW);
    EXPECT_TRUE(reported(12413));
    EXPECT_EQ(depth(), 0);
    CMNGLB.ERRFLG = 0;
  }
}

// XQTEIG takes the matrix and references to two output variables, and leaves nothing on the stack.
// VEC starts as a defined 1 by 1 and VAL without a value, so both replacing and first giving a
// value are covered.
TEST_F(Handlers, EigenAndEval) {
  const int32 vec = variable("VEC", 1, 1, {9});
  const int32 val = variable("VAL");
  push(2, 2, {2, 1, 1, 2});
  reference(vec);
  reference(val);
  XQTEIG(W, IW);
  ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
  EXPECT_EQ(depth(), 0);
  expect_values(read(val), 2, 1, {3, 1}, 1e-15);
  const harness::Matrix v = read(vec);
  ASSERT_EQ(v.rows, 2);
  // An eigenvector is fixed only up to its sign, so the size of one cell is checked and then the
  // relation within each column: equal cells for 3, opposite cells for 1.
  EXPECT_NEAR(std::fabs(v.values[0]), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(v.values[0], v.values[2], 1e-15);
  EXPECT_NEAR(v.values[1], -v.values[3], 1e-15);
  EXPECT_EQ(mtc::ODTEMP(W, vec), 0);

  // The values come back in descending order, not in the order of the diagonal.
  push(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2});
  XQTEVL(W, IW);
  expect_values(top(), 3, 1, {3, 2, 1});
  ::POPOPS(1, W);

  struct Case {
    const char* what;
    int32 r, c;
    Values a;
    int message;
  };
  static const Case cases[] = {
      {"not symmetric", 2, 2, {1, 2, 3, 4}, 12410},
      {"not square", 2, 3, {1, 2, 3, 4, 5, 6}, 12409},
  };
  for (const Case& c : cases) {
    push(c.r, c.c, c.a);
    XQTEVL(W, IW);
    EXPECT_TRUE(reported(c.message)) << c.what;
    EXPECT_EQ(top().kind, mtc::OD_UNDEF);
    ::POPOPS(1, W);
    CMNGLB.ERRFLG = 0;
  }
  // The same variable twice, and an expression as an output: VEC and VAL keep their values.
  push(2, 2, {2, 1, 1, 2});
  reference(val);
  reference(val);
  XQTEIG(W, IW);
  EXPECT_TRUE(reported(12566));
  EXPECT_EQ(depth(), 0);
  CMNGLB.ERRFLG = 0;
  push(2, 2, {2, 1, 1, 2});
  reference(vec);
  push(1);
  XQTEIG(W, IW);
  EXPECT_TRUE(reported(12404));
  expect_values(read(val), 2, 1, {3, 1}, 1e-15);
  CMNGLB.ERRFLG = 0;
  // A variable that controls a running loop may not receive the vectors.
  mtc::ODLOCK(W, vec) = 1;
  push(2, 2, {2, 1, 1, 2});
  reference(vec);
  reference(val);
  XQTEIG(W, IW);
  EXPECT_TRUE(reported(12405));
  mtc::ODLOCK(W, vec) = 0;
}

// The pivot d = 4 becomes 1 / d, its row is divided by d, its column by -d, and the remaining cell
// becomes 3 - 2 * 2 / 4 = 2. The result stays on the stack as the operand of the second sweep.
TEST_F(Handlers, Sweep) {
  push(2, 2, {4, 2, 2, 3});
  push(1);
  XQTSWP(W, IW);
  expect_values(top(), 2, 2, {0.25, 0.5, -0.5, 2}, 1e-15);
  // Sweeping again on the same pivot gives the matrix back.
  push(1);
  XQTSWP(W, IW);
  expect_values(top(), 2, 2, {4, 2, 2, 3}, 1e-15);
  ::POPOPS(1, W);
  // A zero pivot is no error: its row and column are set to zero and the other cells stay. The
  // matrix need not be square either.
  push(2, 3, {0, 2, 1, 3, 4, 5});
  push(1);
  XQTSWP(W, IW);
  expect_values(top(), 2, 3, {0, 0, 0, 0, 4, 5});
  ::POPOPS(1, W);
  push(2, 2, {4, 2, 2, 3});
  // Pivot 3 is outside a 2 by 2 matrix; both operands stay.
  push(3);
  XQTSWP(W, IW);
  EXPECT_TRUE(reported(12591));
  EXPECT_EQ(depth(), 2);
}
