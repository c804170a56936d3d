// The PROBIT command: response OF total WITH covariates BY factor(min max), the factor
// before or after WITH, then the six subcommands. An error sets PBERR and the parse skips to
// the next slash, so one command can report several errors.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "probit/probit.h"

namespace {

// Keywords are blank-padded to eight characters, and their order is shared with PARSERS and the
// seen flags in PBPARS.
constexpr char SUBCMD[6][9] = {"LOG     ", "CRITERIA", "MODEL   ", "NATRESP ", "PRINT   ",
                               "MISSING "};
constexpr int32 TOTAL_STOPS[3] = {TC_SLASH, TC_BY, TC_WITH};
constexpr int32 FACTOR_STOPS[3] = {TC_LPAREN, TC_SLASH, TC_WITH};
constexpr int32 COVARIATE_STOPS[2] = {TC_SLASH, TC_BY};

bool atEnd() { return CMNSYM.TOKCLS == TK_END; }
bool atSlash() { return !atEnd() && CMNSYM.TOKCOD == TC_SLASH; }
bool atStop() { return atEnd() || atSlash(); }
// The end test comes first so that a code left in TOKCOD cannot match once the command has run
// out.
bool atCode(int32 code) { return !atEnd() && CMNSYM.TOKCOD == code; }
bool atNumber() { return CMNSYM.TOKCLS == TK_NUMBER; }
bool atWord() { return CMNSYM.TOKCLS == TK_WORD; }

void next(void* W) { SSNXT1(W, PBTBLK.PBTPOS); }

// A command error: reported, PBERR set; the caller then skips to the next slash.
void fault(int32 number, int32 cls = 3) {
  // It returns void so that a parser can report and leave in one statement, return fault(n). The
  // reading position does not move.
  ERROR(number, cls, 3);
  PBTBLK.PBERR = 1;
}

void skipToSlash(void* W) {
  while (!atStop()) next(W);
}

// A numeric variable is needed wherever PROBIT reads values as counts or doses.
bool numeric(int32 index, void* W) {
  // DICGET loads the variable's entry into CMNDIC, and a nonzero VARTYP there is refused.
  DICGET(index, W);
  if (CMNDIC.VARTYP != 0) {
    fault(705);
    return false;
  }
  return true;
}

// The list is first read into a scratch block of room entries, because its length is unknown until
// PRVRLT returns. Only a checked list is copied into blocks of exact size.
void PBCOVS(int32 mode, void* W) {
  PbtBlk& b = PBTBLK;
  // At least one entry, so the scratch request is never for zero. The same room bounds PRVRLT and
  // sizes the release below.
  const int32 room = std::max(CMNDIC.NVALS, 1);
  int32 temp = 0;
  if (QNOMEM(temp, 4, room, 4, W)) {
    fault(13502, 1);
    return;
  }
  b.PBNCOV = 0;
  PRVRLT(W, b.PBTPOS, 0, 1, COVARIATE_STOPS, mode, pbint(W, temp), room, b.PBNCOV, b.PBERR);
  if (!b.PBERR) {
    for (int32 k = 0; k < b.PBNCOV && !b.PBERR; ++k) numeric(pbint(W, temp)[k], W);
  }
  if (!b.PBERR) {
    if (QNOMEM(b.PBLCVX, 4, b.PBNCOV, 4, W)) {
      b.PBLCVX = 0;
      fault(13502, 1);
    } else if (QNOMEM(b.PBLCVN, 4, 2 * b.PBNCOV, 4, W)) {
      FREMEM(b.PBLCVX, 4, 4, b.PBNCOV, W);
      b.PBLCVX = b.PBLCVN = 0;
      fault(13502, 1);
    } else {
      pbheldcovariates(b.PBNCOV);
      SIMOVE(pbint(W, temp), pbint(W, b.PBLCVX), b.PBNCOV);
      DIVNML(b.PBNCOV, pbint(W, b.PBLCVX), pbint(W, b.PBLCVN), W);
    }
  }
  // After an error the count must not describe blocks that were never filled. The scratch block is
  // released on success and failure alike.
  if (b.PBERR) b.PBNCOV = 0;
  FREMEM(temp, 4, 4, room, W);
}

void PBFACT(int32 mode, void* W) {
  PbtBlk& b = PBTBLK;
  int32 count = 0;
  flag err = 0;
  // A local flag takes the outcome so that PBVFAC can be cleared on failure; elsewhere a nonzero
  // PBVFAC means there is a factor.
  PRVRLT(W, b.PBTPOS, 0, 1, FACTOR_STOPS, mode, &b.PBVFAC, 1, count, err);
  if (err) {
    b.PBERR = 1;
    b.PBVFAC = 0;
    return;
  }
  if (!numeric(b.PBVFAC, W)) return;
  if (!atCode(TC_LPAREN)) return fault(13511);
  real64 low = 0, high = 0;
  int32 code = 0;
  UTRNGE(W, b.PBTPOS, 0, 1, low, high, code);
  if (code != 0) return fault(13511 + code);   // 13513: the low end above the high end
  if (low == CMNMCH.RNGLO) return fault(13514, 2);
  if (high == CMNMCH.RNGHI) return fault(13515, 2);
  if (low == high) return fault(13516, 2);
  // Ends are cut toward zero: (1.2, 3.9) becomes 1 to 3, three levels. (1.2, 1.8) passes the
  // equality test above but collapses to 1 and 1, which the next test refuses.
  const real64 lo = std::trunc(low), hi = std::trunc(high);
  // Levels are counted in int32 and each one owns rows and columns: a range that cannot be
  // held is refused as a range, not left to overflow.
  if (!(hi > lo) || hi - lo + 1 > 100000 || std::fabs(lo) > 1e9 || std::fabs(hi) > 1e9)
    return fault(13516, 2);
  // The bounds are stored only after every range check, so a refused range leaves them unchanged.
  // Level v, counted from 0, is printed as PBFMIN + v.
  b.PBFMIN = static_cast<int32>(lo);
  b.PBFMAX = static_cast<int32>(hi);
  b.PBNLEV = b.PBFMAX - b.PBFMIN + 1;
  DIVNML(1, &b.PBVFAC, b.PBFNAM, W);
}

void PBVARS(void* W) {
  PbtBlk& b = PBTBLK;
  if (atStop()) return fault(13504);
  if (!atWord() || CMNSYM.TOKCOD != 0) return fault(702);
  // The token is cut or blank-padded to exactly eight characters for the dictionary search.
  char name[8];
  std::memset(name, ' ', 8);
  std::memcpy(name, CMASYM.TOKTXT, static_cast<size_t>(std::min(CMNSYM.TOKLEN, 8)));
  int32 index = 0;
  DICSCH(index, CText(name, 8), W);
  if (index <= 0) return fault(701);
  if (!numeric(index, W)) return;
  b.PBVRSP = index;
  next(W);
  if (atStop() || !QCMPCC("OF      ", 1, CMASYM.TOKTXT, 1, 8)) return fault(13504);
  next(W);
  int32 count = 0;
  PRVRLT(W, b.PBTPOS, 0, 1, TOTAL_STOPS, 3, &b.PBVTOT, 1, count, b.PBERR);
  if (b.PBERR) return;
  if (b.PBVTOT == b.PBVRSP) return fault(13504);
  if (!numeric(b.PBVTOT, W)) return;
  if (atCode(TC_WITH)) {
    next(W);
    if (atStop()) return fault(13504);
    PBCOVS(2, W);
    // In this order the factor is optional: a slash or the end after the covariates completes the
    // specification.
    if (b.PBERR || atStop()) return;
    next(W);   // past the BY that ended the covariates
    if (atStop()) return fault(13504);
    PBFACT(2, W);
    if (b.PBERR || atStop()) return;
    return fault(13509);
  }
  if (atCode(TC_BY)) {
    next(W);
    if (atStop()) return fault(13504);
    PBFACT(3, W);
    if (b.PBERR) return;
    // With BY first, WITH must still follow, since covariates are required in either order.
    if (!atCode(TC_WITH)) return fault(13504);
    next(W);
    if (atStop()) return fault(13504);
    PBCOVS(1, W);
    return;
  }
  // Reached when the total is followed by neither WITH nor BY.
  fault(13504);
}

// After the subcommand's keyword and an optional "=".
void past(void* W) {
  next(W);
  if (atCode(TC_EQ)) next(W);
}

// The end or a slash must follow a complete variable list or keyword value.
void finished() {
  if (!atStop()) fault(13509);
}

// With no value the logarithm is natural, a number sets the base, and NON turns logs off. For base
// 2 the limits report multiplies by ln 2 = 0.693 before exponentiating, so a log dose of 3 returns
// as a dose of 8.
void PBLOG(void* W) {
  PbtBlk& b = PBTBLK;
  past(W);
  if (atStop()) {
    b.PBLNAT = 1;
    return;
  }
  if (atNumber()) {
    if (!(CMNSYM.TOKVAL > 0)) return fault(13508);
    // A base of 1 has no logarithms to divide by.
    if (CMNSYM.TOKVAL == 1.0) return fault(13508);
    b.PBLBAS = CMNSYM.TOKVAL;
  } else if (atWord() && QEQUAL("NON")) {
    b.PBNOLG = 1;
  } else {
    return fault(13522);
  }
  next(W);
  finished();
}

// Reads repeated groups of keyword, parenthesis, number, parenthesis. A syntax error ends the
// loop, while a number out of range only leaves the earlier setting in place.
void PBCRIT(void* W) {
  PbtBlk& b = PBTBLK;
  past(W);
  bool ignored = false;
  while (!atStop() && !b.PBERR) {
    int32 item = 0;
    if (atWord() && (QEQUAL("OPT") || QEQUAL("CON"))) item = 1;
    else if (atWord() && QEQUAL("STE")) item = 2;
    else if (atWord() && QEQUAL("ITE")) item = 3;
    else if (atWord() && QEQUAL("P  ")) item = 4;
    if (item == 0) { fault(13510); break; }
    next(W);
    if (!atCode(TC_LPAREN)) { fault(13517); break; }
    next(W);
    if (atStop()) { fault(13510); break; }
    if (!atNumber()) { fault(13507); break; }
    const real64 v = CMNSYM.TOKVAL;
    switch (item) {
      case 1: if (v > 0) b.PBOPTT = v; else ignored = true; break;
      case 2: if (v > 0) b.PBSTPL = v; else ignored = true; break;
      case 3:
        // Rounds to the nearest whole number, 20.6 to 21 and 2.4 to 2. The upper bound keeps the
        // cast within int32.
        if (v >= 1 && v < 1e9) b.PBITER = static_cast<int32>(std::trunc(v + 0.5));
        else ignored = true;
        break;
      default: if (v >= 0 && v <= 1) b.PBHETP = v; else ignored = true; break;
    }
    next(W);
    if (!atCode(TC_RPAREN)) { fault(13518); break; }
    next(W);
  }
  // One message covers however many values were ignored. It calls ERROR directly, not fault, so
  // PBERR is not set by it.
  if (ignored) ERROR(13526, 1, 2);
}

void PBMODL(void* W) {
  PbtBlk& b = PBTBLK;
  past(W);
  if (atWord() && QEQUAL("PRO")) {
    // PBLOGI is not touched here, so this choice relies on the value it held before the
    // subcommand.
    b.PBPROB = 1;
  } else if (atWord() && QEQUAL("LOG")) {
    b.PBLOGI = 1;
    b.PBPROB = 0;
  } else if (atWord() && QEQUAL("BOT")) {
    b.PBPROB = 1;
    b.PBLOGI = 1;
  } else {
    return fault(13519);
  }
  next(W);
  finished();
}

void PBNATR(void* W) {
  PbtBlk& b = PBTBLK;
  past(W);
  if (atStop()) {
    b.PBNRES = 1;
    return;
  }
  if (!atNumber()) return fault(13507);
  // Zero is accepted but 1 is not: with c = 1, the form c + (1 - c) * F used in PBFREQ would be 1
  // whatever the dose.
  if (CMNSYM.TOKVAL < 0 || !(CMNSYM.TOKVAL < 1)) return fault(13521);
  b.PBNRAT = CMNSYM.TOKVAL;
  next(W);
  finished();
}

void PBPRNT(void* W) {
  PbtBlk& b = PBTBLK;
  past(W);
  if (atStop()) return;
  // A bare PRINT has already returned with the defaults intact. Any list replaces them, so the
  // flags are cleared first and the keywords then add up: CI RMP gives just those two.
  b.PBPPAR = b.PBPFRQ = b.PBPCI = b.PBPRMP = 0;
  while (!atStop()) {
    if (atWord() && QEQUAL("PAR")) b.PBPPAR = 1;
    else if (atWord() && QEQUAL("FRE")) b.PBPFRQ = 1;
    else if (atWord() && QEQUAL("CI ")) b.PBPCI = 1;
    else if (atWord() && QEQUAL("RMP")) b.PBPRMP = 1;
    else if (atWord() && QEQUAL("ALL")) b.PBPPAR = b.PBPFRQ = b.PBPCI = b.PBPRMP = 1;
    else if (atWord() && QEQUAL("DEF")) b.PBPFRQ = b.PBPCI = b.PBPRMP = 1;
    else if (atWord() && QEQUAL("NON")) {
      b.PBPPAR = b.PBPFRQ = b.PBPCI = b.PBPRMP = 0;
      // The words after NON are passed over unchecked, and they cannot switch a report back on.
      skipToSlash(W);
      return;
    } else {
      return fault(13523);
    }
    next(W);
  }
}

void PBMISS(void* W) {
  PbtBlk& b = PBTBLK;
  past(W);
  if (atStop()) return;
  if (atWord() && QEQUAL("EXC")) b.PBINCL = 0;
  else if (atWord() && QEQUAL("INC")) b.PBINCL = 1;
  else return fault(13524);
  next(W);
  finished();
}

using Subcommand = void (*)(void*);
// Entry i handles SUBCMD[i]; reorder both tables together.
constexpr Subcommand PARSERS[6] = {PBLOG, PBCRIT, PBMODL, PBNATR, PBPRNT, PBMISS};

}  // namespace

