// Design-matrix rows of the cell re-reader: factor codes, partitions, nesting and continuous
// terms, against rows built here from the one-way bases by their definitions.
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "file_text.h"

namespace {

// Compares the rows CELRRD produces with rows computed from small basis functions, and then the
// arrays TRNDES stores with those same rows. Terms, levels, bases and cell data are handed over
// through the global blocks and work-area locations, so prepare has to run before rows. CELRRD is
// a stepper: CRFRST starts a pass, each call yields one row, and CRDONE marks the end. The last
// tests cover the level odometer, the within-subjects mode and the printed one-way bases.
class Rows : public ::testing::Test {
 protected:
  real64* Wr = nullptr;
  int32* Wi = nullptr;
  // Kept apart because the two kinds are freed with different element lengths, 8 and 4 bytes.
  std::vector<std::pair<int32, int32>> reals, ints;

  std::FILE* file = nullptr;

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    ASSERT_TRUE(host::work_init(1 << 20));
    Wr = host::work_base();
    // Both pointers view the same storage. A location counts in units of its own type, so one from
    // real belongs with R and one from integer with I.
    Wi = reinterpret_cast<int32*>(Wr);
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MNVCTL.LTRUE = 1;
    CMNGLB.ERRFLG = 0;
    host::work_call_begin();
  }
  void TearDown() override {
    for (auto [loc, n] : reals) FREMEM(loc, 8, 8, n, Wr);
    for (auto [loc, n] : ints) FREMEM(loc, 4, 4, n, Wr);
    // Checked after both loops, when the blocks taken through real and integer have been given
    // back.
    EXPECT_EQ(host::work_call_end(), 0);
    host::listing_open(nullptr);
    std::fclose(file);
  }
  std::string listing() {
    return file_text(file);
  }
  // Unlike integer, this does not clear the block; the caller has to fill what it reads.
  int32 real(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 8, n, 8, Wr));
    reals.push_back({loc, n});
    return loc;
  }
  int32 integer(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 4, n, 4, Wr));
    std::fill(Wi + loc - 1, Wi + loc - 1 + n, 0);
    ints.push_back({loc, n});
    return loc;
  }
  real64* R(int32 loc) { return Wr + loc - 1; }
  int32* I(int32 loc) { return Wi + loc - 1; }

  // Factors A (2 levels, DEVIATION) and B (3 levels, SIMPLE), one cell per combination, two
  // variables whose cell means are 10 a + b and a b.
  void prepare(const std::vector<std::vector<int32>>& terms) {
    // Sets up in a fixed order: levels and contrast types, CONDEF for each factor, BASPAR for the
    // bases, then the cells and the terms. Each term is three codes: one for A, one for B, one for
    // a continuous part.
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    C.NBFAC = C.NFACT = 2;
    C.NLEVS[0] = 2;
    C.NLEVS[1] = 3;
    C.CONTYP[0] = 1;
    C.CONTYP[1] = 6;
    C.MAXLEV = 3;
    K.NFACDS = 2;
    K.ILEVCU = integer(40 * 4);
    // ILEVSZ is the second half of the block of 160 integers, so only ILEVCU is recorded for
    // freeing.
    K.ILEVSZ = K.ILEVCU + 80;
    for (int32 k = 1; k <= 2; ++k) CONDEF(I(K.ILEVSZ), I(K.ILEVCU), nullptr, C.INT0, k, nullptr);
    K.IXKONE = real(9 * 3);
    BASPAR(Wr, Wr, Wi);
    C.NDEP = 2;
    C.NCELNE = 6;
    K.INCELL = integer(6);
    K.IXNOBS = real(6);
    K.ICELLM = real(12);
    for (int32 c = 0; c < 6; ++c) {
      const int32 a = c / 3 + 1, b = c % 3 + 1;
      // The cell code is 0-based with radix 3. Cell c = 4 has a = 2 and b = 2, so its code is 4
      // and its means are 22 and 4.
      I(K.INCELL)[c] = (a - 1) * 3 + b - 1;
      R(K.IXNOBS)[c] = 1.0;
      R(K.ICELLM)[c] = 10.0 * a + b;
      // The second variable follows the six means of the first.
      R(K.ICELLM)[c + 6] = a * b;
    }
    K.NTERMS = static_cast<int32>(terms.size());
    K.INEFFC = integer(3 * K.NTERMS);
    for (int32 e = 0; e < K.NTERMS; ++e)
      for (int32 k = 0; k < 3; ++k) I(K.INEFFC)[3 * e + k] = terms[e][k];
    C.NCELLS = 64;
  }
  // The rows of the six cells in mode 1.
  std::vector<std::vector<real64>> rows(int32 columns) {
    // Restarts the reader and collects rows until it reports the end. The argument must be the
    // total number of columns of the terms given to prepare.
    MNVHDG.CRMODE = 1;
    MNVHDG.CRMEAN = 0;
    MNVHDG.CRFRST = 1;
    MNVCTL.NCELLS = columns;
    std::vector<std::vector<real64>> out;
    for (;;) {
      // One extra entry holds 555 as a guard; a row written too long would change it.
      std::vector<real64> row(columns + 1, 555.0);
      real64 values[2], weight = 0;
      CELRRD(Wr, Wi, Wr, row.data(), values, weight);
      EXPECT_FALSE(MNVCTL.ABORT);
      // Tested before the row is stored, since the call that reports the end brings no cell. ABORT
      // is tested too, because the EXPECT above does not leave the loop.
      if (MNVHDG.CRDONE || MNVCTL.ABORT) break;
      EXPECT_EQ(row[columns], 555.0) << "row longer than " << columns;
      row.pop_back();
      out.push_back(row);
    }
    return out;
  }
};

