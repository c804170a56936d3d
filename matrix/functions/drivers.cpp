// Drivers over the LINPACK kernels: the symmetry test, inverse, determinant and solve with the
// singularity threshold on the condition estimate, the Cholesky factor, and the Gram-Schmidt
// basis through the QR kernels. Pivot indices are int32; every matrix is row by row.
#include <cmath>
#include <utility>
#include "host/koractl.h"
#include "matrix/functions/kernels.h"

namespace mtc {

namespace {
inline real64& at(real64* a, int32 len, int32 i, int32 j) {
  return a[static_cast<long>(i - 1) * len + (j - 1)];
}
// A condition estimate at or below the floor counts as exactly singular.
real64 floored(real64 rcond) { return std::fabs(rcond) <= RCOND_FLOOR ? 0.0 : rcond; }

// The symmetric kernels take their matrix column by column: the row-by-row matrix is turned
// into that form on the way in and back on the way out, whatever path the driver leaves by.
class ColumnWise {
 public:
  ColumnWise(real64* a, int32 n) : a_(a), n_(n) { turn(); }
  ~ColumnWise() { turn(); }
  ColumnWise(const ColumnWise&) = delete;
  ColumnWise& operator=(const ColumnWise&) = delete;

 private:
  void turn() {
    for (int32 i = 1; i < n_; ++i)
      for (int32 j = 0; j < i; ++j)
        std::swap(a_[static_cast<long>(i) * n_ + j], a_[static_cast<long>(j) * n_ + i]);
  }
  real64* a_;
  int32 n_;
};
}  // namespace

void ISSYMM(const real64* a, const int32& n, int32& flag) {
  flag = 0;
  if (n < 2) return;
  const real64 t = static_cast<real64>(n);
  for (int32 i = 2; i <= n; ++i)
    for (int32 j = 1; j <= i - 1; ++j)
      if (!QZRDIF(a[static_cast<long>(i - 1) * n + j - 1], a[static_cast<long>(j - 1) * n + i - 1],
                  t)) {
        flag = 1;
        return;
      }
}

void GENINV(real64* a, const int32& n, real64& rcond, int32& status, int32* ipvt, real64* z) {
  status = 2;
  if (n < 0) return;
  status = 0;
  if (n == 0) return;
  real64 r = 0.0;
  GECOND(a, n, ipvt, r, z);
  rcond = floored(r);
  if (rcond == 0.0) {
    status = 1;
    return;
  }
  real64 det[2];
  GEINVD(a, n, ipvt, det, z, 1);
}

void SYMINV(real64* a, const int32& n, real64& rcond, int32& status, int32* kpvt, real64* z) {
  status = 2;
  if (n < 0) return;
  status = 0;
  if (n == 0) return;
  {
    const ColumnWise turned(a, n);
    real64 r = 0.0;
    SICOND(a, n, kpvt, r, z);
    rcond = floored(r);
    if (rcond == 0.0) {
      status = 1;
      return;
    }
    real64 det[2];
    int32 inert[3];
    SIINVD(a, n, kpvt, det, inert, z, 1);
  }
  // The inverse comes back in the upper triangle; the lower one is its exact copy.
  for (int32 i = 2; i <= n; ++i)
    for (int32 j = 1; j <= i - 1; ++j) at(a, n, i, j) = at(a, n, j, i);
}

void GENDET(real64* a, const int32& n, real64& detm, int32& dete, int32* ipvt, real64* z) {
  detm = 0.0;
  dete = 0;
  if (n <= 0) return;
  real64 r = 0.0;
  GECOND(a, n, ipvt, r, z);
  if (floored(r) == 0.0) return;
  real64 det[2] = {0.0, 0.0};
  GEINVD(a, n, ipvt, det, z, 10);
  detm = det[0];
  dete = static_cast<int32>(det[1]);
}

void SYMDET(real64* a, const int32& n, real64& detm, int32& dete, int32* kpvt, real64* z) {
  detm = 0.0;
  dete = 0;
  if (n <= 0) return;
  const ColumnWise turned(a, n);
  real64 r = 0.0;
  SICOND(a, n, kpvt, r, z);
  if (floored(r) == 0.0) return;
  real64 det[2] = {0.0, 0.0};
  int32 inert[3];
  SIINVD(a, n, kpvt, det, inert, z, 10);
  detm = det[0];
  dete = static_cast<int32>(det[1]);
}

namespace {
// B (n by m) := A^-1 B, one column at a time through z when B has more than one column.
template <typename Solve>
void solve_columns(real64* b, int32 n, int32 m, real64* z, Solve solve) {
  if (m == 1) {
    solve(b);
    return;
  }
  for (int32 j = 1; j <= m; ++j) {
    YCOPY(n, &b[j - 1], m, z, 1);
    solve(z);
    YCOPY(n, z, 1, &b[j - 1], m);
  }
}
}  // namespace

namespace {
// The solve drivers share one road: condition estimate, the singularity floor, then each
// right-hand column in turn. Status 2 bad sizes, 1 singular, 0 solved.
template <class Condition, class Solve>
void solve_system(real64* b, const int32& n, const int32& m, real64& rcond, int32& status,
                  real64* z, Condition condition, Solve solve) {
  status = 2;
  if (m < 0 || n < 0) return;
  status = 0;
  if (n == 0) return;
  real64 r = 0.0;
  condition(r);
  rcond = floored(r);
  if (rcond == 0.0) {
    status = 1;
    return;
  }
  if (m == 0) return;
  solve_columns(b, n, m, z, solve);
}
}  // namespace

void GENSLV(real64* a, real64* b, const int32& n, const int32& m, real64& rcond, int32& status,
            int32* ipvt, real64* z) {
  const int32 job = 0;
  solve_system(b, n, m, rcond, status, z, [&](real64& r) { GECOND(a, n, ipvt, r, z); },
               [&](real64* v) { GESOLV(a, n, ipvt, v, job); });
}

void SYMSLV(real64* a, real64* b, const int32& n, const int32& m, real64& rcond, int32& status,
            int32* kpvt, real64* z) {
  const ColumnWise turned(a, n > 0 ? n : 0);
  solve_system(b, n, m, rcond, status, z, [&](real64& r) { SICOND(a, n, kpvt, r, z); },
               [&](real64* v) { SISOLV(a, n, kpvt, v); });
}

void CHLUPR(real64* a, const int32& n, int32& info) {
  info = 0;
  if (n <= 0) return;
  PDFACT(a, n, info);
  if (info != 0) {
    info = 1;
    return;
  }
  for (int32 i = 2; i <= n; ++i)
    for (int32 j = 1; j <= i - 1; ++j) at(a, n, i, j) = 0.0;
}

void TRNCPY(const real64* x, real64* y, const int32& r, const int32& c) {
  if (r <= 0 || c <= 0) return;
  for (int32 i = 0; i < r; ++i)
    for (int32 j = 0; j < c; ++j) y[static_cast<long>(j) * r + i] = x[static_cast<long>(i) * c + j];
}

void GSCHQR(real64* a, real64* q, const int32& m, const int32& n, real64* work, int32& status) {
  status = 0;
  if (m <= 0) return;
  if (m > n) {
    status = 1;
    return;
  }
  const long count = static_cast<long>(m) * n;
  real64 big = 0.0;
  for (long k = 0; k < count; ++k) big = std::fmax(big, std::fabs(a[k]));
  if (big == 0.0) {
    status = 1;
    return;
  }
  const real64 tol = static_cast<real64>(m) * static_cast<real64>(n) * big * 2.2e-16;
  real64* y = work;
  real64* w = work + m;
  real64* qraux = work + 2 * m;
  const int32 job0 = 0;
  QRDECO(a, m, n, qraux, nullptr, nullptr, job0);
  // The first m columns, in their order, must be independent.
  for (int32 i = m; i >= 1; --i)
    if (!(std::fabs(at(a, n, i, i)) > tol)) {
      status = 1;
      return;
    }
  const int32 job = 10100;
  for (int32 j = 1; j <= m; ++j) {
    for (int32 i = 0; i < m; ++i) y[i] = 0.0;
    y[j - 1] = 1.0;
    int32 info = 0;
    QRAPPL(a, m, n, m, qraux, y, y, w, w, nullptr, nullptr, job, info);
    YCOPY(m, y, 1, &q[j - 1], m);
    if (info != 0) {
      status = 1;
      return;
    }
  }
}

}  // namespace mtc
