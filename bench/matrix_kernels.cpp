// Benchmark of the matrix language's dense kernels on their own (not run by ctest):
// INV, DET and the symmetric eigenproblem of a 300 by 300 symmetric matrix, and the
// extended-precision product of two 500 by 500 matrices.
#include <chrono>
#include <cstdio>
#include <vector>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"

namespace {
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main() {
  const int32 n = 300;
  std::vector<real64> a(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      // The diagonal gets 300 added, while the other entries of a row sum to less than 40, so the
      // matrix is strictly diagonally dominant and never singular. The remainder term is not
      // symmetric in i and j, hence one value stored in both halves: i=1, j=0 gives 0.5 + 0.07 =
      // 0.57 at a[300] and a[1].
      const real64 v = 1.0 / (1.0 + i + j) + (i == j ? n : 0) + ((i * 7 + j * 3) % 11) * 0.01;
      a[i * n + j] = a[j * n + i] = v;
    }
  std::vector<int32> pivots(n);
  std::vector<real64> z(n), d(n), e(n);

  std::vector<real64> x = a;
  real64 rcond = 0;
  int32 status = 0;
  auto t0 = std::chrono::steady_clock::now();
  mtc::SYMINV(x.data(), n, rcond, status, pivots.data(), z.data());
  std::printf("INV 300x300 symmetric:   %.3f s (status %d, rcond %.3g)\n", seconds_since(t0),
              status, rcond);

  // Copied again before the clock starts, so this kernel gets the same input whatever the last one
  // left in x.
  x = a;
  // Kept as mantissa and exponent: a determinant near 300^300, about 1E743, overflows a double.
  real64 detm = 0;
  int32 dete = 0;
  t0 = std::chrono::steady_clock::now();
  mtc::SYMDET(x.data(), n, detm, dete, pivots.data(), z.data());
  std::printf("DET 300x300 symmetric:   %.3f s (%.6f E%d)\n", seconds_since(t0), detm, dete);

  x = a;
  int32 ierr = 0;
  t0 = std::chrono::steady_clock::now();
  mtc::EIGPCK(x.data(), n, d.data(), e.data(), ierr);
  std::printf("EIGEN 300x300 symmetric: %.3f s (ierr %d, largest %.6f)\n", seconds_since(t0),
              ierr, d[0]);

  const int32 m = 500;
  std::vector<real64> p(m * m), q(m * m), r(m * m);
  for (int k = 0; k < m * m; ++k) {
    // Steps of 0.25 and 0.5 are exact in binary; p runs from -3 to 21, q from -7 to 37.
    p[k] = (k % 97) * 0.25 - 3.0;
    q[k] = (k % 89) * 0.5 - 7.0;
  }
  t0 = std::chrono::steady_clock::now();
  MATMLT(p.data(), q.data(), r.data(), m, m, m);
  std::printf("Product 500x500:         %.3f s (r[0] %.3f)\n", seconds_since(t0), r[0]);
  return 0;
}
