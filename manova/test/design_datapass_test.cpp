// The case reader on a small active file: rejections, weights, the cell list, the updating
// sums against two-pass sums computed here, the cell scratch file read back by the cell
// re-reader, and the sorting and repacking of the cells.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"
#include "file_text.h"

namespace {

// The control block of a 2 by 3 design of q dependent variables read from the cases.
void two_by_three(int32 q) {
  MnvCtl& C = MNVCTL;
  C.LTRUE = 1;
  C.NDEP = q;
  C.NBFAC = 2;
  C.NLEVS[0] = 2;
  C.NLEVS[1] = 3;
  C.MAXLEV = 3;
  C.NCELMX = 6;
  C.NCELNE = 6;
  C.RECLEN = q + 5;
  C.CELSRC = 1;
  C.DZERO = 1.0e-8;
}

const real64 kMissing = -DBL_MAX;

struct Case {
  real64 y1, y2, a, b, weight;
};

// Y1, Y2 analysed; factors A (1, 2) and B (1, 3); WT weighs.
const std::vector<Case> kCases = {
    {3, 1, 2, 3, 1},            // cell (2,3) = 5
    {5, 2, 1, 3, 2},            // cell (1,3) = 2: met after 5, so out of order
    {4, 4, 2.9, 3, 1},          // 2.9 is level 2: cell 5
    {kMissing, 1, 1, 1, 1},     // missing Y1
    {2, 2, 1, 4, 1},            // B out of range
    {7, 3, 1, 3, 0},            // weight 0: written, not accepted
    {6, 5, 1, 3, 1.5},          // cell 2
    {1, 0, 2, 1, 1},            // cell (2,1) = 3
    {2, 6, 1, 2, 1},            // cell (1,2) = 1
    {8, 1, 2, 1, 0.5},          // cell 3
};

class CaseReader : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  real64* Wr = nullptr;
  int32* Wi = nullptr;
  std::vector<std::pair<int32, int32>> reals, ints;
  int32 ssres = 0, ssrtot = 0, cellm = 0, xnobs = 0, incell = 0, record = 0, totsd = 0,
        sbcvr = 0, varix = 0, gmean = 0, presence = 0;

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 22));
    Wr = host::work_base();
    Wi = reinterpret_cast<int32*>(Wr);
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    CMNGLB.ERRFLG = 0;
    CMNGLB.SYSMVL = kMissing;
    CMNMCH.CNVLIM = 1.0e9;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    host::work_call_begin();
  }
  void TearDown() override {
    OBPEND(Wr);
    host::pass_end_call();
    WCLOS2();
    for (auto [loc, n] : reals) FREMEM(loc, 8, 8, n, Wr);
    for (auto [loc, n] : ints) FREMEM(loc, 4, 4, n, Wr);
    EXPECT_EQ(host::work_call_end(), 0);
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(file);
  }
  int32 real(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 8, n, 8, Wr));
    std::fill(Wr + loc - 1, Wr + loc - 1 + n, -7.0);   // stale values the reader must clear
    reals.push_back({loc, n});
    return loc;
  }
  int32 integer(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 4, n, 4, Wr));
    std::fill(Wi + loc - 1, Wi + loc - 1 + n, -7);
    ints.push_back({loc, n});
    return loc;
  }
  real64* R(int32 loc) { return Wr + loc - 1; }
  int32* I(int32 loc) { return Wi + loc - 1; }
  std::string listing() {
    return file_text(file);
  }

  void load(const std::vector<Case>& cases) {
    host::ActiveFile& f = host::active();
    f.reset();
    f.defined = true;
    for (const char* name : {"Y1", "Y2", "A", "B", "WT"}) {
      host::Variable v;
      host::name8(name, v.name);
      f.dict.add(v);
    }
    for (const Case& c : cases)
      for (real64 x : {c.y1, c.y2, c.a, c.b, c.weight}) f.data.push_back(x);
    f.ncases = static_cast<int64_t>(cases.size());
    f.weight = 4;
    OBINIT(Wr);
    OBPINI(Wr);
  }

  void prepare() {
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    two_by_three(2);
    C.CELFIL = 1;
    C.FACVIX[0] = 3;
    C.FACVIX[1] = 4;
    const int32 q = C.NDEP;
    ssres = real(q * (q + 1));
    ssrtot = real(q * q);
    cellm = real(2 * q * C.NCELMX);
    xnobs = real(C.NCELMX);
    incell = integer(C.NCELMX);
    record = real(C.RECLEN);
    totsd = real(q);
    sbcvr = real(q * (q + 1) / 2 * C.NCELMX);
    varix = integer(q);
    I(varix)[0] = 1;
    I(varix)[1] = 2;
    gmean = real(q);
    presence = integer(C.MAXLEV * C.NBFAC);
    K.ICELLM = cellm;
    K.ICELSD = cellm + q * C.NCELMX;
    K.IXNOBS = xnobs;
    K.INCELL = incell;
    K.ITEMP1 = record;
    K.IFACNM = integer(40);
    std::memset(I(K.IFACNM), ' ', 160);
    std::memcpy(I(K.IFACNM), "A", 1);
    std::memcpy(I(K.IFACNM) + 2, "B", 1);
  }
  void read() {
    MnvCtl& C = MNVCTL;
    CASERD(R(ssres), R(ssres) + C.NDEP, C.NDEP, R(cellm), R(MNVWKA.ICELSD), C.NCELNE, R(xnobs),
           I(incell), R(record), R(totsd), R(sbcvr), I(varix), R(gmean), Wr, Wi, I(presence),
           R(ssrtot));
  }
};

