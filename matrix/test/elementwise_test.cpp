// Elementwise operators and functions through their handlers: 1 by 1 spreading, truth values,
// domain errors, the parameter functions against independently computed distribution values.
#include <cmath>
#include "handler_harness.h"

// GCC 12 takes the vectors in rows of the tables below for uninitialised when it inlines them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

using harness::Handlers;
using harness::Values;
using harness::expect_values;

namespace {

// The values lie row by row and must number rows times cols.
struct Operand {
  int32 rows, cols;
  Values values;
};

struct BinaryCase {
  const char* what;
  // Selects the operation in XQTSDB, from 1 for power to 14 for exclusive or.
  int32 subclass;
  Operand left, right;
  int32 rows, cols;
  Values want;
};

// A 1 by 1 side is spread over the other: 2 minus {1, 2; 3, 4} gives {1, 0; -1, -2}. Comparisons
// use no tolerance: 0.1 + 0.2 is slightly above 0.3 as a double, so it does not equal 0.3.
const BinaryCase kBinary[] = {
    {"scalar minus matrix", 5, {1, 1, {2}}, {2, 2, {1, 2, 3, 4}}, 2, 2, {1, 0, -1, -2}},
    {"matrix over scalar", 3, {1, 3, {2, 4, 6}}, {1, 1, {2}}, 1, 3, {1, 2, 3}},
    {"two scalars", 4, {1, 1, {2.5}}, {1, 1, {-1}}, 1, 1, {1.5}},
    {"elementwise product", 2, {2, 2, {1, 2, 3, 4}}, {2, 2, {5, 6, 7, 8}}, 2, 2, {5, 12, 21, 32}},
    {"power", 1, {1, 3, {2, -2, 4}}, {1, 3, {3, 2, 0.5}}, 1, 3, {8, 4, 2}},
    {"less", 6, {1, 3, {1, 2, 3}}, {1, 1, {2}}, 1, 3, {1, 0, 0}},
    {"less or equal", 7, {1, 3, {1, 2, 3}}, {1, 1, {2}}, 1, 3, {1, 1, 0}},
    {"greater", 8, {1, 3, {1, 2, 3}}, {1, 1, {2}}, 1, 3, {0, 0, 1}},
    {"greater or equal", 9, {1, 3, {1, 2, 3}}, {1, 1, {2}}, 1, 3, {0, 1, 1}},
    {"equal is exact", 10, {1, 2, {0.3, 0.1 + 0.2}}, {1, 1, {0.3}}, 1, 2, {1, 0}},
    {"not equal", 11, {1, 2, {1, 2}}, {1, 2, {1, 3}}, 1, 2, {0, 1}},
    // Only elements above zero are true.
    {"and", 12, {1, 3, {-1, 1, 0.5}}, {1, 3, {1, 1, 0}}, 1, 3, {0, 1, 0}},
    {"or", 13, {1, 3, {-1, 0, 2}}, {1, 3, {0, 0, -5}}, 1, 3, {0, 0, 1}},
    {"xor", 14, {1, 3, {0.5, 1, -1}}, {1, 3, {-2, 1, 0}}, 1, 3, {1, 0, 0}},
};

}  // namespace

// The left operand is pushed first, which matters for minus, division and power. The handler
// replaces both with one result, so the depth is 1 afterwards.
TEST_F(Handlers, BinaryOperatorsSpreadScalarsOnly) {
  for (const BinaryCase& c : kBinary) {
    SCOPED_TRACE(c.what);
    push(c.left.rows, c.left.cols, c.left.values);
    push(c.right.rows, c.right.cols, c.right.values);
    XQTSDB(c.subclass, W);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    EXPECT_EQ(depth(), 1);
    expect_values(top(), c.rows, c.cols, c.want);
    ::POPOPS(1, W);
  }
}

