// Assignment and subscripting: whole-matrix stores, scattered stores into subscripted
// elements, subscripted fetches, and the index checks shared with GET and READ. Every index
// is checked before the first element moves, so a refused store leaves the target unchanged.
#include <algorithm>
#include <cmath>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

// Most runtime calls here return nothing and report trouble through this flag, so it is tested
// after each group of them before their results are used.
bool failed() { return CMNGLB.ERRFLG != 0; }

// One dimension's indices: absent (first 0), a range first..first+count-1, or the count
// values at work-area location first. od is the subscript's direct OD when it has one.
struct Index {
  // Both first and od at 0 mean that the dimension has no subscript; present() tests both because
  // pin() fills first only later.
  int32 first = 0;
  int32 count = 1;
  flag range = 1;
  int32 od = 0;
  bool present() const { return first > 0 || od > 0; }
};

// An absent index yields 1. Listed values are truncated, so 2.7 selects element 2; REALTI
// truncates in the same way, so the value it checks is the value used here.
int32 nth(const Index& x, int32 k, void* W) {
  if (x.first <= 0) return 1;
  if (x.range) return x.first + k;
  return static_cast<int32>(std::trunc(*WLOC(W, x.first + k)));
}

bool is_vector(int32 od, void* W) { return ODROWS(W, od) == 1 || ODCOLS(W, od) == 1; }

int32 elements(int32 od, void* W) { return ODROWS(W, od) * ODCOLS(W, od); }

// Scatters (into) or gathers (out of) the rows x cols matrix at base through the two index
// specifications, the moved elements consecutive at other.
bool move(bool into, int32 base, int32 rows, int32 cols, Index row, Index col, int32 other,
          void* W) {
  // A lone row index is moved to the column side. For a 5x1 target with index 3, the next step
  // then views the matrix as 1x5, and the cell is base + 0*5 + 2.
  if (col.first <= 0) {
    col = row;
    row = Index();
  }
  if (row.first <= 0 && rows > 1) {
    cols = rows;
    rows = 1;
  }
  // Both dimensions are tested before the loops start, so a bad column index cannot leave some
  // rows already written.
  if (row.first > 0 && !REALTI(row.first, row.count, row.range, rows, W)) return false;
  if (col.first > 0 && !REALTI(col.first, col.count, col.range, cols, W)) return false;
  const int32 nr = row.first > 0 ? row.count : 1, nc = col.first > 0 ? col.count : 1;
  int32 next = other;
  for (int32 i = 0; i < nr; ++i) {
    const int32 r = nth(row, i, W);
    for (int32 j = 0; j < nc; ++j) {
      const int32 c = nth(col, j, W);
      // Storage is by rows: in a 3x4 matrix, element (2,3) lies at base + 1*4 + 2 = base + 6. The
      // other side simply advances by one, in the same row-by-row order.
      real64* cell = WLOC(W, base + (r - 1) * cols + (c - 1));
      real64* moved = WLOC(W, next++);
      if (into)
        *cell = *moved;
      else
        *moved = *cell;
    }
  }
  return true;
}

// Pins the records behind a direct subscript and points its index list at them.
void pin(Index& x, void* W) {
  // An index without a direct OD is left as it is. The location is asked for only once ASGNWS has
  // succeeded; after a failure first is still 0, so callers must test failed() before they use the
  // index.
  if (x.od <= 0) return;
  const int32 rec = GODWST(x.od, W);
  ASGNWS(rec, W);
  if (failed()) return;
  x.first = GTWLOC(rec, W);
  x.count = elements(x.od, W);
  x.range = 0;
}

void unpin(const Index& x, void* W) {
  if (x.od > 0) FREEWS(GODWST(x.od, W), W);
}

}  // namespace

void XQTASG(void* W) {
  const int32 top = MXCMN.OTTOP;
  const int32 ns = top > MXCMN.OTNVAR ? ODNSUB(W, top) : 0;
  // The stack must hold the target on top, ns subscripts beneath it and the value below those: ns
  // + 2 entries above the named variables.
  if (top - MXCMN.OTNVAR < ns + 2) {
    inter2("XQTASG. NOT ENOUGH ODS ON STACK.", top, MXCMN.OTNVAR);
    return;
  }
  const int32 value = top - ns - 1;
  // A value with subscripts of its own has those entries below it. Their count is read before the
  // store runs, because the store may change the value's OD.
  const int32 extra = value > MXCMN.OTNVAR ? ODNSUB(W, value) : 0;
  if (ns > 0)
    XSBASG(W);
  else
    XQTSTO(W);
  // The operands are popped whether the store succeeded or was refused. With two subscripts on the
  // target and none on the value, that is 4 entries.
  POPOPS(ns + 2 + extra, W);
}

