// Principal components of an error matrix (against Eigen's symmetric eigen solver) and the
// orthomax rotation (against a search over the rotation angle and against the criterion's
// stationarity at the rotation found).
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

constexpr real64 MISSING = -DBL_MAX;

// Fixture for the ERRPCA and ROTCAN tests. SetUp opens a temporary listing file and resets the
// shared control blocks. A test then calls variables(), which fixes the leading dimension n that
// stored() and block() index with, so it has to come before them. After the call under test,
// block() reads matrices back and listing() returns the printed text.
class Components : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  // Two int32 elements hold one eight-character name.
  std::vector<int32> names;   // the work area as int32: only the dependent names are read
  int32 n = 0;                // leading dimension (NDEP)

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(200, 132);
    host::command_start("MANOVA");
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.SYSMVL = MISSING;
    // The blocks are globals that outlive a test, so they are cleared here. Otherwise settings
    // such as PCROT or NCOMP from one test would carry over into the next.
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MnvCtl& C = MNVCTL;
    C.LTRUE = 1;
    C.MISVAL = MISSING;
    C.MATWID = -16;
    C.MATDEC = -5;
    C.MATLBW = 8;
    MNVHDG.NERRT = 1;
    // The name is blank-padded text without a terminating zero: blanks first, then the 12
    // characters of the label.
    std::memset(MNVHDG.ERRNAM, ' ', sizeof MNVHDG.ERRNAM);
    std::memcpy(MNVHDG.ERRNAM[0], "WITHIN CELLS", 12);
    // Code 1 means no rotation; tests that want one set 2, 3 or 4 after SetUp.
    MNVHDG.PCROT = 1;
  }
  void TearDown() override {
    // The listing is detached before the file is closed, so that it does not keep a pointer to a
    // closed stream.
    host::listing_open(nullptr);
    std::fclose(file);
  }
  // p dependent variables in matrices of leading dimension ld (the rest stand for covariates).
  void variables(int32 p, int32 ld) {
    MNVCTL.NVARTE = p;
    MNVCTL.NDEP = n = ld;
    // Two int32 per name: ld = 4 gives 8 elements, or 32 bytes.
    names.assign(static_cast<size_t>(2 * ld), 0);
    std::memset(names.data(), ' ', names.size() * 4);
    for (int32 v = 1; v <= ld; ++v) {
      char name[16];
      const int len = std::snprintf(name, sizeof name, "Y%d", v);
      // snprintf returns the full length of the text, so the minimum keeps the copy inside the
      // eight-byte slot. "Y1" copies two characters and leaves six blanks.
      std::memcpy(names.data() + 2 * (v - 1), name, static_cast<size_t>(std::min(len, 8)));
    }
    // One-based position, matching names that begin at the front of the vector.
    MNVWKA.IDEPNM = 1;
  }
  std::string listing() { return file_text(file); }
  // A p x p matrix placed in storage of leading dimension n; the upper triangle holds junk,
  // which the components must not read.
  std::vector<real64> stored(const Matrix& a) {
    // Storage is by columns with stride n: with n = 4, element (2, 1) lies at index 2 + 1 * 4 = 6.
    // The 99.0 also stays in rows and columns beyond the matrix, so a wrong stride shows up in the
    // results.
    std::vector<real64> s(static_cast<size_t>(n * n), 99.0);
    for (int j = 0; j < a.cols(); ++j)
      for (int i = j; i < a.rows(); ++i) s[i + j * n] = a(i, j);
    return s;
  }
  Matrix block(const std::vector<real64>& s, int rows, int cols) {
    Matrix m(rows, cols);
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i) m(i, j) = s[i + j * n];
    return m;
  }
};

// Sums of squares and cross products about the column means for 6 cases of 3 variables. The first
// variable has mean 3.5 and sum of squares 91 - 73.5 = 17.5. Six cases leave 5 degrees of freedom,
// the divisor used in the covariance test.
Matrix sscp_example() {
  Matrix x(6, 3);
  x << 1, 2, 3, 2, 1, 5, 3, 5, 4, 4, 3, 8, 6, 7, 6, 5, 4, 9;
  const Matrix c = x.rowwise() - x.colwise().mean();
  return c.transpose() * c;
}