void PBPARS(void* W) {
  PbtBlk& b = PBTBLK;
  // PBVARS expects the response name as the current token, so both reads must come before it.
  next(W);
  next(W);
  PBVARS(W);
  bool seen[6] = {};
  if (b.PBERR) skipToSlash(W);
  for (;;) {
    while (atSlash()) next(W);
    if (atEnd()) break;
    int32 index = 0;
    // QABMCH yields a position counted from 1, hence the index - 1 below.
    const bool known = atWord() && QABMCH(CText(CMASYM.TOKTXT, 8), KeyTable(SUBCMD), 6, index);
    if (!known || index < 1) {
      fault(13506);
    } else if (seen[index - 1]) {
      fault(13505);
    } else {
      // Marked before parsing, so a subcommand that fails still counts as given and a second one
      // is reported as a repeat.
      seen[index - 1] = true;
      PARSERS[index - 1](W);
    }
    // This also guarantees progress: an unknown or repeated keyword is not consumed above, and
    // without the skip the loop would meet it again forever.
    skipToSlash(W);
  }
  // Must follow the loop, because PRINT may set the flag. Comparing levels needs at least two, and
  // PBFACT has set their number by now if a factor was given.
  b.PBPPAR = b.PBPPAR && b.PBNLEV >= 2;
}
