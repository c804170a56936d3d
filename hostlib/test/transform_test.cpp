// The transformation routines the procedures call: the hooks around a matrix-language run
// (TRCHKE, TRFINL, TRRDIC, TRENDP, TRFLSV) and OBEXEC on a model program.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/koractl.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/tokens/lexer.h"
#include "hostlib/listing/listing.h"
#include "hostlib/messages/messages.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/cases/transform.h"

namespace {

constexpr real64 kSysmis = -DBL_MAX;

std::vector<host::Token> tokens(const std::string& text) {
  std::string error;
  std::vector<host::Token> t = host::tokenize(text, 1, error);
  EXPECT_TRUE(error.empty()) << error;
  return t;
}

class Transform : public ::testing::Test {
 public:
  std::FILE* listing = nullptr;

  void SetUp() override {
    listing = std::tmpfile();
    host::listing_open(listing);
    ASSERT_TRUE(host::work_init(int64_t{1} << 20));
    host::work_call_begin();
    CMNGLB.SYSMVL = kSysmis;
    CMNGLB.ERRFLG = 0;
    host::ActiveFile& file = host::active();
    file.reset();
    file.defined = true;
    host::Variable x;
    host::name8("X", x.name);
    file.dict.add(x);
    file.data = {1, 2, 3};
    file.ncases = 3;
    host::transform_new_file();
  }
  void TearDown() override {
    host::transform_new_file();
    host::pass_end_call();
    EXPECT_EQ(host::work_call_end(), 0);
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
  }
};

TEST_F(Transform, MatrixHooksRunThePendingTransformationsOnce) {
  ASSERT_TRUE(host::transform_compute(tokens("COMPUTE Z = X * 2 + 1"), false));
  ASSERT_TRUE(host::transform_compute(tokens("IF (Z > 4) Z = -Z"), true));
  EXPECT_EQ(CMNSYS.TRPEND, 1);
  int32 code = -1;
  TRCHKE(nullptr, code);
  EXPECT_EQ(code, 0);
  TRFINL(nullptr);
  TRRDIC(nullptr);
  EXPECT_EQ(CMNDIC.NVALS, 2);
  EXPECT_EQ(CMNSYS.NACTVR, 2);
  EXPECT_EQ(host::active().data, (std::vector<real64>{1, 3, 2, -5, 3, -7}));
  TRENDP(nullptr, 0);
  EXPECT_EQ(CMNSYS.TRPEND, 0);
  TRFINL(nullptr);   // nothing left to run: the values stay
  EXPECT_EQ(host::active().data, (std::vector<real64>{1, 3, 2, -5, 3, -7}));
}

TEST_F(Transform, NewActiveFileDropsThePendingTransformations) {
  ASSERT_TRUE(host::transform_compute(tokens("COMPUTE X = 0"), false));
  TRFLSV(nullptr);
  EXPECT_EQ(CMNSYS.TRPEND, 0);
  TRFINL(nullptr);
  EXPECT_EQ(host::active().data, (std::vector<real64>{1, 2, 3}));
}

// The model's slots follow the file's variables: parameters, then the model's own variables.
TEST_F(Transform, ObexecRunsEachProgramOnTheCurrentCase) {
  ASSERT_TRUE(host::transform_model_program(tokens("MODEL PROGRAM A=2 B=-0.5")));
  ASSERT_TRUE(host::transform_compute(tokens("COMPUTE PRED = A * EXP(B * X)"), false));
  ASSERT_TRUE(host::transform_derivatives(tokens("DERIVATIVES")));
  ASSERT_TRUE(host::transform_compute(tokens("COMPUTE D.A = EXP(B * X)"), false));
  host::transform_block_end();
  host::model_call_begin();
  EXPECT_EQ(CMNMDL.PARFST, 2);
  EXPECT_EQ(CMNMDL.PARLST, 3);
  EXPECT_EQ(CMNMDL.DERPRG, 1);
  EXPECT_EQ(CMNMDL.CONPRG, 0);
  EXPECT_EQ(CMNOBV.MDLPRG, 1);
  EXPECT_EQ(CMNSYS.NACTVR, 1);
  ASSERT_EQ(CMNSYS.MDVCNT, 3);   // X, A, B: what the programs read
  const int32* list = reinterpret_cast<int32*>(host::work_base()) + (CMNSYS.MDVLOC - 1);
  EXPECT_EQ(std::vector<int32>(list, list + 3), (std::vector<int32>{2, 3, 1}));
  ASSERT_EQ(host::active().dict.nvals(), 5);   // X A B PRED D.A

  real64 values[5] = {3, kSysmis, kSysmis, kSysmis, kSysmis};
  const int32 loc = host::host_block(5 * 8);
  real64* buffer = host::work_base() + (loc - 1);
  std::copy(values, values + 5, buffer);
  CMNGLB.CASEIX = loc;
  OBEXEC(nullptr, nullptr, nullptr, 9);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], -0.5);
  OBEXEC(nullptr, nullptr, nullptr, 10);
  EXPECT_DOUBLE_EQ(buffer[3], 2 * std::exp(-1.5));
  EXPECT_EQ(buffer[4], kSysmis);
  OBEXEC(nullptr, nullptr, nullptr, 11);
  EXPECT_DOUBLE_EQ(buffer[4], std::exp(-1.5));
  OBEXEC(nullptr, nullptr, nullptr, 8);   // no constraint functions: nothing changes
  host::host_release(loc);
  CMNGLB.CASEIX = 0;

  host::model_call_end();
  EXPECT_EQ(host::active().dict.nvals(), 1);
  EXPECT_EQ(host::active().data, (std::vector<real64>{1, 2, 3}));
  EXPECT_EQ(CMNMDL.PARLST, 0);
}