TEST_F(Components, CorrelationMatrixEigenvaluesPercentsAndLoadings) {
  // Three variables in storage of leading dimension 4, so that mixing up p and n would be noticed.
  variables(3, 4);
  const Matrix S = sscp_example();
  const Vector d = S.diagonal().cwiseSqrt();
  const Matrix R = d.cwiseInverse().asDiagonal() * S * d.cwiseInverse().asDiagonal();
  std::vector<real64> A = stored(R), V(n * n), T(n * n), table(3 * n), sd(n, 1.0);
  ERRPCA(A.data(), V.data(), T.data(), table.data(), sd.data(), n, 1, names.data());

  Eigen::SelfAdjointEigenSolver<Matrix> eig(R);
  // Eigen returns the eigenvalues in ascending order, while the table runs from the largest down.
  const Vector lambda = eig.eigenvalues().reverse();   // descending
  real64 cum = 0.0;
  for (int i = 0; i < 3; ++i) {
    // The table has three columns of length n: eigenvalues from index 0, percentages from n and
    // cumulative percentages from 2n.
    EXPECT_NEAR(table[i], lambda(i), 1e-12);
    EXPECT_NEAR(table[i + n], 100.0 * lambda(i) / 3.0, 1e-10);   // trace of R is 3
    cum += 100.0 * lambda(i) / 3.0;
    EXPECT_NEAR(table[i + 2 * n], cum, 1e-10);
  }
  // Loadings: column j is an eigenvector scaled by sqrt(lambda j), so L L' = R.
  const Matrix L = block(V, 3, 3);
  // An eigenvector's sign is arbitrary, so the loadings are checked through products that do not
  // depend on it instead of against Eigen's vectors.
  EXPECT_LT((L * L.transpose() - R).norm(), 1e-12);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(L.col(j).squaredNorm(), lambda(j), 1e-12);
    EXPECT_LT((R * L.col(j) - lambda(j) * L.col(j)).norm(), 1e-12);
  }
  const std::string out = listing();
  EXPECT_NE(out.find(" Eigenvalues of WITHIN CELLS correlation matrix"), std::string::npos);
  EXPECT_NE(out.find("Eigenvalue"), std::string::npos);
  EXPECT_NE(out.find("Pct of Var"), std::string::npos);
  EXPECT_NE(out.find("  Cum Pct"), std::string::npos);
  EXPECT_NE(out.find(" Normalized principal components"), std::string::npos);
  EXPECT_NE(out.find(" Variables "), std::string::npos);
  EXPECT_NE(out.find("Components"), std::string::npos);
  EXPECT_EQ(out.find("Correlations between components"), std::string::npos);
  EXPECT_EQ(out.find("rotated"), std::string::npos);   // NOROTATE
}

