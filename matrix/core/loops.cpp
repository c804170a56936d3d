// Loops and jumps of the running program: conditional and plain jumps, LOOP start, test and
// end over the control-register stack, and the guard that counts backward jumps per loop.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

bool failed() { return CMNGLB.ERRFLG != 0; }

// Grows a table of int32 columns of one capacity by step entries; the new capacity, or 0.
int32 grow(int32* const* columns, int32 count, int32& cap, int32 step, void* W) {
  // A first column location of 0 means the table was never allocated, so there is nothing to grow.
  if (columns[0] == nullptr || *columns[0] <= 0) return 0;
  const int32 newcap = cap + step, words = count * newcap;
  int32 loc = 0, got = 0;
  GETMEM(loc, 4, words, 4, got, W);
  if (got < words) {
    if (got > 0) FREMEM(loc, 4, 4, got, W);
    TBSHRT();
    return 0;
  }
  int32* base = static_cast<int32*>(W);
  // Clearing the whole block first leaves the added entries at 0 once the old ones are copied in.
  std::fill(base + loc - 1, base + loc - 1 + words, 0);
  // Taken before the loop replaces the first column location. The columns must lie in one block,
  // in the order given, for this to be its start.
  const int32 oldblock = *columns[0] + 1;
  for (int32 k = 0; k < count; ++k) {
    const int32 column = loc - 1 + k * newcap;
    std::copy_n(base + *columns[k], cap, base + column);
    *columns[k] = column;
  }
  FREMEM(oldblock, 4, 4, count * cap, W);
  cap = newcap;
  return newcap;
}

void show(CText first, int32 value, void* W) {
  char line[133];
  LBCLR(line);
  LBSTR(line, first);
  LBINT(line, value, 0);
  DSPLCK(2, 1);
  LBPRT(2, 1, line);
}

// The value of a 1 x 1 loop operand truncated toward zero, or false when it is missing, not
// 1 x 1, or beyond the integer range.
bool loop_value(int32 od, int32& value, void* W) {
  if (od <= 0 || !ISSCAL(od, W)) return false;
  // Truncation makes 2.9 into 2 and -2.9 into -2. The range is tested before the cast because
  // converting a value outside int32 is undefined in C++. NaN and infinity fail as well.
  const real64 x = std::trunc(GSCVAL(GODWST(od, W), W));
  if (failed() || !std::isfinite(x) || x < -2147483647.0 || x > 2147483647.0) return false;
  value = static_cast<int32>(x);
  return true;
}

}  // namespace

// Kind 1 jumps without a condition, kind 2 when the condition is false and kind 3 when it is true.
// ITNEXT is written only for a jump that is taken.
void XQTJMP(flag& running, void* W) {
  const int32 pc = MXCMN.ITPC, kind = INOP1(W, pc);
  bool taken = kind == 1;
  if (!taken) {
    if (MXCMN.OTTOP <= MXCMN.OTNVAR) {
      inter2("XQTJMP. NO CONDITION ON THE STACK.", MXCMN.OTTOP, MXCMN.OTNVAR);
      running = 0;
      return;
    }
    const int32 od = GSCLOD(MXCMN.OTTOP, W);
    real64 value = 0.0;
    if (od > 0)
      value = GSCVAL(GODWST(od, W), W);
    else
      ERRLIN(67, 3, W);
    // The condition is popped whether or not the jump is taken, so both paths leave the same
    // stack. Its value has to be read first.
    POPOPS(1, W);
    // Only a value greater than 0 is true; NaN is not.
    const bool positive = value > 0.0;
    taken = kind == 2 ? !positive : positive;
  }
  // Tested even when the jump would not be taken, so an unpatched jump stops the run on first
  // contact.
  if (INOP2(W, pc) == 1) {
    inter1("XQTJMP. INVALID JMP ADDRESS. JMP NOT PERFORMED.", pc);
    running = 0;
    return;
  }
  if (!taken) return;
  const int32 target = INJMP(W, pc);
  MXCMN.ITNEXT = target;
  // A jump to itself could never end, so it is an error. Only backward jumps are counted against
  // MXLOOP.
  if (target == pc) {
    ERRLIN(250, 3, W);
    running = 0;
  } else if (target < pc) {
    XQTMXL(pc, target, running, W);
  }
}