// The model program run over a block of cases (OBEXBK, OBEXBD) gives, case for case and
// bit for bit, what OBEXEC gives: with values missing, overflowing, undefined, intermediate
// variables, a supplied variable left unread, and each parameter changed in turn. A conditional, or an assignment to a
// variable whose values the block supplies, leaves the program to OBEXEC.
TEST_F(Transform, BlockRunsAgreeWithCaseByCase) {
  struct Case {
    std::vector<const char*> statements;
    bool blocks;
  };
  const Case cases[] = {
      {{"COMPUTE PRED = A * EXP(B * X)"}, true},
      {{"COMPUTE T = A * X", "COMPUTE PRED = T ** B + LN(X) - SQRT(X - 2) / (X - 1)"}, true},
      {{"COMPUTE PRED = (X > 1) + (X <= 2) * A - ABS(B) + MOD(X, 2) + (X > 2 AND A > 0)"}, true},
      {{"COMPUTE PRED = EXP(X * 1000) * A + X ** 0 + 1 ** B"}, true},
      {{"COMPUTE PRED = MISSING(X) + SYSMIS(X) * A + ARTAN(B * X) - TRUNC(X / 3) + RND(B)"}, true},
      {{"COMPUTE U = B", "COMPUTE PRED = U * X + A / X"}, true},
      {{"COMPUTE PRED = A * B - 1"}, true},   // the block's X is not read
      {{"IF (X > 1) PRED = A"}, false},
      {{"COMPUTE X = X * 2", "COMPUTE PRED = A * X"}, false},
      {{"COMPUTE PRED = A * X * ('a' EQ 'a')"}, false},
  };
  const real64 xs[] = {0, 1, 2, 3, kSysmis, 2.5, -1, 700};
  const int32 count = static_cast<int32>(std::size(xs));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.statements.back());
    host::transform_new_file();
    ASSERT_TRUE(host::transform_model_program(tokens("MODEL PROGRAM A=2 B=-0.5")));
    for (const char* statement : k.statements)
      ASSERT_TRUE(host::transform_compute(tokens(statement), std::strncmp(statement, "IF", 2) == 0));
    host::transform_block_end();
    host::model_call_begin();
    const int32 nvals = host::active().dict.nvals();
    int32 pred = 0;
    for (int32 v = 1; v <= nvals; ++v)
      if (std::strncmp(host::active().dict.vars[v - 1].name, "PRED    ", 8) == 0) pred = v;
    ASSERT_GT(pred, 0);
    const int32 loc = host::host_block(nvals * 8);
    real64* cs = host::work_base() + (loc - 1);
    std::fill_n(cs, nvals, kSysmis);
    CMNGLB.CASEIX = loc;
    OBEXEC(nullptr, nullptr, nullptr, 9);   // the parameters' initial values
    // Records of two reals, X second; the block runs leave the case vector as it is.
    std::vector<real64> data;
    for (real64 x : xs) data.insert(data.end(), {-7.0, x});
    const int32 vars[] = {1}, offsets[] = {1};
    const int32 nvary = 2;
    const real64 varied[nvary] = {2.5, -0.25};
    std::vector<real64> out(static_cast<size_t>(nvary + 1) * count, 0.0);
    flag ok = 0;
    const int32 one = 1, two = 2, code = 10, first = CMNMDL.PARFST;
    std::vector<real64> before(cs, cs + nvals);
    OBEXBD(code, count, one, vars, offsets, data.data(), two, pred, nvary, first, varied,
           out.data(), ok);
    EXPECT_EQ(ok, k.blocks ? 1 : 0);
    EXPECT_EQ(std::vector<real64>(cs, cs + nvals), before);
    if (ok) {
      std::vector<real64> single(count, 0.0);
      OBEXBK(code, count, one, vars, offsets, data.data(), two, pred, single.data(), ok);
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(single, std::vector<real64>(out.begin(), out.begin() + count));
      for (int32 run = 0; run <= nvary; ++run)
        for (int32 c = 0; c < count; ++c) {
          std::vector<real64> one_case = before;
          one_case[0] = xs[c];
          if (run > 0) one_case[first - 1 + run - 1] = varied[run - 1];
          std::copy(one_case.begin(), one_case.end(), cs);
          OBEXEC(nullptr, nullptr, nullptr, code);
          const real64 got = out[static_cast<size_t>(run) * count + c];
          EXPECT_TRUE(got == cs[pred - 1]) << "run " << run << " x " << xs[c] << ": " << got
                                           << " against " << cs[pred - 1];
        }
    }
    host::host_release(loc);
    CMNGLB.CASEIX = 0;
    host::model_call_end();
  }
}

}  // namespace

