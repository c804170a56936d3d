// Every one-operand handler on matrices with no elements (0 by 0 and 0 by 3): each gives its
// message or an empty result, and none reads or writes outside its records or leaks a block.
#include "handler_harness.h"

using harness::Handlers;

namespace {
using One = void (*)(real64*);
using Two = void (*)(real64*, int32*);
using Sub = void (*)(const int32&, real64*);
using Sub2 = void (*)(const int32&, real64*, int32*);
}  // namespace

TEST_F(Handlers, OperandsWithoutElements) {
  const One ones[] = {XQTALL, XQTANY, XQTDIA, XQTNCL, XQTNRW};
  const Two twos[] = {XQTTRN, XQTSCP, XQTGRD, XQTRKO, XQTTRC, XQTDSG, XQTMDG, XQTDET, XQTINV,
                      XQTGIN, XQTGSC, XQTEVL, XQTRNK, XQTSVL};
  const Sub2 reductions[] = {MXQTCX, XQTRX, XQTMX};
  for (int32 cols : {0, 3}) {
    SCOPED_TRACE(cols);
    auto reset = [&]() {
      ::POPOPS(depth(), W);
      CMNGLB.ERRFLG = 0;
    };
    for (One f : ones) {
      push(0, cols, {});
      f(W);
      reset();
    }
    for (Two f : twos) {
      push(0, cols, {});
      f(W, IW);
      reset();
    }
    for (Sub2 f : reductions)
      for (int32 sub = 1; sub <= 4; ++sub) {
        push(0, cols, {});
        f(sub, W, IW);
        reset();
      }
    for (int32 sub : {2, 4, 12, 16, 17}) {
      push(0, cols, {});
      XQTSDU(sub, W);
      reset();
    }
    push(0, cols, {});
    push(2);
    XQTSDB(4, W);
    reset();
    push(0, cols, {});
    push(0, cols, {});
    XQTMUL(W, IW);
    reset();
    // A transpose turns the shape round; a column reduction needs a row.
    push(0, cols, {});
    XQTTRN(W, IW);
    EXPECT_EQ(top().rows, cols);
    EXPECT_EQ(top().cols, 0);
    reset();
    push(0, cols, {});
    MXQTCX(4, W, IW);
    EXPECT_TRUE(reported(12397));
    reset();
    push(0, cols, {});
    push(1, 1, {1});
    XQTKRN(W, IW);
    EXPECT_TRUE(reported(12585)) << "KRONEKER of an empty matrix";
    reset();
  }
}
