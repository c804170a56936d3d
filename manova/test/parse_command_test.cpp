// MANOVA command parsing on its own: the token-list readers, the variable list, the subcommand
// dispatcher's passes and the design tables they leave, the memory plan and the model arrays.
// Each test stacks one command over a small dictionary and reads the private blocks.
#include <gtest/gtest.h>
#include <iterator>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/tokens/lexer.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/tokens/tokens.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"
#include "manova/test/command_fixture.h"

namespace {

// Order matters: TO ranges run by dictionary position, so Y1 to Y6 must stay adjacent and first,
// where the tests expect numbers 1 to 6. T1 to T3 share a root and A1, B2, C3 do not, which the
// measure-name test relies on.
const char* const kVariables[] = {"Y1", "Y2", "Y3", "Y4", "Y5", "Y6", "A", "B", "C",
                                  "X",  "Z",  "T1", "T2", "T3", "A1", "B2", "C3"};

// Drives one command through the same stages as a run: setup parses the variable list, first_pass
// counts what the designs need, later_pass plans memory, allocates the model arrays and fills the
// tables of one design step. The stages hand results on through MNVCTL, MNVWKA and the work area
// seen as Wi and Wr, so they have to run in that order. A test that tries several commands calls
// TearDown and SetUp between them.
class Parse : public CommandFixture {
 protected:
  Parse() : CommandFixture({std::begin(kVariables), std::end(kVariables)}) {}

  // Stacks the command (without its period) and runs the command set-up.
  void setup(const std::string& command) {
    std::string error;
    host::stack_command(host::tokenize(command, 1, error));
    // A fatal assertion leaves only this helper and the calling test goes on, which is why callers
    // check MNVCTL.ABORT or the messages themselves.
    ASSERT_TRUE(error.empty()) << error;
    CMDSET(Wi, Wr, Wi);
  }
  // The set-up of a command whose first subcommand is a snippet for a reader: the variable
  // list leaves the snippet's first token current.
  void snippet(const std::string& text) {
    // The fixed list gives the readers three dependent variables and the factors A and B, with 2
    // and 3 levels; the means tests count on exactly these.
    setup("MANOVA Y1 Y2 Y3 BY A(1,2) B(1,3) / " + text);
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
  }
  // The first pass over the subcommands.
  void first_pass() {
    SUBCMD(Wi, Wr);
    // SUBCMD looks at this flag to tell the passes apart, so it is raised only after the first
    // pass has returned.
    MNVWKA.LATPAS = 1;
  }
  // Memory plan, model arrays and the later pass over the first design step, as the run does
  // it after a data pass that found every cell of the design.
  void later_pass() {
    MEMPLN(Wi);
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
    MDLARR(Wi, Wi);
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
    // The first pass has already counted the design steps; the later pass counts them again from
    // zero.
    MNVWKA.DSGTOT = MNVWKA.DSGCNT = 0;
    SSETPT(Wi, MNVWKA.TOKSTA, MNVCTL.VLSTOK - 1);
    SSNXT1(Wi, MNVWKA.TOKSTA);
    // No data pass runs here, so its results are set by hand: each possible cell counts as
    // non-empty, and the within-cells degrees of freedom are above zero.
    MNVCTL.NCELNE = MNVCTL.NCELMX;
    MNVCTL.DFWITH = 5;
    // One call handles one design step. A test that needs the next step, as with within-subjects
    // factors, calls SUBCMD again.
    SUBCMD(Wi, Wr);
  }
  // Numbers of the messages on the listing, in order.
  std::vector<int> messages() {
    // Anchored at the line start, so only numbered messages are collected; an unnumbered line such
    // as " *** ERROR ***" has to be looked for in the listing text.
    static const std::regex kMessage("^(Error|Warning|Note) ([0-9]+):");
    std::vector<int> out;
    std::istringstream in(listing());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, kMessage)) out.push_back(std::stoi(m[2]));
    return out;
  }
  // For tests where other messages may accompany the one of interest; comparing messages() as a
  // whole also checks order and repetition.
  bool reported(int number) {
    for (int n : messages())
      if (n == number) return true;
    return false;
  }

  // Both the location and the index count from 1, hence the two subtractions: location 10 with k =
  // 1 reads Wi[9].
  int32 i4(int32 loc, int32 k) { return Wi[loc - 1 + k - 1]; }
  // Names fill exactly 8 characters, padded with blanks and without a terminator, so expected
  // values must carry the padding too.
  std::string name(int32 loc, int32 k) { return std::string(parse::name_at(Wi, loc, k), 8); }
  // The width follows NFACDS of the current design step. With two factors a row has 3 entries, and
  // term 3 starts (3 - 1) * 3 = 6 entries into the table.
  std::vector<int32> row(int32 term) {   // INEFFC row of a term, factor codes and last code
    const int32 width = MNVWKA.NFACDS + 1;
    const int32* r = Wi + (MNVWKA.INEFFC - 1) + (term - 1) * width;
    return std::vector<int32>(r, r + width);
  }
  std::vector<int32> list(int32 loc, int32 n) {
    std::vector<int32> out;
    for (int32 k = 1; k <= n; ++k) out.push_back(i4(loc, k));
    return out;
  }
};

// ---- number lists

struct NumberCase {
  const char* text;
  int32 max;
  // Zero for a list that must be accepted, otherwise the message number; the values are compared
  // only in the first case.
  int32 error;
  std::vector<real64> values;
};

