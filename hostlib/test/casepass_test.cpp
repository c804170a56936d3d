// The case pass over a small active file: G (index 1) splits the file, X (2) is data, W (3)
// weighs the cases with -1 as its user-missing value. The split groups are runs of equal G:
// cases 1-2 (G = 1), 3-5 (G = 2), 6 (G = 1 again).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/koractl.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"
#include "file_text.h"

namespace {

constexpr real64 kSysmis = -DBL_MAX;

host::Variable variable(const char* name, int32 width) {
  host::Variable v;
  host::name8(name, v.name);
  v.width = width;
  return v;
}

// The fixture's active file: G, X and W (-1 missing) holding `data`, a case to three values.
void three_variables(std::vector<real64> data) {
  host::ActiveFile& file = host::active();
  file.reset();
  file.defined = true;
  file.dict.add(variable("G", 0));
  file.dict.add(variable("X", 0));
  host::Variable w = variable("W", 0);
  w.nmiss = 1;
  w.miss[0] = -1;
  file.dict.add(w);
  file.ncases = static_cast<int64_t>(data.size() / 3);
  file.data = std::move(data);
}

real64 text8(const char* s) {
  char chars[8];
  std::memset(chars, ' ', 8);
  std::memcpy(chars, s, std::min<size_t>(std::strlen(s), 8));
  real64 value;
  std::memcpy(&value, chars, 8);
  return value;
}

class CasePass : public ::testing::Test {
 public:
  std::FILE* listing = nullptr;
  real64* W = nullptr;

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    host::pass_end_call();
    ASSERT_TRUE(host::work_init(int64_t{1} << 20));
    W = host::work_base();
    host::work_call_begin();
    CMNGLB.SYSMVL = kSysmis;
    CMNGLB.ERRFLG = 0;
    CMNGLB.PAGWID = 132;
    CMNDIC.CURDIC = 1;
    three_variables({1, 10, 2,   1, 20, kSysmis, 2, 30, -1,
                     2, 40, 0.5, 2, 50, 3,       1, 60, 1});
    host::active().weight = 2;
    host::active().split = {0};
  }
  void TearDown() override {
    host::pass_end_call();
    host::work_call_end();
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
  }
  std::string text() {
    return file_text(listing);
  }
  int count(const std::string& what) {
    std::string all = text();
    int n = 0;
    for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
    return n;
  }
  // Variable v of the delivered case.
  real64 value(int32 v) { return W[CMNGLB.CASEIX + v - 2]; }
};

struct Step {
  int32 casnum;      // 0: no case delivered
  flag eogrp, eodata;
  real64 weight = 0, split = 0, x = 0;
};

// The exact sequence of one pass: each group ends with one call that sets EOGRP alone,
// and the call after the last group's end sets EODATA.
const Step kPass[] = {
    {1, 0, 0, 2.0, 1, 10}, {2, 0, 0, 0.0, 1, 20},   // a system-missing weight counts 0
    {0, 1, 0},
    {3, 0, 0, 0.0, 2, 30},                           // a user-missing weight counts 0
    {4, 0, 0, 0.5, 2, 40}, {5, 0, 0, 3.0, 2, 50},
    {0, 1, 0},
    {6, 0, 0, 1.0, 1, 60},                           // G = 1 again: a new group
    {0, 1, 0},
    {0, 1, 1},
    {0, 1, 1},                                       // and it stays at the end
};

void walk(CasePass* test, const Step* steps, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const Step& s = steps[k];
    OBSERV(test->W);
    EXPECT_EQ(CMNGLB.EOGRP, s.eogrp) << "call " << k + 1;
    EXPECT_EQ(CMNGLB.EODATA, s.eodata) << "call " << k + 1;
    if (s.casnum == 0) continue;
    EXPECT_EQ(CMNGLB.CASNUM, s.casnum) << "call " << k + 1;
    EXPECT_EQ(CMNGLB.CASWGT, s.weight) << "call " << k + 1;
    EXPECT_EQ(CMNGLB.SPLVAL[0], s.split) << "call " << k + 1;
    EXPECT_EQ(test->value(2), s.x) << "call " << k + 1;
    EXPECT_EQ(test->value(1), s.split) << "call " << k + 1;
  }
}

TEST_F(CasePass, ObinitDescribesTheCase) {
  OBINIT(W);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_GT(CMNGLB.CASEIX, 1);
  EXPECT_EQ(CMNOBV.CASLEN, 3);
  EXPECT_EQ(CMNGLB.WGTVAR, 3);
  EXPECT_EQ(CMNGLB.NSPLIT, 1);
  EXPECT_EQ(CMNGLB.SPLVAR[0], 1);
}

