// Host routines: the constrained optimiser NPSOL, with the published argument list, run on
// NLopt's SLSQP. Options come from CMNSOL; a slot holding -11111 keeps the default.
#pragma once
#include "host/koratypes.h"

// Objective callback: OBJF at X, and OBJGRD (N values) when MODE > 0. MODE -1 after the
// first call says the objective has no value at X: the step is shortened and the run goes
// on. Any other negative MODE (and -1 at the first call) stops the run; it comes back as
// INFORM. NSTATE is 1 on the first call, 0 afterwards.
using NpObjFun = void (*)(int32& MODE, const int32& N, real64* X, real64& OBJF, real64* OBJGRD,
                          const int32& NSTATE, void* W);
// Constraint callback: C (NCNLN values) at X, and CJAC (NROWJ by N, by columns) when MODE > 0.
// Elements of OBJGRD or CJAC the callback leaves unwritten are estimated by differences.
// MODE -1 or -4 after the first call says the constraints have no value at X, as above.
using NpConFun = void (*)(int32& MODE, const int32& NCNLN, const int32& N, const int32& NROWJ,
                          int32* NEEDC, real64* X, real64* C, real64* CJAC, const int32& NSTATE,
                          void* W);
// Curvature callback: H (N by N, leading dimension LDH, by columns) the second derivatives of
// the objective at X, or a positive semi-definite stand-in for them such as a likelihood's
// information matrix. MODE set negative says there is none at X: the curvature is then taken
// from differences of the gradient as without a callback.
using NpCurFun = void (*)(int32& MODE, const int32& N, const real64* X, real64* H,
                          const int32& LDH, void* W);

// Minimises OBJFUN subject to BL <= (X, A X, C(X)) <= BU. BL and BU hold N + NCLIN + NCNLN
// values; A is NROWA by N and CJAC NROWJ by N, both stored by columns. A bound at or beyond
// the infinite bound (CMNSOL real +240, default 1E+10) is infinite.
//
// Out: X the solution, OBJF and OBJGRD there, C and CJAC there, ITER the major iterations,
// ISTATE per bound and constraint (0 free, 1 at its lower bound, 2 at its upper bound,
// 3 equality, -2 below its lower bound, -1 above its upper bound), CLAMDA the multipliers,
// estimated at the solution by least squares over the active constraints (SLSQP does not
// hand out its own). R is not produced: it is left zero.
//
// The variables are scaled by the curvature of the objective along each (from differences
// of its gradient); with bounds alone, damped Newton steps on that curvature lead and SLSQP
// takes over where they stall, with general constraints SLSQP runs in rounds, each from the
// best point so far with fresh scales.
//
// INFORM: 0 optimal, only when the first-order conditions hold at X (the gradient, less its
// part along the active constraints with multipliers of the right sign, predicts a decrease
// below the optimality tolerance in the scaled variables, and no constraint is broken);
// 1 nearly so, the requested accuracy not reached; 2 the linear constraints
// cannot be met; 3 the nonlinear constraints cannot be met; 4 the major iteration limit was
// reached; 5 unbounded (a variable went past the infinite step size); 6 no further progress
// from the current point; 7 the objective gradient disagrees with differences (verify level
// 0 or more); 9 an argument is invalid (sizes, LENIW, LENW, BL > BU). A negative INFORM is
// the negative MODE a callback set. CONFUN is never called when NCNLN = 0.
//
// CMNSOL slots read: real +240 infinite bound, +248 infinite step (default the larger of
// 1E+10 and the infinite bound), +280 and +728 feasibility tolerances (default sqrt(eps)),
// +744 function precision (eps^0.9), +720 central and +760 forward difference intervals
// (cube and square root of the function precision), +768 optimality tolerance, the relative
// change of the objective at which a run has converged (default 1E-15); int32 +1324 major
// iteration limit (default max(50, 3(N + NCLIN) + 10 NCNLN)), +1356 verify level (0 or more:
// the objective gradient is checked at the start). SLSQP has no use for the crash and line
// search tolerances, the step limit, the minor iteration limit or the print levels (nothing
// is printed); the slots +1092, +1348, +1352, +1364 and +1372 carry no meaning here, and
// +1112 and +1376 give way to the NCLIN and NCNLN arguments.
//
// Arguments 26 to 28 are the caller's own and are not read. W and IW are not used as
// scratch beyond the length checks; the work area `work` goes to both callbacks unchanged.
void NPSOL(const int32& N, const int32& NCLIN, const int32& NCNLN, const int32& NROWA,
           const int32& NROWJ, const int32& NROWR, const real64* A, const real64* BL,
           const real64* BU, NpConFun CONFUN, NpObjFun OBJFUN, int32& INFORM, int32& ITER,
           int32* ISTATE, real64* C, real64* CJAC, real64* CLAMDA, real64& OBJF, real64* OBJGRD,
           real64* R, real64* X, int32* IW, const int32& LENIW, real64* W, const int32& LENW,
           const int32& HOST1, const int32& HOST2, const int32& HOST3, void* work);

// NPSOL with the caller's curvature: CURFUN stands wherever the curvature would be taken from
// differences of the gradient (the scales and the Newton steps with bounds alone, which
// become scoring steps on an information matrix). A null CURFUN is NPSOL itself.
void NPSOLH(const int32& N, const int32& NCLIN, const int32& NCNLN, const int32& NROWA,
            const int32& NROWJ, const int32& NROWR, const real64* A, const real64* BL,
            const real64* BU, NpConFun CONFUN, NpObjFun OBJFUN, int32& INFORM, int32& ITER,
            int32* ISTATE, real64* C, real64* CJAC, real64* CLAMDA, real64& OBJF,
            real64* OBJGRD, real64* R, real64* X, int32* IW, const int32& LENIW, real64* W,
            const int32& LENW, const int32& HOST1, const int32& HOST2, const int32& HOST3,
            NpCurFun CURFUN, void* work);