TEST_F(Components, CovarianceMatrixAndCorrelationsWithAVariableWithoutVariance) {
  variables(4, 4);
  // The third variable has no error variance.
  const Matrix S3 = sscp_example();
  // Places the three example variables at positions 0, 1 and 3, leaving row and column 2 zero.
  const int at[3] = {0, 1, 3};
  Matrix S = Matrix::Zero(4, 4);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) S(at[i], at[j]) = S3(i, j);
  const real64 df = 5.0;
  // Mode 2 receives the undivided cross products and is expected to work on S / ERRDFR, so the
  // divisor must be set before the call.
  MNVHDG.ERRDFR = df;
  MNVHDG.DFERR = 5;
  std::vector<real64> sd(n);
  for (int i = 0; i < 4; ++i) sd[i] = std::sqrt(S(i, i) / df);
  std::vector<real64> A = stored(S), V(n * n), T(n * n), table(3 * n);
  ERRPCA(A.data(), V.data(), T.data(), table.data(), sd.data(), n, 2, names.data());

  const Matrix cov = S / df;
  Eigen::SelfAdjointEigenSolver<Matrix> eig(cov);
  const Vector lambda = eig.eigenvalues().reverse();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(table[i], lambda(i), 1e-12);
    EXPECT_NEAR(table[i + n], 100.0 * lambda(i) / cov.trace(), 1e-10);
  }
  // The variable without variance adds a zero eigenvalue, which sorts last; the cumulative
  // percentage has still reached 100 there.
  EXPECT_NEAR(table[3], 0.0, 1e-12);
  EXPECT_NEAR(table[3 + 2 * n], 100.0, 1e-10);
  // Correlations between variables and components: each row of a variable with variance
  // sums to 1 in squares; the variable without variance has a row of zeros.
  const Matrix Q = block(V, 4, 4);
  for (int i = 0; i < 4; ++i) {
    if (i == 2) {
      // Compared exactly: dividing by the zero standard deviation would give NaN here instead of
      // zeros.
      EXPECT_EQ(Q.row(i).norm(), 0.0);
      continue;
    }
    EXPECT_NEAR(Q.row(i).squaredNorm(), 1.0, 1e-12);
  }
  // Q = D^-1 V Lambda^1/2: D Q Q' D = covariance.
  Vector dv(4);
  for (int i = 0; i < 4; ++i) dv(i) = sd[i];
  EXPECT_LT((dv.asDiagonal() * Q * Q.transpose() * dv.asDiagonal() - cov).norm(), 1e-12);
  const std::string out = listing();
  EXPECT_NE(out.find(" Eigenvalues of WITHIN CELLS Variance-Covariance matrix"), std::string::npos);
  EXPECT_NE(out.find(" Normalized principal components"), std::string::npos);
  EXPECT_NE(out.find(" Correlations between components and variables"), std::string::npos);
  EXPECT_NE(out.find(" VARIABLES "), std::string::npos);
  EXPECT_NE(out.find("COMPONENTS"), std::string::npos);
}

// Mode 3 only divides by ERRDFR, leaving the quotient in V. The upper triangle is compared as
// well, so A is filled completely instead of through stored(). With n = 5, element (0, 1) is 6 and
// must come back as 1.5.
TEST_F(Components, ScalingOnlyPrintsNothing) {
  variables(3, 5);
  MNVHDG.ERRDFR = 4.0;
  std::vector<real64> A(n * n), V(n * n, -1.0), T(n * n), table(3 * n), sd(n);
  for (int i = 0; i < n * n; ++i) A[i] = i + 1.0;
  ERRPCA(A.data(), V.data(), T.data(), table.data(), sd.data(), n, 3, names.data());
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(V[i + j * n], A[i + j * n] / 4.0);
  EXPECT_EQ(V[3], -1.0);   // rows beyond p untouched
  // Blanks, line ends and form feeds are tolerated, since opening the listing may leave some;
  // printed text is not.
  EXPECT_EQ(listing().find_first_not_of(" \n\f"), std::string::npos);
}

TEST_F(Components, FailedEigenproblemGivesTheNoteOnly) {
  variables(2, 2);
  std::vector<real64> A = {1.0, NAN, NAN, 1.0}, V(4), T(4), table(6), sd(2, 1.0);
  // Rotation is requested on purpose, so the absence of "rotated" below shows that the failure
  // also skips the rotation.
  MNVHDG.PCROT = 2;
  ERRPCA(A.data(), V.data(), T.data(), table.data(), sd.data(), n, 1, names.data());
  const std::string out = listing();
  EXPECT_NE(out.find(" Principal components can NOT be extracted for WITHIN CELLS"),
            std::string::npos);
  EXPECT_EQ(out.find("Eigenvalues of"), std::string::npos);
  EXPECT_EQ(out.find("rotated"), std::string::npos);
}

// With all eigenvalues zero a percentage would be 0 / 0. The table must hold the missing value
// exactly; a NaN would fail the comparison. Here n = 2, so the percentages start at index 2 and
// the cumulative ones at 4.
TEST_F(Components, PercentagesOfAZeroTotalAreMissing) {
  variables(2, 2);
  MNVHDG.ERRDFR = 3.0;
  std::vector<real64> A(4, 0.0), V(4), T(4), table(6), sd(2, 0.0);
  ERRPCA(A.data(), V.data(), T.data(), table.data(), sd.data(), n, 2, names.data());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(table[i], 0.0);
    EXPECT_EQ(table[2 + i], MISSING);
    EXPECT_EQ(table[4 + i], MISSING);
  }
}