TEST_F(Parse, NumberListsWithRepeatsAndTheirErrors) {
  // In a repeat the count comes first: 3*2 stands for three 2s, so (1 3*2 4) gives five numbers
  // and just fits the room of 5. (1 9*2) would need 1 + 9 = 10.
  const NumberCase cases[] = {
      {"(1 2 3)", 5, 0, {1, 2, 3}},
      {"2*0.5", 5, 0, {0.5, 0.5}},
      {"(1 3*2 4)", 5, 0, {1, 2, 2, 2, 4}},
      {"(0*5)", 5, 12029, {}},           // a repeat count below 1
      {"(1.5*5)", 5, 12029, {}},         // a repeat count that is not whole
      {"(*5)", 5, 12029, {}},            // no number before the repeat
      {"(1 2 3", 5, 12030, {}},          // not closed
      {"1 2 3)", 5, 12030, {}},          // closed but not opened
      {"(1 2 3 4 5 6)", 5, 12027, {}},   // more numbers than room
      {"(1 9*2)", 5, 12027, {}},         // a repeat past the room
      {"(1 Y1 3)", 5, 12028, {}},
      {"(2* Y1)", 5, 12028, {}},
  };
  for (const NumberCase& t : cases) {
    SCOPED_TRACE(t.text);
    snippet(std::string("SPECIAL ") + t.text);   // the reader starts at the word before
    int32 loc = 0;
    // The last two sizes are the number of elements and the bytes in each. Eight places are
    // reserved although the reader is told of 5, and a true result means that the allocation
    // failed.
    ASSERT_FALSE(WKALOC("ITEST1", loc, 8, 8, Wi));
    // Starting values the reader cannot properly return, so a result it forgot to set would show.
    int32 count = -1, err = -1;
    NUMLST(Wi, loc, t.max, count, err);
    EXPECT_EQ(err, t.error);
    EXPECT_EQ(MNVCTL.ABORT != 0, t.error != 0);
    if (t.error == 0) {
      ASSERT_EQ(count, static_cast<int32>(t.values.size()));
      // A location of 8-byte elements indexes Wr, whereas one of 4-byte elements indexes Wi;
      // mixing them up would read the wrong storage.
      for (int32 k = 0; k < count; ++k) EXPECT_EQ(Wr[loc - 1 + k], t.values[k]);
      EXPECT_TRUE(parse::at_slash_or_end());
    } else {
      EXPECT_TRUE(reported(t.error));
    }
    // Ends this case and opens a fresh one. The framework itself calls SetUp before the test body
    // and TearDown after it, so this order keeps the calls paired, even when an assertion leaves
    // the loop early.
    TearDown();
    SetUp();
  }
}

TEST_F(Parse, MatrixListNeedsEveryNumber) {
  // A 2 by 2 matrix needs four numbers. The list itself is well formed, so the shortage is found
  // by the count and not by the syntax.
  snippet("SPECIAL (1 2 3)");
  int32 loc = 0;
  ASSERT_FALSE(WKALOC("ITEST1", loc, 4, 8, Wi));
  int32 err = 0;
  NUMLSP(Wi, loc, 2, 2, err);
  EXPECT_EQ(err, 12031);
  EXPECT_EQ(messages(), std::vector<int>{12031});
}

// ---- variable lists

TEST_F(Parse, VariableListsWithToRanges) {
  snippet("Y1 Y3 TO Y2 /");
  EXPECT_TRUE(MNVCTL.ABORT == 0);
  int32 loc = 0;
  ASSERT_FALSE(WKALOC("ITEST1", loc, 8, 4, Wi));
  // The token codes at which the list may end, passed with their count. After a good list the
  // ending token is still current, for the caller to deal with.
  const int32 codes[1] = {TC_SLASH};
  int32 count = 0, err = 0;
  VNLIST(Wi, loc, count, codes, 1, MNVCTL.LTRUE, err);   // Y3 TO Y2 runs backwards
  // The error result stays 0 although message 12070 is on the listing, so this case can be
  // recognized only by its message.
  EXPECT_EQ(err, 0);
  EXPECT_EQ(messages(), std::vector<int>{12070});
  TearDown();
  SetUp();

  snippet("Y1 Y2 TO Y3 Y1 /");
  ASSERT_FALSE(WKALOC("ITEST1", loc, 8, 4, Wi));
  VNLIST(Wi, loc, count, codes, 1, MNVCTL.LTRUE, err);
  EXPECT_EQ(err, 0);
  // Y2 TO Y3 is expanded in place and the second Y1 is kept: this reader does not remove
  // duplicates.
  EXPECT_EQ(list(loc, count), (std::vector<int32>{1, 2, 3, 1}));
  EXPECT_TRUE(parse::at_code(TC_SLASH));
  TearDown();
  SetUp();

  // A name after TO that is missing sets the flag and leaves the message to the caller.
  snippet("Y1 TO /");
  ASSERT_FALSE(WKALOC("ITEST1", loc, 8, 4, Wi));
  VNLIST(Wi, loc, count, codes, 1, MNVCTL.LTRUE, err);
  // Not a message number but a mark that the list was cut short. Whoever called the reader has to
  // print the message that suits its subcommand.
  EXPECT_EQ(err, 9999);
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_TRUE(messages().empty());
}

// ---- error terms

struct ErrorTermCase {
  const char* text;
  int32 code;    // the code read, or minus the message number
};