TEST_F(CasePass, SplitGroupsWeightsAndTheEndFlags) {
  OBINIT(W);
  OBPINI(W);
  walk(this, kPass, std::size(kPass));
  OBPEND(W);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_EQ(count("Split file:"), 3);   // one heading per group on the first pass
}

// Without user-missing values a negative weight reaches the procedure as it is; only the
// system-missing weight counts 0.
TEST_F(CasePass, WeightsWithoutUserMissingValues) {
  host::active().dict.vars[2].nmiss = 0;
  const Step plain[] = {
      {1, 0, 0, 2.0, 1, 10}, {2, 0, 0, 0.0, 1, 20}, {0, 1, 0},
      {3, 0, 0, -1.0, 2, 30}, {4, 0, 0, 0.5, 2, 40}, {5, 0, 0, 3.0, 2, 50}, {0, 1, 0},
      {6, 0, 0, 1.0, 1, 60}, {0, 1, 0}, {0, 1, 1},
  };
  OBINIT(W);
  OBPINI(W);
  walk(this, plain, std::size(plain));
}

TEST_F(CasePass, ASecondPassStartsAgainWithoutHeadings) {
  OBINIT(W);
  OBPINI(W);
  OBSERV(W);
  W[CMNGLB.CASEIX - 1 + 1] = -5;        // the delivered case is scratch
  OBPEND(W);
  CMNGLB.MORPAS = 1;
  OBPINI(W);
  walk(this, kPass, std::size(kPass));
  EXPECT_EQ(host::active().data[1], 10);
  EXPECT_EQ(count("Split file:"), 1);   // only the first group of the first pass
}

TEST_F(CasePass, APassLeftOpenIsClosedAtTheEndOfTheCall) {
  OBINIT(W);
  OBPINI(W);
  OBSERV(W);                            // no OBPEND, as after an error
  host::pass_end_call();
  host::pass_end_call();                // nothing open: harmless
  EXPECT_EQ(CMNGLB.CASEIX, 0);
  EXPECT_EQ(host::work_call_end(), 0);  // the case buffer was the host's and is back
  host::work_call_begin();
  int32 loc = 0;
  EXPECT_FALSE(QNOMEM(loc, 8, ((int32{1} << 20) - 64) / 8, 8, W));
  FREMEM(loc, 8, 8, ((int32{1} << 20) - 64) / 8, W);
}

TEST_F(CasePass, WithoutSplitOrWeightOneGroup) {
  host::active().split.clear();
  host::active().weight = -1;
  OBINIT(W);
  EXPECT_EQ(CMNGLB.WGTVAR, 0);
  EXPECT_EQ(CMNGLB.NSPLIT, 0);
  OBPINI(W);
  for (int32 k = 1; k <= 6; ++k) {
    OBSERV(W);
    ASSERT_EQ(CMNGLB.EOGRP, 0) << k;
    EXPECT_EQ(CMNGLB.CASWGT, 1.0);
    EXPECT_EQ(value(2), 10.0 * k);
  }
  OBSERV(W);
  EXPECT_EQ(CMNGLB.EOGRP, 1);
  EXPECT_EQ(CMNGLB.EODATA, 0);
  OBSERV(W);
  EXPECT_EQ(CMNGLB.EODATA, 1);
  EXPECT_EQ(count("Split file:"), 0);
}

// A procedure that weighs the cases itself clears WGTVAR for its pass.
TEST_F(CasePass, WgtvarClearedByTheProcedureGivesUnitWeights) {
  OBINIT(W);
  OBPINI(W);
  CMNGLB.WGTVAR = 0;
  OBSERV(W);
  EXPECT_EQ(CMNGLB.CASWGT, 1.0);
  CMNGLB.WGTVAR = 3;
  OBSERV(W);
  EXPECT_EQ(CMNGLB.CASWGT, 0.0);
}

TEST_F(CasePass, AnEmptyFileEndsAtOnce) {
  host::active().data.clear();
  host::active().ncases = 0;
  OBINIT(W);
  OBPINI(W);
  OBSERV(W);
  EXPECT_EQ(CMNGLB.EOGRP, 1);
  EXPECT_EQ(CMNGLB.EODATA, 1);
  EXPECT_EQ(count("Split file:"), 0);
}