// ---- the rotation

real64 orthomax(const Matrix& L, real64 gamma, bool quartimax) {
  const real64 p = static_cast<real64>(L.rows());
  real64 c = 0.0;
  for (int j = 0; j < L.cols(); ++j) {
    const real64 q = L.col(j).squaredNorm();
    // Column term p * sum(l^4) - gamma * (sum(l^2))^2. For a column 0.8, 0.6, 0, 0 with gamma 1 it
    // is 4 * 0.5392 - 1 = 1.1568.
    c += p * L.col(j).array().pow(4).sum() - gamma * q * q;
  }
  // With gamma 0, dividing by p leaves the plain sum of fourth powers. The maximum stays at the
  // same rotation, but the scale matters to the fixed tolerances of the callers.
  return quartimax ? c / p : c;
}

// Rotation by t in the plane of columns a and b. In L * plane(...), column a becomes cos(t) a +
// sin(t) b and column b becomes cos(t) b - sin(t) a; the other columns are unchanged.
Matrix plane(int k, int a, int b, real64 t) {
  Matrix R = Matrix::Identity(k, k);
  R(a, a) = R(b, b) = std::cos(t);
  R(a, b) = -std::sin(t);
  R(b, a) = std::sin(t);
  return R;
}

Matrix example_loadings() {
  Matrix L(5, 3);
  L << 0.70, 0.40, 0.20, 0.65, 0.50, -0.10, 0.30, -0.60, 0.45, 0.55, -0.35, 0.50, 0.20, 0.62,
      0.58;
  return L;
}

struct Rotated {
  Matrix L, T;
  Vector s;
};

// Runs ORTHMX on a padded copy, because it overwrites the loadings in place, and returns compact
// matrices. T starts as 7.0, so the orthogonality checks fail unless ORTHMX fills it.
Rotated rotate(const Matrix& L0, int32 code) {
  const int32 p = static_cast<int32>(L0.rows()), k = static_cast<int32>(L0.cols());
  const int32 ld1 = k + 1, ld2 = p + 2;   // leading dimensions larger than the matrices
  std::vector<real64> L(ld2 * k, 0.0), T(ld1 * k, 7.0), s(k), w(k);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < p; ++i) L[i + j * ld2] = L0(i, j);
  ORTHMX(T.data(), L.data(), s.data(), w.data(), ld1, ld2, p, k, code);
  Rotated r{Matrix(p, k), Matrix(k, k), Vector(k)};
  for (int j = 0; j < k; ++j) {
    for (int i = 0; i < p; ++i) r.L(i, j) = L[i + j * ld2];
    for (int i = 0; i < k; ++i) r.T(i, j) = T[i + j * ld1];
    r.s(j) = s[j];
  }
  return r;
}

TEST(Rotation, TwoFactorsReachTheBestAngleOfASearch) {
  Matrix L0 = example_loadings().leftCols(2);
  const Rotated r = rotate(L0, 2);
  // The varimax optimum found by a fine search over the plane angle, refined by halving.
  real64 best = 0.0, bestc = -1e300;
  // A quarter turn covers all cases, since turning by 90 degrees just swaps the columns and
  // reverses one sign, which leaves the criterion unchanged. The grid step is 0.025 degrees.
  for (int step = 0; step < 3600; ++step) {
    const real64 t = -M_PI / 4 + step * (M_PI / 2) / 3600;
    const real64 c = orthomax(L0 * plane(2, 0, 1, t), 1.0, false);
    if (c > bestc) bestc = c, best = t;
  }
  // h starts at the grid step. Both candidates are computed before the inner loop runs, so an
  // improvement at best - h does not shift the second one.
  for (real64 h = M_PI / 7200; h > 1e-12; h /= 2)
    for (real64 t : {best - h, best + h}) {
      const real64 c = orthomax(L0 * plane(2, 0, 1, t), 1.0, false);
      if (c > bestc) bestc = c, best = t;
    }
  EXPECT_NEAR(orthomax(r.L, 1.0, false), bestc, 1e-10);
  // The same loadings up to the order and signs of the columns.
  const Matrix G = L0 * plane(2, 0, 1, best);
  for (int j = 0; j < 2; ++j) {
    real64 nearest = 1e300;
    for (int m = 0; m < 2; ++m)
      for (real64 sign : {1.0, -1.0}) nearest = std::min(nearest, (r.L.col(j) - sign * G.col(m)).norm());
    // Looser than the bound on the criterion: near the maximum the criterion is flat, so an angle
    // error d changes it by about d squared, and the search cannot fix the angle more sharply.
    EXPECT_LT(nearest, 1e-7);
  }
}