TEST_F(Parse, ErrorTermsAndTheirCombinations) {
  // WITHIN is 1, RESIDUAL 2 and both together 3, in either order. A numbered term n from 1 to 10
  // becomes n + 3, so 2 gives 5 and 10 gives 13. Naming the same part twice, as in W+RW, is
  // refused, and a bare ERROR gives 0.
  const ErrorTermCase cases[] = {
      {"ERROR=WITHIN", 1},  {"ERROR=W", 1},       {"ERROR=R", 2},
      {"ERROR=RESIDUAL", 2}, {"ERROR=WR", 3},     {"ERROR=RW", 3},
      {"ERROR=R+W", 3},     {"ERROR=W+R", 3},     {"ERROR=WITHIN+RESIDUAL", 3},
      {"ERROR=DECREM", 3},  {"ERROR=2", 5},       {"ERROR=10", 13},
      {"ERROR", 0},         {"ERROR=", 0},        {"ERROR=W+RW", -12078},
      {"ERROR=R+R", -12078}, {"ERROR=W+", -12078}, {"ERROR=Y1", -12078},
      {"ERROR=0", -12245},  {"ERROR=11", -12245}, {"ERROR=-1", -12245},
      {"ERROR=2.5", -12062},
  };
  for (const ErrorTermCase& t : cases) {
    SCOPED_TRACE(t.text);
    snippet(t.text);
    // A value that no case expects, so an untouched result cannot pass.
    int32 code = -7;
    ERRPRS(Wi, Wr, code);
    if (t.code >= 0) {
      EXPECT_EQ(code, t.code);
      EXPECT_FALSE(MNVCTL.ABORT);
      EXPECT_TRUE(parse::at_slash_or_end());
    } else {
      // The code is 0 after a failure as well as after a bare ERROR; only the abort flag tells the
      // two apart.
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(MNVCTL.ABORT);
      EXPECT_EQ(messages(), std::vector<int>{-t.code});
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Parse, OptionalNumberInParentheses) {
  snippet("(0.05) /");
  real64 value = 0;
  // Set beforehand to show that the reader clears the flag on success.
  flag err = 1;
  const real64 fallback = 0.95;
  OPTNUM(Wi, Wr, MNVWKA.TOKSTA, fallback, value, err);
  EXPECT_FALSE(err);
  EXPECT_DOUBLE_EQ(value, 0.05);
  // The reader stops on the closing parenthesis and not after it, so the caller still has to step
  // over it.
  EXPECT_TRUE(parse::at_code(TC_RPAREN));
  TearDown();
  SetUp();

  // A value outside (0, 1) comes back at once for the caller to judge.
  snippet("(5) /");
  OPTNUM(Wi, Wr, MNVWKA.TOKSTA, fallback, value, err);
  EXPECT_FALSE(err);
  EXPECT_EQ(value, 5.0);
  // Unlike the accepted value above, this one leaves the number itself current, so the caller must
  // not assume that the parenthesis has been reached.
  EXPECT_TRUE(parse::at_number());
  TearDown();
  SetUp();

  snippet("(Y1) /");
  OPTNUM(Wi, Wr, MNVWKA.TOKSTA, fallback, value, err);
  EXPECT_TRUE(err);
  // On a failure the value is the fallback, never what an earlier call left in the variable.
  EXPECT_EQ(value, fallback);
}

// ---- means requests

struct MeansCase {
  const char* text;
  int32 error;
  int32 tables;
  // One bit for each factor: A is 1, B is 2, A BY B is 1 + 2 = 3, and CONSTANT, with no factor, is
  // 0.
  std::vector<int32> masks;
  int32 variables;   // variables covered
};

TEST_F(Parse, MeansRequestsOnALaterPass) {
  // BY and * mean the same, and blanks separate tables, so B A * B asks for two of them: mask 2
  // and mask 3. A failed request is expected to stop the command with a single message.
  const MeansCase cases[] = {
      {"TABLES(A BY B CONSTANT)", 0, 2, {3, 0}, 3},
      {"TABLES(B A * B)", 0, 2, {2, 3}, 3},
      {"TABLES(A BY A)", 0, 1, {1}, 3},                 // a factor named twice counts once
      {"VARIABLES(Y1 Y3) TABLES(B)", 0, 1, {2}, 2},
      {"TABLES(A BY Y1)", 12092, 0, {}, 0},
      {"TABLES(A BY)", 12092, 0, {}, 0},
      {"TABLES A", 12101, 0, {}, 0},
      {"TABLES(A /", 12101, 0, {}, 0},
      {"VARIABLES Y1", 12072, 0, {}, 0},
      {"VARIABLES(Y1 Y2", 12074, 0, {}, 0},
      {"VARIABLES(FOO)", 12099, 0, {}, 0},
      {"FOO", 12098, 0, {}, 0},
  };
  for (const MeansCase& t : cases) {
    SCOPED_TRACE(t.text);
    snippet(t.text);
    // Set directly instead of through first_pass, because the snippet is not a complete subcommand
    // for the dispatcher.
    MNVWKA.LATPAS = 1;
    int32 tabloc = 0, varloc = 0;
    ASSERT_FALSE(WKALOC("ITEST1", tabloc, 8, 4, Wi));
    ASSERT_FALSE(WKALOC("ITEST2", varloc, 8, 4, Wi));
    int32 tcount = 0, vcount = 0;
    flag stop1 = 0, stop2 = 0, tabgiven = 0, vargiven = 0;
    MNSPEC(Wi, Wr, tabloc, varloc, tcount, vcount, stop1, stop2, tabgiven, vargiven);
    if (t.error == 0) {
      EXPECT_TRUE(messages().empty()) << listing();
      EXPECT_EQ(tcount, t.tables);
      EXPECT_EQ(list(tabloc, tcount), t.masks);
      EXPECT_EQ(vcount, t.variables);
      // Without a VARIABLES part the request covers the three dependent variables in order.
      if (!vargiven) { EXPECT_EQ(list(varloc, vcount), (std::vector<int32>{1, 2, 3})); }
    } else {
      EXPECT_EQ(messages(), std::vector<int>{t.error});
      EXPECT_TRUE(MNVCTL.ABORT);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Parse, MeansErrorTermIsIgnoredWithAWarningOnALaterPass) {
  snippet("ERROR(W) PLOT");
  MNVWKA.LATPAS = 1;
  // Only the variable list gets storage, since this snippet asks for no tables and its table
  // location stays 0.
  int32 tabloc = 0, varloc = 0;
  ASSERT_FALSE(WKALOC("ITEST1", varloc, 8, 4, Wi));
  int32 tcount = 0, vcount = 0;
  flag stop1 = 0, stop2 = 0, tabgiven = 0, vargiven = 0;
  MNSPEC(Wi, Wr, tabloc, varloc, tcount, vcount, stop1, stop2, tabgiven, vargiven);
  EXPECT_EQ(messages(), std::vector<int>{12119});
  // The error term is read past but not kept; PLOT after it still takes effect and raises both
  // flags below.
  EXPECT_EQ(MNVCTL.PMERRT, 0);
  EXPECT_TRUE(MNVCTL.PLPME);
  EXPECT_TRUE(MNVCTL.PRDMNF);
  EXPECT_FALSE(MNVCTL.ABORT);
}

TEST_F(Parse, RegisteredLocationByName) {
  setup("MANOVA Y1 BY A(1,2)");
  EXPECT_EQ(WKLOCN("IFACNM", Wi), MNVWKA.IFACNM);
  EXPECT_EQ(WKLOCN("IDPIN1", Wi), 0);   // released by the variable list
}

// ---- the command set-up

struct PageCase {
  int32 width;
  bool narrow;
  int32 matwid, matdec, pltwid;
};

TEST_F(Parse, DefaultsFollowThePageWidth) {
  // A width of 120 already counts as narrow, and both narrow pages share the plot width of 72. The
  // matrix width still differs between 120 and 80, so it follows the page and not just the narrow
  // flag.
  const PageCase cases[] = {
      {132, false, -16, -5, 132},
      {120, true, -14, -3, 72},
      {80, true, -13, -3, 72},
  };
  for (const PageCase& t : cases) {
    SCOPED_TRACE(t.width);
    // The page must be set before the command is stacked, because the set-up derives its defaults
    // from it.
    host::page_settings(59, t.width);
    host::command_start("MANOVA");
    setup("MANOVA Y1 BY A(1,2)");
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
    EXPECT_EQ(MNVCTL.NARROW != 0, t.narrow);
    EXPECT_EQ(MNVCTL.NARPAG != 0, t.narrow);
    EXPECT_EQ(MNVCTL.MATWID, t.matwid);
    EXPECT_EQ(MNVCTL.MATDEC, t.matdec);
    EXPECT_EQ(MNVCTL.PLTWID, t.pltwid);
    EXPECT_EQ(MNVCTL.PLTSIZ[0][0], 40);
    EXPECT_EQ(MNVCTL.PLTSIZ[0][1], 25);
    EXPECT_EQ(MNVCTL.PLTSIZ[1][1], 35);
    EXPECT_EQ(MNVCTL.PLTSIZ[11][1], 25);
    EXPECT_EQ(MNVCTL.CIALPH, 0.95);
    EXPECT_EQ(MNVCTL.DZERO, 1.0e-8);
    EXPECT_EQ(MNVCTL.CIMETH, 1);
    EXPECT_EQ(MNVCTL.RECLEN, MNVCTL.NDEP + 5);
    TearDown();
    SetUp();
  }
}

// ---- the variable list

TEST_F(Parse, NoByGivesTheImplicitFactor) {
  setup("MANOVA Y1 Y2");
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_TRUE(MNVCTL.DUMFAC);
  EXPECT_EQ(MNVCTL.NBFAC, 1);
  EXPECT_EQ(MNVCTL.NLEVS[0], 1);
  EXPECT_EQ(MNVCTL.NCELLS, 1);
  EXPECT_EQ(MNVCTL.FULLDF, 1);
  EXPECT_EQ(MNVCTL.MAXLEV, 1);
  EXPECT_EQ(MNVCTL.NDEP, 2);
  EXPECT_EQ(name(MNVWKA.IFACNM, 1), "DUMMYFAC");
  // Labels are 8 characters long, the size of one Wr element, so a label's location indexes Wr
  // directly. A level without a value label shows its number, right-justified.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Wr + MNVWKA.ICATNM - 1), 8), "       1");
}

TEST_F(Parse, FactorGroupsShareTheirRange) {
  // B has no range of its own and takes the one that follows C, so both have the values 0 and 1.
  setup("MANOVA Y1 BY A(1,3) B C(0,1)");
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.NBFAC, 3);
  EXPECT_EQ((std::vector<int32>{MNVCTL.NLEVS[0], MNVCTL.NLEVS[1], MNVCTL.NLEVS[2]}),
            (std::vector<int32>{3, 2, 2}));
  // The offset is the lowest value minus 1, and value minus offset gives a level number from 1:
  // for B, value 0 becomes 0 - (-1) = 1.
  EXPECT_EQ((std::vector<int32>{MNVCTL.LEVOFF[0], MNVCTL.LEVOFF[1], MNVCTL.LEVOFF[2]}),
            (std::vector<int32>{0, -1, -1}));
  // The product of the level counts, 3 * 2 * 2.
  EXPECT_EQ(MNVCTL.NCELLS, 12);
  EXPECT_EQ(MNVCTL.NCELMX, 12);
  EXPECT_EQ(MNVCTL.FULLDF, 2);
  EXPECT_EQ(MNVCTL.MAXLEV, 3);
  EXPECT_EQ(name(MNVWKA.IFACNM, 2), "B       ");
  // Level labels: the values themselves, factor k in slots (k - 1) * MAXLEV + h.
  const char* labels = reinterpret_cast<char*>(Wr + MNVWKA.ICATNM - 1);
  EXPECT_EQ(std::string(labels + 8 * 3, 8), "       0");
  EXPECT_EQ(std::string(labels + 8 * 4, 8), "       1");
}

TEST_F(Parse, ValueLabelsNameTheLevels) {
  host::Variable* a = &host::active().dict.vars[static_cast<size_t>(host::active().dict.find("A"))];
  // The label has to be in the dictionary before setup, which builds the level names. A value
  // label is left-justified, while the unlabelled levels 1 and 3 keep the right-justified number.
  a->vlabels.push_back({2.0, "middle"});
  setup("MANOVA Y1 BY A(1,3)");
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  const char* labels = reinterpret_cast<char*>(Wr + MNVWKA.ICATNM - 1);
  EXPECT_EQ(std::string(labels, 24), "       1middle         3");
}

TEST_F(Parse, CovariatesInParenthesesWithoutWithinFactorsArePlain) {
  setup("MANOVA Y1 Y2 BY A(1,2) WITH X (Z)");
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(messages(), std::vector<int>{12286});
  EXPECT_EQ(MNVCTL.NCOV, 2);
  EXPECT_EQ(MNVCTL.NCOVPR, 0);
  // NDEP counts dependent variables and covariates together, here 2 + 2.
  EXPECT_EQ(MNVCTL.NDEP, 4);
  // Zero marks a dependent variable, and a covariate carries its own number.
  EXPECT_EQ(list(MNVWKA.IVRSEL, 4), (std::vector<int32>{0, 0, 1, 2}));
}

TEST_F(Parse, CovariateInParenthesesRepeatsOverTheWithinCells) {
  setup("MANOVA Y1 TO Y6 WITH (Z) / WSFACTORS=T(3)");
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.WSPROD, 3);
  EXPECT_EQ(MNVCTL.NCOV, 3);
  // Six dependent variables over three within cells, plus Z once for each of those cells: 6 + 3.
  EXPECT_EQ(MNVCTL.NDEP, 9);
  EXPECT_EQ(MNVCTL.NVARTE, 6);
  for (int32 v = 7; v <= 9; ++v) EXPECT_EQ(name(MNVWKA.IDEPNM, v), "Z       ");
  // The first copy of Z carries the covariate number; -1 marks the copies that repeat it.
  EXPECT_EQ(list(MNVWKA.IVRSEL, 9), (std::vector<int32>{0, 0, 0, 0, 0, 0, 1, -1, -1}));
  // find counts from 0 but IDEPVX holds positions from 1.
  const int32 z = host::active().dict.find("Z") + 1;
  EXPECT_EQ(list(MNVWKA.IDEPVX, 9), (std::vector<int32>{1, 2, 3, 4, 5, 6, z, z, z}));
  EXPECT_TRUE(MNVCTL.PSAVER);
  EXPECT_FALSE(MNVCTL.PSUNIV);
}

TEST_F(Parse, WithinFactorsTakeTheLevelCountThatFollowsThem) {
  // Twelve within-subjects cells: every variable named twelve times is not allowed, so the
  // dictionary gets twelve measures of its own.
  for (int k = 1; k <= 12; ++k) {
    host::Variable v;
    host::name8(std::string("M").append(std::to_string(k)), v.name);
    host::active().dict.add(v);
  }
  // The measures were added to the dictionary directly, so the count kept in CMNDIC has to be
  // brought in line before the command is parsed.
  CMNDIC.NVARS = static_cast<int32>(host::active().dict.vars.size());
  setup("MANOVA M1 TO M12 / WSFACTORS = A B (2) C (3)");
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.NWFAC, 3);
  EXPECT_EQ(MNVCTL.WSPROD, 12);
  // Place 0 belongs to the implicit between-subjects factor, so the within factors start at place
  // 1. A and B share the 2 that follows B, giving 2 * 2 * 3 = 12 cells.
  EXPECT_EQ((std::vector<int32>{MNVCTL.NLEVS[1], MNVCTL.NLEVS[2], MNVCTL.NLEVS[3]}),
            (std::vector<int32>{2, 2, 3}));
  const std::string out = listing();
  EXPECT_NE(out.find("Note: there are 2 levels for the A effect.  Average tests are identical "
                     "to the univariate tests of significance."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("levels for the B effect."), std::string::npos);
  EXPECT_EQ(out.find("levels for the C effect."), std::string::npos);
}

struct MeasureCase {
  const char* command;
  std::vector<std::string> names;
};

TEST_F(Parse, MeasureNamesFromTheVariableNames) {
  // A root shared by the variables of one measure becomes its name. If the roots differ within a
  // measure, or two measures would get the same name, numbered names are used.
  const MeasureCase cases[] = {
      {"MANOVA T1 T2 T3 / WSFACTORS=F(3)", {"T       "}},
      {"MANOVA A1 B2 C3 / WSFACTORS=F(3)", {"MEAS.1  "}},
      {"MANOVA Y1 TO Y6 / WSFACTORS=F(3)", {"MEAS.1  ", "MEAS.2  "}},   // both roots are Y
  };
  for (const MeasureCase& t : cases) {
    SCOPED_TRACE(t.command);
    setup(t.command);
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
    const int32 m = static_cast<int32>(t.names.size());
    for (int32 i = 1; i <= m; ++i) EXPECT_EQ(name(MNVWKA.IAVDNS, i), t.names[i - 1]);
    // Every variable of measure i carries its name, right-justified in the second list.
    const int32 group = MNVCTL.NDEP / m;
    for (int32 v = 1; v <= MNVCTL.NDEP; ++v) {
      // The variables lie measure by measure. With six variables and two measures the group is 3,
      // so variable 4 gives (4 - 1) / 3 = 1, the second name.
      const std::string& expected = t.names[(v - 1) / group];
      EXPECT_EQ(name(MNVWKA.IAVDPN, v), expected);
      const std::string trimmed = expected.substr(0, expected.find(' '));
      EXPECT_EQ(name(MNVWKA.IAVDP2, v), std::string(8 - trimmed.size(), ' ') + trimmed);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Parse, EachRepetitionOfANameIsReported) {
  setup("MANOVA Y1 Y2 Y1 Y1");
  EXPECT_TRUE(MNVCTL.ABORT);
  // The first Y1 is fine and each further one brings its own message, so three uses give two.
  EXPECT_EQ(messages(), (std::vector<int>{12160, 12160}));
}

TEST_F(Parse, AFactorThatIsAlsoAVariableStopsTheCommand) {
  setup("MANOVA Y1 A BY A(1,3)");
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_NE(listing().find(" *** ERROR ***  A appears as both factor and variable."),
            std::string::npos);
  EXPECT_TRUE(CMNGLB.ERRFLG);   // the command failed, though the line carries no number
}

TEST_F(Parse, CellNumbersMustFitTheirRadix) {
  // 1000 levels and four factors of 2 give cell numbers up to 1000 ** 5.
  setup("MANOVA Y1 BY A(1,1000) B C X Z(1,2)");
  EXPECT_TRUE(MNVCTL.ABORT);
  // The design has only 1000 * 2 * 2 * 2 * 2 = 16000 cells. What is too large is the numbering,
  // which uses the highest level count as the base for each factor.
  EXPECT_EQ(messages(), std::vector<int>{12044});
}

// ---- the dispatcher and the design tables

TEST_F(Parse, ACommandWithoutSubcommandsGetsOneImplicitDesign) {
  setup("MANOVA Y1 Y2 BY A(1,2) B(1,3)");
  first_pass();
  EXPECT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVWKA.DSGTOT, 1);
  // The constant, A, B and A BY B. Their columns are 1 + 1 + 2 + 2 = 6, the maximum checked below,
  // and MXCOL1 is one more.
  EXPECT_EQ(MNVCTL.NEFFCT, 4);
  EXPECT_EQ(MNVCTL.MXEFFS, 4);
  EXPECT_EQ(MNVCTL.MXCOLS, 6);
  EXPECT_EQ(MNVCTL.MXCOL1, 7);
  EXPECT_EQ(messages(), std::vector<int>{12126});
  EXPECT_NE(listing().find(" - - - "), std::string::npos);   // the separator before the note
}

TEST_F(Parse, AnErrorSubcommandSilencesTheNote) {
  setup("MANOVA Y1 Y2 BY A(1,2) / ERROR=R / DESIGN");
  first_pass();
  EXPECT_FALSE(MNVCTL.ABORT);
  EXPECT_TRUE(messages().empty()) << listing();
  // The same code that ERRPRS gives for R, now kept as the default error term of the command.
  EXPECT_EQ(MNVWKA.ERRTRM, 2);
}

TEST_F(Parse, TheFirstPassReportsEveryErrorAndStopsAtTheEnd) {
  // One mistake in each refused subcommand, in listing order. SAVE gets the same message as the
  // unknown FOO, and A BY A is an error in a design although a means table accepts it.
  setup("MANOVA Y1 Y2 BY A(1,2) / WRITE / READ / SAVE / FOO / DESIGN=A BY A / DESIGN");
  first_pass();
  EXPECT_TRUE(MNVCTL.ABORT);
  // The note on the default error term belongs to a command that runs: none here.
  EXPECT_EQ(messages(), (std::vector<int>{12231, 12230, 12241, 12241, 12090}));
}

TEST_F(Parse, WithinSubjectsDesignsCountTwoStepsEach) {
  setup("MANOVA Y1 Y2 BY A(1,2) / WSFACTORS=T(2) / DESIGN / DESIGN");
  first_pass();
  EXPECT_FALSE(MNVCTL.ABORT) << listing();
  // Each DESIGN brings a within-subjects step ahead of its own, so two of them make four steps.
  EXPECT_EQ(MNVWKA.DSGTOT, 4);
  EXPECT_EQ(MNVWKA.DSGCNT, 2);
  EXPECT_EQ(MNVCTL.TRNCNT, 2);
}

TEST_F(Parse, TheBetweenDesignOfAWithinCommandKeepsItsOwnColumns) {
  // The implicit WSDESIGN has 3 columns; the DESIGN after it has the 5 of factor G.
  for (const char* command : {"MANOVA Y1 Y2 Y3 BY A(1,5) / WSFACTORS=T(3) / DESIGN",
                              "MANOVA Y1 Y2 Y3 BY A(1,5) / WSFACTORS=T(3)"}) {
    SCOPED_TRACE(command);
    setup(command);
    first_pass();
    EXPECT_FALSE(MNVCTL.ABORT) << listing();
    // The larger of the two designs, 1 + 4 = 5 against 1 + 2 = 3, and not their sum. The result
    // must be the same whether DESIGN is written or implied.
    EXPECT_EQ(MNVCTL.MXCOLS, 5);
    EXPECT_EQ(MNVCTL.MXCOL1, 6);
    TearDown();
    SetUp();
  }
}

TEST_F(Parse, WsfactorsAsASubcommandIsRefused) {
  setup("MANOVA Y1 Y2 / DESIGN / WSFACTORS=T(2)");
  first_pass();
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_EQ(messages(), (std::vector<int>{12019}));   // no note for a refused command
}

TEST_F(Parse, TheFullFactorialOfTwoFactors) {
  setup("MANOVA Y1 Y2 BY A(1,2) B(1,3) / DESIGN");
  first_pass();
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.NEFFCT, 4);
  EXPECT_EQ(MNVCTL.NCELLS, 6);
  EXPECT_EQ(MNVWKA.NTERMS, 4);
  EXPECT_EQ(list(MNVWKA.INDFTS, 4), (std::vector<int32>{1, 1, 2, 2}));
  // The first column of each effect: 1 plus the columns of the effects before it. A BY B follows 1
  // + 1 + 2 columns and so starts at 5.
  EXPECT_EQ(list(MNVWKA.INDFCU, 4), (std::vector<int32>{1, 2, 3, 5}));
  EXPECT_EQ(list(MNVWKA.IEFNAM, 4), (std::vector<int32>{0, 1, 2, 3}));
  EXPECT_EQ(row(1), (std::vector<int32>{0, 0, 0}));
  EXPECT_EQ(row(2), (std::vector<int32>{1, 0, 0}));
  EXPECT_EQ(row(3), (std::vector<int32>{0, 1, 0}));
  EXPECT_EQ(row(4), (std::vector<int32>{1, 1, 0}));
  // The constant is not tested; the others go against WITHIN CELLS.
  EXPECT_EQ(list(MNVWKA.IERRS, 4), (std::vector<int32>{99, 1, 1, 1}));
}

TEST_F(Parse, ThreeFactorsInLexicographicOrder) {
  setup("MANOVA Y1 BY A B C(1,2) / DESIGN");
  first_pass();
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  // Effects are ordered by their number of factors first, so C with mask 4 comes before A BY B
  // with mask 3. The constant brings the total to 2 * 2 * 2 = 8.
  EXPECT_EQ(MNVCTL.NEFFCT, 8);
  // A, B, C, A BY B, A BY C, B BY C, A BY B BY C as factor masks.
  EXPECT_EQ(list(MNVWKA.IEFNAM, 8), (std::vector<int32>{0, 1, 2, 4, 3, 5, 6, 7}));
}

struct DesignCase {
  const char* command;
  std::vector<int32> columns;                  // INDFTS per effect
  std::vector<std::vector<int32>> rows;        // INEFFC per term
  // True only where the program adds the constant itself. It is false when the design names
  // CONSTANT, merges it through CONSPLUS or uses MWITHIN.
  bool constant;
};

TEST_F(Parse, EffectListsBecomeDesignTables) {
  // In a row, 1 is a plain factor and partition n is stored as n + 1, so A(1) gives 2. MWITHIN
  // level n is -(n + 1), so B(2) gives -3. A factor marked -1 counts all its levels: A WITHIN B
  // has (3 - 1) * 2 = 4 columns. A + B is one effect built from two terms, hence more rows than
  // effects.
  const DesignCase cases[] = {
      {"MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=A(1)", {1, 1}, {{0, 0, 0}, {2, 0, 0}}, true},
      {"MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=A WITHIN B", {1, 4}, {{0, 0, 0}, {1, -1, 0}}, true},
      {"MANOVA Y1 BY A(1,2) B(1,3) / DESIGN=MWITHIN B(2)", {1}, {{0, -3, 0}}, false},
      {"MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=CONSPLUS A", {3}, {{-1, 0, 0}}, false},
      {"MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=A + B", {1, 3}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       true},
      {"MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=CONSTANT A", {1, 2}, {{0, 0, 0}, {1, 0, 0}}, false},
      {"MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=B A BY B", {1, 1, 2},
       {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, true},
  };
  for (const DesignCase& t : cases) {
    SCOPED_TRACE(t.command);
    setup(t.command);
    first_pass();
    // Saved now because the later pass overwrites both with the figures of its own design step.
    const int32 first_columns = MNVCTL.MXCOLS, first_effects = MNVCTL.NEFFCT;
    later_pass();
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
    EXPECT_EQ(MNVCTL.CONINC != 0, t.constant);
    const int32 effects = static_cast<int32>(t.columns.size());
    EXPECT_EQ(MNVCTL.NEFFCT, effects);
    EXPECT_EQ(list(MNVWKA.INDFTS, effects), t.columns);
    int32 total = 0, first = 1;
    for (int32 e = 1; e <= effects; ++e) {
      EXPECT_EQ(i4(MNVWKA.INDFCU, e), first);
      first += t.columns[e - 1];
      total += t.columns[e - 1];
    }
    EXPECT_EQ(MNVCTL.NCELLS, total);
    // The first pass counted the same columns, and a place for the constant it dropped.
    EXPECT_EQ(first_columns, total);
    // The first pass reserves a place for the constant in each design, so where the constant is
    // not added its effect count is one too high for the tables.
    EXPECT_EQ(first_effects, effects + (t.constant ? 0 : 1));
    EXPECT_EQ(MNVWKA.NTERMS, static_cast<int32>(t.rows.size()));
    for (size_t r = 0; r < t.rows.size(); ++r) EXPECT_EQ(row(static_cast<int32>(r + 1)), t.rows[r]);
    TearDown();
    SetUp();
  }
}

TEST_F(Parse, ConsplusNamesTheEffectThatTakesTheConstant) {
  setup("MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=B CONSPLUS A");
  first_pass();
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  // Counted in the effect list, where B is 1 and A is 2, as no separate constant comes first. A
  // takes 3 columns instead of 2 because the constant is merged into it.
  EXPECT_EQ(MNVCTL.CSPEFF, 2);
  EXPECT_EQ(list(MNVWKA.INDFTS, 2), (std::vector<int32>{1, 3}));
}

TEST_F(Parse, NumberedErrorTermsAndTheEffectsTestedAgainstThem) {
  setup("MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=A VS 1 B=1 A BY B VS WITHIN+RESIDUAL");
  first_pass();
  EXPECT_EQ(MNVCTL.MXERDF, 1);
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.NEFFCT, 4);
  // A is tested against numbered term 1, coded 1 + 3 = 4, and A BY B against WITHIN+RESIDUAL,
  // coded 3. B supplies term 1, so like the constant it is not tested and gets 99.
  EXPECT_EQ(list(MNVWKA.IERRS, 4), (std::vector<int32>{99, 4, 99, 3}));
  // Numbered term 1 is supplied by effect 3, which is B when the constant is counted first.
  EXPECT_EQ(MNVCTL.ERRDEF[0], 3);
  EXPECT_EQ(MNVWKA.NERRDF, 1);
  // Each effect's stored tokens, without its error-term part: A, then B, then A BY B.
  EXPECT_EQ(list(MNVWKA.IEFNML, 4), (std::vector<int32>{0, 1, 1, 3}));
  const int32 a = i4(MNVWKA.IEFNAM, 2);
  EXPECT_EQ(i4(MNVWKA.IEFNAM, 3), a + 3);   // A VS 1 B
}

TEST_F(Parse, TheMinusFormOfAnErrorTerm) {
  // "-1" reaches the reader as one number token.
  setup("MANOVA Y1 BY A(1,3) B(1,2) / DESIGN=A -1 B = 1 A BY B - R");
  first_pass();
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(list(MNVWKA.IERRS, 4), (std::vector<int32>{99, 4, 99, 2}));
}

TEST_F(Parse, RepeatedMwithinTermsAreRefusedOnTheLaterPass) {
  setup("MANOVA Y1 BY A(1,3) / DESIGN=MWITHIN A(1) MWITHIN A(1)");
  first_pass();
  // The first pass only counts and does not compare terms, so the repetition goes unnoticed until
  // the tables are filled.
  EXPECT_FALSE(MNVCTL.ABORT) << listing();
  later_pass();
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_TRUE(reported(12124));
}

TEST_F(Parse, TwoMwithinTermsDropTheConstantOnce) {
  setup("MANOVA Y1 BY A(1,3) / DESIGN=MWITHIN A(1) MWITHIN A(2)");
  first_pass();
  // One column for each MWITHIN term and none for the constant. Taking the constant away once per
  // term would leave too few.
  EXPECT_EQ(MNVCTL.MXCOLS, 2);
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.NCELLS, 2);
}

TEST_F(Parse, ManyTermsGrowTheDesignTables) {
  // The tables sized by the variable list hold (NDEP + 1) * NCELMX = 4 rows.
  setup("MANOVA Y1 BY A(1,2) / DESIGN=A + A + A + A + A + A");
  first_pass();
  // The added constant and six single terms. The first pass records this so that the tables can
  // grow before the later pass writes the rows.
  EXPECT_EQ(MNVWKA.MXTERM, 7);
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVWKA.NTERMS, 7);
  for (int32 t = 2; t <= 7; ++t) EXPECT_EQ(row(t), (std::vector<int32>{1, 0}));
}

