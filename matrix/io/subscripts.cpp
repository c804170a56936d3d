// The subscript reader shared by READ and GET into a subscripted target. A missing subscript
// means one; an empty one means every row or column of the target.
#include "matrix/io/subscripts.h"

#include <string>
#include "matrix/functions/operands.h"

namespace mtc {
namespace {

void internal(const SubscriptMessages& m, const char* what, const int32* value) {
  const std::string text = std::string(m.routine) + ": " + what;
  const int32 n = static_cast<int32>(text.size());
  if (value)
    INTER1(CText(text.data(), n), n, *value);
  else
    INTERR(CText(text.data(), n), n);
}

bool subscript(int32 s, int32 whole, bool rowsub, const SubscriptMessages& m, int32& count,
               int32& firstloc, flag& range, std::vector<int32>& pinned, void* W) {
  // Slot 0 means no subscript was given: the caller's defaults stay, a range of one starting at
  // index 1.
  if (s == 0) return true;
  const int32 od = GACTOD(s, W);
  const int32 kind = od > 0 ? ODKIND(W, od) : 0;
  if (kind == OD_UNDEF) {
    error(m.undefined, W);
    return false;
  }
  // Only the count changes; firstloc and range keep their defaults, so the selection runs from 1
  // to whole.
  if (kind == OD_EMPTY) {
    count = whole;
    return true;
  }
  if (kind != OD_DIRECT) {
    internal(m, rowsub ? "BAD ODTYPE(RSUBOD)" : "BAD ODTYPE(CSUBOD)", &kind);
    return false;
  }
  // Either orientation will do, and a single value counts as a vector. One side is 1, so the
  // product below is the length.
  if (ODROWS(W, od) != 1 && ODCOLS(W, od) != 1) {
    error(m.notvector, W);
    return false;
  }
  count = ODROWS(W, od) * ODCOLS(W, od);
  const int32 rec = GODWST(od, W);
  ASGNWS(rec, W);
  if (failed()) return false;
  // Listed only once ASGNWS has succeeded, so unpin frees just the records really held.
  pinned.push_back(rec);
  // With range 0, firstloc is a work area location rather than an index, usable while the record
  // stays pinned.
  firstloc = GTWLOC(rec, W);
  range = 0;
  return true;
}

}  // namespace

// Does not empty the list, so a second call would free the same records again; read_subscripts
// clears it after a failure.
void Subscripts::unpin(void* W) const {
  for (int32 rec : pinned) FREEWS(rec, W);
}

bool read_subscripts(int32 nsub, int32 r0, int32 c0, const SubscriptMessages& m, Subscripts& s,
                     void* W) {
  const int32 top = MXCMN.OTTOP;
  int32 rslot = 0, cslot = 0;
  // A lone subscript selects rows when the target has more than one row, otherwise columns. For a
  // 5 by 1 target it is the row subscript, and the column stays at 1.
  if (nsub == 1) {
    if (r0 != 1 && c0 != 1) {
      error(m.onevector, W);
      return false;
    }
    (r0 > 1 ? rslot : cslot) = top - 1;
  } else if (nsub == 2) {
    rslot = top - 2;
    cslot = top - 1;
  } else {
    internal(m, "WRONG NUMBER OF SUBSCRIPTS", nullptr);
    return false;
  }
  // The row subscript may already be pinned when the column one fails, hence the release here.
  if ((rslot && !subscript(rslot, r0, true, m, s.nr, s.rfirst, s.rrange, s.pinned, W)) ||
      (cslot && !subscript(cslot, c0, false, m, s.nc, s.cfirst, s.crange, s.pinned, W))) {
    s.unpin(W);
    s.pinned.clear();
    return false;
  }
  return true;
}

}  // namespace mtc
