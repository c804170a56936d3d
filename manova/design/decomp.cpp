// Decomposition and estimation of one DESIGN: the weighted design of the non-empty cells is
// decomposed (QR by modified Givens, or Cholesky), and the estimates, their variance factors,
// the residual sums of squares and the degrees of freedom are left for the tests.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "support/linebuf.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "manova/control/workarea.h"
#include "manova/control/tilemul.h"

using mnv::R8;

using mnv::I4;
using mnv::shortage;

namespace {

// True when the first design column is 1 in every non-empty cell: then adding a constant to
// the data moves the constant's estimate alone. (A SPECIAL contrast whose rows do not sum to
// zero gives a first column that is not all ones.)
bool constant_column_is_ones(real64* Wr, int32* Wi, real64* x, real64* y) {
  MnvHdg& H = MNVHDG;
  H.CRMEAN = MNVCTL.LFALSE;
  H.CRFRST = MNVCTL.LTRUE;
  H.CRMODE = 1;
  real64 w = 0.0;
  bool ones = true;
  for (;;) {
    CELRRD(Wr, Wi, Wr, x, y, w);
    if (CMNGLB.ERRFLG || MNVCTL.ABORT) return false;
    if (H.CRDONE) break;
    if (x[0] != 1.0) ones = false;
  }
  return ones;
}

}  // namespace

