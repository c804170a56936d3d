// Decomposition and estimation of small between-subjects designs, by QR (modified Givens) and
// by Cholesky, against a weighted least-squares solution computed here with Eigen from design
// rows built from the definition of deviation contrasts: full and main-effect designs, an
// empty cell, and a repeated term whose columns are redundant.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cfloat>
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

struct Cell {
  std::vector<int32> levels;   // 1-based level of each factor
  real64 weight;
  std::vector<real64> means;
};

struct Design {
  const char* name;
  std::vector<int32> levels;                // levels of each between-subjects factor
  std::vector<std::vector<int32>> terms;    // per term, the code of each factor (0 or 1)
  std::vector<Cell> cells;
};

// Deviation contrasts of a factor with L levels at level l: the indicator of l among the
// first L - 1 levels, and -1 in every column for the last level.
Vector deviation(int32 l, int32 L) {
  Vector v = Vector::Zero(L - 1);
  if (l < L)
    v(l - 1) = 1.0;
  else
    v.setConstant(-1.0);
  return v;
}

// Design row of a cell: per term the Kronecker product of its factors' contrasts, the last
// factor varying fastest.
Vector design_row(const Design& d, const Cell& c) {
  std::vector<real64> row;
  for (const auto& term : d.terms) {
    Vector block = Vector::Ones(1);
    for (size_t k = 0; k < term.size(); ++k) {
      if (term[k] == 0) continue;
      const Vector v = deviation(c.levels[k], d.levels[k]);
      Vector next(block.size() * v.size());
      for (Eigen::Index i = 0; i < block.size(); ++i)
        next.segment(i * v.size(), v.size()) = block(i) * v;
      block = next;
    }
    row.insert(row.end(), block.data(), block.data() + block.size());
  }
  return Eigen::Map<Vector>(row.data(), row.size());
}

// What the estimation must leave, from Eigen: columns tested in order, a column redundant
// when its squared residual on the retained columns is at most EPS times its squared length.
struct Expected {
  std::vector<int32> retained;
  Matrix estimates;      // columns x variables, 0 for redundant columns
  Matrix covariance;     // (X'WX)^-1 on the retained columns
  Matrix residual;       // residual SSCP of the weighted cell means
};

Expected expected(const Design& d, real64 eps) {
  const int n = static_cast<int>(d.cells.size());
  const int q = static_cast<int>(d.cells[0].means.size());
  Matrix X(n, design_row(d, d.cells[0]).size()), Y(n, q);
  Vector w(n);
  for (int r = 0; r < n; ++r) {
    X.row(r) = design_row(d, d.cells[r]).transpose();
    for (int j = 0; j < q; ++j) Y(r, j) = d.cells[r].means[j];
    w(r) = d.cells[r].weight;
  }
  const Matrix Xw = w.cwiseSqrt().asDiagonal() * X, Yw = w.cwiseSqrt().asDiagonal() * Y;
  Expected e;
  Matrix kept(n, 0);
  for (int j = 0; j < X.cols(); ++j) {
    Vector res = Xw.col(j);
    if (kept.cols() > 0) res -= kept * kept.colPivHouseholderQr().solve(Xw.col(j));
    if (res.squaredNorm() > eps * Xw.col(j).squaredNorm()) {
      kept.conservativeResize(n, kept.cols() + 1);
      kept.col(kept.cols() - 1) = Xw.col(j);
      e.retained.push_back(j + 1);
    }
  }
  const Matrix xtx = kept.transpose() * kept;
  e.covariance = xtx.inverse();
  const Matrix beta = e.covariance * kept.transpose() * Yw;
  e.estimates = Matrix::Zero(X.cols(), q);
  for (size_t k = 0; k < e.retained.size(); ++k) e.estimates.row(e.retained[k] - 1) = beta.row(k);
  const Matrix resid = Yw - kept * beta;
  e.residual = resid.transpose() * resid;
  return e;
}