real64 dev(int32 a) { return a == 1 ? 1.0 : -1.0; }                 // A, deviation
// Level 1 gives 2/3 and -1/3, level 2 gives -1/3 and 2/3, and level 3 gives -1/3 twice.
real64 simple(int32 b, int32 col) { return (b == col ? 1.0 : 0.0) - 1.0 / 3; }   // B, col 1..2
real64 delta(int32 b, int32 col) { return b == col ? 1.0 : 0.0; }

TEST_F(Rows, FactorialTermsMultiplyTheOneWayBases) {
  prepare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  // 1 + 1 + 2 + 1 x 2 = 6 columns. The cell with a = 2, b = 2 has 1, -1, -1/3, 2/3, 1/3, -2/3.
  const auto got = rows(6);
  ASSERT_EQ(got.size(), 6u);
  for (int32 c = 0; c < 6; ++c) {
    const int32 a = c / 3 + 1, b = c % 3 + 1;
    const std::vector<real64> want = {1.0, dev(a), simple(b, 1), simple(b, 2),
                                      dev(a) * simple(b, 1), dev(a) * simple(b, 2)};
    for (int32 j = 0; j < 6; ++j) EXPECT_NEAR(got[c][j], want[j], 1e-15) << c << "," << j;
  }
}

TEST_F(Rows, PartitionCodesPickSingleContrastColumns) {
  // B(1) and B(2): the parts of one degree of freedom each.
  prepare({{0, 2, 0}, {0, 3, 0}});
  const auto got = rows(2);
  for (int32 c = 0; c < 6; ++c) {
    const int32 b = c % 3 + 1;
    EXPECT_NEAR(got[c][0], simple(b, 1), 1e-15);
    EXPECT_NEAR(got[c][1], simple(b, 2), 1e-15);
  }
}

TEST_F(Rows, NestingUsesOneColumnPerLevelOfTheOuterFactor) {
  // A WITHIN B: (2 - 1) x 3 columns; MWITHIN B(2) and B(3): one column each.
  prepare({{1, -1, 0}, {0, -3, 0}, {0, -4, 0}});
  const auto got = rows(5);
  for (int32 c = 0; c < 6; ++c) {
    const int32 a = c / 3 + 1, b = c % 3 + 1;
    const std::vector<real64> want = {dev(a) * delta(b, 1), dev(a) * delta(b, 2),
                                      dev(a) * delta(b, 3), delta(b, 2), delta(b, 3)};
    // The expected values are 0, 1 or -1, so they are compared exactly, with no tolerance for
    // thirds.
    for (int32 j = 0; j < 5; ++j) EXPECT_EQ(got[c][j], want[j]) << c << "," << j;
  }
}

TEST_F(Rows, ContinuousTermsRepeatTheBlockPerVariable) {
  // A BY POOL(Y1 Y2): A's column times each variable's value, the first variable first.
  prepare({{0, 0, 0}, {1, 0, 2 * 2001 + 1}});
  const auto got = rows(3);
  for (int32 c = 0; c < 6; ++c) {
    const int32 a = c / 3 + 1, b = c % 3 + 1;
    EXPECT_EQ(got[c][0], 1.0);
    // For a = 2, b = 2 the means are 22 and 4 and A's column is -1, which gives -22 and -4.
    EXPECT_EQ(got[c][1], dev(a) * (10.0 * a + b));
    EXPECT_EQ(got[c][2], dev(a) * (a * b));
  }
}

