// The scalar path of the elementwise binary operators against the general one: on the same
// operands both must leave the same stack, the same bits and the same messages, and the scalar
// path must step aside, changing nothing, wherever the general path has something to report.
#include <cmath>
#include <cstring>
#include "handler_harness.h"

flag XQTSDS(const int32& subclass, real64* W);

using namespace harness;

namespace {

struct Outcome {
  int32 depth = 0, kind = 0, rows = 0, cols = 0, temp = 0, nsub = -1;
  Values values;
  bool failed = false;
  std::string messages;
};

struct ScalarCase {
  const char* what;
  int32 subclass;
  double a, b;
};

const double kMissing = -DBL_MAX;

const ScalarCase kCases[] = {
    {"power, whole", 1, 7, 3},
    {"power, past 2**53", 1, 3, 34},
    {"power, fractional", 1, 2, 0.5},
    {"power, negative exponent", 1, 10, -2},
    {"power, negative base, fractional exponent", 1, -8, 0.5},
    {"power, overflow", 1, 1e200, 2},
    {"power, zero to a negative", 1, 0, -1},
    {"product", 2, 1e300, 1e10},
    {"quotient", 3, 1, 3},
    {"quotient by zero", 3, 1, 0},
    {"sum, large offset", 4, 1e16, 1},
    {"difference", 5, 0.1, 0.3},
    {"less", 6, 1, 2},
    {"not above", 7, 2, 2},
    {"above", 8, -1, -2},
    {"not below", 9, 1, 2},
    {"equal", 10, 0.1 + 0.2, 0.3},
    {"unequal", 11, 1, 1},
    {"and", 12, 0.5, 0},
    {"or", 13, -1, 0.5},
    {"xor", 14, 1, 2},
    {"missing value operand", 4, kMissing, 1},
};

}  // namespace

class ScalarPath : public Handlers {
 protected:
  int32 x = 0;   // a named 1 by 1 variable holding the left value when `named`

  // The left operand (a temporary, or a reference to x holding a), then b as a temporary.
  void operands(bool named, double a, double b) {
    if (named) {
      const int32 rec = mtc::ODALR(W, x);
      ::ASGNWS(rec, W);
      *mtc::WLOC(W, ::GTWLOC(rec, W)) = a;
      ::FREEWS(rec, W);
      reference(x);
    } else {
      push(a);
    }
    push(b);
  }

  Outcome outcome(size_t before) {
    Outcome o;
    o.depth = depth();
    o.failed = CMNGLB.ERRFLG != 0;
    o.messages = listing().substr(before);
    const Matrix m = top();
    o.kind = m.kind;
    o.rows = m.rows;
    o.cols = m.cols;
    o.values = m.values;
    o.temp = mtc::ODTEMP(W, mtc::MXCMN.OTTOP);
    o.nsub = mtc::ODNSUB(W, mtc::MXCMN.OTTOP);
    ::POPOPS(depth(), W);
    CMNGLB.ERRFLG = 0;
    return o;
  }

  Outcome general(int32 subclass, bool named, double a, double b) {
    const size_t before = listing().size();
    operands(named, a, b);
    XQTSDB(subclass, W);
    return outcome(before);
  }

  // As the dispatch runs it: the scalar path, the general one when it steps aside.
  Outcome scalar(int32 subclass, bool named, double a, double b, bool& taken) {
    const size_t before = listing().size();
    operands(named, a, b);
    taken = XQTSDS(subclass, W) != 0;
    if (!taken) XQTSDB(subclass, W);
    return outcome(before);
  }
};

TEST_F(ScalarPath, SameValuesAndMessagesAsTheGeneralPath) {
  x = variable("X", 1, 1, {0});
  for (const ScalarCase& c : kCases) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (named ? ", named left" : ", temporary left"));
      const Outcome want = general(c.subclass, named, c.a, c.b);
      bool taken = false;
      const Outcome got = scalar(c.subclass, named, c.a, c.b, taken);
      // Only a clean, finite result is the scalar path's to give; the dispatch reports one
      // beyond the range after the general path.
      bool finite = true;
      for (const double v : want.values) finite = finite && std::isfinite(v);
      EXPECT_EQ(taken, !want.failed && finite);
      EXPECT_EQ(got.failed, want.failed);
      EXPECT_EQ(got.messages, want.messages);
      EXPECT_EQ(got.depth, want.depth);
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(got.rows, want.rows);
      EXPECT_EQ(got.cols, want.cols);
      EXPECT_EQ(got.temp, want.temp);
      EXPECT_EQ(got.nsub, want.nsub);
      ASSERT_EQ(got.values.size(), want.values.size());
      for (size_t k = 0; k < want.values.size(); ++k)
        EXPECT_EQ(std::memcmp(&got.values[k], &want.values[k], sizeof(double)), 0)
            << got.values[k] << " against " << want.values[k];
    }
  }
  // The named variable keeps the last left value: the result went into the temporary's slot.
  EXPECT_EQ(read(x).values, Values{kMissing});
}

