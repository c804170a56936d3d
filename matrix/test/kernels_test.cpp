// The dense kernels against values computed apart (closed forms and an independent matrix
// library): LU and symmetric indefinite inverses, determinants and solves, the singularity
// floor on the condition estimate, Cholesky, the symmetric eigenproblem, the QR basis and the
// extended-precision product and power.
#include <cmath>
#include <vector>
#include <gtest/gtest.h>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"

using namespace mtc;

namespace {

using Mat = std::vector<real64>;

Mat hilbert(int n) {
  Mat h(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) h[i * n + j] = 1.0 / (i + j + 1);
  return h;
}

// Exact inverse of the Hilbert matrix of order n (integers).
Mat hilbert_inverse(int n) {
  auto binom = [](int a, int b) {
    long double r = 1;
    for (int k = 1; k <= b; ++k) r = r * (a - b + k) / k;
    return r;
  };
  Mat h(n * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      long double v = ((i + j) % 2 ? -1.0L : 1.0L) * (i + j - 1) * binom(n + i - 1, n - j) *
                      binom(n + j - 1, n - i) * binom(i + j - 2, i - 1) * binom(i + j - 2, i - 1);
      h[(i - 1) * n + j - 1] = static_cast<real64>(v);
    }
  return h;
}

struct Work {
  std::vector<int32> pivots;
  std::vector<real64> z;
  explicit Work(int n) : pivots(n), z(n) {}
};

void invert(Mat& a, int n, bool symmetric, real64& rcond, int32& status) {
  Work w(n);
  const int32 order = n;
  if (symmetric)
    SYMINV(a.data(), order, rcond, status, w.pivots.data(), w.z.data());
  else
    GENINV(a.data(), order, rcond, status, w.pivots.data(), w.z.data());
}

void expect_near_rel(const Mat& got, const Mat& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  double big = 0;
  for (double v : want) big = std::fmax(big, std::fabs(v));
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol * big) << "element " << k;
}

}  // namespace

