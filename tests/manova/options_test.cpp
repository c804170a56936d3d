// MANOVA option subcommands through kora: every numbered error of their readers that a command
// can reach stops the command with its number and a clean exit; their warnings and notes let
// the run go on; and a command that uses them all runs through.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::Result;
using koratest::run;

// Eight cases of seven variables, read in free format. A has levels 1 to 3 and B levels 1 and 2,
// and all six A by B cells are filled, with counts 2, 1, 1, 2, 1, 1, so a full factorial design
// has 8 - 6 = 2 degrees of freedom left within cells. The expected sums of squares and the
// contrast lengths below rest on these values and level counts, so a changed case means new
// expected numbers.
const char* kData =
    "DATA LIST FREE / Y1 Y2 Y3 A B X Z.\n"
    "BEGIN DATA\n"
    "1 2 3 1 1 4 1\n2 3 3 1 2 5 2\n3 5 4 2 1 2 2\n4 4 6 2 2 3 1\n"
    "5 7 5 3 1 1 3\n6 6 8 3 2 7 2\n2 2 1 1 1 3 1\n3 3 2 2 2 4 2\n"
    "END DATA.\n";

// One row of either table. In kErrors the message is an error that stops the command; in kWarnings
// it is a warning or note after which the command still runs to its end. The command carries its
// own closing period, since the tests append just a newline.
struct Case {
  const char* command;
  int message;
};

