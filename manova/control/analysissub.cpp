// ANALYSIS, SETCONST/CRITERIA, MISSING and METHODS: which variables each analysis takes, the
// two tolerances, user-missing values and the estimation method.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_number;
using parse::at_slash_or_end;
using parse::next;
using parse::syntax;

namespace {

// Stop codes of the variable lists of an analysis.
constexpr int32 LIST_STOPS[3] = {TC_WITH, TC_SLASH, TC_RPAREN};

// The current word names an analysis variable.
bool analysis_variable(int32* Wi) {
  if (CMNSYM.TOKCLS != TK_WORD) return false;
  const int32 lists[3] = {MNVWKA.IDPOLD, MNVWKA.IDPNM2, MNVWKA.IDEPNM};
  for (int32 loc : lists)
    if (loc > 0 && QMTQI8(CMASYM.TOKTXT, Wi + (loc - 1), MNVCTL.NDEP)) return true;
  return false;
}

// The analyses of one ANALYSIS as they are read into the analysis-variable list.
class Analyses {
 public:
  Analyses(int32* Wi, int32 ianlst, int32 ianlcv)
      : Wi_(Wi), vars_(Wi + (MNVWKA.IANLVR - 1)), first_(Wi + (ianlst - 1)),
        covs_(Wi + (ianlcv - 1)), room_(MNVCTL.NDEP) {}

  int32 used() const { return used_; }
  int32 count() const { return count_; }
  int32 shared() const { return shared_; }

  // One analysis: its dependent variables, then WITH and its covariates.
  bool analysis() {
    const int32 begin = used_;
    int32 n = 0;
    if (!list(n, 12107)) return false;
    if (n == 0) return fail(12109);
    int32 covariates = 0;
    if (at_code(TC_WITH)) {
      next(Wi_);
      if (!list(covariates, 12106)) return false;
      if (covariates == 0) return fail(12105);
    }
    if (repeats(begin, used_)) return fail(12043);
    add(begin, covariates);
    return true;
  }

  // Covariates of every analysis, after WITH outside the parentheses: a slot of their own.
  bool common() {
    const int32 begin = used_;
    int32 n = 0;
    if (!list(n, 12106)) return false;
    if (n == 0) return fail(12105);
    if (repeats(begin, used_)) return fail(12043);
    for (int32 a = 0; a < count_; ++a)
      for (int32 k = first_[a] - 1; k < first_[a + 1] - 1; ++k)
        if (std::find(vars_ + begin, vars_ + used_, vars_[k]) != vars_ + used_) return fail(12043);
    add(begin, n);
    shared_ = n;
    return true;
  }

 private:
  static bool fail(int32 number) {
    syntax(number);
    return false;
  }

  // A list of analysis variables appended to the list: counted first, then read again into
  // its place, so that a long list cannot run past the room there is.
  bool list(int32& n, int32 error) {
    const int32 start = CMNSYM.TOKIDX;
    const int32 loc = MNVWKA.IANLVR + used_;
    int32 err = 0;
    VNLIST(Wi_, loc, n, LIST_STOPS, 3, MNVCTL.LFALSE, err);
    if (err != 0) {
      MNVCTL.ABORT = 0;
      return fail(error);
    }
    if (MNVCTL.ABORT) return false;   // a backward range, reported by the list reader
    if (n == 0) return true;
    // Past the room: some variable stands in two analyses (or twice in one).
    if (used_ + n > room_) return fail(12177);
    parse::back_to(Wi_, start);
    int32 again = 0;
    VNLIST(Wi_, loc, again, LIST_STOPS, 3, MNVCTL.LTRUE, err);
    used_ += again;
    return true;
  }

  bool repeats(int32 begin, int32 end) const {
    for (int32 k = begin; k < end; ++k)
      if (std::find(vars_ + k + 1, vars_ + end, vars_[k]) != vars_ + end) return true;
    return false;
  }

  void add(int32 begin, int32 covariates) {
    first_[count_] = begin + 1;
    covs_[count_] = covariates;
    ++count_;
    first_[count_] = used_ + 1;
  }

