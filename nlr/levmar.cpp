// NLR's estimation of one split group: the case store, the starting values, and the
// Levenberg-Marquardt iteration in the form of MINPACK's lmstr, one evaluation pass over the
// stored cases standing for a function evaluation; the history, the stop report, and the
// covariance matrix from the final triangular factor.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "nlr/nlrctl.h"

using nlr::undefined;

namespace {

inline real64& el(real64* a, int32 ld, int32 i, int32 j) {   // 0-based, column-major
  return a[static_cast<int64_t>(j) * ld + i];
}

real64 enorm(int32 n, const real64* x) {
  const int32 one = 1;
  return YNRM2(n, x, one);
}

void NLRHIS(void* W, int32 iter, int32 sub, real64 norm, int32 n, const real64* x) {
  const int32 g = std::max(1, (CMNGLB.PAGWID - 23) / 12);   // a narrow page still takes one
  const int32 lines = (n + g - 1) / g;
  char line[256];
  int32 pos = 0;
  int32 spacing = 1;
  if ((iter == 1 && sub == 0) || CMNGLB.LINLFT < lines) {
    if (CMNGLB.LINLFT < lines) LINECT(0);
    for (int32 first = 0; first < n; first += g) {
      PSBSET(line, pos);
      if (first == 0) PSBH(line, pos, " Iteration  Residual SS", 23);
      else PSBX(line, pos, 23);
      for (int32 k = first; k < std::min(n, first + g); ++k) {
        PSBX(line, pos, 4);
        const std::string name = nlr::param_name(W, CMNMDL.PARFST + k);
        PSBHR(line, pos, name.data(), 8);
      }
      PSBPRT(line, pos, CMNGLB.LSTUNT, first == 0 ? 2 : 1);
    }
    LINECT(lines + 2);
    spacing = 2;
  }
  PSBSET(line, pos);
  PSBIR(line, pos, iter, 6);
  if (sub != 0) {
    PSBH(line, pos, ".", 1);
    PSBI(line, pos, sub);
  }
  PSBT(line, pos, 13);
  // A pass with no usable case has no sum of squares: the column stays empty.
  if (undefined(norm)) PSBX(line, pos, 11);
  else PSBRR(line, pos, norm * norm, 11, 11, 1e-7);
  for (int32 k = 0; k < n; ++k) {
    if (k > 0 && k % g == 0) {
      PSBPRT(line, pos, CMNGLB.LSTUNT, spacing);
      spacing = 1;
      PSBSET(line, pos);
      PSBT(line, pos, 24);
    }
    PSBX(line, pos, 2);
    PSBRR(line, pos, x[k], 10, 10, 1e-6);
  }
  PSBPRT(line, pos, CMNGLB.LSTUNT, spacing);
  LINECT(lines);
}

void put(char* line, int32& pos, const char* text) {
  PSBH(line, pos, text, static_cast<int32>(std::char_traits<char>::length(text)));
}

void NLRSTP(int32 info, int32 nfev, int32 njev) {
  char line[256];
  int32 pos = 0;
  if (CMNGLB.LINLFT < 4) LINECT(0);
  PSBSET(line, pos);
  put(line, pos, "Run stopped after ");
  PSBI(line, pos, nfev);
  put(line, pos, " model evaluations and ");
  PSBI(line, pos, njev);
  put(line, pos, " derivative evaluations.");
  PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
  if (info <= 0) {
    LINECT(2);
    ERROR(info == -4 ? 16694 : 16621 - info, 2, 3);
    return;
  }
  struct Text { const char* first; const char* second; int32 crit; };
  // Lines of each stop code; crit is the CRITERIA element whose value ends the line.
  static const std::vector<std::vector<Text>> kTables = {
      {{"Iterations have been stopped because the relative reduction between successive", "", 0},
       {"residual sums of squares is at most SSCON = ", "", 2}},
      {{"Iterations have been stopped because the relative difference between", "", 0},
       {"successive parameter estimates is at most PCON = ", "", 3}},
      {{"Iterations have been stopped because the relative reduction between successive", "", 0},
       {"residual sums of squares is at most SSCON = ", " and the relative difference", 2},
       {"between successive parameter estimates is at most PCON = ", "", 3}},
      {{"Iterations have been stopped because the magnitude of the largest correlation", "", 0},
       {"between the residuals and any derivative column is at most RCON = ", "", 4}},
      {{"The iterations limit has been reached.", "", 0}},
      {{"SSCON is too small.  No further reduction in the residual sum of squares is", "", 0},
       {"possible.", "", 0}},
      {{"PCON is too small.  No further improvement in the parameter estimates is", "", 0},
       {"possible.", "", 0}},
      {{"RCON is too small.  The residuals are uncorrelated with all the derivatives to", "", 0},
       {"machine precision.", "", 0}},
  };
  const auto& table = kTables[static_cast<size_t>(std::min(info, 8) - 1)];
  for (const Text& t : table) {
    PSBSET(line, pos);
    put(line, pos, t.first);
    if (t.crit) nlr::real(line, pos, NLRCTL.CRITVL[t.crit - 1], 9, 8, 0.0001);
    put(line, pos, t.second);
    PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
  }
  LINECT(static_cast<int32>(table.size()) + 2);
  // The estimates of a run cut short by its limit are not a solution: the user is told.
  if (info == 5) ERROR(16696, 2, 2);
}

// Below the diagonal (R'R)^-1, on it the square roots of its diagonal. A zero on the
// factor's diagonal leaves no inverse: every element is then marked not available.
void NLRCOV(int32 n, real64* A, const int32* ipvt, real64* w) {
  real64 det[2];
  int32 info = 0;
  if (nlr::independent(n, A)) YTRDG(A, n, n, det, 11, info);
  else info = -1;
  if (info != 0) {
    for (int32 j = 0; j < n; ++j)
      for (int32 i = j; i < n; ++i) el(A, n, i, j) = CMNGLB.SYSMVL;
    ERROR(16693, 2, 2);
    return;
  }
  for (int32 j = 0; j < n; ++j) {
    const int32 l = ipvt[j] - 1;
    w[j] = std::sqrt(DOTP(0.0, &el(A, n, l, l), n, n - l, &el(A, n, l, l), n));
    for (int32 k = 0; k < j; ++k) {
      const int32 l2 = ipvt[k] - 1;
      const int32 q = std::max(l, l2);
      el(A, n, j, k) = DOTP(0.0, &el(A, n, l, q), n, n - q, &el(A, n, l2, q), n);
    }
  }
  for (int32 j = 0; j < n; ++j) el(A, n, j, j) = w[j];
}

// The statistics of the dependent variable that an evaluation pass leaves in NLRCTL: those of
// the accepted point are kept while trial points are tried.
struct Stats {
  int32 nposwt = 0, nused = 0;
  real64 wgtsum = 0, ymean = 0, ycss = 0;
  static Stats now() {
    const NlrCtl& c = NLRCTL;
    return {c.NPOSWT, c.NUSED, c.WGTSUM, c.YMEAN, c.YCSS};
  }
  void restore() const {
    NlrCtl& c = NLRCTL;
    c.NPOSWT = nposwt;
    c.NUSED = nused;
    c.WGTSUM = wgtsum;
    c.YMEAN = ymean;
    c.YCSS = ycss;
  }
};

struct Arrays {
  int32* ipvt;
  real64 *diag, *qtf, *wa1, *wa2, *wa3, *wa4, *wa5;
};

// Returns the stop code (1 to 8, 0 refused, negative the status of a pass).
int32 NLRLM(void* W, int32 m, int32 n, real64* x, real64& fnorm, real64* R, int32 ld,
            real64 ftol, real64 xtol, real64 gtol, int32 maxfev, real64 factor,
            const Arrays& a, int32& nfev, int32& njev, bool& fresh) {
  const real64 epsmch = CMNMCH.EPSMCH;
  int32 info = 0, iflag = 0;
  nfev = njev = 0;
  fresh = false;
  if (n <= 0 || m < n || ld < n || ftol < 0 || xtol < 0 || gtol < 0 || maxfev <= 0 || factor <= 0)
    return 0;
  real64 par = 0, delta = 0, xnorm = 0, gnorm = 0;
  int32 iter = 1;
  real64* diag = a.diag;
  Stats at;
  for (;;) {
    // The outer iteration: derivatives and the factor at x.
    NLREVL(W, njev, n, a.wa1, ld, R, x, a.qtf, a.wa5, a.wa2, a.wa3, fnorm, 1, iflag);
    NLRHIS(W, iter, 0, iflag == -2 ? CMNGLB.SYSMVL : fnorm, n, x);
    ++njev;
    ++nfev;
    fresh = true;
    at = Stats::now();
    if (iflag < 0 || CMNGLB.ERRFLG) break;
    // A trial step whose sum of squares overflows is simply refused below; at the starting
    // values there is nothing to go back to.
    if (!std::isfinite(fnorm)) {
      iflag = -4;
      break;
    }
    bool singular = false;
    for (int32 j = 0; j < n; ++j) {
      a.ipvt[j] = j + 1;
      a.wa2[j] = enorm(j + 1, &el(R, ld, 0, j));
      if (el(R, ld, j, j) == 0) singular = true;
    }
    if (singular) {
      const flag pivot = 1;
      QRFAC(n, n, R, ld, pivot, a.ipvt, n, a.wa1, a.wa2, a.wa3);
      for (int32 j = 0; j < n; ++j) {
        if (el(R, ld, j, j) != 0) {
          real64 sum = 0;
          for (int32 i = j; i < n; ++i) sum += el(R, ld, i, j) * a.qtf[i];
          const real64 temp = -sum / el(R, ld, j, j);
          for (int32 i = j; i < n; ++i) a.qtf[i] += el(R, ld, i, j) * temp;
        }
        el(R, ld, j, j) = a.wa1[j];
      }
    }
    if (iter == 1) {
      for (int32 j = 0; j < n; ++j) {
        diag[j] = a.wa2[j] == 0 ? 1.0 : a.wa2[j];
        a.wa3[j] = diag[j] * x[j];
      }
      xnorm = enorm(n, a.wa3);
      delta = factor * xnorm;
      if (delta == 0) delta = factor;
    }
    gnorm = 0;
    if (fnorm != 0) {
      for (int32 j = 0; j < n; ++j) {
        const int32 l = a.ipvt[j] - 1;
        if (a.wa2[l] == 0) continue;
        real64 sum = 0;
        for (int32 i = 0; i <= j; ++i) sum += el(R, ld, i, j) * (a.qtf[i] / fnorm);
        gnorm = std::max(gnorm, std::fabs(sum / a.wa2[l]));
      }
    }
    if (gnorm <= gtol) info = 4;
    if (info != 0) break;
    for (int32 j = 0; j < n; ++j) diag[j] = std::max(diag[j], a.wa2[j]);
    int32 sub = 1;
    real64 ratio = 0;
    do {
      // The inner iteration: a trial step from x.
      LMPAR(n, R, ld, a.ipvt, diag, a.qtf, delta, par, a.wa1, a.wa2, a.wa3, a.wa4);
      for (int32 j = 0; j < n; ++j) {
        a.wa1[j] = -a.wa1[j];
        a.wa2[j] = x[j] + a.wa1[j];
        a.wa3[j] = diag[j] * a.wa1[j];
      }
      const real64 pnorm = enorm(n, a.wa3);
      if (iter == 1) delta = std::min(delta, pnorm);
      real64 fnorm1 = 0;
      NLREVL(W, njev, n, a.wa1, ld, R, a.wa2, a.qtf, a.wa5, a.wa4, a.wa3, fnorm1, 0, iflag);
      if (CMNGLB.ERRFLG) break;
      // A trial point where the model has no value for a case it fits at x (or none at all,
      // or a sum of squares that overflows) is a failed step: the bound shrinks and x stays.
      const bool valueless = iflag == -2 || NLRCTL.NUSED < at.nused || !std::isfinite(fnorm1);
      NLRHIS(W, iter, sub, valueless ? CMNGLB.SYSMVL : fnorm1, n, a.wa2);
      ++nfev;
      ++sub;
      if (valueless) {
        iflag = 0;
        fnorm1 = HUGE_VAL;
      }
      if (iflag < 0) break;
      real64 actred = -1.0;
      if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int32 j = 0; j < n; ++j) {
        a.wa3[j] = 0;
        const real64 temp = a.wa1[a.ipvt[j] - 1];
        for (int32 i = 0; i <= j; ++i) a.wa3[i] += el(R, ld, i, j) * temp;
      }
      const real64 temp1 = enorm(n, a.wa3) / fnorm;
      const real64 temp2 = std::sqrt(par) * pnorm / fnorm;
      const real64 prered = temp1 * temp1 + 2.0 * temp2 * temp2;
      const real64 dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = prered != 0 ? actred / prered : 0;
      if (ratio <= 0.25) {
        real64 temp = actred >= 0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * std::min(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0 || ratio >= 0.75) {
        delta = 2.0 * pnorm;
        par *= 0.5;
      }
      if (ratio >= 1e-4) {
        for (int32 j = 0; j < n; ++j) {
          x[j] = a.wa2[j];
          a.wa2[j] = diag[j] * x[j];
        }
        xnorm = enorm(n, a.wa2);
        fnorm = fnorm1;
        ++iter;
        fresh = false;   // x moved after the last pass with derivatives
        at = Stats::now();
      }
      if (std::fabs(actred) <= ftol && prered <= ftol && 0.5 * ratio <= 1.0) info = 1;
      if (delta <= xtol * xnorm) info = info == 1 ? 3 : 2;
      if (info != 0) break;
      if (nfev >= maxfev) info = 5;
      if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5 * ratio <= 1.0) info = 6;
      if (delta <= epsmch * xnorm) info = 7;
      if (gnorm <= epsmch) info = 8;
      if (info != 0) break;
    } while (ratio < 1e-4);
    if (iflag < 0 || info != 0 || CMNGLB.ERRFLG) break;
  }
  if (iflag < 0) info = iflag;
  else at.restore();   // the statistics belong to x, not to a trial point
  if (NLRCTL.NUSED != NLRCTL.NCASST) ERROR(16686, 1, 2);
  return info;
}

