// MANOVA command errors through kora: every numbered message of the variable list, the
// subcommand dispatcher and the DESIGN and WSDESIGN readers that a command can reach, with a
// clean stop (no crash, no block of the work area left behind, the failure in the exit status).
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;
using koratest::numbers;

const char* kData =
    "DATA LIST FREE / Y1 Y2 Y3 A B X Z.\n"
    "BEGIN DATA\n"
    "1 2 3 1 1 4 1\n2 3 3 1 2 5 2\n3 5 4 2 1 2 2\n4 4 6 2 2 3 1\n"
    "5 7 5 3 1 1 3\n6 6 8 3 2 7 2\n2 2 1 1 1 3 1\n3 3 2 2 2 4 2\n"
    "END DATA.\n";


struct Case {
  const char* command;
  int message;
};

// Commands that stop with an error.
const Case kErrors[] = {
    // variable list and factors
    {"MANOVA Y1 BY /DESIGN.", 12001},                  // BY before a slash
    {"MANOVA Y1 BY.", 12001},                          // BY at the end
    {"MANOVA Y1 BY A /DESIGN.", 12003},                // no range after the factor
    {"MANOVA Y1 BY A(1 2 3).", 12004},                 // not (low, high)
    {"MANOVA Y1 BY A(3,1).", 12005},                   // low above high
    {"MANOVA Y1 BY A(LO,3).", 12006},
    {"MANOVA Y1 BY A(1,HI).", 12007},
    {"MANOVA Y1 BY A(-2000000,1).", 12008},
    {"MANOVA Y1 BY A(1,2000000).", 12009},
    {"MANOVA Y1 BY A(1.5,3).", 12010},
    {"MANOVA Y1 BY A(1,2.5).", 12011},
    {"MANOVA Y1 BY A(1,1).", 12012},
    {"MANOVA Y1 Y2 /WSFACTORS=(2) T.", 12013},         // a level count before any name
    {"MANOVA Y1 Y2 /WSFACTORS=T(1).", 12014},          // fewer than 2 levels
    {"MANOVA Y1 Y2 /WSFACTORS=T(2.5).", 12014},        // not whole
    {"MANOVA Y1 Y2 /WSFACTORS=T(2 /DESIGN.", 12014},   // no right parenthesis
    {"MANOVA Y1 Y2 /WSFACTORS=T(2) U.", 12014},        // a factor left without its count
    {"MANOVA Y1 Y2 /WSFACTORS.", 12015},
    {"MANOVA Y1 Y2 BY A(1,3) /WSFACTORS=W1 W2 W3 W4 W5 W6 W7 W8 W9 W10 W11 W12 W13 W14 W15 "
     "W16 W17 W18 W19 W20 (2).",
     12016},                                           // 21 factors in all
    {"MANOVA Y1 Y2 /WSFACTORS=VS(2).", 12040},         // a reserved DESIGN word
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(2).", 12064},
    {"MANOVA Y1 Y2 WITH X /WSFACTORS=T(2).", 12064},   // one covariate for two cells
    {"MANOVA Y1 Y1 BY A(1,3).", 12160},
    {"MANOVA Y1 BY A(1,2) A(1,3).", 12160},
    {"MANOVA Y1 Y2 Y3 X /WSFACTORS=T(2) T(2).", 12160},
    {"MANOVA Y1 BY A(1,3) WITH /DESIGN.", 12195},
    {"MANOVA Y1 BY A(1,3) WITH X (FOO).", 12195},
    {"MANOVA Y1 BY A(1,100000) B(1,100000).", 12044},  // more cells than int32 can number
    // subcommands
    {"MANOVA Y1 BY A(1,3) /FOO.", 12241},
    {"MANOVA Y1 BY A(1,3) /SAVE.", 12241},
    {"MANOVA Y1 BY A(1,3) /WRITE.", 12231},
    {"MANOVA Y1 BY A(1,3) /READ.", 12230},
    {"MANOVA Y1 Y2 /DESIGN /WSFACTORS=T(2).", 12019},
    {"MANOVA Y1 BY A(1,3) /ERROR=FOO.", 12078},
    {"MANOVA Y1 BY A(1,3) /ERROR=W+RW.", 12078},
    {"MANOVA Y1 BY A(1,3) /ERROR=2.5.", 12062},
    {"MANOVA Y1 BY A(1,3) /ERROR=11.", 12245},
    {"MANOVA Y1 BY A(1,3) /ERROR=0.", 12245},
    {"MANOVA Y1 BY A(1,3) /WSDESIGN.", 12075},
    // DESIGN
    {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=CONSPLUS MWITHIN A.", 12038},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A VS 1.5.", 12062},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A = 2.5.", 12062},
    {"MANOVA Y1 Y2 BY A(1,3) /DESIGN=A BY POOL(Y2 TO Y1).", 12070},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A VS FOO.", 12078},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A VS W+RW.", 12078},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A VS.", 12078},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A =.", 12078},
    {"MANOVA Y1 BY A(1,3) /DESIGN=MWITHIN /DESIGN.", 12080},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A BY POOL(FOO).", 12081},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A(4).", 12082},      // no level 4
    {"MANOVA Y1 BY A(1,3) /DESIGN=A(3).", 12082},      // no third partition
    {"MANOVA Y1 BY A(1,3) /DESIGN=A(1.", 12082},       // not closed
    {"MANOVA Y1 BY A(1,3) /DESIGN=A BY /DESIGN.", 12084},
    {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A WITHIN.", 12085},
    {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=CONSPLUS A CONSPLUS B.", 12086},
    {"MANOVA Y1 Y2 BY A(1,3) /DESIGN=A BY Y2.", 12087},   // a variable of the analysis
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=Y1.", 12088},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A BY A.", 12090},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A BY POOL().", 12091},
    {"MANOVA Y1 BY A(1,3) /DESIGN=FOO.", 12110},
    {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A, B.", 12110},   // a comma is no effect
    {"MANOVA Y1 BY A(1,3) /DESIGN=A BY POOL( /DESIGN.", 12111},
    {"MANOVA Y1 Y2 BY A(1,3) /DESIGN=A BY POOL Y2.", 12112},
    {"MANOVA Y1 Y2 Y3 BY A(1,3) /WSFACTORS=T(3) /WSDESIGN=MWITHIN T(1) /DESIGN=MWITHIN A(1).",
     12120},
    {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A BY MWITHIN B(1).", 12121},
    {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=MWITHIN A(1) MWITHIN B(1).", 12122},
    {"MANOVA Y1 BY A(1,3) /DESIGN=MWITHIN A(1) MWITHIN A.", 12123},
    {"MANOVA Y1 BY A(1,3) /DESIGN=MWITHIN A(1) MWITHIN A(1).", 12124},   // on the later pass
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=CONSPLUS T.", 12125},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A VS 11.", 12245},
    {"MANOVA Y1 BY A(1,3) /DESIGN=A = 0.", 12245},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=T T.", 12258},   // 5 columns for 3 cells
    {"MANOVA Y1 Y2 BY A(1,3) B(1,2) /DESIGN=A WITHIN Y2.", 12280},
    // WSDESIGN forms of the DESIGN numbers
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=T(5).", 12268},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=T BY /DESIGN.", 12270},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=T WITHIN.", 12271},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=FOO.", 12274},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=T BY T.", 12276},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /WSDESIGN=MWITHIN /DESIGN.", 12277},
};