  int32* Wi_;
  int32* vars_;
  int32* first_;
  int32* covs_;
  int32 room_;
  int32 used_ = 0;
  int32 count_ = 0;
  int32 shared_ = 0;   // covariates of every analysis, in the last slot
};

// The options in parentheses after ANALYSIS.
bool analysis_options(int32* Wi) {
  MnvCtl& c = MNVCTL;
  next(Wi);
  while (!at_code(TC_RPAREN)) {
    if (QEQUAL("CON")) {
      c.ANLCND = 1;
    } else if (QEQUAL("UNC")) {
      c.ANLCND = 0;
    } else if (QEQUAL("REP")) {
      c.WSDFLG = 1;
      next(Wi);
      if (!at_code(TC_LPAREN)) continue;
      next(Wi);
      if (QEQUAL("ALL"))
        c.ANLEAC = 0;
      else if (QEQUAL("EAC"))
        c.ANLEAC = 1;
      else
        break;
      next(Wi);
      if (!at_code(TC_RPAREN)) break;
    } else {
      break;   // also the end of the command or a slash: the list is not closed
    }
    next(Wi);
  }
  if (!at_code(TC_RPAREN)) {
    syntax(12069);
    return false;
  }
  next(Wi);
  return true;
}

// The analyses after the options, with or without parentheses.
bool analysis_lists(int32* Wi, Analyses& lists) {
  if (at_code(TC_EQ)) {
    next(Wi);
    if (at_end()) {
      syntax(12069);
      return false;
    }
  }
  if (at_code(TC_LPAREN)) {
    next(Wi);
    for (;;) {
      if (!lists.analysis()) return false;
      if (at_code(TC_RPAREN)) break;
      if (!at_code(TC_SLASH)) {
        syntax(12108);
        return false;
      }
      next(Wi);
    }
    next(Wi);
    if (at_code(TC_WITH)) {
      next(Wi);
      if (!lists.common()) return false;
    }
    if (at_slash_or_end()) return true;
    syntax(12108);
    return false;
  }
  if (MNVCTL.WSDFLG) {
    syntax(12103);
    return false;
  }
  for (;;) {
    if (!lists.analysis()) return false;
    if (at_end()) return true;
    if (!at_code(TC_SLASH)) {
      syntax(12108);
      return false;
    }
    // A slash separates two analyses when a variable follows it; otherwise it ends ANALYSIS.
    const int32 slash = CMNSYM.TOKIDX;
    next(Wi);
    if (analysis_variable(Wi)) continue;
    parse::back_to(Wi, slash);
    return true;
  }
}

// Each analysis of a within-subjects design splits into one analysis per within-subjects
// effect: analysis (a - 1) * NEFFWS + e takes, from every measure group of analysis a, the
// transformed variables of effect e. The tests and headings of an analysis read its effect
// from its number. Lists that do not fall into whole groups, or a shared covariate list, stay
// as they are.
bool within_effect_analyses(int32* Wi, int32 ianlst, int32 ianlcv) {
  MnvCtl& c = MNVCTL;
  const MnvWka& w = MNVWKA;
  const int32 g = c.WSPROD, neffws = c.NEFFWS, n = c.NDEP;
  if (neffws <= 0 || g <= 0 || c.ANLNXT != 0 || w.INFTWS <= 0 || w.INFCWS <= 0) return true;
  const int32* count = Wi + (w.INFTWS - 1);
  const int32* column = Wi + (w.INFCWS - 1);
  for (int32 e = 0; e < neffws; ++e)
    if (count[e] < 1 || column[e] < 1 || column[e] - 1 + count[e] > g) return true;
  int32* vars = Wi + (w.IANLVR - 1);
  int32* first = Wi + (ianlst - 1);
  int32* covs = Wi + (ianlcv - 1);
  const int32 nanl = c.NANLYS;
  if (int64_t{nanl} * neffws > n) return true;

  std::vector<int32> lists, starts{1}, ncovs;
  for (int32 a = 1; a <= nanl; ++a) {
    const int32 from = first[a - 1], listed = first[a] - from;
    const int32 ncv = std::clamp(covs[a - 1], 0, listed);
    if (ncv % g != 0) return true;
    for (int32 e = 0; e < neffws; ++e) {
      for (int32 k = 0; k < listed; k += g) {
        const int32 measure = (vars[from - 1 + k] - 1) / g;
        for (int32 t = 0; t < count[e]; ++t) lists.push_back(measure * g + column[e] + t);
      }
      starts.push_back(static_cast<int32>(lists.size()) + 1);
      ncovs.push_back(ncv / g * count[e]);
    }
  }
  if (static_cast<int32>(lists.size()) > n) return true;
  std::copy(lists.begin(), lists.end(), vars);
  std::fill(vars + lists.size(), vars + n, 0);
  std::copy(starts.begin(), starts.end(), first);
  std::copy(ncovs.begin(), ncovs.end(), covs);
  c.NANLYS = nanl * neffws;
  c.ANLNDV = first[1] - first[0] - covs[0];
  c.ANLNCV = covs[0];
  return true;
}

// A repeated-measures analysis works on the measures of a within-subjects transformation:
// each analysis takes whole groups of WSPROD consecutive variables, one group per measure.
bool repeated_measures(int32* Wi, int32 ianlst, int32 ianlcv, int32 ianlnd) {
  const MnvCtl& c = MNVCTL;
  if (!MNVCTL.TRNSTP) {
    syntax(12068);
    return false;
  }
  if (!MNVWKA.LATPAS) return true;
  const int32 g = c.WSPROD;
  const int32* vars = Wi + (MNVWKA.IANLVR - 1);
  const int32* first = Wi + (ianlst - 1);
  int32* order = Wi + (ianlnd - 1);
  for (int32 a = 1; a <= c.NANLYS; ++a)
    if (g <= 0 || (first[a] - first[a - 1]) % g != 0) {
      syntax(12104);
      return false;
    }
  int32 groups = 0;
  for (int32 k = 0; k + g <= first[c.NANLYS] - 1; k += g) {
    const int32 measure = (vars[k] - 1) / g + 1;
    for (int32 r = 1; r < g; ++r)
      if ((vars[k + r] - 1) / g + 1 != measure) {
        syntax(12104);
        return false;
      }
    order[groups++] = measure;
  }
  return within_effect_analyses(Wi, ianlst, ianlcv);
}

}  // namespace

