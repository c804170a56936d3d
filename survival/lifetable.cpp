// Life tables of one subfile: the walk over the tables TABLES asks for, and the actuarial
// computation of one table from its weighted events and withdrawals per interval.
// A count of 0.05 or more counts as present, so tiny fractional weights do not open rows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "support/linebuf.h"
#include "survival/blocks.h"

// Turns the event and withdrawal counts of each cell into a life table and hands it to the print
// and write routines. SRTABL walks survival variables, second-order values and first-order values,
// sets the heading fields, finds the cell with srcell and has SRLIFE fill the shared liftab.
// Column 11 of liftab must already hold the interval start times, which SROUTP stores there.
const char OPENMK[8] = {' ', ' ', ' ', '*', '*', ' ', ' ', ' '};

// First-order values run fastest, then second-order values, then survival variables. With 5
// first-order and 2 second-order cells and offsets 0 and 2, k=2, m=2, x=3 and y=2 of the only
// second-order variable give 10 + 5 + 2 + 3 = 20, the last cell. SRDATA uses the same numbering
// when it adds the counts.
int32 srcell(int32 k, int32 m, int32 x, int32 j, int32 y) {
  const SrvCtl& c = SRVCTL;
  const int32* off = SRVTXT.CELOFF;
  if (m == 0) return k;
  const int32 middle = j > 0 ? (off[j] + y - 1) * c.CELLA : 0;
  return (k - 1) * c.CELLA * c.CELLB + middle + off[m] + x;
}

void srnames(int32 index, char* name, char* label, void* W) {
  DICGET(index, W);
  std::memcpy(name, CMADIC.VARNAM, 8);
  std::memset(label, ' ', 40);
  VARLAB(40, label);
}

void srvalue(int32 index, real64 value, char* label, void* W) {
  DICGET(index, W);
  std::memset(label, ' ', 20);
  VLBLST(1, value, label, 20, W);
}

void SRLIFE(const real64* counts, int32 q, real64* liftab, real64& median, int32& rows, bool& empty) {
  auto col = [&](int c, int32 r) -> real64& { return liftab[(c - 1) * static_cast<int64_t>(q) + r - 1]; };
  auto d = [&](int32 r) { return counts[2 * (r - 1)]; };
  auto w = [&](int32 r) { return counts[2 * (r - 1) + 1]; };
  auto t = [&](int32 r) { return col(11, r); };
  empty = false;
  median = 0;
  // Only ten columns are cleared, because column 11 holds the start times that every table shares.
  std::fill(liftab, liftab + 10LL * q, 0.0);
  real64 total = 0;
  for (int32 r = 1; r <= q; ++r) total += d(r) + w(r);
  // Row q is open-ended and has no width, so these four cells hold characters instead of numbers.
  // The loops below stay under q for these columns and so never compute with them.
  for (int c : {6, 7, 9, 10}) std::memcpy(&col(c, q), OPENMK, 8);
  col(1, 1) = total;
  rows = 0;
  if (total <= 0.05) {
    empty = true;
    return;
  }
  int32 last = 1;
  for (int32 r = 2; r <= q && (r == 2 || col(1, r - 1) >= 0.05); ++r) {
    col(1, r) = col(1, r - 1) - d(r - 1) - w(r - 1);
    last = r;
  }
  rows = col(1, last) <= 0.05 ? last - 1 : last;
  if (rows <= 1) {
    rows = std::max(rows, 0);
    empty = true;
    return;
  }
  const int32 L = rows;
  for (int32 r = 1; r <= L; ++r) {
    // Withdrawals count as exposed for half the interval: 10 entering with 2 withdrawals and 3
    // events give 9 exposed, and 3/9 as the share with the event.
    col(2, r) = col(1, r) - 0.5 * w(r);
    col(3, r) = d(r) / col(2, r);
    col(4, r) = 1 - col(3, r);
    col(5, r) = r == 1 ? col(4, r) : col(5, r - 1) * col(4, r);
  }
  auto S = [&](int32 r) { return r == 0 ? 1.0 : col(5, r); };
  for (int32 r = 1; r <= std::min(L, q - 1); ++r) {
    const real64 h = t(r + 1) - t(r);
    col(6, r) = (S(r - 1) - S(r)) / h;
    col(7, r) = 2 * col(3, r) / ((1 + col(4, r)) * h);
    const real64 lambda = col(7, r), denom = col(2, r) * (1 - col(4, r));
    if (d(r) >= 0.05 && denom != 0.0)
      col(10, r) = lambda * lambda * (1 - std::pow(h * lambda / 2, 2)) / denom;
  }
  real64 G = 0;
  for (int32 r = 1; r <= L; ++r) {
    const real64 e = col(2, r), Q = col(3, r), P = col(4, r);
    if (d(r) >= 0.05 && r < q) {
      const real64 h = t(r + 1) - t(r);
      const real64 f = S(r - 1) * Q / h;
      col(9, r) = f * f * (G + P / (e * Q));
    }
    // G sums Q/(eP) over the intervals so far. Column 9 needs the sum before this interval and
    // column 8 the sum including it, so the update stands between them.
    G = P > 0.0 ? G + Q / (e * P) : 0.0;
    col(8, r) = S(r) * S(r) * G;
  }
  for (int32 r = 1; r <= L; ++r) {
    col(8, r) = col(8, r) > 0 ? std::sqrt(col(8, r)) : 0.0;
    if (r < q) {
      col(9, r) = col(9, r) > 0 ? std::sqrt(col(9, r)) : 0.0;
      if (col(10, r) > 0) col(10, r) = std::sqrt(col(10, r));
    }
  }
  int32 i = 1;
  while (i <= L && !(S(i) < 0.5)) ++i;
  if (i > L) i = L;
  // The median is interpolated in the first interval that ends below one half: a fall from 0.6 to
  // 0.4 between times 2 and 3 gives 2.5. Otherwise the negative start of the last row tells the
  // caller that the median lies beyond it.
  if (i < q && S(i) < 0.5)
    median = t(i) + (t(i + 1) - t(i)) * (S(i - 1) - 0.5) / (S(i - 1) - S(i));
  else
    median = -t(L);
}