int32 XQTSTO(void* W) {
  const int32 top = MXCMN.OTTOP;
  // The target is looked up with GACTOD because it need not hold a matrix yet; the value must,
  // hence GETOPD.
  const int32 t = GACTOD(top, W);
  const int32 v = GETOPD(top - 1, W);
  if (v <= 0) {
    ERRLIN(22, 3, W);
    return 0;
  }
  if (t <= 0) return 0;
  if (ODKIND(W, t) == OD_DIRECT && ODLOCK(W, t) == 1) {
    ERRLIN(30, 3, W);
    return 0;
  }
  // The dimensions are taken now because for A = A the target's OD is also the value's, and it is
  // freed and initialized again below.
  const int32 rows = ODROWS(W, v), cols = ODCOLS(W, v);
  int32 rec = 0;
  // A temporary gives up its record without a copy. Anything else is duplicated, so the two names
  // never share storage.
  if (ODTEMP(W, v) == 1) {
    rec = ODDTCH(v, W);
  } else {
    rec = DUPWSR(rows * cols, GODWST(v, W), 1, W);
    if (rec == 0 || failed()) return 0;
  }
  // The old matrix is released only when the new record is in hand: a failed copy leaves the
  // target as it was, and A = A still has its source to copy from.
  if (ODKIND(W, t) == OD_DIRECT) FREEOD(t, W);
  ODKIND(W, t) = OD_DIRECT;
  INITOD(t, W);
  ODROWS(W, t) = rows;
  ODCOLS(W, t) = cols;
  ODNSUB(W, t) = 0;
  ODALR(W, t) = rec;
  // With the mark cleared, a later store from this matrix copies the record instead of taking it
  // away.
  ODTEMP(W, t) = 0;
  return 1;
}

int32 XSBASG(void* W) {
  const int32 top = MXCMN.OTTOP;
  const int32 t = GETOPD(top, W);
  if (t <= 0) {
    ERRLIN(31, 3, W);
    return 0;
  }
  if (ODLOCK(W, t) == 1) {
    ERRLIN(30, 3, W);
    return 0;
  }
  const int32 r = ODROWS(W, t), c = ODCOLS(W, t);
  const int32 ns = ODNSUB(W, top);
  // A single subscript is allowed only on a vector; a target with two or more rows and columns
  // needs both.
  if (ns != 2 && r >= 2 && c >= 2) {
    ERRLIN(23, 3, W);
    return 0;
  }
  const int32 v = GETOPD(top - ns - 1, W);
  if (v <= 0) {
    ERRLIN(22, 3, W);
    return 0;
  }
  int32 rsub = 0, csub = 0;
  if (ns == 1) {
    const int32 s = GACTOD(top - 1, W);
    if (s <= 0) {
      ERRLIN(24, 3, W);
      return 0;
    }
    (r > 1 ? rsub : csub) = s;
  } else if (ns == 2) {
    // The row subscript was pushed first, so it lies below the column subscript.
    rsub = GACTOD(top - 2, W);
    csub = GACTOD(top - 1, W);
    if (rsub <= 0 || csub <= 0) {
      ERRLIN(24, 3, W);
      return 0;
    }
  } else {
    inter1("XSBASG. WRONG NUMBER OF SUBSCRIPTS", ns);
    return 0;
  }
  Index row, col;
  if (rsub > 0) {
    switch (ODKIND(W, rsub)) {
      case OD_UNDEF: ERRLIN(25, 3, W); return 0;
      case OD_DIRECT: row.od = rsub; break;
      // An empty subscript selects the whole dimension, expressed as the range 1..r.
      case OD_EMPTY: row.first = 1; row.count = r; break;
      default: inter1("XSBASG. BAD ODTYPE(RSUBOD)", ODKIND(W, rsub)); return 0;
    }
  }
  if (csub > 0) {
    switch (ODKIND(W, csub)) {
      // An undefined column subscript is a missing subscript to the user.
      case OD_UNDEF: ERRLIN(24, 3, W); return 0;
      case OD_DIRECT: col.od = csub; break;
      case OD_EMPTY: col.first = 1; col.count = c; break;
      default: inter1("XSBASG. BAD ODTYPE(CSUBOD)", ODKIND(W, csub)); return 0;
    }
  }
  if (row.od > 0 && !is_vector(row.od, W)) {
    ERRLIN(26, 3, W);
    return 0;
  }
  if (col.od > 0 && !is_vector(col.od, W)) {
    ERRLIN(27, 3, W);
    return 0;
  }
  // The sizes come from the ODs because count is not filled until pin(). For a 5x1 target with a
  // list of 3 row indices, nr = 3 and nc = 1, so the value must be 3x1.
  const int32 nr = row.od > 0 ? elements(row.od, W) : row.present() ? row.count : 1;
  const int32 nc = col.od > 0 ? elements(col.od, W) : col.present() ? col.count : 1;
  // The value fills the region exactly: no scalar is spread over it, and where one dimension
  // has no subscript the value must still hold as many elements as the region.
  if ((row.present() && ODROWS(W, v) != nr) || (col.present() && ODCOLS(W, v) != nc) ||
      int64_t{ODROWS(W, v)} * ODCOLS(W, v) != int64_t{nr} * nc) {
    ERRLIN(28, 3, W);
    return 0;
  }
  // A value or subscript that is the target itself is read from a copy, since the scatter
  // writes into the target.
  const int32 target_rec = GODWST(t, W);
  // Slot 0 holds the copy for the value, 1 for the row and 2 for the column subscript; 0 means
  // that no copy was made.
  int32 copies[3] = {0, 0, 0};
  int32 source = GODWST(v, W);
  if (v == t) {
    copies[0] = source = DUPWSR(r * c, target_rec, 1, W);
    if (source == 0 || failed()) return 0;
  }
  Index* subs[2] = {&row, &col};
  // The element count of a copied subscript is still needed after its od has been cleared.
  int32 saved_od[2] = {row.od, col.od};
  for (int32 k = 0; k < 2; ++k) {
    Index& x = *subs[k];
    if (x.od != t) continue;
    copies[k + 1] = DUPWSR(r * c, target_rec, 1, W);
    if (copies[k + 1] == 0 || failed()) break;
  }
  bool stored = false;
  if (!failed()) {
    // Target, source and index lists are all assigned before any of their locations is taken for
    // the scatter.
    ASGNWS(target_rec, W);
    ASGNWS(source, W);
    for (int32 k = 0; k < 2; ++k) {
      Index& x = *subs[k];
      if (copies[k + 1] != 0) {
        ASGNWS(copies[k + 1], W);
        x.first = GTWLOC(copies[k + 1], W);
        x.count = elements(saved_od[k], W);
        x.range = 0;
        x.od = 0;
      } else {
        pin(x, W);
      }
    }
    // A false result here means that an index was outside the target; error 29 is raised further
    // down, after the records are released.
    if (!failed())
      stored = SUBINT(GTWLOC(target_rec, W), r, c, row.first, row.count, row.range, col.first,
                      col.count, col.range, GTWLOC(source, W), W);
    for (int32 k = 0; k < 2; ++k) {
      if (copies[k + 1] != 0)
        FREEWS(copies[k + 1], W);
      else
        unpin(*subs[k], W);
    }
    FREEWS(source, W);
    FREEWS(target_rec, W);
  }
  for (int32 rec : copies)
    if (rec != 0) DALCWS(rec, W);
  // An error already flagged is not followed by a second message about the index.
  if (failed()) return 0;
  if (!stored) {
    ERRLIN(29, 3, W);
    return 0;
  }
  ODNSUB(W, t) = 0;
  return 1;
}