// Many rows miss a valid form by one step, with A at three levels. SPECIAL gets 8 values where 3 x
// 3 = 9 are needed, DEVIATION(4) names a level past 3, PARTITION (1 2) adds up to 3 where A has 2
// degrees of freedom, and T1 TO T4 makes four names for three variables. Some numbers are shared
// between subcommands, so a number alone does not tell which reader raised it.
const Case kErrors[] = {
    // CONTRAST
    {"MANOVA Y1 BY A(1,3) B(1,2) /CONTRAST=HELMERT.", 12020},   // two factors: name one
    {"MANOVA Y1 BY A(1,3) /CONTRAST(Q)=HELMERT.", 12020},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=FOO.", 12021},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=DEVIATION(4).", 12022},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=HELMERT FOO.", 12023},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=SPECIAL(1 1 1 1 -1 0 0 1).", 12024},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=POLYNOMIAL(1 2 X).", 12025},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=POLYNOMIAL(1 2).", 12032},
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=POLYNOMIAL(2 2 2).", 12033},
    {"MANOVA Y1 BY A(1,3) /CONTRAST=POLYNOMIAL(1 1 2).", 12033},   // the only factor
    {"MANOVA Y1 BY A(1,3) /CONTRAST(A)=HELMERT 3.", 12061},
    // PARTITION
    {"MANOVA Y1 BY A(1,3) /PARTITION FOO.", 12055},
    {"MANOVA Y1 BY A(1,3) B(1,2) /PARTITION=(1 1).", 12056},
    {"MANOVA Y1 BY A(1,3) /PARTITION(Y1).", 12057},
    {"MANOVA Y1 BY A(1,3) /PARTITION(A=(1 1).", 12058},
    {"MANOVA Y1 BY A(1,3) /PARTITION(A)=().", 12059},
    {"MANOVA Y1 BY A(1,3) /PARTITION(A)=(1 2).", 12060},
    // TRANSFORM
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2 Y3)=DEVIATION(1.5).", 12062},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM=ORTHONORM.", 12063},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2/Y3)=HELMERT.", 12064},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 FOO)=HELMERT.", 12065},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y3 TO Y1)=HELMERT.", 12070},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2.", 12074},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM=WSDESIGN.", 12075},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2)=SPECIAL(1 2 3).", 12076},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2)=POLYNOMIAL(1 2 3).", 12077},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2 Y3)=POLYNOMIAL(1 2).", 12032},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y2 Y3)=HELMERT(1).", 12063},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM(Y1 Y1)=HELMERT.", 12043},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM=FOO.", 12278},
    {"MANOVA Y1 Y2 Y3 /TRANSFORM=.", 12283},
    // RENAME
    {"MANOVA Y1 Y2 Y3 /RENAME.", 12067},
    {"MANOVA Y1 Y2 Y3 /RENAME=VS.", 12040},
    {"MANOVA Y1 Y2 Y3 /RENAME=LONGNAME9.", 12253},
    {"MANOVA Y1 Y2 Y3 /RENAME=T1 TO 3.", 12254},
    {"MANOVA Y1 Y2 Y3 /RENAME=T3 TO T1.", 12255},
    {"MANOVA Y1 Y2 Y3 /RENAME=T1 TO T4.", 12256},
    {"MANOVA Y1 Y2 Y3 /RENAME=A B C D.", 12061},
    {"MANOVA Y1 Y2 Y3 /RENAME=(A B C).", 12287},
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /RENAME=().", 12288},
    // MEASURES
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /MEASURES(.", 12034},
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /MEASURES(Q)=M.", 12035},
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /MEASURES(T=M.", 12036},
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /MEASURES.", 12037},
    // ANALYSIS
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=Y1 Y1.", 12043},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS(REPEATED)=(Y1).", 12068},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS(FOO).", 12069},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=.", 12069},
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /ANALYSIS(REPEATED)=Y1 Y2.", 12103},
    {"MANOVA Y1 Y2 X Z /WSFACTORS=T(2) /ANALYSIS(REPEATED)=(Y1 Y2 X).", 12104},   // later pass
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=Y1 WITH.", 12105},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=Y1 WITH FOO.", 12106},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=FOO.", 12107},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=(Y1) Y2.", 12108},
    {"MANOVA Y1 Y2 Y3 /ANALYSIS=WITH Y2.", 12109},
    // CRITERIA, SETCONST, MISSING, METHODS
    {"MANOVA Y1 BY A(1,3) /CRITERIA=.", 12071},
    {"MANOVA Y1 BY A(1,3) /CRITERIA=EPS 1E-9.", 12072},
    {"MANOVA Y1 BY A(1,3) /SETCONST=TOL(1E-9).", 12073},
    {"MANOVA Y1 BY A(1,3) /CRITERIA=EPS(1E-9.", 12074},
    {"MANOVA Y1 BY A(1,3) /CRITERIA=ZETA(0).", 12102},   // a zero would pass as a pivot
    {"MANOVA Y1 BY A(1,3) /MISSING=PAIRWISE.", 12179},
    {"MANOVA Y1 BY A(1,3) /METHODS=FOO.", 12054},
    // PRINT and NOPRINT
    {"MANOVA Y1 BY A(1,3) /PRINT=FOO.", 12096},
    {"MANOVA Y1 BY A(1,3) /NOPRINT=SIGNIF(FOO).", 12113},
    {"MANOVA Y1 BY A(1,3) /PRINT=CELLINFO(MEANS.", 12071},
    // output options
    {"MANOVA Y1 Y2 BY A(1,3) /PCOMPS=MINEIGEN(X).", 12062},
    {"MANOVA Y1 Y2 BY A(1,3) /PCOMPS=NCOMP 2.", 12072},
    {"MANOVA Y1 Y2 BY A(1,3) /PCOMPS=NCOMP(2.", 12074},
    {"MANOVA Y1 Y2 BY A(1,3) /PCOMPS=ROTATE(FOO).", 12079},
    {"MANOVA Y1 Y2 BY A(1,3) /PCOMPS=FOO.", 12114},
    {"MANOVA Y1 Y2 BY A(1,3) /DISCRIM=FOO.", 12115},
    {"MANOVA Y1 Y2 BY A(1,3) /RESIDUALS=ERROR(FOO).", 12097},
    {"MANOVA Y1 Y2 BY A(1,3) /RESIDUALS=FOO.", 12181},
    {"MANOVA Y1 Y2 BY A(1,3) /CINTERVAL=FOO.", 12203},
    {"MANOVA Y1 Y2 BY A(1,3) /CINTERVAL=JOINT(X).", 12204},
    {"MANOVA Y1 Y2 BY A(1,3) /CINTERVAL=MULTIVARIATE(SCHEFFE).", 12205},
    {"MANOVA Y1 Y2 BY A(1,3) /CINTERVAL=UNIVARIATE(ROY).", 12206},
    {"MANOVA Y1 Y2 BY A(1,3) /POWER=FOO.", 12201},
    {"MANOVA Y1 Y2 BY A(1,3) /POWER=T(X).", 12202},
    {"MANOVA Y1 Y2 BY A(1,3) /PLOT=FOO.", 12093},
    {"MANOVA Y1 Y2 BY A(1,3) /OMEANS=TABLES(Q).", 12092},
    {"MANOVA Y1 Y2 BY A(1,3) /PMEANS=FOO.", 12098},
};