// Estimation of the stored group from the starting values in rec.
void NLREST(void* W, int32 n, real64* rec, real64& norm, real64* A) {
  NlrCtl& c = NLRCTL;
  std::fill_n(A, static_cast<int64_t>(n) * n, 0.0);
  norm = 0;
  int32 ipvt = 0, got = 0;
  int32 locs[7] = {0, 0, 0, 0, 0, 0, 0};
  int32 gots[7] = {0, 0, 0, 0, 0, 0, 0};
  GETMEM(ipvt, 8, n, 4, got, W);
  int32 fewest = ipvt != 0 ? got : 0;
  for (int32 k = 0; k < 7; ++k) {
    GETMEM(locs[k], 8, n, 8, gots[k], W);
    fewest = std::min(fewest, locs[k] != 0 ? gots[k] : 0);
  }
  DPHEAD();
  c.CASBLK = 0;
  c.NCASBK = 0;
  CSMEMR(W, c.NCASST, c.NMDVAR + 2, c.CASBLK, c.NCASBK);
  if (fewest < n || c.NCASBK < 1) {
    ERROR(16619, 2, 3);
  } else if (!CMNGLB.ERRFLG) {
    Arrays a{nlr::i4of8(W, ipvt), nlr::r8(W, locs[0]), nlr::r8(W, locs[1]), nlr::r8(W, locs[2]),
             nlr::r8(W, locs[3]), nlr::r8(W, locs[4]), nlr::r8(W, locs[5]), nlr::r8(W, locs[6])};
    int32 nfev = 0, njev = 0;
    bool fresh = false;
    const int32 maxfev = static_cast<int32>(std::min(c.CRITVL[0], 2.0e9));
    const int32 info = NLRLM(W, c.NCASST, n, rec, norm, A, n, c.CRITVL[1], c.CRITVL[2],
                             c.CRITVL[3], maxfev, 100.0, a, nfev, njev, fresh);
    NLRSTP(info, nfev, njev);
    if (!CMNGLB.ERRFLG) {
      // The covariance and the summary belong to the estimates: when the last accepted
      // step came after the last pass with derivatives, one more pass at the estimates.
      if (!fresh) {
        int32 status = 0;
        real64 again = 0;
        NLREVL(W, 1, n, a.wa1, n, A, rec, a.qtf, a.wa5, a.wa2, a.wa3, again, 1, status);
        for (int32 j = 0; j < n; ++j) a.ipvt[j] = j + 1;
        if (status == 0) norm = again;
      }
      if (!CMNGLB.ERRFLG) NLRCOV(n, A, a.ipvt, a.diag);
    }
  }
  if (c.CASBLK != 0) FREMEM(c.CASBLK, 8, 8, c.NCASBK * (c.NMDVAR + 2), W);
  c.CASBLK = 0;
  for (int32 k = 6; k >= 0; --k)
    if (locs[k] != 0) FREMEM(locs[k], 8, 8, gots[k], W);
  if (ipvt != 0) FREMEM(ipvt, 8, 4, got, W);
}

}  // namespace

