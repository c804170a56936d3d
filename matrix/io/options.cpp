// The statement option block: the subcommand setters of the file statements and of PRINT,
// and the resets that start each file statement. A setter whose operand is a temporary keeps
// that operand's record (it would otherwise go with the pop) until the statement is done.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "matrix/core/runtime.h"

__attribute__((weak)) void ROWTYP(const int32& direction, const int32& kind, int32& number,
                                  char* word, flag& found);

using namespace mtc;

namespace {

bool failed() { return CMNGLB.ERRFLG != 0; }

OptBlk& ob() { return MXCMN.OPTBLK; }

// Records the setters took over from temporaries, given back by OPDROP.
struct Kept {
  static constexpr int32 CAP = 64;
  int32 records[CAP];
  int32 count = 0;
  void* W = nullptr;
};
Kept& kept() {
  static Kept k;
  return k;
}

int32 truncated(real64 x) {
  const real64 t = std::trunc(x);
  if (!(t >= -2147483647.0)) return t > 0 ? INT32_MAX : 0;
  return t > 2147483647.0 ? INT32_MAX : static_cast<int32>(t);
}

// The 1 x 1 value of a stack entry; false (with a report) when it is not one.
bool scalar(int32 slot, real64& value, void* W) {
  const int32 d = GSCLOD(slot, W);
  if (d <= 0) {
    if (!failed()) inter1("XQTOPT. SUBCOMMAND VALUE IS NOT A 1 BY 1 MATRIX. ENTRY=", slot);
    return false;
  }
  value = GSCVAL(GODWST(d, W), W);
  return !failed();
}

// The first 8 characters held in a record's first element.
void text(int32 rec, char* word, void* W) {
  ASGNWS(rec, W);
  if (failed()) return;
  const int32 loc = GTWLOC(rec, W);
  if (loc > 0) CHMVNC(WLOC(W, loc), 1, word, 1, 8);
  FREEWS(rec, W);
}

// record and columns (or elements) of the top operand into a field pair.
bool record_pair(int32* field, bool elements_count, bool record_first, void* W) {
  const int32 d = GETOPD(MXCMN.OTTOP, W);
  if (d <= 0) return false;
  const int32 size = elements_count ? ODROWS(W, d) * ODCOLS(W, d) : ODCOLS(W, d);
  const int32 rec = OPKEEP(d, W);
  field[record_first ? 0 : 1] = rec;
  field[record_first ? 1 : 0] = size;
  return true;
}

void pop_operands(void* W) { POPOPS(INOP2(W, MXCMN.ITPC), W); }

// SPLIT stays in force for later MSAVEs, so it keeps a copy of all its values: the operand
// may be a temporary or a variable that changes later. FACTOR lasts for its statement and
// keeps the operand's record, taken over when the operand is a temporary.
int32& split_copy() {
  static int32 record = 0;
  return record;
}

void split_or_factor(int32* field, bool split, void* W) {
  const int32 d = GETOPD(MXCMN.OTTOP, W);
  if (d <= 0) {
    ERRLIN(split ? 2031 : 2032, 3, W);
    return;
  }
  const int32 rows = ODROWS(W, d), cols = ODCOLS(W, d);
  int32 rec = 0;
  if (split) {
    rec = DUPWSR(rows * cols, GODWST(d, W), 1, W);
    if (rec == 0 || failed()) return;
    if (split_copy() != 0) DALCWS(split_copy(), W);
    split_copy() = rec;
  } else {
    rec = OPKEEP(d, W);
  }
  field[0] = rec;
  field[1] = rows;
  field[2] = cols;
  field[3] = 0;   // every value is in the record
  pop_operands(W);
}

void row_type(int32 kind, int32& number, void* W) {
  const int32 d = GETOPD(MXCMN.OTTOP, W);
  if (d <= 0) return;
  char word[8];
  std::memset(word, ' ', 8);
  text(GODWST(d, W), word, W);
  if (failed()) return;
  if (!::ROWTYP) {
    interr("XQTOPT. ROW TYPES OF MATRIX FILES ARE NOT AVAILABLE.");
    return;
  }
  flag found = 0;
  ::ROWTYP(2, kind, number, word, found);
  pop_operands(W);
}

}  // namespace

