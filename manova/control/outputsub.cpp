// The output options: principal components, discriminant analysis, observed and predicted
// means, residuals, confidence intervals, observed power and plots. PRINT hands the first five
// its table keywords; their request then ends at the keyword's closing parenthesis.
#include <algorithm>
#include <cstring>

#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_number;
using parse::at_slash_or_end;
using parse::name_at;
using parse::next;
using parse::syntax;

namespace {

constexpr char ROTATIONS[4][9] = {"NOROTATE", "VARIMAX ", "EQUAMAX ", "QUARTIMA"};
constexpr int32 VARIMAX = 2;

CText token() { return CText(CMASYM.TOKTXT, static_cast<int32>(sizeof CMASYM.TOKTXT)); }

bool fail(int32 number) {
  syntax(number);
  return false;
}

// The options of one reader: up to the slash or the end of the command, or, for a table
// keyword of PRINT, up to its closing parenthesis, which is left current.
class Options {
 public:
  explicit Options(int32* Wi) : print_(parse::in_print()) {
    next(Wi);
    if (at_code(TC_EQ)) next(Wi);
    if (print_ && at_code(TC_LPAREN)) next(Wi);
  }
  // A subcommand with nothing after its keyword.
  bool empty() const { return !print_ && at_slash_or_end(); }
  // Another option to read; an unclosed list from PRINT is an error.
  bool more() const {
    if (!print_) return !at_slash_or_end();
    if (at_code(TC_RPAREN)) return false;
    if (at_slash_or_end()) return fail(12071);
    return true;
  }
  bool from_print() const { return print_; }

 private:
  const bool print_;
};

// ROTATE with an optional rotation name in parentheses; ROTATE is current.
bool rotation(int32* Wi, int32& code) {
  code = VARIMAX;
  next(Wi);
  if (!at_code(TC_LPAREN)) return true;
  next(Wi);
  if (at_slash_or_end()) return fail(12071);
  int32 k = 0;
  if (CMNSYM.TOKCLS != TK_WORD || !QABMCH(token(), KeyTable(ROTATIONS), 4, k)) return fail(12079);
  next(Wi);
  if (at_slash_or_end()) return fail(12071);
  if (!at_code(TC_RPAREN)) return fail(12074);
  code = k;
  next(Wi);
  return true;
}

// A keyword followed by a number in parentheses; the keyword is current.
bool number_in_parentheses(int32* Wi, real64& x) {
  next(Wi);
  if (!at_code(TC_LPAREN)) return fail(12072);
  next(Wi);
  if (!at_number()) return fail(12062);
  x = CMNSYM.TOKVAL;
  next(Wi);
  if (!at_code(TC_RPAREN)) return fail(12074);
  next(Wi);
  return true;
}

// Elements held by the work array of that name, 0 when none.
int32 held(CText name) {
  const int32 slot = IWDNDX(name, &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKHIGH);
  return slot > 0 ? MNVWKA.WKCNT[slot - 1] : 0;
}

// A means request counted, and then, when the arrays have room, read again into them.
struct Means {
  int32 start = 0;   // token of the request's first item
  int32 tables = 0;
  int32 variables = 0;
  flag tabgiven = 0;
  flag vargiven = 0;
};

bool count_means(int32* Wi, real64* Wr, Means& m) {
  MnvWka& w = MNVWKA;
  m.start = CMNSYM.TOKIDX;
  const flag was = w.LATPAS;
  const flag stop = 0;
  flag stop2 = 0;
  const int32 none = 0;
  w.LATPAS = 0;   // nothing is stored while counting
  // An error flag left by an earlier subcommand's reported error is not this one's.
  const flag errflg = CMNGLB.ERRFLG;
  MNSPEC(Wi, Wr, none, none, m.tables, m.variables, stop, stop2, m.tabgiven, m.vargiven);
  w.LATPAS = was;
  return !MNVCTL.ABORT && (errflg || !CMNGLB.ERRFLG);
}

bool fill_means(int32* Wi, real64* Wr, const Means& m, int32 tabloc, int32 varloc) {
  MnvWka& w = MNVWKA;
  parse::back_to(Wi, m.start);
  const flag was = w.LATPAS;
  const flag stop = 0;
  flag stop2 = 0, tabgiven = 0, vargiven = 0;
  int32 tables = 0, variables = 0;
  w.LATPAS = 1;
  const flag errflg = CMNGLB.ERRFLG;
  MNSPEC(Wi, Wr, tabloc, varloc, tables, variables, stop, stop2, tabgiven, vargiven);
  w.LATPAS = was;
  return !MNVCTL.ABORT && (errflg || !CMNGLB.ERRFLG);
}

// The request must have ended where the subcommand ends.
bool means_end(const Options& o) {
  if (o.from_print() || at_slash_or_end()) return true;
  return fail(12098);
}

void out_of_memory() {
  ERROR(12002, 1, 3);
  MNVCTL.ABORT = 1;
}

// An OMEANS array with room for `need` elements. Arrays only grow: a later pass reads the
// largest request of the command into them again.
bool room(CText name, int32& loc, int32 need, int32* Wi) {
  const int32 have = held(name);
  if (loc > 0 && need <= have) return true;
  const int32 count = std::max({need, have, 1});
  WKFREE(name, Wi);
  MNVWKA.MEMTOT -= MEMALU(have, 4);
  if (WKALOC(name, loc, count, 4, Wi)) {
    loc = 0;
    out_of_memory();
    return false;
  }
  MNVWKA.MEMTOT += MEMALU(count, 4);
  return true;
}

// Names of the analysis variables that the user changed, in the second name list: the names of
// the variable list while OMEANS is read, the current names after it.
void second_names(int32* Wi, int32 from) {
  const MnvWka& w = MNVWKA;
  for (int32 v = 1; v <= MNVCTL.NDEP; ++v)
    if (INAMCP(name_at(Wi, w.IDEPNM, v), name_at(Wi, w.IDPOLD, v)) != 0)
      std::memcpy(name_at(Wi, w.IDPNM2, v), name_at(Wi, from, v), 8);
}

// Predicted means of every analysis variable, asked for by PLOT.
void all_predicted(int32* Wi) {
  MnvHdg& h = MNVHDG;
  h.PMNVAR = MNVCTL.NDEP;
  h.PMNVMX = std::max(h.PMNVMX, h.PMNVAR);
  if (MNVWKA.LATPAS && h.IPMVRK > 0)
    for (int32 v = 1; v <= MNVCTL.NDEP; ++v) Wi[h.IPMVRK - 1 + v - 1] = v;
}

// A level in parentheses for CINTERVAL or POWER, "(" current: a value strictly between 0 and
// 1 (through `value`), or the fallback after a warning on the first pass.
bool level(int32* Wi, real64* Wr, const real64& fallback, real64& value, int32 error,
           int32 warning) {
  MnvCtl& c = MNVCTL;
  OPTNUM(Wi, Wr, MNVWKA.TOKSTA, fallback, value, c.ABORT);
  if (c.ABORT) return fail(error);
  if (value > 0.0 && value < 1.0) {
    next(Wi);   // past the closing parenthesis
    return true;
  }
  // Out of range: the number is still current.
  parse::first_pass(warning, 2);
  value = fallback;
  next(Wi);
  if (!at_code(TC_RPAREN)) return fail(error);
  next(Wi);
  return true;
}

}  // namespace

void PCMPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const Options o(Wi);
  if (o.empty()) {
    c.PPCOMP = 1;
    return;
  }
  bool cor = false;   // COR came before in this subcommand
  while (o.more()) {
    real64 x = 0.0;
    if (QEQUAL("COR")) {
      c.PPCOMP = 1;
      cor = true;
    } else if (QEQUAL("COV")) {
      c.PCCOVF = 1;
      c.PPCOMP = cor;
    } else if (QEQUAL("ROT")) {
      if (!rotation(Wi, h.PCROT)) return;
      continue;
    } else if (QEQUAL("MIN")) {
      if (!number_in_parentheses(Wi, x)) return;
      c.PCMINE = x;
      continue;
    } else if (QEQUAL("NCO")) {
      if (!number_in_parentheses(Wi, x)) return;
      c.NCOMP = x >= 1.0e9 ? 1000000000 : std::max(2, static_cast<int32>(std::max(x, 0.0)));
      continue;
    } else if (QEQUAL("ALL")) {
      c.PPCOMP = c.PCCOVF = 1;
      h.PCROT = VARIMAX;
    } else if (QEQUAL("NON")) {
      c.PPCOMP = c.PCCOVF = 0;
      h.PCROT = 1;
    } else if (CMNSYM.TOKCLS == TK_WORD) {
      return syntax(12114);
    } else if (!at_code(TC_RPAREN)) {
      return syntax(12071);
    }
    next(Wi);
  }
}

void DSCPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  flag* const flags[4] = {&c.DSRAW, &c.DSSTAN, &c.DSESTM, &c.DSCOR};
  bool named[4] = {false, false, false, false};
  for (flag* f : flags) *f = 1;
  const Options o(Wi);
  while (!o.empty() && o.more()) {
    int32 k = -1;
    if (QEQUAL("RAW")) k = 0;
    if (QEQUAL("STA")) k = 1;
    if (QEQUAL("EST")) k = 2;
    if (QEQUAL("COR")) k = 3;
    if (k >= 0) {
      named[k] = true;
    } else if (QEQUAL("ALL")) {
      std::fill(named, named + 4, true);
    } else if (QEQUAL("NON")) {
      std::fill(named, named + 4, false);
      for (flag* f : flags) *f = 0;
    } else if (QEQUAL("ROT")) {
      c.DSCOR = 1;
      named[3] = true;   // rotation works on the correlations
      if (!rotation(Wi, h.DSROT)) return;
      continue;
    } else if (QEQUAL("ALP")) {
      real64 x = 0.0;
      if (!number_in_parentheses(Wi, x)) return;
      c.DISALP = x > 0.0 && x < 1.0 ? x : 0.25;
      continue;
    } else if (!QEQUAL("CRO") && !QEQUAL("SQC")) {
      return syntax(12115);
    }
    next(Wi);
  }
  if (std::find(named, named + 4, true) != named + 4)
    for (int32 j = 0; j < 4; ++j) *flags[j] = named[j];
  c.DSCFLG = (c.DSRAW || c.DSSTAN || c.DSESTM || c.DSCOR) && !c.PSBRIF;
}

void OMNPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const MnvWka& w = MNVWKA;
  const Options o(Wi);
  if (o.empty()) {
    h.OMNVAR = c.NDEP;
    c.PCMEAN = 1;
    return;
  }
  second_names(Wi, w.IDPOLD);
  Means m;
  bool ok = count_means(Wi, Wr, m) && means_end(o);
  if (ok && !w.LATPAS) {
    ok = room("IOMVRK", h.IOMVRK, m.variables, Wi) &&
         (!m.tabgiven || room("IOMKYK", h.IOMKYK, m.tables, Wi));
  } else if (ok && (m.variables > held("IOMVRK") || (m.tabgiven && m.tables > held("IOMKYK")))) {
    ok = false;
    out_of_memory();
  }
  if (ok) ok = fill_means(Wi, Wr, m, h.IOMKYK, h.IOMVRK);
  second_names(Wi, w.IDEPNM);
  if (!ok) return;
  if (m.vargiven) c.PCMEAN = 1;
  h.OMNVAR = m.variables;
  if (m.tabgiven) h.OMNTBL = m.tables;
}

void PMNPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const Options o(Wi);
  c.PMEANF = 1;
  Means m;
  bool ok = count_means(Wi, Wr, m) && means_end(o);
  if (ok && MNVWKA.LATPAS) {
    // The arrays were sized from the first pass, which read the same request.
    if (m.variables > h.PMNVMX || m.tables > h.PMNTMX || (m.variables > 0 && h.IPMVRK == 0) ||
        (m.tables > 0 && h.IPMKYK == 0)) {
      ok = false;
      out_of_memory();
    } else {
      ok = fill_means(Wi, Wr, m, h.IPMKYK, h.IPMVRK);
    }
  }
  if (ok) {
    h.PMNTBL = m.tables;
    h.PMNVAR = m.variables;
    h.PMNTMX = std::max(h.PMNTMX, h.PMNTBL);
    h.PMNVMX = std::max(h.PMNVMX, h.PMNVAR);
  }
  c.PRDMNF = c.PRDMNF || c.PMEANF;
}

void RSDPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  const Options o(Wi);
  if (o.empty()) c.RSCASE = 1;
  while (!o.empty() && o.more()) {
    if (QEQUAL("CAS")) {
      c.RSCASE = 1;
    } else if (QEQUAL("PLO")) {
      c.PLRES = 1;
    } else if (QEQUAL("ERR")) {
      next(Wi);
      if (!at_code(TC_LPAREN)) return syntax(12072);
      ERRPRS(Wi, Wr, c.RSERRT);
      if (c.ABORT) return syntax(12097);
      if (!at_code(TC_RPAREN)) return syntax(12074);
      // Residuals keep the error term of the design: a term given here is refused.
      if (c.RSERRT > 0 && MNVWKA.LATPAS) ERROR(12118, 1, 2);
      c.RSERRT = 0;
    } else {
      return syntax(12181);
    }
    next(Wi);
  }
  if (c.MATIN) c.RSCASE = 0;
}

void CINPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  c.PPNOES = 0;
  next(Wi);
  if (at_code(TC_EQ)) next(Wi);
  while (!at_slash_or_end()) {
    if (at_code(TC_LPAREN)) {
      if (!level(Wi, Wr, 0.95, c.CIALPH, 12204, 12221)) return;
      continue;
    }
    if (QEQUAL("IND") || QEQUAL("JOI")) {
      c.CIINDV = QEQUAL("IND");
      next(Wi);
      continue;
    }
    if (QEQUAL("UNI") || QEQUAL("MUL")) {
      const bool multivariate = QEQUAL("MUL");
      const int32 error = multivariate ? 12205 : 12206;
      c.CIMULT = multivariate;
      if (multivariate) c.CIMETH = 3;
      next(Wi);
      if (!at_code(TC_LPAREN)) continue;
      next(Wi);
      int32 method = 0;
      if (QEQUAL("BON")) method = 2;
      if (!multivariate && QEQUAL("SCH")) method = 1;
      if (multivariate && QEQUAL("ROY")) method = 3;
      if (multivariate && QEQUAL("WIL")) method = 4;
      if (multivariate && QEQUAL("HOT")) method = 5;
      if (multivariate && QEQUAL("PIL")) method = 6;
      if (method == 0) return syntax(error);
      next(Wi);
      if (!at_code(TC_RPAREN)) return syntax(error);
      c.CIMETH = method;
      next(Wi);
      continue;
    }
    return syntax(12203);
  }
}

void POWPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  next(Wi);
  if (at_code(TC_EQ)) next(Wi);
  bool t = false, f = false, approximate = false, exact = false;
  while (!at_slash_or_end()) {
    const bool forT = QEQUAL("T") || QEQUAL("TPO");
    if (forT || QEQUAL("F") || QEQUAL("FPO")) {
      real64& target = forT ? c.PWRTAL : c.PWRALF;
      (forT ? t : f) = true;
      next(Wi);
      target = 0.95;
      if (!at_code(TC_LPAREN)) continue;
      real64 alpha = 0.05;
      if (!level(Wi, Wr, 0.05, alpha, 12202, 12211)) return;
      target = 1.0 - alpha;
      continue;
    }
    if (QEQUAL("APP")) {
      c.PWRAPP = 1;
      approximate = true;
    } else if (QEQUAL("EXA")) {
      c.PWRAPP = 0;
      exact = true;
    } else {
      return syntax(12201);
    }
    next(Wi);
  }
  if (approximate && exact) parse::first_pass(c.PWRAPP ? 12209 : 12210, 1);
  if (!t && !f) c.PWRTAL = c.PWRALF = 0.95;
}

void PLTPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  flag* const plots[] = {&c.PLCELL, &c.PLNORM, &c.PLBOXP, &c.PLZCOR, &c.PLCHI, &c.PLRES};
  auto predicted = [&]() {
    c.PLPME = 1;
    if (c.PMEANF) return;
    c.PMEANF = c.PRDMNF = 1;
    all_predicted(Wi);
    parse::first_pass(12212, 1);
  };
  next(Wi);
  if (at_code(TC_EQ)) next(Wi);
  while (!at_slash_or_end()) {
    if (QEQUAL("CEL")) {
      c.PLCELL = 1;
    } else if (QEQUAL("NOR")) {
      c.PLNORM = 1;
    } else if (QEQUAL("BOX")) {
      c.PLBOXP = 1;
    } else if (QEQUAL("ZCO")) {
      c.PLZCOR = 1;
    } else if (QEQUAL("CHI")) {
      c.PLCHI = 1;
      parse::first_pass(12257, 1);   // no plot of its own
    } else if (QEQUAL("POB") || QEQUAL("RES")) {
      c.PLRES = 1;
    } else if (QEQUAL("STE")) {
      parse::first_pass(12250, 1);   // no stem-and-leaf plots
    } else if (QEQUAL("PME")) {
      predicted();
    } else if (QEQUAL("ALL")) {
      for (flag* p : plots) *p = 1;
      predicted();
      parse::first_pass(12250, 1);
    } else if (QEQUAL("NON")) {
      for (flag* p : plots) *p = 0;
      c.PLPME = 0;
      parse::first_pass(12250, 1);
    } else if (QEQUAL("SIZ")) {
      parse::first_pass(12208, 1);
      next(Wi);
      if (!at_code(TC_LPAREN)) continue;
      for (int32 depth = 0;;) {
        if (at_code(TC_LPAREN)) ++depth;
        if (at_code(TC_RPAREN) && --depth == 0) break;
        next(Wi);
        if (at_slash_or_end()) return syntax(12071);
      }
    } else {
      return syntax(12093);
    }
    next(Wi);
  }
  if (c.MATIN) c.PLCELL = c.PLBOXP = c.PLNORM = c.PLCHI = c.PLPME = 0;
  c.PRDMNF = c.PRDMNF || c.PLPME;
}

void MTIDRP() {
  MnvCtl& c = MNVCTL;
  if (!c.MATIN) return;
  c.PHBART = c.PHCOCH = c.PHBOXM = 0;
  c.CELSRC = c.PCSSCP || c.PCCOV || c.PCCOR;
  c.RSCASE = 0;
  c.PLCELL = c.PLBOXP = c.PLNORM = c.PLCHI = c.PLPME = 0;
}
