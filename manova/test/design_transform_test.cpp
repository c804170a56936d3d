// Transformation matrices of TRANSFORM and WSDESIGN steps against hand-written contrast
// matrices and orthonormality, and the transformed cell statistics against statistics computed
// here from transformed cases.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cmath>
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
#include "app/startup.h"

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// Cases of a group: one row of values per case, with the cell (0-based slot) and weight.
struct Cases {
  Matrix y;
  std::vector<int32> cell;
  std::vector<real64> weight;
};

// The cell statistics as the data pass defines them, computed directly from the cases.
struct Stats {
  Matrix means;     // cells x variables
  Vector counts;    // weight per cell
  Matrix within;    // pooled within-cells SSCP
  Matrix between;   // sum over cells of weight * mean mean'
  Matrix total;     // SSCP about the grand means
  Vector grand;
};

// Two passes over the cases, because the deviations need finished means. The first pass gathers
// weighted sums, the second the SSCP matrices about those means. Each cell must carry nonzero
// weight, or the division by its count gives NaN or infinity. For sample() cell 0 has weight 4 and
// its first mean is (1*3 + 2*5 + 1*5) / 4 = 4.5.
Stats stats(const Cases& c, int32 cells) {
  const int32 n = static_cast<int32>(c.y.cols());
  Stats s{Matrix::Zero(cells, n), Vector::Zero(cells), Matrix::Zero(n, n), Matrix::Zero(n, n),
          Matrix::Zero(n, n), Vector::Zero(n)};
  real64 all = 0.0;
  for (int r = 0; r < c.y.rows(); ++r) {
    s.means.row(c.cell[r]) += c.weight[r] * c.y.row(r);
    s.counts(c.cell[r]) += c.weight[r];
    s.grand += c.weight[r] * c.y.row(r).transpose();
    all += c.weight[r];
  }
  // Until this loop a row of means holds weighted sums, so it must run after the first pass and
  // before any deviation is taken.
  for (int32 k = 0; k < cells; ++k) s.means.row(k) /= s.counts(k);
  s.grand /= all;
  for (int r = 0; r < c.y.rows(); ++r) {
    const Vector d = (c.y.row(r) - s.means.row(c.cell[r])).transpose();
    s.within += c.weight[r] * d * d.transpose();
    const Vector t = c.y.row(r).transpose() - s.grand;
    s.total += c.weight[r] * t * t.transpose();
  }
  for (int32 k = 0; k < cells; ++k)
    s.between += s.counts(k) * s.means.row(k).transpose() * s.means.row(k);
  return s;
}

// Four variables, three cells of unequal weight.
Cases sample() {
  // The values fill y row by row, so the first case is (3, 1, 4, 1). The cell weights come to 4, 2
  // and 3.5. With unequal and fractional weights, a result that counts cases instead of summing
  // weights differs from stats().
  Cases c;
  c.y.resize(9, 4);
  c.y << 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2,
      7, 9, 5, 0, 2, 8, 8;
  c.cell = {0, 0, 0, 1, 1, 2, 2, 2, 2};
  c.weight = {1, 2, 1, 1, 1, 1, 0.5, 1, 1};
  return c;
}