TEST(ParseErrors, EachReachableErrorStopsTheCommandWithItsNumber) {
  for (const Case& c : kErrors) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string(kData) + c.command + "\n");
    const std::vector<int> found = numbers(r.out);
    EXPECT_NE(std::find(found.begin(), found.end(), c.message), found.end()) << r.out;
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(r.has("bytes of memory are needed for MANOVA execution")) << r.out;
    EXPECT_FALSE(r.has("Error 10:")) << r.out;      // a block of the work area left behind
    EXPECT_FALSE(r.has("Error 12301")) << r.out;    // an internal failure
  }
}

TEST(ParseErrors, TheFirstPassReportsEveryErrorOfTheCommand) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 BY A(1,3) /WRITE /DESIGN=A BY A /ERROR=FOO /DESIGN=FOO.\n");
  EXPECT_EQ(numbers(r.out), (std::vector<int>{12231, 12090, 12078, 12110})) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ParseErrors, TooManyDesignSteps) {
  std::string command = "MANOVA Y1 BY A(1,3)";
  for (int k = 0; k < 161; ++k) command += " /DESIGN";
  const Result r = run(std::string(kData) + command + ".\n");
  EXPECT_TRUE(r.has("Error 12039:")) << r.out.substr(0, 2000);
  EXPECT_EQ(r.status, 1);
  // The implicit DESIGN at the end of the command is step 161: reported once, and the
  // command stops.
  command = "MANOVA Y1 BY A(1,3)";
  for (int k = 0; k < 160; ++k) command += " /DESIGN";
  const Result last = run(std::string(kData) + command + " /ERROR=W.\n");
  EXPECT_EQ(numbers(last.out), std::vector<int>{12039}) << last.out.substr(0, 2000);
  EXPECT_EQ(last.status, 1);
  // 160 steps are still fine.
  command = "MANOVA Y1 BY A(1,3)";
  for (int k = 0; k < 160; ++k) command += " /DESIGN";
  const Result ok = run(std::string(kData) + command + ".\n", "--check");
  EXPECT_FALSE(ok.has("Error ")) << ok.out.substr(0, 2000);
  EXPECT_EQ(ok.status, 0);
}