int32 OPKEEP(const int32& od, void* W) {
  if (ODTEMP(W, od) != 1) return GODWST(od, W);
  Kept& k = kept();
  if (k.count >= Kept::CAP) OPDROP(W);
  k.W = W;
  const int32 rec = ODDTCH(od, W);
  if (rec != 0) k.records[k.count++] = rec;
  return rec;
}

void OPDROP(void* W) {
  Kept& k = kept();
  void* area = W != nullptr ? W : k.W;
  for (int32 i = 0; i < k.count && area != nullptr; ++i) DALCWS(k.records[i], area);
  k.count = 0;
}

void OPFORGET() {
  kept().count = 0;
  split_copy() = 0;
}

// The operands the compiler recorded must be on the stack above the named variables.
static bool operands_there(void* W) {
  if (MXCMN.OTTOP - MXCMN.OTNVAR >= INOP2(W, MXCMN.ITPC)) return true;
  inter2("XQTOPT. NOT ENOUGH ODS ON STACK.", MXCMN.OTTOP, MXCMN.OTNVAR);
  return false;
}

void XQTOPT(const int32& subclass, void* W) {
  if (!operands_there(W)) return;
  OptBlk& o = ob();
  const int32 top = MXCMN.OTTOP;
  real64 value = 0.0;
  switch (subclass) {
    case 1:
      if (record_pair(o.OBFMT, false, true, W)) pop_operands(W);
      return;
    case 2:
      if (!scalar(top, value, W)) return;
      o.OBFILE = truncated(value);
      break;
    case 3: {
      const int32 d = GETOPD(top, W);
      if (d <= 0) {
        ERRLIN(2028, 3, W);
        return;
      }
      const int32 rec = GODWST(d, W), n = ODROWS(W, d) * ODCOLS(W, d);
      ASGNWS(rec, W);
      if (failed()) return;
      const real64* e = WLOC(W, GTWLOC(rec, W));
      if (n == 1) {
        o.OBSIZE[0] = truncated(e[0]);
        o.OBSIZE[1] = 1;
      } else if (n == 2) {
        o.OBSIZE[0] = truncated(e[0]);
        o.OBSIZE[1] = truncated(e[1]);
      }
      FREEWS(rec, W);
      if (n != 1 && n != 2) {
        ERRLIN(2039, 3, W);
        return;
      }
      break;
    }
    case 4:
      o.OBRRD = 1;
      break;
    case 5:
    case 8: {
      const int32 d = GETOPD(top, W);
      if (d <= 0) return;
      text(GODWST(d, W), o.OBMODE, W);
      if (failed()) return;
      break;
    }
    case 6: {
      real64 a = 0, b = 0, c = 0;
      if (!scalar(top, c, W) || !scalar(top - 1, b, W) || !scalar(top - 2, a, W)) return;
      o.OBFLD3 = truncated(c);
      o.OBFLD2 = truncated(b);
      o.OBFLD1 = truncated(a);
      break;
    }
    case 7:
      o.OBHOLD = 1;
      break;
    case 13:
      if (record_pair(o.OBVARS, false, true, W)) pop_operands(W);
      return;
    case 14: {
      if (GETOPD(top, W) <= 0) {
        ERRLIN(158, 3, W);
        return;
      }
      if (record_pair(o.OBSNAM, true, false, W)) pop_operands(W);
      return;
    }
    case 15:
    case 16: {
      real64 code = 0;
      if (!scalar(top - 1, value, W) || !scalar(top, code, W)) return;
      if (subclass == 15) {
        o.OBMISV = value;
        o.OBMISS = truncated(code);
      } else {
        o.OBSYSV = value;
        o.OBSYSM = truncated(code);
      }
      break;
    }
    case 17: {
      const int32 k = GACTOD(top, W);
      if (k <= 0) return;
      o.OBGNAM = k;
      if (ODKIND(W, k) == OD_DIRECT) {
        if (ODLOCK(W, k) == 1) {
          ERRLIN(171, 3, W);
          return;
        }
        FREEOD(k, W);
      }
      break;
    }
    case 18:
      if (record_pair(o.OBSTRS, false, true, W)) pop_operands(W);
      return;
    case 21:
      row_type(1, o.OBMGTP, W);
      return;
    case 22:
      row_type(2, o.OBMSTP, W);
      return;
    case 23:
      split_or_factor(o.OBSPLT, true, W);
      return;
    case 24:
      split_or_factor(o.OBFACT, false, W);
      return;
    case 25:
      if (record_pair(o.OBSPLN, false, true, W)) pop_operands(W);
      return;
    case 26:
      if (record_pair(o.OBFACN, false, true, W)) pop_operands(W);
      return;
    default:
      return;   // subclasses 9 to 12, 19 and 20 of the file statements do nothing
  }
  pop_operands(W);
}