class Transform : public ::testing::Test {
 protected:
  real64* Wr = nullptr;
  int32* Wi = nullptr;
  std::FILE* file = nullptr;
  // Every block taken through real() and integer(), as location and length, so that TearDown can
  // give back the same lengths. Tests that call prepare in a loop keep the earlier blocks until
  // then.
  std::vector<std::pair<int32, int32>> reals, ints;
  int32 matrix = 0;   // IONTRN: T, p x p

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    ASSERT_TRUE(host::work_init(1 << 20));
    Wr = host::work_base();
    // Integers and reals share one work area. A location is a 1-based index in units of its own
    // type, so an integer location must be used with Wi and a real one with Wr.
    Wi = reinterpret_cast<int32*>(Wr);
    CMNGLB.ERRFLG = 0;
    kora::koracom_start();   // the blocks as the program starts them
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MnvCtl& C = MNVCTL;
    C.LTRUE = 1;
    C.DZERO = C.TOLEPS = 1.0e-8;
    C.MATWID = -16;
    C.MATDEC = -5;
    MNVWKA.WKNSLT = WKSLOTS;
    // The blank fill must come after MNVCTL is replaced above, since that assignment overwrites
    // the whole block, names included.
    std::memset(C.WKNAME, ' ', sizeof C.WKNAME);
    host::work_call_begin();
  }
  void TearDown() override {
    // The blocks go back before work_call_end is asked for its count. Otherwise the fixture's own
    // arrays could show up among the blocks left behind.
    for (auto [loc, n] : reals) FREMEM(loc, 8, 8, n, Wr);
    for (auto [loc, n] : ints) FREMEM(loc, 4, 4, n, Wr);
    EXPECT_EQ(host::work_call_end(), 0) << "blocks left behind";
    EXPECT_EQ(MNVWKA.WKBYTE, 0) << "named arrays still registered";
    host::listing_open(nullptr);
    std::fclose(file);
  }
  std::string listing() { return file_text(file); }
  int32 real(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 8, n, 8, Wr));
    // The block is cleared because the tests rely on it: load fills only parts of some arrays, and
    // loc - 1 turns the 1-based location into a pointer offset.
    std::fill(Wr + loc - 1, Wr + loc - 1 + n, 0.0);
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
  // Packs names into consecutive fields of eight characters, padded with blanks and without
  // terminators. A name over eight characters would run into the next field, and the list must fit
  // the block: 2 * ndep integers hold exactly ndep names.
  void names(int32 loc, const std::vector<std::string>& list) {
    char* p = reinterpret_cast<char*>(I(loc));
    for (size_t i = 0; i < list.size(); ++i) {
      std::memset(p + 8 * i, ' ', 8);
      std::memcpy(p + 8 * i, list[i].data(), list[i].size());
    }
  }

  // Variables Y1.. of the command, the group's cell statistics, and the step's list of groups
  // (variable numbers, p to a group).
  void prepare(int32 ndep, int32 cells, int32 p, const std::vector<int32>& list) {
    // Sets only the sizes and arrays. TRNCON, TRNBAS, TRNORT, PTRANS, TRNCNT, ABORT and IDPTR2
    // keep their values from an earlier call, so a test that loops over cases has to set or reset
    // those it depends on.
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    C.NDEP = ndep;
    C.NCELNE = C.NCELMX = cells;
    // Placing the covariates just past the last variable means there are none; a test that wants
    // one lowers this afterwards.
    C.COVPOS = ndep + 1;
    C.TRNDIM = p;
    C.TRNNV = static_cast<int32>(list.size());
    // A successful run clears this flag and a failed one leaves it set, which is how the tests
    // tell the two apart. It has to be set again before each run.
    C.TRNONL = 1;
    // One integer block carved into several lists. The transformed variables' list starts at
    // offset 7 * ndep + 1, which leaves 4 * ndep entries for it.
    K.IANLND = integer(11 * ndep + 1);
    K.IVRSEL = K.IANLND + ndep;
    K.IVRPOS = K.IANLND + 2 * ndep;
    K.ITRNVL = K.IANLND + 7 * ndep + 1;
    for (int32 v = 1; v <= ndep; ++v) I(K.IVRPOS)[v - 1] = v;
    for (size_t j = 0; j < list.size(); ++j) I(K.ITRNVL)[j] = list[j];
    K.IDPTRN = real(ndep * ndep);
    K.ICELLM = real(ndep * cells);
    K.IXNOBS = real(cells);
    // Two triangles share this n x (n + 1) array. The between SSCP takes the lower triangle with
    // its diagonal, and the within SSCP starts one column later and takes its upper triangle. With
    // n = 3, element (1, 1) counted from 0 lies at offset 4 for between and at offset 7 for
    // within, so they never collide.
    K.ISSRES = real(ndep * (ndep + 1));
    K.ISSWTH = K.ISSRES + ndep;
    K.ISVRES = real(ndep * (ndep + 1));
    K.ISSTOT = real(ndep * ndep);
    K.ISSMOD = real(4 * ndep * (ndep + 1));
    K.IGMEAN = real(ndep);
    K.ISVCLM = real(ndep * cells);
    K.ISVWRS = real(ndep * (ndep + 1));
    K.IDPOLD = integer(2 * ndep);
    K.IDPNMR = integer(2 * ndep);
    std::vector<std::string> plain;
    for (int32 v = 1; v <= ndep; ++v) plain.push_back(std::string("Y").append(std::to_string(v)));
    names(K.IDPOLD, plain);
    names(K.IDPNMR, plain);
    matrix = real(p * p);
  }

  // The statistics into the arrays the data pass fills, with the copies of the driver.
  void load(const Stats& s) {
    const MnvWka& K = MNVWKA;
    const int32 n = MNVCTL.NDEP, cells = MNVCTL.NCELNE;
    for (int32 k = 0; k < cells; ++k) {
      R(K.IXNOBS)[k] = s.counts(k);
      for (int32 v = 0; v < n; ++v) R(K.ICELLM)[k + v * cells] = s.means(k, v);
    }
    // ISSRES and ISSWTH overlap, so each gets only its own triangle; writing a full square to
    // either would destroy part of the other. ISSTOT has its own array and is filled completely.
    for (int32 j = 0; j < n; ++j) {
      R(K.IGMEAN)[j] = s.grand(j);
      for (int32 i = 0; i < n; ++i) {
        if (i >= j) R(K.ISSRES)[i + j * n] = s.between(i, j);
        if (i <= j) R(K.ISSWTH)[i + j * n] = s.within(i, j);
        R(K.ISSTOT)[i + j * n] = s.total(i, j);
      }
    }
    // Copies of the untransformed cell means and of both SSCP triangles, the latter in one move
    // because they share an array. No copy of ISSTOT is made here, so a second transformation
    // cannot take its totals from one.
    LRMOVE(R(K.ICELLM), R(K.ISVCLM), n * cells);
    LRMOVE(R(K.ISSRES), R(K.ISVWRS), n * (n + 1));
  }

  void run() {
    TRNMAT(Wr, Wr, Wi, R(MNVWKA.IDPTRN), MNVCTL.NDEP, R(matrix), MNVCTL.TRNDIM,
           I(MNVWKA.ITRNVL));
  }
  Matrix T() {
    const int32 p = MNVCTL.TRNDIM;
    // The return type makes this a copy, so the result stays valid after a later run changes the
    // work area. The size follows TRNDIM at the time of the call.
    return Eigen::Map<Matrix>(R(matrix), p, p);
  }
  Matrix spread() {
    return Eigen::Map<Matrix>(R(MNVWKA.IDPTRN), MNVCTL.NDEP, MNVCTL.TRNNV);
  }
  // The transformation of all variables: the identity whose columns at the transformed
  // variables' positions are the columns of IDPTRN.
  Matrix full() {
    const int32 n = MNVCTL.NDEP;
    Matrix a = Matrix::Identity(n, n);
    const Matrix x = spread();
    for (int32 j = 0; j < MNVCTL.TRNNV; ++j) {
      const int32 v = I(MNVWKA.ITRNVL)[j];
      // Two lookups are needed: entry j of the list names a variable, and IVRPOS gives the column
      // where that variable stands. Variables not in the list keep their identity column and so
      // their own values.
      a.col(I(MNVWKA.IVRPOS)[v - 1] - 1) = x.col(j);
    }
    return a;
  }

  // The arrays against the statistics of the cases transformed by a.
  void expect_statistics_of(const Cases& cases, const Matrix& a) {
    Cases z = cases;
    // Cases are rows, so multiplying from the right makes each column of a the weights of one new
    // variable.
    z.y = cases.y * a;
    const Stats s = stats(z, MNVCTL.NCELNE);
    const MnvWka& K = MNVWKA;
    const int32 n = MNVCTL.NDEP, cells = MNVCTL.NCELNE;
    for (int32 v = 0; v < n; ++v) {
      EXPECT_NEAR(R(K.IGMEAN)[v], s.grand(v), 1e-12) << "grand mean " << v + 1;
      for (int32 k = 0; k < cells; ++k)
        EXPECT_NEAR(R(K.ICELLM)[k + v * cells], s.means(k, v), 1e-12) << "cell " << k;
    }
    // Only the lower triangle of ISSRES and the upper one of ISSWTH are compared, as the remaining
    // places belong to the other matrix. ISVRES must equal ISSRES exactly; load does not fill it,
    // so the run has to.
    for (int32 j = 0; j < n; ++j)
      for (int32 i = 0; i < n; ++i) {
        if (i >= j) {
          EXPECT_NEAR(R(K.ISSRES)[i + j * n], s.between(i, j), 1e-10) << i << "," << j;
          EXPECT_EQ(R(K.ISVRES)[i + j * n], R(K.ISSRES)[i + j * n]);
        }
        if (i <= j) {
          EXPECT_NEAR(R(K.ISSWTH)[i + j * n], s.within(i, j), 1e-10) << i << "," << j;
        }
        EXPECT_NEAR(R(K.ISSTOT)[i + j * n], s.total(i, j), 1e-10) << i << "," << j;
      }
  }
};