TEST_F(CasePass, NoActiveFile) {
  host::active().reset();
  OBINIT(W);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_NE(text().find("Error 4096"), std::string::npos);
}

TEST_F(CasePass, ObpiniSetsThePassUpWhenObinitWasSkipped) {
  OBPINI(W);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  walk(this, kPass, std::size(kPass));
}

TEST_F(CasePass, ObservWithoutAPassIsReported) {
  OBSERV(W);
  EXPECT_EQ(CMNGLB.EODATA, 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
}

// A variable added between passes reaches the case vector as system-missing.
TEST_F(CasePass, TheFileMayGrowBetweenPasses) {
  OBINIT(W);
  std::memcpy(CMADIC.VARNAM, "PRED    ", 8);
  CMNDIC.VARTYP = 0;
  CMNDIC.PRTFMT = CMNDIC.WRTFMT = DIFENC(5, 8, 2);
  CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
  DICPUT(0, 1, W);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  OBPINI(W);
  EXPECT_EQ(CMNOBV.CASLEN, 4);
  OBSERV(W);
  EXPECT_EQ(value(2), 10);
  EXPECT_EQ(value(4), kSysmis);
}

TEST_F(CasePass, StringSplitValues) {
  host::ActiveFile& file = host::active();
  file.reset();
  file.defined = true;
  file.dict.add(variable("CITY", 10));   // two slots
  file.dict.add(variable("Y", 0));
  file.data = {text8("LONDON"), text8("A"), 1, text8("LONDON"), text8("A"), 2,
               text8("LONDON"), text8("B"), 3};
  file.ncases = 3;
  file.split = {0};
  OBINIT(W);
  OBPINI(W);
  const int32 expect[] = {1, 2, 0, 3, 0};   // CASNUM, 0 for an end of group
  for (int32 casnum : expect) {
    OBSERV(W);
    EXPECT_EQ(CMNGLB.EOGRP, casnum == 0 ? 1 : 0);
    if (casnum != 0) {
      EXPECT_EQ(CMNGLB.CASNUM, casnum);
    }
  }
  EXPECT_EQ(std::memcmp(&CMNGLB.SPLVAL[0], "LONDON  ", 8), 0);
}

TEST_F(CasePass, ListwiseMissingAndCopies) {
  // A case vector of G, X, W: W = -1 is user-missing, X system-missing.
  const real64 values[3] = {2, kSysmis, -1};
  const int32 both[2] = {1, 3};
  const int32 data[2] = {1, 2};
  const int32 first[1] = {1};
  EXPECT_TRUE(QLMISS(values, 2, both, 0, W));
  EXPECT_FALSE(QLMISS(values, 2, both, 1, W));   // user-missing included
  EXPECT_TRUE(QLMISS(values, 2, data, 1, W));    // system-missing always counts
  EXPECT_FALSE(QLMISS(values, 1, first, 0, W));
  real64 copy[2] = {0, 0};
  int32 missing = -1;
  MSCOPY(values, copy, 2, both, 0, missing, W);
  EXPECT_EQ(copy[0], 2);
  EXPECT_EQ(copy[1], -1);
  EXPECT_EQ(missing, 1);
  MSCOPY(values, copy, 2, both, 1, missing, W);
  EXPECT_EQ(missing, 0);
  MSCOPY(values, copy, 2, data, 1, missing, W);
  EXPECT_EQ(copy[1], kSysmis);
  EXPECT_EQ(missing, 1);
}

TEST_F(CasePass, ObmoveCopiesBitwiseAndMayOverlap) {
  real64 a[5] = {1, 2, 3, 4, 5};
  OBMOVE(a, a + 1, 4);
  const real64 shifted[5] = {1, 1, 2, 3, 4};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(a[k], shifted[k]);
  real64 name = text8("ROWTYPE_"), to = 0;
  OBMOVE(&name, &to, 1);
  EXPECT_EQ(std::memcmp(&to, "ROWTYPE_", 8), 0);
  OBMOVE(a, a + 2, 0);
  EXPECT_EQ(a[2], 2);
}

}  // namespace

