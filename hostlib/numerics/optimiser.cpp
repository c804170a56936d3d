// The optimiser NPSOL on NLopt's SLSQP: fixed variables are taken out, the free ones go to
// SLSQP with their bounds, linear and nonlinear constraints become two vector constraints.
// Derivatives a callback leaves unwritten (still NaN) are estimated by differences.
#include "host/ctl/optimiser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>
#include <Eigen/Dense>
#include <nlopt.h>

#include "host/koracom.h"

namespace {

constexpr real64 kNaN = std::numeric_limits<real64>::quiet_NaN();
constexpr int32 kKeep = -11111;

// Options read from CMNSOL, defaults where a slot keeps -11111.
struct Options {
  real64 bigbnd = 1e10;      // bounds at or beyond are infinite
  real64 bigstep = 1e10;     // a variable past this means the problem is unbounded
  real64 linfeas = 0;        // feasibility tolerances of bounds and linear constraints
  real64 nlnfeas = 0;        //   and of nonlinear constraints
  real64 fprec = 0;          // function precision
  real64 fdint = 0;          // forward difference interval
  real64 cdint = 0;          // central difference interval
  real64 opttol = 0;         // optimality tolerance
  int32 majits = 0;          // major iteration limit
  int32 verify = 0;          // below 0: no gradient check
};

real64 realopt(real64 v, real64 def) { return (v == kKeep || !(v > 0.0)) ? def : v; }

Options readOptions(int32 n, int32 nclin, int32 ncnln) {
  Options o;
  const CmnSol& s = CMNSOL;
  o.bigbnd = realopt(s.SOLR1[0], 1e10);
  o.bigstep = realopt(s.SOLR1[1], std::max(o.bigbnd, 1e10));
  o.linfeas = realopt(s.SOLR1[5], std::sqrt(DBL_EPSILON));
  o.nlnfeas = realopt(s.SOLR2[1], std::sqrt(DBL_EPSILON));
  o.fprec = realopt(s.SOLR2[3], std::pow(DBL_EPSILON, 0.9));
  o.cdint = realopt(s.SOLR2[0], std::cbrt(o.fprec));
  o.fdint = realopt(s.SOLR2[5], std::sqrt(o.fprec));
  // The objective converges to about as many figures as it carries: the estimates then
  // settle well inside the digits their callers print.
  o.opttol = realopt(s.SOLR2[6], 1e-15);
  const int32 its = s.SOLI2[1];
  o.majits = (its == kKeep || its < 0) ? std::max(50, 3 * (n + nclin) + 10 * ncnln) : its;
  const int32 ver = s.SOLI2[9];
  o.verify = ver == kKeep ? 0 : ver;
  return o;
}

// One general constraint as SLSQP sees it: sign * (value(row) - bound) <= 0, or = 0.
struct Side {
  int32 row;      // 0-based: < nclin linear, else nonlinear row - nclin
  real64 bound;
  real64 sign;
};

struct Problem {
  int32 n, nclin, ncnln, nrowa, nrowj;
  const real64* A;
  NpConFun confun;
  NpObjFun objfun;
  void* work;
  Options opt;
  std::vector<real64> lo, hi;      // bounds of the variables, infinite as +-HUGE_VAL
  std::vector<real64> glo, ghi;    // bounds of the general constraints
  std::vector<int32> free;         // 0-based indices of the free variables
  std::vector<Side> ineq, eq;
  std::vector<real64> x;           // the full point being evaluated
  nlopt_opt nl = nullptr;
  int32 stop = 0;                  // INFORM forced from inside (negative MODE, 4 to 7)
  bool objFirst = true, conFirst = true;
  int32 iterations = 0;
  real64 scale = 1;                // SLSQP sees the objective divided by this
  std::vector<real64> lastGradX;   // point of the latest gradient request
  // The latest objective and constraint evaluations, kept so a point is evaluated once.
  std::vector<real64> fx, cx;
  real64 f = 0;
  std::vector<real64> g;
  std::vector<bool> given;         // gradient elements the callback wrote itself
  bool fHave = false, gHave = false;
  std::vector<real64> c, cjac;     // NCNLN values, NROWJ by N by columns
  bool cHave = false, jHave = false;
};

void halt(Problem& p, int32 inform) {
  if (p.stop == 0) p.stop = inform;
  if (p.nl) nlopt_force_stop(p.nl);
}

void expand(Problem& p, const double* xf) {
  for (size_t k = 0; k < p.free.size(); ++k) p.x[p.free[k]] = xf[k];
}

bool same(const std::vector<real64>& a, const std::vector<real64>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// One call of OBJFUN at p.x; false when it stopped the run.
bool callObj(Problem& p, int32 mode, real64& f, real64* grad) {
  int32 m = mode;
  const int32 nstate = p.objFirst ? 1 : 0;
  p.objFirst = false;
  f = kNaN;
  p.objfun(m, p.n, p.x.data(), f, grad, nstate, p.work);
  if (m < 0) {
    halt(p, m);
    return false;
  }
  return true;
}

bool callCon(Problem& p, int32 mode, real64* c, real64* cjac) {
  int32 m = mode;
  const int32 nstate = p.conFirst ? 1 : 0;
  p.conFirst = false;
  std::vector<int32> needc(p.ncnln, 1);
  p.confun(m, p.ncnln, p.n, p.nrowj, needc.data(), p.x.data(), c, cjac, nstate, p.work);
  if (m < 0) {
    halt(p, m);
    return false;
  }
  return true;
}

// Offsets of the two points of the difference in variable j: central when both sides lie
// inside the bounds, else one-sided into the feasible side (one offset is then 0).
void steps(const Problem& p, int32 j, real64& up, real64& down) {
  const real64 xj = p.x[j];
  const real64 hc = p.opt.cdint * (1.0 + std::fabs(xj));
  const real64 hf = p.opt.fdint * (1.0 + std::fabs(xj));
  if ((xj + hc <= p.hi[j] && xj - hc >= p.lo[j]) || p.lo[j] == p.hi[j]) {
    up = hc; down = -hc;
  } else if (xj + hf <= p.hi[j]) {
    up = hf; down = 0;
  } else {
    up = 0; down = -hf;
  }
}

// Objective value and full gradient at p.x, estimating unwritten elements.
bool evalObj(Problem& p, bool wantGrad) {
  if (p.fHave && same(p.fx, p.x) && (!wantGrad || p.gHave)) return true;
  p.g.assign(p.n, kNaN);
  real64 f;
  if (!callObj(p, wantGrad ? 2 : 0, f, p.g.data())) return false;
  p.fx = p.x; p.f = f; p.fHave = true; p.gHave = false;
  p.given.assign(p.n, false);
  bool whole = true;
  for (int32 j = 0; j < p.n; ++j) whole &= p.given[j] = !std::isnan(p.g[j]);
  // A callback that gives the gradient unasked spares a second call at the same point.
  if (!wantGrad) {
    p.gHave = whole;
    return true;
  }
  const std::vector<real64> base = p.x;
  std::vector<real64> scratch(p.n);
  for (int32 j = 0; j < p.n; ++j) {
    if (p.given[j]) continue;
    real64 up, down, fu = f, fd = f;
    steps(p, j, up, down);
    if (up != 0) {
      p.x[j] = base[j] + up;
      if (!callObj(p, 0, fu, scratch.data())) { p.x = base; return false; }
    }
    if (down != 0) {
      p.x[j] = base[j] + down;
      if (!callObj(p, 0, fd, scratch.data())) { p.x = base; return false; }
    }
    p.x[j] = base[j];
    p.g[j] = (fu - fd) / (up - down);
  }
  p.gHave = true;
  return true;
}

bool evalCon(Problem& p, bool wantJac) {
  if (p.ncnln == 0) return true;
  if (p.cHave && same(p.cx, p.x) && (!wantJac || p.jHave)) return true;
  p.c.assign(p.ncnln, 0.0);
  p.cjac.assign(static_cast<size_t>(p.nrowj) * p.n, kNaN);
  if (!callCon(p, wantJac ? 2 : 0, p.c.data(), p.cjac.data())) return false;
  p.cx = p.x; p.cHave = true; p.jHave = false;
  if (!wantJac) return true;
  const std::vector<real64> base = p.x;
  std::vector<real64> cu(p.ncnln), cd(p.ncnln), scratch(p.cjac.size());
  for (int32 j = 0; j < p.n; ++j) {
    bool missing = false;
    for (int32 i = 0; i < p.ncnln; ++i) missing |= std::isnan(p.cjac[i + j * p.nrowj]);
    if (!missing) continue;
    real64 up, down;
    steps(p, j, up, down);
    cu = p.c; cd = p.c;
    if (up != 0) {
      p.x[j] = base[j] + up;
      if (!callCon(p, 0, cu.data(), scratch.data())) { p.x = base; return false; }
    }
    if (down != 0) {
      p.x[j] = base[j] + down;
      if (!callCon(p, 0, cd.data(), scratch.data())) { p.x = base; return false; }
    }
    p.x[j] = base[j];
    for (int32 i = 0; i < p.ncnln; ++i) {
      real64& e = p.cjac[i + j * p.nrowj];
      if (std::isnan(e)) e = (cu[i] - cd[i]) / (up - down);
    }
  }
  p.jHave = true;
  return true;
}

real64 rowValue(const Problem& p, int32 row) {
  if (row < p.nclin) {
    real64 v = 0;
    for (int32 j = 0; j < p.n; ++j) v += p.A[row + j * p.nrowa] * p.x[j];
    return v;
  }
  return p.c[row - p.nclin];
}

real64 rowGrad(const Problem& p, int32 row, int32 j) {
  if (row < p.nclin) return p.A[row + j * p.nrowa];
  return p.cjac[(row - p.nclin) + j * p.nrowj];
}

double nlObjective(unsigned, const double* xf, double* grad, void* data) {
  Problem& p = *static_cast<Problem*>(data);
  if (p.stop) return 0;
  expand(p, xf);
  for (int32 j = 0; j < p.n; ++j)
    if (!(std::fabs(p.x[j]) < p.opt.bigstep)) { halt(p, 5); return 0; }
  // A gradient asked for at a new point closes one major iteration.
  if (grad && !same(p.lastGradX, p.x)) {
    p.lastGradX = p.x;
    if (p.iterations >= p.opt.majits) { halt(p, 4); return 0; }
    ++p.iterations;
  }
  if (!evalObj(p, grad != nullptr)) return 0;
  if (!std::isfinite(p.f)) { halt(p, 6); return 0; }
  if (grad)
    for (size_t k = 0; k < p.free.size(); ++k) grad[k] = p.g[p.free[k]] / p.scale;
  return p.f / p.scale;
}

void nlConstraints(const std::vector<Side>& sides, double* result, unsigned nf, const double* xf,
                   double* grad, Problem& p) {
  std::fill(result, result + sides.size(), 0.0);
  if (grad) std::fill(grad, grad + sides.size() * nf, 0.0);
  if (p.stop) return;
  expand(p, xf);
  if (!evalCon(p, grad != nullptr)) return;
  for (size_t s = 0; s < sides.size(); ++s) {
    const Side& side = sides[s];
    result[s] = side.sign * (rowValue(p, side.row) - side.bound);
    if (grad)
      for (size_t k = 0; k < p.free.size(); ++k)
        grad[s * nf + k] = side.sign * rowGrad(p, side.row, p.free[k]);
  }
}

void nlIneq(unsigned, double* result, unsigned nf, const double* xf, double* grad, void* data) {
  Problem& p = *static_cast<Problem*>(data);
  nlConstraints(p.ineq, result, nf, xf, grad, p);
}

void nlEq(unsigned, double* result, unsigned nf, const double* xf, double* grad, void* data) {
  Problem& p = *static_cast<Problem*>(data);
  nlConstraints(p.eq, result, nf, xf, grad, p);
}

// The gradient check of the starting point: the directional derivative along a fixed
// mixed direction over the elements the callback gave, against a central difference.
bool gradientAgrees(Problem& p) {
  const std::vector<real64> base = p.x, g = p.g;
  const real64 f0 = p.f;
  std::vector<real64> dir(p.n, 0.0);
  real64 slope = 0, scale = 0;
  for (int32 j = 0; j < p.n; ++j) {
    if (!p.given[j] || p.lo[j] == p.hi[j]) continue;
    dir[j] = (j % 2 ? -1.0 : 1.0) * (1.0 + 0.1 * j) * (1.0 + std::fabs(base[j]));
    slope += g[j] * dir[j];
    scale += std::fabs(g[j] * dir[j]);
  }
  if (scale == 0) return true;
  const real64 h = p.opt.cdint;
  real64 fu = kNaN, fd = kNaN;
  std::vector<real64> scratch(p.n);
  for (int32 j = 0; j < p.n; ++j) p.x[j] = base[j] + h * dir[j];
  bool ok = callObj(p, 0, fu, scratch.data());
  for (int32 j = 0; ok && j < p.n; ++j) p.x[j] = base[j] - h * dir[j];
  ok = ok && callObj(p, 0, fd, scratch.data());
  p.x = base;
  if (!ok) return true;                      // the stop is reported through p.stop
  if (!std::isfinite(fu) || !std::isfinite(fd)) return true;   // nothing to judge by
  const real64 diff = (fu - fd) / (2 * h);
  const real64 noise = 10 * p.opt.fprec * (1 + std::fabs(f0)) / h;
  return std::fabs(diff - slope) <= 1e-4 * (scale + std::fabs(diff)) + noise;
}

// ISTATE and the multipliers at the final point. Returns the stationarity residual relative
// to the objective; `violated` is 1 for a bound or linear constraint, 2 for a nonlinear one.
real64 finish(Problem& p, int32* ISTATE, real64* CLAMDA, int32& violated) {
  const int32 total = p.n + p.nclin + p.ncnln;
  violated = 0;
  std::vector<int32> active;
  for (int32 i = 0; i < total; ++i) {
    real64 v, lo, hi, tol;
    if (i < p.n) {
      v = p.x[i]; lo = p.lo[i]; hi = p.hi[i]; tol = p.opt.linfeas;
    } else {
      v = rowValue(p, i - p.n); lo = p.glo[i - p.n]; hi = p.ghi[i - p.n];
      tol = i - p.n < p.nclin ? p.opt.linfeas : p.opt.nlnfeas;
    }
    const real64 tlo = tol * (1 + std::fabs(lo)), thi = tol * (1 + std::fabs(hi));
    int32 s = 0;
    if (v < lo - tlo) s = -2;
    else if (v > hi + thi) s = -1;
    else if (lo == hi) s = 3;
    else if (v <= lo + tlo) s = 1;
    else if (v >= hi - thi) s = 2;
    ISTATE[i] = s;
    CLAMDA[i] = 0;
    if (s < 0) violated = std::max(violated, i < p.n + p.nclin ? 1 : 2);
    if (s > 0) active.push_back(i);
  }
  Eigen::VectorXd g(p.n);
  for (int32 j = 0; j < p.n; ++j) g(j) = p.g[j];
  if (active.empty()) return g.norm() / (1 + std::fabs(p.f));
  Eigen::MatrixXd M(p.n, static_cast<Eigen::Index>(active.size()));
  for (size_t a = 0; a < active.size(); ++a)
    for (int32 j = 0; j < p.n; ++j)
      M(j, a) = active[a] < p.n ? (active[a] == j ? 1.0 : 0.0) : rowGrad(p, active[a] - p.n, j);
  const Eigen::VectorXd lambda = M.colPivHouseholderQr().solve(g);
  for (size_t a = 0; a < active.size(); ++a) CLAMDA[active[a]] = lambda(a);
  return (g - M * lambda).norm() / (1 + std::fabs(p.f));
}

int32 checkArguments(int32 n, int32 nclin, int32 ncnln, int32 nrowa, int32 nrowj, int32 nrowr,
                     int32 leniw, int32 lenw, const real64* BL, const real64* BU,
                     const real64* X) {
  if (n <= 0 || nclin < 0 || ncnln < 0) return 9;
  if (nrowa < std::max(1, nclin) || nrowj < std::max(1, ncnln) || nrowr < n) return 9;
  if (leniw < 3 * n || lenw < 20 * n) return 9;
  for (int32 i = 0; i < n + nclin + ncnln; ++i)
    if (std::isnan(BL[i]) || std::isnan(BU[i]) || BL[i] > BU[i]) return 9;
  for (int32 j = 0; j < n; ++j)
    if (!std::isfinite(X[j])) return 9;
  return 0;
}

}  // namespace

void NPSOL(const int32& N, const int32& NCLIN, const int32& NCNLN, const int32& NROWA,
           const int32& NROWJ, const int32& NROWR, const real64* A, const real64* BL,
           const real64* BU, NpConFun CONFUN, NpObjFun OBJFUN, int32& INFORM, int32& ITER,
           int32* ISTATE, real64* C, real64* CJAC, real64* CLAMDA, real64& OBJF, real64* OBJGRD,
           real64* R, real64* X, int32* IW, const int32& LENIW, real64* W, const int32& LENW,
           const int32& HOST1, const int32& HOST2, const int32& HOST3, void* work) {
  (void)IW; (void)W; (void)HOST1; (void)HOST2; (void)HOST3;
  ITER = 0;
  INFORM = checkArguments(N, NCLIN, NCNLN, NROWA, NROWJ, NROWR, LENIW, LENW, BL, BU, X);
  if (INFORM != 0) return;
  // R is not produced: SLSQP keeps its quasi-Newton matrix to itself.
  for (int32 j = 0; j < N; ++j)
    for (int32 i = 0; i < N; ++i) R[i + static_cast<size_t>(j) * NROWR] = 0.0;

  Problem p{};
  p.n = N; p.nclin = NCLIN; p.ncnln = NCNLN; p.nrowa = NROWA; p.nrowj = NROWJ;
  p.A = A; p.confun = CONFUN; p.objfun = OBJFUN; p.work = work;
  p.opt = readOptions(N, NCLIN, NCNLN);
  auto lower = [&](real64 v) { return v <= -p.opt.bigbnd ? -HUGE_VAL : v; };
  auto upper = [&](real64 v) { return v >= p.opt.bigbnd ? HUGE_VAL : v; };
  p.lo.resize(N); p.hi.resize(N); p.x.resize(N);
  for (int32 j = 0; j < N; ++j) {
    p.lo[j] = lower(BL[j]);
    p.hi[j] = upper(BU[j]);
    p.x[j] = std::clamp(X[j], p.lo[j], p.hi[j]);   // the start is moved inside its bounds
    if (p.lo[j] < p.hi[j]) p.free.push_back(j);
  }
  const int32 general = NCLIN + NCNLN;
  p.glo.resize(general); p.ghi.resize(general);
  for (int32 r = 0; r < general; ++r) {
    p.glo[r] = lower(BL[N + r]);
    p.ghi[r] = upper(BU[N + r]);
    if (p.glo[r] == p.ghi[r]) { p.eq.push_back({r, p.glo[r], 1.0}); continue; }
    if (p.glo[r] > -HUGE_VAL) p.ineq.push_back({r, p.glo[r], -1.0});
    if (p.ghi[r] < HUGE_VAL) p.ineq.push_back({r, p.ghi[r], 1.0});
  }

  // The first calls, NSTATE = 1 and derivatives wanted, are made here before SLSQP starts.
  bool ok = evalCon(p, true) && evalObj(p, true);
  if (ok && !std::isfinite(p.f)) { p.stop = 6; ok = false; }
  if (ok && p.opt.verify >= 0 && !gradientAgrees(p) && p.stop == 0) p.stop = 7;
  ok = ok && p.stop == 0;
  p.lastGradX = p.x;
  // SLSQP starts from a unit Hessian: an objective of the order of its starting gradient
  // would send the first steps far past the minimum, so it sees the objective scaled to a
  // starting gradient of order one. The minimiser is the same.
  if (ok) {
    real64 gmax = 0;
    for (int32 j : p.free) gmax = std::max(gmax, std::fabs(p.g[j]));
    if (std::isfinite(gmax)) p.scale = std::max(1.0, gmax / 10);
  }

  nlopt_result result = NLOPT_SUCCESS;
  if (ok && !p.free.empty()) {
    const unsigned nf = static_cast<unsigned>(p.free.size());
    p.nl = nlopt_create(NLOPT_LD_SLSQP, nf);
    std::vector<real64> lf(nf), uf(nf), xf(nf);
    for (unsigned k = 0; k < nf; ++k) {
      lf[k] = p.lo[p.free[k]]; uf[k] = p.hi[p.free[k]]; xf[k] = p.x[p.free[k]];
    }
    nlopt_set_lower_bounds(p.nl, lf.data());
    nlopt_set_upper_bounds(p.nl, uf.data());
    nlopt_set_min_objective(p.nl, nlObjective, &p);
    auto tolerances = [&](const std::vector<Side>& sides) {
      std::vector<real64> tol(sides.size());
      for (size_t s = 0; s < sides.size(); ++s)
        tol[s] = (sides[s].row < NCLIN ? p.opt.linfeas : p.opt.nlnfeas) *
                 (1 + std::fabs(sides[s].bound));
      return tol;
    };
    if (!p.ineq.empty()) {
      const std::vector<real64> tol = tolerances(p.ineq);
      nlopt_add_inequality_mconstraint(p.nl, static_cast<unsigned>(p.ineq.size()), nlIneq, &p,
                                       tol.data());
    }
    if (!p.eq.empty()) {
      const std::vector<real64> tol = tolerances(p.eq);
      nlopt_add_equality_mconstraint(p.nl, static_cast<unsigned>(p.eq.size()), nlEq, &p,
                                     tol.data());
    }
    nlopt_set_ftol_rel(p.nl, p.opt.opttol);
    nlopt_set_xtol_rel(p.nl, p.opt.opttol);
    real64 fmin = 0;
    result = nlopt_optimize(p.nl, xf.data(), &fmin);
    const char* why = nlopt_get_errmsg(p.nl);
    const bool inconsistent =
        why && std::string_view(why).find("nconsistent") != std::string_view::npos;
    nlopt_destroy(p.nl);
    p.nl = nullptr;
    expand(p, xf.data());
    if (result == NLOPT_FAILURE && inconsistent && p.stop == 0) p.stop = NCNLN > 0 ? 3 : 2;
  }
  ITER = p.iterations;

  // Values at the point handed back; a callback that stops the run here still counts.
  const int32 stopped = p.stop;
  p.stop = 0;
  if (stopped >= 0 && stopped != 5)
    if (evalCon(p, true)) evalObj(p, true);
  if (p.stop < 0) INFORM = p.stop;
  else if (stopped != 0) INFORM = stopped;
  else if (result == NLOPT_INVALID_ARGS || result == NLOPT_OUT_OF_MEMORY) INFORM = 9;
  else if (result == NLOPT_MAXEVAL_REACHED || result == NLOPT_MAXTIME_REACHED) INFORM = 4;
  else INFORM = 0;

  for (int32 j = 0; j < N; ++j) X[j] = p.x[j];
  const int32 total = N + general;
  const bool atX = p.fHave && same(p.fx, p.x);
  if (atX) {
    OBJF = p.f;
    for (int32 j = 0; j < N; ++j) OBJGRD[j] = p.gHave ? p.g[j] : 0.0;
  }
  if (NCNLN > 0 && p.cHave && same(p.cx, p.x)) {
    for (int32 i = 0; i < NCNLN; ++i) C[i] = p.c[i];
    if (p.jHave)
      for (int32 j = 0; j < N; ++j)
        for (int32 i = 0; i < NCNLN; ++i) CJAC[i + j * NROWJ] = p.cjac[i + j * NROWJ];
  }
  if (!(atX && p.gHave && (NCNLN == 0 || (p.jHave && same(p.cx, p.x))))) {
    for (int32 i = 0; i < total; ++i) { ISTATE[i] = 0; CLAMDA[i] = 0; }
    return;
  }
  int32 violated = 0;
  const real64 residual = finish(p, ISTATE, CLAMDA, violated);
  // A point that breaks a linear constraint or a bound is never handed back as the outcome
  // of an iteration limit: the linear constraints admit no point the search could reach.
  if (INFORM == 4 && violated == 1) INFORM = 2;
  if (INFORM == 0 || INFORM == 1 || INFORM == 6) {
    if (violated) INFORM = violated == 2 ? 3 : 2;
    else if (INFORM == 0 && (result == NLOPT_ROUNDOFF_LIMITED || result == NLOPT_FAILURE))
      INFORM = residual <= std::sqrt(p.opt.opttol) ? 1 : 6;
  }
}