// Counts are kept per jump target. With MXLOOP at 40, the first jump to a target sets its count to
// 1, the 40th brings it to 40, and the 41st reports error 225 and stops the run, unless the count
// was reset in between.
void XQTMXL(const int32& from, const int32& to, flag& running, void* W) {
  int32 p = 0;
  for (int32 k = 1; k <= MXCMN.BJNUM; ++k)
    if (BJTGT(W, k) == to) {
      p = k;
      break;
    }
  if (p > 0) {
    if (BJCNT(W, p) + 1 <= CMNSYS.MXLOOP) {
      ++BJCNT(W, p);
    } else {
      ERRLIN(225, 3, W);
      running = 0;
      show("Current value of MXLOOP is ", CMNSYS.MXLOOP, W);
      // The innermost open loop supplies the name. A register left by a failed start holds 0 and
      // names nothing.
      const int32 var = MXCMN.CRTOP > 0 ? CRVAR(W, MXCMN.CRTOP) : 0;
      if (var > 0) {
        char line[133];
        LBCLR(line);
        LBSTR(line, "Name of the loop control ");
        LBSTR(line, "variable is  ");
        LBNUMC(line, ODNAME(W, var), 1, 8);
        DSPLCK(2, 1);
        LBPRT(2, 1, line);
      }
    }
  } else {
    if (MXCMN.BJNUM >= MXCMN.BJCAP && BJGROW(W) <= 0) {
      running = 0;
      return;
    }
    p = ++MXCMN.BJNUM;
    BJTGT(W, p) = to;
    BJCNT(W, p) = 1;
  }
  // A loop entered afresh, or an enclosing loop repeating, starts the count of the loop
  // repeated last from zero: each loop may repeat MXLOOP times per entry.
  const int32 lastfrom = MXCMN.BJLFRM, lastto = MXCMN.BJLTO;
  // The first test finds a last loop that ends before this one begins, the second a last loop
  // nested inside this one. After an inner jump from 20 to 10, an outer jump from 30 to 5 passes
  // the second test (5 < 10 and 20 < 30), so the count for target 10 returns to 0.
  if (lastfrom > 0 && (lastfrom < to || (to < lastto && lastfrom < from))) {
    for (int32 k = 1; k <= MXCMN.BJNUM; ++k)
      if (BJTGT(W, k) == lastto) {
        BJCNT(W, k) = 0;
        break;
      }
  }
  // Stored only after the comparison above, which needs the previous jump.
  MXCMN.BJLFRM = from;
  MXCMN.BJLTO = to;
}

// The control variable is on top of the stack and the first value is deepest, with the last value
// and step between them in the order INOP2 gives. A failed start still pushes a control register,
// if there is room, so that the later test and end of the loop find one of their own.
void XQTLPI(void* W) {
  const int32 pc = MXCMN.ITPC, top = MXCMN.OTTOP;
  const bool stepped = INOP1(W, pc) == 0;
  const int32 need = stepped ? 4 : 3;
  if (top - MXCMN.OTNVAR < need) {
    inter2("XQTLPI. NOT ENOUGH ODS ON STACK.", top, MXCMN.OTNVAR);
    return;
  }
  const int32 var = GACTOD(top, W);
  int32 first_od = 0, last_od = 0, step_od = 0;
  if (!stepped) {
    last_od = GETOPD(top - 1, W);
    first_od = GETOPD(top - 2, W);
  } else if (INOP2(W, pc) == 1) {
    last_od = GETOPD(top - 1, W);
    step_od = GETOPD(top - 2, W);
    first_od = GETOPD(top - 3, W);
  } else {
    step_od = GETOPD(top - 1, W);
    last_od = GETOPD(top - 2, W);
    first_od = GETOPD(top - 3, W);
  }
  bool error = failed();
  int32 first = 0, last = 0, step = 1;
  if (first_od <= 0) {
    ERRLIN(38, 3, W);
    error = true;
  }
  if (var <= 0) {
    interr("XQTLPI. CONTROL VAR OD IS BAD.");
    error = true;
  }
  if (last_od <= 0) {
    ERRLIN(39, 3, W);
    error = true;
  }
  if (first_od > 0 && var > 0 && last_od > 0) {
    if (!loop_value(first_od, first, W)) {
      ERRLIN(38, 3, W);
      error = true;
    }
    if (stepped && !loop_value(step_od, step, W)) {
      ERRLIN(40, 3, W);
      error = true;
    }
    if (!loop_value(last_od, last, W)) {
      ERRLIN(39, 3, W);
      error = true;
    }
    if (!error && step == 0) {
      ERRLIN(251, 3, W);
      error = true;
    }
    // The variable ends one step beyond the last value: that value must exist too.
    const int64_t beyond = int64_t{last} + step;
    // The sum is formed in 64 bits so that it cannot overflow itself. A last value of 2147483647
    // with step 1 gives 2147483648 and is refused.
    if (!error && (beyond > INT32_MAX || beyond < INT32_MIN)) {
      ERRLIN(39, 3, W);
      error = true;
    }
  }
  if (!error) {
    // A variable that is already 1 x 1 keeps its storage and is only locked; any other is rebuilt
    // as 1 x 1. The bounds are already held as integers, so freeing the old value cannot disturb
    // them, even if one came from this variable. XQTLPJ stores the first value.
    if (ISSCAL(var, W)) {
      ODLOCK(W, var) = 1;
    } else {
      if (ODKIND(W, var) == OD_DIRECT) FREEOD(var, W);
      ODKIND(W, var) = OD_DIRECT;
      ODROWS(W, var) = 1;
      ODCOLS(W, var) = 1;
      ODNSUB(W, var) = 0;
      ODTEMP(W, var) = 0;
      ODLOCK(W, var) = 1;
      ODALR(W, var) = GETWS(1, W);
      error = failed();
    }
  }
  if (MXCMN.CRTOP < MXCMN.CRCAP || CRGROW(W) > 0) {
    const int32 k = ++MXCMN.CRTOP;
    // On an error the register runs from 1 to 0 by 1, a range that allows no pass, and variable 0
    // tells XQTLPC there is nothing to unlock.
    CRVAR(W, k) = error ? 0 : var;
    CRCUR(W, k) = error ? 1 : first;
    CRSTEP(W, k) = error ? 1 : step;
    CREND(W, k) = error ? 0 : last;
  }
  POPOPS(stepped ? 4 : 3, W);
}