// The data definition goes in front of each command, so no row relies on what an earlier one left.
// The checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it, and the
// trace puts the failing command into the report.
TEST(OptionErrors, EachReachableErrorStopsTheCommandWithItsNumber) {
  for (const Case& c : kErrors) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string(kData) + c.command + "\n");
    const std::vector<int> found = numbers(r.out);
    // Membership is enough here, because a command may print other numbers beside the one under
    // test.
    EXPECT_NE(std::find(found.begin(), found.end(), c.message), found.end()) << r.out;
    // The number list does not tell an error from a warning or note; the literal prefix pins the
    // severity.
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
    // Commands that get through their readers print this line, as the warning tests below require,
    // so its absence shows that the stop came before the analysis began.
    EXPECT_FALSE(r.has("bytes of memory are needed for MANOVA execution")) << r.out;
    // The colon ends the number, so a longer one that starts with 10 does not match.
    EXPECT_FALSE(r.has("Error 10:")) << r.out;      // a block of the work area left behind
    EXPECT_FALSE(r.has("Error 12301")) << r.out;    // an internal failure
  }
}

TEST(OptionErrors, TheFirstPassReportsTheErrorsOfEveryOptionSubcommand) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 BY A(1,3) /CONTRAST(A)=FOO /PRINT=FOO /PLOT=FOO"
                       " /POWER=FOO /ERROR=W /DESIGN.\n");
  // The whole list is compared, order included: the numbers stand in the order of CONTRAST, PRINT,
  // PLOT and POWER in the command. A reader that gave up at its first error would leave 12021
  // alone, and an extra message would fail the test too.
  EXPECT_EQ(numbers(r.out), (std::vector<int>{12021, 12096, 12093, 12201})) << r.out;
  EXPECT_EQ(r.status, 1);
}

// A metric that gives two levels one value merges them: refused, naming the factor, while one
// of distinct values runs with the factor's full degrees of freedom.
TEST(OptionErrors, APolynomialMetricNamesTheFactorOfARepeatedValue) {
  // Both levels of B get the value 4. With A also in the design, the message has to say which
  // factor is meant.
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 BY A(1,3) B(1,2) /CONTRAST(B)=POLYNOMIAL(4 4) /DESIGN.\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.has("Error 12033:")) << r.out;
  EXPECT_TRUE(r.has("\n  Factor B\n")) << r.out;
  EXPECT_FALSE(r.has("Tests of Significance")) << r.out;
  // The values 1, 2 and 4 are unevenly spaced but distinct, so A keeps 3 - 1 = 2 degrees of
  // freedom. With group sizes 3, 3 and 2, the sum of squares is 3(5/3)^2 + 3(10/3)^2 + 2(11/2)^2 -
  // 26^2/8 = 102.17 - 84.50 = 17.67.
  const Result ok = run(std::string(kData) +
                        "MANOVA Y1 BY A(1,3) /CONTRAST(A)=POLYNOMIAL(1 2 4) /ERROR=W /DESIGN.\n");
  EXPECT_EQ(ok.status, 0) << ok.out;
  // The between-groups sum of squares of the group means 5/3, 10/3 and 11/2, on 2 df.
  EXPECT_TRUE(ok.has(" A                         17.67       2")) << ok.out;
  EXPECT_FALSE(ok.has("Error 12033")) << ok.out;
}