// Operands the scalar path must leave to the general one: nothing on the stack may change.
TEST_F(ScalarPath, StepsAsideForOtherOperands) {
  const int32 y = variable("Y", 1, 1, {4});
  const int32 undef = variable("U");
  const auto expect_untouched = [&](const char* what) {
    SCOPED_TRACE(what);
    const int32 top = mtc::MXCMN.OTTOP;
    const int32 kinds[2] = {mtc::ODKIND(W, top - 1), mtc::ODKIND(W, top)};
    EXPECT_EQ(XQTSDS(4, W), 0);
    EXPECT_EQ(mtc::MXCMN.OTTOP, top);
    EXPECT_EQ(mtc::ODKIND(W, top - 1), kinds[0]);
    EXPECT_EQ(mtc::ODKIND(W, top), kinds[1]);
    EXPECT_FALSE(CMNGLB.ERRFLG);
    EXPECT_EQ(listing(), "");
    ::POPOPS(depth(), W);
  };
  // The right operand is a variable, not a temporary.
  push(1);
  reference(y);
  expect_untouched("named right operand");
  // An undefined left operand: the general path reports it.
  reference(undef);
  push(1);
  expect_untouched("undefined left operand");
  // Not 1 by 1.
  push(1, 2, {1, 2});
  push(1);
  expect_untouched("row on the left");
  push(1);
  push(2, 1, {1, 2});
  expect_untouched("column on the right");
  // A 1 by 1 value outside the scratch-area slots.
  const int32 big = push(1, 2, {5, 6});
  mtc::ODCOLS(W, big) = 1;
  push(1);
  expect_untouched("record instead of a slot");
  // A single operand.
  push(1);
  const int32 saved = mtc::MXCMN.OTNVAR;
  EXPECT_EQ(XQTSDS(4, W), 0);
  EXPECT_EQ(mtc::MXCMN.OTNVAR, saved);
  ::POPOPS(depth(), W);
}

// A chain of scalar operations gives its slots back as it goes: over many passes the scratch
// area does not run out and nothing is left behind for the leak check.
TEST_F(ScalarPath, LongChainKeepsTheSlotsItNeeds) {
  const int32 s = variable("S", 1, 1, {0});
  for (int k = 1; k <= 1000; ++k) {
    reference(s);
    push(k);
    push(2);
    ASSERT_EQ(XQTSDS(1, W), 1) << k;
    ASSERT_EQ(XQTSDS(4, W), 1) << k;
    ASSERT_EQ(depth(), 1);
    // The store as the assignment makes it: the temporary's slot becomes S's.
    const int32 t = mtc::MXCMN.OTTOP;
    const int32 rec = ::ODDTCH(t, W);
    ::FREEOD(s, W);
    mtc::ODKIND(W, s) = mtc::OD_DIRECT;
    ::INITOD(s, W);
    mtc::ODROWS(W, s) = 1;
    mtc::ODCOLS(W, s) = 1;
    mtc::ODALR(W, s) = rec;
    ::POPOPS(depth(), W);
    ASSERT_LE(rec, mtc::NSLOTS);
  }
  // 1**2 + ... + 1000**2, exactly.
  EXPECT_EQ(read(s).values, Values{333833500.0});
}

namespace {
// One-location requests the scratch area can still meet.
int32 free_slots(real64* W) {
  std::vector<int32> taken;
  for (int32 slot = ::SCRGET(W); slot > 0; slot = ::SCRGET(W)) taken.push_back(slot);
  for (const int32 slot : taken) ::SCRFRE(slot, W);
  return static_cast<int32>(taken.size());
}
}  // namespace

// The slot kept while a program runs is handed out again, and given back when keeping stops:
// the area ends with every slot it started with.
TEST_F(Handlers, AKeptSlotIsReusedAndGivenBack) {
  const int32 all = free_slots(W);
  ASSERT_GT(all, 1);
  ::SCRKEP(1, W);
  const int32 a = ::GETWS(1, W);
  ASSERT_GE(a, 1);
  ASSERT_LE(a, mtc::NSLOTS);
  ::DALCWS(a, W);
  const int32 b = ::GETWS(1, W);
  EXPECT_EQ(b, a);
  const int32 c = ::GETWS(1, W);
  EXPECT_NE(c, a);
  ::DALCWS(b, W);
  ::DALCWS(c, W);   // only one is kept: this one goes back to the area
  ::SCRKEP(0, W);
  EXPECT_EQ(free_slots(W), all);
  // With keeping off a slot given back goes straight to the area.
  const int32 d = ::GETWS(1, W);
  ::DALCWS(d, W);
  EXPECT_EQ(free_slots(W), all);
}