TEST_F(Parse, WithinSubjectsStepsOnTheLaterPass) {
  setup("MANOVA Y1 Y2 Y3 BY A(1,2) / WSFACTORS=T(3) / DESIGN");
  first_pass();
  later_pass();   // the implicit WSDESIGN: one design step of its own
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_TRUE(MNVWKA.DSGFLG);
  EXPECT_EQ(MNVWKA.DSGCNT, 1);
  EXPECT_EQ(MNVCTL.TRNDIM, 3);
  // The within factors are stored after the between factor A, so the within step skips one factor.
  // The DESIGN step below goes back to offset 0.
  EXPECT_EQ(MNVWKA.FACOFF, 1);
  EXPECT_EQ(MNVWKA.NFACDS, 1);
  EXPECT_EQ(MNVCTL.NEFFCT, 2);
  EXPECT_EQ(MNVCTL.NCELLS, 3);
  // The transformation step has been prepared but its ANALYSIS has not yet been handled; the next
  // SUBCMD call clears this.
  EXPECT_TRUE(MNVCTL.ANLPND);
  SUBCMD(Wi, Wr);   // the implicit ANALYSIS and the DESIGN
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_FALSE(MNVWKA.DSGFLG);
  EXPECT_FALSE(MNVCTL.ANLPND);
  EXPECT_EQ(MNVWKA.DSGTOT, 2);
  EXPECT_EQ(MNVCTL.NCELLS, 2);
  EXPECT_EQ(MNVWKA.FACOFF, 0);
  EXPECT_TRUE(parse::at_end());
}