// Inverses by both routes against exact values.
TEST(DenseKernels, InversesOfWellAndBadlyConditionedMatrices) {
  struct Case {
    const char* what;
    int n;
    Mat a, inverse;
    bool symmetric;
    double tol;
  };
  const Case cases[] = {
      // Zero diagonal: the symmetric route needs 2 by 2 pivot blocks.
      {"indefinite", 3, {0, 1, 2, 1, 0, 3, 2, 3, 0},
       {-0.75, 0.5, 0.25, 0.5, -1.0 / 3, 1.0 / 6, 0.25, 1.0 / 6, -1.0 / 12}, true, 1e-15},
      {"general", 3, {2, -1, 0.5, 4, 1, 3, -2, 5, 1},
       {2, -0.5, 0.5, 10.0 / 7, -3.0 / 7, 4.0 / 7, -22.0 / 7, 8.0 / 7, -6.0 / 7}, false, 1e-15},
      {"hilbert 8 symmetric", 8, hilbert(8), hilbert_inverse(8), true, 1e-5},
      {"hilbert 8 general", 8, hilbert(8), hilbert_inverse(8), false, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mat a = c.a;
    real64 rcond = -1;
    int32 status = -1;
    invert(a, c.n, c.symmetric, rcond, status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(rcond, 0.0);
    expect_near_rel(a, c.inverse, c.tol);
    if (c.symmetric) {
      for (int i = 0; i < c.n; ++i)
        for (int j = 0; j < i; ++j) EXPECT_EQ(a[i * c.n + j], a[j * c.n + i]);
    }
  }
}

// The Hilbert matrix of order 12 has a 1-norm condition near 3.8E16: singular by the floor.
TEST(DenseKernels, HilbertTwelveIsSingularByTheConditionFloor) {
  for (bool symmetric : {true, false}) {
    Mat a = hilbert(12);
    real64 rcond = -1;
    int32 status = -1;
    invert(a, 12, symmetric, rcond, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(rcond, 0.0);
  }
}

// On a diagonal matrix the estimate is exact, so the floor falls between 2E-16 and 3E-16.
TEST(DenseKernels, ConditionFloorOnDiagonalMatrices) {
  struct Case {
    real64 small;
    int32 status;
  };
  for (Case c : {Case{3.0e-16, 0}, Case{2.0e-16, 1}}) {
    for (bool symmetric : {true, false}) {
      Mat a = {1, 0, 0, c.small};
      real64 rcond = -1;
      int32 status = -1;
      invert(a, 2, symmetric, rcond, status);
      EXPECT_EQ(status, c.status) << c.small;
      if (c.status == 0) {
        EXPECT_DOUBLE_EQ(rcond, c.small);
        EXPECT_DOUBLE_EQ(a[3], 1.0 / c.small);
      }
    }
  }
}

TEST(DenseKernels, IdentityAndZeroColumn) {
  Mat a = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  real64 rcond = 0;
  int32 status = -1;
  invert(a, 3, false, rcond, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(rcond, 1.0);
  EXPECT_EQ(a, (Mat{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  Mat z = {1, 0, 2, 3, 0, 4, 5, 0, 6};
  invert(z, 3, false, rcond, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rcond, 0.0);
}

TEST(DenseKernels, Determinants) {
  struct Case {
    const char* what;
    int n;
    Mat a;
    bool symmetric;
    real64 value;
  };
  const Case cases[] = {
      {"indefinite", 3, {0, 1, 2, 1, 0, 3, 2, 3, 0}, true, 12.0},
      {"general", 3, {2, -1, 0.5, 4, 1, 3, -2, 5, 1}, false, -7.0},
      {"hilbert 4", 4, hilbert(4), true, 1.0 / 6048000.0},
      {"hilbert 4 general", 4, hilbert(4), false, 1.0 / 6048000.0},
      {"1 by 1", 1, {-2.5}, true, -2.5},
      // Singular by the floor: exactly 0.
      {"rank one", 2, {1, 2, 2, 4}, true, 0.0},
      {"rank one general", 2, {1, 2, 2, 4}, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mat a = c.a;
    Work w(c.n);
    real64 detm = -1;
    int32 dete = -1;
    const int32 n = c.n;
    if (c.symmetric)
      SYMDET(a.data(), n, detm, dete, w.pivots.data(), w.z.data());
    else
      GENDET(a.data(), n, detm, dete, w.pivots.data(), w.z.data());
    if (c.value == 0.0) {
      EXPECT_EQ(detm, 0.0);
      EXPECT_EQ(dete, 0);
      continue;
    }
    EXPECT_GE(std::fabs(detm), 1.0);
    EXPECT_LT(std::fabs(detm), 10.0);
    EXPECT_NEAR(detm * std::pow(10.0, dete), c.value, 1e-12 * std::fabs(c.value));
  }
}

TEST(DenseKernels, SolvesOneAndSeveralColumns) {
  struct Case {
    const char* what;
    Mat a, b, x;
    int m;
    bool symmetric;
  };
  const Case cases[] = {
      {"general, two columns", {2, -1, 0.5, 4, 1, 3, -2, 5, 1}, {1, 2, 3, 4, 5, 6},
       {3, 5, 3, 32.0 / 7, -4, -48.0 / 7}, 2, false},
      {"indefinite, two columns", {0, 1, 2, 1, 0, 3, 2, 3, 0}, {1, 2, 3, 4, 5, 6},
       {2, 2, 1.0 / 3, 2.0 / 3, 1.0 / 3, 2.0 / 3}, 2, true},
      {"general, one column", {2, -1, 0.5, 4, 1, 3, -2, 5, 1}, {1, 3, 5}, {3, 3, -4}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mat a = c.a, b = c.b;
    Work w(3);
    real64 rcond = 0;
    int32 status = -1;
    const int32 n = 3, m = c.m;
    if (c.symmetric)
      SYMSLV(a.data(), b.data(), n, m, rcond, status, w.pivots.data(), w.z.data());
    else
      GENSLV(a.data(), b.data(), n, m, rcond, status, w.pivots.data(), w.z.data());
    ASSERT_EQ(status, 0);
    expect_near_rel(b, c.x, 1e-14);
  }
}

TEST(DenseKernels, CholeskyFactor) {
  Mat a = {4, 2, 0.6, 2, 5, 1, 0.6, 1, 3};
  int32 info = -1;
  CHLUPR(a.data(), 3, info);
  ASSERT_EQ(info, 0);
  expect_near_rel(a, {2, 1, 0.3, 0, 2, 0.35, 0, 0, std::sqrt(2.7875)}, 1e-15);
  Mat indefinite = {1, 2, 2, 1};
  CHLUPR(indefinite.data(), 2, info);
  EXPECT_EQ(info, 1);
}

namespace {
// Checks A v = lambda v and unit length for every column.
void expect_eigenpairs(const Mat& a, const Mat& vectors, const Mat& values, int n, double tol) {
  for (int k = 0; k < n; ++k) {
    double len = 0;
    for (int i = 0; i < n; ++i) len += vectors[i * n + k] * vectors[i * n + k];
    EXPECT_NEAR(len, 1.0, tol);
    for (int i = 0; i < n; ++i) {
      double av = 0;
      for (int j = 0; j < n; ++j) av += a[i * n + j] * vectors[j * n + k];
      EXPECT_NEAR(av, values[k] * vectors[i * n + k], tol) << "pair " << k;
    }
  }
}
}  // namespace

TEST(DenseKernels, SymmetricEigenproblems) {
  const double pi = std::acos(-1.0);
  Mat tri(36, 0.0);
  Mat tri_values;
  for (int i = 0; i < 6; ++i) {
    tri[i * 6 + i] = 2;
    if (i > 0) tri[i * 6 + i - 1] = tri[(i - 1) * 6 + i] = -1;
  }
  for (int k = 6; k >= 1; --k) tri_values.push_back(2 - 2 * std::cos(k * pi / 7));
  struct Case {
    const char* what;
    int n;
    Mat a, values;
  };
  const Case cases[] = {
      {"2 by 2", 2, {2, 1, 1, 2}, {3, 1}},
      {"diagonal", 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}, {3, 2, 1}},
      {"tridiagonal", 6, tri, tri_values},
      {"indefinite 4 by 4", 4, {4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1},
       {6.844621107234965, 2.2685314064312423, 1.0843644637732166, -2.1975169774394243}},
      // Two eigenvalues of zero are set to exactly 0.0.
      {"ones", 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {3, 0, 0}},
      {"1 by 1", 1, {-4}, {-4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mat v = c.a, d(c.n), e(c.n);
    int32 ierr = -1;
    EIGPCK(v.data(), c.n, d.data(), e.data(), ierr);
    ASSERT_EQ(ierr, 0);
    for (int k = 0; k < c.n; ++k) {
      if (c.values[k] == 0.0)
        EXPECT_EQ(d[k], 0.0);
      else
        EXPECT_NEAR(d[k], c.values[k], 1e-13 * std::fabs(c.values[0]));
    }
    expect_eigenpairs(c.a, v, d, c.n, 1e-13);
  }
  // The first vector of (2, 1; 1, 2) is along (1, 1).
  Mat v = {2, 1, 1, 2}, d(2), e(2);
  int32 ierr = 0;
  EIGPCK(v.data(), 2, d.data(), e.data(), ierr);
  EXPECT_NEAR(std::fabs(v[0]), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(v[0], v[2], 1e-15);
}

TEST(DenseKernels, GramSchmidtBasis) {
  Mat a = {3, 0, 4, 5}, q(4), work(2 * 2 + 2);
  int32 status = -1;
  GSCHQR(a.data(), q.data(), 2, 2, work.data(), status);
  ASSERT_EQ(status, 0);
  expect_near_rel(q, {-0.6, -0.8, -0.8, 0.6}, 1e-15);
  struct Case {
    int m, n;
    Mat a;
    int32 status;
  };
  const Case cases[] = {
      {1, 2, {0, 1}, 1},           // the first column is zero
      {1, 2, {1, 0}, 0},           // 1 by 1 basis 1.0
      {3, 2, {1, 0, 0, 1, 1, 1}, 1},  // more rows than columns
      {2, 2, {0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    Mat x = c.a, basis(c.m * c.m), w(2 * c.m + c.n);
    GSCHQR(x.data(), basis.data(), c.m, c.n, w.data(), status);
    EXPECT_EQ(status, c.status);
    if (c.status == 0 && c.m == 1) {
      EXPECT_DOUBLE_EQ(basis[0], 1.0);
    }
  }
  // Later columns do not matter once the first m are independent.
  Mat wide = {1, 2, 0, 7, 3, 1, 1, -4, 0, 1, 5, 2}, basis(9), w(2 * 3 + 4);
  GSCHQR(wide.data(), basis.data(), 3, 4, w.data(), status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += basis[k * 3 + i] * basis[k * 3 + j];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15);
    }
}

// One rounding per element: 1E16 + 1 - 1E16 is 1, where double sums give 0.
TEST(MatrixProduct, ExtendedPrecisionSums) {
  Mat x = {1e16, 1, -1e16}, y = {1, 1, 1}, z(1);
  MATMLT(x.data(), y.data(), z.data(), 1, 3, 1);
  EXPECT_EQ(z[0], 1.0);
  // Row times column and column times row.
  Mat row = {1, 2, 3}, col = {4, 5, 6}, outer(9);
  MATMLT(col.data(), row.data(), outer.data(), 3, 1, 3);
  EXPECT_EQ(outer, (Mat{4, 8, 12, 5, 10, 15, 6, 12, 18}));
  // Six rows, taken four at a time and then the last two: row i is (1E16, i + 1, -1E16), the
  // columns (1, 1, 1) and (2, 1, 2), so every element is i + 1, where double sums give 0.
  Mat rows(18), columns = {1, 2, 1, 1, 1, 2}, product(12);
  for (int i = 0; i < 6; ++i) {
    rows[3 * i] = 1e16;
    rows[3 * i + 1] = i + 1;
    rows[3 * i + 2] = -1e16;
  }
  MATMLT(rows.data(), columns.data(), product.data(), 6, 3, 2);
  EXPECT_EQ(product, (Mat{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
}

TEST(MatrixProduct, IntegerPowersBySquaring) {
  const Mat m = {1, 2, 0, 0, 1, 1, 1, 0, 1};
  struct Case {
    int32 k;
    Mat power;
  };
  const Case cases[] = {
      {0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {1, m},
      {2, {1, 4, 2, 1, 1, 2, 2, 2, 1}},
      {13, {13365, 21222, 16848, 8424, 13365, 10611, 10611, 16848, 13365}},
  };
  for (const Case& c : cases) {
    Mat b(9), work(9);
    MATPWR(m.data(), b.data(), c.k, 3, work.data());
    EXPECT_EQ(b, c.power) << "power " << c.k;
  }
}

// Hilbert matrices: eigenvalues spanning 10 and 16 orders of magnitude. The zeroing tolerance
// is absolute, (n(n + 1)/2 + 1) 2.2E-16: for order 12 it is 1.74E-14, so the eleventh value
// (2.65E-14) stays and the twelfth (1.03E-16) becomes exactly 0.
TEST(DenseKernels, HilbertEigenvalues) {
  struct Case {
    int n;
    std::vector<double> values;
  };
  const Case cases[] = {
      {8, {1.695938996921949, 0.29812521131693065, 0.02621284357811889, 0.0014676881177417777,
           5.436943369752344e-05, 1.2943320918731022e-06, 1.798873745189e-08,
           1.111539000536641e-10}},
      {12, {1.7953720595619975, 0.3802752459550371, 0.04473854875218094, 0.0037223122378911818,
            0.00023308908902174193, 1.1163357483237783e-05, 4.082376110294118e-07,
            1.1228610672748195e-08, 2.2519644978162681e-10, 3.1113463137936127e-12,
            2.6501176681067228e-14, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Mat h = hilbert(c.n), v = h, d(c.n), e(c.n);
    int32 ierr = -1;
    EIGPCK(v.data(), c.n, d.data(), e.data(), ierr);
    ASSERT_EQ(ierr, 0);
    for (int k = 0; k < c.n; ++k) EXPECT_NEAR(d[k], c.values[k], 2e-15) << k;
    if (c.n == 12) {
      EXPECT_EQ(d[11], 0.0);
      EXPECT_GT(d[10], 1.74e-14);
    }
    expect_eigenpairs(h, v, d, c.n, 1e-14);
  }
}
