// PCOMPS through kora: the eigenvalues, percentages and loadings of the within-cells
// correlation and variance-covariance matrices against the SSCP computed here and Eigen's
// symmetric eigen solver, and the rotation (a rotation of the loadings, orthogonal
// transformation, signs) with the choices of the subcommand.
#include <gtest/gtest.h>
#include <eigen3/Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;
using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

constexpr double DATA[9][4] = {{1, 1, 2, 3}, {1, 2, 1, 5}, {1, 3, 5, 4}, {2, 4, 3, 8}, {2, 6, 7, 6},
                               {2, 5, 4, 9}, {3, 2, 2, 2}, {3, 7, 5, 3}, {3, 4, 9, 1}};

std::string commands(const std::string& pcomps) {
  std::string s = "DATA LIST FREE / G Y1 Y2 Y3.\nBEGIN DATA\n";
  for (const auto& r : DATA) {
    std::ostringstream line;
    line << r[0] << ' ' << r[1] << ' ' << r[2] << ' ' << r[3] << '\n';
    s += line.str();
  }
  return s + "END DATA\nMANOVA Y1 Y2 Y3 BY G(1,3) /PCOMPS=" + pcomps + ".\n";
}

// The within-cells SSCP: deviations from the group means.
Matrix within() {
  Matrix S = Matrix::Zero(3, 3);
  for (int g = 1; g <= 3; ++g) {
    Vector mean = Vector::Zero(3);
    for (const auto& r : DATA)
      if (r[0] == g) mean += Vector{{r[1], r[2], r[3]}} / 3.0;
    for (const auto& r : DATA)
      if (r[0] == g) {
        const Vector d = Vector{{r[1], r[2], r[3]}} - mean;
        S += d * d.transpose();
      }
  }
  return S;
}

// The rows of numbers of the table whose title line is `title`, read from its first row
// labelled `first` for `rows` rows (the label is dropped).
Matrix table(const Result& r, const std::string& title, const std::string& first, int rows,
             int cols) {
  Matrix m = Matrix::Constant(rows, cols, NAN);
  size_t t = 0;
  while (t < r.lines.size() && r.lines[t] != title) ++t;
  while (t < r.lines.size() && r.lines[t].rfind(first, 0) != 0) ++t;
  for (int i = 0; i < rows && t + i < r.lines.size(); ++i) {
    std::istringstream in(r.lines[t + i]);
    std::string label;
    in >> label;
    for (int j = 0; j < cols; ++j) in >> m(i, j);
  }
  return m;
}

// Eigenvalues descending; each vector with its largest component positive.
void eigen(const Matrix& a, Vector& values, Matrix& vectors) {
  Eigen::SelfAdjointEigenSolver<Matrix> e(a);
  values = e.eigenvalues().reverse();
  vectors = e.eigenvectors().rowwise().reverse();
  for (int j = 0; j < vectors.cols(); ++j) {
    Eigen::Index at;
    vectors.col(j).cwiseAbs().maxCoeff(&at);
    if (vectors(at, j) < 0) vectors.col(j) *= -1.0;
  }
}

constexpr double PRINTED = 0.5e-5 + 1e-9;   // five decimals

void expect_eigenvalue_table(const Matrix& printed, const Vector& lambda) {
  double cum = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double pct = 100.0 * lambda(i) / lambda.sum();
    cum += pct;
    EXPECT_NEAR(printed(i, 0), lambda(i), PRINTED) << i;
    EXPECT_NEAR(printed(i, 1), pct, PRINTED) << i;
    EXPECT_NEAR(printed(i, 2), cum, PRINTED) << i;
  }
}

void expect_near(const Matrix& printed, const Matrix& want) {
  ASSERT_EQ(printed.rows(), want.rows());
  for (int i = 0; i < want.rows(); ++i)
    for (int j = 0; j < want.cols(); ++j) EXPECT_NEAR(printed(i, j), want(i, j), PRINTED) << i << j;
}