// Per cell and overall, the weighted sums of the accepted cases by the two-pass formulas.
struct Sums {
  real64 w = 0;
  real64 mean[2] = {0, 0};
  real64 ss[2][2] = {{0, 0}, {0, 0}};
};
Sums two_pass(const std::vector<Case>& cases) {
  Sums s;
  for (const Case& c : cases) {
    s.w += c.weight;
    s.mean[0] += c.weight * c.y1;
    s.mean[1] += c.weight * c.y2;
  }
  s.mean[0] /= s.w;
  s.mean[1] /= s.w;
  for (const Case& c : cases) {
    const real64 d[2] = {c.y1 - s.mean[0], c.y2 - s.mean[1]};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) s.ss[i][j] += c.weight * d[i] * d[j];
  }
  return s;
}

TEST_F(CaseReader, CellsCountsAndSumsOfTheAcceptedCases) {
  load(kCases);
  prepare();
  read();
  const MnvCtl& C = MNVCTL;
  ASSERT_FALSE(C.ABORT);
  EXPECT_EQ(C.NREJMS, 1);
  EXPECT_EQ(C.NREJRG, 1);
  EXPECT_EQ(C.NACCPT, 7);
  EXPECT_EQ(C.NRECWR, 9);   // every case but the out-of-range one
  EXPECT_DOUBLE_EQ(C.TOTWGT, 8.0);
  EXPECT_EQ(C.NCASUS, 8);
  EXPECT_EQ(C.NCELFD, 4);   // the weight-0 case adds no cell
  EXPECT_EQ(C.DFWITH, 4);
  EXPECT_TRUE(C.CELUNS);
  const int32 order[] = {5, 2, 3, 1};
  for (int32 c = 0; c < 4; ++c) EXPECT_EQ(I(incell)[c], order[c]);

  std::map<int32, std::vector<Case>> bycell;
  std::vector<Case> accepted;
  for (const Case& c : kCases) {
    if (c.y1 == kMissing || c.b > 3 || c.weight <= 0) continue;
    bycell[(static_cast<int32>(c.a) - 1) * 3 + static_cast<int32>(c.b) - 1].push_back(c);
    accepted.push_back(c);
  }
  const int32 q = 2, tri = 3;
  real64 between[2][2] = {{0, 0}, {0, 0}}, within[2][2] = {{0, 0}, {0, 0}};
  for (int32 slot = 1; slot <= 4; ++slot) {
    const Sums s = two_pass(bycell[order[slot - 1]]);
    EXPECT_DOUBLE_EQ(R(xnobs)[slot - 1], s.w);
    for (int32 j = 0; j < q; ++j) {
      EXPECT_NEAR(R(cellm)[(slot - 1) + j * 6], s.mean[j], 1e-13);
      const real64 sd = s.w > 1.0 ? std::sqrt(s.ss[j][j] / (s.w - 1.0)) : 0.0;
      EXPECT_NEAR(R(MNVWKA.ICELSD)[(slot - 1) + j * 6], sd, 1e-13) << "slot " << slot;
    }
    const real64* cell = R(sbcvr) + (slot - 1) * tri;
    EXPECT_NEAR(cell[0], s.ss[0][0], 1e-12);
    EXPECT_NEAR(cell[1], s.ss[0][1], 1e-12);
    EXPECT_NEAR(cell[2], s.ss[1][1], 1e-12);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        between[i][j] += s.w * s.mean[i] * s.mean[j];
        within[i][j] += s.ss[i][j];
      }
  }
  const Sums total = two_pass(accepted);
  for (int32 j = 0; j < q; ++j) {
    EXPECT_NEAR(R(gmean)[j], total.mean[j], 1e-13);
    EXPECT_NEAR(R(totsd)[j], std::sqrt(total.ss[j][j] / (total.w - 1.0)), 1e-13);
  }
  const real64* res = R(ssres);
  for (int32 j = 1; j <= q; ++j)
    for (int32 i = 1; i <= q; ++i) {
      if (i >= j) {
        EXPECT_NEAR(res[(i - 1) + (j - 1) * q], between[i - 1][j - 1], 1e-11);
      }
      if (i <= j) {
        EXPECT_NEAR(res[(i - 1) + j * q], within[i - 1][j - 1], 1e-11);
      }
      EXPECT_NEAR(R(ssrtot)[(i - 1) + (j - 1) * q], total.ss[i - 1][j - 1], 1e-11);
    }

  // Cells sorted by number, each slot keeping its own statistics; the means repacked.
  const real64 mean2 = R(cellm)[1], weight2 = R(xnobs)[1];
  CELRPK(R(cellm), R(cellm), MNVCTL.NCELMX);
  EXPECT_EQ(MNVCTL.NCELNE, 4);
  CELAVG(I(incell), R(xnobs), R(cellm), R(MNVWKA.ICELSD), R(record), R(sbcvr), 4, 6);
  const int32 sorted[] = {1, 2, 3, 5};
  for (int32 c = 0; c < 4; ++c) EXPECT_EQ(I(incell)[c], sorted[c]);
  EXPECT_EQ(R(cellm)[1], mean2);   // cell 2 was slot 2 before and after
  EXPECT_EQ(R(xnobs)[1], weight2);
  const Sums cell1 = two_pass(bycell[1]);
  EXPECT_NEAR(R(cellm)[0 + 1 * 4], cell1.mean[1], 1e-13);   // leading dimension 4 now
  EXPECT_NEAR(R(sbcvr)[2], cell1.ss[1][1], 1e-12);
}