void DECOMP(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  const int32 ncells = C.NCELLS, ndep = C.NDEP;
  static constexpr char PARAMETER[] = "PARAMETER";
  static constexpr char VARIABLES[] = "VARIABLES";
  static constexpr char ORTHOGONAL[] = "Orthogonal Estimates";
  static constexpr char VCTITLE[] =
      "Parameter Variance/Covariance Factors" "(upper) and Correlations(lower)";
  static_assert(sizeof VCTITLE - 1 == 68);
  const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

  C.MAXDIM = std::max(C.NCELNE, ncells);
  if (!C.DSGALC &&
      WKALOC("IDESGN", K.IDESGN, C.MAXDIM * ncells, 8, Wr)) {
    shortage();
    return;
  }

  real64* x = R8(Wr, K.IWORK1);
  real64* y = R8(Wr, K.IWORK2);
  real64* estim = R8(Wr, K.IESTIM);
  real64* tripk = R8(Wr, K.ITRIPK);
  real64* orthe = R8(Wr, K.IORTHE);
  int32* gdvec = I4(Wi, K.IGDVEC);

  // A large common offset of the data would cost digits in the cross-products of the cell
  // means. The decomposition works on the means less an offset: with the constant in the
  // design only the constant's estimates feel it, and they get it back once the residual
  // matrix is formed. The data pass's centred means serve while they still belong to these
  // cells (no transformation or reordering since); otherwise the first cell's means do.
  const int32 ncelne = C.NCELNE;
  const bool centre = C.CONINC && !C.CRMD2F && K.ICELLM != 0 && ncelne >= 1 && ncells >= 1 &&
                      constant_column_is_ones(Wr, Wi, x, y);
  if (C.ABORT || CMNGLB.ERRFLG) return;
  std::vector<real64> offset(static_cast<size_t>(ndep), 0.0), saved, centred;
  real64* cellm = centre ? R8(Wr, K.ICELLM) : nullptr;
  if (centre) {
    const size_t size = static_cast<size_t>(ncelne) * ndep;
    saved.assign(cellm, cellm + size);
    for (int32 v = 0; v < ndep; ++v) offset[v] = cellm[v * ncelne];
    centred.resize(size);
    for (int32 v = 0; v < ndep; ++v)
      for (int32 c = 0; c < ncelne; ++c) centred[c + v * ncelne] = cellm[c + v * ncelne] - offset[v];
    const int32 pass = mnv::held_location(mnv::CENTRED);
    const real64* d = pass != 0 ? R8(Wr, pass) : nullptr;
    if (d && d[size + ndep] == 1.0) {
      bool same = true;
      for (int32 v = 0; v < ndep && same; ++v)
        for (int32 c = 0; c < ncelne && same; ++c) {
          const real64 m = cellm[c + v * ncelne], o = d[size + v];
          same = std::fabs(o + d[c + v * ncelne] - m) <= 8.0 * DBL_EPSILON * (std::fabs(m) + std::fabs(o));
        }
      if (same) {
        std::copy(d + size, d + size + ndep, offset.begin());
        std::copy(d, d + size, centred.begin());
      }
    }
    std::copy(centred.begin(), centred.end(), cellm);
  }
  if (C.CHOLES)
    CHOLDC(Wr, Wi, x, y, tripk, estim, orthe, ncells, gdvec);
  else
    QRGIVN(Wr, Wi, x, y, estim, tripk, estim, orthe, ncells, gdvec);
  if (centre) std::copy(saved.begin(), saved.end(), cellm);
  LRMOVE(orthe, R8(Wr, K.IORTSV), ncells * ndep);
  if (C.ABORT || CMNGLB.ERRFLG) return;
  const int32 rank = C.NRANK;

  if (rank != ncells) {
    REDRPT(Wr, Wi, gdvec, rank);
  } else if (C.PDREDU) {
    char buffer[133];
    LBCLR(buffer);
    LBSTR(buffer, " Note:  No redundancies to print");
    LBPRT(1, 2, buffer);
    LINECT(2);
  }

  // The factor of the retained columns, unpacked into the upper triangle of IDESGN.
  real64* desgn = R8(Wr, K.IDESGN);
  const int32 ld = C.MAXDIM;
  const int32 unpack = 3;
  PAKMAT(desgn, ld, rank, tripk, unpack);

  int32* gdnam = I4(Wi, K.IGDNAM);
  if (C.PPCOR || C.PDDECO)
    for (int32 k = 1; k <= rank; ++k) ENCDIN(gdvec[k - 1], gdnam + 2 * (k - 1), 1, 8);
  if (C.PDDECO) {
    PSBSET(C.PLINE, C.PLEN);
    if (C.CHOLES)
      PSBH(C.PLINE, C.PLEN, "CHOLESKY", 8);
    else
      PSBH(C.PLINE, C.PLEN, "QR (Modified Givens)", 20);
    PSBH(C.PLINE, C.PLEN, " Decomposition of Design", 24);
    PSBEND(C.PLINE, C.PLEN);
    PRTMAT(desgn, ld, rank, rank, 2, gdnam, 8, 2, gdnam, 8, PARAMETER, 9, PARAMETER, 9,
           C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
    SECRUL();
  }

  DOTMAT(desgn, ld, rank, C.DZERO);

  // The solution basis is built only into arrays that are held: a shortage in the design
  // set-up may have dropped them while PRINT PARAMETERS(OPTIMAL) is still set.
  if ((C.PDSOLN || C.PPOPT) && K.IDESDV != 0 && K.IDESMN != 0) {
    for (int32 k = 1; k <= rank; ++k) gdvec[rank + k - 1] = k;
    int32 first = 1;
    if (C.SSUNIQ) {
      const int32* kept = I4(Wi, K.INDFT1);
      int32 n = C.NEFFCT >= 1 ? kept[0] : 0;
      for (int32 e = C.NEFFCT; e >= 1; --e)
        if (kept[e - 1] != 0) {
          n = kept[e - 1];
          break;
        }
      first = rank - n + 1;
    }
    const int32 zero = 0;
    SOLBAS(R8(Wr, K.IDESDV), R8(Wr, K.IDESMN), desgn, C.NCELNE, ld, zero, zero,
           gdvec + rank, gdvec, first, rank, rank, zero, R8(Wr, K.IXNOBS));
  }

  // Past here only the variances are read, unless the correlations are printed: the whole
  // product would cost as much again as the inverse.
  if (!C.PPCOR || C.NCELNE == 1) {
    variance_diagonal(desgn, ld, rank);
  } else {
    VCFACT(desgn, ld, rank, R8(Wr, K.IWORK3));
    PRTMAT(desgn, ld, rank, rank, 2, gdnam, 8, 2, gdnam, 8, PARAMETER, 9, PARAMETER, 9,
           VCTITLE, 68, &C.MATWID, &C.MATDEC, C.LFALSE);
    SECRUL();
  }
  PARSDF(desgn, R8(Wr, K.ISAVER), ld, ncells, rank, gdvec);
  int32* kept = I4(Wi, K.INDFT1);
  int32* keptfirst = I4(Wi, K.INDFC1);
  // The bias array is optional: the plan drops PRINT DESIGN(BIAS) when it cannot be had.
  if (C.NEFFCT > 0 && C.PDBIAS && K.IEXMSQ != 0) {
    static constexpr char EFFECT[] = "EFFECT";
    static constexpr char BIASTITLE[] = "Bias Indices for SEQUENTIAL Ordering";
    const int32 factors = C.NBFAC + 1, numbered = 0;
    real64* bias = R8(Wr, K.IEXMSQ);
    BIASIX(bias, tripk, rank, C.NEFFCT, kept, keptfirst, kept, I4(Wi, K.INEFFC), factors,
           C.MISVAL);
    PRTMAT(bias, C.NEFFCT, C.NEFFCT, C.NEFFCT, 2, blank, numbered, 2, blank, numbered, EFFECT,
           6, EFFECT, 6, BIASTITLE, 36, &C.MATWID, &C.MATDEC, C.LFALSE);
    SECRUL();
  }

  if (centre) {
    // The between-cells matrix about the same offset, the within-cells part as it stands.
    const real64* between = R8(Wr, K.ISVRES);
    std::vector<real64> about(between, between + static_cast<size_t>(ndep) * (ndep + 1));
    const real64* xnobs = R8(Wr, K.IXNOBS);
    for (int32 j = 0; j < ndep; ++j)
      for (int32 i = j; i < ndep; ++i) {
        real64 sum = 0.0;
        for (int32 c = 0; c < ncelne; ++c)
          sum += xnobs[c] * centred[c + i * ncelne] * centred[c + j * ncelne];
        about[i + j * ndep] = sum;
      }
    RESSCP(R8(Wr, K.ISSRES), orthe, about.data(), ncelne, ndep, ncells);
    // The constant's estimate and its orthogonal estimate take the offset back: the constant
    // is design column 1, retained first, and the offset moves no other estimate.
    if (rank >= 1 && gdvec[0] == 1) {
      real64* ortsv = R8(Wr, K.IORTSV);
      for (int32 v = 0; v < ndep; ++v) {
        orthe[v * ncells] += tripk[0] * offset[v];
        ortsv[v * ncells] += tripk[0] * offset[v];
        estim[v * ncells] += offset[v];
      }
    }
  } else {
    RESSCP(R8(Wr, K.ISSRES), orthe, R8(Wr, K.ISVRES), C.NCELNE, ndep, ncells);
  }
  LRMOVE(R8(Wr, K.ISSRES), R8(Wr, K.ISVREG), ndep * (ndep + 1));
  C.ESTFRS = C.LTRUE;

  const bool basis = K.IDESDV != 0 && K.IDESMN != 0;
  if (C.SSUNIQ) {
    const bool full = rank == ncells;
    real64* desdv = basis ? R8(Wr, K.IDESDV) : nullptr;
    const real64* desmn = basis ? R8(Wr, K.IDESMN) : nullptr;
    PVCFAC(estim, orthe, tripk, desgn, full ? I4(Wi, K.INDFTS) : kept,
           full ? I4(Wi, K.INDFCU) : keptfirst, ncells, reinterpret_cast<int32*>(x),
           reinterpret_cast<int32*>(y), reinterpret_cast<int32*>(R8(Wr, K.IWORK3)), rank,
           gdvec, desdv, desmn, C.NCELNE, R8(Wr, K.IXNOBS));
  }
  if (C.PDSOLN && basis)
    SOLMAT(R8(Wr, K.IDESDV), C.NCELNE, ncells, gdvec, rank, I4(Wi, K.INCELL), Wi);
  if (C.PPOPT && C.NEFFCT > 0) {
    if (basis) {
      int32 block = 0;
      const int32 size = C.NCELNE * C.NEFFCT, unit = 8, elsize = 8;
      int32 got = 0;
      GETMEM(block, unit, size, elsize, got, Wr);
      if (got < size) {
        if (block != 0) FREMEM(block, unit, elsize, got, Wr);
        shortage();
        return;
      }
      OPTCON(R8(Wr, K.IDESDV), C.NCELNE, ncells, orthe, ndep, I4(Wi, K.IDEPNM),
             I4(Wi, K.INDFCU), I4(Wi, K.INDFTS), R8(Wr, block), C.NEFFCT);
      FREMEM(block, unit, elsize, got, Wr);
    } else {
      // The basis was not held: nothing to form the contrasts from.
      ERROR(12176, 1, 1);
    }
  }

  C.DFRES = C.NCELNE - rank;
  C.DFWRES = CAPCNT(C.DFRES + C.DFWTHR);

  if (C.PPORTH) {
    const int32 numbered = 0;
    PRTMAT(orthe, ncells, ncells, ndep, 2, blank, numbered, 2, I4(Wi, K.IDPNMR), C.MATLBW,
           PARAMETER, 9, VARIABLES, 9, ORTHOGONAL, 20, &C.MATWID, &C.MATDEC, C.LFALSE);
    SECRUL();
  }
  if (ncells >= 1) LRMOVE(tripk, R8(Wr, K.ITRISV), ncells);
}

void PAKMAT(real64* A, const int32& ld, const int32& n, const real64* V, const int32& mode) {
  if (mode != 3) return;
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= n; ++i)
      A[(i - 1) + (j - 1) * ld] = i <= j ? V[j * (j - 1) / 2 + i - 1] : 0.0;
}

