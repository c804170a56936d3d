// CNLR: the group loop, the optimisation of each group through the host's NPSOL (once for
// the data, once per bootstrap sample), the objective and constraint callbacks, and the
// least-squares and bootstrap summaries at the solution.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "host/ctl/optimiser.h"
#include "nlr/nlrctl.h"

using nlr::undefined;

namespace {

// Column-major access from zero: element (i, j) of an n-row matrix sits at j * n + i, so with n =
// 3 element (2, 1) is a[5]. The index is widened to 64 bits before multiplying, so a large matrix
// does not overflow it.
inline real64& el(real64* a, int32 n, int32 i, int32 j) { return a[static_cast<int64_t>(j) * n + i]; }

void put(char* line, int32& pos, const char* text) {
  PSBH(line, pos, text, static_cast<int32>(std::char_traits<char>::length(text)));
}

// A block of host memory with what FREMEM needs to take it back: the location, the amount granted,
// and the unit and element size it was asked with. A loc of 0 means nothing is held.
struct Block {
  int32 loc = 0, got = 0, unit = 8, elsize = 8;
};
// GETMEM may grant less than asked, so success needs a location and at least the wanted count. A
// count of 0 asks for one element, and one above INT32_MAX is false whatever was granted: n =
// 50000 makes n * n 2.5e9. After a failure the block may still hold a partial grant, so the caller
// releases it all the same.
bool obtain(void* W, Block& b, int64_t count, int32 elsize = 8, int32 unit = 8) {
  b.unit = unit;
  b.elsize = elsize;
  const int32 want = static_cast<int32>(std::clamp<int64_t>(count, 1, INT32_MAX));
  GETMEM(b.loc, unit, want, elsize, b.got, W);
  return b.loc != 0 && b.got >= want && count <= INT32_MAX;
}
// Resetting the block after freeing makes a second release do nothing, and lets the cleanup code
// release blocks that were never obtained.
void release(void* W, Block& b) {
  if (b.loc != 0) FREMEM(b.loc, b.unit, b.elsize, b.got, W);
  b = Block();
}

// The bootstrap frequencies of the stored cases, null without bootstrap.
int32* frequencies(void* W) {
  // CNRWK4 is 1 while no frequency block is held, hence the test for more than 1. Callers take
  // null to mean that each stored case counts once.
  return NLRCTL.NBOOT > 0 && NLRCTL.CNRWK4 > 1 ? nlr::i4of8(W, NLRCTL.CNRWK4) : nullptr;
}

// The objective over one block of stored cases with the model program run by stretches of
// cases (OBEXBD): the values as case by case. Taken for least squares when every derivative
// is a forward difference, the file is unweighted and there is no check; false when the
// program cannot run by blocks (nothing is then done).
bool CNRBLK(void* W, int32 count, int32 reclen, int32 n, int32 first, const real64* block,
            int32 mode, real64& objf, real64* objgrd, int32& used) {
  NlrCtl& c = NLRCTL;
  const real64 sys = CMNGLB.SYSMVL;
  real64* cs = nlr::casev(W);
  const int32* freq = frequencies(W);
  const real64* bh = nlr::r8(W, c.CNRWK1);
  const real64* x = cs + (CMNMDL.PARFST - 1);
  constexpr int32 kChunk = nlr::kBlockCases;
  const nlr::StoreColumns columns = nlr::store_columns(W);
  const int32 nvars = columns.count();
  const bool wantder = mode > 0;
  const int32 nvary = wantder ? n : 0;
  // Every value read is written by OBEXBD first: the buffer is not cleared on each call.
  const std::unique_ptr<real64[]> values(new real64[static_cast<size_t>(nvary + 1) * kChunk]);
  std::vector<real64> h(n), row(n);
  // The divisor is the difference of the two stored numbers rather than the step DERSTP intended,
  // because adding a small step to a parameter rounds.
  for (int32 i = 0; i < n; ++i) h[i] = bh[i] - x[i];
  cs[c.PRDIDX - 1] = sys;
  for (int32 k0 = 0; k0 < count; k0 += kChunk) {
    const int32 m = std::min(kChunk, count - k0);
    const real64* recs = block + static_cast<int64_t>(k0) * reclen;
    flag ok = 0;
    OBEXBD(10, m, nvars, columns.vars.data(), columns.offsets.data(), recs, reclen, c.PRDIDX,
           nvary, CMNMDL.PARFST, bh, values.get(), ok);
    if (!ok) return false;   // only at the first stretch: the program is the same for all
    for (int32 k = 0; k < m; ++k) {
      ATNJMP(W);
      if (CMNGLB.ERRFLG) return true;
      ++CMNOBV.OBCASE;
      // Frequencies are indexed by the case's place in the whole store: first counts from 1 and k0
      // + k is the offset in this block. A case that was not drawn has been evaluated with its
      // stretch, but enters no count or sum.
      const int32 f = freq ? freq[first - 1 + k0 + k] : 1;
      if (f == 0) continue;
      // Counted before the prediction is looked at, so a case without a prediction still counts
      // here. It counts once however often it was drawn.
      ++c.NPOSWT;
      const real64 v = values[k];
      if (undefined(v)) continue;
      const real64 w = f;
      // Element 1 of a stored record is the dependent variable; element 0 is the weight, which
      // this path does not need as it is taken for unweighted files.
      const real64 e = v - recs[static_cast<int64_t>(k) * reclen + 1];
      c.WGTSUM += w;
      objf += w * (e * e);
      ++used;
      ++c.NUSED;
      if (!wantder) continue;
      bool complete = true;
      for (int32 i = 0; i < n && complete; ++i) {
        // The results lie in runs of m, not kChunk: the predictions first, then one run per
        // perturbed parameter. With m = 40, case 3 under the second parameter (i = 1) is
        // values[83]. The last stretch is usually shorter, so a fixed stride would read the wrong
        // cases.
        const real64 vi = values[static_cast<size_t>(i + 1) * m + k];
        if (undefined(vi)) complete = false;
        else row[i] = (vi - v) / h[i];
      }
      // The gradient takes whole rows only: a case with one undefined perturbed value stays in the
      // objective and adds to no component. The factor 2 of the squared residual is left to the
      // end of CNREVL.
      if (complete)
        for (int32 j = 0; j < n; ++j) objgrd[j] += row[j] * (w * e);
    }
  }
  return true;
}

// The objective over one block of stored cases.
void CNREVL(void* W, int32 count, int32 reclen, int32 n, int32 first, int32 nstate,
            const real64* block, int32& mode, real64& objf, real64* objgrd, int32& used) {
  NlrCtl& c = NLRCTL;
  const real64 sys = CMNGLB.SYSMVL;
  real64* cs = nlr::casev(W);
  const int32* list = nlr::i4(W, c.CASLOC);
  const int32* derloc = nlr::i4of8(W, c.DERLOC);
  const int32* freq = frequencies(W);
  real64* bh = nlr::r8(W, c.CNRWK1);
  real64* row = nlr::r8(W, c.CNRWK2);
  real64* agreements = nlr::r8(W, c.CNRWK3);
  const int32 wgt = CMNGLB.WGTVAR;
  const real64* b = cs + (CMNMDL.PARFST - 1);
  // A copy is needed because b points at the live parameter slots. NLRNDR and ANLDER put a
  // perturbed value in a slot and then restore it from the array they are given; given b itself,
  // they would restore the perturbed value.
  std::vector<real64> x(b, b + n);   // the slots are perturbed and restored per case
  bool any = false;
  for (int32 i = 0; i < n; ++i) any = any || derloc[i] != 0;
  // Analytic derivatives are compared with differences just on the optimiser's first call for the
  // data sample; bootstrap samples and later calls skip the extra model runs.
  const bool check = mode > 0 && nstate == 1 && c.CNRSMP == 1 && any;
  const int32 var = c.LOSIDX != 0 ? c.LOSIDX : c.PRDIDX;
  // The totals start with the first block and run on through the later ones, which is why used and
  // objf belong to the caller.
  if (first == 1) {
    c.WGTSUM = 0;
    objf = 0;
    used = 0;
    c.NUSED = 0;
    if (mode > 0) std::fill_n(objgrd, n, 0.0);
    if (check) std::fill_n(agreements, n, 0.0);
  }
  CMNOBV.OBCASE = first - 1;
  bool numerical = true;
  for (int32 i = 0; i < n; ++i) numerical = numerical && derloc[i] == 0;
  // CNRBLK is tried last, after the conditions it relies on. If it returns false it has added
  // nothing to the sums, so the loop below can evaluate the same block from its first case.
  const bool blocks = numerical && wgt == 0 && !check && c.LOSIDX == 0 &&
                      CNRBLK(W, count, reclen, n, first, block, mode, objf, objgrd, used);
  if (blocks && CMNGLB.ERRFLG) {
    mode = -2;
    return;
  }
  for (int32 k = 0; k < count && !blocks; ++k) {
    ATNJMP(W);
    if (CMNGLB.ERRFLG) {
      mode = -2;
      return;
    }
    ++CMNOBV.OBCASE;
    const int32 f = freq ? freq[first - 1 + k] : 1;
    if (f == 0) continue;
    const real64* rec = block + static_cast<int64_t>(k) * reclen;
    const real64 y = rec[1];
    cs[c.DEPIDX - 1] = y;
    for (int32 j = 0; j < c.NMDVAR; ++j) cs[list[j + 2] - 1] = rec[j + 2];
    if (wgt != 0) cs[wgt - 1] = rec[0];
    // Everything the model program should compute is set to missing before it runs. A value left
    // from the previous case would otherwise pass for a result of this one.
    cs[c.PRDIDX - 1] = sys;
    if (c.LOSIDX != 0) cs[c.LOSIDX - 1] = sys;
    for (int32 i = 0; i < n; ++i)
      if (derloc[i] != 0) cs[derloc[i] - 1] = sys;
    OBEXEC(W, W, W, 10);
    real64 w = 1.0;
    bool usable = true;
    if (wgt != 0) {
      w = cs[wgt - 1];
      usable = !undefined(w) && w > 0;
    }
    // Counts the cases with a usable weight, with or without a prediction. CNRSOL compares this
    // with NCASST after the data sample.
    if (usable) ++c.NPOSWT;
    const real64 v = cs[var - 1];
    if (!usable || undefined(v)) continue;
    // The bootstrap frequency multiplies the case weight: weight 0.5 drawn 3 times gives 1.5. It
    // is applied to the local w alone; the derivative routines read the unmultiplied weight from
    // the case itself.
    w *= f;
    const real64 e = v - y;
    const real64 contribution = c.LOSIDX != 0 ? v : e * e;
    c.WGTSUM += w;
    objf += w * contribution;
    ++used;
    ++c.NUSED;
    if (mode <= 0) continue;
    flag ok = 0;
    if (check) ANLDER(W, n, x.data(), bh, cs, v, derloc, var, c.LOSIDX, row, agreements, ok);
    else NLRNDR(W, n, x.data(), bh, cs, v, derloc, var, wgt, row, ok);
    if (ok) {
      // With a loss function row holds the derivatives of the loss, so the weight alone multiplies
      // it. For least squares it holds those of the prediction, and half the derivative w * e is
      // added here.
      const real64 g = c.LOSIDX != 0 ? w : w * e;
      for (int32 j = 0; j < n; ++j) objgrd[j] += row[j] * g;
    }
  }
  // More blocks follow, so the checks and the final scaling below wait until the totals cover the
  // whole store.
  if (first + count <= c.NCASST) return;
  if (nstate == 1) c.NFITTED = used;
  // A point at which fewer cases can be predicted would show a smaller sum merely for leaving
  // cases out. If the first call used 50 cases, a later point that uses 48 is refused with mode
  // -1. The mark rises when a call that wants derivatives uses more.
  if (nstate != 1 && used < c.NFITTED) {
    mode = -1;
    return;
  }
  if (mode > 0) c.NFITTED = std::max(c.NFITTED, used);
  if (c.WGTSUM <= 0) {
    mode = used == 0 ? -2 : -1;
    return;
  }
  // AGRCNV turns the agreements into scores from 0 to 1. Any score below 1 has DERCHK called, but
  // the run is given up just when the smallest is under the CRITVL[4] criterion.
  if (check) {
    const real64 smallest = AGRCNV(n, agreements, derloc);
    if (smallest < 1.0) {
      DERCHK(W, n, agreements, derloc);
      if (c.CRITVL[4] > smallest) mode = -3;
    }
  }
  // Completes the derivative of w * e * e, once and after the last block. With w = 3, e = 2 and a
  // row value of 0.5 the sum holds 3 and becomes 6.
  if (c.LOSIDX == 0 && mode > 0)
    for (int32 j = 0; j < n; ++j) objgrd[j] *= 2.0;
}

}  // namespace

