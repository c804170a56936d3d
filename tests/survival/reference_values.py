#!/usr/bin/env python3
"""Independent reference values for the SURVIVAL tests (run by hand; the values are held in
the tests). Actuarial life tables from their textbook formulas and Gehan's statistic from its
pairwise-score definition, with case weights, on the generated study of survival_test.cpp."""
import math

def study(n=600):
    """The generated study: time, status, group, weight; time 99 is user-missing."""
    rows = []
    for i in range(1, n + 1):
        time = ((i * 7919) % 613) / 10.0
        status = 0 if i % 5 == 0 else (9 if i % 23 == 0 else 1)
        group = 1 + i % 3
        weight = 3 if i % 4 == 0 else 1
        if i % 29 == 0:
            time = 99
        rows.append((time, status, group, weight))
    return rows

def life_table(obs, limits):
    """obs: (time, event, weight). limits: interval starts, the last one open-ended."""
    q = len(limits)
    d = [0.0] * q
    w = [0.0] * q
    for t, event, wt in obs:
        r = q - 1
        for k in range(q - 1):
            if t < limits[k + 1]:
                r = k
                break
        if event:
            d[r] += wt
        else:
            w[r] += wt
    n = [0.0] * (q + 1)
    n[0] = sum(d) + sum(w)
    for r in range(1, q):
        n[r] = n[r - 1] - d[r - 1] - w[r - 1]
    L = q
    while L > 0 and n[L - 1] <= 0.05:
        L -= 1
    rows = []
    S_prev, G = 1.0, 0.0
    for r in range(L):
        e = n[r] - w[r] / 2
        Q = d[r] / e
        P = 1 - Q
        S = S_prev * P
        row = dict(start=limits[r], n=n[r], w=w[r], e=e, d=d[r], Q=Q, P=P, S=S)
        if r < q - 1:
            h = limits[r + 1] - limits[r]
            f = (S_prev - S) / h
            lam = 2 * Q / ((1 + P) * h)
            se_f = se_l = 0.0
            if d[r] >= 0.05:
                se_f = (S_prev * Q / h) * math.sqrt(G + P / (e * Q))
                se_l = lam * math.sqrt((1 - (h * lam / 2) ** 2) / d[r])
            row.update(f=f, lam=lam, se_f=se_f, se_l=se_l)
        G = G + Q / (e * P) if P > 0 else 0.0
        row['se_S'] = S * math.sqrt(G) if G > 0 else 0.0
        rows.append(row)
        S_prev = S
    # median: first row with S < 0.5, interpolated inside it
    med = None
    for r, row in enumerate(rows):
        if row['S'] < 0.5 and r < q - 1:
            before = rows[r - 1]['S'] if r > 0 else 1.0
            med = row['start'] + (limits[r + 1] - row['start']) * (before - 0.5) / (before - row['S'])
            break
        if row['S'] < 0.5:
            break
    return rows, med, L

def fmt(x, width, digits):
    return f"{x:{width}.{digits}f}"

def wide_line(row):
    s = fmt(row['start'], 6, 1) + fmt(row['n'], 8, 1) + fmt(row['w'], 8, 1) + fmt(row['e'], 8, 1) + fmt(row['d'], 8, 1)
    for k in ('Q', 'P', 'S', 'f', 'lam', 'se_S', 'se_f', 'se_l'):
        s += fmt(row[k], 8, 4)
    return s

def gehan(obs, groups):
    """obs: (time, event, group, weight). Mantel's form with weighted pairwise scores."""
    obs = [o for o in obs if o[2] in groups]
    def smaller(a, b):  # a definitely before b
        return a[1] == 1 and (a[0] < b[0] or (a[0] == b[0] and b[1] == 0))
    U = [sum(o[3] for o in obs if smaller(o, a)) - sum(o[3] for o in obs if smaller(a, o)) for a in obs]
    N = sum(o[3] for o in obs)
    S = 0.0
    means = {}
    for g in groups:
        ug = sum(u * a[3] for u, a in zip(U, obs) if a[2] == g)
        ng = sum(a[3] for a in obs if a[2] == g)
        S += ug * ug / ng
        means[g] = ug / ng
    Q = sum(a[3] * u * u for u, a in zip(U, obs))
    return (N - 1) * S / Q, means

if __name__ == '__main__':
    data = study()
    valid = [(t, s == 1, g, w) for t, s, g, w in data if t != 99]
    limits = [0, 10, 20, 30, 40, 50]
    for g in (1, 2, 3):
        rows, med, L = life_table([(t, e, w) for t, e, gg, w in valid if gg == g], limits)
        print('group', g, 'rows', L, 'median', med)
        for row in rows[:-1] if L == len(limits) else rows:
            print('  "' + wide_line(row) + '",')
        if L == len(limits):
            r = rows[-1]
            print('  last', fmt(r['start'], 6, 1), fmt(r['n'], 7, 1), fmt(r['w'], 8, 1), fmt(r['e'], 8, 1),
                  fmt(r['d'], 8, 1), fmt(r['Q'], 8, 4), fmt(r['P'], 8, 4), fmt(r['S'], 8, 4), fmt(r['se_S'], 6, 4))
    ev = [(t, 1 if e else 0, g, w) for t, e, g, w in valid]
    stat, means = gehan(ev, (1, 2, 3))
    print('gehan overall %.3f' % stat, {g: '%.4f' % m for g, m in means.items()})
    for a, b in ((1, 2), (1, 3), (2, 3)):
        stat, means = gehan(ev, (a, b))
        print('pair', a, b, '%.3f' % stat, {g: '%.4f' % m for g, m in means.items()})
    # The approximate comparison: events at their interval number, withdrawals censored there.
    def interval(t):
        for k in range(len(limits) - 1):
            if t < limits[k + 1]:
                return k + 1
        return len(limits)
    pseudo = [(interval(t), 1 if e else 0, g, w) for t, e, g, w in valid]
    stat, means = gehan(pseudo, (1, 2, 3))
    print('approximate overall %.3f' % stat, {g: '%.4f' % m for g, m in means.items()})
    # Gehan's remission times, 6-MP (censored times marked 0) against placebo: exact, and from
    # the interval counts of THRU 30 BY 5.
    mp = [(6, 1), (6, 1), (6, 1), (6, 0), (7, 1), (9, 0), (10, 1), (10, 0), (11, 0), (13, 1), (16, 1),
          (17, 0), (19, 0), (20, 0), (22, 1), (23, 1), (25, 0), (32, 0), (32, 0), (34, 0), (35, 0)]
    pl = [(t, 1) for t in [1, 1, 2, 2, 3, 4, 4, 5, 5, 8, 8, 8, 8, 11, 11, 12, 12, 15, 17, 22, 23]]
    exact = [(t, s, 1, 1) for t, s in mp] + [(t, s, 2, 1) for t, s in pl]
    stat, means = gehan(exact, (1, 2))
    print('remission exact %.3f' % stat, {g: '%.4f' % m for g, m in means.items()})
    limits = [0, 5, 10, 15, 20, 25, 30]
    stat, means = gehan([(interval(t), s, g, w) for t, s, g, w in exact], (1, 2))
    print('remission approximate %.3f' % stat, {g: '%.4f' % m for g, m in means.items()})
    # The worked example.
    print('worked %.3f' % gehan([(1, 1, 1, 1), (3, 1, 1, 1), (2, 1, 2, 1), (4, 0, 2, 1)], (1, 2))[0])