void SOLBAS(real64* B, const real64* M, const real64* U, const int32& r, const int32& ld,
            const int32& c, const int32& r2, const int32* p1, const int32* p2, const int32& j1,
            const int32& j2, const int32& h, const int32& k, const real64* w) {
  for (int32 i = 1; i <= r; ++i)
    for (int32 j = j2; j >= j1; --j) {
      const int32 col = h - (j2 - j);
      real64 s = 0.0;
      for (int32 m = 1; m <= col; ++m)
        s += M[(i - 1) + (p2[p1[m - 1] - 1] - 1) * r] * U[(m - 1) + (col - 1) * ld];
      B[(i - 1) + (p2[j - 1] - 1) * r] = w[i - 1] * s;
    }
}

// The body, compiled for AVX2 and for any x86-64 and chosen when the program starts; a
// static helper, since a function declared elsewhere cannot take the clones afterwards.
static __attribute__((target_clones("avx2", "default")))
void vcfact_kernel(real64* U, const int32& ld, const int32& n, real64* S) {
  (void)S;
  auto at = [&](int32 i, int32 j) -> real64& { return U[(i - 1) + static_cast<long>(j - 1) * ld]; };
  // V(i, j) = sum over m from j to n of U(i, m) U(j, m), i <= j, each sum from zero in m order.
  // A band of columns j is formed at once, a tile of rows at a time, its sums held while the
  // columns right of the band pass a chunk of m at a time. The band's rows are copied out
  // first: the tiles overwrite the band's columns, which the band's own sums read.
  constexpr long kBand = 64, kTile = 128, kChunk = 256;
  std::vector<real64> pack, grouped;
  std::vector<real64> sums(static_cast<size_t>(kBand) * kTile), panel(kTile * kChunk);
  for (int32 j0 = 1; j0 <= n; j0 += kBand) {
    const int32 j1 = std::min<int32>(n, j0 + kBand - 1);
    const long w = j1 - j0 + 1;
    // U(j0 + c, m) at pack[(m - j0) kBand + c], zero left of the diagonal.
    const long span = n - j0 + 1;
    pack.assign(static_cast<size_t>(span) * kBand, 0.0);
    for (int32 m = j0; m <= n; ++m)
      for (long c = 0; c < w && j0 + c <= m; ++c) pack[(m - j0) * kBand + c] = at(j0 + c, m);
    auto row = [&](int32 m) { return &pack[static_cast<size_t>(m - j0) * kBand]; };
    tilemul::group_columns(pack.data(), kBand, span, w, grouped);
    for (int32 i0 = 1; i0 <= j1; i0 += kTile) {
      const int32 i1 = std::min<int32>(j1, i0 + kTile - 1);
      std::fill(sums.begin(), sums.end(), 0.0);
      auto sum = [&](long c, int32 i) -> real64& { return sums[c * kTile + (i - i0)]; };
      // The band's own columns m, each for the j it reaches and the rows up to j.
      for (int32 m = j0; m <= j1; ++m)
        for (long c = 0; c <= m - j0; ++c) {
          const real64 b = row(m)[c];
          for (int32 i = i0; i <= std::min<int32>(i1, j0 + c); ++i) sum(c, i) += at(i, m) * b;
        }
      // The columns right of the band, for all of it; sums below the diagonal go unused.
      for (int32 k0 = j1 + 1; k0 <= n; k0 += kChunk) {
        const int32 k1 = std::min<int32>(n + 1, k0 + kChunk);
        // The chunk's rows of the tile, eight rows of a column together, so that the blocks
        // read it in storage order.
        for (int32 m = k0; m < k1; ++m)
          for (int32 ib = i0; ib + 7 <= i1; ib += 8)
            std::copy_n(&at(ib, m), 8, &panel[(((ib - i0) / 8) * kChunk + (m - k0)) * 8]);
        for (int32 ib = i0; ib <= i1; ib += 8) {
          const int32 ie = std::min(i1, ib + 7);
          long c = 0;
          if (ie - ib == 7)
            for (; c + 4 <= w; c += 4)
              tilemul::madd8x4(&sum(c, ib), kTile,
                               &panel[((ib - i0) / 8) * kChunk * 8], 8,
                               &grouped[((c / 4) * span + (k0 - j0)) * 4], 4, k1 - k0);
          for (; c < w; ++c)
            for (int32 m = k0; m < k1; ++m) {
              const real64 b = row(m)[c];
              for (int32 i = ib; i <= ie; ++i) sum(c, i) += at(i, m) * b;
            }
        }
      }
      for (long c = 0; c < w; ++c)
        for (int32 i = i0; i <= std::min<int32>(i1, j0 + c); ++i) at(i, j0 + c) = sum(c, i);
    }
  }
  // The upper triangle keeps the factors, the lower one takes the correlations, a square of
  // each at a time so that neither is walked across its columns.
  constexpr int32 kSquare = 32;
  for (int32 jb = 2; jb <= n; jb += kSquare)
    for (int32 ib = 1; ib < std::min(n, jb + kSquare - 1); ib += kSquare)
      for (int32 i = ib; i < ib + kSquare && i < n; ++i)
        for (int32 j = std::max(jb, i + 1); j < jb + kSquare && j <= n; ++j) {
          const real64 product = at(i, i) * at(j, j);
          at(j, i) = product == 0.0 ? 0.0 : at(i, j) / std::sqrt(product);
        }
}