// The objective the optimiser calls. It puts X into the parameter slots, prepares the perturbed
// parameters when derivatives are wanted, and passes the store through CNREVL, in one go when it
// fits in memory and otherwise block by block from the work file. A negative MODE reports that the
// evaluation failed.
extern "C" KORA_EXPORT void CNROBJ(int32& MODE, const int32& N, real64* X, real64& OBJF,
                                   real64* OBJGRD, const int32& NSTATE, void* W) {
  NlrCtl& c = NLRCTL;
  // Reset here and not in CNREVL, so the count runs over all the blocks of one evaluation. After
  // NPSOL returns it holds the count of the last evaluation.
  c.NPOSWT = 0;
  real64* cs = nlr::casev(W);
  LRMOVE(X, cs + (CMNMDL.PARFST - 1), N);
  if (MODE > 0) DERSTP(N, X, nlr::r8(W, c.CNRWK1));
  const int32 reclen = c.NMDVAR + 2;
  real64* block = nlr::r8(W, c.CASBLK);
  int32 used = 0;
  if (c.NCASST <= c.NCASBK) {
    CNREVL(W, c.NCASST, reclen, N, 1, NSTATE, block, MODE, OBJF, OBJGRD, used);
    return;
  }
  // The work file is read from its start on each evaluation, and the shared block is overwritten
  // by each read, so no block outlives its call of CNREVL.
  FRWIND(CMNGLB.WRKUNT);
  for (int32 first = 1; first <= c.NCASST; first += c.NCASBK) {
    const int32 count = std::min(c.NCASBK, c.NCASST - first + 1);
    flag end = 0;
    FBREAD(CMNGLB.WRKUNT, block, count * reclen, 8, 1, end);
    if (end) {
      ERROR(16692, 2, 3);
      MODE = -2;
      return;
    }
    CNREVL(W, count, reclen, N, first, NSTATE, block, MODE, OBJF, OBJGRD, used);
    if (MODE < 0) return;
  }
}