TEST_F(CaseReader, ScratchFileIsReadBackCaseByCase) {
  load(kCases);
  prepare();
  read();
  ASSERT_FALSE(MNVCTL.ABORT);
  // A constant-only design: one column whose basis value is 1 at every level.
  MnvWka& K = MNVWKA;
  K.IXKONE = real(9 * 3);
  std::fill(R(K.IXKONE), R(K.IXKONE) + 27, 1.0);
  K.INEFFC = integer(3);
  std::fill(I(K.INEFFC), I(K.INEFFC) + 3, 0);
  K.ILEVCU = integer(80);
  K.ILEVSZ = K.ILEVCU + 40;
  K.NTERMS = 1;
  MNVCTL.NCELLS = 1;
  K.IVRREC = integer(2);
  I(K.IVRREC)[0] = 2;   // the analysis order puts Y2 first
  I(K.IVRREC)[1] = 1;

  for (flag everything : {flag{0}, flag{1}}) {
    MNVHDG.CRMODE = 2;
    MNVHDG.CRMEAN = everything;
    MNVHDG.CRFRST = 1;
    std::vector<real64> weights, firsts, numbers;
    real64 row[4], values[2], weight = 0;
    for (;;) {
      CELRRD(Wr, Wi, Wr, row, values, weight);
      ASSERT_FALSE(MNVCTL.ABORT);
      if (MNVHDG.CRDONE) break;
      weights.push_back(weight);
      numbers.push_back(MNVHDG.CRCASN);
      if (weight >= 0) {
        firsts.push_back(values[0]);
        EXPECT_EQ(row[0], 1.0);
      }
    }
    if (!everything) {
      EXPECT_EQ(weights, (std::vector<real64>{1, 2, 1, 1.5, 1, 1, 0.5}));
      EXPECT_EQ(firsts, (std::vector<real64>{1, 2, 4, 5, 0, 6, 1}));   // Y2 of each case
      EXPECT_EQ(numbers, (std::vector<real64>{1, 2, 3, 7, 8, 9, 10}));
    } else {
      // Excluded records come with weight -1: the missing case 4 and the weight-0 case 6.
      EXPECT_EQ(weights, (std::vector<real64>{1, 2, 1, -1, -1, 1.5, 1, 1, 0.5}));
      EXPECT_EQ(numbers, (std::vector<real64>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
    }
  }
  // Asking for more records than the file holds is a premature end of the scratch file.
  MNVCTL.NACCPT = 8;
  MNVHDG.CRMODE = 2;
  MNVHDG.CRMEAN = 0;
  MNVHDG.CRFRST = 1;
  real64 row[4], values[2], weight = 0;
  for (int k = 0; k < 8 && !MNVCTL.ABORT; ++k) CELRRD(Wr, Wi, Wr, row, values, weight);
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_FALSE(MNVHDG.CRDONE);
  EXPECT_NE(listing().find("12151"), std::string::npos);
  CMNGLB.ERRFLG = 0;
}

TEST_F(CaseReader, EmptyLevelsAreListedAndStopTheGroup) {
  // B = 2 occurs only in a case of weight 0 and in one out of range in A.
  load({{1, 1, 1, 1, 1}, {2, 2, 2, 3, 1}, {3, 3, 1, 2, 0}, {4, 4, 3, 2, 1}, {5, 5, 2, 1, 1}});
  prepare();
  MNVWKA.ICATNM = real(6);
  const char* labels[6] = {"       1", "       2", "", "       1", "  middle", "       3"};
  for (int32 m = 0; m < 6; ++m) {
    char text[8];
    std::memset(text, ' ', 8);
    std::memcpy(text, labels[m], std::strlen(labels[m]));
    std::memcpy(R(MNVWKA.ICATNM) + m, text, 8);
  }
  read();
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_EQ(MNVCTL.NCELFD, 3);
  const std::string text = listing();
  EXPECT_NE(text.find("12190"), std::string::npos) << text;
  EXPECT_NE(text.find("MISSING CATEGORIES"), std::string::npos);
  EXPECT_NE(text.find("VARIABLE    VALUE"), std::string::npos);
  EXPECT_NE(text.find("B               2   middle"), std::string::npos) << text;
  EXPECT_EQ(text.find("A       "), std::string::npos) << text;   // both levels of A occur
  CMNGLB.ERRFLG = 0;
}

TEST_F(CaseReader, GroupWithoutAcceptedCasesHasNoCell) {
  load({{kMissing, 1, 1, 1, 1}, {2, 2, 5, 1, 1}});
  prepare();
  read();
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_EQ(MNVCTL.NCELFD, 0);
  EXPECT_NE(listing().find("12168"), std::string::npos);
  CMNGLB.ERRFLG = 0;
}

TEST_F(CaseReader, NoFactorPutsEveryCaseInCellZero) {
  load({{1, 2, 0, 0, 1}, {3, 5, 0, 0, 0.25}, {2, 2, 0, 0, 0.25}});
  prepare();
  MNVCTL.DUMFAC = 1;
  MNVCTL.NBFAC = 1;
  MNVCTL.NLEVS[0] = 1;
  MNVCTL.NCELMX = 1;
  MNVCTL.NCELNE = 1;
  read();
  ASSERT_FALSE(MNVCTL.ABORT);
  EXPECT_EQ(MNVCTL.NCELFD, 1);
  EXPECT_EQ(I(incell)[0], 0);
  // Total weight 1.5 is used as 2 cases; with total weight at most 1 the SDs would be 0.
  EXPECT_EQ(MNVCTL.NCASUS, 2);
  EXPECT_NEAR(R(gmean)[0], (1 + 0.75 + 0.5) / 1.5, 1e-14);
}

}  // namespace

namespace {

// The cell numbering table of the cell report: the index of each cell over its levels.
TEST_F(CaseReader, CellNumberingShowsTheLevelsOfEveryCell) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  C.LTRUE = 1;
  C.DZERO = 1.0e-8;
  C.NDEP = 1;
  C.NBFAC = 2;
  C.MAXLEV = 5;
  C.PCSSCP = 1;      // a later table names the cells by number
  C.NCELNE = 25;
  K.IFACNM = integer(40);
  std::memset(I(K.IFACNM), ' ', 160);
  std::memcpy(I(K.IFACNM), "DOSE", 4);
  std::memcpy(I(K.IFACNM) + 2, "DAY", 3);
  K.INCELL = integer(25);
  for (int32 c = 0; c < 25; ++c) I(K.INCELL)[c] = c;   // levels (1,1) (1,2) ... (5,5)
  K.ITOTSD = real(1);
  R(K.ITOTSD)[0] = 1.0;
  K.IDPOLD = integer(2);
  const int32 celpt = integer(12 * 2);
  CELINF(Wr, Wi, Wr, I(celpt));
  const std::string text = listing();
  EXPECT_NE(text.find("\n               CELL NUMBER\n"
                      "                 1    2    3    4    5    6    7    8    9   10   11   12\n"
                      " Variable\n"
                      "   DOSE          1    1    1    1    1    2    2    2    2    2    3    3\n"
                      "   DAY           1    2    3    4    5    1    2    3    4    5    1    2\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("               CELL NUMBER (Cont.)\n                13"), std::string::npos);
  EXPECT_NE(text.find("                25\n Variable\n   DOSE          5\n   DAY           5\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(C.INDSGN);
}

}  // namespace

namespace {

// Any number of dependent variables, held four to a register in the pass: the same cells and
// sums as two-pass sums computed here, in long double, on values with a large common part.
// The dictionary holds A, the first half of the Ys, WT, B, then the rest, and the Ys are
// analysed last first, so neither the missing test nor the pass can take them for a run.
class WideCaseReader : public CaseReader, public ::testing::WithParamInterface<int32> {};

TEST_P(WideCaseReader, CellsAndSumsOfEveryVariable) {
  const int32 q = GetParam();
  const int32 half = q / 2;
  // Dictionary positions (0-based slots) of Y1..Yq, A, B and WT.
  std::vector<int32> yslot(q);
  const int32 aslot = 0, wslot = 1 + half, bslot = 2 + half;
  for (int32 j = 0; j < q; ++j) yslot[j] = j < half ? 1 + j : 3 + j;
  host::ActiveFile& f = host::active();
  f.reset();
  f.defined = true;
  const int32 nvals = q + 3;
  for (int32 slot = 0; slot < nvals; ++slot) {
    host::Variable v;
    char name[16] = "";
    std::snprintf(name, sizeof name, "%s",
                  slot == aslot ? "A" : slot == bslot ? "B" : slot == wslot ? "WT" : "");
    int32 y = 0;
    for (int32 j = 0; j < q; ++j)
      if (yslot[j] == slot) y = j + 1;
    if (y > 0) std::snprintf(name, sizeof name, "Y%d", y);
    host::name8(name, v.name);
    if (y == q) {   // the last Y: 999 is its missing value
      v.nmiss = 1;
      v.miss[0] = 999.0;
    }
    f.dict.add(v);
  }
  struct Row {
    std::vector<real64> y;
    real64 a, b, w;
  };
  std::vector<Row> rows;
  uint32_t seed = 12345u + static_cast<uint32_t>(q);
  auto uniform = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<real64>(seed >> 8) / 16777216.0;
  };
  for (int32 n = 0; n < 90; ++n) {
    Row r;
    r.a = 1 + (n * 7 % 11) % 2;
    r.b = 1 + (n * 5 % 13) % 3;
    r.w = 0.25 + std::floor(8.0 * uniform()) / 4.0;
    for (int32 j = 0; j < q; ++j)
      r.y.push_back(1.0e6 + 100.0 * j + r.a * (j % 3) - r.b + std::floor(4096.0 * uniform()) / 512.0);
    rows.push_back(r);
  }
  rows[3].y[q - 1] = 999.0;           // user-missing in the last Y
  rows[5].y[0] = kMissing;            // no value in the first
  rows[8].b = kMissing;               // nor in a factor
  rows[11].a = 3;                     // out of range
  rows[14].w = 0.0;                   // weight zero: not accepted
  rows[17].y[q / 2] = 999.0;          // 999 elsewhere is a value
  for (const Row& r : rows) {
    std::vector<real64> values(static_cast<size_t>(nvals));
    for (int32 j = 0; j < q; ++j) values[yslot[j]] = r.y[j];
    values[aslot] = r.a;
    values[bslot] = r.b;
    values[wslot] = r.w;
    f.data.insert(f.data.end(), values.begin(), values.end());
  }
  f.ncases = static_cast<int64_t>(rows.size());
  f.weight = wslot;
  OBINIT(Wr);
  OBPINI(Wr);

  MnvCtl& C = MNVCTL;
  two_by_three(q);
  C.FACVIX[0] = aslot + 1;
  C.FACVIX[1] = bslot + 1;
  MNVWKA.WKNSLT = WKSLOTS;
  std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
  const int32 tri = q * (q + 1) / 2;
  const int32 ssres = real(q * (q + 1)), sstot = real(q * q), cellm = real(2 * q * 6),
              xnobs = real(6), incell = integer(6), record = real(q + 5), totsd = real(q),
              sbcvr = real(tri * 6), varix = integer(q), gmean = real(q),
              presence = integer(6);
  for (int32 j = 0; j < q; ++j) I(varix)[j] = yslot[q - 1 - j] + 1;   // Yq first
  int32 centred = 0;
  ASSERT_FALSE(WKALOC(CText(mnv::CENTRED, 6), centred, q * 6 + q + 1, 8, Wr));
  MNVWKA.ICELSD = cellm + q * 6;
  CASERD(R(ssres), R(ssres) + q, q, R(cellm), R(MNVWKA.ICELSD), C.NCELNE, R(xnobs), I(incell),
         R(record), R(totsd), R(sbcvr), I(varix), R(gmean), Wr, Wi, I(presence), R(sstot));
  WKFREE(CText(mnv::CENTRED, 6), Wr);
  ASSERT_FALSE(C.ABORT);
  EXPECT_EQ(C.NREJRG, 1);

  // The two-pass sums, each variable in analysis order (Yq first).
  typedef long double Long;
  struct Sums {
    Long w = 0;
    std::vector<Long> sum, mean;
    std::vector<std::vector<Long>> ss;
  };
  auto blank = [q] {
    Sums s;
    s.sum.assign(q, 0);
    s.mean.assign(q, 0);
    s.ss.assign(q, std::vector<Long>(q, 0));
    return s;
  };
  std::map<int32, Sums> cells;
  Sums all = blank();
  std::vector<std::pair<int32, const Row*>> accepted;
  int32 missing = 0;
  for (const Row& r : rows) {
    bool gone = r.b == kMissing;
    for (int32 j = 0; j < q; ++j) gone = gone || r.y[j] == kMissing || (j == q - 1 && r.y[j] == 999.0);
    if (gone) {
      ++missing;
      continue;
    }
    if (r.a > 2 || r.w <= 0) continue;
    const int32 code = (static_cast<int32>(r.a) - 1) * 3 + static_cast<int32>(r.b) - 1;
    accepted.push_back({code, &r});
    if (!cells.count(code)) cells[code] = blank();
  }
  EXPECT_EQ(C.NREJMS, missing);
  EXPECT_EQ(missing, q == 1 ? 4 : 3);   // with one Y, the 999 of case 18 is in the last
  auto value = [q](const Row& r, int32 j) { return static_cast<Long>(r.y[q - 1 - j]); };
  for (auto [code, r] : accepted)
    for (Sums* s : {&cells[code], &all}) {
      s->w += r->w;
      for (int32 j = 0; j < q; ++j) s->sum[j] += r->w * value(*r, j);
    }
  for (auto& [code, s] : cells)
    for (int32 j = 0; j < q; ++j) s.mean[j] = s.sum[j] / s.w;
  for (int32 j = 0; j < q; ++j) all.mean[j] = all.sum[j] / all.w;
  for (auto [code, r] : accepted)
    for (Sums* s : {&cells[code], &all})
      for (int32 i = 0; i < q; ++i)
        for (int32 j = 0; j < q; ++j)
          s->ss[i][j] += r->w * (value(*r, i) - s->mean[i]) * (value(*r, j) - s->mean[j]);

  auto close = [](real64 got, Long want, real64 scale) {
    return std::fabs(static_cast<Long>(got) - want) <= 1e-9 * scale;
  };
  ASSERT_EQ(C.NCELFD, static_cast<int32>(cells.size()));
  std::vector<std::vector<Long>> between(q, std::vector<Long>(q, 0)),
      within(q, std::vector<Long>(q, 0));
  for (int32 slot = 0; slot < C.NCELFD; ++slot) {
    const Sums& s = cells.at(I(incell)[slot]);
    EXPECT_NEAR(R(xnobs)[slot], static_cast<real64>(s.w), 1e-12);
    for (int32 j = 0; j < q; ++j) {
      EXPECT_TRUE(close(R(cellm)[slot + j * 6], s.mean[j], 1.0)) << "slot " << slot << " var " << j;
      const Long sd = std::sqrt(s.ss[j][j] / (s.w - 1));
      EXPECT_TRUE(close(R(MNVWKA.ICELSD)[slot + j * 6], sd, 1.0)) << "slot " << slot;
      for (int32 i = j; i < q; ++i) {
        const real64 scale = 1.0 + std::fabs(static_cast<real64>(s.ss[j][i]));
        EXPECT_TRUE(close(R(sbcvr)[slot * tri + j + i * (i + 1) / 2], s.ss[j][i], scale))
            << "slot " << slot << " (" << j << ", " << i << ")";
      }
      for (int32 i = 0; i < q; ++i) {
        between[i][j] += s.w * s.mean[i] * s.mean[j];
        within[i][j] += s.ss[i][j];
      }
    }
  }
  for (int32 j = 0; j < q; ++j) {
    EXPECT_TRUE(close(R(gmean)[j], all.mean[j], 1.0)) << j;
    EXPECT_TRUE(close(R(totsd)[j], std::sqrt(all.ss[j][j] / (all.w - 1)), 1.0)) << j;
    for (int32 i = 0; i < q; ++i) {
      const real64 scale = 1.0 + std::fabs(static_cast<real64>(all.ss[i][j]));
      EXPECT_TRUE(close(R(sstot)[i + j * q], all.ss[i][j], scale)) << "(" << i << ", " << j << ")";
      if (i < j) continue;
      // Between cells in the lower triangle, within cells above it, one column on.
      EXPECT_TRUE(close(R(ssres)[i + j * q], between[i][j],
                        1.0 + std::fabs(static_cast<real64>(between[i][j]))))
          << "(" << i << ", " << j << ")";
      EXPECT_TRUE(close(R(ssres)[j + (i + 1) * q], within[j][i],
                        1.0 + std::fabs(static_cast<real64>(within[j][i]))))
          << "(" << j << ", " << i << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, WideCaseReader, ::testing::Values(1, 4, 6, 9, 16, 17, 22));

}  // namespace