// A failing binary operator still takes both operands and pushes an undefined result, so whatever
// uses the result finds an operand there.
TEST_F(Handlers, BinaryOperatorFailures) {
  struct Case {
    const char* what;
    int32 subclass;
    Operand left, right;
    int message, count;
  };
  // Shapes must match unless one side is 1 by 1, so a row against a column is refused even though
  // both have 3 elements. Division reports each bad element: the single zero divisor, spread over
  // 2 by 2, gives four messages.
  static const Case cases[] = {
      {"row against column", 4, {1, 3, {1, 2, 3}}, {3, 1, {1, 2, 3}}, 12348, 1},
      {"2 by 3 against 3 by 2", 5, {2, 3, {1, 2, 3, 4, 5, 6}}, {3, 2, {1, 2, 3, 4, 5, 6}}, 12348, 1},
      {"one zero divisor", 3, {1, 3, {1, 0, 2}}, {1, 3, {1, 0, 4}}, 12581, 1},
      {"matrix over zero", 3, {2, 2, {1, 2, 3, 4}}, {1, 1, {0}}, 12581, 4},
      {"negative base, fractional exponent", 1, {1, 2, {-8, 4}}, {1, 1, {0.5}}, 12571, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = listing().size();
    push(c.left.rows, c.left.cols, c.left.values);
    push(c.right.rows, c.right.cols, c.right.values);
    XQTSDB(c.subclass, W);
    EXPECT_TRUE(CMNGLB.ERRFLG);
    const std::string text = listing().substr(before), n = "Error " + std::to_string(c.message);
    int count = 0;
    // Moving on by one character after each hit counts every occurrence in this case's part of the
    // listing.
    for (size_t at = text.find(n); at != std::string::npos; at = text.find(n, at + 1)) ++count;
    EXPECT_EQ(count, c.count) << text;
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(top().kind, mtc::OD_UNDEF);
    ::POPOPS(1, W);
    CMNGLB.ERRFLG = 0;
  }
  // An operand that is already undefined has its own message and again leaves an undefined result.
  undefined();
  push(1);
  XQTSDB(4, W);
  EXPECT_TRUE(reported(12347));
  EXPECT_EQ(top().kind, mtc::OD_UNDEF);
}

// Whole powers of whole numbers are exact up to 2**53; past it the value must stay the one
// pow gives, which for 3**34 (a tie between two doubles) is not the product rounded once more.
TEST_F(Handlers, WholePowersGiveTheValuesOfPow) {
  // Through a volatile, so that pow runs here rather than being folded by the compiler.
  volatile double e34 = 34.0, e3 = 3.0;
  // 94906265 squared is 9007199136250225, just below 2**53 = 9007199254740992, and so exact. 3**33
  // also fits, while 3**34 does not and must equal pow's value. The square of 46341 is the first
  // to pass the int32 range, so working in int32 would overflow. The exponents 0, -2 and the base
  // 1.5 cover the cases beside positive whole powers of whole numbers.
  const Values base = {94906265, -3, -3, 2, 2, -1, -1, 1.5, 7, 10, 3, 0, 46341};
  const Values exponent = {2, 33, 34, 53, 54, 63, 64, 2, 0, -2, 34, 5, 3};
  const Values want = {9007199136250225.0, -5559060566555523.0, std::pow(-3.0, e34),
                       9007199254740992.0, 18014398509481984.0, -1, 1, 2.25, 1, 0.01,
                       std::pow(3.0, e34), 0, std::pow(46341.0, e3)};
  push(1, 13, base);
  push(1, 13, exponent);
  XQTSDB(1, W);
  ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
  expect_values(top(), 1, 13, want);
  ::POPOPS(1, W);
  // A whole power too large for a double still fails as pow's does.
  push(1, 1, {1e200});
  // The square would be 1e400, above the largest double of about 1.8e308.
  push(1, 1, {2});
  XQTSDB(1, W);
  EXPECT_TRUE(CMNGLB.ERRFLG);
  EXPECT_EQ(top().kind, mtc::OD_UNDEF);
  ::POPOPS(1, W);
  CMNGLB.ERRFLG = 0;
}

// The result has to land in the record the left operand already had, so a chain of operators needs
// no new record at each step. The record is noted before the call, because the handler changes the
// stack.
TEST_F(Handlers, ChainReusesTheTemporaryRecord) {
  const int32 left = push(1, 2, {1, 2});
  const int32 record = mtc::ODALR(W, left);
  push(1, 2, {10, 20});
  XQTSDB(4, W);
  EXPECT_EQ(mtc::ODALR(W, mtc::MXCMN.OTTOP), record);
  expect_values(top(), 1, 2, {11, 22});
}

namespace {
struct UnaryCase {
  const char* what;
  int32 subclass;
  Values in, want;
};
const double kPi = std::acos(-1.0);
// NOT follows the same truth rule as the binary operators: 0 and -3 are false and give 1, 0.2 is
// true and gives 0. RND takes -2.5 to -3, away from zero, while TRUNC cuts -2.7 to -2.
const UnaryCase kUnary[] = {
    {"plus", 1, {1.5, -2}, {1.5, -2}},
    {"minus", 2, {1.5, -2}, {-1.5, 2}},
    {"not", 3, {0.0, -3, 0.2}, {1, 1, 0}},
    {"abs", 4, {-2, 3}, {2, 3}},
    {"arsin", 5, {1.0, -0.5}, {kPi / 2, -kPi / 6}},
    {"artan", 6, {1.0}, {kPi / 4}},
    {"cos", 8, {0.0, kPi}, {1, -1}},
    {"exp", 9, {1.0, 0.0}, {std::exp(1.0), 1}},
    {"lg10", 11, {1000, 0.01}, {3, -2}},
    {"ln", 12, {1.0, std::exp(2.0)}, {0, 2}},
    {"cdfnorm", 13, {1.96, -0.5}, {0.9750021048517795, 0.3085375387259869}},
    {"rnd halves away from zero", 14, {2.5, -2.5, -0.4, 1.49}, {3, -3, 0, 1}},
    {"sin", 15, {kPi / 2}, {1}},
    {"sqrt", 16, {4, 2}, {2, std::sqrt(2.0)}},
    {"trunc", 17, {-2.7, 2.7}, {-2, 2}},
};
}  // namespace

TEST_F(Handlers, UnaryFunctions) {
  for (const UnaryCase& c : kUnary) {
    SCOPED_TRACE(c.what);
    push(1, static_cast<int32>(c.in.size()), c.in);
    XQTSDU(c.subclass, W);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    expect_values(top(), 1, static_cast<int32>(c.in.size()), c.want, 1e-15);
    ::POPOPS(1, W);
  }
  // RND gives a positive zero.
  push(-0.4);
  XQTSDU(14, W);
  // A comparison treats -0.0 and 0.0 as equal, so only the sign bit can show the difference.
  EXPECT_FALSE(std::signbit(top().values[0]));
}

// Unlike the binary operators, a failing function takes its operand and pushes nothing, so the
// depth is 0.
TEST_F(Handlers, UnaryDomainErrorsPushNothing) {
  struct Case {
    const char* what;
    int32 subclass;
    Values in;
    int message, count;
  };
  // Each case expects one message however many elements are bad: LN gets both -1 and 0, SQRT both
  // -1 and -9. The value 1.0000001 shows that ARSIN allows no slack above 1.
  static const Case cases[] = {
      {"arsin", 5, {0.5, 1.0000001}, 12384, 1},
      {"lg10", 11, {2, 0}, 12385, 1},
      {"ln", 12, {1, -1, 0}, 12386, 1},
      {"sqrt, reported once", 16, {-1, 4, -9}, 12564, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = listing().size();
    push(1, static_cast<int32>(c.in.size()), c.in);
    XQTSDU(c.subclass, W);
    EXPECT_TRUE(CMNGLB.ERRFLG);
    const std::string text = listing().substr(before), n = "Error " + std::to_string(c.message);
    int count = 0;
    for (size_t at = text.find(n); at != std::string::npos; at = text.find(n, at + 1)) ++count;
    EXPECT_EQ(count, c.count) << text;
    EXPECT_EQ(depth(), 0);
    CMNGLB.ERRFLG = 0;
  }
}

// Only a warning is given and the error flag stays clear. The first and last elements become 0,
// while the 0.0 between them still gets its true cosine, 1.
TEST_F(Handlers, LargeSineAndCosineArgumentsWarnAndGiveZero) {
  push(1, 3, {1.0e20, 0.0, 281474976710656.0});
  XQTSDU(8, W);
  EXPECT_FALSE(CMNGLB.ERRFLG);
  EXPECT_TRUE(reported(12580));
  expect_values(top(), 1, 3, {0, 1, 0});
}

TEST_F(Handlers, CholeskyThroughTheUnaryHandler) {
  // The result is the upper triangular factor whose transpose times itself gives the input. The
  // first row is 4, 2, 0.6 divided by 2, so 2, 1, 0.3. Then the root of 5 - 1 is 2, (1 - 0.3) / 2
  // is 0.35, and the last pivot is 3 - 0.09 - 0.1225 = 2.7875 before its root.
  push(3, 3, {4, 2, 0.6, 2, 5, 1, 0.6, 1, 3});
  XQTSDU(7, W);
  ASSERT_FALSE(CMNGLB.ERRFLG);
  expect_values(top(), 3, 3, {2, 1, 0.3, 0, 2, 0.35, 0, 0, std::sqrt(2.7875)}, 1e-15);
  ::POPOPS(1, W);
  struct Case {
    int32 rows, cols;
    Values in;
    int message;
  };
  // The first matrix is symmetric but its second pivot is 1 - 4 = -3, so it is not positive
  // definite. The second is not symmetric and the third not square; each has its own message.
  static const Case cases[] = {
      {2, 2, {1, 2, 2, 1}, 12389},
      {2, 2, {1, 2, 3, 4}, 12565},
      {2, 3, {1, 2, 3, 4, 5, 6}, 12387},
  };
  for (const Case& c : cases) {
    push(c.rows, c.cols, c.in);
    XQTSDU(7, W);
    EXPECT_TRUE(reported(c.message)) << c.message;
    EXPECT_EQ(depth(), 0);
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Handlers, ParameterFunctions) {
  struct Case {
    const char* what;
    // The class picks the handler by operand count: 3 is x with one parameter, 4 is x with two.
    int32 cls, subclass;
    Values x, p;
    Values want;
    double tol;
  };
  // The remainder takes the sign of the dividend, whatever the divisor's sign: -7 by 3 gives -1
  // and 7 by -3 gives 1. A chi-square probability at or below zero is 0, not an error.
  static const Case cases[] = {
      {"mod", 3, 2, {7, -7, 6}, {3}, {1, -1, 0}, 0},
      {"mod by a negative divisor", 3, 2, {7}, {-3}, {1}, 0},
      // A whole multiple up to rounding is 0, not a remainder close to d.
      {"mod snaps", 3, 2, {0.3}, {0.1}, {0}, 0},
      {"chicdf", 3, 1, {3.84, -1, 0}, {1}, {0.9499564787512949, 0, 0}, 1e-12},
      {"chicdf 3 df", 3, 1, {0.5, 7.2}, {3}, {0.08110858834532418, 0.934210947314929}, 1e-12},
      {"fcdf", 4, 1, {2, 0.5}, {3, 10}, {0.8219925926248246, 0.30937775446644245}, 1e-10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(1, static_cast<int32>(c.x.size()), c.x);
    // Parameters go on top of x, in order, each as a 1 by 1 operand.
    for (double v : c.p) push(v);
    if (c.cls == 3)
      XQT2UN(c.subclass, W, IW);
    else
      XQT3UN(c.subclass, W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    EXPECT_EQ(depth(), 1);
    expect_values(top(), 1, static_cast<int32>(c.x.size()), c.want, c.tol);
    ::POPOPS(1, W);
  }
  // TCDF carries the host's real32 significance: about 7 digits.
  struct TCase {
    double x, df, want;
  };
  // The values cover both tails and the centre, where symmetry gives 0.5 for any degrees of
  // freedom.
  for (TCase c : {TCase{2, 5, 0.9490302605850709}, TCase{-1.5, 12, 0.0797287517566035},
                  TCase{0, 5, 0.5}}) {
    push(c.x);
    push(c.df);
    XQT2UN(3, W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG);
    EXPECT_NEAR(top().values.at(0), c.want, 1e-7) << c.x;
    ::POPOPS(1, W);
  }
}

// Parameters are full operands here, so that a 1 by 2 one can be tried; a parameter must be a
// single value. Every failure removes x and all its parameters and pushes nothing.
TEST_F(Handlers, ParameterFunctionErrors) {
  struct Case {
    const char* what;
    int32 cls, subclass;
    Operand x;
    std::vector<Operand> params;
    int message;
  };
  // Zero and negative degrees of freedom are both refused. The shape of the second and of the
  // third operand is reported under different numbers, 12429 and 12433.
  static const Case cases[] = {
      {"mod by zero", 3, 2, {1, 2, {1, 2}}, {{1, 1, {0}}}, 12430},
      {"chicdf df 0", 3, 1, {1, 1, {1}}, {{1, 1, {0}}}, 12431},
      {"tcdf df -1", 3, 3, {1, 1, {1}}, {{1, 1, {-1}}}, 12431},
      {"fcdf df2 0", 4, 1, {1, 1, {1}}, {{1, 1, {2}}, {1, 1, {0}}}, 12437},
      {"parameter 1 by 2", 3, 2, {1, 1, {1}}, {{1, 2, {1, 2}}}, 12429},
      {"third parameter 1 by 2", 4, 1, {1, 1, {1}}, {{1, 1, {2}}, {1, 2, {1, 2}}}, 12433},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.x.rows, c.x.cols, c.x.values);
    for (const Operand& p : c.params) push(p.rows, p.cols, p.values);
    if (c.cls == 3)
      XQT2UN(c.subclass, W, IW);
    else
      XQT3UN(c.subclass, W, IW);
    EXPECT_TRUE(reported(c.message));
    EXPECT_EQ(depth(), 0);
    CMNGLB.ERRFLG = 0;
  }
  // An undefined x is reported under its own number, even though the divisor 2 is valid.
  undefined();
  push(2);
  XQT2UN(2, W, IW);
  EXPECT_TRUE(reported(12428));
}