void NLRGRP(void* W, const int32& n, const int32& caslen, real64* save, real64& norm, real64* b,
            real64* rec, real64* A) {
  NlrCtl& c = NLRCTL;
  NLRSTO(W, save);
  if (!CMNGLB.EODATA && !CMNGLB.ERRFLG && c.NCASST < n) ERROR(16649, 2, 3);
  if (CMNGLB.EODATA || CMNGLB.ERRFLG) return;
  const int32 obcase = CMNOBV.OBCASE;
  real64* cs = nlr::casev(W);
  OBMOVE(cs, save, caslen);
  std::fill_n(cs, CMNDIC.NVALS, CMNGLB.SYSMVL);   // the initial values see no case data
  INIVAL(W, n, b);
  OBMOVE(b, rec, n);
  bool undefined_start = false;
  for (int32 k = 0; k < n; ++k) {
    if (!undefined(rec[k])) continue;
    undefined_start = true;
    const std::string text = nlr::param_name(W, CMNMDL.PARFST + k) + " is undefined.";
    DSPLCK(2, 1);
    DSPLST(2, 1, text.data(), static_cast<int32>(text.size()));
  }
  if (undefined_start) ERROR(16630, 2, 3);
  if (!CMNGLB.ERRFLG) NLREST(W, n, rec, norm, A);
  CMNOBV.OBCASE = obcase;
  OBMOVE(save, cs, caslen);
}
