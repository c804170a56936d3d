// Operand descriptors: popping gives temporaries back and stops at the named variables,
// the reuse of a temporary's record, indirect chains, undefined operands, table growth.
#include "run_fixture.h"

namespace mtc::test {
namespace {

using Operands = Runtime;

// Five pops are asked for with two temporaries on the stack, so the count runs past them and must
// stop at A.
TEST_F(Operands, PopStopsAtTheNamedVariablesAndGivesTemporariesBack) {
  const int32 a = var("A");
  set(a, 1, 2, {1, 2});
  const int32 t1 = push(1, 3, {1, 2, 3});
  // Taken before the pop, because the descriptor that holds it is gone afterwards.
  const int32 rec = ODALR(W, t1);
  push(2, 2, {1, 2, 3, 4});
  POPOPS(5, W);
  EXPECT_EQ(MXCMN.OTTOP, MXCMN.OTNVAR);
  EXPECT_EQ(values(a), (std::vector<real64>{1, 2}));
  // The record's header lies NSLOTS below its first cell, and its type there shows whether the
  // space was given back.
  EXPECT_EQ(ARTYPE(W, rec - NSLOTS), AR_FREE);
  EXPECT_FALSE(failed()) << text();
}

TEST_F(Operands, PoppingAStoredMatrixLeavesItsRecord) {
  const int32 rec = record({5, 6, 7});
  const int32 k = PSHOPS(OD_DIRECT, W);
  ODROWS(W, k) = 1;
  ODCOLS(W, k) = 3;
  ODALR(W, k) = rec;   // ODTEMP 0: the data are shared
  POPOPS(1, W);
  EXPECT_EQ(values_of(rec, 3), (std::vector<real64>{5, 6, 7}));
  // No descriptor owns this record, so the test releases it itself.
  DALCWS(rec, W);
}

TEST_F(Operands, AResultRecordReusesATemporaryOfItsShapeOrSpreadsAScalar) {
  // 1 x 1 temporary for a 3 x 4 result: twelve copies, the temporary released.
  const int32 s = push(1, 1, {2.5});
  int32 rec = 0;
  // On success the record belongs to the caller, whether it was copied or taken over, which is why
  // a DALCWS follows each call here.
  MKREUS(s, 3, 4, rec, W);
  EXPECT_EQ(values_of(rec, 12), std::vector<real64>(12, 2.5));
  EXPECT_EQ(ODKIND(W, s), OD_UNDEF);
  DALCWS(rec, W);
  // 2 x 3 temporary for a 2 x 3 result: its own record, the operand undefined.
  const int32 t = push(2, 3, {1, 2, 3, 4, 5, 6});
  // Noted beforehand: MKREUS undefines the operand when it takes its record.
  const int32 own = ODALR(W, t);
  MKREUS(t, 2, 3, rec, W);
  EXPECT_EQ(rec, own);
  EXPECT_EQ(ODKIND(W, t), OD_UNDEF);
  DALCWS(rec, W);
  // A named 2 x 3 matrix: a copy, the variable untouched.
  const int32 a = var("A");
  set(a, 2, 3, {1, 2, 3, 4, 5, 6});
  MKREUS(a, 2, 3, rec, W);
  EXPECT_NE(rec, ODALR(W, a));
  EXPECT_EQ(values_of(rec, 6), values(a));
  DALCWS(rec, W);
  EXPECT_FALSE(failed()) << text();
}

TEST_F(Operands, AResultOfAnotherShapeGetsNoRecord) {
  const int32 t = push(2, 3, {1, 2, 3, 4, 5, 6});
  // A value other than 0, so that the 0 checked below must have been written by MKREUS.
  int32 rec = 99;
  MKREUS(t, 3, 3, rec, W);
  EXPECT_EQ(rec, 0);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "**ERROR** MKREUS: OPERAND SIZE MISMATCH."));
}