// The count is 400 x 400, written with the repeat form 160000*1. Reals of eight bytes would take
// 1280000 bytes, more than the 1048576 of a 1024 kilobyte work area.
TEST(OptionErrors, ArraysThatDoNotFitTheWorkArea) {
  // A SPECIAL contrast of a factor of 400 levels needs 160000 reals.
  const Result r = run("SET WORKSPACE=1024.\n" + std::string(kData) +
                       "MANOVA Y1 BY A(1,400) /CONTRAST(A)=SPECIAL(160000*1) /DESIGN.\n");
  // The output is cut to 2000 characters to keep a failure report readable.
  EXPECT_TRUE(r.has("Error 12002:")) << r.out.substr(0, 2000);
  EXPECT_EQ(r.status, 1);
  // A request that does not fit must still release the blocks obtained before it.
  EXPECT_FALSE(r.has("Error 10:")) << r.out.substr(0, 2000);
}

// Warnings and notes: the command goes on to its end.
const Case kWarnings[] = {
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /CONTRAST(T)=DEVIATION /WSDESIGN /DESIGN.", 12251},
    {"MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /CONTRAST(T)=SPECIAL(1 1 1 1 -1 0 0 1 -1)"
     " /WSDESIGN /DESIGN.", 12252},
    {"MANOVA Y1 Y2 BY A(1,3) /METHODS=SSTYPE(SEQUENTIAL) /DESIGN.", 12050},
    {"MANOVA Y1 Y2 BY A(1,3) /METHODS=BALANCED /DESIGN.", 12051},
    {"MANOVA Y1 Y2 BY A(1,3) /METHODS=NOLASTRES /DESIGN.", 12052},
    {"MANOVA Y1 Y2 BY A(1,3) /METHODS=MODELTYPE(MEANS) /DESIGN.", 12053},
    {"MANOVA Y1 Y2 BY A(1,3) /PRINT=PRINCOMPS /DESIGN.", 12182},
    {"MANOVA Y1 Y2 BY A(1,3) /PRINT=DISCRIM(RAW) /DESIGN.", 12183},
    {"MANOVA Y1 Y2 BY A(1,3) /PRINT=FORMAT(WIDE) /DESIGN.", 12187},
    {"MANOVA Y1 BY A(1,3) /PRINT=HOMOGENEITY(BOXM) /DESIGN.", 12249},
    {"MANOVA Y1 Y2 BY A(1,3) /CINTERVAL=INDIVIDUAL(95) /DESIGN.", 12221},
    {"MANOVA Y1 Y2 BY A(1,3) /POWER=F(5) /DESIGN.", 12211},
    {"MANOVA Y1 Y2 BY A(1,3) /POWER=EXACT APPROXIMATE /DESIGN.", 12209},
    {"MANOVA Y1 Y2 BY A(1,3) /POWER=APPROXIMATE EXACT /DESIGN.", 12210},
    {"MANOVA Y1 Y2 BY A(1,3) /PLOT=SIZE(30,20) /DESIGN.", 12208},
    {"MANOVA Y1 Y2 BY A(1,3) /PLOT=PMEANS /DESIGN.", 12212},
    {"MANOVA Y1 Y2 BY A(1,3) /PLOT=STEMLEAF /DESIGN.", 12250},
    {"MANOVA Y1 Y2 BY A(1,3) /RESIDUALS=ERROR(WITHIN) /DESIGN.", 12118},   // on the later pass
};

