// The NLR and CNLR command parsers: the dependent variable, then subcommands separated by
// slashes. Errors are reported where they stand and parsing goes on; ERRFLG stops the run.
#include <cmath>
#include <cstring>
#include <string>
#include "nlr/nlrctl.h"
#include "nlr/bounds.h"

namespace {

// A keyword's place here, counted from 1, is its case number in parse. The CNLR list opens with
// the same five keywords, so cases 1 to 5 serve both commands; a new keyword must not go in front
// of them.
constexpr char kNlrSub[5][9] = {"PRED    ", "CRITERIA", "SAVE    ", "FILE    ", "OUTFILE "};
constexpr char kCnlrSub[8][9] = {"PRED    ", "CRITERIA", "SAVE    ", "FILE    ",
                                 "OUTFILE ", "LOSS    ", "BOUNDS  ", "BOOTSTRA"};
// The order fixes the storage: the value of keyword k goes to CRITVL[k - 1], and the range checks
// and the defaults count the same way. CKDER is fifth in both lists, so both commands keep it in
// CRITVL[4].
constexpr char kNlrCrit[5][9] = {"ITER    ", "SSCON   ", "PCON    ", "RCON    ", "CKDER   "};
constexpr char kCnlrCrit[17][9] = {"CDINTERV", "CRSHTOL ", "DIFINTER", "FTOLERAN", "CKDER   ",
                                   "FPRECISI", "ISTEP   ", "LFTOLERA", "LSTOLERA", "ITER    ",
                                   "MITER   ", "PRINTLEV", "MPRINTLE", "NFTOLERA", "OPTOLERA",
                                   "VERIFY  ", "STEPLIMI"};
constexpr char kNlrSave[3][9] = {"DERIVATI", "PREDICTE", "RESIDUAL"};
constexpr char kCnlrSave[4][9] = {"DERIVATI", "PREDICTE", "RESIDUAL", "LOSS    "};

// The -1 for ITER stands for "not given". It cannot be typed, since nlr_range refuses negative
// values, and parse replaces it once the number of parameters is known.
constexpr real64 kNlrDefaults[5] = {-1, 1e-8, 1e-8, 1e-8, 0.5};

bool at_end() { return CMNSYM.TOKCLS == TK_END; }
bool at_slash() { return CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH; }
bool at_code(int32 code) { return CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == code; }

// Stops on the slash without taking it; KWMTCH steps over slashes itself.
void skip_to_slash(void* W, int32& pos) {
  while (!at_end() && !at_slash()) SSNXT1(W, pos);
}

// Reports at token tokidx, then comes back to the current token.
void DUPSUB(void* W, int32& pos, const int32& tokidx, const int32& number, const int32& level) {
  // SSDIRS moves the current token, so without this the caller would go on parsing from the place
  // of the error.
  const int32 here = CMNSYM.TOKIDX;
  SSDIRS(W, pos, tokidx);
  ERROR(number, 3, level);
  SSDIRS(W, pos, here);
}

// Looks up the current token as a variable name and steps past it even when it is refused. Index 0
// means no variable was found; with no current dictionary that happens without an error.
void VARNMR(void* W, int32& pos, int32& index) {
  index = 0;
  if (CMNDIC.CURDIC != 0) {
    DICSCH(index, CText(CMASYM.TOKTXT, 8), W);
    if (index <= 0) {
      index = 0;
      ERROR(16610, 3, 3);
    } else {
      DICGET(index, W);
      if (CMNDIC.VARTYP != 0) ERROR(16611, 3, 3);
    }
  }
  if (!at_end()) SSNXT1(W, pos);
}

// Leaves the current token on a slash or at the end, whatever was found, so that KWMTCH can start
// on the first subcommand.
void DEPVAR(void* W, int32& pos) {
  NLRCTL.DEPIDX = 0;
  NLRCTL.NMDVAR = 0;
  while (at_slash()) SSNXT1(W, pos);
  // A word with a nonzero code, such as WITH, is not taken as a variable name.
  if (CMNSYM.TOKCLS != TK_WORD || CMNSYM.TOKCOD != 0) {
    ERROR(16602, 3, 3);
  } else {
    VARNMR(W, pos, NLRCTL.DEPIDX);
    if (CMNSYM.TOKCLS == TK_WORD && CMNSYM.TOKCOD == TC_WITH) ERROR(16644, 3, 2);
    else if (!at_end() && !at_slash()) ERROR(16645, 3, 3);
  }
  skip_to_slash(W, pos);
}

// Returns the 1-based table position of the next subcommand, or 0 only at the end of the command.
// The keyword and an equals sign after it are consumed. An unknown keyword is reported and skipped
// up to the next slash, and the search goes on.
void KWMTCH(void* W, int32& pos, int32 count, KeyTable table, int32& k, int32& tokidx) {
  k = 0;
  while (k == 0) {
    while (at_slash()) SSNXT1(W, pos);
    if (at_end()) return;
    k = CMNSYM.TOKCLS == TK_WORD ? IABNDX(CText(CMASYM.TOKTXT, 8), table, count) : 0;
    if (k != 0) {
      // Taken before stepping on, so that a duplicate can later be reported at the keyword itself.
      tokidx = CMNSYM.TOKIDX;
      SSNXT1(W, pos);
      if (at_code(TC_EQ)) SSNXT1(W, pos);
    } else {
      ERROR(16609, 3, 3);
      skip_to_slash(W, pos);
    }
  }
}

// Whether a CNLR CRITERIA value is accepted, with the number that refuses it.
int32 cnlr_range(int32 k, real64 v) {
  // The cases are positions in kCnlrCrit. The result is 0 for an accepted value, and a keyword
  // without a case accepts every number.
  switch (k) {
    case 1: return v > 0 ? 0 : 16650;                                        // CDINTERV
    case 3: return (v == 0 || v == 1 || v == 2 || v == 3) ? 0 : 16651;       // DIFINTER
    case 6: return v >= 0 && v < 1 ? 0 : 16652;                              // FPRECISI
    case 10: return QDINT(v) && v >= 0 ? 0 : 16653;                          // ITER
    case 11: return QDINT(v) && v > 0 ? 0 : 16654;                           // MITER
    case 12: return QDINT(v) && v >= 0 ? 0 : 16655;                          // PRINTLEV
    case 13: return QDINT(v) && v >= 0 ? 0 : 16656;                          // MPRINTLE
    case 15: return v > 0 && v <= 1 ? 0 : 16657;                             // OPTOLERA
    case 16: return (v == -1 || v == 0 || v == 1 || v == 2 || v == 3) ? 0 : 16658;  // VERIFY
    default: return 0;
  }
}

// Zero passes for the tolerances but not for ITER: SSCON 0 is accepted, ITER 0 gives 16627. CKDER
// must lie from 0 to 1.
int32 nlr_range(int32 k, real64 v) {
  if (v < 0) return 16627;
  if (k == 1) return QDINT(v) && v > 0 ? 0 : 16627;    // ITER
  if (k == 5) return v <= 1 ? 0 : 16627;               // CKDER
  return 0;
}

void criteria(void* W, int32& pos, bool cnlr) {
  const int32 count = cnlr ? 17 : 5;
  // Three numbers for each keyword: its token (0 when not given), its first value token and its
  // last one. The size fits the longer CNLR list.
  int32 info[3 * 17];
  if (cnlr) PRKWLT(W, pos, 16615, 3, count, KeyTable(kCnlrCrit), info);
  else PRKWLT(W, pos, 16615, 3, count, KeyTable(kNlrCrit), info);
  // The loop jumps back to the values through SSDIRS; this is the place after the list where
  // parsing must resume.
  const int32 saved = CMNSYM.TOKIDX;
  for (int32 k = 1; k <= count; ++k) {
    const int32* t = info + 3 * (k - 1);
    if (t[0] == 0) continue;
    if (t[1] == 0 || t[2] < t[1]) {
      DUPSUB(W, pos, t[0], 16614, 3);
      continue;
    }
    SSDIRS(W, pos, t[1]);
    if (CMNSYM.TOKCLS != TK_NUMBER) {
      ERROR(cnlr ? 16612 : 16627, 3, 3);
    } else {
      const real64 v = CMNSYM.TOKVAL;
      const int32 refused = cnlr ? cnlr_range(k, v) : nlr_range(k, v);
      // A refused value leaves the default in its slot.
      if (refused) ERROR(refused, 3, 3);
      else NLRCTL.CRITVL[k - 1] = v;
    }
    // With several values the first is kept, and the error is reported at the last.
    if (t[2] > t[1]) {
      SSDIRS(W, pos, t[2]);
      ERROR(16613, 3, 3);
    }
  }
  SSDIRS(W, pos, saved);
}

void save(void* W, int32& pos, bool cnlr, int32 n) {
  // Starts again from 0, so a second SAVE replaces the count of the first. With 3 parameters,
  // saving derivatives, predictions, residuals and loss gives 3 + 1 + 1 + 1 = 6 new variables.
  NLRCTL.NNEWVR = 0;
  const int32 count = cnlr ? 4 : 3;
  int32 info[12];
  if (cnlr) PRKWLT(W, pos, 16631, 3, count, KeyTable(kCnlrSave), info);
  else PRKWLT(W, pos, 16631, 3, count, KeyTable(kNlrSave), info);
  // A value written without parentheses is taken as the keyword's value, to be judged so.
  for (int32 k = 0; k < count; ++k)
    if (info[3 * k + 1] == 0 && info[3 * k + 2] != 0) info[3 * k + 1] = info[3 * k + 2];
  const int32 saved = CMNSYM.TOKIDX;
  NLRCTL.SVDERV = info[0] != 0;
  if (info[0] != 0) {
    if (info[1] != 0) DUPSUB(W, pos, info[1], 16634, 3);
    NLRCTL.NNEWVR += n;
  }
  NLRCTL.SVPRED = info[3] != 0;
  if (info[3] != 0) {
    if (info[4] != 0) DUPSUB(W, pos, info[4], 16635, 3);
    NLRCTL.NNEWVR += 1;
  }
  std::memset(NLRCTL.RESNAM, ' ', 8);
  if (info[6] != 0) {
    if (info[7] != 0 && info[8] > info[7]) DUPSUB(W, pos, info[8], 16636, 3);
    // The name is the value, or the keyword as the user typed it.
    SSDIRS(W, pos, info[7] != 0 ? info[7] : info[6]);
    const int32 length = CMNSYM.TOKCLS == TK_WORD ? std::min(CMNSYM.TOKLEN, 8) : 0;
    // Copies at most 8 characters over the blanks, so a short name stays padded. A token that is
    // not a word copies nothing and is refused below.
    std::memcpy(NLRCTL.RESNAM, CMASYM.TOKTXT, static_cast<size_t>(std::max(length, 0)));
    NLRCTL.NNEWVR += 1;
    // A name longer than 8 characters is refused, not cut to a name the user did not give;
    // one made from the keyword says how to write it.
    if (info[7] == 0 && CMNSYM.TOKCLS == TK_WORD && CMNSYM.TOKLEN > 8)
      ERROR(16699, 3, 3);
    else if (length == 0 || CMNSYM.TOKLEN > 8 || DIVART(length, CText(CMASYM.TOKTXT, length)) != 0)
      ERROR(16637, 3, 3);
  }
  // The test of cnlr must come first: NLR's list has three keywords, which fill only info[0] to
  // info[8].
  NLRCTL.SVLOSS = cnlr && info[9] != 0;
  if (NLRCTL.SVLOSS) {
    if (info[10] != 0) DUPSUB(W, pos, info[10], 16674, 3);
    NLRCTL.NNEWVR += 1;
  }
  SSDIRS(W, pos, saved);
}

void parse(void* W, int32& n, bool cnlr) {
  NlrCtl& c = NLRCTL;
  c.PRDIDX = c.NNEWVR = c.STVHDL = c.OUTHDL = c.LOSIDX = 0;
  c.SVLOSS = c.SVPRED = c.SVDERV = 0;
  std::memset(c.RESNAM, ' ', 8);
  c.NCLIN = c.NCNLN = c.ALOC = c.BLLOC = c.BULOC = c.CNLLOC = c.NBOOT = 0;
  // Gives the caller a usable count even when QSTACK fails and parsing does not start.
  n = 1;
  int32 pos = 0;
  if (!QSTACK(W, pos, 1, 3)) return;
  SSNXT1(W, pos);
  SSNXT1(W, pos);
  if (cnlr) {
    // This value stays in the slot of a criterion that was not given or was refused, apart from
    // the three given defaults below.
    for (real64& v : c.CRITVL) v = -11111;
    c.CRITVL[4] = 0.5;    // CKDER
    c.CRITVL[11] = 0;     // PRINTLEV
    c.CRITVL[15] = -1;    // VERIFY
  } else {
    LRMOVE(kNlrDefaults, c.CRITVL, 5);
  }
  DEPVAR(W, pos);
  // The parameters are known before the subcommands: SAVE DERIVATIVES counts them.
  const int32 nparams = CMNMDL.PARLST != 0 ? CMNMDL.PARLST - CMNMDL.PARFST + 1 : 1;
  bool pred = false, loss = false, bounds = false, file = false;
  int32 bounds_token = 0;
  for (;;) {
    int32 k = 0, tokidx = 0;
    if (cnlr) KWMTCH(W, pos, 8, KeyTable(kCnlrSub), k, tokidx);
    else KWMTCH(W, pos, 5, KeyTable(kNlrSub), k, tokidx);
    if (k == 0) break;
    switch (k) {
      case 1:
        // A repeated PRED is reported but still parsed, so the later name replaces the earlier.
        if (pred) DUPSUB(W, pos, tokidx, 16604, 3);
        pred = true;
        VARNMR(W, pos, c.PRDIDX);
        break;
      case 2: criteria(W, pos, cnlr); break;
      case 3: save(W, pos, cnlr, nparams); break;
      case 4:
        // A second file would leave the first one open with its run table.
        if (file) {
          DUPSUB(W, pos, tokidx, 16695, 3);
          while (!at_end() && !at_slash()) SSNXT1(W, pos);
          break;
        }
        file = true;
        STVFIL(W, pos);
        break;
      case 5: OUTREF(W, pos); break;
      case 6:
        if (loss) DUPSUB(W, pos, tokidx, 16672, 3);
        loss = true;
        VARNMR(W, pos, c.LOSIDX);
        break;
      case 7:
        if (bounds) DUPSUB(W, pos, tokidx, 16673, 3);
        bounds = true;
        // BOUNDS is read twice. BNDCNT only counts the constraints here; BNDFIL comes back to this
        // token after the loop, when n is settled.
        bounds_token = CMNSYM.TOKIDX;
        BNDCNT(W, pos, c.NCLIN, c.NCNLN);
        break;
      case 8:
        if (CMNSYM.TOKCLS == TK_NUMBER) {
          // The cap is applied before the conversion, because a number too large for int32 could
          // not be converted.
          if (CMNSYM.TOKVAL < 2) ERROR(16681, 3, 3);
          else c.NBOOT = static_cast<int32>(std::min(CMNSYM.TOKVAL, 1e6));
          SSNXT1(W, pos);
        } else {
          // No number was given: the default depends on n and is filled in after the loop.
          c.NBOOT = -1;
        }
        break;
    }
  }
  if (!pred) {
    DICSCH(c.PRDIDX, CText("PRED    ", 8), W);
    if (c.PRDIDX <= 0) {
      c.PRDIDX = 0;
      ERROR(16607, 2, 3);
    }
  }
  // Tested after the loop because LOSS may follow SAVE in the command.
  if (cnlr && c.SVLOSS && c.LOSIDX == 0) ERROR(16682, 2, 3);
  if (CMNMDL.PARLST != 0 && (CMNGLB.NOEXEC || CMNOBV.MDLPRG != 0)) {
    n = CMNMDL.PARLST - CMNMDL.PARFST + 1;
  } else {
    ERROR(16608, 2, 3);
    n = 1;
  }
  // For 4 parameters this is 10 * 4 * 5 / 2 = 100 samples.
  if (cnlr && c.NBOOT == -1) c.NBOOT = 10 * n * (n + 1) / 2;
  if (!cnlr && c.CRITVL[0] == -1) c.CRITVL[0] = 100.0 * n;
  // Skipped after any error. A token of 0 tells BNDFIL that there was no BOUNDS subcommand.
  if (cnlr && !CMNGLB.ERRFLG) BNDFIL(W, pos, n, c.NCLIN, c.NCNLN, bounds ? bounds_token : 0);
  SSDELS(W, pos);
}

}  // namespace

void NLRPRS(void* W, int32& n) { parse(W, n, false); }
void CNRPRS(void* W, int32& n) { parse(W, n, true); }
