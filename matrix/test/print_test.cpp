// PRINT's layouts (integer, fixed, scaled, blocks, labels), its titles and warnings, the
// option-block setters and resets, and DISPLAY.
#include <cfloat>
#include <functional>
#include "run_fixture.h"

namespace mtc::test {
namespace {

// Each test emits a small program with EMTVAR, con, text8 and EMTOPR, executes it with run() and
// compares the listing or the option block. A, L and N are descriptor indexes that are of no use
// until fresh() has declared the variables, so fresh() comes first, and again for each case of a
// loop.
class Print : public Runtime {
 public:
  int32 A = 0, L = 0, N = 0;
  void fresh() {
    restart();
    A = var("A");
    L = var("L");
    N = var("N");
  }
  // The text constant of up to 8 characters, as the compiler emits one.
  void text8(const char* s) {
    // Exactly 8 bytes with no terminating zero: "F8.2" is filled up with four blanks, and a longer
    // text is cut after its eighth character.
    char bytes[8];
    std::memset(bytes, ' ', 8);
    std::memcpy(bytes, s, std::min<size_t>(8, std::strlen(s)));
    EMTCON8(bytes, W);
  }
  void print(int32 od) {
    EMTVAR(od, W);
    EMTOPR(OP_PRNT, 1, W);
  }
  // The listing's lines after "Run"-free set-up, blank lines kept.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::string all = text(), line;
    for (char ch : all) {
      // A line counts only once its newline is met; text after the last newline is not returned.
      if (ch == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    return out;
  }
};

struct LayoutCase {
  const char* name;
  int32 rows, cols;
  std::vector<real64> values;
  std::vector<std::string> expect;   // the lines after the title
};

// The largest cell decides for all. Whole numbers below 1E10 print in fields of the longest
// number's digits plus two: 12345 gives width 7. Otherwise large values are scaled, and small
// cells lose digits: 3 under 10 ** 10 is 0.0000000003 and prints as zero with nine decimals.
TEST_F(Print, FreeFormatChoosesOneLayoutForTheWholeMatrix) {
  // The missing value is the lowest finite double. It must stay out of the search for the largest
  // cell, or the scale would be 10 ** 308 instead of the 10 ** 5 that 123456.7 calls for.
  const real64 miss = -DBL_MAX;
  const LayoutCase cases[] = {
      {"integers up to 12345", 1, 2, {12345, -1}, {"  12345     -1"}},
      {"largest 0.5", 1, 2, {0.5, -0.25}, {"  0.5000000000 -0.2500000000"}},
      {"largest 123456.7", 1, 2, {123456.7, 10},
       {"  10 ** 5   X", "   1.234567000   0.000100000"}},
      {"whole 1E10 is scaled", 1, 2, {1e10, 3}, {"  10 ** 10   X", "   1.000000000   0.000000000"}},
      {"whole below 1E10", 2, 1, {9999999999.0, 0}, {"  9999999999", "           0"}},
      {"missing keeps its mark under a scale", 1, 2, {123456.7, miss},
       {"  10 ** 5   X", "   1.234567000             ."}},
      {"void", 0, 0, {}, {"The matrix is void."}},
  };
  for (const LayoutCase& c : cases) {
    fresh();
    CMNGLB.SYSMVL = miss;
    set(A, c.rows, c.cols, c.values);
    print(A);
    run();
    ASSERT_FALSE(failed()) << c.name << "\n" << text();
    std::vector<std::string> got = lines();
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got[0], "A") << c.name;
    // The title is checked apart and removed, leaving the lines that the case lists.
    got.erase(got.begin());
    EXPECT_EQ(got, c.expect) << c.name << "\n" << text();
  }
}

TEST_F(Print, WideMatricesPrintInColumnBlocks) {
  fresh();
  // The largest value, 12, has two digits, so fields are 4 wide and 40 / 4 = 10 columns fit in the
  // first block.
  CMNGLB.PAGWID = 40;
  std::vector<real64> v;
  for (int32 i = 1; i <= 12; ++i) v.push_back(i);
  set(A, 1, 12, v);
  print(A);
  run();
  ASSERT_FALSE(failed()) << text();
  const std::vector<std::string> expect = {
      "A", "Columns 1 - 10", "   1   2   3   4   5   6   7   8   9  10", "Columns 11 - 12",
      "  11  12"};
  EXPECT_EQ(lines(), expect);
}

TEST_F(Print, ColumnLabelsStandRightJustifiedOverTheirColumns) {
  fresh();
  set(A, 2, 2, {1, 2, 3, 4});
  char labels[16];
  std::memcpy(labels, "A       LONGNAME", 16);
  // A character cell is the 8 bytes of a double, so 16 characters fill two cells, and memcpy moves
  // them without any numeric conversion.
  real64 cells[2];
  std::memcpy(cells, labels, 16);
  set(L, 1, 2, {cells[0], cells[1]});
  char rows[16];
  std::memcpy(rows, "R1      SECOND  ", 16);
  std::memcpy(cells, rows, 16);
  set(N, 2, 1, {cells[0], cells[1]});
  // A is emitted first and waits on the stack while each label setter consumes the operand emitted
  // just before it. PRINT then finds A on top.
  EMTVAR(A, W);
  EMTVAR(L, W);
  EMTOPR(OP_COLL, 1, W);
  EMTVAR(N, W);
  EMTOPR(OP_ROWN, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  ASSERT_FALSE(failed()) << text();
  // Numbers of one digit would need fields of 3, but the 8 characters of LONGNAME widen both
  // columns to 9. With 6 for SECOND, the longest row label, each line is 6 + 9 + 9 = 24 long.
  const std::vector<std::string> expect = {"A", "              A LONGNAME", "R1            1        2",
                                           "SECOND        3        4"};
  EXPECT_EQ(lines(), expect);
  // The label matrix keeps what the user gave it.
  const std::vector<real64> kept = values(L);
  EXPECT_EQ(std::memcmp(kept.data(), labels, 16), 0);
}

// The same label serves as L and as N, one given through OP_ROWN and the other through OP_ROWL.
// Giving both is a warning and not an error, so the matrix still prints.
TEST_F(Print, TitlesComeFromTitleOrTheVariableAndBothLabelKindsWarn) {
  fresh();
  set(A, 1, 1, {7});
  real64 label;
  std::memcpy(&label, "ROW     ", 8);
  set(L, 1, 1, {label});
  set(N, 1, 1, {label});
  EMTVAR(A, W);
  text8("Result");
  EMTOPR(OP_TITL, 1, W);
  EMTVAR(L, W);
  EMTOPR(OP_ROWN, 1, W);
  EMTVAR(N, W);
  EMTOPR(OP_ROWL, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  ASSERT_FALSE(failed()) << text();
  const std::string out = text();
  EXPECT_TRUE(contains(out, "Result\n")) << out;
  // The title replaces the variable's name: no line may consist of A alone.
  EXPECT_FALSE(contains(out, "\nA\n")) << out;
  EXPECT_TRUE(contains(out, "Warning 12480")) << out;
  EXPECT_EQ(MXCMN.OPTBLK.OBTITL[0], 0);   // the PRINT fields are reset afterwards
  EXPECT_EQ(MXCMN.OPTBLK.OBSPAC, 1);
}

TEST_F(Print, AnUndefinedMatrixIsReportedAndThePrintFieldsStillReset) {
  fresh();
  EMTVAR(A, W);
  // Spacing is set to 3 so that the 1 checked at the end shows a real reset and not a field that
  // was never touched.
  con(3);
  EMTOPR(OP_SPAC, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "12332")) << text();
  EXPECT_EQ(MXCMN.OPTBLK.OBSPAC, 1);
}

// One option statement: program emits it and check reads the option block after the run. When
// error is not 0, the run must fail with that number in the listing and check is not called.
struct OptionCase {
  const char* name;
  std::function<void(Print&)> program;
  std::function<bool(const OptBlk&)> check;
  int error;
};

TEST_F(Print, SettersStoreTheirValuesAndResetsClearTheirStatement) {
  // A single SIZE value sets the first field and leaves the second at 1, and fractions are cut:
  // 2.9 becomes 2. Three values, or a variable without a value, are errors with their own numbers.
  const OptionCase cases[] = {
      {"SIZE=5", [](Print& t) { t.con(5); EMTOPR(OP_SIZE, 1, t.W); },
       [](const OptBlk& o) { return o.OBSIZE[0] == 5 && o.OBSIZE[1] == 1; }, 0},
      {"SIZE={5,3}", [](Print& t) { t.matrix(1, 2, {5, 3}); EMTOPR(OP_SIZE, 1, t.W); },
       [](const OptBlk& o) { return o.OBSIZE[0] == 5 && o.OBSIZE[1] == 3; }, 0},
      {"SIZE=2.9", [](Print& t) { t.con(2.9); EMTOPR(OP_SIZE, 1, t.W); },
       [](const OptBlk& o) { return o.OBSIZE[0] == 2 && o.OBSIZE[1] == 1; }, 0},
      {"SIZE={1,2,3}", [](Print& t) { t.matrix(1, 3, {1, 2, 3}); EMTOPR(OP_SIZE, 1, t.W); },
       [](const OptBlk&) { return true; }, 14339},
      {"SIZE=U", [](Print& t) { EMTVAR(t.A, t.W); EMTOPR(OP_SIZE, 1, t.W); },
       [](const OptBlk&) { return true; }, 14328},
      {"FIELD=1 TO 20 BY 4",
       [](Print& t) { t.con(1); t.con(20); t.con(4); EMTOPR(OP_FIELD, 3, t.W); },
       [](const OptBlk& o) { return o.OBFLD1 == 1 && o.OBFLD2 == 20 && o.OBFLD3 == 4; }, 0},
      {"MISSING=-9", [](Print& t) { t.con(-9); t.con(3); EMTOPR(OP_MISS, 2, t.W); },
       [](const OptBlk& o) { return o.OBMISV == -9.0 && o.OBMISS == 3; }, 0},
      {"WRITE reset after HOLD and MODE",
       [](Print& t) {
         // HOLD and a mode are set first so that the reset has something to undo. Modes are kept
         // in 8 characters, which is why the default reads RECTANGU.
         EMTOPR(OP_HOLD, 0, t.W);
         t.text8("TRIANGUL");
         EMTOPR(OP_WMOD, 1, t.W);
         EMTOPR(OP_WRTI, 0, t.W);
       },
       [](const OptBlk& o) { return o.OBHOLD == 0 && std::memcmp(o.OBMODE, "RECTANGU", 8) == 0; },
       0},
      {"MODE", [](Print& t) { t.text8("SYMMETRI"); EMTOPR(OP_MODE, 1, t.W); },
       [](const OptBlk& o) { return std::memcmp(o.OBMODE, "SYMMETRI", 8) == 0; }, 0},
      {"GET reset", [](Print& t) { EMTOPR(OP_GETI, 0, t.W); },
       [](const OptBlk& o) { return o.OBFILE == 999 && o.OBMISS == 0; }, 0},
  };
  for (const OptionCase& c : cases) {
    fresh();
    // Called after fresh(), because a program may read t.A, whose index is set there.
    c.program(*this);
    run();
    if (c.error != 0) {
      EXPECT_TRUE(failed()) << c.name;
      EXPECT_TRUE(contains(text(), std::to_string(c.error))) << c.name << "\n" << text();
    } else {
      EXPECT_FALSE(failed()) << c.name << "\n" << text();
      EXPECT_TRUE(c.check(MXCMN.OPTBLK)) << c.name;
    }
    CMNGLB.ERRFLG = 0;
  }
}

// L and N are declared as well but have no value, so A alone is listed.
TEST_F(Print, DisplayDictionaryListsDefinedMatricesWithTheirSizes) {
  fresh();
  set(A, 3, 4, std::vector<real64>(12, 1.0));
  EMTOPR(OP_DICT, 0, W);
  run();
  const std::vector<std::string> expect = {
      "", "Variables ---   Name             #Rows   #Columns",
      "                A                    3          4"};
  EXPECT_EQ(lines(), expect);
}

TEST_F(Print, DisplayStatusShowsHowFullTheTablesAre) {
  fresh();
  set(A, 2, 3, {1, 2, 3, 4, 5, 6});
  while (MXCMN.OTTOP < 40) push(1, 1, {0});
  // Called directly, with no program run, which is why the control register shows 0 entries. The
  // operand stack has been filled to 40 of its 80 entries, hence 50 percent; the named variables
  // are part of the 40.
  XQTDSS(W);
  const std::string out = text();
  EXPECT_TRUE(contains(out, "Internal status --- entries    total-entries    %full\n")) << out;
  EXPECT_TRUE(contains(out, "\nOperand stack           40            80           50\n")) << out;
  EXPECT_TRUE(contains(out, "\nControl register         0            20            0\n")) << out;
  EXPECT_TRUE(contains(out, "\nPrimary workspace        6")) << out;
  EXPECT_TRUE(contains(out, "\nSecondary storage        0         12800            0\n")) << out;
  EXPECT_FALSE(contains(out, "Symbol table")) << out;
  POPOPS(40, W);
  // One statement at a time the compiling side's tables are shown too; no capacity is 0%.
  relisting();
  // STMODE is global state: it is raised for this one call and put back before the checks.
  CMNGLB.STMODE = 1;
  XQTDSS(W);
  CMNGLB.STMODE = 0;
  EXPECT_TRUE(contains(text(), "\nSymbol table             0             0            0\n"))
      << text();
  EXPECT_TRUE(contains(text(), "\nSemantic stack")) << text();
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// The parts expected from one format text. A repeat of 0 means that none was written, and
// defaulted tells a width filled in by the parser from one that was given.
struct FormatCase {
  const char* text;
  int32 status, repeat, code, width, decimals;
  bool defaulted;
};

// "3F8.2" splits into repeat 3, name F with code 5, width 8 and 2 decimals. Letters may be lower
// case and blanks around the text are skipped. A bare F gets width 8 and raises defaulted. A
// accepts a width but no decimals, so A8.2 fails where F8.2 passes.
TEST(PrintFormat, TheFormatTextIsParsedIntoRepeatNameWidthAndDecimals) {
  const FormatCase cases[] = {
      {"F8.2", 0, 0, 5, 8, 2, false},
      {"3F8.2", 0, 3, 5, 8, 2, false},
      {"12COMMA10", 0, 12, 3, 10, 0, false},
      {"  e12.4  ", 0, 0, 17, 12, 4, false},
      {"F", 0, 0, 5, 8, 0, true},
      {"A8", 0, 0, 1, 8, 0, false},
      {"A8.2", 4358, 0, 0, 0, 0, false},
      {"F8.2X", 4360, 0, 0, 0, 0, false},
      {"F8.", 4362, 0, 0, 0, 0, false},
      {"F.2", 4361, 0, 0, 0, 0, false},
      {"Q8", 4356, 0, 0, 0, 0, false},
      {"F8-2", 4357, 0, 0, 0, 0, false},
      {"FFFFFFFFF8", 4356, 0, 0, 0, 0, false},   // a name longer than 8 is no name
  };
  for (const FormatCase& c : cases) {
    int32 repeat = -1, code = -1, width = -1, decimals = -1, status = -1;
    flag defaulted = 0;
    FMTPRS(c.text, static_cast<int32>(std::strlen(c.text)), repeat, code, width, decimals,
           defaulted, status);
    EXPECT_EQ(status, c.status) << c.text;
    // The other results are compared only when the text was accepted.
    if (c.status != 0) continue;
    EXPECT_EQ(repeat, c.repeat) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
    EXPECT_EQ(defaulted != 0, c.defaulted) << c.text;
  }
  struct Check { const char* text; int32 status; };
  // FMTCHK gives 0 for a usable text, 1 for one that is all blank and 2 for a leading blank or a
  // comma. Trailing blanks are accepted. It is stricter than FMTPRS, which skips leading blanks.
  for (const Check& c : {Check{"F8.2    ", 0}, Check{"        ", 1}, Check{" F8", 2},
                         Check{"F8,2", 2}}) {
    int32 status = -1;
    FMTCHK(c.text, static_cast<int32>(std::strlen(c.text)), status);
    EXPECT_EQ(status, c.status) << '"' << c.text << '"';
  }
}

TEST_F(Print, AFormatPrintsEveryCellInItsFieldAndItsRepeatLimitsTheBlock) {
  fresh();
  set(A, 2, 3, {1.5, -2.25, 7, 1234, 0, 8});
  EMTVAR(A, W);
  text8("2F6.2");
  EMTOPR(OP_FORP, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  ASSERT_FALSE(failed()) << text();
  // A blank goes before each field, so F6.2 takes 7 columns. 1234.00 needs 7 characters and the
  // field has 6, so it prints as asterisks. The repeat of 2 ends the first block after column 2,
  // though the page has room for the third.
  const std::vector<std::string> expect = {"A", "Columns   1 -   2", "   1.50  -2.25",
                                           " ******   0.00", "Columns   3 -   3", "   7.00",
                                           "   8.00"};
  EXPECT_EQ(lines(), expect);
}

// FMTPRS accepts a bare F and supplies width 8, but PRINT insists on a width that was written out.
TEST_F(Print, AFormatWithoutAWidthIsRefused) {
  fresh();
  set(A, 1, 1, {1});
  EMTVAR(A, W);
  text8("F");
  EMTOPR(OP_FORP, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "Error 12558")) << text();
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// SPLIT outlives its statement: it keeps its own copy of every value, whatever happens to
// the operand afterwards.
TEST_F(Print, SplitKeepsACopyOfAllItsValues) {
  fresh();
  matrix(1, 3, {1, 2, 3});
  EMTOPR(OP_SPLT, 1, W);
  set(A, 1, 2, {7, 8});
  EMTVAR(A, W);
  EMTOPR(OP_SPLT, 1, W);
  // A is overwritten after the second SPLIT. If the option block shared A's record, the values
  // read at the end would no longer be 7 and 8.
  matrix(1, 1, {0});
  assign(A);
  run();
  ASSERT_FALSE(failed()) << text();
  const OptBlk& o = MXCMN.OPTBLK;
  // The fields after the record hold its shape, 1 by 2: the second SPLIT has replaced the 1 by 3
  // of the first.
  EXPECT_EQ(o.OBSPLT[1], 1);
  EXPECT_EQ(o.OBSPLT[2], 2);
  EXPECT_EQ(o.OBSPLT[3], 0);
  EXPECT_EQ(values_of(o.OBSPLT[0], 2), (std::vector<real64>{7, 8}));
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// With row labels a block holds only the columns that fit beside them: none is cut off.
TEST_F(Print, FormattedBlocksLeaveRoomForTheRowLabels) {
  fresh();
  // The label takes 8 of the 40 columns and F8.2 takes 9 with its blank, so 32 / 9 leaves room for
  // 3 columns. Without the label all four would fit, in 36.
  CMNGLB.PAGWID = 40;
  set(A, 1, 4, {1, 2, 3, 4});
  real64 label;
  std::memcpy(&label, "LONGNAME", 8);
  set(L, 1, 1, {label});
  EMTVAR(A, W);
  text8("F8.2");
  EMTOPR(OP_FORP, 1, W);
  EMTVAR(L, W);
  EMTOPR(OP_ROWL, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  ASSERT_FALSE(failed()) << text();
  const std::vector<std::string> expect = {"A", "Columns   1 -   3",
                                           "LONGNAME     1.00     2.00     3.00",
                                           "Columns   4 -   4", "LONGNAME     4.00"};
  EXPECT_EQ(lines(), expect);
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// The scale's power of ten is that of the largest value, whatever rounding the search for it
// meets: each value prints with one digit before the point. Powers worked out by hand.
TEST_F(Print, TheScaleIsThePowerOfTenOfTheLargestValue) {
  struct Case {
    real64 value;
    const char* scale;
    const char* row;
  };
  // The sign plays no part in the scale: -2.5e-13 gives 10 ** -13 and prints as -2.5. 9.5e89 must
  // stay at 89, as rounding up to 90 would print it as 0.95.
  const Case cases[] = {
      {1e-12, "  10 ** -12   X", "   1.000000000"},
      {-2.5e-13, "  10 ** -13   X", "  -2.500000000"},
      {1e72, "  10 ** 72   X", "   1.000000000"},
      {9.5e89, "  10 ** 89   X", "   9.500000000"},
      {1e-300, "  10 ** -300   X", "   1.000000000"},
      {1e-5, "  10 ** -5   X", "   1.000000000"},
  };
  for (const Case& c : cases) {
    fresh();
    set(A, 1, 1, {c.value});
    print(A);
    run();
    ASSERT_FALSE(failed()) << c.value << "\n" << text();
    const std::vector<std::string> expect = {"A", c.scale, c.row};
    EXPECT_EQ(lines(), expect) << c.value;
  }
}

// A field of no width would print the matrix as blank lines: it is refused.
TEST_F(Print, AFormatOfWidthZeroIsRefused) {
  // Here the width is written but is 0, which has its own error number, apart from the one for a
  // width left out.
  for (const char* format : {"F0.0", "A0", "E0"}) {
    fresh();
    set(A, 1, 2, {1, 2});
    EMTVAR(A, W);
    text8(format);
    EMTOPR(OP_FORP, 1, W);
    EMTOPR(OP_PRNT, 1, W);
    run();
    EXPECT_TRUE(failed()) << format;
    EXPECT_TRUE(contains(text(), "Error 4363")) << format << "\n" << text();
  }
}

// Cells printed as characters, and labels, may hold a number's bytes; control characters
// among them print as blanks, so the listing stays text.
TEST_F(Print, ControlBytesOfCharacterCellsPrintAsBlanks) {
  fresh();
  // 3.0 is the bytes 00 00 00 00 00 00 08 40: seven control bytes and "@".
  set(A, 1, 1, {3.0});
  set(L, 1, 1, {3.0});
  EMTVAR(A, W);
  text8("A8");
  EMTOPR(OP_FORP, 1, W);
  EMTVAR(L, W);
  EMTOPR(OP_ROWL, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  ASSERT_FALSE(failed()) << text();
  const std::vector<std::string> got = lines();
  // Checked first, as the next line reads the second entry.
  ASSERT_EQ(got.size(), 2u) << text();
  // The label fills 8 columns; the cell's 8 characters end a field 9 wide.
  EXPECT_EQ(got[1], "       @        @");
  // The cast matters where char is signed: a byte of 128 or more would be negative and fail the
  // comparison with 32.
  for (char ch : text()) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 32);
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// A FORMAT field wider than the room beside the row labels is narrowed to that room: the
// values still print, within the page.
TEST_F(Print, AFieldWiderThanTheRoomBesideTheLabelsIsNarrowedToIt) {
  fresh();
  CMNGLB.PAGWID = 40;
  set(A, 1, 2, {1, 2});
  real64 label;
  std::memcpy(&label, "LONGNAME", 8);
  set(L, 1, 1, {label});
  EMTVAR(A, W);
  // A field of 35 would fit the page of 40 on its own; it is the label beside it that makes it too
  // wide.
  text8("F35.2");
  EMTOPR(OP_FORP, 1, W);
  EMTVAR(L, W);
  EMTOPR(OP_ROWL, 1, W);
  EMTOPR(OP_PRNT, 1, W);
  run();
  ASSERT_FALSE(failed()) << text();
  // 40 columns less the 8 of the label: one field of 32, the value at its right end.
  const std::string pad(28, ' ');
  const std::vector<std::string> expect = {"A", "Columns   1 -   1", "LONGNAME" + pad + "1.00",
                                           "Columns   2 -   2", "LONGNAME" + pad + "2.00"};
  EXPECT_EQ(lines(), expect);
}

}  // namespace
}  // namespace mtc::test
