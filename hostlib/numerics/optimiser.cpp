// The optimiser NPSOL on NLopt's SLSQP: fixed variables are taken out, the free ones go to
// SLSQP with their bounds, scaled by the curvature of the objective, linear and nonlinear
// constraints become two vector constraints. With bounds alone damped Newton steps on that
// curvature lead. Derivatives a callback leaves unwritten (still NaN) are estimated by
// differences. A point where a callback finds no value is a failed step.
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
  NpCurFun curfun = nullptr;       // the caller's curvature, when it hands one
  void* work;
  Options opt;
  std::vector<real64> lo, hi;      // bounds of the variables, infinite as +-HUGE_VAL
  std::vector<real64> glo, ghi;    // bounds of the general constraints
  std::vector<int32> free;         // 0-based indices of the free variables
  std::vector<Side> ineq, eq;
  std::vector<real64> x;           // the full point being evaluated
  std::vector<real64> size;        // each variable's size: its start's, or 1 when that is 0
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
  std::vector<real64> sc;          // SLSQP sees y = x / sc for the free variables
  bool started = false;            // past the start: a point without a value is a failed step
  bool noValue = false;            // the last call found no value at its point
  real64 fmax = 0;                 // the largest objective value seen
  real64 bentF = HUGE_VAL;         // the lowest objective where it was found to bend down
};

void halt(Problem& p, int32 inform) {
  if (p.stop == 0) p.stop = inform;
  if (p.nl) nlopt_force_stop(p.nl);
}

void expand(Problem& p, const double* yf) {
  for (size_t k = 0; k < p.free.size(); ++k) p.x[p.free[k]] = p.sc[p.free[k]] * yf[k];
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
  if (m == -1 && p.started) {   // no value here: the caller shortens the step
    p.noValue = true;
    return false;
  }
  if (m < 0) {
    halt(p, m);
    return false;
  }
  if (std::isfinite(f)) p.fmax = std::max(p.fmax, std::fabs(f));
  return true;
}

bool callCon(Problem& p, int32 mode, real64* c, real64* cjac) {
  int32 m = mode;
  const int32 nstate = p.conFirst ? 1 : 0;
  p.conFirst = false;
  std::vector<int32> needc(p.ncnln, 1);
  p.confun(m, p.ncnln, p.n, p.nrowj, needc.data(), p.x.data(), c, cjac, nstate, p.work);
  if ((m == -1 || m == -4) && p.started) {   // a constraint without a value here
    p.noValue = true;
    return false;
  }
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
  // A point where the objective has no value (or overflows) is worse than any seen: the
  // line search backs off from it.
  const bool valued = evalObj(p, grad != nullptr) && std::isfinite(p.f);
  if (!valued) {
    if (p.stop) return 0;
    p.noValue = false;
    p.fHave = false;
    if (grad) std::fill(grad, grad + p.free.size(), 0.0);
    return (10 * p.fmax + 10) / p.scale;
  }
  if (grad)
    for (size_t k = 0; k < p.free.size(); ++k) grad[k] = p.sc[p.free[k]] * p.g[p.free[k]] / p.scale;
  return p.f / p.scale;
}

