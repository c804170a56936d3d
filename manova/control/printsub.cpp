// PRINT and NOPRINT: one reader, which sets the flags of each table keyword and option to true
// under PRINT and to false under NOPRINT. Some flags follow the first-pass rule: NOPRINT clears
// them only on a later pass, so a PRINT anywhere in the command still holds for the data pass.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_slash_or_end;
using parse::next;
using parse::syntax;

namespace {

enum Rule : int32 {
  VALUE,   // set to V
  NOT,     // set to not V
  FIRST,   // set to V, under NOPRINT only on a later pass
};

struct Effect {
  flag* field;
  Rule rule;
};

// What one table keyword alone, or one of its options, sets.
enum Extra : int32 {
  PLAIN,
  MEANS_OF_ALL,   // the means table covers every analysis variable
  AVERAGED,       // may be followed by (AVONLY)
};

struct Option {
  char key[4];   // first three letters; "" for the table keyword alone
  Extra extra;
  Effect effects[11];
};

MnvCtl& C = MNVCTL;

const Option CELLINFO[] = {
    {"", MEANS_OF_ALL, {{&C.PCMEAN, VALUE}}},
    {"MEA", MEANS_OF_ALL, {{&C.PCMEAN, VALUE}}},
    {"SSC", PLAIN, {{&C.PCSSCP, VALUE}}},
    {"COV", PLAIN, {{&C.PCCOV, VALUE}}},
    {"COR", PLAIN, {{&C.PCCOR, VALUE}}},
    {"ALL", MEANS_OF_ALL, {{&C.PCMEAN, VALUE}, {&C.PCSSCP, VALUE}, {&C.PCCOV, VALUE},
                           {&C.PCCOR, VALUE}}},
};

const Option HOMOGENEITY[] = {
    {"", PLAIN, {{&C.PHBART, FIRST}, {&C.PHCOCH, FIRST}, {&C.PHBOXM, FIRST}}},
    {"BOX", PLAIN, {{&C.PHBOXM, FIRST}}},
    {"BAR", PLAIN, {{&C.PHBART, FIRST}}},
    {"COC", PLAIN, {{&C.PHCOCH, FIRST}}},
    {"ALL", PLAIN, {{&C.PHBART, FIRST}, {&C.PHCOCH, FIRST}, {&C.PHBOXM, FIRST}}},
};

const Option DESIGN[] = {
    {"", PLAIN, {{&C.PDOVER, FIRST}}},
    {"ONE", PLAIN, {{&C.PDONEW, VALUE}}},
    {"OVE", PLAIN, {{&C.PDOVER, FIRST}}},
    {"SOL", PLAIN, {{&C.PDSOLN, FIRST}}},
    {"DEC", PLAIN, {{&C.PDDECO, VALUE}}},
    {"BIA", PLAIN, {{&C.PDBIAS, FIRST}}},
    {"RED", PLAIN, {{&C.PDREDU, VALUE}}},
    {"COL", PLAIN, {{&C.PDCOLL, VALUE}}},
    {"ALL", PLAIN, {{&C.PDONEW, VALUE}, {&C.PDOVER, FIRST}, {&C.PDSOLN, FIRST},
                    {&C.PDDECO, VALUE}, {&C.PDBIAS, FIRST}, {&C.PDREDU, VALUE},
                    {&C.PDCOLL, VALUE}}},
};

const Option ERRORS[] = {
    {"", PLAIN, {{&C.PESSCP, VALUE}, {&C.PECOR, VALUE}}},
    {"SSC", PLAIN, {{&C.PESSCP, VALUE}}},
    {"COV", PLAIN, {{&C.PECOV, VALUE}}},
    {"COR", PLAIN, {{&C.PECOR, VALUE}}},
    {"STD", PLAIN, {{&C.PECOR, VALUE}}},
    {"ALL", PLAIN, {{&C.PESSCP, VALUE}, {&C.PECOV, VALUE}, {&C.PECOR, VALUE}}},
};

const Option SIGNIF[] = {
    {"", PLAIN, {{&C.PSMULT, VALUE}}},
    {"HYP", PLAIN, {{&C.PSHYP, VALUE}}},
    {"MUL", PLAIN, {{&C.PSMULT, VALUE}}},
    {"DIM", PLAIN, {{&C.PSDIMR, VALUE}}},
    {"UNI", PLAIN, {{&C.PSUNIV, VALUE}}},
    {"STE", PLAIN, {{&C.PSSTEP, VALUE}}},
    {"AVE", AVERAGED, {{&C.PSAVER, VALUE}}},
    {"AVO", PLAIN, {{&C.PSAVO, VALUE}}},
    {"EIG", PLAIN, {{&C.PSEIGN, VALUE}}},
    {"BRI", PLAIN, {{&C.PSBRIF, VALUE}, {&C.PSAVER, VALUE}}},
    {"FUL", PLAIN, {{&C.PSBRIF, NOT}}},
    {"SIN", PLAIN, {{&MNVHDG.PSSING, VALUE}}},
    {"EFS", PLAIN, {{&C.PSEFSZ, VALUE}, {&C.PSEFSP, VALUE}}},
    {"HF", PLAIN, {{&C.PSHF, VALUE}}},
    {"GG", PLAIN, {{&C.PSGG, VALUE}}},
    {"ALL", PLAIN, {{&C.PSHYP, VALUE}, {&C.PSMULT, VALUE}, {&C.PSDIMR, VALUE},
                    {&C.PSUNIV, VALUE}, {&C.PSSTEP, VALUE}, {&C.PSEIGN, VALUE},
                    {&C.PSAVER, VALUE}, {&C.PSEFSZ, VALUE}, {&C.PSEFSP, VALUE},
                    {&C.PSGG, VALUE}, {&C.PSHF, VALUE}}},
    {"NON", PLAIN, {{&C.PSHYP, NOT}, {&C.PSMULT, NOT}, {&C.PSDIMR, NOT}, {&C.PSUNIV, NOT},
                    {&C.PSSTEP, NOT}, {&C.PSEIGN, NOT}, {&C.PSAVER, NOT}, {&C.PSEFSZ, NOT},
                    {&C.PSEFSP, NOT}, {&C.PSGG, NOT}, {&C.PSHF, NOT}}},
};

const Option PARAMETERS[] = {
    {"", PLAIN, {{&C.PPNOES, NOT}}},
    {"EST", PLAIN, {{&C.PPNOES, NOT}}},
    {"COR", PLAIN, {{&C.PPCOR, VALUE}}},
    {"NEG", PLAIN, {{&C.PPNEGS, VALUE}}},
    {"ORT", PLAIN, {{&C.PPORTH, VALUE}}},
    {"EFS", PLAIN, {{&C.PPEFSZ, VALUE}, {&C.PPNOES, NOT}}},
    {"TSQ", PLAIN, {}},
    {"OPT", PLAIN, {{&C.PPOPT, VALUE}}},
    {"ALL", PLAIN, {{&C.PPNOES, NOT}, {&C.PPCOR, VALUE}, {&C.PPNEGS, VALUE},
                    {&C.PPORTH, VALUE}, {&C.PPEFSZ, VALUE}, {&C.PPTSQ, VALUE},
                    {&C.PPOPT, VALUE}}},
};

const Option TRANSFORM[] = {
    {"", PLAIN, {{&C.PTRANS, VALUE}}},
};

// Table keywords. Those without options of their own here hand their parenthesised
// request to the reader of the subcommand of the same name, or pass it over.
enum Special : int32 { TABLE, PRINCOMPS, DISCRIM, PMEANS, POBS, OMEANS, FORMAT };

struct Table {
  char key[4];
  Special special;
  const Option* options;
  int32 count;
};

template <std::size_t N>
constexpr Table table(const char (&key)[4], const Option (&options)[N]) {
  return {{key[0], key[1], key[2], 0}, TABLE, options, static_cast<int32>(N)};
}

const Table TABLES[] = {
    table("CEL", CELLINFO),   table("HOM", HOMOGENEITY), table("DES", DESIGN),
    table("ERR", ERRORS),     table("SIG", SIGNIF),      table("PAR", PARAMETERS),
    table("TRA", TRANSFORM),  {"PRI", PRINCOMPS, nullptr, 0}, {"DIS", DISCRIM, nullptr, 0},
    {"PME", PMEANS, nullptr, 0}, {"POB", POBS, nullptr, 0},  {"OME", OMEANS, nullptr, 0},
    {"FOR", FORMAT, nullptr, 0},
};

bool word_is(const char* key) {
  return QEQUAL(CText(key, static_cast<int32>(std::strlen(key))));
}

class Printer {
 public:
  Printer(int32* Wi, real64* Wr)
      : Wi_(Wi), Wr_(Wr), value_(MNVWKA.SUBIDX == 13), later_(MNVWKA.LATPAS) {}