void XQTOPX(const int32& subclass, void* W) {
  if (!operands_there(W)) return;
  OptBlk& o = ob();
  const int32 top = MXCMN.OTTOP;
  switch (subclass) {
    case 1:
      if (!record_pair(o.OBFMT, false, true, W)) return;
      break;
    case 9:
      if (GETOPD(top, W) <= 0) {
        ERRLIN(141, 3, W);
        return;
      }
      if (!record_pair(o.OBCNAM, true, true, W)) return;
      break;
    case 10:
      if (GETOPD(top, W) <= 0) {
        ERRLIN(140, 3, W);
        return;
      }
      if (!record_pair(o.OBRNAM, true, true, W)) return;
      break;
    case 11:
      if (!record_pair(o.OBTITL, false, true, W)) return;
      break;
    case 12: {
      // The value is read with its record pinned: it may have been paged out.
      real64 value = 0.0;
      if (!scalar(top, value, W)) return;
      o.OBSPAC = truncated(value);
      break;
    }
    case 19:
      if (!record_pair(o.OBRLAB, false, true, W)) return;
      break;
    case 20:
      if (!record_pair(o.OBCLAB, false, true, W)) return;
      break;
    default:
      return;
  }
  pop_operands(W);
}

void XRSRED() {
  OptBlk& o = ob();
  OPDROP(nullptr);
  o.OBSIZE[0] = o.OBSIZE[1] = 0;
  o.OBFILE = 0;
  o.OBFLD1 = o.OBFLD2 = o.OBFLD3 = 0;
  std::memcpy(o.OBMODE, "RECTANGU", 8);
  o.OBRRD = 0;
  o.OBFMT[0] = o.OBFMT[1] = 0;
}

void XRSWRT() {
  OptBlk& o = ob();
  OPDROP(nullptr);
  o.OBFILE = 0;
  o.OBFLD1 = o.OBFLD2 = o.OBFLD3 = 0;
  std::memcpy(o.OBMODE, "RECTANGU", 8);
  o.OBHOLD = 0;
  o.OBFMT[0] = o.OBFMT[1] = 0;
}

void XRSGET() {
  OptBlk& o = ob();
  OPDROP(nullptr);
  o.OBMISS = o.OBSYSM = 0;
  o.OBMISV = o.OBSYSV = 0.0;
  o.OBGNAM = 0;
  o.OBVARS[1] = 0;
  o.OBFILE = 999;
}

void XRSSAV() {
  OptBlk& o = ob();
  OPDROP(nullptr);
  o.OBSNAM[0] = 0;
  o.OBVARS[1] = 0;
  o.OBSTRS[1] = 0;
  o.OBFILE = 999;
}

void XRSMGT() {
  OPDROP(nullptr);
  ob().OBMGTP = 0;
}

void XRSMSV() {
  OptBlk& o = ob();
  OPDROP(nullptr);
  o.OBMSTP = 0;
  o.OBFACT[0] = o.OBFACT[1] = o.OBFACT[2] = 0;
  o.OBFACN[1] = 0;
  o.OBSPLN[1] = 0;
  o.OBVARS[1] = 0;
}