// Every kind of rule, tested as a run of slots side by side and as a list in any order,
// against each variable's rule applied one value at a time.
TEST_F(CasePass, MissingRulesInRunsAndListsAgreeWithEachVariablesRule) {
  host::ActiveFile& file = host::active();
  file.dict.clear();
  file.split.clear();
  file.weight = -1;
  host::Variable a = variable("A", 0);                       // index 1: no user-missing value
  host::Variable b = variable("B", 0);                       // 2: one
  b.nmiss = 1;
  b.miss[0] = -9;
  host::Variable c = variable("C", 0);                       // 3: three
  c.nmiss = 3;
  c.miss[0] = 1;
  c.miss[1] = 2;
  c.miss[2] = 3;
  host::Variable d = variable("D", 0);                       // 4: a range and one more
  d.hasrange = true;
  d.lo = 10;
  d.hi = 20;
  d.nmiss = 1;
  d.miss[0] = -1;
  host::Variable s = variable("S", 8);                       // 5: a short string
  s.nmiss = 1;
  s.miss[0] = text8("NA");
  host::Variable l = variable("L", 20);                      // 6-8: a long string
  host::Variable z = variable("Z", 0);                       // 9: zero is missing
  z.nmiss = 1;
  z.miss[0] = 0;
  for (const host::Variable& v : {a, b, c, d, s, l, z}) file.dict.add(v);
  ASSERT_EQ(file.dict.nvals(), 9);
  // Candidate values of every slot: ordinary ones, each variable's missing ones, none.
  const real64 nan = std::nan("");
  const std::vector<real64> candidates = {5, -9, 2, 3, 15, 10, 20, -1, 0, -0.0, kSysmis, nan,
                                          text8("NA"), text8("ok")};
  const std::vector<std::vector<int32>> lists = {
      {1, 2, 3, 4},          {1, 2, 3, 4, 9}, {2, 3, 4},    {9},     {1},
      {1, 2, 3, 4, 5, 6, 7}, {4, 3, 2, 1},   {6, 7, 8, 9}, {5},     {7},
      {3, 4, 5},             {0, 2, 4},      {9, 10, 11},  {8, 9},  {2, 2, 2}};
  uint64_t state = 20261229;
  for (int trial = 0; trial < 4000; ++trial) {
    real64 values[9];
    for (real64& v : values) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      v = candidates[(state >> 33) % candidates.size()];
    }
    for (const std::vector<int32>& list : lists) {
      for (flag include : {flag{0}, flag{1}}) {
        bool want = false;
        for (int32 index : list) {
          if (index < 1) continue;
          const real64 v = index <= 9 ? values[index - 1] : kSysmis;
          const host::Variable* var = file.dict.byindex(index);
          want = want || (var == nullptr ? (v == kSysmis || std::isnan(v))
                                         : host::ismissing(*var, v, include != 0));
        }
        const int32 n = static_cast<int32>(list.size());
        // Indices past the case read past its values: only the lists within it.
        if (list.back() > 9) continue;
        ASSERT_EQ(QLMISS(values, n, list.data(), include, W), want)
            << "trial " << trial << " list starting " << list[0] << " include " << int{include};
        if (n == 1) {
          EXPECT_EQ(QAMISS(values[list[0] - 1], list[0], include, W), want) << list[0];
        }
      }
    }
  }
}

// The same list tested case after case sees rules that changed since, and a list whose
// numbers were changed in place.
TEST_F(CasePass, AListTestedAgainSeesNewRulesAndNewContents) {
  int32 list[2] = {1, 2};
  real64 values[3] = {1, 15, -1};
  EXPECT_FALSE(QLMISS(values, 2, list, 0, W));
  host::Variable& x = host::active().dict.vars[1];   // X gains the range 10 thru 20
  x.hasrange = true;
  x.lo = 10;
  x.hi = 20;
  host::missing_rules_changed();
  EXPECT_TRUE(QLMISS(values, 2, list, 0, W));
  EXPECT_FALSE(QLMISS(values, 2, list, 1, W));      // user-missing included
  list[0] = 2;
  list[1] = 3;                                      // X and W: W's -1 is user-missing
  values[1] = 5;
  EXPECT_TRUE(QLMISS(values, 2, list, 0, W));
  list[0] = 1;
  list[1] = 2;
  EXPECT_FALSE(QLMISS(values, 2, list, 0, W));
  x.hasrange = false;
  host::missing_rules_changed();
  values[1] = 15;
  EXPECT_FALSE(QLMISS(values, 2, list, 0, W));
}