  void read() {
    next(Wi_);
    if (at_code(TC_EQ)) next(Wi_);
    while (!at_slash_or_end() && !C.ABORT) {
      const Table* t = nullptr;
      for (const Table& entry : TABLES)
        if (word_is(entry.key)) t = &entry;
      if (t == nullptr) return syntax(12096);
      const int32 at = CMNSYM.TOKIDX;
      next(Wi_);
      const bool list = at_code(TC_LPAREN);
      if (t->special != TABLE) {
        special(*t, at, list);
        continue;
      }
      if (!list) {
        apply(t->options[0]);
        continue;
      }
      next(Wi_);
      while (!at_code(TC_RPAREN)) {
        if (at_slash_or_end()) return syntax(12071);
        const Option* option = nullptr;
        for (int32 k = 1; k < t->count && option == nullptr; ++k)
          if (word_is(t->options[k].key)) option = &t->options[k];
        if (option == nullptr) return syntax(12113);
        apply(*option);
        if (option->extra == AVERAGED && !averaged_only()) return;
        next(Wi_);
      }
      next(Wi_);
    }
  }

  // After the subcommand, also after an error.
  void finish() {
    // Box's M needs two dependent variables: Bartlett's test instead. Every pass demotes it,
    // so that no later pass asks for cell matrices the memory plan did not provide.
    if (boxm_ && C.PHBOXM && C.NVARTE <= 1) {
      if (!later_) ERROR(12249, 3, 1);
      C.PHBOXM = 0;
      C.PHBART = 1;
    }
    if (C.MATIN) C.PHBART = C.PHCOCH = C.PHBOXM = 0;
    C.CELSRC = C.PCSSCP || C.PCCOV || C.PCCOR || C.PHBOXM;
  }

