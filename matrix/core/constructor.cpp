// The matrix constructor: the items of one constructor row are joined side by side, the rows
// stacked one under the other. Only the item being copied and the result are pinned.
#include "matrix/core/runtime.h"

using namespace mtc;

namespace {

bool failed() { return CMNGLB.ERRFLG != 0; }

}  // namespace

void XQTCON(void* W) {
  const int32 n = INOP1(W, MXCMN.ITPC);
  const int32 first = MXCMN.OTTOP - n + 1;
  if (n < 1 || first <= MXCMN.OTNVAR) {
    inter2("XQTCON. NOT ENOUGH ODS ON STACK.", n, MXCMN.OTTOP - MXCMN.OTNVAR);
    return;
  }
  int32 total = 0, rows = 0, cols = 0;
  CNSHAP(total, rows, cols, first, W);
  if (failed()) return;
  const int32 rec = GETWS(total, W);
  if (rec == 0 || failed()) return;
  CSTRUT(rows, cols, total, rec, first, W);
  if (failed()) {
    DALCWS(rec, W);
    return;
  }
  POPOPS(n, W);
  const int32 k = PSHOPS(OD_DIRECT, W);
  if (k <= 0) {
    DALCWS(rec, W);
    return;
  }
  ODROWS(W, k) = rows;
  ODCOLS(W, k) = cols;
  ODALR(W, k) = rec;
  ODTEMP(W, k) = 1;
}

void CNSHAP(int32& total, int32& rows, int32& cols, const int32& first, void* W) {
  total = rows = cols = 0;
  int32 sumrows = 0, width = 0, number = 1;
  int32 i = first;
  while (i <= MXCMN.OTTOP) {
    int32 h = 0, w = 0;
    bool first_item = true;
    for (; i <= MXCMN.OTTOP && ODKIND(W, i) != OD_ROWMARK; ++i) {
      const int32 d = GETOPD(i, W);
      if (d <= 0) {
        ERRLIN(63, 3, W);
        return;
      }
      if (first_item) {
        h = ODROWS(W, d);
        first_item = false;
      } else if (ODROWS(W, d) != h) {
        ERRLIN(64, 3, W);
        return;
      }
      w += ODCOLS(W, d);
    }
    if (i > MXCMN.OTTOP) {
      interr("CNSHAP: CONSTRUCTOR ROW WITHOUT ITS ROW MARK.");
      return;
    }
    if (ODROWS(W, i) != number) {
      inter2("CNSHAP: ROW NUMBERS OUT OF SYNCH.", number, ODROWS(W, i));
      return;
    }
    if (number == 1) {
      width = w;
    } else if (w != width) {
      ERRLIN(65, 3, W);
      return;
    }
    sumrows += h;
    ++number;
    ++i;
  }
  const int64_t n = int64_t{sumrows} * width;
  if (n > INT32_MAX) {
    ERRLIN(177, 3, W);
    return;
  }
  rows = sumrows;
  cols = width;
  total = static_cast<int32>(n);
}

void CSTRUT(const int32& rows, const int32& cols, const int32& total, const int32& rec,
            const int32& first, void* W) {
  ASGNWS(rec, W);
  if (failed()) return;
  int32 offset = 0, heights = 0, copied = 0;
  int32 i = first;
  while (i <= MXCMN.OTTOP && !failed()) {
    int32 h = 0, column = 0;
    bool first_item = true;
    for (; i <= MXCMN.OTTOP && ODKIND(W, i) != OD_ROWMARK; ++i) {
      const int32 d = GETOPD(i, W);
      if (d <= 0) {
        ERRLIN(63, 3, W);
        break;
      }
      const int32 r = ODROWS(W, d), c = ODCOLS(W, d);
      if (first_item) {
        h = r;
        first_item = false;
      } else if (r != h) {
        ERRLIN(64, 3, W);
        break;
      }
      const int32 item = GODWST(d, W);
      ASGNWS(item, W);
      if (failed()) break;
      const int32 to = GTWLOC(rec, W), from = GTWLOC(item, W);
      for (int32 row = 0; row < r && c > 0; ++row)
        CPYRLS(to + offset + row * cols + column, from + row * c, c, W);
      FREEWS(item, W);
      column += c;
      copied += r * c;
    }
    if (failed()) break;
    if (column != cols) {
      ERRLIN(65, 3, W);
      break;
    }
    offset += h * cols;
    heights += h;
    ++i;
  }
  FREEWS(rec, W);
  if (failed()) return;
  if (heights != rows) {
    ERRLIN(64, 3, W);
  } else if (copied != total) {
    inter1("CSTRUT: TOTAL N OF ITEMS NE N OF ITEMS OF THE RESULT.", copied);
  }
}

