// Construction functions through their handlers: ranges with their rounding and warnings,
// IDENT, MAKE, UNIFORM, MAGIC of several orders, MDIAG, BLOCK, KRONEKER, DESIGN, RESHAPE.
#include <set>
#include "handler_harness.h"

// GCC 12 takes the vectors in rows of the tables below for uninitialised when it inlines them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "matrix/functions/kernels.h"

using harness::Handlers;
using harness::Values;
using harness::expect_values;

// Each case pushes its arguments, tells the handler how many there are, and expects them replaced
// by a single row.
TEST_F(Handlers, Ranges) {
  struct Case {
    const char* what;
    Values args;
    Values want;
    int warning;
  };
  // The bounds round to whole numbers first: 1.6:3 becomes 2:3 and -2.6:-1 becomes -3:-1, each
  // with warning 12575. In 10:1:2 the step leads away from the end, so it is taken as -2 and gives
  // 10, 8, 6, 4, 2. In 1:10:4 the next value, 13, would pass the end, so the row stops at 9.
  static const Case cases[] = {
      {"1:5", {1, 5}, {1, 2, 3, 4, 5}, 0},
      {"5:1 counts down", {5, 1}, {5, 4, 3, 2, 1}, 0},
      {"1:10:4", {1, 10, 4}, {1, 5, 9}, 0},
      {"10:1:2 turns the step", {10, 1, 2}, {10, 8, 6, 4, 2}, 12335},
      {"1.6:3 rounds", {1.6, 3}, {2, 3}, 12575},
      {"-2.6:-1", {-2.6, -1}, {-3, -2, -1}, 12575},
      {"3:3", {3, 3}, {3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The listing grows over all cases, so the search starts where this case began; otherwise the
    // 12575 of one case could satisfy the next.
    const size_t before = listing().size();
    for (double v : c.args) push(v);
    operands(static_cast<int32>(c.args.size()));
    XQTRNG(W);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    EXPECT_EQ(depth(), 1);
    expect_values(top(), 1, static_cast<int32>(c.want.size()), c.want);
    if (c.warning) {
      EXPECT_NE(listing().find("Warning " + std::to_string(c.warning), before), std::string::npos);
    }
    ::POPOPS(1, W);
  }
}

// A failed range neither pops its operands nor pushes a result, so the test clears the stack
// itself before the next case.
TEST_F(Handlers, RangeErrorsLeaveTheOperands) {
  struct Case {
    const char* what;
    Values args;
    int message;
  };
  // The second case asks for 200000 elements; the third has a bound above 2147483647, the largest
  // int32.
  static const Case cases[] = {
      {"zero step", {1, 2, 0}, 12557},
      {"too many values", {1, 200000}, 12336},
      {"beyond the integers", {1, 3.0e10}, 12574},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (double v : c.args) push(v);
    operands(static_cast<int32>(c.args.size()));
    XQTRNG(W);
    EXPECT_TRUE(reported(c.message));
    EXPECT_EQ(depth(), static_cast<int32>(c.args.size()));
    ::POPOPS(depth(), W);
    CMNGLB.ERRFLG = 0;
  }
  // A bound must be a single value; the 1 by 2 matrix is refused.
  push(1, 2, {1, 2});
  push(3);
  operands(2);
  XQTRNG(W);
  EXPECT_TRUE(reported(12334));
}

// The failures differ: IDENT of size 0 replaces its operand with an undefined result, while MAKE
// with zero rows leaves all three operands in place. The stack is popped accordingly, by one or by
// three.
TEST_F(Handlers, IdentMakeUniform) {
  push(3);
  operands(1);
  XQTIDN(W, IW);
  expect_values(top(), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  ::POPOPS(1, W);
  push(2);
  push(3);
  operands(2);
  XQTIDN(W, IW);
  expect_values(top(), 2, 3, {1, 0, 0, 0, 1, 0});
  ::POPOPS(1, W);
  // The size rounds to 2 and is reported, yet the matrix is still built.
  push(2.4);
  operands(1);
  XQTIDN(W, IW);
  EXPECT_TRUE(reported(12595));
  expect_values(top(), 2, 2, {1, 0, 0, 1});
  ::POPOPS(1, W);
  push(0);
  operands(1);
  XQTIDN(W, IW);
  EXPECT_TRUE(reported(12500));
  EXPECT_EQ(top().kind, mtc::OD_UNDEF);
  ::POPOPS(1, W);
  CMNGLB.ERRFLG = 0;

  push(2);
  push(3);
  push(7);
  XQTMAK(W);
  expect_values(top(), 2, 3, {7, 7, 7, 7, 7, 7});
  ::POPOPS(1, W);
  push(0);
  push(3);
  push(1);
  XQTMAK(W);
  EXPECT_TRUE(reported(12370));
  EXPECT_EQ(depth(), 3);
  ::POPOPS(3, W);
  CMNGLB.ERRFLG = 0;

  push(3);
  push(4);
  XQTUNF(W, IW);
  const harness::Matrix u = top();
  ASSERT_EQ(u.rows, 3);
  ASSERT_EQ(u.cols, 4);
  // A set drops duplicates, so 12 entries mean that no two of the 3 by 4 elements are equal.
  std::set<double> distinct(u.values.begin(), u.values.end());
  EXPECT_EQ(distinct.size(), 12u);
  for (double v : u.values) {
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
}

TEST_F(Handlers, MagicSquares) {
  struct Case {
    int32 n;
    Values want;
  };
  // One order from each family: odd, divisible by 4, and even but not divisible by 4. Their lines
  // sum to 15, 34 and 111.
  static const Case cases[] = {
      {3, {8, 1, 6, 3, 5, 7, 4, 9, 2}},
      {4, {16, 2, 3, 13, 5, 11, 10, 8, 9, 7, 6, 12, 4, 14, 15, 1}},
      {6, {35, 1,  6,  26, 19, 24, 3,  32, 7,  21, 23, 25, 31, 9,  2,  22, 27, 20,
           8,  28, 33, 17, 10, 15, 30, 5,  34, 12, 14, 16, 4,  36, 29, 13, 18, 11}},
  };
  for (const Case& c : cases) {
    push(c.n);
    XQTMAG(W, IW);
    expect_values(top(), c.n, c.n, c.want);
    ::POPOPS(1, W);
  }
  // Every order: each number once, all rows, columns and both diagonals sum to n(n^2 + 1)/2.
  for (int32 n : {5, 7, 8, 10, 12, 14, 16, 18}) {
    SCOPED_TRACE(n);
    Values m(static_cast<size_t>(n) * n);
    // Starting at -1 shows that MAGSQR itself stores the 0 for success.
    int32 status = -1;
    mtc::MAGSQR(m.data(), n, status);
    ASSERT_EQ(status, 0);
    // For n = 5 this is 5 * 26 / 2 = 65. All the sums are whole numbers small enough for a double,
    // so exact comparison is sound.
    const double total = n * (static_cast<double>(n) * n + 1) / 2;
    std::set<double> seen(m.begin(), m.end());
    EXPECT_EQ(seen.size(), m.size());
    EXPECT_EQ(*seen.begin(), 1.0);
    EXPECT_EQ(*seen.rbegin(), static_cast<double>(n) * n);
    double d1 = 0, d2 = 0;
    for (int32 i = 0; i < n; ++i) {
      double row = 0, col = 0;
      for (int32 j = 0; j < n; ++j) {
        row += m[i * n + j];
        col += m[j * n + i];
      }
      EXPECT_EQ(row, total);
      EXPECT_EQ(col, total);
      d1 += m[i * n + i];
      // The elements lie row by row, so the second diagonal starts at the end of the first row:
      // index 4 for n = 5, then 8, 12, 16 and 20.
      d2 += m[i * n + n - 1 - i];
    }
    EXPECT_EQ(d1, total);
    EXPECT_EQ(d2, total);
  }
  // No magic square of order 2 exists; the operand stays on the stack.
  push(2);
  XQTMAG(W, IW);
  EXPECT_TRUE(reported(12418));
  EXPECT_EQ(depth(), 1);
}

TEST_F(Handlers, DiagonalBlockAndKronecker) {
  push(1, 3, {1, 2, 3});
  XQTMDG(W, IW);
  expect_values(top(), 3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3});
  ::POPOPS(1, W);
  // A single value does not count as a vector here and is refused.
  push(5);
  XQTMDG(W, IW);
  EXPECT_TRUE(reported(12587));
  ::POPOPS(1, W);
  CMNGLB.ERRFLG = 0;

  push(1, 2, {1, 2});
  // Each block starts below and to the right of the one before, so a 1 by 2 and a 2 by 1 block
  // give 3 by 3, with the 3 in row 2, column 3.
  push(2, 1, {3, 4});
  operands(2);
  XQTBLK(W);
  expect_values(top(), 3, 3, {1, 2, 0, 0, 0, 3, 0, 0, 4});
  ::POPOPS(1, W);
  operands(0);
  XQTBLK(W);
  EXPECT_TRUE(reported(12360));
  EXPECT_EQ(depth(), 0);
  CMNGLB.ERRFLG = 0;

  push(2, 2, {1, 0, 0, 1});
  push(2, 2, {1, 2, 3, 4});
  XQTKRN(W, IW);
  expect_values(top(), 4, 4, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4});
  ::POPOPS(1, W);
  // Each left element multiplies the whole right matrix: 2 and -1 times 1 make the first row,
  // times 3 the second.
  push(1, 2, {2, -1});
  push(2, 1, {1, 3});
  XQTKRN(W, IW);
  expect_values(top(), 2, 2, {2, -1, 6, -3});
}

TEST_F(Handlers, DesignAndReshape) {
  // The indicator columns follow the first appearance of a value, not its size: 3 gets column 1, 1
  // gets column 2 and 2 gets column 3.
  push(4, 1, {3, 1, 3, 2});
  XQTDSG(W, IW);
  expect_values(top(), 4, 3, {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1});
  ::POPOPS(1, W);
  // A constant column adds nothing and warns; the groups follow the columns.
  push(3, 3, {5, 1, 7, 5, 2, 8, 5, 1, 7});
  XQTDSG(W, IW);
  EXPECT_TRUE(reported(12577));
  expect_values(top(), 3, 4, {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0});
  ::POPOPS(1, W);
  // With one row every column is constant, so no indicator column remains. The operand is consumed
  // and nothing is pushed.
  push(1, 3, {1, 2, 3});
  XQTDSG(W, IW);
  EXPECT_TRUE(reported(12400));
  EXPECT_EQ(depth(), 0);
  CMNGLB.ERRFLG = 0;

  push(2, 3, {1, 2, 3, 4, 5, 6});
  push(3);
  push(2);
  XQTRSH(W);
  expect_values(top(), 3, 2, {1, 2, 3, 4, 5, 6});
  ::POPOPS(1, W);
  struct Case {
    double r, c;
  };
  // 4 by 2 needs 8 elements where 6 exist. The product of -2 and -3 is 6, so a test of the product
  // alone would accept it; the signs must be checked too.
  for (Case c : {Case{4, 2}, Case{-2, -3}}) {
    push(2, 3, {1, 2, 3, 4, 5, 6});
    push(c.r);
    push(c.c);
    XQTRSH(W);
    EXPECT_TRUE(reported(12382));
    EXPECT_EQ(top().kind, mtc::OD_UNDEF);
    ::POPOPS(1, W);
    CMNGLB.ERRFLG = 0;
  }
}