 private:
  void set(const Effect& e) {
    if (e.rule == FIRST && !value_ && !later_) return;
    *e.field = e.rule == NOT ? !value_ : value_;
  }

  void apply(const Option& option) {
    for (const Effect& e : option.effects)
      if (e.field != nullptr) set(e);
    if (option.extra == MEANS_OF_ALL) MNVHDG.OMNVAR = C.NDEP;
    for (const Effect& e : option.effects)
      if (e.field == &C.PHBOXM && value_) boxm_ = true;
    // Averaged tests alone are still averaged tests.
    const bool signif = &option >= SIGNIF && &option < SIGNIF + std::size(SIGNIF);
    if (signif && value_ && C.PSAVO) C.PSAVER = 1;
  }

  // AVERF(AVONLY): the word after AVERF is current; false after an error.
  bool averaged_only() {
    const int32 at = CMNSYM.TOKIDX;
    next(Wi_);
    if (!at_code(TC_LPAREN)) {
      parse::back_to(Wi_, at);
      return true;
    }
    next(Wi_);
    if (!word_is("AVO")) {
      syntax(12113);
      return false;
    }
    set({&C.PSAVO, VALUE});
    if (value_ && C.PSAVO) C.PSAVER = 1;
    next(Wi_);
    if (at_code(TC_RPAREN)) return true;
    syntax(12071);
    return false;
  }

  // A table keyword with a reader of its own; `at` is its token, `list` whether "(" follows.
  void special(const Table& t, int32 at, bool list) {
    using Reader = void (*)(int32*, real64*);
    Reader reader = nullptr;
    switch (t.special) {
      case PRINCOMPS:
        C.PPCOMP = 1;
        parse::first_pass(12182, 1);
        reader = PCMPRS;
        break;
      case DISCRIM:
        C.DSRAW = C.DSSTAN = C.DSESTM = C.DSCOR = 1;
        parse::first_pass(12183, 1);
        reader = DSCPRS;
        break;
      case PMEANS:
        set({&C.PMEANF, FIRST});
        if (!list) all_predicted();
        reader = PMNPRS;
        break;
      case POBS:
        set({&C.RSCASE, FIRST});
        reader = RSDPRS;
        break;
      case OMEANS:
        C.PCMEAN = 1;
        MNVHDG.OMNVAR = C.NDEP;
        reader = OMNPRS;
        break;
      case FORMAT:
        parse::first_pass(12187, 1);
        if (list) skip_list();
        return;
      case TABLE:
        return;
    }
    if (!list) return;
    parse::back_to(Wi_, at);
    reader(Wi_, Wr_);
    if (C.ABORT) return;
    next(Wi_);   // past the closing parenthesis
  }

  // Predicted means of every analysis variable.
  void all_predicted() {
    MnvHdg& h = MNVHDG;
    C.PRDMNF = C.PRDMNF || C.PMEANF;
    h.PMNVAR = C.NDEP;
    h.PMNVMX = std::max(h.PMNVMX, h.PMNVAR);
    if (later_ && h.IPMVRK > 0)
      for (int32 v = 1; v <= C.NDEP; ++v) Wi_[h.IPMVRK - 1 + v - 1] = v;
  }

  // A parenthesised list that changes nothing, "(" current.
  void skip_list() {
    int32 depth = 0;
    do {
      if (at_code(TC_LPAREN)) ++depth;
      if (at_code(TC_RPAREN)) --depth;
      next(Wi_);
      if (depth > 0 && at_slash_or_end()) return syntax(12071);
    } while (depth > 0);
  }

  int32* Wi_;
  real64* Wr_;
  const flag value_;   // V: true under PRINT
  const bool later_;
  bool boxm_ = false;  // this subcommand named Box's M
};

}  // namespace

void PRTPRS(int32* Wi, real64* Wr) {
  Printer printer(Wi, Wr);
  printer.read();
  printer.finish();
}