// The constraint functions at X. Their variables are reset first, so that a value the
// program cannot compute is seen as missing rather than kept from an earlier evaluation.
extern "C" KORA_EXPORT void CNRCON(int32& MODE, const int32& NCNLN, const int32& N,
                                   const int32& NROWJ, int32* NEEDC, real64* X, real64* C,
                                   real64* CJAC, const int32& NSTATE, void* W) {
  // Every constraint is evaluated whatever NEEDC asks for, and CJAC is left as it came, so no
  // constraint derivatives are supplied here. One missing constraint value fails the whole
  // evaluation with MODE -4.
  const NlrCtl& c = NLRCTL;
  real64* cs = nlr::casev(W);
  OBMOVE(X, cs + (CMNMDL.PARFST - 1), N);
  const int32* list = nlr::i4of8(W, c.CNLLOC);
  for (int32 k = 0; k < NCNLN; ++k) cs[list[k] - 1] = CMNGLB.SYSMVL;
  if (CMNMDL.CONPRG) OBEXEC(W, W, W, 8);
  int32 missing = 0;
  MSCOPY(cs, C, NCNLN, list, 1, missing, W);
  if (missing != 0) MODE = -4;
}

namespace {

// Fills the option block that the host's optimiser reads. It is run before each sample because two
// of its words depend on CNRSMP. Criteria the user did not give keep the value -11111, which marks
// an option as unset.
void CNROPT(int32 n) {
  const NlrCtl& c = NLRCTL;
  const real64* v = c.CRITVL;
  const real64 unset = -11111;
  // The whole block, reserved words included.
  real64* reals = reinterpret_cast<real64*>(&CMNSOL);
  for (int32 k = 0; k < 135; ++k) reals[k] = unset;
  // The block is 135 doubles followed by 90 integers: 135 * 8 = 1080 bytes, then 360 more. The
  // offsets below are in bytes, so those under 1080 go through real_at and the others through
  // int_at.
  int32* ints = reinterpret_cast<int32*>(reinterpret_cast<char*>(&CMNSOL) + 1080);
  for (int32 k = 0; k < 90; ++k) ints[k] = -11111;
  auto real_at = [](int32 offset) -> real64& {
    return *reinterpret_cast<real64*>(reinterpret_cast<char*>(&CMNSOL) + offset);
  };
  auto int_at = [](int32 offset) -> int32& {
    return *reinterpret_cast<int32*>(reinterpret_cast<char*>(&CMNSOL) + offset);
  };
  int_at(1352) = 1;
  int_at(1364) = 1;
  int_at(1372) = n;
  int_at(1112) = c.NCLIN;
  int_at(1376) = c.NCNLN;
  real_at(240) = c.BNDINF;
  int_at(1092) = c.CNRSMP == 1 ? 0 : 1;
  // Samples run from 1 to NBOOT + 1, so this is 1 while another sample follows and 0 for the last
  // one.
  int_at(1348) = c.CNRSMP <= c.NBOOT ? 1 : 0;
  // Integer options arrive as doubles in CRITVL and lose any fraction here; an unset one stays
  // -11111.
  auto whole = [&](real64 x) { return x == unset ? -11111 : static_cast<int32>(x); };
  real_at(720) = v[0];
  real_at(272) = v[1];
  // DIFINTER takes 0 to 3, the values of a derivative level, not a step: handed over as the
  // difference interval it would difference over whole units. The optimiser keeps its own.
  real_at(280) = v[3];
  real_at(728) = v[3];
  real_at(744) = v[5];
  real_at(248) = v[6] == unset ? 1e20 : v[6];
  if (v[7] != unset) real_at(280) = v[7];
  real_at(752) = v[8];
  int_at(1324) = whole(v[9]);
  int_at(1088) = whole(v[10]);
  int_at(1360) = whole(v[11]);
  int_at(1104) = whole(v[12]);
  if (v[13] != unset) real_at(728) = v[13];
  real_at(768) = v[14];
  int_at(1356) = whole(v[15]);
  real_at(736) = v[16];
}

// Reports how the data sample ended. A negative inform, as left by the callbacks' negative modes,
// has its own error: -3 gives 16624. The others pick a text by their value.
void CNRMSG(int32 inform, int32 iter) {
  char line[256];
  int32 pos = 0;
  LINECK(3);
  PSBSET(line, pos);
  put(line, pos, "Run stopped after ");
  PSBI(line, pos, iter);
  put(line, pos, " major iterations.");
  PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
  if (inform < 0) {
    ERROR(16621 - inform, 2, 3);
    return;
  }
  static const char* kTexts[10] = {
      "Optimal solution found.",
      "Optimal solution found, but the requested accuracy could not be achieved.",
      "No point satisfies the linear constraints.",
      "No point has been found which satisfies the nonlinear constraints.",
      "Too many major iterations.",
      "Problem is unbounded or badly scaled.",
      "Cannot improve on the current point.",
      "Large errors were found in the derivatives.",
      "",
      "The CNLR procedure has set up the problem incorrectly.",
  };
  PSBSET(line, pos);
  // The table has ten entries, so a larger inform prints an empty line here and is still reported
  // by the error below.
  if (inform <= 9) put(line, pos, kTexts[inform]);
  PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
  LINECT(3);
  // Only 0 and 1 are solutions; any other outcome leaves estimates that are not one.
  if (inform == 4) ERROR(16697, 2, 2);
  else if (inform >= 2) ERROR(16698, 2, 2);
}

// (R'R)^-1 below the diagonal and the square roots of its diagonal on it, from the factor.
void CNRCOV(int32 n, real64* M) {
  real64 det[2];
  int32 info = 0;
  // The factor is tested for independence before it is inverted. Either failure fills the lower
  // triangle with missing values and raises the error, so the caller can still print its table.
  if (nlr::independent(n, M)) YTRDG(M, n, n, det, 11, info);
  else info = -1;
  if (info != 0) {
    for (int32 j = 0; j < n; ++j)
      for (int32 i = j; i < n; ++i) el(M, n, i, j) = CMNGLB.SYSMVL;
    ERROR(16693, 2, 2);
    return;
  }
  // Works in place. Entry (i, k) is the product of rows i and k of the inverse from column i on,
  // and goes below the diagonal, where the inverse has no entries. The diagonal entry of row i is
  // still needed for each k < i, so it is replaced last, and its root taken after that.
  for (int32 i = 0; i < n; ++i) {
    for (int32 k = 0; k <= i; ++k)
      el(M, n, i, k) = DOTP(0.0, &el(M, n, i, i), n, n - i, &el(M, n, k, i), n);
    el(M, n, i, i) = std::sqrt(el(M, n, i, i));
  }
}

// Asymptotic statistics for least squares. One more pass over the stored cases at the estimates
// gives the triangular factor and the residual norm, from which CNRCOV and NLRSUM work. The case
// block must still be held, since NLREVL reads it.
void CNRASY(void* W, int32 n, const real64* estimates) {
  NlrCtl& c = NLRCTL;
  Block M, d, qtf, row, bh;
  const bool ok = obtain(W, M, static_cast<int64_t>(n) * n) && obtain(W, d, n) &&
                  obtain(W, qtf, n) && obtain(W, row, n) && obtain(W, bh, n);
  if (!ok) {
    ERROR(16679, 2, 3);
  } else {
    c.CNRWK1 = bh.loc;
    real64 norm = 0;
    int32 status = 0;
    // The 3 is a pass number other than 0, which keeps NLREVL from checking the derivatives again.
    // The row buffer can therefore also stand in for the agreements, which are not touched.
    NLREVL(W, 3, n, nlr::r8(W, d.loc), n, nlr::r8(W, M.loc), estimates, nlr::r8(W, qtf.loc),
           nlr::r8(W, row.loc), nlr::r8(W, row.loc), nlr::r8(W, bh.loc), norm, 1, status);
    // An objective that overflowed leaves the optimiser where it started: no statistics
    // rest on such a point.
    if (!CMNGLB.ERRFLG && !std::isfinite(norm)) ERROR(16694, 2, 3);
    if (!CMNGLB.ERRFLG) {
      CNRCOV(n, nlr::r8(W, M.loc));
      NLRSUM(W, n, norm, estimates, nlr::r8(W, M.loc));
    }
    c.CNRWK1 = 0;
  }
  release(W, bh);
  release(W, row);
  release(W, qtf);
  release(W, d);
  release(W, M);
}

// Standard errors, bounds and trimmed ranges of the bootstrap estimates, then their
// correlations.
void CNRBTS(void* W, int32 n, int32 S, int32 nrec, real64* all, real64 objective) {
  const NlrCtl& c = NLRCTL;
  // A sample the optimiser could not fit (no usable case was drawn, say) has no estimates:
  // it is left out rather than counted with the starting values it was given.
  std::vector<real64> packed;
  real64* solutions = all;
  int32 B = S - 1;
  int32 unfitted = 0;
  // CNRSOL fills the estimates of a failed sample with missing values, so the first one tells.
  // Record 0 is the data sample and is not counted.
  for (int32 s = 1; s < S; ++s) unfitted += undefined(all[static_cast<int64_t>(s) * nrec]) ? 1 : 0;
  char line[256];
  int32 pos = 0;
  if (unfitted > 0) {
    packed.reserve(static_cast<size_t>(S - unfitted) * nrec);
    for (int32 s = 0; s < S; ++s) {
      const real64* rec = all + static_cast<int64_t>(s) * nrec;
      // Record 0 is kept whatever it holds, because the code below takes the estimates from it and
      // the samples from record 1 on. With 100 samples and 3 unfitted, packed holds 98 records and
      // B becomes 97.
      if (s == 0 || !undefined(rec[0])) packed.insert(packed.end(), rec, rec + nrec);
    }
    solutions = packed.data();
    B -= unfitted;
    if (CMNGLB.LINLFT < 4) LINECT(0);
    PSBSET(line, pos);
    PSBI(line, pos, unfitted);
    put(line, pos, unfitted == 1 ? " bootstrap sample could not be fitted and is left out."
                                 : " bootstrap samples could not be fitted and are left out.");
    PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
    LINECT(2);
    if (B < 2) {
      nlr::prints("The bootstrap statistics are not produced: fewer than 2 samples were fitted.", 1);
      LINECT(1);
      return;
    }
    S = B + 1;
  }
  Block A, T;
  // Room for the n by n matrix with the n means behind it, hence n * (n + 1).
  const int64_t size = std::max<int64_t>(static_cast<int64_t>(n) * (n + 1), S);
  if (!obtain(W, A, size) || !obtain(W, T, 2 * n)) {
    ERROR(16680, 2, 3);
    release(W, T);
    release(W, A);
    return;
  }
  real64* a = nlr::r8(W, A.loc);
  real64* t = nlr::r8(W, T.loc);
  // Trimmed range: k samples passed over at each end.
  {
    // One fortieth, or 2.5%, is passed over at each end, rounded down. With B = 200, k is 5 and
    // entries 5 and 194 of the order bound the range; below 40 samples k is 0 and nothing is
    // trimmed.
    const int32 k = B / 40;
    std::vector<int32> index(static_cast<size_t>(B));
    for (int32 j = 0; j < n; ++j) {
      GRILM(solutions, B, nrec, j + 1, index.data());
      t[2 * j] = solutions[static_cast<int64_t>(index[k]) * nrec + j];
      t[2 * j + 1] = solutions[static_cast<int64_t>(index[B - k - 1]) * nrec + j];
    }
  }
  real64* means = a + static_cast<int64_t>(n) * n;
  for (int32 i = 0; i < n; ++i) {
    real64 sum = 0;
    for (int32 s = 1; s <= B; ++s) sum += solutions[static_cast<int64_t>(s) * nrec + i];
    means[i] = sum / B;
  }
  // Sums of products about the bootstrap means, not about the data's estimates, in the lower
  // triangle. They are not divided by B - 1 here; the factor f below does that for the standard
  // errors.
  for (int32 i = 0; i < n; ++i)
    for (int32 k = 0; k <= i; ++k) {
      real64 sum = 0;
      for (int32 s = 1; s <= B; ++s)
        sum += (solutions[static_cast<int64_t>(s) * nrec + i] - means[i]) *
               (solutions[static_cast<int64_t>(s) * nrec + k] - means[k]);
      el(a, n, i, k) = sum;
    }
  for (int32 i = 0; i < n; ++i) el(a, n, i, i) = std::sqrt(el(a, n, i, i));

  // A new page is started when the table does not fit in the lines left, provided it would fit on
  // a full page or fewer than 15 lines remain. A table longer than a page otherwise starts where
  // it is.
  if (n + 7 > CMNGLB.LINLFT && (n + 7 <= CMNGLB.PAGLEN || CMNGLB.LINLFT < 15)) LINECT(0);
  PSBSET(line, pos);
  put(line, pos, "Bootstrap statistics based on ");
  PSBI(line, pos, B);
  put(line, pos, " samples");
  PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
  LINECT(2);
  if (c.LOSIDX != 0) {
    PSBSET(line, pos);
    put(line, pos, "  Loss function value: ");
    nlr::real(line, pos, objective, 10, 7, 0.001);
    PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
    LINECT(2);
  }
  const real64 tval = DTINVR(0.95, static_cast<real64>(B - 1));
  // The diagonal holds roots of sums of squares, so this turns it into standard deviations. With B
  // = 101 and a sum of 4, 2 * 0.1 = 0.2.
  const real64 f = 1.0 / std::sqrt(static_cast<real64>(B - 1));
  for (int32 i = 0; i < n; ++i) {
    if (i == 0 || CMNGLB.LINLFT == CMNGLB.PAGLEN) {
      PSBSET(line, pos);
      PSBT(line, pos, 38);
      put(line, pos, "95% Conf. Bounds");
      PSBT(line, pos, 59);
      put(line, pos, "95% Trimmed Range");
      PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
      nlr::prints("  Parameter  Estimate  Std. Error    Lower      Upper      Lower      Upper", 1);
      nlr::prints("", 1);
      LINECT(4);
    }
    const real64 e = solutions[i];
    const real64 se = f * el(a, n, i, i);
    const std::string name = nlr::param_name(W, CMNMDL.PARFST + i);
    PSBSET(line, pos);
    PSBX(line, pos, 2);
    PSBH(line, pos, name.data(), 8);
    PSBX(line, pos, 2);
    // The order must match the heading above. The bounds lie around the data's own estimate, while
    // the trimmed range comes straight from the ordered samples.
    const real64 values[6] = {e, se, e - tval * se, e + tval * se, t[2 * i], t[2 * i + 1]};
    for (int32 k = 0; k < 6; ++k) {
      if (k > 0) PSBX(line, pos, 1);
      nlr::real(line, pos, values[k], 10, 7, 0.001);
    }
    PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
    LINECT(1);
  }
  if (n > 1) {
    COVCOR(n, a);
    CORPRT(W, n, a, 2);
  }
  release(W, T);
  release(W, A);
}

// With a loss function there are no asymptotic statistics, and without bootstrap samples no
// table would show the estimates at all: print the loss at the solution and the estimates.
void CNRLOS(void* W, int32 n, const real64* estimates, real64 objective) {
  char line[256];
  int32 pos = 0;
  if (n + 5 > CMNGLB.LINLFT && (n + 5 <= CMNGLB.PAGLEN || CMNGLB.LINLFT < 15)) LINECT(0);
  PSBSET(line, pos);
  put(line, pos, "  Loss function value: ");
  nlr::real(line, pos, objective, 10, 7, 0.001);
  PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
  LINECT(2);
  for (int32 i = 0; i < n; ++i) {
    if (i == 0 || CMNGLB.LINLFT == CMNGLB.PAGLEN) {
      nlr::prints("  Parameter   Estimate", 1);
      nlr::prints("", 1);
      LINECT(2);
    }
    const std::string name = nlr::param_name(W, CMNMDL.PARFST + i);
    PSBSET(line, pos);
    PSBX(line, pos, 2);
    PSBH(line, pos, name.data(), 8);
    PSBX(line, pos, 2);
    nlr::real(line, pos, estimates[i], 12, 9, 1e-5);
    PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
    LINECT(1);
  }
}

// Fits one split group. It obtains the optimiser's work areas and the case block, runs NPSOL for
// the data and then for each bootstrap sample, and prints the statistics that apply. Record s - 1
// of solutions receives sample s; objective is that of the data sample.
void CNRSOL(void* W, int32 n, int32 S, int32 nrec, real64* solutions, real64& objective) {
  NlrCtl& c = NLRCTL;
  objective = 0;
  const int32 nclin = c.NCLIN, ncnln = c.NCNLN, total = n + nclin + ncnln;
  // The work lengths grow with the kinds of constraint present, with one element to spare. For n =
  // 3, one linear and two nonlinear constraints, lenw is 61 + 29 + 57 = 147 and leniw is 15.
  int64_t lenw = 20 * n + 1;
  if (nclin + ncnln > 0) lenw += 2 * n * n + 11 * nclin;
  if (ncnln > 0) lenw += n * nclin + ncnln * (2 * n + 21);
  const int64_t leniw = 3 * n + nclin + 2 * ncnln + 1;
  Block w, r, cjac, iw, clamda, istate, cv, objgrd, wk1, wk2, wk3;
  bool ok = obtain(W, w, lenw);
  ok = obtain(W, r, static_cast<int64_t>(n) * n) && ok;
  ok = obtain(W, cjac, static_cast<int64_t>(n) * std::max(ncnln, 1)) && ok;
  ok = obtain(W, iw, leniw, 4) && ok;
  ok = obtain(W, clamda, total) && ok;
  ok = obtain(W, istate, total, 4) && ok;
  ok = obtain(W, cv, std::max(ncnln, 1)) && ok;
  ok = obtain(W, objgrd, n) && ok;
  ok = obtain(W, wk1, n) && ok;
  ok = obtain(W, wk2, n) && ok;
  ok = obtain(W, wk3, n) && ok;
  DPHEAD();
  c.CASBLK = c.NCASBK = 0;
  CSMEMR(W, c.NCASST, c.NMDVAR + 2, c.CASBLK, c.NCASBK);
  if (!ok || c.NCASBK < 1) {
    ERROR(16619, 2, 3);
  } else if (!CMNGLB.ERRFLG) {
    c.CNRWK1 = wk1.loc;
    c.CNRWK2 = wk2.loc;
    c.CNRWK3 = wk3.loc;
    int32* freq = frequencies(W);
    const real64 dummy_a = 0;
    const real64* A = nclin > 0 ? nlr::r8(W, c.ALOC) : &dummy_a;
    for (int32 s = 1; s <= S && !CMNGLB.ERRFLG; ++s) {
      c.CNRSMP = s;
      int32 cases = c.NCASST;
      if (freq) {
        if (s == 1) {
          std::fill_n(freq, c.NCASST, 1);
        } else {
          // A bootstrap sample is NCASST draws with replacement, kept as a count per case. With 4
          // cases, draws of 0, 2, 2 and 3 give counts 1, 0, 2, 1, and cases, the number of
          // different cases drawn, is 3.
          std::fill_n(freq, c.NCASST, 0);
          for (int32 draw = 0; draw < c.NCASST; ++draw) {
            const int32 dummy = draw + 1;
            // A deviate of 1.0 would name the case after the last one.
            const int32 j = std::min(static_cast<int32>(URAND(dummy) * c.NCASST), c.NCASST - 1);
            ++freq[j];
          }
          cases = 0;
          for (int32 j = 0; j < c.NCASST; ++j) cases += freq[j] > 0 ? 1 : 0;
        }
      }
      real64* x = solutions + static_cast<int64_t>(s - 1) * nrec;
      // Bootstrap samples start from the solution of the data sample, which stands in record 0 by
      // now, and not from the user's starting values.
      if (s > 1) std::copy(solutions, solutions + n, x);
      CNROPT(n);
      int32 inform = 0, iter = 0;
      real64 objf = 0;
      NPSOL(n, nclin, ncnln, std::max(1, nclin), std::max(1, ncnln), n, A,
            nlr::r8(W, c.BLLOC), nlr::r8(W, c.BULOC), CNRCON, CNROBJ, inform, iter,
            nlr::i4of8(W, istate.loc), nlr::r8(W, cv.loc), nlr::r8(W, cjac.loc),
            nlr::r8(W, clamda.loc), objf, nlr::r8(W, objgrd.loc), nlr::r8(W, r.loc), x,
            nlr::i4of8(W, iw.loc), iw.got, nlr::r8(W, w.loc), w.got, c.CNLLOC, c.LOSIDX,
            c.CNRSMP, W);
      // A bootstrap sample draws only some of the cases: only the data sample is compared.
      if (s == 1 && c.NPOSWT != c.NCASST) ERROR(16686, 1, 2);
      // Marks the sample as unfitted for CNRBTS, which would otherwise take the values left in x
      // for estimates.
      if (s > 1 && inform < 0) std::fill_n(x, n, CMNGLB.SYSMVL);
      if (s == 1) {
        CNRMSG(inform, iter);
        objective = objf;
      }
      // The tail of a record exists just when an output file is wanted: the objective, the number
      // of cases and the split values, as CNRDRV sized it.
      if (c.OUTHDL != 0) {
        x[n] = objf;
        x[n + 1] = cases;
        OBMOVE(CMNGLB.SPLVAL, x + n + 2, CMNGLB.NSPLIT);
      }
    }
  }
  release(W, wk3);
  release(W, wk2);
  release(W, wk1);
  release(W, objgrd);
  c.CNRWK1 = c.CNRWK2 = c.CNRWK3 = 0;
  release(W, cv);
  release(W, istate);
  release(W, clamda);
  release(W, iw);
  release(W, cjac);
  release(W, r);
  release(W, w);
  if (c.LOSIDX == 0 && !CMNGLB.ERRFLG) CNRASY(W, n, solutions);
  if (c.LOSIDX != 0 && c.NBOOT == 0 && !CMNGLB.ERRFLG) CNRLOS(W, n, solutions, objective);
  if (c.NBOOT > 0 && !CMNGLB.ERRFLG) CNRBTS(W, n, S, nrec, solutions, objective);
  // Freed after CNRASY, which makes its own pass over these cases.
  if (c.CASBLK != 0) FREMEM(c.CASBLK, 8, 8, c.NCASBK * (c.NMDVAR + 2), W);
  c.CASBLK = 0;
}

// One split group from store to statistics. Storing the group moves the active case, so that case
// and the case counter are set aside and put back at the end for the next group's reading.
void CNRGRP(void* W, int32 n, int32 S, int32 nrec, int32 caslen, real64* save, real64& objective,
            real64* b, real64* solutions) {
  NlrCtl& c = NLRCTL;
  NLRSTO(W, save);
  // At the end of the data nothing has been saved yet, so this return must come before the copy
  // below, and there is nothing to restore.
  if (CMNGLB.EODATA || CMNGLB.ERRFLG) return;
  const int32 obcase = CMNOBV.OBCASE;
  real64* cs = nlr::casev(W);
  // NLRSTO used save as its record buffer; from here on it keeps the case until the last line.
  OBMOVE(cs, save, caslen);
  std::fill_n(cs, CMNDIC.NVALS, CMNGLB.SYSMVL);
  INIVAL(W, n, b);
  OBMOVE(b, solutions, n);
  int32 due = 0;
  // All undefined parameters are named before the one error is raised, so the user sees the full
  // list in one run.
  for (int32 j = 0; j < n; ++j) {
    if (!undefined(b[j])) continue;
    const std::string text = nlr::param_name(W, CMNMDL.PARFST + j) + " is undefined.";
    DSPLCK(2, 1);
    DSPLST(2, 1, text.data(), static_cast<int32>(text.size()));
    due = 16630;
  }
  Block freq;
  c.CNRWK4 = 1;
  if (S > 1 && !obtain(W, freq, c.NCASST, 4)) due = 16678;
  if (freq.loc != 0) c.CNRWK4 = freq.loc;
  if (due) ERROR(due, 2, 3);
  if (!CMNGLB.ERRFLG) CNRSOL(W, n, S, nrec, solutions, objective);
  release(W, freq);
  c.CNRWK4 = 1;
  CMNOBV.OBCASE = obcase;
  OBMOVE(save, cs, caslen);
}

// The loop over split groups. When new variables or an output file are wanted, the solutions of
// each group are chained on the list at head for the caller, which frees them with NLRFRE.
void CNRDRV(void* W, int32 n, int32& head) {
  NlrCtl& c = NLRCTL;
  const int32 nrec = c.OUTHDL != 0 ? n + CMNGLB.NSPLIT + 2 : n;
  const int32 S = c.NBOOT + 1;
  const int32 caslen = CMNOBV.CASLEN;
  const bool keep = c.NNEWVR != 0 || c.OUTHDL != 0;
  Block b, solutions, save;
  bool ok = obtain(W, b, n);
  ok = obtain(W, solutions, static_cast<int64_t>(nrec) * S) && ok;
  ok = obtain(W, save, caslen) && ok;
  if (!ok) ERROR(16606, 2, 3);
  head = 0;
  int32 tail = 0;
  if (!CMNGLB.ERRFLG) {
    OBPINI(W);
    real64* bv = nlr::r8(W, b.loc);
    // A missing first value tells INIVAL that there are no earlier values to load into the
    // parameter slots.
    bv[0] = CMNGLB.SYSMVL;
    real64 objective = 0;
    while (!CMNGLB.ERRFLG) {
      CNRGRP(W, n, S, nrec, caslen, nlr::r8(W, save.loc), objective, bv, nlr::r8(W, solutions.loc));
      if (CMNGLB.EODATA || CMNGLB.ERRFLG) break;
      if (keep) {
        if (!NLRLNK(W, head, tail, solutions.loc)) {
          ERROR(16606, 2, 3);
          break;
        }
        // The list now owns the block. Forgetting it here keeps the release below from freeing
        // records that are still to be read, and the next group gets a new block.
        solutions = Block();
        if (!obtain(W, solutions, static_cast<int64_t>(nrec) * S)) {
          ERROR(16606, 2, 3);
          break;
        }
      }
    }
  }
  release(W, save);
  release(W, solutions);
  release(W, b);
  if (!CMNGLB.ERRFLG) OBPEND(W);
  WCLOS2();
}

// The sizes are worked out again from the counts, so n, NCLIN and NCNLN must still be those the
// blocks were obtained with. Clearing the locations makes a second call do nothing.
void release_bounds(void* W, int32 n) {
  NlrCtl& c = NLRCTL;
  const int32 total = n + c.NCLIN + c.NCNLN;
  if (c.ALOC != 0) FREMEM(c.ALOC, 8, 8, c.NCLIN * n, W);
  if (c.BLLOC != 0) FREMEM(c.BLLOC, 8, 8, total, W);
  if (c.BULOC != 0) FREMEM(c.BULOC, 8, 8, total, W);
  if (c.CNLLOC != 0) FREMEM(c.CNLLOC, 8, 4, c.NCNLN, W);
  c.ALOC = c.BLLOC = c.BULOC = c.CNLLOC = 0;
}

}  // namespace

