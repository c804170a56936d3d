// Reordering of the analysis variables between analyses: the working matrices are permuted in
// place, two variables at a time, until position p holds the variable IANLND(p) asks for.
// IVRPOS and IVRREC always describe the order the arrays are in, so the identity undoes it.
#include <algorithm>
#include <utility>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"

namespace {

constexpr auto R8 = mnv::R8held;
constexpr auto I4 = mnv::I4held;

// Element (i, j), 1-based, of a column-major matrix with leading dimension ld.
inline real64& at(real64* A, int32 ld, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

// Columns p and q, rows 1 to rows, of a matrix with one column per variable.
void swap_columns(real64* A, int32 rows, int32 p, int32 q) {
  if (A == nullptr) return;
  for (int32 i = 1; i <= rows; ++i) std::swap(at(A, rows, i, p), at(A, rows, i, q));
}

// Names p and q of a list of 8-character names, moved through a scratch name.
void swap_names(void* names, int32 p, int32 q) {
  if (names == nullptr) return;
  char* base = static_cast<char*>(names);
  char scratch[8];
  CHMVNC(base + 8 * (p - 1), 1, scratch, 1, 8);
  CHMVNN(base + 8 * (q - 1), 1, base + 8 * (p - 1), 1, 8);
  CHMVCN(scratch, 1, base + 8 * (q - 1), 1, 8);
}

}  // namespace

void REORDR(real64* Wr, int32* Wi) {
  const MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  if (C.ABORT || CMNGLB.ERRFLG) return;
  const bool measures = C.NWFAC > 0 && K.IAVDPN > 0;
  REOSWP(R8(Wr, K.ISSRES), R8(Wr, K.ISVRES), R8(Wr, K.ISVWRS), R8(Wr, K.ISSTOT),
         I4(Wi, K.IDEPNM), I4(Wi, K.IDPNMR), measures ? I4(Wi, K.IAVDPN) : nullptr,
         measures ? I4(Wi, K.IAVDP2) : nullptr, R8(Wr, K.IORTHE), R8(Wr, K.IORTSV),
         R8(Wr, K.IESTIM), R8(Wr, K.ICELLM), R8(Wr, K.ISVCLM), R8(Wr, K.IGMEAN),
         R8(Wr, K.ITOTSD), I4(Wi, K.IDEPVX), C.NCELLS, C.NDEP, C.NCELNE, I4(Wi, K.IANLND),
         I4(Wi, K.IVRPOS), I4(Wi, K.IVRREC), Wr);
}

void REOSWP(real64* ssres, real64* svres, real64* svwrs, real64* sstot, void* depnm,
            void* dpnmr, void* avdpn, void* avdp2, real64* orthe, real64* ortsv, real64* estim,
            real64* cellm, real64* svclm, real64* gmean, real64* totsd, int32* depvx,
            const int32& ncells, const int32& ndep, const int32& ncelne, const int32* order,
            int32* vrpos, int32* vrrec, real64* Wr) {
  MnvCtl& C = MNVCTL;
  // The copies of the untransformed statistics are read back only with two or more
  // transformation steps; otherwise they hold one element.
  const bool copies = C.TRNCNT >= 2;
  for (int32 p = 1; p <= ndep; ++p) {
    const int32 v = order[p - 1];
    if (v < 1 || v > ndep) {
      ASSERT("REOSWP", "analysis order names no analysis variable");
      C.ABORT = C.LTRUE;
      return;
    }
    const int32 q = vrpos[v - 1];
    if (q == p) continue;
    const int32 w = vrrec[p - 1];
    vrrec[p - 1] = v;
    vrrec[q - 1] = w;
    vrpos[v - 1] = p;
    vrpos[w - 1] = q;

    if (ssres != nullptr) SWPSQ2(ssres + ndep, ssres, ndep, q, p);
    if (svres != nullptr) SWPSQ2(svres + ndep, svres, ndep, q, p);
    if (copies && svwrs != nullptr) SWPSQ2(svwrs + ndep, svwrs, ndep, q, p);
    if (sstot != nullptr) SWPSQM(sstot, ndep, q, p);
    swap_names(depnm, q, p);
    swap_names(dpnmr, q, p);
    swap_names(avdpn, q, p);
    swap_names(avdp2, q, p);
    swap_columns(orthe, ncells, q, p);
    swap_columns(ortsv, ncells, q, p);
    swap_columns(estim, ncells, q, p);
    swap_columns(cellm, ncelne, q, p);
    if (copies) swap_columns(svclm, ncelne, q, p);
    if (gmean != nullptr) std::swap(gmean[q - 1], gmean[p - 1]);
    if (totsd != nullptr) std::swap(totsd[q - 1], totsd[p - 1]);
    if (depvx != nullptr) std::swap(depvx[q - 1], depvx[p - 1]);
  }
  C.NVARTE = C.ANLNDV;
  C.NCOV = C.ANLNCV;
  C.ANLNVR = C.ANLNDV + C.ANLNCV;
  if (ssres != nullptr && MNVWKA.ISVREG > 0)
    LRMOVE(ssres, Wr + (MNVWKA.ISVREG - 1), ndep * (ndep + 1));
}

void SWPSQM(real64* A, const int32& n, const int32& p, const int32& q) {
  if (p == q) return;
  const int32 f = std::min(p, q), u = std::max(p, q);
  for (int32 k = 1; k < f; ++k) std::swap(at(A, n, k, p), at(A, n, k, q));
  for (int32 k = u + 1; k <= n; ++k) std::swap(at(A, n, p, k), at(A, n, q, k));
  for (int32 k = f + 1; k < u; ++k) std::swap(at(A, n, k, u), at(A, n, f, k));
  std::swap(at(A, n, u, u), at(A, n, f, f));
}

void SWPSQ2(real64* A, real64* B, const int32& n, const int32& p, const int32& q) {
  if (p == q) return;
  const int32 f = std::min(p, q), u = std::max(p, q);
  for (int32 k = 1; k < f; ++k) {
    std::swap(at(A, n, k, p), at(A, n, k, q));
    std::swap(at(B, n, p, k), at(B, n, q, k));
  }
  for (int32 k = u + 1; k <= n; ++k) {
    std::swap(at(A, n, p, k), at(A, n, q, k));
    std::swap(at(B, n, k, p), at(B, n, k, q));
  }
  for (int32 k = f + 1; k < u; ++k) {
    std::swap(at(A, n, k, u), at(A, n, f, k));
    std::swap(at(B, n, u, k), at(B, n, k, f));
  }
  std::swap(at(A, n, u, u), at(A, n, f, f));
  std::swap(at(B, n, u, u), at(B, n, f, f));
}
