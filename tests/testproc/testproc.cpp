// TESTPROC, a procedure for tests only: proves the host from a command file. It parses its
// subcommands from the stacked tokens, passes over the cases per split group, prints through
// the line buffer, the print-string and display routines, and obtains and frees work-area blocks.
//
//   TESTPROC [VARIABLES=]varlist [/TOKENS] [/SPLITS] [/MISSING=INCLUDE] [/LINEBUF]
//            [/MEMORY=n] [/ERROR=n] [/LEAK] [/NOFREE] [/INTERRUPT]
//            [/SAVE='file'] [/TWICE]
// /SAVE writes the listed variables of every case to a saved data file through the file
// routines; /TWICE joins a variable TWICE (twice the first listed variable) to the active file.
// /LEAK keeps the /MEMORY block (or a small one) at return; /NOFREE leaves the data pass and
// the token stack open. The host must clean up after both. /INTERRUPT presses the stop key
// (SIGINT) before the data pass, as a user would while it runs.
#include <csignal>
#include <cstring>
#include "host/koractl.h"
#include "support/linebuf.h"
#include "support/version.h"

namespace {

constexpr int32 MAXVAR = 64;
constexpr int32 NOT_VALID = 5;       // the command holds something unexpected
constexpr int32 NO_STRING = 705;     // a string variable is not allowed here
constexpr int32 SHORTAGE = 12;       // the work area cannot give the requested size
constexpr int32 LEAKED = 16;         // real64 left behind by /LEAK

constexpr char KEYWORDS[11][9] = {"TOKENS  ", "SPLITS  ", "MISSING ", "LINEBUF ", "MEMORY  ",
                                  "ERROR   ", "LEAK    ", "NOFREE  ", "INTERRUP", "SAVE    ",
                                  "TWICE   "};
enum Keyword {
  KW_TOKENS = 1, KW_SPLITS, KW_MISSING, KW_LINEBUF, KW_MEMORY, KW_ERROR, KW_LEAK, KW_NOFREE,
  KW_INTERRUPT, KW_SAVE, KW_TWICE
};

struct Options {
  int32 vars[MAXVAR] = {};
  int32 nvars = 0;
  flag tokens = 0, splits = 0, include = 0, linebuf = 0, leak = 0, nofree = 0, interrupt = 0;
  flag twice = 0;
  int32 save = 0;        // handle of the /SAVE file, 0 none
  int32 memory = -1;     // real64 to obtain, -1 none
  int32 error = 0;       // message to report at the end, 0 none
};

// One print-string line, printed and counted.
struct Line {
  char text[256];
  int32 pos = 0;
  Line() { PSBSET(text, pos); }
  Line& put(const char* s) {
    PSBH(text, pos, s, static_cast<int32>(std::strlen(s)));
    return *this;
  }
  Line& put(const char* s, int32 n) {
    PSBH(text, pos, s, n);
    return *this;
  }
  Line& num(int32 v) {
    PSBI(text, pos, v);
    return *this;
  }
  Line& real(real64 x) {
    if (x == CMNGLB.SYSMVL) return put(".");
    const int32 width = 14, decimals = 6;
    const real64 eps = 0.0;
    PSBRR(text, pos, x, width, decimals, eps);
    return *this;
  }
  void print() {
    PSBEND(text, pos);
    const int32 one = 1;
    PSBPRT(text, pos, CMNGLB.LSTUNT, one);
    LINECT(one);
  }
};

bool at_symbol(int32 code) { return CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == code; }
bool at_end() { return CMNSYM.TOKCLS == TK_END; }

void error3(int32 number) {
  const int32 cls = 3, level = 3;
  ERROR(number, cls, level);
}

// "= n" with a whole number not below `low`.
bool whole_value(void* W, int32& pos, int32 low, int32& value) {
  SSNXT1(W, pos);
  if (!at_symbol(TC_EQ)) return false;
  SSNXT1(W, pos);
  if (CMNSYM.TOKCLS != TK_NUMBER || !QDINT(CMNSYM.TOKVAL) || CMNSYM.TOKVAL < low ||
      CMNSYM.TOKVAL > 268435455.0)
    return false;
  value = static_cast<int32>(CMNSYM.TOKVAL);
  SSNXT1(W, pos);
  return true;
}

void parse(void* W, int32& pos, Options& o) {
  const int32 one = 1;
  SSETPT(W, pos, one);
  SSNXT1(W, pos);
  if (CMNSYM.TOKCLS == TK_WORD && QABEQL(CText(CMASYM.TOKTXT, 8), "VARIABLES", 8)) {
    SSNXT1(W, pos);
    if (at_symbol(TC_EQ)) SSNXT1(W, pos);
  }
  if (CMNSYM.TOKCLS == TK_WORD) {
    const int32 stops[1] = {TC_SLASH};
    const int32 nstops = 1, mode = 1;
    const flag no = 0;
    flag err = 0;
    PRVRLT(W, pos, no, mode, stops, nstops, o.vars, MAXVAR, o.nvars, err);
    if (err || CMNGLB.ERRFLG) return;
  }
  while (!at_end()) {
    if (!at_symbol(TC_SLASH)) return error3(NOT_VALID);
    SSNXT1(W, pos);
    int32 k = 0;
    if (CMNSYM.TOKCLS != TK_WORD || !QABMCH(CText(CMASYM.TOKTXT, 8), KeyTable(KEYWORDS), 11, k))
      return error3(NOT_VALID);
    switch (k) {
      case KW_TOKENS: o.tokens = 1; SSNXT1(W, pos); break;
      case KW_SPLITS: o.splits = 1; SSNXT1(W, pos); break;
      case KW_LINEBUF: o.linebuf = 1; SSNXT1(W, pos); break;
      case KW_LEAK: o.leak = 1; SSNXT1(W, pos); break;
      case KW_NOFREE: o.nofree = 1; SSNXT1(W, pos); break;
      case KW_INTERRUPT: o.interrupt = 1; SSNXT1(W, pos); break;
      case KW_TWICE: o.twice = 1; SSNXT1(W, pos); break;
      case KW_SAVE: {
        SSNXT1(W, pos);
        if (!at_symbol(TC_EQ)) return error3(NOT_VALID);
        SSNXT1(W, pos);
        const int32 write = 2, option = 1, saved = 9;
        int32 err = 0;
        FILREF(o.save, write, option, saved, err);   // the token stays current
        if (err != 0) return error3(err);
        SSNXT1(W, pos);
        break;
      }
      case KW_MISSING:
        SSNXT1(W, pos);
        if (!at_symbol(TC_EQ)) return error3(NOT_VALID);
        SSNXT1(W, pos);
        if (QEQUAL("INC")) o.include = 1;
        else if (QEQUAL("EXC")) o.include = 0;
        else return error3(NOT_VALID);
        SSNXT1(W, pos);
        break;
      case KW_MEMORY:
        if (!whole_value(W, pos, 0, o.memory)) return error3(NOT_VALID);
        break;
      case KW_ERROR:
        if (!whole_value(W, pos, 1, o.error)) return error3(NOT_VALID);
        break;
    }
  }
  for (int32 i = 0; i < o.nvars; ++i) {
    DICGET(o.vars[i], W);
    if (CMNDIC.VARTYP != 0) return error3(NO_STRING);
  }
}

// Every token of the command after its name: class, code, index and text.
void show_tokens(void* W, int32& pos) {
  const int32 one = 1;
  SSETPT(W, pos, one);
  do {
    SSNXT1(W, pos);
    Line line;
    line.put("Token ").num(CMNSYM.TOKIDX).put(" class ").num(CMNSYM.TOKCLS);
    line.put(" code ").num(CMNSYM.TOKCOD);
    if (!at_end()) line.put(" text ").put(CMASYM.TOKTXT, CMNSYM.TOKLEN);
    line.print();
  } while (!at_end());
}

// The line buffer at its edges: full, clipped, integers in widths 0, 5 and 80, fills.
void show_linebuf() {
  const int32 kind = 1, advance = 1;
  char buf[133];
  LBCLR(buf);
  for (int32 i = 0; i < 14; ++i) LBSTR(buf, "0123456789");   // 132 used, the last cut to 2
  LBPRT(kind, advance, buf);
  LBSTR(buf, "X");                                           // full: no change
  char count[41];
  LBCLR(count);
  LBSTR(count, "full ");
  LBINT(count, LBLEN(buf), 0);
  LBPRT(kind, advance, count);

  char ints[133];
  LBCLR(ints);
  LBSTR(ints, "int |");
  LBINT(ints, -12, 0);
  LBSTR(ints, "|");
  LBINT(ints, -12, 5);
  LBSTR(ints, "|");
  LBINT(ints, -12, 80);
  LBSTR(ints, "|");
  LBPRT(kind, advance, ints);

  char fill[21];   // capacity 20
  LBCLR(fill);
  LBSTR(fill, "fill ");
  LBFILL(fill, 5, "*-");
  LBFILL(fill, 0, "*-");
  LBFILL(fill, -3, "*-");
  LBSTR(fill, " ");
  LBFILL(fill, 100, "=");
  LBPRT(kind, advance, fill);

  char labels[11];  // capacity 10
  char letters[16] = "ABCDEFGHIJKLMNO";
  real64 numeric[2];
  std::memcpy(numeric, letters, 16);
  LBCLR(labels);
  LBSTR(labels, "num ");
  LBNUMC(labels, numeric, 1, 12);
  LBPRT(kind, advance, labels);

  char reals[41];
  LBCLR(reals);
  LBSTR(reals, "real");
  LBREAL(reals, 3.14159, 8, 3, 0.0);
  LBPRT(kind, advance, reals);

  char empty[9];
  LBCLR(empty);
  LBPRT(kind, advance, empty);
}

// Obtains n real64, fills them with 1..n, sums them, shows the size, gives them back
// unless the block is to leak.
void use_memory(void* W, int32 n, bool leak) {
  int32 loc = 0;
  const int32 unit = 8, elsize = 8;
  if (QNOMEM(loc, unit, n, elsize, W)) {
    const int32 cls = 1, level = 3;
    ERROR(SHORTAGE, cls, level);
    char note[80];
    LBCLR(note);
    LBSTR(note, ">TESTPROC needs ");
    LBINT(note, MEMALU(n, elsize), 0);
    LBSTR(note, " bytes of the work area.");
    const int32 kind = 3, advance = 0;
    LBPRT(kind, advance, note);
    return;
  }
  real64* block = static_cast<real64*>(W) + loc - 1;
  for (int32 i = 0; i < n; ++i) block[i] = i + 1;
  real64 sum = 0;
  for (int32 i = 0; i < n; ++i) sum += block[i];
  Line().put("Memory: ").num(n).put(" values, ").num(MEMALU(n, elsize)).put(" bytes, sum ").real(sum).print();
  if (leak) {
    Line().put("Leak: the block is kept").print();
    return;
  }
  FREMEM(loc, unit, elsize, n, W);
  Line().put("Memory: released").print();
}

struct Stats {
  int32 valid = 0, missing = 0;
  real64 weight = 0, sum = 0;
};

void show_group(int32 group, int32 cases, real64 weight, const real64* splits, const Options& o,
                const Stats* stats, void* W) {
  Line().put("Group ").num(group).put(" cases ").num(cases).put(" weight ").real(weight).print();
  if (o.splits) {
    Line line;
    line.put("  Split");
    for (int32 k = 0; k < CMNGLB.NSPLIT && k < 8; ++k) {
      DICGET(CMNGLB.SPLVAR[k], W);
      line.put(" ").put(CMADIC.VARNAM, ICHWDC(CMADIC.VARNAM, 1, 8, 32)).put("=");
      if (CMNDIC.VARTYP != 0) {
        char eight[8];
        CHMVNC(&splits[k], 1, eight, 1, 8);
        line.put(eight, ICHWDC(eight, 1, 8, 32));
      } else {
        line.real(splits[k]);
      }
      char label[20];
      const int32 one = 1, width = 20;
      VLBLST(one, splits[k], label, width, W);
      if (const int32 n = ICHWDC(label, 1, width, 32); n > 0) line.put(" (").put(label, n).put(")");
    }
    line.print();
  }
  for (int32 i = 0; i < o.nvars; ++i) {
    DICGET(o.vars[i], W);
    const Stats& s = stats[i];
    Line line;
    line.put("  ").put(CMADIC.VARNAM, 8).put(" valid ").num(s.valid).put(" missing ").num(s.missing);
    line.put(" mean ").real(s.weight != 0 ? s.sum / s.weight : CMNGLB.SYSMVL);
    char label[40];
    int32 n = 0;
    const int32 width = 40;
    VRLABG(width, label, n);
    if (n > 0) line.put(" (").put(label, n).put(")");
    line.print();
  }
}

// The data pass: one report per split group, in the order the groups come.
void pass(void* W, const Options& o) {
  OBINIT(W);
  if (CMNGLB.ERRFLG) return;
  OBPINI(W);
  if (CMNGLB.ERRFLG) return;
  if (o.interrupt) std::raise(SIGINT);
  const real64* Wr = static_cast<const real64*>(W);
  int32 group = 0, cases = 0;
  real64 weight = 0, splits[8] = {};
  Stats stats[MAXVAR];
  for (;;) {
    ATNJMP(W);
    if (CMNGLB.ERRFLG) return;
    OBSERV(W);
    if (CMNGLB.ERRFLG || CMNGLB.EODATA) break;
    if (CMNGLB.EOGRP) {
      show_group(++group, cases, weight, splits, o, stats, W);
      cases = 0;
      weight = 0;
      for (Stats& s : stats) s = Stats();
      continue;
    }
    if (cases == 0) std::memcpy(splits, CMNGLB.SPLVAL, sizeof splits);
    ++cases;
    weight += CMNGLB.CASWGT;
    for (int32 i = 0; i < o.nvars; ++i) {
      const real64 x = Wr[CMNGLB.CASEIX + o.vars[i] - 2];
      if (QAMISS(x, o.vars[i], o.include, W)) {
        ++stats[i].missing;
      } else {
        ++stats[i].valid;
        stats[i].weight += CMNGLB.CASWGT;
        stats[i].sum += CMNGLB.CASWGT * x;
      }
    }
  }
  if (cases > 0) show_group(++group, cases, weight, splits, o, stats, W);
  if (!o.nofree) OBPEND(W);
}

// The listed variables of every case, one case a write, into a saved data file whose
// dictionary is a scratch copy of theirs.
void save_cases(void* W, const Options& o) {
  char name[8];
  FINFO2(o.save, name);
  CMNIO.FKIND = 2;
  int32 status = 0;
  const int32 write = 2;
  FOPEN2(o.save, write, status);
  if (status == 0) FCLCHN(W, o.save, status);
  if (status != 0) return error3(status);
  const int32 active = CMNDIC.CURDIC;
  int32 dict = 0;
  DICRDI(dict, W);
  flag failed = 1;
  if (dict != 0) DICRDA(o.nvars, o.vars, 0, dict, failed, W);
  if (failed) {
    FICLOS(o.save);
    return error3(NOT_VALID);
  }
  CMNDIC.CURDIC = dict;
  const flag yes = 1, no = 0;
  SVDIC(o.save, CMNSYS.SVOPTW, yes, no, W);
  DICTRU(0, W);
  CMNDIC.CURDIC = active;
  OBPINI(W);
  const real64* Wr = static_cast<const real64*>(W);
  for (;;) {
    OBSERV(W);
    if (CMNGLB.ERRFLG || CMNGLB.EODATA) break;
    if (CMNGLB.EOGRP) continue;
    for (int32 i = 0; i < o.nvars; ++i) {
      const int32 one = 1, size = 8;
      FBWRIT(o.save, &Wr[CMNGLB.CASEIX + o.vars[i] - 2], one, size, CMNSYS.SVOPTW);
    }
  }
  OBPEND(W);
  FICLOS(o.save);
  Line().put("Saved: ").put(name, ICHWDC(name, 1, 8, 32)).print();
}

// A new variable TWICE, made on the first listed variable's entry, joined to the active file
// and filled in one more pass.
void add_twice(void* W, const Options& o) {
  const int32 active = CMNDIC.CURDIC;
  int32 dict = 0;
  DICRDI(dict, W);
  if (dict == 0) return error3(NOT_VALID);
  DICGET(o.vars[0], W);
  CHMVCC("TWICE   ", 1, CMADIC.VARNAM, 1, 8);
  CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
  CMNDIC.CURDIC = dict;
  const int32 append = 0, count = 1;
  DICPUT(append, count, W);
  CMNDIC.CURDIC = active;
  if (CMNGLB.ERRFLG) return;
  DICRDC(W, dict);
  if (CMNGLB.ERRFLG) return;
  int32 index = 0;
  DICSCH(index, "TWICE   ", W);
  OBPINI(W);
  real64* Wr = static_cast<real64*>(W);
  for (;;) {
    OBSERV(W);
    if (CMNGLB.ERRFLG || CMNGLB.EODATA) break;
    if (CMNGLB.EOGRP) continue;
    const real64 x = Wr[CMNGLB.CASEIX + o.vars[0] - 2];
    Wr[CMNGLB.CASEIX + index - 2] = x == CMNGLB.SYSMVL ? x : 2 * x;
  }
  OBPEND(W);
}

}  // namespace