class Estimation : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  real64* Wr = nullptr;
  int32* Wi = nullptr;
  std::vector<std::pair<int32, int32>> blocks;   // (location, count) of real64 blocks
  std::vector<std::pair<int32, int32>> iblocks;  // the same for int32 blocks

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 22));
    Wr = host::work_base();
    Wi = reinterpret_cast<int32*>(Wr);
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    CMNGLB.ERRFLG = 0;
    kora::koracom_start();   // the blocks as the program starts them
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MnvCtl& C = MNVCTL;
    C.LTRUE = 1;
    C.INT0 = 0, C.INT1 = 1, C.INT2 = 2, C.INT3 = 3, C.INT8 = 8;
    C.DZERO = C.TOLEPS = 1.0e-8;
    C.MISVAL = CMNGLB.SYSMVL;
    C.MATWID = -16;
    C.MATDEC = -5;
    C.MATLBW = 8;
    C.SSUNIQ = 1;
    C.CONINC = 1;
    MNVWKA.WKNSLT = WKSLOTS;
    std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
    host::work_call_begin();
  }
  void TearDown() override {
    WKFREE("IDESGN", Wr);
    for (auto [loc, n] : blocks) FREMEM(loc, 8, 8, n, Wr);
    for (auto [loc, n] : iblocks) FREMEM(loc, 4, 4, n, Wr);
    EXPECT_EQ(host::work_call_end(), 0) << "blocks left behind";
    host::listing_open(nullptr);
    std::fclose(file);
  }
  int32 real(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 8, n, 8, Wr));
    std::fill(Wr + loc - 1, Wr + loc - 1 + n, 0.0);
    blocks.push_back({loc, n});
    return loc;
  }
  int32 integer(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 4, n, 4, Wr));
    std::fill(Wi + loc - 1, Wi + loc - 1 + n, 0);
    iblocks.push_back({loc, n});
    return loc;
  }
  real64* R(int32 loc) { return Wr + loc - 1; }
  int32* I(int32 loc) { return Wi + loc - 1; }
  std::string listing() {
    return file_text(file);
  }

  // A fresh start between the cases of one test.
  void restart() {
    TearDown();
    blocks.clear();
    iblocks.clear();
    SetUp();
  }

  void decompose_each(flag cholesky, const char* method);

  // The blocks and work arrays as the variable list, the data pass, the design parser and the
  // run driver leave them for one design.
  void prepare(const Design& d, int32 dfwith) {
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    const int32 nbfac = static_cast<int32>(d.levels.size());
    const int32 q = static_cast<int32>(d.cells[0].means.size());
    C.NBFAC = C.NFACT = nbfac;
    C.MAXLEV = 1;
    for (int32 k = 0; k < nbfac; ++k) {
      C.NLEVS[k] = d.levels[k];
      C.CONTYP[k] = 1;
      C.MAXLEV = std::max(C.MAXLEV, d.levels[k]);
    }
    K.NFACDS = nbfac;
    K.FACOFF = 0;
    K.IFACNM = integer(40);
    std::memset(I(K.IFACNM), ' ', 160);
    for (int32 k = 0; k < nbfac; ++k) std::memcpy(I(K.IFACNM) + 2 * k, k == 0 ? "A" : "B", 1);
    K.ILEVCU = integer(40 * (C.MAXLEV + 1));
    K.ILEVSZ = K.ILEVCU + 20 * (C.MAXLEV + 1);
    for (int32 k = 1; k <= nbfac; ++k)
      CONDEF(I(K.ILEVSZ), I(K.ILEVCU), nullptr, C.INT0, k, nullptr);
    K.IXKONE = real(C.MAXLEV * C.MAXLEV * (nbfac + 1));
    BASPAR(Wr, Wr, Wi);

    C.NDEP = q;
    C.NCELNE = static_cast<int32>(d.cells.size());
    K.INCELL = integer(C.NCELNE);
    K.IXNOBS = real(C.NCELNE);
    K.ICELLM = real(C.NCELNE * q);
    for (int32 c = 0; c < C.NCELNE; ++c) {
      int32 number = 0;
      for (int32 k = 0; k < nbfac; ++k) number = number * C.MAXLEV + d.cells[c].levels[k] - 1;
      I(K.INCELL)[c] = number;
      R(K.IXNOBS)[c] = d.cells[c].weight;
      for (int32 j = 0; j < q; ++j) R(K.ICELLM)[c + j * C.NCELNE] = d.cells[c].means[j];
    }

    const int32 nterms = static_cast<int32>(d.terms.size());
    K.NTERMS = nterms;
    C.NEFFCT = nterms;
    K.INEFFC = integer(nterms * (nbfac + 1));
    K.INDFTS = integer(nterms);
    K.INDFCU = integer(nterms + 1);
    K.IEFNAM = integer(nterms);
    K.IEFNML = integer(nterms);
    K.INDFT1 = integer(nterms);
    K.INDFC1 = integer(nterms + 1);
    C.NCELLS = 0;
    for (int32 e = 0; e < nterms; ++e) {
      int32 columns = 1, mask = 0;
      for (int32 k = 0; k < nbfac; ++k) {
        I(K.INEFFC)[e * (nbfac + 1) + k] = d.terms[e][k];
        if (d.terms[e][k] == 1) {
          columns *= d.levels[k] - 1;
          mask |= 1 << k;
        }
      }
      I(K.INDFTS)[e] = columns;
      I(K.INDFCU)[e] = C.NCELLS + 1;
      I(K.IEFNAM)[e] = mask;
      C.NCELLS += columns;
    }
    I(K.INDFCU)[nterms] = C.NCELLS + 1;
    IMOVE(I(K.INDFTS), I(K.INDFT1), nterms);
    IMOVE(I(K.INDFCU), I(K.INDFC1), nterms + 1);

    const int32 p = C.NCELLS;
    C.MAXDIM = std::max({C.NCELNE, p, q + 1});
    K.IWORK1 = real(4 * C.MAXDIM);
    K.IWORK2 = K.IWORK1 + C.MAXDIM;
    K.IWORK3 = K.IWORK1 + 2 * C.MAXDIM;
    K.IESTIM = real(q * C.MAXDIM);
    K.IORTHE = real(q * C.MAXDIM);
    K.IORTSV = real(q * C.MAXDIM);
    K.ISAVER = real(p * (p + 1) / 2 + 2 * p);
    K.ITRISV = K.ISAVER + p;
    K.ITRIPK = K.ISAVER + 2 * p;
    K.IGDVEC = integer(2 * p);
    K.IGDNAM = integer(2 * p);
    K.IDPNMR = integer(2 * q);
    K.ISSRES = real(q * (q + 1));
    K.ISVRES = real(q * (q + 1));
    K.ISVREG = real(q * (q + 1));
    // The data pass's between-cells sums below the diagonal, a within-cells matrix above it.
    real64* sv = R(K.ISVRES);
    for (int32 j = 1; j <= q; ++j)
      for (int32 i = j; i <= q; ++i) {
        real64 s = 0.0;
        for (const Cell& c : d.cells) s += c.weight * c.means[i - 1] * c.means[j - 1];
        sv[(i - 1) + (j - 1) * q] = s;
        sv[(j - 1) + i * q] = 100.0 * j + i;
      }
    C.DFWITH = dfwith;
    C.DFWTHR = dfwith;
  }
};