// A rotation code with the criterion it is expected to maximise for k factors.
struct Code {
  int32 code;
  real64 gamma;
  bool quartimax;
  int k;
};

// Code 3 goes with gamma = k / 2, so it is tried with 1.5 for three factors and 2.0 for four. Code
// 7 is expected to behave like varimax, code 2.
TEST(Rotation, EachCriterionIsStationaryAndTheResultOrderedAndSigned) {
  for (const Code c : {Code{2, 1.0, false, 3}, Code{3, 1.5, false, 3}, Code{4, 0.0, true, 3},
                       Code{3, 2.0, false, 4}, Code{7, 1.0, false, 3}}) {
    SCOPED_TRACE(c.code);
    Matrix L0 = example_loadings();
    if (c.k == 4) {
      // conservativeResize keeps the first three columns; a plain resize would not preserve them.
      L0.conservativeResize(5, 4);
      L0.col(3) << 0.1, -0.3, 0.25, 0.4, -0.2;
    }
    const Rotated r = rotate(L0, c.code);
    const int k = c.k;
    EXPECT_LT((r.T.transpose() * r.T - Matrix::Identity(k, k)).norm(), 1e-12);
    EXPECT_LT((L0 * r.T - r.L).norm(), 1e-12);
    const real64 at = orthomax(r.L, c.gamma, c.quartimax);
    EXPECT_GE(at, orthomax(L0, c.gamma, c.quartimax));
    // No small plane rotation improves the criterion by more than the convergence allows.
    for (int a = 0; a < k; ++a)
      for (int b = a + 1; b < k; ++b)
        for (real64 t : {-0.02, -0.002, 0.002, 0.02})
          EXPECT_LE(orthomax(r.L * plane(k, a, b, t), c.gamma, c.quartimax), at + 1e-4);
    for (int j = 0; j < k; ++j) {
      // The sign rule is on the column sum: a factor is reversed when its loadings add up to less
      // than zero.
      EXPECT_GE(r.L.col(j).sum(), 0.0);
      EXPECT_NEAR(r.s(j), r.L.col(j).squaredNorm(), 1e-12);
      if (j > 0) { EXPECT_GE(r.s(j - 1), r.s(j)); }
    }
  }
}

TEST(Rotation, SimpleStructureIsLeftAloneInItsOrder) {
  Matrix L0(4, 2);
  // Both columns have 0.64 + 0.36 = 1.
  L0 << 0.8, 0.0, 0.6, 0.0, 0.0, 0.8, 0.0, 0.6;   // equal sums of squares: order kept
  const Rotated r = rotate(L0, 2);
  EXPECT_LT((r.L - L0).norm(), 1e-15);
  EXPECT_LT((r.T - Matrix::Identity(2, 2)).norm(), 1e-15);
}

TEST(Rotation, ANegativeFactorIsReversedInLoadingsAndTransformation) {
  Matrix L0(4, 2);
  // The first column sums to -1.4 and must be reversed. Its sum of squares, 1.0 against 0.41,
  // already puts it first, so no reordering mixes with the sign change.
  L0 << -0.8, 0.0, -0.6, 0.0, 0.0, 0.5, 0.0, 0.4;
  const Rotated r = rotate(L0, 2);
  Matrix want = L0;
  want.col(0) *= -1.0;
  EXPECT_LT((r.L - want).norm(), 1e-15);
  EXPECT_EQ(r.T(0, 0), -1.0);
  EXPECT_EQ(r.T(1, 1), 1.0);
}

