// The optimiser on small problems whose solutions are known in closed form: bounds, a linear
// and a nonlinear constraint, an equality, derivatives by differences, stops by MODE, the
// iteration limit, infeasible, unbounded and malformed problems.
#include <cmath>
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

// A problem is described by lambdas; the callbacks reach it through the work-area pointer.
struct Spec {
  int32 n = 2;
  std::function<real64(const real64*)> f;
  std::function<void(const real64*, real64*)> grad;   // empty: left to differences
  std::vector<std::function<real64(const real64*)>> con;
  std::vector<real64> A;                               // nclin by n, by columns
  int32 nclin = 0;
  std::vector<real64> bl, bu, x0;
  int stopAtCall = 0;                                  // objective call that sets MODE
  int32 stopMode = 0;
  real64 noValueAbove = HUGE_VAL;                      // MODE -1 where x[0] lies above it
  int refused = 0;
  // Traces of the calls.
  int objCalls = 0, conCalls = 0;
  int32 firstMode = 0, firstNstate = -1, laterNstate = 0;
};

void objfun(int32& MODE, const int32& N, real64* X, real64& OBJF, real64* OBJGRD,
            const int32& NSTATE, void* W) {
  Spec& s = *static_cast<Spec*>(W);
  if (s.objCalls++ == 0) { s.firstMode = MODE; s.firstNstate = NSTATE; }
  else s.laterNstate |= NSTATE;
  OBJF = s.f(X);
  if (MODE > 0 && s.grad) s.grad(X, OBJGRD);
  if (s.stopAtCall && s.objCalls >= s.stopAtCall) MODE = s.stopMode;
  if (s.objCalls > 1 && X[0] > s.noValueAbove) {
    MODE = -1;
    ++s.refused;
  }
}

void confun(int32& MODE, const int32& NCNLN, const int32& N, const int32& NROWJ, int32* NEEDC,
            real64* X, real64* C, real64* CJAC, const int32& NSTATE, void* W) {
  Spec& s = *static_cast<Spec*>(W);
  ++s.conCalls;
  for (int32 i = 0; i < NCNLN; ++i) C[i] = s.con[i](X);
}

// Like the procedures' own constraint callback when there are none: it always refuses.
void refusingConfun(int32& MODE, const int32&, const int32&, const int32&, int32*, real64*,
                    real64*, real64*, const int32&, void* W) {
  ++static_cast<Spec*>(W)->conCalls;
  MODE = -1;
}

void keepDefaults() {
  for (auto& v : CMNSOL.SOLR1) v = -11111.0;
  for (auto& v : CMNSOL.SOLR2) v = -11111.0;
  for (auto& v : CMNSOL.SOLI1) v = -11111;
  for (auto& v : CMNSOL.SOLI2) v = -11111;
}

struct Result {
  int32 inform = 99, iter = -1;
  std::vector<real64> x, clamda, objgrd;
  std::vector<int32> istate;
  real64 objf = 0;
};

Result solve(Spec& s, NpConFun con = confun) {
  const int32 n = s.n, nclin = s.nclin, ncnln = static_cast<int32>(s.con.size());
  const int32 total = n + nclin + ncnln;
  const int32 nrowa = std::max(1, nclin), nrowj = std::max(1, ncnln), nrowr = n;
  std::vector<real64> A = s.A;
  A.resize(nrowa * n);
  std::vector<real64> c(nrowj), cjac(nrowj * n), r(n * n);
  const int32 leniw = 3 * n + nclin + 2 * ncnln + 1;
  const int32 lenw = 2 * n * n + n * nclin + 2 * n * ncnln + 20 * n + 11 * nclin + 21 * ncnln + 1;
  std::vector<int32> iw(leniw);
  std::vector<real64> w(lenw);
  Result res;
  res.x = s.x0;
  res.clamda.assign(total, 0);
  res.istate.assign(total, 0);
  res.objgrd.assign(n, 0);
  const int32 zero = 0;
  NPSOL(n, nclin, ncnln, nrowa, nrowj, nrowr, A.data(), s.bl.data(), s.bu.data(), con, objfun,
        res.inform, res.iter, res.istate.data(), c.data(), cjac.data(), res.clamda.data(),
        res.objf, res.objgrd.data(), r.data(), res.x.data(), iw.data(), leniw, w.data(), lenw,
        zero, zero, zero, &s);
  return res;
}

const real64 kInf = 1e20;   // beyond the default infinite bound