TEST(CellColumns, OdometerRunsTheLastPositionFastest) {
  MNVCTL.LTRUE = 1;
  int32 current[3] = {1, 2, 1};
  // The middle position has equal limits and stays at 2, leaving 2 x 1 x 3 = 6 combinations.
  const int32 low[3] = {1, 2, 1}, high[3] = {2, 2, 3};
  std::vector<std::vector<int32>> seen;
  flag done = 0;
  while (!done) {
    // Stored before stepping, so the starting combination is included; done is set by the step
    // after the last one.
    seen.push_back({current[0], current[1], current[2]});
    CELCOL(current, low, high, 3, done);
  }
  const std::vector<std::vector<int32>> want = {{1, 2, 1}, {1, 2, 2}, {1, 2, 3},
                                                {2, 2, 1}, {2, 2, 2}, {2, 2, 3}};
  EXPECT_EQ(seen, want);
}

}  // namespace

namespace {

// The design arrays of the design set-up and the storage IDESMN ends with.
TEST_F(Rows, DesignArraysHoldOneRowPerCell) {
  struct Case {
    const char* what;
    flag solution, unique, means;
    int shares;   // IDESMN: 0 not set up, 1 IDESDV's storage, 2 ISVDES's, 3 its own block
  };
  const Case cases[] = {
      {"nothing kept", 0, 1, 0, 0},
      {"predicted means only", 0, 1, 1, 0},
      {"solution, sequential", 1, 0, 0, 1},
      {"solution, unique, means", 1, 1, 1, 2},
      {"solution, unique", 1, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    // Taken from the row reader before TRNDES runs, so both ways of building the design must
    // agree.
    const std::vector<std::vector<real64>> want = rows(4);
    K.WKNSLT = WKSLOTS;
    std::memset(C.WKNAME, ' ', sizeof C.WKNAME);
    C.NCELLS = 4;
    C.NEFFCT = K.NTERMS;
    K.INDFTS = integer(3);
    K.INDFCU = integer(4);
    K.INDFT1 = integer(3);
    K.INDFC1 = integer(4);
    K.IWORK1 = real(16);
    // IWORK2 is the second half of the 16 reals and is not freed separately.
    K.IWORK2 = K.IWORK1 + 8;
    C.PDSOLN = c.solution;
    C.SSUNIQ = c.unique;
    C.PRDMNF = c.means;
    // Location 0 means that an array does not exist, which the checks below depend on.
    K.IDESGN = K.ISVDES = K.IDESDV = K.IDESMN = 0;
    TRNDES(Wr, Wi);
    ASSERT_FALSE(C.ABORT);
    const bool any = c.solution || c.means;
    EXPECT_EQ(C.DSGALC, any ? 1 : 0);
    // Built after TRNDES, so that it holds the locations just assigned.
    const int32 shares[] = {0, K.IDESDV, K.ISVDES, K.IDESMN};
    if (c.shares == 0) {
      EXPECT_EQ(K.IDESMN, 0);
    }
    if (c.shares == 1 || c.shares == 2) {
      EXPECT_EQ(K.IDESMN, shares[c.shares]);
    }
    if (c.shares == 3) {
      EXPECT_NE(K.IDESMN, 0);
      EXPECT_NE(K.IDESMN, K.IDESDV);
      EXPECT_NE(K.IDESMN, K.ISVDES);
    }
    // Compares an array stored by columns, with ld entries from one column to the next, with the
    // expected rows.
    auto check = [&](int32 loc, int32 ld, const char* name) {
      if (loc == 0) return;
      for (int32 r = 0; r < 6; ++r)
        for (int32 j = 0; j < 4; ++j)
          EXPECT_EQ(R(loc)[r + j * ld], want[r][j]) << name << " (" << r + 1 << "," << j + 1 << ")";
    };
    if (any) {
      // Six cells exceed the four columns, so the leading dimension is 6.
      EXPECT_EQ(C.MAXDIM, 6);
      check(K.IDESGN, C.MAXDIM, "IDESGN");
    } else {
      EXPECT_EQ(K.IDESGN, 0);   // the estimation builds it itself
    }
    if (c.means) check(K.ISVDES, 6, "ISVDES");
    if (c.solution) {
      check(K.IDESDV, 6, "IDESDV");
      if (c.unique) check(K.IDESMN, 6, "IDESMN");
    }
    // Gives back the design arrays first, because TearDown frees only the blocks recorded in reals
    // and ints.
    FREDES(Wr);
    TearDown();
    // TearDown leaves the lists filled; without clearing them the next case would free the old
    // locations again. The closing SetUp also provides the state that the framework's own TearDown
    // needs after the last case.
    reals.clear();
    ints.clear();
    SetUp();
  }
}

}  // namespace

namespace {

// Mode 3: the combinations of the within-subjects levels in odometer order, each with its row.
TEST_F(Rows, WithinSubjectsCombinationsRunLastFactorFastest) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  C.NBFAC = 1;
  C.NWFAC = 2;
  C.NFACT = 3;
  C.NLEVS[0] = 1;
  C.NLEVS[1] = 2;
  C.NLEVS[2] = 3;
  C.CONTYP[1] = C.CONTYP[2] = 1;
  C.MAXLEV = 3;
  // Skips the between-subjects factor, so the first code of a term refers to the two-level factor
  // and the second to the three-level one.
  K.FACOFF = 1;
  K.NFACDS = 2;
  K.DSGFLG = 1;
  K.ILEVCU = integer(40 * 4);
  K.ILEVSZ = K.ILEVCU + 80;
  for (int32 k = 1; k <= 3; ++k) CONDEF(I(K.ILEVSZ), I(K.ILEVCU), nullptr, C.INT0, k, nullptr);
  K.IXKONE = real(9 * 3);
  BASPAR(Wr, Wr, Wi);
  K.NTERMS = 3;
  K.INEFFC = integer(9);
  const int32 terms[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int32 e = 0; e < 3; ++e)
    for (int32 k = 0; k < 3; ++k) I(K.INEFFC)[3 * e + k] = terms[e][k];
  // The constant, one column for the first factor and two for the second.
  C.NCELLS = 4;
  C.TRNDIM = 6;
  MNVHDG.CRMODE = 3;
  MNVHDG.CRFRST = 1;
  int32 items = 0;
  for (int32 l1 = 1; l1 <= 2; ++l1)
    for (int32 l2 = 1; l2 <= 3; ++l2) {
      // The fifth 9 is a guard behind the four columns and must survive the call.
      real64 row[5] = {9, 9, 9, 9, 9}, values[1], weight = 0;
      CELRRD(Wr, Wi, Wr, row, values, weight);
      ASSERT_FALSE(MNVHDG.CRDONE);
      ++items;
      EXPECT_EQ(weight, 1.0);
      // In deviation coding the last level has -1 in both columns: levels 1, 2, 3 give (1, 0), (0,
      // 1), (-1, -1).
      const real64 b1 = l2 == 3 ? -1.0 : (l2 == 1 ? 1.0 : 0.0);
      const real64 b2 = l2 == 3 ? -1.0 : (l2 == 2 ? 1.0 : 0.0);
      const real64 want[5] = {1, dev(l1), b1, b2, 9};
      for (int32 j = 0; j < 5; ++j) EXPECT_EQ(row[j], want[j]) << l1 << l2 << " col " << j + 1;
    }
  real64 row[5], values[1], weight = 0;
  // The end is reported only by a seventh call, after all six combinations have been delivered.
  CELRRD(Wr, Wi, Wr, row, values, weight);
  EXPECT_TRUE(MNVHDG.CRDONE);
  EXPECT_EQ(items, 6);
}

}  // namespace

