// One mistake gets one message, and the message names the place and the thing that is wrong.
#include "harness.h"

namespace cmdtest {
namespace {

const char* kData =
    "DATA LIST FREE / Y X N (F8.2) G (A4).\n"
    "BEGIN DATA\n"
    "1 2 10 a\n2 4 10 b\n3 7 10 a\n4 8 10 b\n"
    "END DATA.\n";

struct Mistake {
  const char* commands;            // after the data; the first is on line 8
  std::vector<int> messages;       // all the run's messages, in order
  std::vector<const char*> texts;  // what the listing must say
  bool check = false;              // run with --check
};
const Mistake kMistakes[] = {
    // the string factor is named, at its own place in the list
    {"MANOVA Y BY G(1,2)\n  /DESIGN.", {705}, {"variable G\n  in MANOVA at line 8, column 13, near \"G\""}},
    {"MANOVA Y X BY N(1,2) G(1,2) WITH X\n  /DESIGN.", {705}, {"line 8, column 22, near \"G\""}},
    // a model program with a refused command does not run as if it were complete
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * NOSUCH.\nNLR Y.", {4005, 4020},
     {"The model program has errors", "1 of its commands was refused\n  in NLR at line 10"}},
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * NOSUCH.\nCOMPUTE PRED = A * X.\nCNLR Y.", {4005, 4020},
     {"1 of its commands was refused\n  in CNLR at line 11"}},
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * NOSUCH.\nNLR Y.", {4005, 4020}, {"1 of its commands"}, true},
    // a criteria keyword with its value written without parentheses
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * X.\nNLR Y /CRITERIA ITERS 5.", {16615}, {"near \"ITERS\""}},
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * X.\nNLR Y /CRITERIA ITER 50.", {16614}, {"near \"ITER\""}},
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * X.\nNLR Y /CRITERIA ITER 50 PCON(1E-6).", {16614}, {"near \"ITER\""}},
    {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A * X.\nNLR Y /SAVE PRED 5.", {16635}, {"takes no value"}},
    // the unknown variable is named, wherever it stands
    {"PROBIT NOSUCH OF N WITH X.", {701}, {"dictionary: NOSUCH\n  in PROBIT at line 8, column 8"}, true},
    {"PROBIT NOSUCH OF N WITH X.", {701}, {"dictionary: NOSUCH"}},
    {"PROBIT Y OF N WITH NOSUCH.", {701}, {"dictionary: NOSUCH"}, true},
    // an operand that goes on with an operator, a name that is neither a function nor a matrix
    {"MATRIX.\nCOMPUTE X = {1, 2; 3, 4}.\nPRINT X /TITLE='x'.\nPRINT CSUM(X)/NROW(X).\nEND MATRIX.", {12302},
     {"near \"NROW\"", "must be in parentheses, as in PRINT (A / B)"}},
    {"MATRIX.\nCOMPUTE X = {1, 2; 3, 4}.\nSAVE X*2 /OUTFILE=*.\nEND MATRIX.", {12302},
     {"near \"*\"", "must be in parentheses"}},
    {"MATRIX.\nCOMPUTE X = {1, 2; 3, 4}.\nPRINT X /FORMAT=F8.2 /BOGUS.\nEND MATRIX.", {12302}, {}},
    {"MATRIX.\nCOMPUTE X = {1, 2; 3, 4}.\nCOMPUTE Y = INVERSE(X).\nEND MATRIX.", {12349},
     {"Matrix - 'INVERSE ' is undefined, and no function has that name"}},
};

TEST(MessagePlaces, OneMessageForOneMistakeNamingItsPlace) {
  for (const Mistake& m : kMistakes) {
    Workspace w;
    Result r = w.run(std::string(kData) + m.commands + "\n",
                     m.check ? std::vector<std::string>{"--check"} : std::vector<std::string>{});
    ASSERT_TRUE(Clean(r)) << m.commands;
    EXPECT_EQ(r.status, 1) << m.commands;
    EXPECT_EQ(r.messages(), m.messages) << m.commands << "\n" << r.listing;
    for (const char* text : m.texts)
      EXPECT_NE(r.listing.find(text), std::string::npos) << m.commands << ": " << text << "\n" << r.listing;
    EXPECT_EQ(r.listing.find("must be in parentheses") != std::string::npos,
              std::string(m.commands).find("NROW") != std::string::npos ||
                  std::string(m.commands).find("X*2") != std::string::npos)
        << m.commands;
  }
}

// A warning inside a MATRIX program is headed as a warning, an error as an error.
TEST(MessagePlaces, MatrixWarningsAreHeadedAsWarnings) {
  Workspace w;
  w.write("values.txt", "1 2\nx 4\n");
  Result r = w.run("MATRIX.\nREAD A /FILE='" + w.path("values.txt") +
                   "' /FIELD=1 TO 8 /SIZE={2, 2}.\nPRINT A.\nCOMPUTE B = A(3, 1).\nEND MATRIX.\n");
  ASSERT_TRUE(Clean(r));
  const int warning = r.find("Warning 12599");
  ASSERT_GE(warning, 1) << r.listing;
  EXPECT_EQ(r.lines[warning - 1], ">Warning encountered in source line #     2") << r.listing;
  const int error = r.find("Error 12", warning);
  ASSERT_GE(error, 1) << r.listing;
  EXPECT_EQ(r.lines[error - 1].rfind(">Error encountered in source line #", 0), 0u) << r.listing;
}

}  // namespace
}  // namespace cmdtest