TEST(Pcomps, CorrelationAndCovarianceComponentsWithVarimax) {
  const Result r = run(commands("COR COV ROTATE(VARIMAX)"));
  ASSERT_EQ(r.status, 0) << r.out;
  const Matrix S = within() / 6.0;   // 9 cases, 3 groups
  const Vector sd = S.diagonal().cwiseSqrt();
  const Matrix R = sd.cwiseInverse().asDiagonal() * S * sd.cwiseInverse().asDiagonal();

  // The correlation matrix first, then the covariances after the other error statistics.
  const size_t cor = r.out.find(" Eigenvalues of WITHIN CELLS correlation matrix\n");
  const size_t cov = r.out.find(" Eigenvalues of WITHIN CELLS Variance-Covariance matrix\n");
  ASSERT_NE(cor, std::string::npos) << r.out;
  ASSERT_NE(cov, std::string::npos) << r.out;
  EXPECT_LT(cor, cov);
  EXPECT_TRUE(r.has("                  Eigenvalue       Pct of Var         Cum Pct\n")) << r.out;

  Vector lambda;
  Matrix vectors;
  eigen(R, lambda, vectors);
  expect_eigenvalue_table(table(r, " Eigenvalues of WITHIN CELLS correlation matrix", "        1", 3, 3),
                          lambda);
  const Matrix loadings = vectors * lambda.cwiseSqrt().asDiagonal();
  expect_near(table(r, " Normalized principal components", " Y1 ", 3, 3), loadings);

  eigen(S, lambda, vectors);
  expect_eigenvalue_table(
      table(r, " Eigenvalues of WITHIN CELLS Variance-Covariance matrix", "        1", 3, 3), lambda);
  const Matrix covload = vectors * lambda.cwiseSqrt().asDiagonal();
  // The second "Normalized" table is that of the covariances.
  Result tail = r;
  tail.lines.erase(tail.lines.begin(),
                   tail.lines.begin() + std::count(r.out.begin(), r.out.begin() + cov, '\n'));
  expect_near(table(tail, " Normalized principal components", " Y1 ", 3, 3), covload);
  expect_near(table(tail, " Correlations between components and variables", " Y1 ", 3, 3),
              sd.cwiseInverse().asDiagonal() * covload);
  EXPECT_TRUE(r.has(" VARIABLES                 1                2                3\n")) << r.out;
  EXPECT_TRUE(r.has(" Variables                 1                2                3\n")) << r.out;

  // The rotation of the correlation components: still loadings of R, orthogonal T, every
  // factor summing to a non-negative number, sums of squares in decreasing order.
  EXPECT_EQ(r.count(" VARIMAX rotated correlations between components\n"), 2) << r.out;
  EXPECT_EQ(r.count(" Transformation Matrix\n"), 2);
  const Matrix L = table(r, " VARIMAX rotated correlations between components", " Y1 ", 3, 3);
  const Matrix T = table(r, " Transformation Matrix", "        1", 3, 3);
  EXPECT_LT((L * L.transpose() - R).cwiseAbs().maxCoeff(), 1e-4);
  EXPECT_LT((T.transpose() * T - Matrix::Identity(3, 3)).cwiseAbs().maxCoeff(), 1e-4);
  EXPECT_LT((loadings * T - L).cwiseAbs().maxCoeff(), 1e-4);
  for (int j = 0; j < 3; ++j) {
    EXPECT_GE(L.col(j).sum(), 0.0);
    if (j > 0) { EXPECT_GE(L.col(j - 1).squaredNorm(), L.col(j).squaredNorm() - 1e-4); }
  }
}

struct Case {
  const char* pcomps;
  int correlation, covariance, rotated;   // tables of each kind printed
  const char* rotated_header;             // the column line of the rotated table
};

TEST(Pcomps, ChoicesOfTheSubcommand) {
  for (const Case c :
       {Case{"COV", 0, 1, 0, nullptr}, Case{"COR ROTATE(NOROTATE)", 1, 0, 0, nullptr},
        Case{"", 1, 0, 0, nullptr},
        Case{"COR NCOMP(2) ROTATE(QUARTIMAX)", 1, 0, 1,
             " DEP. VAR.                 1                2\n"},
        Case{"COR MINEIGEN(1) ROTATE(EQUAMAX)", 1, 0, 1,
             " DEP. VAR.                 1                2\n"},
        Case{"ALL NCOMP(10)", 1, 1, 2, " DEP. VAR.                 1                2                3\n"}}) {
    SCOPED_TRACE(c.pcomps);
    const Result r = run(commands(c.pcomps));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.count(" Eigenvalues of WITHIN CELLS correlation matrix\n"), c.correlation);
    EXPECT_EQ(r.count(" Eigenvalues of WITHIN CELLS Variance-Covariance matrix\n"), c.covariance);
    EXPECT_EQ(r.count(" Correlations between components and variables\n"), c.covariance);
    EXPECT_EQ(r.count(" rotated correlations between components\n"), c.rotated);
    if (c.rotated_header) { EXPECT_EQ(r.count(c.rotated_header), c.rotated) << r.out; }
  }
}

// Two variables start at a criterion of 0 (each component loads both equally, up to sign),
// which is not convergence: the rotation still turns them until each variable has its own
// component. The loadings held here come from scipy: the within-cells correlation of Y1 and
// Y2 (r = 0.478755), its principal loadings L, and the angle phi that maximizes the orthomax
// criterion sum_j (2 sum_i x_ij^4 - gamma (sum_i x_ij^2)^2) of L rotated by phi (a grid over
// [0, pi/2), then a bounded refinement); signs make every column sum to a positive number.
// EQUAMAX with two components has gamma = 2 / 2, the VARIMAX weight.
TEST(Pcomps, TwoVariablesAreRotatedFromTheirStartingPoint) {
  std::string data = "DATA LIST FREE / G Y1 Y2 Y3.\nBEGIN DATA\n";
  for (const auto& r : DATA) {
    std::ostringstream line;
    line << r[0] << ' ' << r[1] << ' ' << r[2] << ' ' << r[3] << '\n';
    data += line.str();
  }
  const Matrix want{{0.96901, 0.24703}, {0.24703, 0.96901}};
  for (const char* method : {"VARIMAX", "EQUAMAX"}) {
    SCOPED_TRACE(method);
    const Result r = run(data + "END DATA\nMANOVA Y1 Y2 BY G(1,3) /PCOMPS=COR ROTATE(" + method +
                         ").\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const Matrix L =
        table(r, std::string(" ") + method + " rotated correlations between components", " Y1 ", 2, 2);
    // The two columns have equal sums of squares, so either order is the rotation's.
    const bool swapped = std::fabs(L(0, 0) - want(0, 0)) > 1e-3;
    Matrix expected = want;
    if (swapped) expected.col(0).swap(expected.col(1));
    expect_near(L, expected);
  }
}

}  // namespace