Matrix rows3(std::initializer_list<real64> v) {
  Matrix m(3, 3);
  // Takes the values row by row and does not check their number, so the list must hold at least
  // nine.
  auto it = v.begin();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = *it++;
  return m;
}

TEST_F(Transform, EachCodeGivesItsMatrixInEitherForm) {
  const real64 t = 1.0 / 3, h = 0.5, r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0),
               r6 = 1 / std::sqrt(6.0);
  struct Case {
    const char* what;
    int32 code;
    // 0 asks for the contrast form and 1 for the basis form. For SIMPLE the second column is (1,
    // 0, -1) as a contrast and (2/3, -1/3, -1/3) as a basis, while DIFFERENCE gives the same
    // matrix both ways.
    flag basis;
    int32 argument;   // 0, or minus the reference category
    Matrix want;      // rows are the variables, columns the new variables
  };
  const Case cases[] = {
      {"DEVIATION", 1, 0, 0, rows3({1, 2 * t, -t, 1, -t, 2 * t, 1, -t, -t})},
      {"DEVIATION BASIS", 1, 1, 0, rows3({1, 1, 0, 1, 0, 1, 1, -1, -1})},
      {"DEVIATION(1)", 1, 0, -1, rows3({1, -t, -t, 1, 2 * t, -t, 1, -t, 2 * t})},
      {"SIMPLE", 6, 0, 0, rows3({1, 1, 0, 1, 0, 1, 1, -1, -1})},
      {"SIMPLE BASIS", 6, 1, 0, rows3({1, 2 * t, -t, 1, -t, 2 * t, 1, -t, -t})},
      {"DIFFERENCE", 4, 0, 0, rows3({1, -h, -t, 1, h, -t, 1, 0, 2 * t})},
      {"DIFFERENCE BASIS", 4, 1, 0, rows3({1, -h, -t, 1, h, -t, 1, 0, 2 * t})},
      {"HELMERT", 5, 0, 0, rows3({1, 2 * t, 0, 1, -t, h, 1, -t, -h})},
      {"REPEATED", 7, 0, 0, rows3({t, 1, 0, t, -1, 1, t, 0, -1})},
      {"REPEATED BASIS", 7, 1, 0, rows3({1, 2 * t, t, 1, -t, t, 1, -t, -2 * t})},
      {"NONE", 8, 0, 0, rows3({1, 0, 0, 0, 1, 0, 0, 0, 1})},
      {"NONE(2)", 8, 0, -2, rows3({1, 0, 0, 0, 0, 1, 0, 1, 0})},
      {"POLYNOMIAL", 3, 0, 0, rows3({r3, -r2, r6, r3, 0, -2 * r6, r3, r2, r6})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare(3, 2, 3, {1, 2, 3});
    MNVCTL.TRNCON = c.code;
    MNVCTL.TRNBAS = c.basis;
    // IDPTR2 has two meanings. Zero or a negative number is the reference category, while for
    // POLYNOMIAL it is the location of the metric in the work area, which the next lines put in
    // its place.
    MNVWKA.IDPTR2 = c.argument;
    if (c.code == 3) {   // the parser's metric 1 2 3
      MNVWKA.IDPTR2 = real(3);
      for (int32 j = 0; j < 3; ++j) R(MNVWKA.IDPTR2)[j] = j + 1;
    }
    run();
    ASSERT_FALSE(MNVCTL.ABORT);
    EXPECT_LT((T() - c.want).cwiseAbs().maxCoeff(), 1e-15) << T();
    // With all variables in one group and at their natural positions, the spread matrix has to
    // equal T itself.
    EXPECT_LT((spread() - c.want).cwiseAbs().maxCoeff(), 1e-15);
    EXPECT_FALSE(MNVCTL.TRNONL);
  }
}

