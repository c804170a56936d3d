// Contrast and basis generators against contrast matrices built here from their definitions,
// the worked 4-level matrices, and orthonormal polynomials from a Gram-Schmidt of powers.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <functional>
#include <vector>
#include "manova/design/design.h"

namespace {

using Matrix = Eigen::MatrixXd;
using Generator = void (*)(real64*, const int32&, const int32&);

// Runs a generator into a matrix with a leading dimension larger than K, and checks that
// nothing outside the leading K x K block was written.
Matrix generate(Generator g, int32 k) {
  const int32 lda = k + 2;
  std::vector<real64> a(static_cast<size_t>(lda) * k, 99.0);
  g(a.data(), lda, k);
  Matrix m(k, k);
  for (int32 j = 0; j < k; ++j)
    for (int32 i = 0; i < lda; ++i) {
      if (i < k)
        m(i, j) = a[i + j * lda];
      else
        EXPECT_EQ(a[i + j * lda], 99.0) << "row " << i + 1 << " written";
    }
  return m;
}

// The contrast matrix C of a code: first row 1/K, then the contrasts of parameters 2..K as
// the code defines them, with the last level as reference.
Matrix contrasts(int code, int32 k) {
  Matrix c = Matrix::Zero(k, k);
  c.row(0).setConstant(1.0 / k);
  for (int32 j = 2; j <= k; ++j) {
    Eigen::RowVectorXd r = Eigen::RowVectorXd::Zero(k);
    switch (code) {
      case 1:   // DEVIATION: level j-1 against the mean of all levels
        r.setConstant(-1.0 / k);
        r(j - 2) += 1.0;
        break;
      case 4:   // DIFFERENCE: level j against the mean of levels 1..j-1
        r.head(j - 1).setConstant(-1.0 / (j - 1));
        r(j - 1) = 1.0;
        break;
      case 5:   // HELMERT: level j-1 against the mean of levels j..k
        r(j - 2) = 1.0;
        r.segment(j - 1, k - j + 1).setConstant(-1.0 / (k - j + 1));
        break;
      case 6:   // SIMPLE: level j-1 against the last level
        r(j - 2) = 1.0;
        r(k - 1) = -1.0;
        break;
      case 7:   // REPEATED: level j-1 against level j
        r(j - 2) = 1.0;
        r(j - 1) = -1.0;
        break;
    }
    c.row(j - 1) = r;
  }
  return c;
}

struct BasisCase {
  const char* name;
  int code;
  Generator basis;
};
const BasisCase kBases[] = {
    {"DEVIATION", 1, CONDVS}, {"DIFFERENCE", 4, CONDIF}, {"HELMERT", 5, CONHLM},
    {"SIMPLE", 6, CONSMD},    {"REPEATED", 7, CONREP},
};

TEST(ContrastGenerators, EveryBasisInvertsItsContrastMatrix) {
  for (const BasisCase& b : kBases)
    for (int32 k = 1; k <= 7; ++k) {
      const Matrix product = contrasts(b.code, k) * generate(b.basis, k);
      EXPECT_TRUE(product.isApprox(Matrix::Identity(k, k), 1e-12))
          << b.name << " K=" << k << "\n" << product;
    }
}

TEST(ContrastGenerators, ContrastFormsAreTheTransposedContrastMatrices) {
  // SIMPLE contrasts in contrast form are the DEVIATION basis's generator, DEVIATION contrasts
  // that of SIMPLE; REPEATED has its own. Column 1 is the constant of each form.
  for (int32 k = 2; k <= 6; ++k) {
    Matrix simple = contrasts(6, k).transpose();
    simple.col(0).setOnes();
    EXPECT_TRUE(generate(CONDVS, k).isApprox(simple, 1e-14)) << "K=" << k;
    Matrix deviation = contrasts(1, k).transpose();
    deviation.col(0).setOnes();
    EXPECT_TRUE(generate(CONSMD, k).isApprox(deviation, 1e-14)) << "K=" << k;
    EXPECT_TRUE(generate(CONRPC, k).isApprox(contrasts(7, k).transpose(), 1e-14)) << "K=" << k;
  }
}

TEST(ContrastGenerators, WorkedFourLevelMatrices) {
  struct Worked {
    const char* name;
    Generator g;
    real64 rows[4][4];
  };
  const Worked worked[] = {
      {"CONDVS", CONDVS, {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, -1, -1, -1}}},
      {"CONSMD", CONSMD,
       {{1, .75, -.25, -.25}, {1, -.25, .75, -.25}, {1, -.25, -.25, .75}, {1, -.25, -.25, -.25}}},
      {"CONDIF", CONDIF,
       {{1, -.5, -1. / 3, -.25}, {1, .5, -1. / 3, -.25}, {1, 0, 2. / 3, -.25}, {1, 0, 0, .75}}},
      {"CONHLM", CONHLM,
       {{1, .75, 0, 0}, {1, -.25, 2. / 3, 0}, {1, -.25, -1. / 3, .5}, {1, -.25, -1. / 3, -.5}}},
      {"CONREP", CONREP,
       {{1, .75, .5, .25}, {1, -.25, .5, .25}, {1, -.25, -.5, .25}, {1, -.25, -.5, -.75}}},
      {"CONRPC", CONRPC,
       {{.25, 1, 0, 0}, {.25, -1, 1, 0}, {.25, 0, -1, 1}, {.25, 0, 0, -1}}},
      {"CONNON", CONNON, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
  };
  for (const Worked& w : worked) {
    const Matrix m = generate(w.g, 4);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(m(i, j), w.rows[i][j], 1e-15) << w.name << " (" << i + 1 << "," << j + 1 << ")";
  }
}

TEST(ContrastGenerators, SingleLevelGivesOne) {
  for (Generator g : {CONDVS, CONSMD, CONDIF, CONHLM, CONREP, CONRPC, CONNON})
    EXPECT_EQ(generate(g, 1)(0, 0), 1.0);
  const real64 metric[1] = {3.0};
  for (int32 first : {1, 2}) {
    real64 a = 0.0, work[3];
    CONPOL(&a, 1, 1, metric, work, first);
    EXPECT_EQ(a, 1.0) << "FIRST=" << first;
  }
}

// Orthonormal polynomials over a metric: Gram-Schmidt of 1, x, x^2, ... with each column's
// sign chosen so that its leading power has a positive coefficient.
Matrix orthonormal_polynomials(const std::vector<real64>& x) {
  const int k = static_cast<int>(x.size());
  Matrix v(k, k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) v(i, j) = std::pow(x[i], j);
  Matrix q = v;
  for (int j = 0; j < k; ++j) {
    for (int pass = 0; pass < 2; ++pass)
      for (int m = 0; m < j; ++m) q.col(j) -= q.col(m).dot(q.col(j)) * q.col(m);
    q.col(j).normalize();
  }
  return q;
}

Matrix polynomial(const std::vector<real64>& metric, int32 first) {
  const int32 k = static_cast<int32>(metric.size());
  std::vector<real64> a(static_cast<size_t>(k) * k), work(3 * k);
  CONPOL(a.data(), k, k, metric.data(), work.data(), first);
  return Eigen::Map<Matrix>(a.data(), k, k);
}

TEST(ContrastGenerators, PolynomialMatchesGramSchmidtOfPowers) {
  const std::vector<std::vector<real64>> metrics = {
      {1, 2}, {1, 2, 3}, {1, 2, 3, 4, 5}, {1, 2, 4, 8}, {10, 20, 35, 60, 61}, {-3, 0, 1}};
  for (const auto& metric : metrics) {
    const int k = static_cast<int>(metric.size());
    const Matrix expected = orthonormal_polynomials(metric);
    const Matrix q = polynomial(metric, 2);
    EXPECT_TRUE(q.isApprox(expected, 1e-9)) << "K=" << k << "\n" << q << "\n\n" << expected;
    EXPECT_TRUE((q.transpose() * q).isApprox(Matrix::Identity(k, k), 1e-12));
    const Matrix basis = polynomial(metric, 1);
    EXPECT_TRUE(basis.col(0).isApprox(Eigen::VectorXd::Ones(k)));
    EXPECT_TRUE(basis.rightCols(k - 1).isApprox(expected.rightCols(k - 1), 1e-9));
  }
}

TEST(ContrastGenerators, PolynomialWorkedExample) {
  const Matrix q = polynomial({1, 2, 3, 4}, 2);
  const real64 a = 0.2236067977499790, b = 0.6708203932499369;
  const real64 expected[4][4] = {
      {.5, -b, .5, -a}, {.5, -a, -.5, b}, {.5, a, -.5, -b}, {.5, b, .5, a}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(q(i, j), expected[i][j], 1e-14);
}

TEST(ContrastGenerators, PolynomialReorderedMetricReordersRows) {
  const Matrix q = polynomial({1, 2, 4, 8}, 2);
  const Matrix r = polynomial({4, 1, 8, 2}, 2);
  const int order[4] = {2, 0, 3, 1};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.row(i).isApprox(q.row(order[i]), 1e-12));
}

TEST(ContrastGenerators, ReferenceCategoryMovesTheLastRow) {
  // DEVIATION with level 1 as reference.
  Matrix dev = generate(CONDVS, 4);
  std::vector<real64> a(dev.data(), dev.data() + 16);
  CONREF(a.data(), 4, 4, 1);
  const real64 expected[4][4] = {{1, -1, -1, -1}, {1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(a[i + 4 * j], expected[i][j]);
  // A reference at or beyond the last level changes nothing.
  for (int32 r : {4, 5}) {
    std::vector<real64> b(dev.data(), dev.data() + 16);
    CONREF(b.data(), 4, 4, r);
    EXPECT_EQ(b, std::vector<real64>(dev.data(), dev.data() + 16));
  }
  // SIMPLE with level 1 as reference still inverts the contrasts against level 1.
  for (int32 k = 2; k <= 5; ++k) {
    Matrix s = generate(CONSMD, k);
    CONREF(s.data(), k, k, 1);
    Matrix c = Matrix::Zero(k, k);
    c.row(0).setConstant(1.0 / k);
    for (int32 j = 2; j <= k; ++j) {
      c(j - 1, j - 1) = 1.0;
      c(j - 1, 0) = -1.0;
    }
    EXPECT_TRUE((c * s).isApprox(Matrix::Identity(k, k), 1e-12)) << "K=" << k;
  }
}

TEST(ContrastGenerators, OrthonormalisationKeepsAZeroColumnZero) {
  Matrix a(4, 3);
  a << 1, 0, 2, 1, 0, -1, 1, 0, 5, 1, 0, 0;
  Matrix q = a;
  ORTNRM(q.data(), 4, 3);
  EXPECT_TRUE(q.col(1).isZero());
  EXPECT_NEAR(q.col(0).norm(), 1.0, 1e-14);
  EXPECT_NEAR(q.col(2).norm(), 1.0, 1e-14);
  EXPECT_NEAR(q.col(0).dot(q.col(2)), 0.0, 1e-14);
  // The third column is the part of the original one orthogonal to the first.
  Eigen::VectorXd r = a.col(2) - a.col(2).dot(a.col(0)) / a.col(0).squaredNorm() * a.col(0);
  EXPECT_TRUE(q.col(2).isApprox(r.normalized(), 1e-14));
}

}  // namespace