// The dictionary that is current judges: a saved file's own, where -9 is a number.
TEST_F(CasePass, MissingValuesAreThoseOfTheCurrentDictionary) {
  const int32 handle = host::dictionary_new();
  ASSERT_GT(handle, 1);
  host::Dictionary* saved = host::dictionary_of(handle);
  ASSERT_NE(saved, nullptr);
  saved->add(variable("G", 0));
  saved->add(variable("X", 0));
  saved->add(variable("W", 0));   // W without missing values in the saved file
  const int32 w[1] = {3};
  const real64 values[3] = {1, 2, -1};
  EXPECT_TRUE(QLMISS(values, 1, w, 0, W));   // the active file's W: -1 is user-missing
  CMNDIC.CURDIC = handle;
  EXPECT_FALSE(QLMISS(values, 1, w, 0, W));
  EXPECT_FALSE(QAMISS(-1, 3, 0, W));
  EXPECT_TRUE(QAMISS(kSysmis, 3, 0, W));
  CMNDIC.CURDIC = 1;
  EXPECT_TRUE(QAMISS(-1, 3, 0, W));
  host::dictionaries_end_call();
}

namespace {

// The fixture's file again, as a change leaves it for the next one.
void fixture_file() { three_variables({1, 10, 2, 1, 20, 3, 2, 30, -1}); }

// A dictionary of G, X and W as given, for a file that takes the fixture's place.
host::Dictionary rebuilt(const std::vector<host::Variable>& vars) {
  host::Dictionary dict;
  for (const host::Variable& v : vars) dict.add(v);
  return dict;
}

struct RuleChange {
  const char* what;
  void (*change)();
  int32 index;      // the slot tested, holding `value` among ordinary values
  real64 value;
  bool before, after;
};

const RuleChange kRuleChanges[] = {
    // W's missing values given to X by DICPUT, in place.
    {"missing values changed in place", [] {
       DICGET(3, nullptr);
       std::memcpy(CMADIC.VARNAM, "X       ", 8);
       CMNDIC.DIC44 = 1;
       DICPUT(2, 0, nullptr);
     }, 2, -1, false, true},
    // The same number of variables and slots, so the new dictionary may sit where the old did.
    {"the active file replaced", [] {
       host::ActiveFile next;
       next.defined = true;
       host::Variable x = variable("X", 0);
       x.hasrange = true;
       x.lo = -INFINITY;   // LO THRU 0
       x.hi = 0;
       next.dict = rebuilt({variable("G", 0), x, variable("W", 0)});
       next.data = {1, 10, 2, 1, 20, 3, 2, 30, -1};
       next.ncases = 3;
       host::active() = std::move(next);
     }, 2, -5, false, true},
    // G becomes a short string: its bits are text, and a text has no system-missing value.
    {"a variable's type changed", [] {
       host::Variable w = host::active().dict.vars[2];
       host::active().dict = rebuilt({variable("G", 8), variable("X", 0), w});
     }, 1, kSysmis, true, false},
    // W moves to the front: slot 1 now holds W's -1, slot 3 X's.
    {"a variable's place changed", [] {
       host::Variable w = host::active().dict.vars[2];
       host::active().dict = rebuilt({w, variable("G", 0), variable("X", 0)});
     }, 1, -1, false, true},
    {"a variable moved away from its slot", [] {
       host::Variable w = host::active().dict.vars[2];
       host::active().dict = rebuilt({w, variable("G", 0), variable("X", 0)});
     }, 3, -1, true, false},
    // P (7 is missing) joined to the active file: slot 4 had no variable, only no value.
    {"a variable joined", [] {
       const int32 handle = host::dictionary_new();
       host::Variable p = variable("P", 0);
       p.nmiss = 1;
       p.miss[0] = 7;
       host::dictionary_of(handle)->add(p);
       DICRDC(nullptr, handle);
     }, 4, 7, false, true},
    {"the active file's dictionary emptied", [] { host::active().dict.clear(); }, 3, -1, true,
     false},
    // A range 100 THRU HI given to X in place, as the MISSING VALUES command does.
    {"a range given in place", [] {
       host::Variable& x = host::active().dict.vars[1];
       x.hasrange = true;
       x.lo = 100;
       x.hi = INFINITY;
       host::missing_rules_changed();
     }, 2, 1e300, false, true},
};

}  // namespace