// How ROTCAN in mode 1 chooses the number of components, k. With NCOMP 0 it counts eigenvalues
// above PCMINE: of 2, 1, 0.5 and -0.1, three exceed 0 and two exceed 0.8. A positive NCOMP is used
// directly but capped at the four variables, so 9 gives 4 even with a negative eigenvalue. A
// single component is not rotated, which the null title marks.
TEST_F(Components, RotationOfComponentsCountAndPrint) {
  struct Case {
    int32 ncomp;
    real64 mineigen;
    int32 code;
    int32 k;
    const char* title;
  };
  const real64 lambda[4] = {2.0, 1.0, 0.5, -0.1};
  for (const Case c : {Case{0, 0.0, 2, 3, "VARIMAX rotated correlations between components"},
                       Case{0, 0.8, 3, 2, "EQUAMAX rotated correlations between components"},
                       Case{2, 0.0, 4, 2, "QUARTIMAX rotated correlations between components"},
                       Case{9, 0.0, 2, 4, "VARIMAX rotated"},
                       Case{0, 1.5, 2, 1, nullptr}}) {
    SCOPED_TRACE(c.k);
    // A fresh file per case, so that a title printed by an earlier case cannot satisfy the
    // searches. TearDown closes the last one.
    std::fclose(file);
    file = std::tmpfile();
    host::listing_open(file);
    variables(4, 4);
    MNVCTL.NCOMP = c.ncomp;
    MNVCTL.PCMINE = c.mineigen;
    MNVHDG.PCROT = c.code;
    Matrix L0(4, 4);
    L0 << 0.7, 0.4, 0.2, 0.1, 0.65, 0.5, -0.1, 0.05, 0.3, -0.6, 0.45, 0.0, 0.55, -0.35, 0.5, 0.2;
    // Eigen stores by columns as well, so the 16 values can be copied straight across with leading
    // dimension 4.
    std::vector<real64> L(L0.data(), L0.data() + 16), T(16), s(4), w(4);
    ROTCAN(T.data(), L.data(), lambda, s.data(), w.data(), n, n, 1, names.data());
    EXPECT_EQ(MNVHDG.NDISFN, c.k);
    const std::string out = listing();
    if (!c.title) {
      // With one component the loadings must come back bit for bit.
      EXPECT_EQ(std::vector<real64>(L0.data(), L0.data() + 16), L);
      EXPECT_EQ(out.find("rotated"), std::string::npos);
      continue;
    }
    EXPECT_NE(out.find(std::string(" ") + c.title), std::string::npos);
    EXPECT_NE(out.find(" DEP. VAR. "), std::string::npos);
    EXPECT_NE(out.find("Can. Var."), std::string::npos);
    EXPECT_NE(out.find(" Transformation Matrix"), std::string::npos);
    // Only the first k columns take part.
    for (int j = c.k; j < 4; ++j)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(L[i + 4 * j], L0(i, j));
  }
}

TEST_F(Components, RotationTitlesOfTheCanonicalModes) {
  variables(3, 3);
  // Modes 2 and 3 take the rotation code from DSROT; PCROT is still 1 from SetUp. NDISFN is an
  // input here, whereas mode 1 sets it.
  MNVHDG.DSROT = 4;
  MNVHDG.NDISFN = 2;
  std::vector<real64> L = {0.7, 0.5, 0.2, 0.1, -0.4, 0.6, 0, 0, 0}, T(9), s(3), w(3), lambda(3);
  ROTCAN(T.data(), L.data(), lambda.data(), s.data(), w.data(), n, n, 2, names.data());
  // Just the titles are checked, so the second call can reuse the arrays as the first one left
  // them.
  ROTCAN(T.data(), L.data(), lambda.data(), s.data(), w.data(), n, n, 3, names.data());
  const std::string out = listing();
  EXPECT_NE(out.find(" QUARTIMAX rotated correlations between canonical and DEPENDENT variables"),
            std::string::npos);
  EXPECT_NE(out.find(" QUARTIMAX rotated correlations between canonical variables and COVARIATES"),
            std::string::npos);
}

}  // namespace