// An indirect descriptor keeps the index of its target in ODROWS. GACTOD follows these links to
// the first descriptor that is not indirect and returns 0 when the chain is broken or circular.
TEST_F(Operands, IndirectChainsEndAtTheirDirectOperand) {
  const int32 a = var("A");
  set(a, 1, 1, {4});
  int32 prev = a;
  for (int32 i = 0; i < 3; ++i) {
    const int32 k = PSHOPS(OD_INDIRECT, W);
    ODROWS(W, k) = prev;
    prev = k;
  }
  EXPECT_EQ(GACTOD(prev, W), a);
  EXPECT_EQ(GETOPD(prev, W), a);
  EXPECT_FALSE(failed());

  struct Case {
    int32 target_offset;   // where the last indirect OD points, relative to itself
    const char* message;
  };
  const Case cases[] = {
      {0, "**ERROR** GACTOD: INDIRECT OD POINTS TO ITSELF"},
      {-1, "**ERROR** GACTOD: INDIRECT OD POINTS TO ITSELF"},   // a loop of two
  };
  for (const Case& c : cases) {
    const int32 k = PSHOPS(OD_INDIRECT, W);
    const int32 j = PSHOPS(OD_INDIRECT, W);
    ODROWS(W, k) = j;
    // The two pushes get neighbouring indexes, so offset 0 makes j its own target, while -1 points
    // j back to k, which points to j.
    ODROWS(W, j) = j + c.target_offset;
    EXPECT_EQ(GACTOD(k, W), 0);
    EXPECT_TRUE(contains(text(), c.message));
    CMNGLB.ERRFLG = 0;
  }
  const int32 bad = PSHOPS(OD_INDIRECT, W);
  ODROWS(W, bad) = -3;
  EXPECT_EQ(GACTOD(bad, W), 0);
  EXPECT_TRUE(contains(text(), "**ERROR** GACTOD. HIT A BAD OD POINTER"));
}

// GETOPD also demands that the end of the chain has a value. The message names the variable ABC,
// not the unnamed indirect descriptor the search began with.
TEST_F(Operands, AnUndefinedVariableIsNamedInItsMessage) {
  var("A");
  const int32 b = var("ABC");
  const int32 k = PSHOPS(OD_INDIRECT, W);
  ODROWS(W, k) = b;
  EXPECT_EQ(GETOPD(k, W), 0);
  EXPECT_TRUE(failed());
  const std::string out = text();
  EXPECT_TRUE(contains(out, "Matrix - 'ABC     ' is undefined")) << out;
  EXPECT_TRUE(contains(out, "12492")) << out;
  // FINDOD finds a declared variable even without a value and gives its kind as OD_UNDEF. A name
  // that is not there gives 0 for both, and the start values of -1 show that both were written.
  int32 found = -1, kind = -1;
  FINDOD("ABC     ", found, kind, W);
  EXPECT_EQ(found, b);
  EXPECT_EQ(kind, OD_UNDEF);
  FINDOD("XYZ     ", found, kind, W);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(kind, 0);
}

// One variable and 85 temporaries make 86 entries, more than the 80 at the start, so the table
// grows once, to 160. Indexes taken before the growth must still lead to the same entries after
// it.
TEST_F(Operands, TheTableGrowsBy80AndKeepsItsEntries) {
  const int32 a = var("KEEP");
  set(a, 1, 2, {8, 9});
  ASSERT_EQ(MXCMN.OTCAP, 80);
  std::vector<int32> pushed;
  for (int32 i = 0; i < 85; ++i) pushed.push_back(push(1, 2, {real64(i), 0}));
  EXPECT_EQ(MXCMN.OTCAP, 160);
  EXPECT_EQ(values(a), (std::vector<real64>{8, 9}));
  EXPECT_EQ(std::string(ODNAME(W, a), 8), "KEEP    ");
  EXPECT_EQ(values(pushed[40])[0], 40.0);
  POPOPS(85, W);
  EXPECT_FALSE(failed()) << text();
}

}  // namespace
}  // namespace mtc::test
