// The MATRIX subcommand: IN(file) names the matrix-format file the cell statistics are read
// from instead of the cases, OUT(file) the one they are written to; "*" is the active file.
// Only the first pass parses the file references; later passes check the shape and leave the
// units as the first pass set them.
#include "host/ctl/files.h"
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_slash_or_end;
using parse::next;

namespace {

// One IN(...) or OUT(...) file, its keyword current; false after a bad shape (reported).
bool file_spec(int32* Wi, bool input) {
  MnvCtl& c = MNVCTL;
  const bool later = MNVWKA.LATPAS;
  flag& requested = input ? c.MATIN : c.MATOUT;
  int32& unit = input ? CMNMTI.MTIUNT : CMNMTX.MTXUNT;
  const int32 shape = input ? 12220 : 12224;
  if (!later) {
    if (requested) ERROR(input ? 12219 : 12223, 3, 2);   // given twice: the last one holds
    requested = 0;
    unit = 0;
  }
  auto bad = [&]() {
    ERROR(shape, 3, -4);
    SKPSUB(Wi, MNVWKA.TOKSTA);
    return false;
  };
  next(Wi);
  if (!at_code(TC_LPAREN)) return bad();
  next(Wi);
  if (at_slash_or_end() || at_code(TC_RPAREN)) return bad();
  if (!at_code(TC_STAR) && !later) {
    int32 err = 0;
    const int32 mode = input ? 1 : 2, option = 0, kind = 9;
    FILREF(unit, mode, option, kind, err);
    if (err != 0) {
      ERROR(err, 3, -4);
      SKPSUB(Wi, MNVWKA.TOKSTA);
      return false;
    }
  }
  next(Wi);
  if (!at_code(TC_RPAREN)) return bad();
  if (!later) {
    (input ? CMNMTI.MTIACT : CMNMTX.MTXACT) = unit == 0 ? 1 : 0;
    requested = 1;
  }
  return true;
}

}  // namespace

void MTIPRS(int32* Wi, real64*) { file_spec(Wi, true); }
void MTOPRS(int32* Wi, real64*) { file_spec(Wi, false); }

void MTXSUB(int32* Wi, real64* Wr, flag& mtingv) {
  bool read = false;
  next(Wi);
  for (;;) {
    if (at_code(TC_EQ)) next(Wi);
    if (at_slash_or_end()) {
      if (!read) parse::syntax(12240);
      return;
    }
    const char* text = CMASYM.TOKTXT;
    const bool word = CMNSYM.TOKCLS == TK_WORD;
    if (word && CMNSYM.TOKLEN >= 2 && QCMPCC(text, 1, "IN", 1, 2)) {
      mtingv = 1;
      if (!file_spec(Wi, true)) return;
    } else if (word && CMNSYM.TOKLEN >= 3 && QCMPCC(text, 1, "OUT", 1, 3)) {
      if (!file_spec(Wi, false)) return;
    } else {
      parse::syntax(12218);   // the dispatcher skips to the next slash
      return;
    }
    read = true;
    // Both on the active file would open it for writing before it has been read.
    if (!MNVWKA.LATPAS && MNVCTL.MATIN && MNVCTL.MATOUT && CMNMTI.MTIACT && CMNMTX.MTXACT) {
      parse::syntax(12239);
      return;
    }
    next(Wi);   // past the closing parenthesis
  }
}