void ANLPRS(int32* Wi, real64* Wr, const int32& ianlst, const int32& ianlcv, const int32& ianlnd) {
  MnvCtl& c = MNVCTL;
  const MnvWka& w = MNVWKA;
  const int32 n = c.NDEP;
  int32* vars = Wi + (w.IANLVR - 1);
  int32* first = Wi + (ianlst - 1);
  int32* covs = Wi + (ianlcv - 1);

  // The default analysis: the variable list as it stands, its covariates as covariates.
  c.WSDFLG = c.ANLCND = c.ANLEAC = 0;
  c.ANLNDV = c.VLNDEP;
  c.ANLNCV = n - c.ANLNDV;
  c.ANLNVR = n;
  c.NANLYS = 1;
  c.ANLNXT = 0;
  for (int32 v = 1; v <= n; ++v) vars[v - 1] = v;
  first[0] = 1;
  first[1] = n + 1;
  covs[0] = c.ANLNCV;
  if (w.WSFGIV) c.WSDFLG = 1;

  bool ok = true;
  if (w.ANLGIV) {   // an implicit ANALYSIS reads nothing
    next(Wi);
    if (at_code(TC_LPAREN)) ok = analysis_options(Wi);
    if (ok && !at_slash_or_end()) {
      Analyses lists(Wi, ianlst, ianlcv);
      ok = analysis_lists(Wi, lists);
      if (ok) {
        std::fill(vars + lists.used(), vars + n, 0);
        c.NANLYS = lists.count();
        c.ANLNXT = lists.shared();
        c.ANLNDV = first[1] - first[0] - covs[0];
        c.ANLNCV = covs[0] + lists.shared();
      }
    }
  }
  if (ok && c.WSDFLG) ok = repeated_measures(Wi, ianlst, ianlcv, ianlnd);
  c.ANLSPC = 1;
  c.ANLNVR = c.ANLNDV + c.ANLNCV;
}

void SETPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  next(Wi);
  if (at_slash_or_end()) return;
  if (at_code(TC_EQ)) {
    next(Wi);
    if (at_slash_or_end()) return syntax(12071);
  }
  while (!at_slash_or_end()) {
    real64* target = nullptr;
    if (QEQUAL("ZET"))
      target = &c.DZERO;
    else if (QEQUAL("EPS"))
      target = &c.TOLEPS;
    else
      return syntax(12073);
    next(Wi);
    if (!at_code(TC_LPAREN)) return syntax(12072);
    next(Wi);
    // A tolerance of zero or less would let exact zero pivots through.
    if (!at_number() || CMNSYM.TOKVAL <= 0.0) return syntax(12102);
    const real64 value = CMNSYM.TOKVAL;
    next(Wi);
    if (!at_code(TC_RPAREN)) return syntax(12074);
    *target = value;
    next(Wi);
  }
}

void MISPRS(void* W) {
  MnvCtl& c = MNVCTL;
  next(W);
  if (at_code(TC_EQ)) next(W);
  while (!at_slash_or_end()) {
    if (QEQUAL("LIS") || QEQUAL("EXC"))
      c.INCMIS = 0;
    else if (QEQUAL("INC"))
      c.INCMIS = 1;
    else
      return syntax(12179);
    next(W);
  }
}

namespace {

// METHODS keywords in the order they are tried: the word's three letters, then what it does.
// OUTER words (MODELTYPE, ESTIMATION, SSTYPE) only frame the words after them; the IGNORED
// ones are accepted and change nothing.
enum MethodEffect { OUTER, IGNORED_BALANCED, IGNORED_LASTRES, IGNORED_MEANS, CHOLESKY, QR,
                    CONSTANT, NOCONSTANT, UNIQUE, SEQUENTIAL };
struct MethodWord {
  char key[4];
  MethodEffect effect;
};
constexpr MethodWord METHOD_WORDS[] = {
    {"MOD", OUTER},           {"EST", OUTER},           {"SST", OUTER},
    {"BAL", IGNORED_BALANCED}, {"NOB", IGNORED_BALANCED}, {"NBA", IGNORED_BALANCED},
    {"LAS", IGNORED_LASTRES}, {"NOL", IGNORED_LASTRES}, {"NLA", IGNORED_LASTRES},
    {"MEA", IGNORED_MEANS},   {"OBS", IGNORED_MEANS},   {"CHO", CHOLESKY},
    {"QR", QR},               {"CON", CONSTANT},        {"NOO", CONSTANT},
    {"NOC", NOCONSTANT},      {"NCO", NOCONSTANT},      {"ORI", NOCONSTANT},
    {"UNI", UNIQUE},          {"SEQ", SEQUENTIAL},
};

}  // namespace

void METPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  next(Wi);
  if (at_code(TC_EQ)) next(Wi);
  while (!at_slash_or_end()) {
    if (at_code(TC_RPAREN)) {   // the end of MODELTYPE( ... ) and its kin
      next(Wi);
      continue;
    }
    const MethodWord* word = nullptr;
    for (const MethodWord& m : METHOD_WORDS)
      if (QEQUAL(CText(m.key, static_cast<int32>(std::strlen(m.key))))) {
        word = &m;
        break;
      }
    if (word == nullptr) return syntax(12054);
    switch (word->effect) {
      case OUTER:
        parse::first_pass(12050, 2);
        next(Wi);
        if (at_code(TC_LPAREN)) next(Wi);
        continue;
      case IGNORED_BALANCED: parse::first_pass(12051, 2); break;
      case IGNORED_LASTRES: parse::first_pass(12052, 2); break;
      case IGNORED_MEANS: parse::first_pass(12053, 2); break;
      case CHOLESKY: c.CHOLES = 1; break;
      case QR: c.CHOLES = 0; break;
      case CONSTANT: c.MCONST = 1; break;
      case NOCONSTANT: c.MCONST = 0; break;
      case UNIQUE: c.SSUNIQ = 1; break;
      case SEQUENTIAL: c.SSUNIQ = 0; break;
    }
    next(Wi);
  }
}
