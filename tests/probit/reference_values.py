#!/usr/bin/env python3
# Reference values held in the PROBIT tests, computed apart from kora (numpy and scipy):
# maximum likelihood by Newton steps on the log-likelihood with its gradient by complex steps,
# the observed information by differences of that gradient, Pearson's sum, Fieller's limits of
# a ratio of estimates solved as a quadratic, and the chi-square difference of separate fits.
# Run once by hand: python3 tests/probit/reference_values.py
import numpy as np
from scipy.stats import norm, chi2, t as tdist
from scipy.optimize import minimize

from scipy.special import erfc
def F(eta, logit):
    return 1/(1+np.exp(-eta)) if logit else 0.5*erfc(-eta/np.sqrt(2))

def negll(theta, X, r, n, logit, rate):
    k = X.shape[1]
    c = theta[k] if rate else fixed_c[0]
    P = c + (1-c)*F(X@theta[:k], logit)
    return -np.sum(r*np.log(P) + (n-r)*np.log(1-P))

fixed_c = [0.0]

def grad(theta, *a):
    # complex step: exact to rounding
    h = 1e-30
    g = np.zeros(len(theta))
    for i in range(len(theta)):
        e = np.zeros(len(theta), complex); e[i] = 1j*h
        g[i] = negll(theta.astype(complex)+e, *a).imag/h
    return g

def hess(theta, *a):
    m = len(theta); H = np.zeros((m, m)); h = 1e-5
    for j in range(m):
        e = np.zeros(m); e[j] = h
        H[:, j] = (grad(theta+e, *a) - grad(theta-e, *a))/(2*h)
    return (H + H.T)/2

def fit(X, r, n, logit, rate=False, c=0.0, start=None):
    fixed_c[0] = c
    k = X.shape[1]
    th = np.zeros(k + (1 if rate else 0)) if start is None else np.array(start, float)
    if rate and start is None: th[k] = c
    a = (X, r, n, logit, rate)
    bounds = [(None, None)]*k + ([(0, 1)] if rate else [])
    res = minimize(lambda t,*a: negll(t,*a).real, th, args=a, method='L-BFGS-B', bounds=bounds, options={'ftol':1e-15,'gtol':1e-12,'maxiter':10000})
    th = res.x
    # Newton polish
    for _ in range(20):
        g = grad(th, *a); H = hess(th, *a)
        th = th - np.linalg.solve(H, g)
    H = hess(th, *a)
    V = np.linalg.inv(H)
    cc = th[k] if rate else c
    P = cc + (1-cc)*F(X@th[:k], logit)
    E = n*P
    chisq = np.sum((r-E)**2/(E*(1-P)))
    df = len(r) - k - (1 if rate else 0)
    return th, V, chisq, df, P

def tcrit(df):
    if df > 4:
        x = 1/df
        return 1.959964 + x*(2.3722712 + x*(2.8224986 + x*(2.5558497 + x*(1.5895341 + 0.73289821*x))))
    return [0, 12.7062, 4.3027, 3.1824, 2.7764][int(df)]

def fieller(num, numvar, cov, b, vb, t, h):
    # limits of rho = num / b from (num - rho b)^2 = t^2 h (numvar - 2 rho cov + rho^2 vb)
    A = b*b - t*t*h*vb
    B = -2*(num*b - t*t*h*cov)
    C = num*num - t*t*h*numvar
    disc = B*B - 4*A*C
    if A <= 0 or disc < 0: return None
    return ((-B - np.sqrt(disc))/(2*A), (-B + np.sqrt(disc))/(2*A))