// Runs before each pass: it stores the current value in the variable, then tests it. For 1 to 3 by
// 1 the variable takes 1, 2 and 3, and the test that stores 4 ends the loop, so 4 remains
// afterwards. If the first value is already past the last, the body does not run.
void XQTLPJ(flag& running, void* W) {
  const int32 pc = MXCMN.ITPC;
  bool finished = true;
  const int32 k = MXCMN.CRTOP;
  if (k <= 0) {
    interr("XQTLPJ. CONTROL REG STACK UNDERFLOW.");
  } else {
    const int32 var = GSCLOD(CRVAR(W, k), W);
    if (var <= 0) {
      ERRLIN(42, 3, W);
    } else {
      const int32 rec = GODWST(var, W);
      if (const int32 at = SCRLOC(rec, W)) {
        *WLOC(W, at) = static_cast<real64>(CRCUR(W, k));   // a slot needs no pinning
      } else {
        // Workspace outside a slot is assigned before its location is asked for and given back
        // after the write, so each ASGNWS that succeeds is paired with a FREEWS.
        ASGNWS(rec, W);
        if (failed()) return;
        const int32 loc = GTWLOC(rec, W);
        if (loc > 0) *WLOC(W, loc) = static_cast<real64>(CRCUR(W, k));
        FREEWS(rec, W);
      }
      const int32 step = CRSTEP(W, k);
      // The sign of the step sets the direction of the test. XQTLPI has already refused a step of
      // 0.
      finished = step > 0 ? CRCUR(W, k) > CREND(W, k) : CRCUR(W, k) < CREND(W, k);
    }
  }
  if (finished) {
    if (INOP1(W, pc) == 1) {
      inter1("XQTLPJ. INVALID JMP ADDR: JMP NOT PATCHED.", pc);
      running = 0;
    } else {
      MXCMN.ITNEXT = INOP2(W, pc);
    }
  } else {
    // The register, not the variable, carries the count, so a value stored in the variable during
    // the body does not change the number of passes.
    CRCUR(W, k) += CRSTEP(W, k);
  }
}

void XQTLPC(void* W) {
  const int32 k = MXCMN.CRTOP;
  if (k <= 0) {
    interr("XQTLPC. CREG STACK UNDERFLOW.");
    return;
  }
  // Unlocks the variable XQTLPI locked. The register is dropped afterwards because it holds the
  // variable's number.
  if (CRVAR(W, k) > 0) ODLOCK(W, CRVAR(W, k)) = 0;
  MXCMN.CRTOP = k - 1;
}

void CRINIT(void* W) {
  const int32 words = CR_WORDS * CR_STEP;
  int32 loc = 0, got = 0;
  GETMEM(loc, 4, words, 4, got, W);
  if (got < words) {
    if (got > 0) FREMEM(loc, 4, 4, got, W);
    TBSHRT();
    return;
  }
  int32* base = static_cast<int32*>(W);
  std::fill(base + loc - 1, base + loc - 1 + words, 0);
  MXCMN.CRCAP = CR_STEP;
  // The four columns lie end to end, each CR_STEP entries long, and each location is one less than
  // its first word. CRGROW relies on this layout and on CRVAR being first.
  MXCMN.CRVAR = loc - 1;
  MXCMN.CRCUR = loc - 1 + CR_STEP;
  MXCMN.CRSTEP = loc - 1 + 2 * CR_STEP;
  MXCMN.CREND = loc - 1 + 3 * CR_STEP;
  MXCMN.CRTOP = 0;
}

int32 CRGROW(void* W) {
  int32* const columns[] = {&MXCMN.CRVAR, &MXCMN.CRCUR, &MXCMN.CRSTEP, &MXCMN.CREND};
  return grow(columns, CR_WORDS, MXCMN.CRCAP, CR_STEP, W);
}

// BJTGT must stay first in the list, since it marks the start of the block that is freed. Existing
// targets and counts are carried over, so a growth does not restart the MXLOOP guard.
int32 BJGROW(void* W) {
  int32* const columns[] = {&MXCMN.BJTGT, &MXCMN.BJCNT};
  return grow(columns, BJ_WORDS, MXCMN.BJCAP, BJ_STEP, W);
}