const std::vector<Cell> kSixCells = {
    {{1, 1}, 3, {10.0, 2.0}}, {{1, 2}, 2, {12.5, 1.0}}, {{1, 3}, 4, {9.0, 4.5}},
    {{2, 1}, 1, {14.0, 3.0}}, {{2, 2}, 5, {11.0, 2.5}}, {{2, 3}, 2, {16.0, 0.5}},
};
std::vector<Cell> without_last(std::vector<Cell> cells) {
  cells.pop_back();
  return cells;
}

const Design kDesigns[] = {
    {"2x3 full factorial, saturated", {2, 3}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, kSixCells},
    {"2x3 main effects", {2, 3}, {{0, 0}, {1, 0}, {0, 1}}, kSixCells},
    {"2x3 full factorial, empty cell", {2, 3}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     without_last(kSixCells)},
    {"2x3 main effects, empty cell", {2, 3}, {{0, 0}, {1, 0}, {0, 1}}, without_last(kSixCells)},
    {"a factor twice", {2, 3}, {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, kSixCells},
    {"a three-level factor twice", {2, 3}, {{0, 0}, {0, 1}, {1, 0}, {0, 1}}, kSixCells},
    {"2x3 full factorial, two empty cells", {2, 3}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     without_last(without_last(kSixCells))},
};

void compare(const Design& d, const Estimation& t, const char* method) {
  const MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  real64* Wr = host::work_base();
  int32* Wi = reinterpret_cast<int32*>(Wr);
  const Expected e = expected(d, C.TOLEPS);
  const int32 p = C.NCELLS, q = C.NDEP, rank = static_cast<int32>(e.retained.size());
  SCOPED_TRACE(std::string(d.name) + ", " + method);
  ASSERT_FALSE(C.ABORT);
  ASSERT_EQ(C.NRANK, rank);
  for (int32 k = 0; k < rank; ++k) EXPECT_EQ(Wi[K.IGDVEC - 1 + k], e.retained[k]);
  const real64* estim = Wr + K.IESTIM - 1;
  for (int32 j = 0; j < p; ++j)
    for (int32 v = 0; v < q; ++v)
      EXPECT_NEAR(estim[j + v * p], e.estimates(j, v), 1e-9) << "estimate " << j + 1;
  // Variance factors above the diagonal, correlations below, in the retained order; when the
  // correlations are not printed, only the variances are formed.
  const real64* vc = Wr + K.IDESGN - 1;
  const bool whole = C.PPCOR && C.NCELNE != 1;
  for (int32 i = 0; i < rank; ++i)
    for (int32 j = whole ? 0 : i; j < (whole ? rank : i + 1); ++j) {
      const real64 got = vc[i + j * C.MAXDIM];
      const real64 want = i <= j ? e.covariance(i, j)
                                 : e.covariance(i, j) /
                                       std::sqrt(e.covariance(i, i) * e.covariance(j, j));
      EXPECT_NEAR(got, want, 1e-10) << "(" << i + 1 << "," << j + 1 << ")";
    }
  const real64* se = Wr + K.ISAVER - 1;
  std::vector<real64> want(p, 0.0);
  for (int32 k = 0; k < rank; ++k) want[e.retained[k] - 1] = std::sqrt(e.covariance(k, k));
  for (int32 j = 0; j < p; ++j) EXPECT_NEAR(se[j], want[j], 1e-10) << "standard error " << j + 1;
  // Residual SSCP in the lower triangle; the within-cells matrix above it is untouched.
  const real64* res = Wr + K.ISSRES - 1;
  for (int32 j = 1; j <= q; ++j)
    for (int32 i = j; i <= q; ++i) {
      EXPECT_NEAR(res[(i - 1) + (j - 1) * q], e.residual(i - 1, j - 1), 1e-8);
      EXPECT_EQ(res[(j - 1) + i * q], 100.0 * j + i);
    }
  for (int32 k = 0; k < q * (q + 1); ++k) EXPECT_EQ(Wr[K.ISVREG - 1 + k], res[k]);
  EXPECT_EQ(C.DFRES, C.NCELNE - rank);
  EXPECT_EQ(C.DFWRES, C.DFRES + C.DFWITH);
  EXPECT_TRUE(C.ESTFRS);
  // The compacted factor R of the retained columns: R'R = X'WX.
  Matrix R = Matrix::Zero(rank, rank);
  const real64* tri = Wr + K.ITRIPK - 1;
  for (int32 j = 0; j < rank; ++j)
    for (int32 i = 0; i <= j; ++i) R(i, j) = tri[(j + 1) * j / 2 + i];
  EXPECT_TRUE((R.transpose() * R).isApprox(e.covariance.inverse(), 1e-9));
  for (int32 k = 0; k < std::min(p, rank * (rank + 1) / 2); ++k)
    EXPECT_EQ(Wr[K.ITRISV - 1 + k], tri[k]);
  // Orthogonal estimates: zero rows for redundant columns, and Z'Z the fitted sums of squares.
  const real64* z = Wr + K.IORTHE - 1;
  Matrix Z(p, q);
  for (int32 j = 0; j < p; ++j)
    for (int32 v = 0; v < q; ++v) Z(j, v) = z[j + v * p];
  for (int32 j = 1; j <= p; ++j)
    if (std::find(e.retained.begin(), e.retained.end(), j) == e.retained.end()) {
      EXPECT_NEAR(Z.row(j - 1).norm(), 0.0, 1e-12) << "row " << j;
    }
  Matrix total(q, q);
  for (int32 i = 0; i < q; ++i)
    for (int32 j = 0; j < q; ++j) {
      real64 s = 0.0;
      for (const Cell& c : d.cells) s += c.weight * c.means[i] * c.means[j];
      total(i, j) = s;
    }
  EXPECT_TRUE((Z.transpose() * Z + e.residual).isApprox(total, 1e-10));
}

// The state the decomposition itself leaves (UNIQUE re-estimation is checked below), for every
// design, with the correlations printed and without.
void Estimation::decompose_each(flag cholesky, const char* method) {
  for (const flag correlations : {flag{0}, flag{1}})
    for (const Design& d : kDesigns) {
      restart();
      prepare(d, 11);
      MNVCTL.CHOLES = cholesky;
      MNVCTL.SSUNIQ = 0;
      MNVCTL.PPCOR = correlations;
      DECOMP(Wr, Wi);
      compare(d, *this, method);
    }
}

TEST_F(Estimation, QrMatchesWeightedLeastSquares) { decompose_each(0, "QR"); }

TEST_F(Estimation, CholeskyMatchesWeightedLeastSquares) { decompose_each(1, "Cholesky"); }

// Under UNIQUE sums of squares the orthogonal estimates of every effect are those of the
// effect entered last: their sum of squares is the drop in fit when the effect's retained
// columns leave the model (computed here from the weighted least-squares fits), while the
// estimates, their standard errors and the residual matrix stay those of the full model.
TEST_F(Estimation, UniqueOrthogonalEstimatesAreThoseOfEachEffectEnteredLast) {
  for (const flag cholesky : {flag{0}, flag{1}})
    for (const Design& d : kDesigns) {
      restart();
      prepare(d, 11);
      MNVCTL.CHOLES = cholesky;
      DECOMP(Wr, Wi);
      SCOPED_TRACE(std::string(d.name) + (cholesky ? ", Cholesky" : ", QR"));
      const MnvCtl& C = MNVCTL;
      const MnvWka& K = MNVWKA;
      ASSERT_FALSE(C.ABORT);
      const Expected e = expected(d, C.TOLEPS);
      const int32 p = C.NCELLS, q = C.NDEP;
      const int n = static_cast<int>(d.cells.size());
      Matrix X(n, p), Y(n, q);
      Vector w(n);
      for (int r = 0; r < n; ++r) {
        X.row(r) = design_row(d, d.cells[r]).transpose();
        for (int j = 0; j < q; ++j) Y(r, j) = d.cells[r].means[j];
        w(r) = d.cells[r].weight;
      }
      const Matrix Xw = w.cwiseSqrt().asDiagonal() * X, Yw = w.cwiseSqrt().asDiagonal() * Y;
      auto residual_ss = [&](const std::vector<int32>& columns) {
        Matrix A(n, static_cast<Eigen::Index>(columns.size()));
        for (size_t k = 0; k < columns.size(); ++k) A.col(k) = Xw.col(columns[k] - 1);
        const Matrix fit = columns.empty() ? Matrix::Zero(n, q)
                                           : Matrix(A * A.colPivHouseholderQr().solve(Yw));
        return Vector((Yw - fit).colwise().squaredNorm().transpose());
      };
      const Vector full = residual_ss(e.retained);
      const real64* z = Wr + K.IORTHE - 1;
      for (int32 t = 0; t < C.NEFFCT; ++t) {
        const int32 first = I(K.INDFCU)[t], last = first + I(K.INDFTS)[t] - 1;
        std::vector<int32> others;
        for (int32 c : e.retained)
          if (c < first || c > last) others.push_back(c);
        const Vector drop = residual_ss(others) - full;
        for (int32 v = 0; v < q; ++v) {
          real64 ss = 0.0;
          for (int32 c = first; c <= last; ++c) ss += z[(c - 1) + v * p] * z[(c - 1) + v * p];
          EXPECT_NEAR(ss, drop(v), 1e-9) << "effect " << t + 1 << ", variable " << v + 1;
        }
      }
      for (int32 j = 0; j < p; ++j)
        for (int32 v = 0; v < q; ++v)
          EXPECT_NEAR(Wr[K.IESTIM - 1 + j + v * p], e.estimates(j, v), 1e-9);
      const real64* res = Wr + K.ISSRES - 1;
      for (int32 j = 1; j <= q; ++j)
        for (int32 i = j; i <= q; ++i)
          EXPECT_NEAR(res[(i - 1) + (j - 1) * q], e.residual(i - 1, j - 1), 1e-8);
    }
}

TEST_F(Estimation, RedundantColumnIsReportedWithItsEffect) {
  prepare(kDesigns[2], 11);
  IMOVE(I(MNVWKA.INDFTS), I(MNVWKA.INDFT1), MNVCTL.NEFFCT);
  DECOMP(Wr, Wi);
  ASSERT_EQ(MNVCTL.NRANK, 5);
  // The interaction keeps one of its two columns; the retained columns are renumbered.
  const int32 kept[] = {1, 1, 2, 1}, first[] = {1, 2, 3, 5};
  for (int32 e = 0; e < 4; ++e) {
    EXPECT_EQ(I(MNVWKA.INDFT1)[e], kept[e]);
    EXPECT_EQ(I(MNVWKA.INDFC1)[e], first[e]);
  }
  const std::string text = listing();
  EXPECT_NE(text.find(" Redundancies in Design Matrix"), std::string::npos) << text;
  EXPECT_NE(text.find("    Column     Effect"), std::string::npos) << text;
  EXPECT_NE(text.find("\n         6    A BY B\n"), std::string::npos) << text;
  EXPECT_NE(text.find("UNIQUE sums-of-squares are obtained assuming"), std::string::npos);
}

TEST_F(Estimation, QrPrintsTheEquationOfARepeatedColumn) {
  prepare(kDesigns[4], 11);
  MNVCTL.PDREDU = 1;
  MNVCTL.SSUNIQ = 0;
  DECOMP(Wr, Wi);
  ASSERT_EQ(MNVCTL.NRANK, 4);
  const std::string text = listing();
  EXPECT_NE(text.find("\n   COLUMN 3       = C2\n"), std::string::npos) << text;
  // With the equations printed, no table follows, and SEQUENTIAL sums of squares bring no box.
  EXPECT_EQ(text.find("    Column     Effect"), std::string::npos) << text;
  EXPECT_EQ(text.find("UNIQUE sums-of-squares"), std::string::npos);
}

TEST_F(Estimation, FullRankDesignNotesThatNothingIsRedundant) {
  prepare(kDesigns[1], 11);
  MNVCTL.PDREDU = 1;
  DECOMP(Wr, Wi);
  EXPECT_NE(listing().find(" Note:  No redundancies to print"), std::string::npos);
}

}  // namespace