Spec rosenbrock() {
  Spec s;
  s.f = [](const real64* x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); };
  s.grad = [](const real64* x, real64* g) {
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
  };
  s.bl = {-kInf, -kInf};
  s.bu = {kInf, kInf};
  s.x0 = {-1.2, 1.0};
  return s;
}

TEST(OptimiserTest, UnconstrainedMinimumWithTheCallbacksGradient) {
  keepDefaults();
  Spec s = rosenbrock();
  Result r = solve(s);
  EXPECT_EQ(r.inform, 0);
  EXPECT_NEAR(r.x[0], 1.0, 1e-6);
  EXPECT_NEAR(r.x[1], 1.0, 1e-6);
  EXPECT_NEAR(r.objf, 0.0, 1e-10);
  EXPECT_GT(r.iter, 5);
  EXPECT_LT(r.iter, 200);
  // The first call is flagged and asks for the gradient; later calls are not first.
  EXPECT_EQ(s.firstNstate, 1);
  EXPECT_GT(s.firstMode, 0);
  EXPECT_EQ(s.laterNstate, 0);
}

TEST(OptimiserTest, BoundsActiveWithSignedMultipliers) {
  // (x - 3)^2 + (y + 1)^2 on 0 <= x <= 2, y >= 0: the minimum is the corner (2, 0), the
  // gradient there (-2, 2) is carried by the upper bound of x and the lower bound of y.
  keepDefaults();
  Spec s;
  s.f = [](const real64* x) { return std::pow(x[0] - 3, 2) + std::pow(x[1] + 1, 2); };
  s.grad = [](const real64* x, real64* g) { g[0] = 2 * (x[0] - 3); g[1] = 2 * (x[1] + 1); };
  s.bl = {0, 0};
  s.bu = {2, kInf};
  s.x0 = {0.5, 3};
  Result r = solve(s);
  EXPECT_EQ(r.inform, 0);
  EXPECT_NEAR(r.x[0], 2.0, 1e-8);
  EXPECT_NEAR(r.x[1], 0.0, 1e-8);
  EXPECT_NEAR(r.objf, 2.0, 1e-8);
  EXPECT_EQ(r.istate[0], 2);
  EXPECT_EQ(r.istate[1], 1);
  EXPECT_NEAR(r.clamda[0], -2.0, 1e-5);
  EXPECT_NEAR(r.clamda[1], 2.0, 1e-5);
}

