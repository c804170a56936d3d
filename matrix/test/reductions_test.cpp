// Shape queries, truth tests, reductions, transpose, diagonal, trace, cross-products, ranks and
// CALL SETDIAG through their handlers.
#include "handler_harness.h"

// GCC 12 takes the vectors in rows of the tables below for uninitialised when it inlines them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

using harness::Handlers;
using harness::Values;
using harness::expect_values;

namespace {
using Handler1 = void (*)(real64*);
using Handler2 = void (*)(real64*, int32*);
using HandlerS = void (*)(const int32&, real64*, int32*);

// The values run row by row, so {2, 2, {1, 5, 3, 2}} has rows (1, 5) and (3, 2) and columns (1, 3)
// and (5, 2).
struct Input {
  int32 rows, cols;
  Values values;
};
}  // namespace

// The same four subclasses select the maximum, minimum, sum of squares and sum for all three
// handlers, which reduce by column, by row or over the whole matrix. Each call must put its result
// where the operand stood, so one pop per case leaves the stack empty for the next.
TEST_F(Handlers, Reductions) {
  struct Case {
    const char* what;
    HandlerS handler;
    int32 subclass;
    Input in;
    int32 rows, cols;
    Values want;
  };
  // By column the sums of squares are 1 + 9 = 10 and 25 + 4 = 29, by row 1 + 25 = 26 and 9 + 4 =
  // 13, and over the whole matrix 39 either way. The unequal figures show up a handler that runs
  // along the wrong dimension.
  static const Case cases[] = {
      {"cmax", MXQTCX, 1, {2, 2, {1, 5, 3, 2}}, 1, 2, {3, 5}},
      {"cmin", MXQTCX, 2, {2, 2, {1, 5, 3, 2}}, 1, 2, {1, 2}},
      {"cssq", MXQTCX, 3, {2, 2, {1, 5, 3, 2}}, 1, 2, {10, 29}},
      {"csum", MXQTCX, 4, {2, 2, {1, 5, 3, 2}}, 1, 2, {4, 7}},
      {"rmax", XQTRX, 1, {2, 2, {1, 5, 3, 2}}, 2, 1, {5, 3}},
      {"rmin", XQTRX, 2, {2, 2, {1, 5, 3, 2}}, 2, 1, {1, 2}},
      {"rssq", XQTRX, 3, {2, 2, {1, 5, 3, 2}}, 2, 1, {26, 13}},
      {"rsum", XQTRX, 4, {2, 2, {1, 5, 3, 2}}, 2, 1, {6, 5}},
      {"mmax", XQTMX, 1, {2, 2, {1, 5, 3, 2}}, 1, 1, {5}},
      {"mmin", XQTMX, 2, {1, 3, {-1, -7, 2}}, 1, 1, {-7}},
      {"mssq", XQTMX, 3, {2, 2, {1, 5, 3, 2}}, 1, 1, {39}},
      {"msum", XQTMX, 4, {2, 2, {1, 5, 3, 2}}, 1, 1, {11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.in.rows, c.in.cols, c.in.values);
    c.handler(c.subclass, W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    EXPECT_EQ(depth(), 1);
    expect_values(top(), c.rows, c.cols, c.want);
    ::POPOPS(1, W);
  }
}

TEST_F(Handlers, ReductionsOfNothing) {
  struct Case {
    HandlerS handler;
    // The message for an operand that has a shape but no elements, then the one for an operand
    // with no value at all.
    int empty, missing;
  };
  for (Case c : {Case{MXQTCX, 12397, 12396}, Case{XQTRX, 12423, 12422}, Case{XQTMX, 12420, 12419}}) {
    push(0, 3, {});
    // Even the sum of no elements is an error with an undefined result, not 0.
    c.handler(4, W, IW);
    EXPECT_TRUE(reported(c.empty));
    EXPECT_EQ(top().kind, mtc::OD_UNDEF);
    ::POPOPS(1, W);
    // Popping the result does not lower the error flag, so it is cleared by hand before the second
    // call.
    CMNGLB.ERRFLG = 0;
    undefined();
    c.handler(4, W, IW);
    EXPECT_TRUE(reported(c.missing));
    EXPECT_EQ(top().kind, mtc::OD_UNDEF);
    ::POPOPS(1, W);
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Handlers, QueriesAndRearrangements) {
  struct Case {
    const char* what;
    Handler1 one;
    // Exactly one of the two pointers is set in a row: the loop calls this one unchecked whenever
    // the other is null.
    Handler2 two;
    Input in;
    int32 rows, cols;
    Values want;
  };
  // GRADE breaks ties by position, so the two 10s get 1 and 2; RNKORDER shares the mean, (1 + 2) /
  // 2 = 1.5, and three 5s above a 1 share (2 + 3 + 4) / 3 = 3. The off-diagonal SSCP element is
  // 1*2 + 3*(-1) + 0.5*4 = 1.
  static const Case cases[] = {
      {"nrow of 1 by 1", XQTNRW, nullptr, {1, 1, {7}}, 1, 1, {1}},
      {"ncol of 1 by 1", XQTNCL, nullptr, {1, 1, {7}}, 1, 1, {1}},
      {"nrow", XQTNRW, nullptr, {2, 3, {1, 2, 3, 4, 5, 6}}, 1, 1, {2}},
      {"ncol", XQTNCL, nullptr, {2, 3, {1, 2, 3, 4, 5, 6}}, 1, 1, {3}},
      // Negative elements count as true for ALL and ANY.
      {"all with -1", XQTALL, nullptr, {1, 3, {-1, 2, 0.5}}, 1, 1, {1}},
      {"all with a zero", XQTALL, nullptr, {1, 3, {-1, 0, 0.5}}, 1, 1, {0}},
      {"any of zeros", XQTANY, nullptr, {2, 2, {0, 0, 0, 0}}, 1, 1, {0}},
      {"any with -1", XQTANY, nullptr, {1, 2, {0, -1}}, 1, 1, {1}},
      {"diag of 2 by 3", XQTDIA, nullptr, {2, 3, {1, 2, 3, 4, 5, 6}}, 2, 1, {1, 5}},
      {"transpose", nullptr, XQTTRN, {2, 3, {1, 2, 3, 4, 5, 6}}, 3, 2, {1, 4, 2, 5, 3, 6}},
      {"trace of 2 by 3", nullptr, XQTTRC, {2, 3, {1, 2, 3, 4, 5, 6}}, 1, 1, {6}},
      {"sscp of a column", nullptr, XQTSCP, {3, 1, {1, 2, 3}}, 1, 1, {14}},
      {"sscp", nullptr, XQTSCP, {3, 2, {1, 2, 3, -1, 0.5, 4}}, 2, 2, {10.25, 1, 1, 21}},
      {"grade", nullptr, XQTGRD, {1, 4, {30, 10, 20, 10}}, 1, 4, {4, 1, 3, 2}},
      {"rnkorder", nullptr, XQTRKO, {1, 4, {30, 10, 20, 10}}, 1, 4, {4, 1.5, 3, 1.5}},
      {"grade of one", nullptr, XQTGRD, {1, 1, {-3}}, 1, 1, {1}},
      {"rnkorder, three tied", nullptr, XQTRKO, {2, 2, {5, 5, 1, 5}}, 2, 2, {3, 3, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.in.rows, c.in.cols, c.in.values);
    if (c.one)
      c.one(W);
    else
      c.two(W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    EXPECT_EQ(depth(), 1);
    expect_values(top(), c.rows, c.cols, c.want);
    ::POPOPS(1, W);
  }
}

// A cross-product matrix wider than the band of result rows one pass over X gathers: every
// element still gets each row's product once. X(r, j) = (r + 1)(j + 1 + 1/4) over rows r = 0 to
// 4, so element (i, j) is 55 (i + 5/4)(j + 5/4), exact in binary.
TEST_F(Handlers, CrossProductsOfManyColumns) {
  const int32 rows = 5, cols = 300;
  Values x(static_cast<size_t>(rows) * cols), want(static_cast<size_t>(cols) * cols);
  for (int32 r = 0; r < rows; ++r)
    for (int32 j = 0; j < cols; ++j) x[r * cols + j] = (r + 1) * (j + 1.25);
  // The 55 is 1 + 4 + 9 + 16 + 25, the squares of the row factors. Element (0, 0), for example, is
  // 55 * 1.5625 = 85.9375.
  for (int32 i = 0; i < cols; ++i)
    for (int32 j = 0; j < cols; ++j) want[i * cols + j] = 55 * (i + 1.25) * (j + 1.25);
  push(rows, cols, x);
  XQTSCP(W, IW);
  ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
  expect_values(top(), cols, cols, want);
  ::POPOPS(1, W);
}

TEST_F(Handlers, QueriesOfAnOperandWithoutValue) {
  struct Case {
    Handler1 one;
    Handler2 two;
    int message;
    bool keeps;  // the operand stays on the stack
  };
  static const Case cases[] = {
      {XQTNRW, nullptr, 12345, false}, {XQTALL, nullptr, 12337, false},
      {XQTDIA, nullptr, 12366, true},  {nullptr, XQTTRN, 12359, false},
      {nullptr, XQTTRC, 12588, true},  {nullptr, XQTSCP, 12383, false},
      {nullptr, XQTGRD, 12362, false}, {nullptr, XQTRKO, 12485, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    undefined();
    if (c.one)
      c.one(W);
    else
      c.two(W, IW);
    EXPECT_TRUE(reported(c.message));
    // One entry remains whether the handler keeps the operand or replaces it, so the same single
    // pop serves every row.
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(top().kind, mtc::OD_UNDEF);
    ::POPOPS(1, W);
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Handlers, SetDiagonal) {
  const int32 m = variable("M", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const int32 n = variable("N", 2, 3, {1, 2, 3, 4, 5, 6});
  // The target goes on the stack first and the new diagonal above it.
  reference(m);
  push(0);
  XQTSTD(W);
  ASSERT_FALSE(CMNGLB.ERRFLG);
  // Unlike the functions above, the statement leaves no result: it takes both operands off and
  // changes the variable itself.
  EXPECT_EQ(depth(), 0);
  expect_values(read(m), 3, 3, {0, 2, 3, 4, 0, 6, 7, 8, 0});
  // A scalar fills the diagonal of a non-square matrix; a vector shorter than the diagonal
  // leaves the rest as it was.
  reference(n);
  push(1, 1, {-1});
  XQTSTD(W);
  // A 2 by 3 matrix has two diagonal elements, the 1 and the 5.
  expect_values(read(n), 2, 3, {-1, 2, 3, 4, -1, 6});
  reference(m);
  push(2, 1, {10, 20});
  XQTSTD(W);
  // The last diagonal element is the 0 stored by the first call, not the original 9.
  expect_values(read(m), 3, 3, {10, 2, 3, 4, 20, 6, 7, 8, 0});

  reference(m);
  // The new diagonal must be a scalar or a vector. When the call is refused both operands stay on
  // the stack, hence the pop of two.
  push(2, 2, {1, 0, 0, 1});
  XQTSTD(W);
  EXPECT_TRUE(reported(12373));
  ::POPOPS(2, W);
  CMNGLB.ERRFLG = 0;
  // Here the target is a temporary rather than a reference to a variable, which has its own
  // message.
  push(2, 2, {1, 2, 3, 4});
  push(0);
  XQTSTD(W);
  EXPECT_TRUE(reported(12372));
  ::POPOPS(2, W);
  CMNGLB.ERRFLG = 0;
  undefined();
  push(0);
  XQTSTD(W);
  EXPECT_TRUE(reported(12371));
}