void VCFACT(real64* U, const int32& ld, const int32& n, real64* S) { vcfact_kernel(U, ld, n, S); }

// Each variance summed from zero in the order VCFACT sums it, column by column so that U is
// read in storage order.
void variance_diagonal(real64* U, int32 ld, int32 n) {
  std::vector<real64> sums(static_cast<size_t>(std::max(n, 0)), 0.0);
  for (int32 m = 0; m < n; ++m) {
    const real64* column = U + static_cast<long>(m) * ld;
    for (int32 i = 0; i <= m; ++i) sums[i] += column[i] * column[i];
  }
  for (int32 i = 0; i < n; ++i) U[i + static_cast<long>(i) * ld] = sums[i];
}

void PARSDF(const real64* V, real64* S, const int32& ld, const int32& c, const int32& n,
            const int32* G) {
  for (int32 k = 0; k < c; ++k) S[k] = 0.0;
  for (int32 k = 1; k <= n; ++k) S[G[k - 1] - 1] = std::sqrt(V[(k - 1) + (k - 1) * ld]);
}

void RESSCP(real64* R, const real64* T, const real64* S, const int32& r, const int32& p,
            const int32& c) {
  LRMOVE(S, R, p * (p + 1));
  const real64 scale = 1.0;
  for (int32 i = 1; i <= p; ++i)
    for (int32 j = i; j <= p; ++j) {
      real64 d = 0.0;
      for (int32 m = 0; m < c; ++m) d += T[m + (i - 1) * c] * T[m + (j - 1) * c];
      const real64 s = S[(j - 1) + (i - 1) * p];
      R[(j - 1) + (i - 1) * p] = QZRDIF(s, d, scale) ? 0.0 : s - d;
    }
}
