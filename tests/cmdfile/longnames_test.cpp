// Names longer than 8 characters: a column's original name finds the variable made from it
// in every command that reads a variable name; any other long name is refused by number.
#include <string>
#include <vector>
#include "harness.h"

namespace cmdtest {
namespace {

// response.t1 and response.t2 share their first 8 characters: RESPONSE and RESPONS1.
const char* kColumns =
    "grp,dose.level,response.t1,response.t2,n.total\n"
    "1,1,2,10,20\n1,2,5,13,20\n1,3,9,12,20\n2,1,3,15,20\n2,2,4,11,20\n2,3,8,17,20\n";

std::string get(const Workspace& w) { return "GET FILE='" + w.path("roads.csv") + "'.\n"; }

// The listing from the first line holding `from` on, without the page headings.
std::string section(const Result& r, const std::string& from) {
  std::string out;
  for (int k = r.find(from); k >= 0 && k < static_cast<int>(r.lines.size()); ++k)
    if (r.lines[k].find("Page ") == std::string::npos) out += r.lines[k] + "\n";
  return out;
}

TEST(LongNames, EveryProcedureAnalysesTheColumnNamed) {
  Workspace w;
  w.write("roads.csv", kColumns);
  struct Road {
    const char* with_long;     // the command with the columns' own names
    const char* with_made;     // the same with the names made from them
    const char* from;          // where its results begin
  };
  const std::vector<Road> roads = {
      {"MANOVA response.t2 BY grp(1,2).", "MANOVA RESPONS1 BY GRP(1,2).", "Tests of Significance"},
      {"SURVIVAL TABLES=response.t2 /INTERVALS=THRU 20 BY 5 /STATUS=grp(1).",
       "SURVIVAL TABLES=RESPONS1 /INTERVALS=THRU 20 BY 5 /STATUS=GRP(1).", "Life Table"},
      {"PROBIT response.t2 OF n.total WITH dose.level /PRINT=NONE.",
       "PROBIT RESPONS1 OF N.TOTAL WITH DOSE.LEV /PRINT=NONE.", "Parameter Estimates"},
      {"MODEL PROGRAM a=1 b=0.1.\nCOMPUTE pred = a + b*response.t1.\nNLR response.t2.",
       "MODEL PROGRAM a=1 b=0.1.\nCOMPUTE pred = a + b*RESPONSE.\nNLR RESPONS1.", "Iteration"},
      {"MATRIX.\nGET x /VARIABLES=response.t2 dose.level /FILE=*.\nPRINT x.\nEND MATRIX.",
       "MATRIX.\nGET x /VARIABLES=RESPONS1 DOSE.LEV /FILE=*.\nPRINT x.\nEND MATRIX.", "X"},
      {"IF (response.t2 > 12) hi = response.t2 - response.t1.\nLIST VARIABLES=response.t2 hi.",
       "IF (RESPONS1 > 12) hi = RESPONS1 - RESPONSE.\nLIST VARIABLES=RESPONS1 hi.", "RESPONS1"},
  };
  for (const Road& road : roads) {
    const Result a = w.run(get(w) + "SET CHARTS=OFF.\n" + road.with_long + "\n");
    const Result b = w.run(get(w) + "SET CHARTS=OFF.\n" + road.with_made + "\n");
    ASSERT_TRUE(Clean(a));
    EXPECT_EQ(a.status, 0) << a.listing;
    for (int m : a.messages())   // no name refused, none cut to its first 8 characters
      EXPECT_TRUE(m != 701 && m != 708 && m != 4005 && m != 4017 && m != 12309) << a.listing;
    EXPECT_FALSE(section(a, road.from).empty()) << a.listing;
    EXPECT_EQ(section(a, road.from), section(b, road.from)) << road.with_long;
  }
}

TEST(LongNames, TheResultsAreThoseOfTheSecondColumn) {
  Workspace w;
  w.write("roads.csv", kColumns);
  const Result r = w.run(get(w) +
                         "COMPUTE d = response.t2 - response.t1.\n"
                         "COMPUTE response.t1 = response.t1 * 10.\n"
                         "LIST VARIABLES=d response.t1 response.t2.\n"
                         "MISSING VALUES response.t2 (13).\n"
                         "MODEL PROGRAM a=1 b=0.1.\n"
                         "COMPUTE pred = a + b*response.t1.\n"
                         "NLR response.t2.\n"
                         "MATRIX.\nGET x /VARIABLES=response.t2 /FILE=* /MISSING=0.\nPRINT x.\nEND MATRIX.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const int head = r.find("       D RESPONSE RESPONS1");
  ASSERT_GE(head, 0) << r.listing;
  EXPECT_EQ(r.lines[head + 2], "    8.00       20       10");   // t2 - t1 = 10 - 2
  EXPECT_EQ(r.lines[head + 3], "    8.00       50       13");
  // t2 on 10 * t1 without the case whose t2 is declared missing (13), by least squares
  // apart: x = 20 90 30 40 80, y = 10 12 15 11 17 give a = 10.989690722, b = 0.038659794.
  EXPECT_TRUE(r.has("  A         10.989690722")) << r.listing;
  EXPECT_TRUE(r.has("  B          0.038659794")) << r.listing;
  // The matrix reads t2 with its missing value replaced by 0.
  const int x = r.find("Run MATRIX procedure:") + 2;
  ASSERT_GE(x, 2) << r.listing;
  EXPECT_EQ(r.lines[x], "X") << r.listing;
  EXPECT_EQ(r.lines[x + 1], "  10");
  EXPECT_EQ(r.lines[x + 2], "   0");
}

// The matrix language's GET finds a long name in the file it reads, whose variables may have
// been made from the columns in another order than the active file's.
TEST(LongNames, MatrixGetLooksTheNameUpInTheFileItReads) {
  Workspace w;
  w.write("a.csv", "response.t1,response.t2\n1,2\n3,4\n");
  w.write("b.csv", "response.t2,response.t1,other.column\n20,10,7\n40,30,8\n");
  const Result r = w.run("GET FILE='" + w.path("b.csv") + "'.\n"
                         "SAVE OUTFILE='" + w.path("b.sav") + "'.\n"
                         "GET FILE='" + w.path("a.csv") + "'.\n"
                         "MATRIX.\n"
                         "GET x /FILE='" + w.path("b.sav") + "' /VARIABLES=response.t2 other.column.\n"
                         "PRINT x.\n"
                         "GET y /VARIABLES=response.t2 TO response.t2 /FILE=*.\n"
                         "PRINT y.\n"
                         "END MATRIX.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const int x = r.find("Run MATRIX procedure:") + 2;
  ASSERT_GE(x, 2) << r.listing;
  EXPECT_EQ(r.lines[x], "X") << r.listing;
  EXPECT_EQ(r.lines[x + 1], "  20   7") << r.listing;   // b's response.t2, made RESPONSE there
  EXPECT_EQ(r.lines[x + 2], "  40   8") << r.listing;
  const int y = r.find("Y");
  ASSERT_GT(y, x) << r.listing;
  EXPECT_EQ(r.lines[y + 1], "  2") << r.listing;       // a's response.t2, made RESPONS1 here
  EXPECT_EQ(r.lines[y + 2], "  4") << r.listing;
}

TEST(LongNames, ProcedureSubcommandsMatchTheColumnsOwnNames) {
  Workspace w;
  w.write("roads.csv", kColumns);
  // t2 by dose: means 12.5, 12, 14.5 about 13, two cases each: SS = 2 (0.25 + 1 + 2.25) = 7.
  const Result r = w.run(get(w) + "MANOVA response.t2 BY dose.level(1,3) /DESIGN = dose.level.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.has(" DOSE.LEVEL                 7.00       2      3.50")) << r.listing;
}

TEST(LongNames, ANameThatSeveralColumnsHadIsRefusedNotTakenForTheFirst) {
  Workspace w;
  w.write("twice.csv", "id,score.final,score.final\n1,10,20\n2,30,40\n");
  const Result r = w.run("GET FILE='" + w.path("twice.csv") + "'.\nLIST VARIABLES=score.final.\n");
  EXPECT_EQ(r.status, 1) << r.listing;
  const int line = r.find("Error 708:");
  ASSERT_GE(line, 0) << r.listing;
  EXPECT_TRUE(r.lines[line].find("SCORE.FINAL") != std::string::npos ||
              r.lines[line + 1].find("SCORE.FINAL") != std::string::npos)
      << r.listing;
  EXPECT_FALSE(r.has("   10 ")) << r.listing;   // neither column is listed under the name
}

TEST(LongNames, ANameLongerThanEightThatNoColumnHadIsRefusedByNumber) {
  Workspace w;
  w.write("roads.csv", kColumns);
  struct Refused {
    const char* command;
    int message;
    const char* named = "RESPONSE.T9";   // the message names it
  };
  const std::vector<Refused> refused = {
      {"LIST VARIABLES=grp response.t9.", 708},
      {"MISSING VALUES response.t9 (1).", 708},
      {"VARIABLE LABELS response.t9 'x'.", 708},
      {"VALUE LABELS response.t9 1 'a'.", 708},
      {"WEIGHT BY response.t9.", 708},
      {"SPLIT FILE BY response.t9.", 708},
      {"LIST VARIABLES=grp TO response.t9.", 708},
      {"COMPUTE x = response.t9 + 1.\nLIST.", 4017},
      {"IF (response.t9 > 1) x = 1.\nLIST.", 4017},
      {"COMPUTE response.t9 = 1.\nLIST.", 4017},   // never a new RESPONSE variable
      {"MANOVA response.t9 BY grp(1,2).", 708},
      {"MANOVA response.t2 BY dose.level(1,3) /DESIGN = dose.levelx.", 12110, "DOSE.LEVELX"},
      {"SURVIVAL TABLES=response.t9 /INTERVALS=THRU 20 BY 5 /STATUS=grp(1).", 708},
      {"SURVIVAL TABLES=response.t2 /INTERVALS=THRU 20 BY 5 /STATUS=response.t9(1).", 708},
      {"PROBIT response.t9 OF n.total WITH dose.level.", 708},
      {"PROBIT response.t1 OF n.total WITH dose.levels.", 708, "DOSE.LEVELS"},
      {"MODEL PROGRAM a=1.\nCOMPUTE pred = a * response.t9.\nNLR response.t2.", 4017},
      {"MODEL PROGRAM a=1.\nCOMPUTE pred = a * response.t1.\nNLR response.t9.", 708},
      {"MODEL PROGRAM a=1.\nCOMPUTE pred = a * response.t1.\nNLR response.t2 /SAVE RESID(residual.t2).",
       16637, "RESIDUAL.T2"},   // a new name is never cut to 8 characters
      {"MATRIX.\nGET x /VARIABLES=response.t9 /FILE=*.\nPRINT x.\nEND MATRIX.", 708},
      // A new variable of the matrix language's SAVE is never named by its first 8 characters.
      {"MATRIX.\nCOMPUTE x = {1, 2}.\nSAVE x /OUTFILE=* /VARIABLES=response.t1 q.\nEND MATRIX.\nLIST.", 106,
       "RESPONSE.T1"},
  };
  for (const Refused& c : refused) {
    const Result r = w.run(get(w) + "SET CHARTS=OFF.\n" + c.command + "\n");
    ASSERT_TRUE(Clean(r)) << c.command;
    EXPECT_EQ(r.status, 1) << c.command << "\n" << r.listing;
    const std::vector<int> m = r.messages();
    ASSERT_GE(m.size(), 2u) << c.command << "\n" << r.listing;
    EXPECT_EQ(m[1], c.message) << c.command << "\n" << r.listing;   // after note 221
    const int line = r.find("Error " + std::to_string(c.message) + ":");
    ASSERT_GE(line, 0) << c.command << "\n" << r.listing;
    EXPECT_TRUE(r.lines[line].find(c.named) != std::string::npos ||
                r.lines[line + 1].find(c.named) != std::string::npos)
        << c.command << "\n" << r.listing;
    // Nothing was analysed under another variable's name.
    EXPECT_FALSE(r.has("Tests of Significance")) << c.command;
    EXPECT_FALSE(r.has("Life Table")) << c.command;
    EXPECT_FALSE(r.has("Parameter Estimates")) << c.command;
  }
}

}  // namespace
}  // namespace cmdtest