namespace {

// Every number the transformation commands and NLR/CNLR raise has its text in the table
// (16621 minus a negative status reaches 16622 to 16625).
TEST(MessageTable, TransformationAndNonlinearNumbersHaveTexts) {
  const int32 numbers[] = {
      4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 4012, 4013, 4016,
      4017, 4018, 4019, 16601, 16602, 16604, 16606, 16607, 16608, 16609, 16610, 16611, 16612,
      16613, 16614, 16615, 16619, 16620, 16621, 16622, 16623, 16624, 16625, 16627, 16629,
      16630, 16631, 16634, 16635, 16636, 16637, 16641, 16642, 16643, 16644, 16645, 16647,
      16648, 16649, 16650, 16651, 16652, 16653, 16654, 16655, 16656, 16657, 16658, 16659,
      16660, 16661, 16662, 16663, 16664, 16665, 16666, 16670, 16671, 16672, 16673, 16674,
      16675, 16676, 16678, 16679, 16680, 16681, 16682, 16683, 16684, 16685, 16686, 16692,
      16693, 16696, 16697, 16698, 16699};
  for (int32 n : numbers) EXPECT_NE(host::message_text(n), nullptr) << n;
}

}  // namespace

namespace {

// The value of variable `name` in every case of the active file.
std::vector<real64> column(const char* name) {
  const host::ActiveFile& file = host::active();
  const int32 at = file.dict.find(name);
  EXPECT_GE(at, 0) << name;
  std::vector<real64> values;
  if (at < 0) return values;
  const auto nvals = static_cast<size_t>(file.dict.nvals());
  EXPECT_EQ(file.data.size(), static_cast<size_t>(file.ncases) * nvals);
  for (int64_t c = 0; c < file.ncases; ++c)
    values.push_back(file.data[static_cast<size_t>(c) * nvals + file.dict.vars[at].slot]);
  return values;
}

}  // namespace