TEST_F(Transform, SpecialTakesTheTypedRowsOrTheirBasis) {
  // Typed row by row: the constant, then level 1 and level 2 against level 3.
  const real64 typed[9] = {1, 1, 1, 1, 0, -1, 0, 1, -1};
  const real64 t = 1.0 / 3;
  struct Case {
    flag basis;
    Matrix want;
  };
  const Case cases[] = {
      {0, rows3({1, 1, 0, 1, 0, 1, 1, -1, -1})},                  // column j = typed row j
      {1, rows3({1, 2 * t, -t, 1, -t, 2 * t, 1, -t, -t})},        // the SIMPLE basis
  };
  for (const Case& c : cases) {
    prepare(3, 2, 3, {1, 2, 3});
    MNVCTL.TRNCON = 2;
    MNVCTL.TRNBAS = c.basis;
    MNVWKA.IDPTR2 = real(9);
    // The typed rows are copied unchanged, but the matrix is stored by columns. Typed row 2, (1,
    // 0, -1), therefore becomes column 2 without an explicit transposition.
    std::memcpy(R(MNVWKA.IDPTR2), typed, sizeof typed);
    run();
    ASSERT_FALSE(MNVCTL.ABORT) << listing();
    EXPECT_LT((T() - c.want).cwiseAbs().maxCoeff(), 1e-14) << "basis " << int(c.basis) << T();
  }
}