TEST_F(Parse, AWsdesignListFillsTheWithinTables) {
  setup("MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2) U(2) / WSDESIGN=T U T BY U / DESIGN");
  first_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  later_pass();
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_TRUE(MNVWKA.DSGFLG);
  EXPECT_TRUE(MNVCTL.WSELST);
  EXPECT_EQ(MNVCTL.NEFFCT, 4);
  EXPECT_EQ(MNVCTL.NCELLS, 4);
  // Both within factors take part in the fourth effect, T BY U. The rows are three entries wide
  // because this step works with two factors.
  EXPECT_EQ(row(4), (std::vector<int32>{1, 1, 0}));
}

// ---- memory plan and model arrays

TEST_F(Parse, CheckOnlyRunReportsThePlan) {
  CMNGLB.NOEXEC = 1;
  setup("MANOVA Y1 BY A(1,2)");
  first_pass();
  // Read before MEMPLN, because the reported requirement is the planned total plus what the work
  // area already held at its peak.
  const int32 held = MNVWKA.WKPEAK;
  MEMPLN(Wi);
  EXPECT_FALSE(MNVCTL.ABORT);
  // The plan of one variable and one factor of two levels, term by term in 8-byte units:
  // 304 + 32 + 32 + 48 + 112 + 56 + 8 + 8 + 16 + 64 + 16 + 128 + 16 + 16 + 16 + 24 + 8 + 40
  // + 32 + 24 + 32 + 32 + 48 + 8 + 8, the group arrays 16 + 48 + 64 + 96 + 96, and the
  // design 40 + 16.
  EXPECT_EQ(MNVWKA.MEMTOT, 1504);
  const std::string n = std::to_string(1504 + held);
  const std::string expected = "\nMANOVA problem requires " + n +
                               " bytes of memory for basic processing\n"
                               "plus memory of size A*B*8 bytes, where A is the maximum of number\n"
                               "of non-empty cells and number of degrees of freedom in the model,\n"
                               "and B is the number of D.F. of the model.\n";
  EXPECT_NE(listing().find(expected), std::string::npos) << listing();
  EXPECT_EQ(MNVCTL.MXERDF, 3);
  EXPECT_EQ(MNVWKA.PLGRSZ, 0);
}