void nlConstraints(const std::vector<Side>& sides, double* result, unsigned nf, const double* xf,
                   double* grad, Problem& p) {
  std::fill(result, result + sides.size(), 0.0);
  if (grad) std::fill(grad, grad + sides.size() * nf, 0.0);
  if (p.stop) return;
  expand(p, xf);
  if (!evalCon(p, grad != nullptr)) {
    // No value here: every constraint is taken as far from met, so the step shortens.
    if (p.noValue && !p.stop) {
      p.noValue = false;
      p.cHave = false;
      std::fill(result, result + sides.size(), 1e6);
    }
    return;
  }
  for (size_t s = 0; s < sides.size(); ++s) {
    const Side& side = sides[s];
    result[s] = side.sign * (rowValue(p, side.row) - side.bound);
    if (grad)
      for (size_t k = 0; k < p.free.size(); ++k)
        grad[s * nf + k] = side.sign * rowGrad(p, side.row, p.free[k]) * p.sc[p.free[k]];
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
    // A variable's bound is judged against its own size, a constraint's against 1.
    const real64 size = i < p.n ? std::fabs(v) : 1.0;
    const real64 tlo = tol * (size + std::fabs(lo)), thi = tol * (size + std::fabs(hi));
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

// The curvature of the objective along each variable, from differences of its gradient:
// the full matrix over the free variables, symmetrised.
struct Curvature {
  Eigen::MatrixXd H;   // free by free
  bool ok = false;
  bool given = false;  // the caller's own, exact where differences are not
};

// Gradient at p.x + h e_j into gj; p.x and the cached values at p.x are kept.
// The evaluated point of a problem, kept while trial points are evaluated and put back after.
struct Evaluated {
  std::vector<real64> x, g, fx;
  real64 f;
  std::vector<bool> given;
  explicit Evaluated(const Problem& p) : x(p.x), g(p.g), fx(p.fx), f(p.f), given(p.given) {}
  void restore(Problem& p) const {
    p.x = x;
    p.g = g;
    p.fx = fx;
    p.f = f;
    p.given = given;
    p.fHave = p.gHave = true;
  }
};

bool gradientAt(Problem& p, int32 j, real64 h, std::vector<real64>& gj) {
  const Evaluated at(p);
  p.x[j] += h;
  const bool ok = evalObj(p, true) && std::isfinite(p.f);
  gj = p.g;
  if (p.noValue) p.noValue = false;
  at.restore(p);
  return ok;
}

// The caller's curvature at p.x over the free variables; false when it has none there.
bool givenCurvature(Problem& p, Curvature& c) {
  const Eigen::Index nf = static_cast<Eigen::Index>(p.free.size());
  std::vector<real64> H(static_cast<size_t>(p.n) * p.n, kNaN);
  int32 mode = 0;
  p.curfun(mode, p.n, p.x.data(), H.data(), p.n, p.work);
  if (mode < 0) return false;
  for (Eigen::Index a = 0; a < nf; ++a)
    for (Eigen::Index b = 0; b < nf; ++b)
      c.H(b, a) = H[static_cast<size_t>(p.free[a]) * p.n + p.free[b]];
  if (!c.H.allFinite()) return false;
  c.H = 0.5 * (c.H + c.H.transpose()).eval();
  c.ok = c.given = true;
  return true;
}

bool curvature(Problem& p, Curvature& c, bool central = false) {
  const Eigen::Index nf = static_cast<Eigen::Index>(p.free.size());
  c.H = Eigen::MatrixXd::Zero(nf, nf);
  c.ok = c.given = false;
  // A curvature the caller knows spares a pass over the gradient per free variable.
  if (p.curfun && givenCurvature(p, c)) return true;
  c.H = Eigen::MatrixXd::Zero(nf, nf);
  std::vector<real64> gj, gd;
  for (Eigen::Index a = 0; a < nf; ++a) {
    const int32 j = p.free[a];
    const real64 xj = p.x[j];
    // Forward differences, backward at an upper bound; central ones, where the bounds
    // leave room, when the forward ones are too rough to go on.
    // A variable that has shrunk to a hundredth of its size at the start takes the step of
    // that size: a step relative to a value near 0 is too short for the differences of the
    // gradient to resolve, and the steps would crawl towards 0 instead of passing it.
    const real64 ax = std::fabs(xj);
    real64 h = 1e-5 * (ax >= 1e-2 * p.size[j] ? ax : p.size[j]);
    const bool both = central && xj + h <= p.hi[j] && xj - h >= p.lo[j];
    if (xj + h > p.hi[j]) h = -h;
    if (!gradientAt(p, j, h, gj) || (both && !gradientAt(p, j, -h, gd))) {
      if (p.stop) return false;
      continue;   // no curvature along this variable: its scale stays
    }
    for (Eigen::Index b = 0; b < nf; ++b) {
      const int32 k = p.free[b];
      c.H(b, a) = both ? (gj[k] - gd[k]) / (2 * h) : (gj[k] - p.g[k]) / h;
    }
  }
  c.H = 0.5 * (c.H + c.H.transpose()).eval();
  c.ok = true;
  return true;
}

// Scales that make the curvature along each free variable one, where it is positive; the
// variable's own size elsewhere. The objective is divided by the size of its gradient in
// those scales when any variable has no curvature to go by.
void rescale(Problem& p, const Curvature& c) {
  bool all = true;
  for (size_t a = 0; a < p.free.size(); ++a) {
    const int32 j = p.free[a];
    const real64 d = c.ok ? c.H(a, a) : 0.0;
    if (d > 0 && std::isfinite(d)) {
      p.sc[j] = 1.0 / std::sqrt(d);
    } else {
      p.sc[j] = p.x[j] != 0 ? std::fabs(p.x[j]) : 1.0;
      all = false;
    }
  }
  p.scale = 1;
  if (!all) {
    real64 gmax = 0;
    for (int32 j : p.free) gmax = std::max(gmax, std::fabs(p.g[j] * p.sc[j]));
    if (std::isfinite(gmax)) p.scale = std::max(1.0, gmax / 10);
  }
}

// Whether the first-order conditions hold at p.x: the gradient, less its part along the
// active constraints (with multipliers of the right sign), is small in the scaled
// variables against the objective.
struct Stationarity {
  bool met = false, near = false, infeasible = false;
};

// The relative change of the estimates below which a polishing step ends.
constexpr real64 kSettled = 1e-10;

// A curvature whose smallest eigenvalue is below this part of its largest has a direction
// of none: within the rounding of its differences.
constexpr real64 kFlat = 1e-6;
// ... and one below minus this part a direction the objective bends down along.
constexpr real64 kBent = 1e3 * DBL_EPSILON;

real64 tolerance(const Problem& p) { return std::max(p.opt.opttol, 64 * DBL_EPSILON); }

// The largest change a step makes to an estimate, relative to the estimate.
real64 relativeMove(real64 change, real64 x) {
  return std::fabs(change) / std::max(std::fabs(x), DBL_MIN);
}

// The first-order conditions hold to `tol` when the decrease a Newton step still predicts is
// that small against the objective's own size (a sum of squares near 0 makes a test against
// 1 meaningless), or when that step moves no estimate beyond the digits an objective that
// carries `tol` of its own rounding can place a minimum to (about its square root).
bool holds(const Problem& p, real64 dec, real64 moved, real64 tol) {
  return dec <= tol * std::fabs(p.f) ||
         moved <= std::sqrt(DBL_EPSILON) * std::pow(tol / tolerance(p), 0.25);
}

Stationarity stationarity(Problem& p) {
  Stationarity s;
  const int32 total = p.n + p.nclin + p.ncnln;
  std::vector<int32> istate(total);
  std::vector<real64> lambda(total);
  int32 violated = 0;
  finish(p, istate.data(), lambda.data(), violated);
  s.infeasible = violated != 0;
  if (violated) return s;
  std::vector<real64> r = p.g;
  for (int32 i = 0; i < total; ++i) {
    if (istate[i] <= 0) continue;
    const real64 l = lambda[i];
    // At a lower bound the gradient may only point outward (up), at an upper one down.
    // A multiplier of the wrong sign says the objective falls off the constraint: its part
    // of the gradient stays in the residual.
    if ((istate[i] == 1 && l < 0) || (istate[i] == 2 && l > 0)) continue;
    for (int32 j = 0; j < p.n; ++j) r[j] -= l * (i < p.n ? (i == j ? 1.0 : 0.0) : rowGrad(p, i - p.n, j));
  }
  real64 dec = 0, moved = 0;
  for (int32 j : p.free) {
    dec += 0.5 * (r[j] * p.sc[j]) * (r[j] * p.sc[j]);
    moved = std::max(moved, relativeMove(r[j] * p.sc[j] * p.sc[j], p.x[j]));
  }
  s.met = holds(p, dec, moved, tolerance(p));
  s.near = holds(p, dec, moved, std::sqrt(tolerance(p)));
  return s;
}

// At a stationary point with a direction v of no curvature the objective may still fall
// further on (two terms of the model merged, say, where apart they fit better). Points along
// v out to the estimates' own size are tried; where the curvature there turns negative, steps
// along that direction follow. Lower: at a lower point (p.x there); else p.x is kept, and
// Bends when the objective bends down at the nearest points tried: no minimum is shown.
enum class Escape { None, Lower, Bends };

Escape escape(Problem& p, const std::vector<int32>& move, const Eigen::VectorXd& v) {
  const Evaluated at(p);
  const std::vector<real64>& x0 = at.x;
  const real64 f0 = at.f;
  const Eigen::Index m = v.size();
  real64 size = 0;
  for (Eigen::Index a = 0; a < m; ++a) size += x0[p.free[move[a]]] * x0[p.free[move[a]]];
  size = std::sqrt(size);
  if (!(size > 0)) return Escape::None;
  bool bends = false;
  auto restore = [&]() { at.restore(p); };
  // Lower by more than the objective's rounding.
  const real64 below = f0 - std::max(tolerance(p), 1e3 * p.opt.fprec) * std::fabs(f0);
  // The point base + t d (within the bounds), and whether the objective there is lower.
  auto lower = [&](const std::vector<real64>& base, const Eigen::VectorXd& d, real64 t) {
    p.x = base;
    for (Eigen::Index a = 0; a < m; ++a) {
      const int32 j = p.free[move[a]];
      p.x[j] = std::clamp(base[j] + t * d(a), p.lo[j], p.hi[j]);
    }
    const bool valued = evalObj(p, false) && std::isfinite(p.f);
    p.noValue = false;
    return valued && p.f < below;
  };
  constexpr real64 kNear = 0.01;
  for (const real64 alpha : {kNear, -kNear, 0.05, -0.05, 0.25, -0.25, 1.0, -1.0}) {
    if (lower(x0, v, alpha * size) && evalObj(p, true)) return Escape::Lower;
    if (p.stop) break;
    if (!std::isfinite(p.f) || !evalObj(p, true) || !std::isfinite(p.f)) {
      if (p.stop) break;
      p.noValue = false;
      continue;
    }
    Curvature c;
    if (!curvature(p, c)) break;
    Eigen::MatrixXd H(m, m);
    for (Eigen::Index a = 0; a < m; ++a)
      for (Eigen::Index b = 0; b < m; ++b) H(a, b) = c.H(move[a], move[b]);
    if (!H.allFinite()) continue;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(H);
    if (!(eig.eigenvalues()(0) < -kBent * std::fabs(eig.eigenvalues()(m - 1)))) continue;
    bends = bends || std::fabs(alpha) == kNear;
    const std::vector<real64> there = p.x;
    const Eigen::VectorXd w = eig.eigenvectors().col(0);
    for (int32 k = 0; k < 40; ++k) {
      const real64 t = size * std::ldexp(1.0, -k);
      if ((lower(there, w, t) || lower(there, w, -t)) && evalObj(p, true)) return Escape::Lower;
      if (p.stop) break;
    }
    if (p.stop) break;
  }
  restore();
  return bends && !p.stop ? Escape::Bends : Escape::None;
}

// Newton steps with bounds only, from differences of the gradient, damped as in
// Levenberg-Marquardt: the variables at a bound the gradient presses against stay there; a
// step that does not lower the objective (or reaches a point without a value) is refused and
// the damping grows. Ends when the predicted decrease of the undamped step is below the
// tolerance (met), when no step lowers the objective, or at the iteration limit.
bool refine(Problem& p, Stationarity& at) {
  at = Stationarity();
  real64 mu = 0;
  Curvature c;
  std::vector<int32> last;   // the variables the curvature was taken over
  bool reuse = false;        // the last step was a full Newton step: its curvature still holds
  bool reused = false;       // ... and this iteration's curvature is such a kept one
  bool central = false;      // the curvature from central differences
  real64 fell = -1;          // the decrease of the objective in the last step
  int32 slow = 0;            // steps in a row whose decrease fell by less than half
  int32 retakes = 0;         // polishings that went on with a fresh curvature
  int32 escapes = 0;         // stationary points without curvature left for lower ones
  for (;;) {
    if (p.iterations >= p.opt.majits) return true;
    std::vector<int32> move;   // positions in p.free
    for (size_t a = 0; a < p.free.size(); ++a) {
      const int32 j = p.free[a];
      // Relative to the variable's own size: a parameter of order 1E-9 is not at a bound
      // of 0 just because it lies within an absolute tolerance of it.
      const real64 tl = p.opt.linfeas * (std::fabs(p.lo[j]) + std::fabs(p.x[j]));
      const real64 th = p.opt.linfeas * (std::fabs(p.hi[j]) + std::fabs(p.x[j]));
      const bool atLo = p.x[j] <= p.lo[j] + tl && p.g[j] > 0;
      const bool atHi = p.x[j] >= p.hi[j] - th && p.g[j] < 0;
      if (!atLo && !atHi) move.push_back(static_cast<int32>(a));
    }
    if (move.empty()) {
      at.met = at.near = true;
      return true;
    }
    // Once after a full step the curvature is kept: enough to see convergence at the new
    // point without taking it again; a step that goes on takes it afresh.
    const bool kept = reuse && !reused && move == last;
    if (!kept && !curvature(p, c, central)) return false;
    reused = kept;
    last = move;
    reuse = false;
    const Eigen::Index m = static_cast<Eigen::Index>(move.size());
    Eigen::MatrixXd H(m, m);
    Eigen::VectorXd g(m), D(m);
    for (Eigen::Index a = 0; a < m; ++a) {
      g(a) = p.g[p.free[move[a]]];
      for (Eigen::Index b = 0; b < m; ++b) H(a, b) = c.H(move[a], move[b]);
    }
    const real64 big = std::max(H.diagonal().cwiseAbs().maxCoeff(), 1e-300);
    for (Eigen::Index a = 0; a < m; ++a) D(a) = std::max(std::fabs(H(a, a)), 1e-12 * big);
    if (!H.allFinite() || !g.allFinite()) return true;
    // A stationary point with a direction of (almost) no curvature is left for a lower
    // point along it where there is one; where the objective bends down nearby it is no
    // minimum, and at.met is taken back.
    auto leave = [&]() {
      if (escapes >= 3) return false;
      const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(H);
      const Eigen::VectorXd& ev = eig.eigenvalues();
      if (ev(0) > kFlat * ev(m - 1)) return false;
      const Escape e = escape(p, move, eig.eigenvectors().col(0));
      if (e == Escape::Bends) {
        at.met = at.near = false;
        p.bentF = std::min(p.bentF, p.f);
      }
      if (e != Escape::Lower) return false;
      ++escapes;
      ++p.iterations;
      at = Stationarity();
      mu = 0;
      reuse = false;
      return true;
    };
    // The undamped step tells whether x is already a minimum.
    real64 dec0 = HUGE_VAL, moved0 = HUGE_VAL;
    {
      Eigen::LLT<Eigen::MatrixXd> llt(H);
      if (llt.info() == Eigen::Success) {
        const Eigen::VectorXd d = -llt.solve(g);
        const real64 dec = -g.dot(d);
        real64 movedBy = 0;
        for (Eigen::Index a = 0; a < m; ++a)
          movedBy = std::max(movedBy, relativeMove(d(a), p.x[p.free[move[a]]]));
        if (!std::isfinite(movedBy)) movedBy = HUGE_VAL;
        dec0 = dec;
        moved0 = movedBy;
        at.near = holds(p, dec, movedBy, std::sqrt(tolerance(p)));
        if (holds(p, dec, movedBy, tolerance(p))) {
          at.met = true;
          if (leave()) continue;
          if (p.stop) return false;
          if (!at.met) return true;   // the objective bends down nearby
          // Chord steps on this curvature polish the digits the test above no longer
          // resolves (an objective near 0, say): kept while each lowers the objective and
          // they shrink, until the estimates settle.
          Eigen::VectorXd step = d;
          real64 last = HUGE_VAL;
          bool crawls = false;   // the chord steps shrink too slowly for this curvature
          for (int32 k = 0; k < 8; ++k) {
            const std::vector<real64> x0 = p.x;
            const real64 f0 = p.f;
            real64 moved = 0;
            for (Eigen::Index a = 0; a < m; ++a) {
              const int32 j = p.free[move[a]];
              p.x[j] = std::clamp(x0[j] + step(a), p.lo[j], p.hi[j]);
              const real64 size = std::max(std::fabs(x0[j]), 1e-300);
              moved = std::max(moved, std::fabs(p.x[j] - x0[j]) / size);
            }
            // On the caller's curvature a step from the gradient holds digits the objective
            // no longer resolves: one within its rounding is taken.
            const real64 slack = c.given ? p.opt.fprec * std::fabs(f0) : 0.0;
            const bool valued = evalObj(p, false) && std::isfinite(p.f);
            const bool better = valued && p.f <= f0 + slack && evalObj(p, true);
            if (p.stop) return false;
            p.noValue = false;
            if (!better) {
              p.x = x0;
              crawls = false;
              break;
            }
            crawls = moved > kSettled && moved > 0.5 * last;
            if (moved <= kSettled || crawls) break;
            last = moved;
            for (Eigen::Index a = 0; a < m; ++a) g(a) = p.g[p.free[move[a]]];
            if (!g.allFinite()) break;
            step = -llt.solve(g);
            // A decrease below the objective's own precision is nothing to go after.
            if (!c.given && -g.dot(step) <= p.opt.fprec * std::fabs(p.f)) break;
          }
          // A curvature taken afresh at the polished point goes on from there.
          if (crawls && retakes < 5) {
            ++retakes;
            at.met = false;
            continue;
          }
          evalObj(p, true);
          return true;
        }
      }
    }
    ++p.iterations;
    const std::vector<real64> x0 = p.x;
    const real64 f0 = p.f;
    bool moved = false;
    for (int32 k = 0; k < 60 && !moved; ++k) {
      Eigen::MatrixXd Hd = H;
      Hd.diagonal() += mu * D;
      Eigen::LLT<Eigen::MatrixXd> llt(Hd);
      Eigen::VectorXd d;
      if (llt.info() == Eigen::Success) d = -llt.solve(g);
      if (d.size() == 0 || !d.allFinite() || g.dot(d) >= 0) {
        mu = mu == 0 ? 1e-6 : mu * 10;
        if (mu > 1e30) break;
        continue;
      }
      for (Eigen::Index a = 0; a < m; ++a) {
        const int32 j = p.free[move[a]];
        p.x[j] = std::clamp(x0[j] + d(a), p.lo[j], p.hi[j]);
      }
      // As in SLSQP's steps: a variable past the largest step means no minimum.
      for (int32 j : p.free)
        if (!(std::fabs(p.x[j]) < p.opt.bigstep)) {
          halt(p, 5);
          return false;
        }
      const bool valued = evalObj(p, false) && std::isfinite(p.f);
      if (p.stop) return false;
      p.noValue = false;
      if (valued && p.f < f0) {
        moved = true;
        reuse = mu == 0;
        mu = mu < 1e-9 ? 0 : mu / 10;
      } else {
        mu = mu == 0 ? 1e-6 : mu * 10;
        if (mu > 1e30) break;
      }
    }
    if (!moved) {
      p.x = x0;
      evalObj(p, true);
      // Nothing lowers the objective: a minimum to the precision the objective carries when
      // the decrease still predicted is within its rounding. Else once more with the finer
      // curvature of central differences.
      at.met = dec0 <= 1e3 * p.opt.fprec * std::fabs(p.f) || moved0 <= std::sqrt(DBL_EPSILON);
      if (at.met) {
        if (leave()) {
          central = false;
          continue;
        }
        if (p.stop) return false;
        if (!at.met) return true;   // the objective bends down nearby
      }
      if (at.met || central) return true;
      central = true;
      mu = 0;
      continue;
    }
    // Steps that each lower the objective by little less than the one before crawl: the
    // curvature is too rough for these parameters (nearly dependent ones, say), and
    // central differences take it from here on. Crawling on those too, the steps hand
    // over to SLSQP.
    const real64 now = f0 - p.f;
    slow = fell > 0 && now >= 0.5 * fell && now <= fell ? slow + 1 : 0;
    fell = now;
    if (slow >= 3 && !central) {
      central = true;
      slow = 0;
    }
    if (slow >= 5) {
      evalObj(p, true);
      return true;
    }
    if (!evalObj(p, true)) return false;
  }
}

// One run of SLSQP from p.x in the current scales.
nlopt_result slsqp(Problem& p) {
  const unsigned nf = static_cast<unsigned>(p.free.size());
  p.nl = nlopt_create(NLOPT_LD_SLSQP, nf);
  std::vector<real64> lf(nf), uf(nf), yf(nf);
  for (unsigned k = 0; k < nf; ++k) {
    const int32 j = p.free[k];
    lf[k] = p.lo[j] / p.sc[j]; uf[k] = p.hi[j] / p.sc[j]; yf[k] = p.x[j] / p.sc[j];
    yf[k] = std::clamp(yf[k], lf[k], uf[k]);
  }
  nlopt_set_lower_bounds(p.nl, lf.data());
  nlopt_set_upper_bounds(p.nl, uf.data());
  nlopt_set_min_objective(p.nl, nlObjective, &p);
  auto tolerances = [&](const std::vector<Side>& sides) {
    std::vector<real64> tol(sides.size());
    for (size_t s = 0; s < sides.size(); ++s)
      tol[s] = (sides[s].row < p.nclin ? p.opt.linfeas : p.opt.nlnfeas) *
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
  const std::vector<real64> x0 = p.x;
  real64 fmin = 0;
  p.lastGradX = p.x;
  const nlopt_result result = nlopt_optimize(p.nl, yf.data(), &fmin);
  const char* why = nlopt_get_errmsg(p.nl);
  const bool inconsistent =
      why && std::string_view(why).find("nconsistent") != std::string_view::npos;
  nlopt_destroy(p.nl);
  p.nl = nullptr;
  expand(p, yf.data());
  if (result == NLOPT_FAILURE && inconsistent && p.stop == 0) p.stop = p.ncnln > 0 ? 3 : 2;
  // SLSQP hands back its best point; should that have no value, the start stands.
  if (p.stop == 0) {
    const bool valued = evalObj(p, false) && std::isfinite(p.f);
    p.noValue = false;
    if (!valued && p.stop == 0) {
      p.x = x0;
      evalObj(p, true);
    }
  }
  return result;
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
  NPSOLH(N, NCLIN, NCNLN, NROWA, NROWJ, NROWR, A, BL, BU, CONFUN, OBJFUN, INFORM, ITER, ISTATE,
         C, CJAC, CLAMDA, OBJF, OBJGRD, R, X, IW, LENIW, W, LENW, HOST1, HOST2, HOST3, nullptr,
         work);
}

void NPSOLH(const int32& N, const int32& NCLIN, const int32& NCNLN, const int32& NROWA,
            const int32& NROWJ, const int32& NROWR, const real64* A, const real64* BL,
            const real64* BU, NpConFun CONFUN, NpObjFun OBJFUN, int32& INFORM, int32& ITER,
            int32* ISTATE, real64* C, real64* CJAC, real64* CLAMDA, real64& OBJF,
            real64* OBJGRD, real64* R, real64* X, int32* IW, const int32& LENIW, real64* W,
            const int32& LENW, const int32& HOST1, const int32& HOST2, const int32& HOST3,
            NpCurFun CURFUN, void* work) {
  (void)IW; (void)W; (void)HOST1; (void)HOST2; (void)HOST3;
  ITER = 0;
  INFORM = checkArguments(N, NCLIN, NCNLN, NROWA, NROWJ, NROWR, LENIW, LENW, BL, BU, X);
  if (INFORM != 0) return;
  // R is not produced: SLSQP keeps its quasi-Newton matrix to itself.
  for (int32 j = 0; j < N; ++j)
    for (int32 i = 0; i < N; ++i) R[i + static_cast<size_t>(j) * NROWR] = 0.0;

  Problem p{};
  p.n = N; p.nclin = NCLIN; p.ncnln = NCNLN; p.nrowa = NROWA; p.nrowj = NROWJ;
  p.A = A; p.confun = CONFUN; p.objfun = OBJFUN; p.curfun = CURFUN; p.work = work;
  p.opt = readOptions(N, NCLIN, NCNLN);
  auto lower = [&](real64 v) { return v <= -p.opt.bigbnd ? -HUGE_VAL : v; };
  auto upper = [&](real64 v) { return v >= p.opt.bigbnd ? HUGE_VAL : v; };
  p.lo.resize(N); p.hi.resize(N); p.x.resize(N);
  for (int32 j = 0; j < N; ++j) {
    p.lo[j] = lower(BL[j]);
    p.hi[j] = upper(BU[j]);
    p.x[j] = std::clamp(X[j], p.lo[j], p.hi[j]);   // the start is moved inside its bounds
    p.size.push_back(p.x[j] != 0 ? std::fabs(p.x[j]) : 1.0);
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
  p.sc.assign(N, 1.0);
  bool ok = evalCon(p, true) && evalObj(p, true);
  if (ok && !std::isfinite(p.f)) { p.stop = 6; ok = false; }
  if (ok && p.opt.verify >= 0 && !gradientAgrees(p) && p.stop == 0) p.stop = 7;
  ok = ok && p.stop == 0;
  p.started = true;

  nlopt_result result = NLOPT_SUCCESS;
  Stationarity at;
  // Rounds of SLSQP from the best point so far, each with scales from the curvature there,
  // then a Newton refinement: until the first-order conditions hold, the objective stops
  // falling, or the iteration limit or a callback ends the run.
  // With bounds alone the damped Newton steps lead, SLSQP taking over where they stall.
  if (ok && NCLIN + NCNLN == 0 && !p.free.empty()) refine(p, at);
  // A search from the start in the curvature's scales, each round taking them afresh, or in
  // the variables' own units.
  auto search = [&](bool units) {
    for (int32 round = 0; ok && !at.met && round < 6 && p.stop == 0 && !p.free.empty() &&
                          p.iterations < p.opt.majits; ++round) {
      const real64 before = p.f;
      Curvature h;
      if (units) {
        p.sc.assign(N, 1.0);
        p.scale = 1;
      } else {
        if (!curvature(p, h)) break;
        rescale(p, h);
      }
      result = slsqp(p);
      if (p.stop != 0) break;
      if (!evalCon(p, true) || !evalObj(p, true)) break;
      if (NCLIN + NCNLN == 0) {
        if (!refine(p, at)) break;
      } else {
        if (!curvature(p, h)) break;
        rescale(p, h);
        at = stationarity(p);
      }
      if (at.met) break;
      if (!(p.f < before - 1e-15 * std::fabs(before))) break;   // no progress in a whole round
    }
  };
  const std::vector<real64> from = p.x;
  const int32 fromIterations = p.iterations;
  search(false);
  // The curvature's scales can lead into a valley the search cannot leave (two terms of the
  // model cancelling, say) where the same search in the variables' own units goes past it:
  // with bounds alone a search that ends short is taken again so, from the same point and
  // with the same limit, and the better end kept.
  if (ok && !at.met && (p.stop == 0 || p.stop == 4) && NCLIN + NCNLN == 0 && !p.free.empty()) {
    const std::vector<real64> first = p.x, firstSc = p.sc;
    const real64 firstF = p.f, firstScale = p.scale;
    const int32 firstStop = p.stop, firstIterations = p.iterations;
    const nlopt_result firstResult = result;
    const Stationarity firstAt = at;
    p.stop = 0;
    p.x = from;
    p.iterations = fromIterations;
    if (evalObj(p, true)) search(true);
    // A stop asked for by a callback stands; a second search that runs off to no minimum
    // or ends higher gives way to the first.
    const bool kept = p.stop < 0 || (p.stop != 5 && (at.met || p.f < firstF));
    if (!kept) {
      p.x = first;
      p.sc = firstSc;
      p.scale = firstScale;
      p.stop = firstStop;
      p.iterations = firstIterations;
      result = firstResult;
      at = firstAt;
      evalObj(p, true);
    }
  }
  if (ok && p.free.empty()) at = stationarity(p);
  ITER = p.iterations;

  // Values at the point handed back; a callback that stops the run here still counts.
  const int32 stopped = p.stop;
  p.stop = 0;
  p.started = false;
  if (stopped >= 0 && stopped != 5)
    if (evalCon(p, true)) evalObj(p, true);
  if (p.stop < 0) INFORM = p.stop;
  else if (stopped != 0) INFORM = stopped;
  else if (result == NLOPT_INVALID_ARGS || result == NLOPT_OUT_OF_MEMORY) INFORM = 9;
  else if (p.iterations >= p.opt.majits && !at.met) INFORM = 4;
  // No lower than a point where the objective bends down nearby: no minimum is near.
  else INFORM = at.met ? 0 : at.near && (p.bentF == HUGE_VAL ||
                                          p.f < p.bentF - 1e3 * p.opt.fprec * std::fabs(p.bentF)) ? 1 : 6;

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
    if (INFORM == 0) INFORM = 6;   // no gradient at the point: nothing shows it optimal
    return;
  }
  int32 violated = 0;
  finish(p, ISTATE, CLAMDA, violated);
  // A point that breaks a constraint is never a solution, nor the outcome of an iteration
  // limit when the linear constraints admit no point the search could reach.
  if (INFORM == 4 && violated == 1) INFORM = 2;
  if ((INFORM == 0 || INFORM == 1 || INFORM == 6) && violated) INFORM = violated == 2 ? 3 : 2;
  if (INFORM == 6 && result == NLOPT_FAILURE && stopped == 0 && at.infeasible)
    INFORM = NCNLN > 0 ? 3 : 2;
}