if __name__ == '__main__':
    from scipy.stats import chi2 as C2, norm
    np.set_printoptions(precision=10)
    def show(name, th, V, chisq, df):
        print(name, 'theta', repr(th), 'se', repr(np.sqrt(np.diag(V))), 'chisq', chisq, 'df', df, 'p', C2.sf(chisq, df))
    
    # A: budworm by sex, log10 dose, probit. levels 1 (male) 2 (female)
    dose = np.array([1,2,4,8,16,32.0]); n = np.full(6, 20.0)
    rm = np.array([1,4,9,13,18,20.0]); rf = np.array([0,2,6,10,12,16.0])
    x = np.log10(dose)
    for logit in (False, True):
        X = np.zeros((12, 3)); X[:6,0] = 1; X[6:,1] = 1; X[:,2] = np.r_[x, x]
        r = np.r_[rm, rf]; nn = np.r_[n, n]
        th, V, chisq, df, P = fit(X, r, nn, logit)
        show('A logit=%d' % logit, th, V, chisq, df)
        print(' V', repr(V))
        # separate fits
        sep = 0
        for rr in (rm, rf):
            Xs = np.c_[np.ones(6), x]
            ths, Vs, cs, dfs, _ = fit(Xs, rr, n, logit)
            sep += cs
        par = chisq - sep
        print(' parallel chisq', par, 'p', C2.sf(par, 1))
        b = th[2]; L = 2
        h = 1.0; t = 1.96
        z = norm.ppf(0.5) if not logit else 0.0
        for j in range(2):
            for p in (0.01, 0.5, 0.9):
                zz = np.log(p/(1-p)) if logit else norm.ppf(p)
                m = (zz - th[j])/b
                lim = fieller(zz - th[j], V[j,j], -V[j,2], b, V[2,2], t, h)
                print('  ED level', j+1, p, 10**m, [10**l for l in lim], m, lim)
        # RMP 1 vs 2 = ED50_1/ED50_2 = 10^((a2 - a1)/b)
        d = th[1] - th[0]
        vd = V[0,0] - 2*V[0,1] + V[1,1]; cdb = V[1,2] - V[0,2]
        lim = fieller(d, vd, cdb, b, V[2,2], t, h)
        print('  RMP', 10**(d/b), [10**l for l in lim], d/b, lim)
    
    # B: natural response estimated from a control group (dose 0 kept out of the fit)
    dose = np.array([1,2,4,8,16.0]); n = np.full(5, 40.0); r = np.array([6,10,18,29,37.0])
    X = np.c_[np.ones(5), np.log10(dose)]
    for logit in (False, True):
        th, V, chisq, df, P = fit(X, r, n, logit, rate=True, c=4/40)
        show('B logit=%d' % logit, th, V, chisq, df)
        print(' V', repr(V))
    # D: natural response fixed at 0.1
    th, V, chisq, df, P = fit(X, r, n, False, rate=False, c=0.1)
    show('D fixed', th, V, chisq, df)
    
    # C: rotenone with heterogeneity forced: t = tcrit(3), factor chisq/3
    dose = np.array([10.2,7.7,5.1,3.8,2.6]); n = np.array([50,49,46,48,50.0]); r = np.array([44,42,24,16,6.0])
    X = np.c_[np.ones(5), np.log10(dose)]
    th, V, chisq, df, P = fit(X, r, n, False)
    show('C', th, V, chisq, df)
    h = chisq/df; t = tcrit(df)
    for p in (0.01, 0.5, 0.99):
        zz = norm.ppf(p); m = (zz - th[0])/th[1]
        lim = fieller(zz - th[0], V[0,0], -V[0,1], th[1], V[1,1], t, h)
        lim0 = fieller(zz - th[0], V[0,0], -V[0,1], th[1], V[1,1], 1.96, 1.0)
        print('  ED', p, 10**m, 'het', [10**l for l in lim], 'nohet', [10**l for l in lim0])
    print('tcrit', tcrit(3), tcrit(5), tdist.ppf(0.975, 5))
    dose = np.array([1,2,4,8,16.0]); n = np.full(5, 40.0); r = np.array([6,10,18,29,37.0])
    X = np.c_[np.ones(5), np.log10(dose)]
    for logit in (True, False):
        th, V, chisq, df, P = fit(X, r, n, logit, rate=True, c=4/40)
        print('Bcorr', logit, V[1,1], V[2,1], V[2,2], V[1,2]/np.sqrt(V[1,1]*V[2,2]))
    # Empty level: levels 1 and 3 with two cases each, probit, log10 dose.
    x = np.log10(np.array([1, 4, 1, 4.]))
    X = np.zeros((4, 3)); X[:2, 0] = 1; X[2:, 1] = 1; X[:, 2] = x
    th, V, chisq, df, P = fit(X, np.array([3, 12, 1, 9.]), np.full(4, 20.), False)
    show('empty level', th, V, chisq, df)
    # Heterogeneity forced on the budworm probit fit: potency of level 1 to 2, ED50 of level 2.
    dose = np.array([1, 2, 4, 8, 16, 32.0]); n = np.full(12, 20.0)
    rm = np.array([1, 4, 9, 13, 18, 20.0]); rf = np.array([0, 2, 6, 10, 12, 16.0])
    x = np.log10(dose)
    X = np.zeros((12, 3)); X[:6, 0] = 1; X[6:, 1] = 1; X[:, 2] = np.r_[x, x]
    th, V, chisq, df, P = fit(X, np.r_[rm, rf], n, False)
    h = chisq/df; t = tcrit(df); b = th[2]
    d = th[1]-th[0]; vd = V[0, 0]-2*V[0, 1]+V[1, 1]; cdb = V[1, 2]-V[0, 2]
    lim = fieller(d, vd, cdb, b, V[2, 2], t, h)
    print('het RMP', 10**(d/b), [10**l for l in lim])
    lim = fieller(-th[1], V[1, 1], -V[1, 2], b, V[2, 2], t, h)
    print('het ED50 level 2', 10**(-th[1]/b), [10**l for l in lim])
    # Two covariates, LOG NONE: the covariance and correlation of the slopes.
    d = np.array([1, 2, 4, 8, 16.]); x2 = np.array([.3, .9, .2, 1.5, .7])
    X = np.c_[np.ones(5), d, x2]
    th, V, chisq, df, P = fit(X, np.array([2, 6, 11, 15, 19.]), np.full(5, 20.), False)
    show('two covariates', th, V, chisq, df)
    print(' V', repr(V[1:, 1:]), 'corr', V[1, 2]/np.sqrt(V[1, 1]*V[2, 2]))