void XQTSBR(void* W) {
  const int32 top = MXCMN.OTTOP;
  if (top - MXCMN.OTNVAR < ODNSUB(W, top) + 1) {
    inter2("XQTSBR. NOT ENOUGH ODS ON STACK.", top, MXCMN.OTNVAR);
    return;
  }
  // A name with "(" that holds no matrix is most often a function name mistyped: one
  // message says both that no matrix and that no function has the name.
  const int32 named = GACTOD(top, W);
  if (named >= 1 && named <= MXCMN.OTNVAR && ODKIND(W, named) != OD_DIRECT) {
    char line[133];
    LBCLR(line);
    LBSTR(line, "Matrix - '");
    LBNUMC(line, ODNAME(W, named), 1, 8);
    LBSTR(line, "' is undefined, and no function has that name");
    DSPLCK(2, 1);
    LBPRT(2, 1, line);
    ERRLIN(49, 3, W);
    return;
  }
  const int32 t = GETOPD(top, W);
  if (t <= 0) {
    ERRLIN(49, 3, W);
    return;
  }
  const int32 r = ODROWS(W, t), c = ODCOLS(W, t);
  const int32 ns = ODNSUB(W, top);
  if (ns != 2 && r != 1 && c != 1) {
    ERRLIN(55, 3, W);
    return;
  }
  int32 rsub = 0, csub = 0;
  if (ns == 1) {
    const int32 s = GACTOD(top - 1, W);
    if (s <= 0) {
      ERRLIN(56, 3, W);
      return;
    }
    (r > 1 ? rsub : csub) = s;
  } else if (ns == 2) {
    rsub = GACTOD(top - 2, W);
    csub = GACTOD(top - 1, W);
    // Both subscripts are tested before returning, so two undefined ones give two messages.
    if (rsub <= 0) ERRLIN(50, 3, W);
    if (csub <= 0) ERRLIN(51, 3, W);
    if (rsub <= 0 || csub <= 0) return;
  } else {
    interr("XQTSBR. BAD NUMBER OF SUBSCRIPTS.");
    return;
  }
  Index row, col;
  if (rsub > 0) {
    switch (ODKIND(W, rsub)) {
      case OD_UNDEF: ERRLIN(50, 3, W); return;
      case OD_DIRECT:
        if (!is_vector(rsub, W)) {
          ERRLIN(52, 3, W);
          return;
        }
        row.od = rsub;
        break;
      case OD_EMPTY: row.first = 1; row.count = r; break;
      default: inter1("XQTSBR. BAD ROWSUB OD TYPE.", ODKIND(W, rsub)); return;
    }
  }
  if (csub > 0) {
    switch (ODKIND(W, csub)) {
      case OD_UNDEF: ERRLIN(51, 3, W); return;
      case OD_DIRECT:
        if (!is_vector(csub, W)) {
          ERRLIN(53, 3, W);
          return;
        }
        col.od = csub;
        break;
      case OD_EMPTY: col.first = 1; col.count = c; break;
      default: inter1("XQTSBR. BAD COLSUB OD TYPE.", ODKIND(W, csub)); return;
    }
  }
  const int32 nr = row.od > 0 ? elements(row.od, W) : row.present() ? row.count : 1;
  const int32 nc = col.od > 0 ? elements(col.od, W) : col.present() ? col.count : 1;
  // The product is formed in 64 bits: two lists of 50000 indices would ask for 2500000000
  // elements, more than an int32 holds.
  const int64_t n = int64_t{nr} * nc;
  if (n > INT32_MAX) {
    ERRLIN(54, 3, W);
    return;
  }
  const int32 rec = GETWS(static_cast<int32>(n), W);
  if (rec == 0 || failed()) return;
  const int32 from = GODWST(t, W);
  ASGNWS(rec, W);
  ASGNWS(from, W);
  pin(row, W);
  pin(col, W);
  bool gathered = false;
  if (!failed())
    gathered = SUBGAT(GTWLOC(rec, W), static_cast<int32>(n), GTWLOC(from, W), r, c, row.first,
                      row.count, row.range, col.first, col.count, col.range, W);
  unpin(row, W);
  unpin(col, W);
  FREEWS(from, W);
  FREEWS(rec, W);
  // No OD owns the result record yet, so it must be released here. Error 54 is added only when
  // nothing else has been reported.
  if (!gathered || failed()) {
    DALCWS(rec, W);
    if (!failed()) ERRLIN(54, 3, W);
    return;
  }
  // The operands are popped only now, since the gather read from their records; the result then
  // takes their place.
  POPOPS(ns + 1, W);
  const int32 k = PSHOPS(OD_DIRECT, W);
  if (k <= 0) {
    DALCWS(rec, W);
    return;
  }
  ODROWS(W, k) = nr;
  ODCOLS(W, k) = nc;
  ODALR(W, k) = rec;
  // Marked temporary, the result can be handed to a variable by XQTSTO without another copy.
  ODTEMP(W, k) = 1;
}