TEST_F(Transform, OrthonormalisedMatricesAreOrthogonalWithTheSameLeadingSpans) {
  // Codes 2 and 8 are not in the list. NONE starts with the column (1, 0, 0, 0), which would not
  // meet the check below that the first column is constant.
  for (int32 code : {1, 3, 4, 5, 6, 7}) {
    for (flag basis : {flag{0}, flag{1}}) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " basis " << int(basis));
      prepare(4, 2, 4, {1, 2, 3, 4});
      MNVCTL.TRNCON = code;
      MNVCTL.TRNBAS = basis;
      MNVCTL.TRNORT = 0;
      if (code == 3) {
        MNVWKA.IDPTR2 = real(4);
        for (int32 j = 0; j < 4; ++j) R(MNVWKA.IDPTR2)[j] = std::pow(2.0, j);   // 1 2 4 8
      }
      run();
      const Matrix plain = T();
      // A second prepare gives fresh arrays and sets TRNONL again. Code, basis and the metric's
      // location carry over because prepare does not touch them, so the two runs differ in TRNORT
      // alone.
      prepare(4, 2, 4, {1, 2, 3, 4});
      MNVCTL.TRNORT = 1;
      run();
      ASSERT_FALSE(MNVCTL.ABORT);
      const Matrix q = T();
      EXPECT_LT((q * q.transpose() - Matrix::Identity(4, 4)).cwiseAbs().maxCoeff(), 1e-14);
      EXPECT_LT((q.transpose() * q - Matrix::Identity(4, 4)).cwiseAbs().maxCoeff(), 1e-14);
      // Column j of the orthonormal matrix lies in the span of the first j columns before.
      const Matrix r = q.transpose() * plain;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NEAR(r(i, j), 0.0, 1e-13);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::fabs(q(i, 0)), 0.5, 1e-15);   // 1/sqrt(4)
    }
  }
}

TEST_F(Transform, GroupsSpreadTheMatrixOverTheirOwnVariables) {
  // TRANSFORM(Y1 Y2 Y3 / Y5 Y6 Y7) = POLYNOMIAL of seven variables: Y4 is left out.
  prepare(7, 2, 3, {1, 2, 3, 5, 6, 7});
  MNVCTL.TRNCON = 3;
  MNVWKA.IDPTR2 = real(3);
  for (int32 j = 0; j < 3; ++j) R(MNVWKA.IDPTR2)[j] = j + 1;
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  const Matrix x = spread();
  // Seven variables by six new ones. Row 4 stays zero for Y4, and the second copy of T starts at
  // row 5 and column 4.
  Matrix want = Matrix::Zero(7, 6);
  want.block(0, 0, 3, 3) = T();
  want.block(4, 3, 3, 3) = T();
  EXPECT_EQ(x, want);
}

TEST_F(Transform, PositionsOfTheWorkingMatricesPlaceTheRows) {
  // Y3 stands at position 1 and Y1 at position 3: the rows of IDPTRN follow the positions.
  prepare(3, 2, 2, {1, 3});
  I(MNVWKA.IVRPOS)[0] = 3;
  I(MNVWKA.IVRPOS)[2] = 1;
  MNVCTL.TRNCON = 4;   // DIFFERENCE: (1, 1) and (-1/2, 1/2)
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  // Rows go by position: Y3, the second level, gives (1, 0.5) in row 1, Y1 gives (1, -0.5) in row
  // 3, and row 2 belongs to the unlisted Y2.
  Matrix want(3, 2);
  want << 1, 0.5, 0, 0, 1, -0.5;
  EXPECT_EQ(spread(), want);
}

TEST_F(Transform, StatisticsBecomeThoseOfTheTransformedCases) {
  // TRANSFORM(Y2 Y3) = DIFFERENCE: Y1 and Y4 keep their values.
  const Cases cases = sample();
  prepare(4, 3, 2, {2, 3});
  load(stats(cases, 3));
  MNVCTL.TRNCON = 4;
  MNVCTL.TRNCNT = 1;
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  Matrix a = Matrix::Identity(4, 4);
  // The new variables are Y2 + Y3 and (Y3 - Y2) / 2. The first sample case has Y2 = 1 and Y3 = 4,
  // which become 5 and 1.5.
  a.block(1, 1, 2, 2) << 1, -0.5, 1, 0.5;
  EXPECT_EQ(full(), a);
  expect_statistics_of(cases, a);
}