TEST(OptionNotes, CommandsThatRunOnAfterAWarning) {
  for (const Case& c : kWarnings) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string(kData) + c.command + "\n");
    const std::vector<int> found = numbers(r.out);
    // Exactly one, because the command is read in more than one pass and a warning issued on each
    // would show up twice. The full list is not compared, since these commands have no ERROR
    // subcommand and may also draw the note on the default error term.
    EXPECT_EQ(std::count(found.begin(), found.end(), c.message), 1) << r.out;
    // With no colon this is a prefix test: it matches any error whose number starts with 12, the
    // internal failure 12301 included.
    EXPECT_FALSE(r.has("Error 12")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("bytes of memory are needed for MANOVA execution")) << r.out;
  }
}

TEST(OptionNotes, EveryOptionSubcommandIsReadAndTheCommandRuns) {
  // The arguments fit the factors: nine SPECIAL values for three levels, a partition of 1 + 1 = 2
  // degrees of freedom, two new names for two variables. ERROR=W matters to the exact list below,
  // because without it the effects A and B would use the default error term and add note 12126.
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 BY A(1,3) B(1,2) /CONTRAST(A)=SPECIAL(1 1 1 1 -1 0 0 1 -1)"
                       " /PARTITION(A)=(1 1) /PRINT=CELLINFO(MEANS) /NOPRINT=SIGNIF(UNIV)"
                       " /PLOT=BOXPLOTS /METHODS=ESTIM(QR) /MISSING=INCLUDE"
                       " /CRITERIA=EPS(1E-9) /SETCONST=ZETA(1E-9) /PMEANS /OMEANS /PCOMPS"
                       " /DISCRIM /RESIDUALS /POWER /CINTERVAL /ANALYSIS=Y1 /RENAME=U1 U2"
                       " /TRANSFORM=POLYNOMIAL /MEASURES=M /ERROR=W"
                       " /DESIGN=A B.\n");
  // ESTIM frames QR; everything else is produced.
  EXPECT_EQ(numbers(r.out), (std::vector<int>{12050})) << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("bytes of memory are needed for MANOVA execution")) << r.out;
}

TEST(OptionNotes, DesignsAheadOfATransformationKeepTheVariableNames) {
  // TRANSFORM stands between the two DESIGN subcommands, so it applies to the second design and
  // must not reach back to the first.
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 Y3 BY A(1,3) /ERROR=W /DESIGN /TRANSFORM=POLYNOMIAL"
                       " /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const size_t second = r.out.find("Design   2");
  // This one is an ASSERT because substr throws when its start is npos; a missing heading has to
  // end the test here.
  ASSERT_NE(second, std::string::npos) << r.out;
  const std::string first = r.out.substr(0, second), after = r.out.substr(second);
  // The newline and single blank tie the name to the start of an output line, so a mention of Y1
  // or T1 elsewhere does not count.
  EXPECT_NE(first.find("\n Y1 "), std::string::npos) << r.out;
  EXPECT_EQ(first.find("\n T1 "), std::string::npos) << r.out;
  EXPECT_NE(after.find("\n T1 "), std::string::npos) << r.out;
}

// The CONTRAST comes after the first DESIGN, so its nine values must not be taken as an argument
// of the default contrast that design 1 uses.
TEST(OptionNotes, AContrastOfOneDesignIsNoArgumentOfTheDefaultInTheNext) {
  // Design 1 takes the orthonormal polynomials of T, whose quadratic has -2/sqrt(6) in the
  // middle; design 2 the SPECIAL contrast given after it.
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 Y3 /WSFACTORS=T(3) /PRINT=TRANSFORM /ERROR=W /WSDESIGN"
                       " /DESIGN /CONTRAST(T)=SPECIAL(1 1 1 1 -1 0 0 1 -1) /WSDESIGN /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // The quadratic 1 -2 1 has length sqrt(1 + 4 + 1) = 2.44949, and -2 / 2.44949 prints as
  // -0.81650.
  EXPECT_TRUE(r.has("-0.81650")) << r.out;
}

}  // namespace