namespace {

// Packed upper triangle of a symmetric matrix, column by column.
std::vector<real64> packed(const Matrix& a) {
  std::vector<real64> t;
  for (Eigen::Index j = 0; j < a.cols(); ++j)
    for (Eigen::Index i = 0; i <= j; ++i) t.push_back(a(i, j));
  return t;
}

TEST(CholeskyFactor, PositiveDefiniteMatrixGivesTheUpperFactor) {
  CMNMCH.EPSMCH = DBL_EPSILON;
  Matrix b(4, 4);
  b << 2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 2, 2, 5, 1, 1, 0;
  const Matrix a = b.transpose() * b;
  std::vector<real64> t = packed(a);
  CHLFAC(t.data(), 4, 1.0e-8);
  const Matrix r = Eigen::LLT<Matrix>(a).matrixU();
  size_t k = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i <= j; ++i) EXPECT_NEAR(t[k++], r(i, j), 1e-12) << i << "," << j;
  // One column: the square root of its weighted sum of squares.
  std::vector<real64> one = {9.0};
  CHLFAC(one.data(), 1, 1.0e-8);
  EXPECT_EQ(one[0], 3.0);
}

TEST(CholeskyFactor, FailedPivotsGiveZeroRows) {
  CMNMCH.EPSMCH = DBL_EPSILON;
  // Columns 1 and 2 of the design equal, column 3 zero: the pivots of 2 and 3 fail.
  Matrix x(3, 4);
  x << 1, 1, 0, 2, 1, 1, 0, -1, 2, 2, 0, 1;
  std::vector<real64> t = packed(x.transpose() * x);
  CHLFAC(t.data(), 4, 1.0e-8);
  auto at = [&](int i, int j) { return t[j * (j - 1) / 2 + i - 1]; };
  EXPECT_GT(at(1, 1), 0.0);
  for (int j = 2; j <= 4; ++j) EXPECT_EQ(at(2, j), 0.0);
  for (int j = 3; j <= 4; ++j) EXPECT_EQ(at(3, j), 0.0);
  // Column 4 on column 1 alone: its pivot is what column 1 leaves of it.
  const Vector c1 = x.col(0), c4 = x.col(3);
  const real64 left = c4.squaredNorm() - std::pow(c1.dot(c4), 2) / c1.squaredNorm();
  EXPECT_NEAR(at(4, 4), std::sqrt(left), 1e-12);
}

}  // namespace