TEST_F(Parse, APlanTheHostCannotSupply) {
  ASSERT_TRUE(host::work_init(64 * 1024));
  // The new work area replaces the one the fixture opened, so both pointers must be taken again.
  // Wi views the same storage as 4-byte integers.
  Wr = host::work_base();
  Wi = reinterpret_cast<int32*>(Wr);
  host::work_call_begin();
  setup("MANOVA Y1 BY A(1,100)");
  // The small area is still enough for parsing; only the plan for 100 cells exceeds it. This check
  // makes sure that the failure comes from MEMPLN.
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  first_pass();
  MEMPLN(Wi);
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_EQ(messages(), (std::vector<int>{12126, 12196}));
  EXPECT_NE(listing().find("\nAt least " + std::to_string(MNVWKA.MEMTOT) +
                           " bytes of memory are needed for basic processing\n"),
            std::string::npos)
      << listing();
}

TEST_F(Parse, ModelArraysFollowTheMaxima) {
  setup("MANOVA Y1 Y2 BY A(1,2)");
  first_pass();
  // Kept from before the memory plan and the model arrays, after which the maximum is one higher.
  const int32 edf = MNVCTL.MXEDF;
  MEMPLN(Wi);
  MDLARR(Wi, Wi);
  ASSERT_FALSE(MNVCTL.ABORT) << listing();
  EXPECT_EQ(MNVCTL.MXEDF, edf + 1);
  const int32 slot = IWDNDX("ISSRES", &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKHIGH);
  // Slots count from 1, so a value that is not positive must stop the test before slot - 1 is used
  // as an index.
  ASSERT_GT(slot, 0);
  // MXCOL1 is 3 here, one more than the constant and the single column of A, so 19 is the largest
  // and 3 * 19 = 57.
  EXPECT_EQ(MNVWKA.WKCNT[slot - 1], 57);   // 3 * max(3, 19, MXCOL1)
  EXPECT_EQ(MNVWKA.ISSWTH, MNVWKA.ISSRES + 2);
  EXPECT_EQ(MNVWKA.ICELSD, MNVWKA.ICELLM + 2 * 2);
  EXPECT_EQ(WKLOCN("IPLOTR", Wi), 0);       // no plot asked for
}

}  // namespace