TEST(ParseErrors, MoreFactorNamesThanFactors) {
  std::string data = "DATA LIST FREE / Y";
  for (int k = 1; k <= 21; ++k) data += " F" + std::to_string(k);
  data += ".\nBEGIN DATA\n1";
  for (int k = 1; k <= 21; ++k) data += " 1";
  data += "\nEND DATA.\n";
  const Result r = run(data + "MANOVA Y BY F1 TO F21(1,2).\n");
  EXPECT_TRUE(r.has("Error 12192:")) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ParseErrors, StringVariablesAreNeitherAnalysedNorFactors) {
  const std::string data =
      "DATA LIST FREE / Y1 (F8.2) S (A8) A (F8.0).\nBEGIN DATA\n1 x 1\n2 y 2\n3 z 1\nEND DATA.\n";
  for (const char* command : {"MANOVA Y1 S BY A(1,2).", "MANOVA Y1 BY S(1,2).",
                              "MANOVA Y1 BY A(1,2) WITH S."}) {
    SCOPED_TRACE(command);
    const Result r = run(data + command + "\n");
    EXPECT_EQ(numbers(r.out), std::vector<int>{705}) << r.out;
    EXPECT_EQ(r.status, 1);
  }
}

TEST(ParseErrors, NoActiveFile) {
  const Result r = run("MANOVA Y1 BY A(1,2).\n");
  EXPECT_TRUE(r.has("Error 4096:")) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ParseErrors, TablesOfTheVariableListThatDoNotFit) {
  // 100000 levels need partition tables of several megabytes in a work area of 64 kilobytes.
  const Result r = run("SET WORKSPACE=64.\n" + std::string(kData) + "MANOVA Y1 BY A(1,100000).\n");
  EXPECT_TRUE(r.has("Error 12002:")) << r.out;
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.has("Error 10:")) << r.out;
}

TEST(ParseErrors, AFactorThatIsAlsoAVariable) {
  const Result r = run(std::string(kData) + "MANOVA Y1 A BY A(1,3).\n");
  EXPECT_TRUE(r.has(" *** ERROR ***  A appears as both factor and variable.")) << r.out;
  EXPECT_EQ(r.status, 1);
}