TEST(OptimiserTest, LinearConstraintsWithGradientByDifferences) {
  // x^2 + 2 y^2 subject to x + y >= 3 (Lagrange: x = 2, y = 1, multiplier 4), and subject
  // to x + y = 3 (the same point, the constraint an equality).
  struct Case { const char* what; real64 lo, hi; int32 istate; };
  const Case cases[] = {{"at least 3", 3, kInf, 1}, {"equal to 3", 3, 3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    keepDefaults();
    Spec s;
    s.f = [](const real64* x) { return x[0] * x[0] + 2 * x[1] * x[1]; };
    s.nclin = 1;
    s.A = {1, 1};
    s.bl = {-kInf, -kInf, k.lo};
    s.bu = {kInf, kInf, k.hi};
    s.x0 = {0, 0};
    Result r = solve(s);
    EXPECT_EQ(r.inform, 0);
    EXPECT_NEAR(r.x[0], 2.0, 1e-6);
    EXPECT_NEAR(r.x[1], 1.0, 1e-6);
    EXPECT_NEAR(r.objf, 6.0, 1e-8);
    EXPECT_EQ(r.istate[2], k.istate);
    EXPECT_NEAR(r.clamda[2], 4.0, 1e-4);
    EXPECT_NEAR(r.objgrd[0], 4.0, 1e-5);
    EXPECT_NEAR(r.objgrd[1], 4.0, 1e-5);
  }
}

TEST(OptimiserTest, NonlinearConstraintsWithTheirJacobianByDifferences) {
  struct Case {
    const char* what;
    real64 lo, hi;               // bounds of x^2 + y^2
    real64 x, y, objf, lambda;
    int32 istate;
  };
  // x + y on the disc x^2 + y^2 <= 2 has its minimum at (-1, -1) with multiplier -1/2;
  // on the circle x^2 + y^2 = 8 the minimum is (-2, -2) with multiplier -1/4.
  const Case cases[] = {
      {"disc", -kInf, 2, -1, -1, -2, -0.5, 2},
      {"circle", 8, 8, -2, -2, -4, -0.25, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    keepDefaults();
    Spec s;
    s.f = [](const real64* x) { return x[0] + x[1]; };
    s.grad = [](const real64*, real64* g) { g[0] = 1; g[1] = 1; };
    s.con = {[](const real64* x) { return x[0] * x[0] + x[1] * x[1]; }};
    s.bl = {-10, -10, k.lo};
    s.bu = {10, 10, k.hi};
    s.x0 = {0.3, -0.2};
    Result r = solve(s);
    EXPECT_EQ(r.inform, 0);
    EXPECT_NEAR(r.x[0], k.x, 1e-6);
    EXPECT_NEAR(r.x[1], k.y, 1e-6);
    EXPECT_NEAR(r.objf, k.objf, 1e-7);
    EXPECT_EQ(r.istate[2], k.istate);
    EXPECT_NEAR(r.clamda[2], k.lambda, 1e-4);
    EXPECT_GT(s.conCalls, 0);
  }
}

TEST(OptimiserTest, FixedVariableStaysAndTheRestIsSolved) {
  // (x - 1)^2 + (y - x z)^2 with z fixed at 3: y follows x z, x goes to 1.
  keepDefaults();
  Spec s;
  s.n = 3;
  s.f = [](const real64* x) { return std::pow(x[0] - 1, 2) + std::pow(x[1] - x[0] * x[2], 2); };
  s.grad = [](const real64* x, real64* g) {
    const real64 e = x[1] - x[0] * x[2];
    g[0] = 2 * (x[0] - 1) - 2 * e * x[2];
    g[1] = 2 * e;
    g[2] = -2 * e * x[0];
  };
  s.bl = {-kInf, -kInf, 3};
  s.bu = {kInf, kInf, 3};
  s.x0 = {0, 0, 0};   // outside the fixed value: the start is moved onto it
  Result r = solve(s);
  EXPECT_EQ(r.inform, 0);
  EXPECT_NEAR(r.x[0], 1.0, 1e-6);
  EXPECT_NEAR(r.x[1], 3.0, 1e-6);
  EXPECT_EQ(r.x[2], 3.0);
  EXPECT_EQ(r.istate[2], 3);
}

TEST(OptimiserTest, NoConstraintCallbackWithoutNonlinearConstraints) {
  keepDefaults();
  Spec s = rosenbrock();
  Result r = solve(s, refusingConfun);
  EXPECT_EQ(r.inform, 0);
  EXPECT_EQ(s.conCalls, 0);
}

TEST(OptimiserTest, NegativeModeFromACallbackComesBackAsInform) {
  const int32 modes[] = {-2, -3, -4};
  for (int32 mode : modes) {
    keepDefaults();
    Spec s = rosenbrock();
    s.stopAtCall = 4;
    s.stopMode = mode;
    Result r = solve(s);
    EXPECT_EQ(r.inform, mode);
    EXPECT_EQ(s.objCalls, 4);   // nothing is called after the stop
  }
  keepDefaults();   // a refusal from the constraint callback stops the run as well
  Spec s = rosenbrock();
  s.con = {[](const real64* x) { return x[0]; }};
  s.bl = {-kInf, -kInf, -kInf};
  s.bu = {kInf, kInf, 5};
  Result r = solve(s, refusingConfun);
  EXPECT_EQ(r.inform, -1);
}

// MODE -1 past the start says the objective has no value at that point: the step is
// shortened and the run goes on to the minimum, which it never reports at such a point.
TEST(OptimiserTest, PointsWithoutAValueAreFailedSteps) {
  // sqrt(1 + (x - 1)^2) + (y - 2)^2 from (-2, 0): a Newton step along x overshoots to about
  // x = 28, where the objective has no value (x > 3). The step is shortened and the run goes
  // on to the minimum (1, 2), with and without the callback's gradient.
  for (bool analytic : {true, false}) {
    SCOPED_TRACE(analytic ? "gradient given" : "gradient by differences");
    keepDefaults();
    Spec s;
    s.f = [](const real64* x) { return std::sqrt(1 + std::pow(x[0] - 1, 2)) + std::pow(x[1] - 2, 2); };
    if (analytic)
      s.grad = [](const real64* x, real64* g) {
        g[0] = (x[0] - 1) / std::sqrt(1 + std::pow(x[0] - 1, 2));
        g[1] = 2 * (x[1] - 2);
      };
    s.bl = {-kInf, -kInf};
    s.bu = {kInf, kInf};
    s.x0 = {-2, 0};
    s.noValueAbove = 3;
    Result r = solve(s);
    EXPECT_EQ(r.inform, 0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-6);
    EXPECT_NEAR(r.x[1], 2.0, 1e-6);
    EXPECT_NEAR(r.objf, 1.0, 1e-12);
    EXPECT_GT(s.refused, 0);
  }
}

TEST(OptimiserTest, MajorIterationLimitFromTheOptionBlock) {
  keepDefaults();
  CMNSOL.SOLI2[1] = 3;   // +1324
  Spec s = rosenbrock();
  Result r = solve(s);
  EXPECT_EQ(r.inform, 4);
  EXPECT_EQ(r.iter, 3);
  keepDefaults();
}

TEST(OptimiserTest, OutcomesOfBadProblems) {
  struct Case {
    const char* what;
    std::function<void(Spec&)> make;
    int32 inform;
  };
  const Case cases[] = {
      {"linear constraints cannot be met",
       [](Spec& s) { s.nclin = 1; s.A = {1, 1}; s.bl = {0, 0, 3}; s.bu = {1, 1, kInf}; }, 2},
      {"nonlinear constraint cannot be met",
       [](Spec& s) {
         s.con = {[](const real64* x) { return x[0] * x[0] + x[1] * x[1]; }};
         s.bl = {-1, -1, 5}; s.bu = {1, 1, kInf};
       }, 3},
      {"unbounded below: a bound past the infinite bound is no bound",
       [](Spec& s) {
         s.f = [](const real64* x) { return -x[0] + x[1] * x[1]; };
         s.grad = [](const real64* x, real64* g) { g[0] = -1; g[1] = 2 * x[1]; };
         s.bl = {0, -kInf}; s.bu = {2e10, kInf};
       }, 5},
      {"a gradient that disagrees with differences",
       [](Spec& s) {
         s.grad = [](const real64* x, real64* g) { g[0] = 2 * (x[0] - 3); g[1] = 7; };
       }, 7},
      {"an objective that cannot be evaluated at the start",
       [](Spec& s) { s.f = [](const real64*) { return NAN; }; }, 6},
      {"lower bound above upper bound", [](Spec& s) { s.bl = {1, 0}; s.bu = {0, 1}; }, 9},
      {"no variables", [](Spec& s) { s.n = 0; }, 9},
      {"starting value not finite", [](Spec& s) { s.x0 = {NAN, 0}; }, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    keepDefaults();
    Spec s;
    s.f = [](const real64* x) { return std::pow(x[0] - 3, 2) + x[1] * x[1]; };
    s.grad = [](const real64* x, real64* g) { g[0] = 2 * (x[0] - 3); g[1] = 2 * x[1]; };
    s.bl = {-kInf, -kInf};
    s.bu = {kInf, kInf};
    s.x0 = {0.5, 0.5};
    k.make(s);
    Result r = solve(s);
    EXPECT_EQ(r.inform, k.inform);
  }
}

TEST(OptimiserTest, ShortWorkArraysAreRefused) {
  keepDefaults();
  Spec s = rosenbrock();
  int32 inform = 0, iter = 0, istate[2];
  real64 A[1], c[1], cjac[1], clamda[2], objf, objgrd[2], r[4], x[2] = {-1.2, 1}, w[40];
  int32 iw[6];
  const int32 n = 2, zero = 0, one = 1;
  NPSOL(n, zero, zero, one, one, n, A, s.bl.data(), s.bu.data(), confun, objfun, inform, iter,
        istate, c, cjac, clamda, objf, objgrd, r, x, iw, 5, w, 40, zero, zero, zero, &s);
  EXPECT_EQ(inform, 9);
  EXPECT_EQ(s.objCalls, 0);
  NPSOL(n, zero, zero, one, one, n, A, s.bl.data(), s.bu.data(), confun, objfun, inform, iter,
        istate, c, cjac, clamda, objf, objgrd, r, x, iw, 6, w, 39, zero, zero, zero, &s);
  EXPECT_EQ(inform, 9);
}

}  // namespace

namespace {

// A caller's curvature: the objective's second derivatives, or none (MODE -1) to see the
// optimiser fall back to differences of the gradient.
struct Curved {
  Spec spec;
  std::function<void(const real64*, real64*)> hessian;   // n by n by columns
  bool refuse = false;
  int calls = 0;
};

void curfun(int32& MODE, const int32& N, const real64* X, real64* H, const int32& LDH,
            void* W) {
  Curved& c = *static_cast<Curved*>(W);
  ++c.calls;
  if (c.refuse) {
    MODE = -1;
    return;
  }
  std::vector<real64> h(static_cast<size_t>(N) * N);
  c.hessian(X, h.data());
  for (int32 j = 0; j < N; ++j)
    for (int32 i = 0; i < N; ++i) H[j * LDH + i] = h[j * N + i];
}

// Curved's first member is its Spec: the objective callback finds it at the same address.
Result solveCurved(Curved& c) {
  Spec& s = c.spec;
  const int32 n = s.n, zero = 0, one = 1;
  std::vector<real64> r(n * n), cjac(1), cc(1), A(1);
  std::vector<int32> iw(3 * n);
  std::vector<real64> w(20 * n);
  Result res;
  res.x = s.x0;
  res.clamda.assign(n, 0);
  res.istate.assign(n, 0);
  res.objgrd.assign(n, 0);
  NPSOLH(n, zero, zero, one, one, n, A.data(), s.bl.data(), s.bu.data(), refusingConfun, objfun,
         res.inform, res.iter, res.istate.data(), cc.data(), cjac.data(), res.clamda.data(),
         res.objf, res.objgrd.data(), r.data(), res.x.data(), iw.data(), 3 * n, w.data(),
         20 * n, zero, zero, zero, curfun, &c);
  return res;
}

// 1E8 + sum (i+1) d_i^2 + d_i^4 + d_0 d_1 + 5 d_0 (x_8 - 1/2), d_i = x_i - a_i, a_i = (i+1)/3,
// with x_8 fixed at 1/2: the minimum is a. The objective carries only about 1E-7 in
// absolute terms, far coarser than the digits of a.
Curved coarse() {
  Curved c;
  Spec& s = c.spec;
  s.n = 9;
  auto a = [](int32 i) { return (i + 1) / 3.0; };
  s.f = [a](const real64* x) {
    real64 f = 0;
    for (int32 i = 0; i < 8; ++i) {
      const real64 d = x[i] - a(i);
      f += (i + 1) * d * d + d * d * d * d;
    }
    return 1e8 + f + (x[0] - a(0)) * (x[1] - a(1)) + 5 * (x[0] - a(0)) * (x[8] - 0.5);
  };
  s.grad = [a](const real64* x, real64* g) {
    for (int32 i = 0; i < 8; ++i) {
      const real64 d = x[i] - a(i);
      g[i] = 2 * (i + 1) * d + 4 * d * d * d;
    }
    g[0] += (x[1] - a(1)) + 5 * (x[8] - 0.5);
    g[1] += x[0] - a(0);
    g[8] = 5 * (x[0] - a(0));
  };
  c.hessian = [a](const real64* x, real64* h) {
    for (int32 k = 0; k < 81; ++k) h[k] = 0;
    for (int32 i = 0; i < 8; ++i) {
      const real64 d = x[i] - a(i);
      h[i * 9 + i] = 2 * (i + 1) + 12 * d * d;
    }
    h[1] = h[9] = 1;
    h[8] = h[72] = 5;
  };
  s.bl.assign(9, -kInf);
  s.bu.assign(9, kInf);
  s.bl[8] = s.bu[8] = 0.5;
  s.x0.assign(9, 0.0);
  return c;
}

// On the caller's curvature no pass of the gradient per variable is taken, and its Newton
// steps settle the estimates to digits the objective cannot resolve; a caller without a
// curvature at a point leaves it to differences, as without the callback.
TEST(OptimiserTest, CallersCurvatureStandsForDifferences) {
  struct Case {
    const char* what;
    bool refuse;
    real64 tol;      // relative error of the estimates
    int maxCalls;    // objective calls
  } cases[] = {
      {"curvature given", false, 1e-12, 24},
      {"curvature refused", true, 1e-10, 1 << 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    keepDefaults();
    Curved c = coarse();
    c.refuse = k.refuse;
    const Result r = solveCurved(c);
    EXPECT_EQ(r.inform, 0);
    EXPECT_GE(c.calls, 1);
    EXPECT_LE(c.spec.objCalls, k.maxCalls);
    for (int32 i = 0; i < 8; ++i)
      EXPECT_NEAR(r.x[i], (i + 1) / 3.0, k.tol * (i + 1) / 3.0) << "x" << i;
    EXPECT_EQ(r.x[8], 0.5);
  }
}

}  // namespace