// 300 new variables, each by its own COMPUTE or IF, with X itself recomputed halfway: every
// variable holds its formula's value, X no new column.
TEST_F(Transform, ManyNewVariablesHoldTheirFormulas) {
  constexpr int32 kNew = 300;
  for (int32 k = 1; k <= kNew; ++k) {
    const std::string v = std::string("V").append(std::to_string(k));
    const std::string statement = k % 2 == 1
        ? std::string("COMPUTE ").append(v).append(" = X * ").append(std::to_string(k)).append(" - 1")
        : std::string("IF (X > 1) ").append(v).append(" = X + ").append(std::to_string(k));
    ASSERT_TRUE(host::transform_compute(tokens(statement), k % 2 == 0)) << statement;
    if (k == kNew / 2) {
      ASSERT_TRUE(host::transform_compute(tokens("COMPUTE X = X * 10"), false));
    }
  }
  TRFINL(nullptr);
  ASSERT_EQ(host::active().dict.nvals(), kNew + 1);
  EXPECT_EQ(column("X"), (std::vector<real64>{10, 20, 30}));
  for (int32 k = 1; k <= kNew; ++k) {
    const std::string v = std::string("V").append(std::to_string(k));
    std::vector<real64> want;
    for (real64 x : {1.0, 2.0, 3.0}) {
      if (k > kNew / 2) x *= 10;
      want.push_back(k % 2 == 1 ? x * k - 1 : x > 1 ? x + k : kSysmis);
    }
    EXPECT_EQ(column(v.c_str()), want) << v;
  }
}

// Variables a procedure adds while new COMPUTE variables wait for their values take the
// places after them, and each keeps its own values: system-missing, blanks, the formula's.
TEST_F(Transform, VariablesAddedWhileComputeIsPending) {
  ASSERT_TRUE(host::transform_compute(tokens("COMPUTE A = X + 1"), false));
  EXPECT_FALSE(host::transform_compute(tokens("COMPUTE B = X +"), false));
  CMNGLB.ERRFLG = 0;
  CMNDIC.CURDIC = 1;
  const int32 none = 0, append = 0;
  DICGET(none, nullptr);
  std::memcpy(CMADIC.VARNAM, "S       ", 8);
  CMNDIC.VARTYP = 8;
  DICPUT(append, none, nullptr);
  DICGET(none, nullptr);
  std::memcpy(CMADIC.VARNAM, "N       ", 8);
  CMNDIC.VARTYP = 0;
  DICPUT(append, none, nullptr);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  TRFINL(nullptr);
  const host::Dictionary& dict = host::active().dict;
  EXPECT_LT(dict.find("A"), dict.find("S"));
  EXPECT_LT(dict.find("S"), dict.find("N"));
  EXPECT_EQ(column("X"), (std::vector<real64>{1, 2, 3}));
  EXPECT_EQ(column("A"), (std::vector<real64>{2, 3, 4}));
  EXPECT_EQ(column("N"), (std::vector<real64>(3, kSysmis)));
  real64 blanks;
  std::memset(&blanks, ' ', sizeof blanks);
  for (real64 s : column("S")) EXPECT_EQ(std::memcmp(&s, &blanks, 8), 0);
  if (dict.find("B") >= 0) {
    EXPECT_EQ(column("B"), (std::vector<real64>(3, kSysmis)));
  }
}