// A change to the dictionary between two cases of a pass is seen by the very next test, by
// QAMISS and QLMISS alike, listwise over a run and over a list in another order, and the
// passes after it keep seeing it.
TEST_F(CasePass, MissingRulesFollowEveryDictionaryChangeInARunOfPasses) {
  for (const RuleChange& c : kRuleChanges) {
    SCOPED_TRACE(c.what);
    fixture_file();
    host::active().weight = -1;
    real64 values[8];
    std::fill(std::begin(values), std::end(values), 1234.5);   // missing under no rule here
    values[c.index - 1] = c.value;
    int32 run[8], backwards[8];
    for (int32 k = 0; k < c.index; ++k) {
      run[k] = k + 1;
      backwards[k] = c.index - k;
    }
    auto expect = [&](bool want, const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(QAMISS(c.value, c.index, 0, W), want);
      // With user-missing values counted as values only no value in a number stays out.
      const bool included = want && c.value == kSysmis;
      EXPECT_EQ(QAMISS(c.value, c.index, 1, W), included);
      EXPECT_EQ(QLMISS(values, c.index, run, 1, W), included);
      EXPECT_EQ(QLMISS(values, 1, &c.index, 0, W), want);
      EXPECT_EQ(QLMISS(values, c.index, run, 0, W), want);
      EXPECT_EQ(QLMISS(values, c.index, backwards, 0, W), want);
    };
    OBINIT(W);
    for (int pass = 1; pass <= 3; ++pass) {
      OBPINI(W);
      OBSERV(W);
      ASSERT_EQ(CMNGLB.EODATA, 0);
      expect(pass == 3 ? c.after : c.before, "at the start of the pass");
      if (pass == 1) {
        OBPEND(W);
        continue;
      }
      if (pass == 2) {
        c.change();
        ASSERT_EQ(CMNGLB.ERRFLG, 0);
        expect(c.after, "right after the change");
      }
      while (CMNGLB.EODATA == 0) OBSERV(W);   // the pass goes on over what the file is now
      OBPEND(W);
      expect(c.after, "after the pass");
    }
    host::pass_end_call();
    host::dictionaries_end_call();
  }
}

// Every run of numeric slots, two and four values at a time and the values left over, with
// rules of every shape: LO THRU and THRU HI ranges, three discrete values beside a range, a
// range given the wrong way round; judged against each variable's rule one value at a time.
TEST_F(CasePass, RunsOfEveryLengthAgreeWithEachVariablesRule) {
  host::ActiveFile& file = host::active();
  file.dict.clear();
  const real64 inf = INFINITY;
  struct Shape {
    int32 nmiss;
    real64 miss[3];
    bool range;
    real64 lo, hi;
  };
  const Shape shapes[] = {
      {0, {}, false, 0, 0},          {1, {-9}, false, 0, 0},     {3, {1, 2, 3}, false, 0, 0},
      {0, {}, true, 10, 20},         {3, {-9, -8, 0}, true, 5, 7}, {0, {}, true, -inf, 0},
      {1, {-9}, true, 100, inf},     {1, {0}, false, 0, 0},      {0, {}, true, 20, 10},
      {2, {8, 9}, false, 0, 0},      {0, {}, true, 5, 5},        {0, {}, false, 0, 0},
  };
  for (const Shape& s : shapes) {
    host::Variable v = variable("V", 0);
    v.name[1] = static_cast<char>('A' + file.dict.vars.size());
    v.nmiss = s.nmiss;
    std::copy(s.miss, s.miss + 3, v.miss);
    v.hasrange = s.range;
    v.lo = s.lo;
    v.hi = s.hi;
    file.dict.add(v);
  }
  const int32 nv = file.dict.nvals();
  const std::vector<real64> candidates = {4,    -9, -8,  0,    -0.0, 1,   3,    5,   7,
                                          10,   15, 20,  -5,   100,  1e9, 8,    9,   6,
                                          -inf, inf, kSysmis, std::nan("")};
  uint64_t state = 20261229;
  int32 list[12];
  for (int narrow = 0; narrow < 2; ++narrow) {
    host::missing_tests_narrow(narrow != 0);
    for (int trial = 0; trial < 300; ++trial) {
      real64 values[12];
      for (real64& v : values) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Mostly ordinary values, so that a run is often wholly present.
        v = (state >> 60) < 12 ? 4.0 : candidates[(state >> 33) % candidates.size()];
      }
      for (int32 first = 1; first <= nv; ++first) {
        for (int32 n = 1; first + n - 1 <= nv; ++n) {
          for (int32 k = 0; k < n; ++k) list[k] = first + k;
          for (flag include : {flag{0}, flag{1}}) {
            bool want = false;
            for (int32 k = 0; k < n; ++k)
              want = want || host::ismissing(file.dict.vars[first + k - 1], values[first + k - 1],
                                             include != 0);
            ASSERT_EQ(QLMISS(values, n, list, include, W), want)
                << "narrow " << narrow << " trial " << trial << " run " << first << " of " << n
                << " include " << int{include};
          }
        }
      }
    }
  }
  host::missing_tests_narrow(false);
}
