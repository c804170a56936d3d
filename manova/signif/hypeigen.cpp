// The generalised eigenproblem of one hypothesis, H x = lambda B x with B = L L' already
// factored: reduced to C = L^-1 H L^-T, solved by the host's tridiagonal pair, and the
// vectors of the non-zero roots transformed back to x = L^-T c.
#include "host/koractl.h"
#include "manova/signif/multivar.h"

void HYPEIG(real64* H, const real64* B, const real64* DL, real64* Z, real64* D, real64* Ework,
            const int32& nm, const int32& p, const int32& s, int32& ierr) {
  ierr = 0;
  // A zero pivot of L (a variable the factorisation rejected) cannot be divided by.
  for (int32 i = 0; i < p; ++i)
    if (DL[i] == 0.0) {
      ierr = -1;
      return;
    }
  const int32 factored = -p;
  GENRED(nm, factored, H, B, DL, ierr);
  DTRED2(nm, p, H, D, Ework, Z);
  DTQLRV(nm, p, D, Ework, Z, ierr);
  if (ierr == 0) GENBAK(nm, p, B, DL, s, Z);
}

// Only the factored case (n < 0) arises: the factor of B stands in its strict lower triangle
// and in DL. The lower triangle of A receives C.
void GENRED(const int32& nm, const int32& n, real64* A, const real64* B, const real64* DL,
            int32& ierr) {
  ierr = 0;
  const int32 nn = n < 0 ? -n : n;
  auto a = [&](int32 i, int32 j) -> real64& { return A[(i - 1) + static_cast<long>(j - 1) * nm]; };
  auto b = [&](int32 i, int32 j) { return B[(i - 1) + static_cast<long>(j - 1) * nm]; };
  // The transpose of the upper triangle of L^-1 A into the lower triangle of A.
  for (int32 i = 1; i <= nn; ++i) {
    const real64 y = DL[i - 1];
    for (int32 j = i; j <= nn; ++j) {
      real64 x = a(i, j);
      for (int32 k = 1; k < i; ++k) x -= b(i, k) * a(j, k);
      a(j, i) = x / y;
    }
  }
  // Premultiplied by L^-1.
  for (int32 j = 1; j <= nn; ++j)
    for (int32 i = j; i <= nn; ++i) {
      real64 x = a(i, j);
      for (int32 k = j; k < i; ++k) x -= a(k, j) * b(i, k);
      for (int32 k = 1; k < j; ++k) x -= a(j, k) * b(i, k);
      a(i, j) = x / DL[i - 1];
    }
}

void GENBAK(const int32& nm, const int32& n, const real64* B, const real64* DL, const int32& m,
            real64* Z) {
  auto b = [&](int32 i, int32 j) { return B[(i - 1) + static_cast<long>(j - 1) * nm]; };
  for (int32 j = 1; j <= m; ++j) {
    real64* z = Z + static_cast<long>(j - 1) * nm;
    for (int32 i = n; i >= 1; --i) {
      real64 x = z[i - 1];
      for (int32 k = i + 1; k <= n; ++k) x -= b(k, i) * z[k - 1];
      z[i - 1] = x / DL[i - 1];
    }
  }
}
