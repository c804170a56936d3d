# The reference fit for bench_nlr: SciPy's least_squares (method 'lm') on the CSV that
# 'bench_nlr CASES DIR keep' leaves, same model and start; fit time only (the load is not
# timed). The second argument 'analytic' gives it the Jacobian, else forward differences.
#   python3 bench/nlr_reference.py DIR/bench_nlr.csv [analytic]
import sys, time, numpy as np
from scipy.optimize import least_squares
d = np.loadtxt(sys.argv[1], delimiter=',', skiprows=1)
x, y = d[:, 0].copy(), d[:, 1].copy()
jac = sys.argv[2] if len(sys.argv) > 2 else '2-point'
def f(p): return p[0]*np.exp(-p[1]*x) + p[2] - y
def J(p):
    e = np.exp(-p[1]*x)
    return np.column_stack((e, -p[0]*x*e, np.ones_like(x)))
t = time.process_time(); w = time.perf_counter()
r = least_squares(f, [2.0, 0.5, 0.5], jac=J if jac == 'analytic' else '2-point', method='lm')
print("cpu %.3f wall %.3f nfev %d njev %s sse %.6f" % (time.process_time()-t, time.perf_counter()-w, r.nfev, r.njev, 2*r.cost), r.x)