extern "C" KORA_EXPORT void TSTPRC(int32* Wi, real64* Wr) {
  void* W = Wr;
  int32 pos = 0, status = 0;
  const flag reread = 1;
  SSTACK(W, pos, reread, status);
  if (status == 1) return;
  const int32 zero = 0;
  STATOP("        ", zero, "        ", zero, W);
  Options o;
  parse(W, pos, o);
  if (!CMNGLB.ERRFLG) {
    const int32 kind = 1, lines = 2, advance = 2;
    DSPLCK(kind, lines);
    DSPLST(kind, advance, "Test procedure", 14);
    if (CMNGLB.NOEXEC) {
      const int32 note = 3, next = 1;
      DSPLST(note, next, "TESTPROC: command checked, nothing run", 38);
    } else {
      if (o.tokens) show_tokens(W, pos);
      if (o.linebuf) show_linebuf();
      if (o.memory >= 0) use_memory(W, o.memory, o.leak);
      if (!CMNGLB.ERRFLG && o.nvars > 0) pass(W, o);
      if (!CMNGLB.ERRFLG && o.save != 0 && o.nvars > 0) save_cases(W, o);
      if (!CMNGLB.ERRFLG && o.twice && o.nvars > 0) add_twice(W, o);
      if (!CMNGLB.ERRFLG && o.leak && o.memory < 0) {
        int32 loc = 0;
        const int32 unit = 8, elsize = 8;
        if (!QNOMEM(loc, unit, LEAKED, elsize, W)) Line().put("Leak: the block is kept").print();
      }
      if (!CMNGLB.ERRFLG && o.error > 0) {
        const int32 cls = 1, level = 3;
        ERROR(o.error, cls, level);
      }
    }
  }
  if (!o.nofree) SSDELS(W, pos);
}