namespace {

// PRINT DESIGN(ONEWAY): each factor's basis, then its partitions with their columns.
TEST_F(Rows, OneWayBasesArePrintedWithTheirPartitions) {
  // Set before prepare, because the bases are printed while it runs; prepare leaves these fields
  // alone.
  MNVCTL.PDONEW = 1;
  MNVCTL.MATWID = -16;
  MNVCTL.MATDEC = -5;
  MNVCTL.DZERO = 1.0e-8;
  MNVWKA.IFACNM = integer(40);
  std::memset(I(MNVWKA.IFACNM), ' ', 160);
  std::memcpy(I(MNVWKA.IFACNM), "A", 1);
  // Two integers on is 8 bytes, the slot of the second name.
  std::memcpy(I(MNVWKA.IFACNM) + 2, "DOSE", 4);
  prepare({{0, 0, 0}});
  const std::string text = listing();
  EXPECT_NE(text.find("One-way Basis for factor A\n"), std::string::npos) << text;
  EXPECT_NE(text.find("One-way Basis for factor DOSE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("     Partition    DF    Columns\n"), std::string::npos) << text;
  // DOSE has three levels and so two parts of one degree of freedom, in columns 2 and 3 of its
  // basis.
  EXPECT_NE(text.find("\n             1     1     2\n             2     1     3\n"),
            std::string::npos)
      << text;
  // The two-level factor has one part only.
  EXPECT_EQ(text.find("\n             2     1     2\n"), std::string::npos) << text;
}

}  // namespace