void SRTABL(void* W, real64* liftab, real64* cntarr, int32 nrow, int32 /*ncel*/, const int32* valid) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  SrvTxt& x = SRVTXT;
  c.HDKIND = 1;
  int32 table = 0;
  auto one = [&](int32 cell) {
    ++table;
    real64 median = 0;
    int32 rows = 0;
    bool empty = false;
    const real64* counts = cntarr + 2LL * nrow * (cell - 1);
    SRLIFE(counts, nrow, liftab, median, rows, empty);
    if (empty) {
      SRHEAD();
      char buf[133];
      LBCLR(buf);
      LBSTR(buf, "The table is skipped.");
      LBPRT(1, 1, buf);
      LBCLR(buf);
      LBSTR(buf, "There are no valid cases for this value of control variable.");
      LBPRT(1, 1, buf);
      DSPLST(1, 1, " ", 1);
      return;
    }
    if (!kwflag(4)) {
      // The table's title lines stay on the page of its column heading and first row.
      DSPLCK(1, 4 + 2 * k.BYDPTH + 7);
      SRHEAD();
      SRLTPR(counts, nrow, liftab, median, c.INTTOT);
    }
    if (kwflag(8)) SRLTWR(counts, nrow, liftab, median, rows, false, table);
    else if (kwflag(9)) SRLTWR(counts, nrow, liftab, median, rows, true, table);
  };
  auto first_order = [&](int32 s, int32 j, int32 y) {
    for (int32 m = 1; m <= c.TABNC1; ++m) {
      srnames(c.CTDICX[m], x.CT1NAM, x.CT1LBL, W);
      for (int32 v = 1; v <= static_cast<int32>(c.CTLNLV[m]); ++v) {
        // This undoes the level numbering of SRDATA: with a minimum of 3, level 1 is value 3.
        k.GRPVAL = static_cast<int32>(c.CTLMIN[m]) + v - 1;
        srvalue(c.CTDICX[m], k.GRPVAL, k.GRPLAB, W);
        one(srcell(s, m, v, j, y));
        if (CMNGLB.ERRFLG) return;
      }
    }
  };
  for (int32 s = 1; s <= x.TABNSV; ++s) {
    if (valid[s] <= 0) continue;
    srnames(c.SVDICX[s], x.SVNAM, x.SVLBL, W);
    if (c.TABNC2 > 0) {
      for (int32 j = c.TABNC1 + 1; j <= c.TABNCT; ++j) {
        srnames(c.CTDICX[j], x.CT2NAM, x.CT2LBL, W);
        for (int32 y = 1; y <= static_cast<int32>(c.CTLNLV[j]); ++y) {
          k.CT2VAL = static_cast<int32>(c.CTLMIN[j]) + y - 1;
          srvalue(c.CTDICX[j], k.CT2VAL, k.CT2LAB, W);
          first_order(s, j, y);
        }
      }
    } else if (c.TABNC1 > 0) {
      first_order(s, 0, 0);
    } else {
      one(s);
    }
    if (CMNGLB.ERRFLG) return;
  }
}