// A factor, a variable or a new name that is a reserved word of DESIGN is named, with its
// place, and the user is told to rename the variable.
TEST(ParseErrors, AReservedWordIsNamedAtItsPlace) {
  struct Reserved {
    const char* data;      // the variables of DATA LIST
    const char* command;
    const char* word;
    const char* place;
  };
  const Reserved kReserved[] = {
      {"Y W", "MANOVA Y BY W(1,2).", "W", "line 6, column 13, near \"W\""},
      {"Y X R", "MANOVA Y X BY R(1,2).", "R", "line 6, column 15, near \"R\""},
      {"WR Y A", "MANOVA Y WR BY A(1,2).", "WR", "line 6, column 10, near \"WR\""},
      {"POOL A", "MANOVA POOL BY A(1,2).", "POOL", "line 6, column 8, near \"POOL\""},
      {"MUPLUS A", "MANOVA MUPLUS BY A(1,2).", "MUPLUS", "line 6, column 8, near \"MUPLUS\""},
      {"Y X A", "MANOVA Y X BY A(1,2) /RENAME=B WITHIN.", "WITHIN", "line 6, column 32"},
  };
  for (const Reserved& c : kReserved) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string("DATA LIST FREE / ") + c.data +
                         ".\nBEGIN DATA\n1 1 1\n2 2 2\nEND DATA.\n" + c.command + "\n");
    EXPECT_EQ(numbers(r.out), std::vector<int>{12040}) << r.out;
    EXPECT_TRUE(r.has(std::string("reserved word of the DESIGN subcommand: ") + c.word +
                      "; rename the variable\n  in MANOVA at " + c.place))
        << r.out;
    EXPECT_EQ(r.status, 1);
  }
}

// Notes and warnings: the command goes on.
TEST(ParseNotes, CommandsThatRunOnAfterANote) {
  const Case cases[] = {
      {"MANOVA Y1 Y2 BY A(1,3) WITH X (Z) /DESIGN.", 12286},   // taken as plain covariates
      {"MANOVA Y1 Y2 BY A(1,3) /DESIGN.", 12126},              // no ERROR subcommand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string(kData) + c.command + "\n");
    EXPECT_TRUE(r.has("Note " + std::to_string(c.message) + ":")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("bytes of memory are needed for MANOVA execution")) << r.out;
  }
}

// Without an ERROR subcommand the note says that the default error term is used: not when
// every effect of every design names its own with VS (or defines one with "="), since then no
// default is used.
TEST(ParseNotes, TheDefaultErrorTermNoteOnlyWhenADefaultIsUsed) {
  struct Note {
    const char* command;
    bool noted;
  };
  const Note cases[] = {
      {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A VS WITHIN B VS WITHIN A BY B VS WITHIN.", false},
      {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A BY B = 1 A VS 1 B VS 1.", false},
      {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A VS RESIDUAL B VS RESIDUAL.", false},
      {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A VS WITHIN B A BY B VS WITHIN.", true},
      {"MANOVA Y1 BY A(1,3) B(1,2) /DESIGN=A VS WITHIN B VS WITHIN /DESIGN.", true},
      {"MANOVA Y1 BY A(1,3) B(1,2).", true},
      {"MANOVA Y1 Y2 BY A(1,3) /WSFACTORS=T(2) /DESIGN=A VS WITHIN.", true},
  };
  for (const Note& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string(kData) + c.command + "\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.has("Note 12126:"), c.noted) << r.out;
    EXPECT_TRUE(r.has("Tests of Significance")) << r.out;
  }
}

TEST(ParseNotes, TwoLevelWithinFactorsGetTheirNote) {
  const Result r = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,3) /WSFACTORS=T(2).\n");
  EXPECT_TRUE(r.has("Note: there are 2 levels for the T effect.  Average tests are identical "
                    "to the univariate tests of significance."))
      << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(ParseNotes, MatrixFormatFilesAreReadAndWrittenRatherThanIgnored) {
  // Reading past MATRIX=IN would analyse the active file in place of the matrix input: an
  // active file of cases has no ROWTYPE_, and nothing is analysed.
  const Result in = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,3) /MATRIX=IN(*) /ERROR=W /DESIGN.\n");
  EXPECT_EQ(numbers(in.out), std::vector<int>{12227}) << in.out;
  EXPECT_EQ(in.status, 1) << in.out;
  EXPECT_FALSE(in.has("bytes of memory are needed")) << in.out;
  // OUT(*) runs the analysis and replaces the active file by the cell statistics.
  const Result out = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,3) /MATRIX=OUT(*) /ERROR=W /DESIGN.\n"
                         "LIST.\n");
  EXPECT_EQ(out.status, 0) << out.out;
  EXPECT_TRUE(out.has("bytes of memory are needed")) << out.out;
  EXPECT_TRUE(out.has("ROWTYPE_")) << out.out;
  EXPECT_TRUE(out.has("VARNAME_")) << out.out;
}

}  // namespace
