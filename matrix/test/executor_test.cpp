// The executor on hand-built instruction lists: halts, loops and their guard, jumps,
// statement mode, refusals and bad instructions.
#include <cmath>
#include <functional>
#include "run_fixture.h"

namespace mtc::test {
namespace {

class Executor : public Runtime {
 public:
  // LOOP var = first TO last [BY step]: the loop start, its test and the body, then the
  // jump back and the loop end. step_first puts BY before TO.
  void loop(int32 v, real64 first, real64 last, const real64* step, bool step_first,
            const std::function<void()>& body) {
    con(first);
    if (step != nullptr && step_first) {
      con(*step);
      con(last);
    } else {
      con(last);
      if (step != nullptr) con(*step);
    }
    EMTVAR(v, W);
    EMTLPI(step == nullptr ? 1 : 0, step_first ? 1 : 0, W);
    const int32 test = NXTINS(W);
    EMTLPT(0, 0, W);
    body();
    EMTJMP(test, 0, W);
    INOP2(W, test) = NXTINS(W);
    EMTLPX(W);
  }
  // SEQ := {SEQ, v}: the body that records every value the variable takes.
  void append(int32 seq, int32 v) {
    EMTVAR(seq, W);
    EMTVAR(v, W);
    EMTROW(1, W);
    EMTCNS(3, W);
    assign(seq);
  }
};

TEST_F(Executor, AHaltWithACodeReportsItAndEndsTheRun) {
  const int32 a = var("A");
  matrix(2, 2, {1, 2, 3, 4});
  assign(a);
  EMTHLT(7, W);
  matrix(1, 1, {9});   // never reached
  assign(a);
  const int32 count = MXCMN.ITCNT;
  run();
  EXPECT_TRUE(failed());
  EXPECT_EQ(values(a), (std::vector<real64>{1, 2, 3, 4}));
  const std::string out = text();
  EXPECT_TRUE(contains(out, ">Error encountered in source line #")) << out;
  EXPECT_TRUE(contains(out, "12358")) << out;
  EXPECT_TRUE(contains(out, "Error code is    7\n")) << out;
  EXPECT_TRUE(contains(out, "--Error ends execution--")) << out;
  EXPECT_EQ(MXCMN.ITCNT, count);   // the appended halt is gone again
}

TEST_F(Executor, AnEmptyProgramRunsOnlyTheAppendedHalt) {
  run();
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(MXCMN.ITPC, 1);
  EXPECT_EQ(MXCMN.ITCNT, 0);
  EXPECT_EQ(text(), "");
}

struct LoopCase {
  real64 first, last;
  bool stepped;
  real64 step;
  bool step_first;
  std::vector<real64> taken;   // values the body saw
  real64 after;                // the variable's value at the end
};

TEST_F(Executor, LoopsRunTheirValuesAndLeaveTheFirstBeyondTheLast) {
  const LoopCase cases[] = {
      {1, 3, false, 0, false, {1, 2, 3}, 4},
      {5, 1, false, 0, false, {}, 5},
      {1, 10, true, -1, false, {}, 1},
      {10, 1, true, -3, false, {10, 7, 4, 1}, -2},
      {10, 1, true, -3, true, {10, 7, 4, 1}, -2},
      {1.9, 3.7, false, 0, false, {1, 2, 3}, 4},
      {-2.5, 2, true, 2, false, {-2, 0, 2}, 4},
  };
  for (const LoopCase& c : cases) {
    restart();
    const int32 seq = var("SEQ"), i = var("I");
    matrix(1, 1, {0});
    assign(seq);
    loop(i, c.first, c.last, c.stepped ? &c.step : nullptr, c.step_first,
         [&] { append(seq, i); });
    run();
    ASSERT_FALSE(failed()) << text();
    std::vector<real64> expect = {0};
    expect.insert(expect.end(), c.taken.begin(), c.taken.end());
    EXPECT_EQ(values(seq), expect) << c.first << " TO " << c.last;
    EXPECT_EQ(values(i), std::vector<real64>{c.after}) << c.first << " TO " << c.last;
    EXPECT_EQ(ODLOCK(W, i), 0);
    EXPECT_EQ(MXCMN.CRTOP, 0);
  }
}

TEST_F(Executor, LoopOperandsThatAreNotUsableAreReported) {
  struct Case {
    real64 first, last, step;
    const char* message;
  };
  const Case cases[] = {
      {1, 3, 0, "12551"},      // a step of 0
      {1e12, 3, 1, "12338"},   // a first value beyond the integer range
      {1, 2147483647.0, 1, "12339"},   // the value beyond the last would not exist
  };
  for (const Case& c : cases) {
    restart();
    const int32 i = var("I"), seq = var("SEQ");
    matrix(1, 1, {0});
    assign(seq);
    loop(i, c.first, c.last, &c.step, false, [&] { append(seq, i); });
    run();
    EXPECT_TRUE(failed()) << c.message;
    EXPECT_TRUE(contains(text(), c.message)) << text();
    EXPECT_EQ(values(seq), std::vector<real64>{0});
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Executor, TheLoopGuardCountsEachLoopPerEntry) {
  CMNSYS.MXLOOP = 2;
  const int32 seq = var("SEQ"), i = var("I");
  matrix(1, 1, {0});
  assign(seq);
  loop(i, 1, 2, nullptr, false, [&] { append(seq, i); });
  run();
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(values(seq), (std::vector<real64>{0, 1, 2}));

  restart();
  const int32 seq2 = var("SEQ"), i2 = var("I");
  matrix(1, 1, {0});
  assign(seq2);
  loop(i2, 1, 3, nullptr, false, [&] { append(seq2, i2); });
  run();
  EXPECT_TRUE(failed());
  const std::string out = text();
  EXPECT_TRUE(contains(out, "12525")) << out;
  EXPECT_TRUE(contains(out, "Current value of MXLOOP is 2\n")) << out;
  EXPECT_TRUE(contains(out, "Name of the loop control variable is  I")) << out;
  EXPECT_EQ(values(seq2), (std::vector<real64>{0, 1, 2, 3}));
  EXPECT_EQ(ODLOCK(W, i2), 0);   // an error inside the loop leaves the variable usable
}

TEST_F(Executor, AnInnerLoopMayRepeatTheLimitOnEveryPassOfItsOuterLoop) {
  CMNSYS.MXLOOP = 3;
  const int32 seq = var("SEQ"), i = var("I"), j = var("J");
  matrix(1, 1, {0});
  assign(seq);
  loop(i, 1, 3, nullptr, false, [&] { loop(j, 1, 3, nullptr, false, [&] { append(seq, j); }); });
  run();
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(values(seq), (std::vector<real64>{0, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST_F(Executor, JumpsAndLoopVariablesRefuseWhatTheyCannotDo) {
  struct Case {
    const char* name;
    std::function<void(Executor&, int32, int32)> program;
    const char* message;
  };
  const Case cases[] = {
      {"condition 2 x 2",
       [](Executor& t, int32, int32) {
         t.matrix(2, 2, {1, 1, 1, 1});
         EMTJPC(1, 0, 0, t.W);
       },
       "12367"},
      {"jump to itself", [](Executor& t, int32, int32) { EMTJMP(NXTINS(t.W), 0, t.W); },
       "12550"},
      {"assignment to the loop variable",
       [](Executor& t, int32 i, int32) {
         t.loop(i, 1, 2, nullptr, false, [&] {
           t.matrix(1, 1, {5});
           t.assign(i);
         });
       },
       "12330"},
      {"jump never patched",
       [](Executor& t, int32, int32) { EMTJMP(0, 1, t.W); },
       "**ERROR** XQTJMP. INVALID JMP ADDRESS. JMP NOT PERFORMED."},
      {"bad operator",
       [](Executor& t, int32, int32) { EMTOPR(NOPER + 1, 0, t.W); },
       "**ERROR** MXQTOP. THIS OPERATOR'S MAJOR CLASS IS BAD."},
  };
  for (const Case& c : cases) {
    restart();
    const int32 i = var("I"), a = var("A");
    c.program(*this, i, a);
    run();
    EXPECT_TRUE(failed()) << c.name;
    const std::string out = text();
    EXPECT_TRUE(contains(out, c.message)) << c.name << "\n" << out;
    EXPECT_TRUE(contains(out, "--Error ends execution--")) << c.name;
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Executor, AProgramWithErrorsIsNotRun) {
  const int32 a = var("A");
  matrix(1, 1, {1});
  assign(a);
  CMNGLB.ERRFLG = 1;
  run();
  EXPECT_TRUE(contains(text(), "-- Cannot execute the program because of error(s).\n"));
  EXPECT_EQ(ODKIND(W, a), OD_UNDEF);
}

TEST_F(Executor, InStatementModeEachStatementRunsFromWhereTheLastEnded) {
  CMNGLB.STMODE = 1;
  const int32 a = var("A"), b = var("B");
  matrix(1, 2, {1, 2});
  assign(a);
  const int32 k = MXCMN.ITCNT;
  run();
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(MXCMN.ITPC, k + 1);
  EXPECT_EQ(MXCMN.ITCNT, k);
  EXPECT_EQ(CMNMCS.MCSSTA, 1);
  EMTVAR(a, W);
  assign(b);
  run();
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(values(b), (std::vector<real64>{1, 2}));
  EXPECT_EQ(MXCMN.ITPC, k + 4);   // three instructions, then where the next will go

  // Inside an open LOOP or DO IF a statement is kept, not run.
  struct Case { int32 type, state; };
  for (const Case& c : {Case{SK_LOOP, 2}, Case{SK_DOIF, 3}}) {
    MXCMN.SKTOP = 1;
    COL(W, MXCMN.SKTYPE, 1) = c.type;
    matrix(1, 1, {9});
    assign(b);
    run();
    EXPECT_EQ(CMNMCS.MCSSTA, c.state);
    EXPECT_EQ(values(b), (std::vector<real64>{1, 2}));
  }
  MXCMN.SKTOP = 0;
  CMNGLB.STMODE = 0;
}

TEST_F(Executor, AnOpenControlStructureStopsAWholeProgram) {
  MXCMN.SKTOP = 1;
  COL(W, MXCMN.SKTYPE, 1) = SK_LOOP;
  run();
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "12301"));
  EXPECT_TRUE(contains(text(), "-- Cannot execute the program because of error(s)."));
  MXCMN.SKTOP = 0;
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// An operator that finds fewer operands than it takes reports an internal failure; it never
// reaches into the named variables below the stack.
TEST_F(Executor, OperatorsWithoutTheirOperandsFailCleanly) {
  struct Case { int32 op, count; const char* message; };
  const Case cases[] = {
      {OP_ASSIGN, 2, "**ERROR** XQTASG. NOT ENOUGH ODS ON STACK."},
      {OP_RELS, 1, "**ERROR** XQTREL. NO OPERAND ON THE STACK."},
      {OP_PRNT, 1, "**ERROR** XQTPRT. NO OPERAND ON THE STACK."},
      {OP_SIZE, 1, "**ERROR** XQTOPT. NOT ENOUGH ODS ON STACK."},
      {OP_TITL, 1, "**ERROR** XQTOPT. NOT ENOUGH ODS ON STACK."},
      {OP_CONS, 3, "**ERROR** XQTCON. NOT ENOUGH ODS ON STACK."},
  };
  for (const Case& c : cases) {
    restart();
    const int32 a = var("A");
    set(a, 1, 2, {1, 2});
    if (c.op == OP_CONS)
      EMTCNS(c.count, W);
    else
      EMTOPR(c.op, c.count, W);
    run();
    EXPECT_TRUE(failed()) << c.message;
    EXPECT_TRUE(contains(text(), c.message)) << text();
    EXPECT_EQ(values(a), (std::vector<real64>{1, 2})) << c.message;
  }
  restart();
  EMTJPC(1, 1, 0, W);
  run();
  EXPECT_TRUE(contains(text(), "**ERROR** XQTJMP. NO CONDITION ON THE STACK.")) << text();
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// A condition is true only when it is greater than 0: a NaN is false for both kinds of
// conditional jump.
TEST_F(Executor, ANaNConditionIsFalse) {
  struct Case { int32 when_true; real64 expect; };
  // Kind 2 jumps over "OUT := 2" (NaN is not positive); kind 3 does not (NaN is not positive).
  for (const Case& c : {Case{0, 1}, Case{1, 2}}) {
    restart();
    const int32 cnd = var("C"), out = var("OUT");
    set(cnd, 1, 1, {std::nan("")});
    // OUT := 1; jump past "OUT := 2" when the condition is false (kind 2) or true (kind 3).
    matrix(1, 1, {1});
    assign(out);
    EMTVAR(cnd, W);
    const int32 jump = NXTINS(W);
    EMTJPC(0, c.when_true, 0, W);
    matrix(1, 1, {2});
    assign(out);
    INJMP(W, jump) = NXTINS(W);
    run();
    ASSERT_FALSE(failed()) << text();
    EXPECT_EQ(values(out), std::vector<real64>{c.expect}) << c.when_true;
  }
}

// The scratch file an earlier run left open (a check-only run ends without its file work)
// is laid out afresh.
TEST_F(Executor, AScratchFileLeftOpenIsLaidOutAfresh) {
  SSOPEN(W);
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(MXCMN.SSUNIT, CMNSYS.SCRHDL);
}

}  // namespace
}  // namespace mtc::test