// The command's entry: it reads the specification, fits the groups, and then writes the output
// file and the new variables from the kept records. A failed step skips the later ones, while the
// cleanup at the end is reached either way.
extern "C" KORA_EXPORT void CNLR(void* W) {
  NlrCtl& c = NLRCTL;
  // The control block is shared by both commands and outlives a call, so it is reset before
  // anything is read. CNRWK4 then gets the 1 that stands for no frequencies.
  c = NlrCtl();
  c.CNRWK4 = 1;
  int32 n = 1;
  CNRPRS(W, n);
  CMNGLB.SAVCNT = c.NNEWVR;
  OBINIT(W);
  int32 head = 0;
  if (!CMNGLB.NOEXEC && !CMNGLB.ERRFLG) {
    int32 got = 0, handle = 0;
    GETMEM(c.DERLOC, 8, n, 4, got, W);
    if (got < n) ERROR(16601, 2, 3);
    else NLRSET(W, n, handle, nlr::i4of8(W, c.DERLOC));
    CMNGLB.MORPAS = c.NNEWVR > 0 ? 1 : 0;
    if (!CMNGLB.ERRFLG) CNRDRV(W, n, head);
    if (!CMNGLB.ERRFLG && c.OUTHDL != 0) NLROUT(W, n, head, c.OUTHDL, c.LOSIDX, c.NBOOT + 1);
    if (!CMNGLB.ERRFLG && c.NNEWVR != 0) {
      Block bh;
      if (!obtain(W, bh, n)) {
        ERROR(16601, 2, 3);
      } else {
        c.CNRWK1 = bh.loc;
        DICRDC(W, handle);
        if (!CMNGLB.ERRFLG)
          NLRSAV(W, n, head, n, c.NBOOT + 1, nlr::r8(W, bh.loc), nlr::i4of8(W, c.DERLOC));
      }
      release(W, bh);
      c.CNRWK1 = 0;
    }
    if (c.DERLOC != 0) FREMEM(c.DERLOC, 8, 4, got, W);
    c.DERLOC = 0;
  }
  // The length must equal the nrec * S that CNRDRV obtained for each group. If no record was kept,
  // head is still 0.
  NLRFRE(W, (c.NBOOT + 1) * (c.OUTHDL != 0 ? n + CMNGLB.NSPLIT + 2 : n), head);
  STVEND(W);
  release_bounds(W, n);
  if (c.CASLOC != 0) FREMEM(c.CASLOC, 4, 4, c.NMDVAR + 2, W);
  c.CASLOC = 0;
}
