// COMPUTE and IF on the active file, and the model-program commands' errors.
#include <sstream>
#include "harness.h"

namespace cmdtest {
namespace {

// The data every test starts from: Y = 9 is user-missing.
const char* kData =
    "DATA LIST FREE / X Y.\n"
    "BEGIN DATA\n"
    "1 2\n2 0\n3 -1\n4 9\n"
    "END DATA.\n"
    "MISSING VALUES Y (9).\n";

// The fields of the `count` listed cases under the heading line that holds `heading`.
std::vector<std::vector<std::string>> cases(const Result& r, const std::string& heading,
                                            int count) {
  std::vector<std::vector<std::string>> out;
  const int at = r.find(heading);
  for (int i = at + 1; at >= 0 && i < static_cast<int>(r.lines.size()) && count > 0; ++i) {
    if (r.lines[i].empty()) continue;
    std::istringstream in(r.lines[i]);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    out.push_back(fields);
    --count;
  }
  return out;
}

// One column per behaviour; the values were worked out by hand ("." is system-missing).
struct Column {
  const char* command;
  const char* values[4];
};
const Column kColumns[] = {
    {"COMPUTE A = (X + 1) * 3 - X / 2.", {"5.50", "8.00", "10.50", "13.00"}},
    {"COMPUTE B = -X**2 + ABS(Y).", {"1.00", "-4.00", "-8.00", "."}},           // user-missing Y
    {"COMPUTE C = RND(X*1.5) + TRUNC(-X*1.5).", {"1.00", "0.00", "1.00", "0.00"}},
    {"COMPUTE D = LG10(X*25).", {"1.40", "1.70", "1.88", "2.00"}},
    {"COMPUTE E = Y EQ 0 OR X > 3.", {"0.00", "1.00", "0.00", "1.00"}},          // true OR missing
    {"COMPUTE F = Y > 0 AND X < 2.", {"1.00", "0.00", "0.00", "0.00"}},          // missing AND false
    {"COMPUTE G = NOT (Y > 0).", {"0.00", "1.00", "1.00", "."}},
    {"COMPUTE H = 1 / Y.", {"0.50", ".", "-1.00", "."}},                        // division by 0
    {"COMPUTE I = SQRT(Y) + LN(Y) - LN(Y).", {"1.41", ".", ".", "."}},          // log of 0, root of -1
    {"COMPUTE J = EXP(X * 400) - EXP(X * 400) + MOD(X + 5, 3).", {"0.00", ".", ".", "."}},  // overflow
    {"COMPUTE K = MISSING(Y) * 10 + SYSMIS(Y) + SYSMIS(LN(Y)).", {"0.00", "1.00", "1.00", "11.00"}},
    {"COMPUTE L = X -1 + 2**-1 + ARTAN(1)*4 - ARSIN(1)*2.", {"0.50", "1.50", "2.50", "3.50"}},
    {"COMPUTE M = SIN(0) + COS(0) + ARSIN(X).", {"2.57", ".", ".", "."}},
    // x**0 and 1**x are 1 only when x has a value
    {"COMPUTE N = Y**0 + 1**Y.", {"2.00", "2.00", "2.00", "."}},
    {"COMPUTE O = MOD(-7, X) + (X - 1)**0.5.", {"0.00", "0.00", "0.41", "-1.27"}},   // the sign of -7
};

TEST(Compute, ExpressionsFunctionsAndMissingValues) {
  for (const Column& c : kColumns) {
    Workspace w;
    Result r = w.run(std::string(kData) + c.command + "\nLIST.\n");
    ASSERT_TRUE(Clean(r)) << c.command;
    EXPECT_EQ(r.status, 0) << r.listing;
    const auto rows = cases(r, "       X        Y", 4);
    ASSERT_EQ(rows.size(), 4u) << r.listing;
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(rows[k].size(), 3u) << r.listing;
      EXPECT_EQ(rows[k][2], c.values[k]) << c.command << " case " << k + 1;
    }
  }
}

TEST(Compute, IfAssignsOnlyWhenTrueAndLaterCommandsSeeEarlierResults) {
  Workspace w;
  Result r = w.run(std::string(kData) +
                   "IF (Y > 0 OR X = 4) K = X * 10.\n"
                   "IF (X = 2) K = -1.\n"
                   "COMPUTE X = X + K.\n"          // an existing variable takes the new value
                   "COMPUTE T = X.\n"
                   "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const auto rows = cases(r, "       K        T", 4);
  ASSERT_EQ(rows.size(), 4u) << r.listing;
  const std::vector<std::vector<std::string>> want = {
      {"11.00", "2.00", "10.00", "11.00"},
      {"1.00", "0.00", "-1.00", "1.00"},
      {".", "-1.00", ".", "."},
      {"44.00", "9.00", "40.00", "44.00"},
  };
  EXPECT_EQ(rows, want);
}

TEST(Compute, PendingUntilTheNextPassAndDroppedWithTheFile) {
  Workspace w;
  // The variable exists for dictionary commands at once; a new file drops what is pending.
  Result r = w.run(std::string(kData) +
                   "COMPUTE Z = X * 2.\n"
                   "MISSING VALUES Z (4).\n"
                   "LIST.\n"
                   "COMPUTE Z = 0.\n"
                   "DATA LIST FREE / Q.\n"
                   "BEGIN DATA\n7\nEND DATA.\n"
                   "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const auto rows = cases(r, "       Z", 4);
  ASSERT_EQ(rows.size(), 4u) << r.listing;
  EXPECT_EQ(rows[1][2], "4.00");   // stored as computed; the missing value only marks it
  EXPECT_EQ(rows[3][2], "8.00");
  const auto after = cases(r, "       Q", 1);
  ASSERT_EQ(after.size(), 1u) << r.listing;
  EXPECT_EQ(after[0], std::vector<std::string>{"7.00"});
}

// The COMPUTE commands after MODEL PROGRAM belong to the model up to the next command that
// passes over the cases, settings in between included; after it they change the file again.
TEST(Compute, ModelProgramBlockEndsAtTheNextPass) {
  Workspace w;
  Result r = w.run(std::string(kData) +
                   "MODEL PROGRAM A=1.\n"
                   "SET SEED 7.\n"
                   "COMPUTE PRED = A * X.\n"
                   "LIST.\n"
                   "COMPUTE Z = X + 1.\n"
                   "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_FALSE(r.has("PRED")) << r.listing;
  const auto rows = cases(r, "       X        Y        Z", 4);
  ASSERT_EQ(rows.size(), 4u) << r.listing;
  EXPECT_EQ(rows[3][2], "5.00");
}

struct Bad {
  const char* command;
  int message;
  const char* where;   // the place the message names
};
const Bad kBad[] = {
    {"COMPUTE = X.", 4001, "column 9"},
    {"COMPUTE Z X.", 4001, "column 11"},
    {"COMPUTE Z = X + .", 4002, "the end of the command"},
    {"COMPUTE Z = X * * 2.", 4002, "column 17"},
    {"COMPUTE Z = (X + 1.", 4003, "column 19"},
    {"COMPUTE Z = FOO(X).", 4004, "\"FOO\" at line 6, column 13"},
    {"COMPUTE Z = NOSUCH + 1.", 4005, "\"NOSUCH\""},
    {"COMPUTE Z = S + 1.", 4006, "\"S\""},
    {"COMPUTE S = 1.", 4006, "\"S\""},
    {"COMPUTE Z = 'text'.", 4006, "column 13"},
    {"COMPUTE Z = MOD(X).", 4007, "MOD takes 2 arguments"},
    {"COMPUTE Z = ABS(X, 1).", 4007, "ABS takes 1 argument"},
    {"COMPUTE Z = X Y.", 4008, "\"Y\" at line 6, column 15"},
    {"IF X > 1 Z = 2.", 4009, "column 4"},
    {"IF (X > 1 Z = 2.", 4003, "\"Z\""},
    {"COMPUTE VERYLONGNAME = 1.", 4017, "column 9"},
    {"MODEL PROGRAM.", 4010, ""},
    {"MODEL PROGRAM A=1 A=2.", 4011, "column 19"},
    {"MODEL PROGRAM X=1.", 4011, "column 15"},
    {"MODEL PROGRAM A 1.", 4012, "column 17"},
    {"MODEL PROGRAM A=B.", 4012, "column 17"},
    {"MODEL PROGRAM 3=1.", 4010, "column 15"},
    {"DERIVATIVES.", 4013, ""},
    {"CONSTRAINED FUNCTIONS.", 4013, ""},
    {"MODEL PROGRAM A=1.\nCOMPUTE A = 2.", 4019, "\"A\""},
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * NOSUCH.", 4005, "\"NOSUCH\""},
    {"MODEL PROGRAM A=1.\nDERIVATIVES EXTRA.", 5, "\"EXTRA\""},
};

TEST(Compute, ErrorsNameTheirLineAndColumn) {
  for (const Bad& b : kBad) {
    Workspace w;
    Result r = w.run("DATA LIST FREE / X Y (F8.2) S (A4).\nBEGIN DATA\n1 2 ab\nEND DATA.\n\n" +
                     std::string(b.command) + "\nLIST.\n");
    ASSERT_TRUE(Clean(r)) << b.command;
    EXPECT_EQ(r.status, 1) << b.command;
    EXPECT_EQ(r.messages(), std::vector<int>{b.message}) << b.command << "\n" << r.listing;
    EXPECT_TRUE(r.has(b.where)) << b.command << "\n" << r.listing;
    // The failed command created nothing.
    const int head = r.find(" S");
    ASSERT_GE(head, 0) << r.listing;
    std::istringstream in(r.lines[head]);
    std::vector<std::string> names;
    for (std::string f; in >> f;) names.push_back(f);
    EXPECT_EQ(names, (std::vector<std::string>{"X", "Y", "S"})) << b.command;
  }
}

TEST(Compute, DeepNestingIsRefusedNotOverflowed) {
  Workspace w;
  Result r = w.run(std::string(kData) + "COMPUTE Z = " + std::string(300, '(') + "X" +
                   std::string(300, ')') + ".\nCOMPUTE V = " + std::string(300, '-') + "X.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.messages(), (std::vector<int>{4018, 4018})) << r.listing;
}

}  // namespace
}  // namespace cmdtest