TEST_F(Transform, EverySecondTransformationStartsFromTheUntransformedStatistics) {
  // Two TRANSFORM steps: HELMERT of all four variables, then REPEATED of Y1 Y2. The second
  // must give the statistics of the original cases under REPEATED alone, totals included.
  const Cases cases = sample();
  prepare(4, 3, 4, {1, 2, 3, 4});
  load(stats(cases, 3));
  MNVCTL.TRNCNT = 2;
  MNVCTL.TRNCON = 5;
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  // This check must come before the sizes change, because full() reads TRNNV and the list as they
  // stand.
  expect_statistics_of(cases, full());

  // The second step is set up by hand, since prepare would replace the arrays with zeroed ones and
  // lose the state left by the first step.
  MNVCTL.TRNDIM = 2;
  MNVCTL.TRNNV = 2;
  MNVCTL.TRNCON = 7;
  MNVCTL.TRNONL = 1;
  I(MNVWKA.ITRNVL)[0] = 1;
  I(MNVWKA.ITRNVL)[1] = 2;
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  Matrix a = Matrix::Identity(4, 4);
  a.block(0, 0, 2, 2) << 0.5, 1, 0.5, -1;
  EXPECT_EQ(full(), a);
  expect_statistics_of(cases, a);
}

TEST_F(Transform, FailuresLeaveTheStatisticsAsTheyWere) {
  struct Case {
    const char* what;
    flag basis;
    // Typed row by row. In the third case the first row is also the second minus the third, so the
    // rows are dependent as well; the listing must still carry the message about the sum.
    real64 typed[9];
    const char* shown;   // what the listing must carry
  };
  const Case cases[] = {
      {"two equal rows, contrast form", 0, {1, 1, 1, 1, 0, -1, 1, 0, -1}, "12265"},
      {"two equal rows, basis form", 1, {1, 1, 1, 1, 0, -1, 1, 0, -1}, "12265"},
      {"first row sums to zero", 1, {1, -1, 0, 1, 0, -1, 0, 1, -1}, "sums to zero."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Cases data = sample();
    prepare(4, 3, 3, {1, 2, 3});
    load(stats(data, 3));
    // Twelve means are 3 cells by 4 variables, and the 20 SSCP values are 4 x 5, which covers the
    // between and the within triangle together. Both are compared exactly, so a failing run may
    // not alter them even by rounding.
    std::vector<real64> before(R(MNVWKA.ICELLM), R(MNVWKA.ICELLM) + 12);
    std::vector<real64> sscp(R(MNVWKA.ISSRES), R(MNVWKA.ISSRES) + 20);
    MNVCTL.TRNCON = 2;
    MNVCTL.TRNBAS = c.basis;
    // Printing is switched on so that the missing matrix heading below shows the failure stopped
    // it, not the setting.
    MNVCTL.PTRANS = 1;
    MNVWKA.IDPTR2 = real(9);
    std::memcpy(R(MNVWKA.IDPTR2), c.typed, sizeof c.typed);
    run();
    EXPECT_TRUE(MNVCTL.ABORT);
    EXPECT_TRUE(MNVCTL.TRNONL);
    EXPECT_EQ(std::vector<real64>(R(MNVWKA.ICELLM), R(MNVWKA.ICELLM) + 12), before);
    EXPECT_EQ(std::vector<real64>(R(MNVWKA.ISSRES), R(MNVWKA.ISSRES) + 20), sscp);
    const std::string out = listing();
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    EXPECT_EQ(out.find("Transformation Matrix"), std::string::npos) << "printed after failing";
    EXPECT_EQ(MNVWKA.WKBYTE, 0);
    // ABORT has to be cleared by hand: prepare leaves it alone, and a run that finds it set does
    // nothing.
    MNVCTL.ABORT = 0;
    CMNGLB.ERRFLG = 0;
  }
}

TEST_F(Transform, AFlagAlreadySetIsKeptAndNothingIsDone) {
  prepare(3, 2, 3, {1, 2, 3});
  MNVCTL.TRNCON = 8;
  MNVCTL.ABORT = 1;
  // A marker that code 8 would replace by 1, so finding it unchanged shows the matrix was never
  // built.
  R(matrix)[0] = 42.0;
  run();
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_EQ(R(matrix)[0], 42.0);
  EXPECT_TRUE(MNVCTL.TRNONL);
}

TEST_F(Transform, PrintShowsOldVariablesByNewOnes) {
  // Three dependent variables and one covariate, all in the TRANSFORM: the print has the
  // dependent variables only, and the note says so.
  prepare(4, 2, 4, {1, 2, 3, 4});
  // The covariate is the fourth variable, so the print should end at T3 and Y3. The newline after
  // T3 in the check below confirms it is the last heading.
  MNVCTL.COVPOS = 4;
  MNVCTL.TRNCON = 8;
  MNVCTL.TRNORT = 1;
  MNVCTL.PTRANS = 1;
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  const std::string out = listing();
  EXPECT_NE(out.find(" Orthonormalized Transformation Matrix (Transposed)\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find(" T1 "), std::string::npos) << out;
  EXPECT_NE(out.find(" T3\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("T4"), std::string::npos);
  for (const char* row : {"Y1", "Y2", "Y3"})
    EXPECT_NE(out.find(std::string("\n ") + row + "  "), std::string::npos) << row;
  EXPECT_EQ(out.find(" Y4 "), std::string::npos);
  EXPECT_NE(out.find("Note 12289"), std::string::npos);
}

TEST_F(Transform, APartialListPrintsOnlyItsNewVariables) {
  prepare(3, 2, 2, {2, 3});
  MNVCTL.TRNCON = 7;
  MNVCTL.PTRANS = 1;
  run();
  ASSERT_FALSE(MNVCTL.ABORT);
  const std::string out = listing();
  EXPECT_NE(out.find(" Transformation Matrix (Transposed)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Orthonormalized"), std::string::npos);
  // Two variables are transformed, so the headings stop at T2 although the command has three
  // variables. Without covariates the note about them must not appear either.
  EXPECT_NE(out.find(" T2\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("T3"), std::string::npos) << out;
  EXPECT_EQ(out.find("Note 12289"), std::string::npos);
}

// A within-subjects design of factors A (2 levels) and B (3 levels) with POLYNOMIAL bases,
// a between-subjects factor ahead of them.
TEST_F(Transform, WithinSubjectsRowsGiveTheProductOfOrthonormalPolynomials) {
  struct Case {
    const char* what;
    // One entry per effect, 0 where the factor does not take part. The constant gives 1 column, A
    // gives 1, B gives 2 and A by B gives 1 * 2, so the full factorial fills all 6.
    std::vector<std::vector<int32>> terms;   // factor codes of A and B, and the continuous code
    int32 columns;
  };
  const Case cases[] = {
      {"full factorial", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 6},
      {"constant and A only", {{0, 0, 0}, {1, 0, 0}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    prepare(6, 2, 6, {1, 2, 3, 4, 5, 6});
    // Factor 1 is the between-subjects factor, so A and B are factors 2 and 3. FACOFF = 1 and
    // NFACDS = 2 express that shift, and WSPROD is their number of level combinations, 2 * 3.
    C.NBFAC = 1;
    C.NWFAC = 2;
    C.NFACT = 3;
    C.NLEVS[0] = C.NLEVS[1] = 2;
    C.NLEVS[2] = 3;
    C.CONTYP[0] = 1;
    C.CONTYP[1] = C.CONTYP[2] = 3;
    C.MAXLEV = 3;
    C.WSPROD = 6;
    C.TRNORT = 1;
    K.DSGFLG = 1;
    K.FACOFF = 1;
    K.NFACDS = 2;
    K.ILEVCU = integer(200);
    K.ILEVSZ = K.ILEVCU + 80;
    for (int32 k = 1; k <= 3; ++k) CONDEF(I(K.ILEVSZ), I(K.ILEVCU), nullptr, C.INT0, k, nullptr);
    K.IXKONE = real(9 * 3);
    K.INCELL = integer(2);
    BASPAR(Wr, Wr, Wi);
    ASSERT_FALSE(C.ABORT);
    K.NTERMS = static_cast<int32>(c.terms.size());
    K.INEFFC = integer(3 * K.NTERMS);
    // Each effect occupies three consecutive integers, one for each code of its term.
    for (int32 e = 0; e < K.NTERMS; ++e)
      for (int32 k = 0; k < 3; ++k) I(K.INEFFC)[3 * e + k] = c.terms[e][k];
    C.NCELLS = c.columns;
    run();
    ASSERT_FALSE(C.ABORT) << listing();

    // Orthonormal polynomials of each factor, the constant first; rows a, b with b fastest.
    const real64 r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0);
    Matrix ua(2, 2), ub(3, 3);
    ua << r2, -r2, r2, r2;
    ub << r3, -r2, r6, r3, 0, -2 * r6, r3, r2, r6;
    // Column of ua and column of ub that are multiplied for each new variable, counted from 0. For
    // j = 4 the linear parts of A and B meet: at a = 1, b = 2, row 5, the value is r2 * r2 = 0.5.
    const int pairs[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}};
    // Starting from zero matters for the design with two columns, where the other four columns of
    // T are expected to be zero.
    Matrix want = Matrix::Zero(6, 6);
    for (int32 j = 0; j < c.columns; ++j)
      for (int32 a = 0; a < 2; ++a)
        for (int32 b = 0; b < 3; ++b) want(3 * a + b, j) = ua(a, pairs[j][0]) * ub(b, pairs[j][1]);
    EXPECT_LT((T() - want).cwiseAbs().maxCoeff(), 1e-15) << T();
    EXPECT_LT((spread() - want).cwiseAbs().maxCoeff(), 1e-15);
    // Only the complete set of columns is an orthogonal matrix; with two columns, T * T' cannot be
    // the identity.
    if (c.columns == 6) {
      EXPECT_LT((T() * T().transpose() - Matrix::Identity(6, 6)).cwiseAbs().maxCoeff(), 1e-15);
    }
  }
}

TEST(NextPosition, SkipsNegativeEntries) {
  const int32 list[5] = {0, -1, 3, -2, -1};
  struct Case {
    int32 from, n, want;
  };
  // Positions count from 1 and an entry of zero is kept. From 2 the search passes -1 and stops at
  // 3. When nothing is left the answer is n + 1, as from 4 of 5, which gives 6; a start of 0 or
  // beyond n gives the same, and an empty list gives 1.
  const Case cases[] = {{1, 5, 1}, {2, 5, 3}, {3, 5, 3}, {4, 5, 6}, {0, 5, 6},
                        {6, 5, 6}, {2, 2, 3}, {1, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(NEXTPS(c.from, c.n, list), c.want) << c.from << " of " << c.n;
}

TEST_F(Transform, ThePrinterPrintsTheKeptRowsAndColumnsAsTheMatrixPrinterDoes) {
  // A 4 x 12 matrix with entries 100 i + j, wide enough for two column blocks once row 2 and
  // columns 3 and 7 are left out; the same print of the matrix without them is the reference.
  const int32 nrow = 4, ncol = 12;
  std::vector<real64> a(nrow * ncol);
  for (int32 i = 1; i <= nrow; ++i)
    for (int32 j = 1; j <= ncol; ++j) a[(i - 1) + nrow * (j - 1)] = 100 * i + j;
  std::vector<int32> rows(nrow, 0), cols(ncol, 0);
  // Any negative entry drops a row or column whatever its size, hence -1 here and -3 below.
  rows[1] = -1;
  cols[2] = cols[6] = -3;
  cols[0] = 7;   // positive entries are kept like zero ones
  auto label = [](const char* root, int32 i) {
    std::string s = std::string(root) + std::to_string(i);
    // Pads to the eight characters the printers are told to expect; root and number together may
    // not be longer than that.
    return s + std::string(8 - s.size(), ' ');
  };
  std::string rlab, clab, keptr, keptc;
  std::vector<real64> kept;
  for (int32 i = 1; i <= nrow; ++i) {
    rlab += label("ROW", i);
    if (rows[i - 1] >= 0) keptr += label("ROW", i);
  }
  for (int32 j = 1; j <= ncol; ++j) {
    clab += label("C", j);
    if (cols[j - 1] < 0) continue;
    keptc += label("C", j);
    // Packs the kept entries by columns without gaps, giving the 3 x 10 matrix with leading
    // dimension 3 that PRTMAT gets below.
    for (int32 i = 1; i <= nrow; ++i)
      if (rows[i - 1] >= 0) kept.push_back(a[(i - 1) + nrow * (j - 1)]);
  }
  const int32 two = 2, eight = 8, zero = 0, width = -12, decimals = -1, lrows = 3, lcols = 10;
  const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // Both prints start from the same number of lines left, so that their position on the page
  // cannot cause a difference. It is set again before the second print.
  CMNGLB.LINLFT = 50;
  TRNPRT(a.data(), nrow, nrow, ncol, two, rlab.data(), eight, two, clab.data(), eight, blank,
         zero, "head 3", 6, "Title", 5, &width, &decimals, 0, cols.data(), rows.data());
  const std::string got = listing();
  std::FILE* other = std::tmpfile();
  host::listing_open(other);
  CMNGLB.LINLFT = 50;
  PRTMAT(kept.data(), lrows, lrows, lcols, two, keptr.data(), eight, two, keptc.data(), eight,
         blank, zero, "head 3", 6, "Title", 5, &width, &decimals, 0);
  const std::string want = file_text(other);
  // The fixture's own file becomes the listing again before the other one is closed, so the
  // listing never points at a closed file.
  host::listing_open(file);
  std::fclose(other);
  EXPECT_EQ(got, want);
  // C12 is the last kept column, so finding it shows that the print went through to its final
  // column block.
  EXPECT_NE(got.find("C12"), std::string::npos) << got;
  EXPECT_EQ(got.find("ROW2"), std::string::npos);
  EXPECT_EQ(got.find("C3 "), std::string::npos);
  EXPECT_EQ(got.find("C7 "), std::string::npos);
}

}  // namespace