flag REALTI(const int32& first, const int32& count, const flag& range, const int32& bound,
            void* W) {
  // A range needs only its ends checked: first 3 with count 4 ends at 6. The 64-bit sum cannot
  // wrap for a large count.
  if (range) return first >= 1 && int64_t{first} + count - 1 <= bound;
  for (int32 k = 0; k < count; ++k) {
    const real64 x = std::trunc(*WLOC(W, first + k));
    // Written as a negated test so that a NaN is refused too. With bound 5, 5.9 passes as 5 and
    // 0.9 fails as 0.
    if (!(x >= 1.0 && x <= static_cast<real64>(bound))) return 0;
  }
  return 1;
}

flag SUBINT(const int32& base, const int32& rows, const int32& cols, const int32& rfirst,
            const int32& rcount, const flag& rrange, const int32& cfirst, const int32& ccount,
            const flag& crange, const int32& from, void* W) {
  // The od fields stay 0: callers pass locations of index lists that they have already pinned.
  Index row, col;
  row.first = rfirst; row.count = rcount; row.range = rrange;
  col.first = cfirst; col.count = ccount; col.range = crange;
  return move(true, base, rows, cols, row, col, from, W);
}

flag SUBGAT(const int32& to, const int32& n, const int32& from, const int32& rows,
            const int32& cols, const int32& rfirst, const int32& rcount, const flag& rrange,
            const int32& cfirst, const int32& ccount, const flag& crange, void* W) {
  Index row, col;
  row.first = rfirst; row.count = rcount; row.range = rrange;
  col.first = cfirst; col.count = ccount; col.range = crange;
  return move(false, from, rows, cols, row, col, to, W);
}

