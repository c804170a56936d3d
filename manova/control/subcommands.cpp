// The subcommand dispatcher. The first pass reads the whole command: every subcommand is
// checked (an error skips to the next slash and the pass goes on), design steps are counted
// and the largest sizes over all designs kept for the memory plan. Each later pass resumes
// where the previous one stopped and returns after one design step, so that the run can set
// up and estimate it. A within-subjects command gets an implicit WSDESIGN and ANALYSIS ahead
// of every DESIGN while none is given.
#include <algorithm>

#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_slash_or_end;
using parse::next;
using parse::syntax;

namespace {

enum Subcommand : int32 {
  CONTRAST = 1, PARTITIO, DESIGN, SETCONST, TRANSFOR, RENAME, ANALYSIS, MEASURES, WSFACTOR,
  WSDESIGN, PMEANS, ERRORTERM, PRINT, PLOT, METHODS, WRITE, READ, MISSING, PCOMPS, DISCRIM,
  OMEANS, RESIDUAL, CRITERIA, POWER, CINTERVA, SAVE, NOPRINT, MATRIX
};

constexpr char KEYWORDS[28][9] = {
    "CONTRAST", "PARTITIO", "DESIGN  ", "SETCONST", "TRANSFOR", "RENAME  ", "ANALYSIS",
    "MEASURES", "WSFACTOR", "WSDESIGN", "PMEANS  ", "ERROR   ", "PRINT   ", "PLOT    ",
    "METHODS ", "WRITE   ", "READ    ", "MISSING ", "PCOMPS  ", "DISCRIM ", "OMEANS  ",
    "RESIDUAL", "CRITERIA", "POWER   ", "CINTERVA", "SAVE    ", "NOPRINT ", "MATRIX  "};

// More design steps than the per-step flags can hold.
constexpr int32 TOO_MANY_STEPS = 12039;

enum class Step {
  Loop,            // read the next subcommand
  Analysis,        // an ANALYSIS, given or implicit
  AnalysisProper,  // its reader
  Design,          // a DESIGN, given or the implicit one at the end of the command
  DesignProper,    // the DESIGN's own counting and effect list
  WsDesign,        // a WSDESIGN, given or implicit
  Transform,       // a TRANSFORM, which may be a within-subjects design step
  DesignStep,      // the design tables of a step
  DesignStepTail,  // flags and first-pass maxima after a step
  EndOfCommand,
  Finish,
  Abort
};

// Readers that need nothing but the two views of the work area, by subcommand index.
using Reader = void (*)(int32*, real64*);
void missing(int32* Wi, real64*) { MISPRS(Wi); }
constexpr Reader READERS[29] = {
    nullptr, CONPRS, PARPRS, nullptr, SETPRS, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, PMNPRS, nullptr, PRTPRS, PLTPRS, METPRS, nullptr, nullptr, missing, PCMPRS,
    DSCPRS, OMNPRS, RSDPRS, SETPRS, POWPRS, CINPRS, nullptr, PRTPRS, nullptr};

}  // namespace

void SUBZER() { MNVHDG.HDGSEL = 0; }

void WSFREJ(flag& abort) {
  ERROR(12019, 3, 3);
  abort = 1;
}

void SUBCMD(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const bool later = w.LATPAS;

  bool errors = false;       // first pass: some subcommand was in error
  bool errorsub = false;     // an ERROR subcommand was met
  bool enddesign = false;    // the implicit DESIGN at the end of the command is under way
  bool wsdpending = false;   // an implicit WSDESIGN ran ahead of an ANALYSIS
  bool analysed = false;     // an ANALYSIS was read in this call
  bool given = false;        // the ANALYSIS, DESIGN or WSDESIGN in hand was given, not implicit
  bool within_transform = false;   // the step in hand is a TRANSFORM's within-subjects design

  c.MTINGV = c.MISGIV = c.MSMTWN = c.TRNONL = 0;
  w.DSGFLG = 0;
  if (!later) w.DEFTST = 0;
  // A run over the command begins with the first pass, or with the first later call of a
  // split group, which the per-group reset has put back at the first subcommand.
  if (!later || (CMNSYM.TOKIDX == c.VLSTOK && w.DSGTOT == 0)) {
    c.TRNSTP = 0;
    // The reset gave every factor its default contrast, which takes no argument: an array of
    // an earlier CONTRAST is no metric or reference of the default.
    if (later)
      for (int32 k = 0; k < c.NFACT; ++k) c.CONARG[k] = 0;
  }
  SUBZER();
  if (!later) c.ANLPND = 0;

  Step step = Step::Loop;
  // After a reader's error the first pass skips the subcommand and reads on; a later pass stops.
  auto error_rule = [&]() {
    if (later) {
      step = Step::Abort;
      return;
    }
    SKPSUB(Wi, w.TOKSTA);
    errors = true;
    c.ABORT = 0;
    // Nothing is left to read after the implicit steps of the end of the command.
    step = enddesign ? Step::Finish : Step::Loop;
  };
  // Counts one design step; false when the command has more than the flags can hold.
  auto count_step = [&](bool within) {
    ++w.DSGTOT;
    if (within) ++w.DSGCNT;
    if (w.DSGTOT <= MAXDSG) return true;
    syntax(TOO_MANY_STEPS);
    return false;
  };

  for (;;) {
    switch (step) {
      case Step::Loop: {
        if (w.SUBIDX == WSDESIGN && at_end()) w.SUBIDX = 0;
        if (wsdpending) {
          w.WSDGIV = 0;
          step = Step::AnalysisProper;
          break;
        }
        if (c.ANLPND) {
          step = Step::AnalysisProper;
          break;
        }
        SKPSLS(Wi, w.TOKSTA);
        if (at_end()) {
          step = Step::EndOfCommand;
          break;
        }
        int32 index = 0;
        if (CMNSYM.TOKCLS != TK_WORD ||
            !QABMCH(CText(CMASYM.TOKTXT, static_cast<int32>(sizeof CMASYM.TOKTXT)),
                    KeyTable(KEYWORDS), 28, index)) {
          syntax(12241);
          error_rule();
          break;
        }
        w.SUBIDX = index;
        w.SUBTOK = CMNSYM.TOKIDX;
        given = true;
        switch (index) {
          case WRITE: syntax(12231); error_rule(); break;
          case READ: syntax(12230); error_rule(); break;
          case SAVE: syntax(12241); error_rule(); break;
          case ANALYSIS: step = Step::Analysis; break;
          case DESIGN: step = Step::Design; break;
          case WSDESIGN: step = Step::WsDesign; break;
          case WSFACTOR:
            if (!later) {
              WSFREJ(c.ABORT);
              error_rule();
            } else {
              WSFSKP(Wi, Wr);
            }
            break;
          case TRANSFOR: step = Step::Transform; break;
          case RENAME:
            RENPRS(Wi, Wr);
            w.RENGIV = 1;
            if (c.ABORT) error_rule();
            break;
          case MEASURES:
            MEAPRS(Wi, Wr, w.ICATNM, c.MAXLEV, c.NFACT);
            if (c.ABORT) error_rule();
            break;
          case ERRORTERM:
            ERRPRS(Wi, Wr, w.ERRTRM);
            errorsub = true;
            if (c.ABORT) error_rule();
            break;
          case MISSING:
          case MATRIX:
            if (index == MISSING)
              MISPRS(Wi);
            else
              MTXSUB(Wi, Wr, c.MTINGV);
            MTIDRP();
            if (c.ABORT) {
              error_rule();
              break;
            }
            if (index == MISSING) c.MISGIV = 1;
            if (!later && c.MTINGV && c.MISGIV && !c.MSMTWN) {
              ERROR(12246, 1, 2);
              c.MSMTWN = 1;
            }
            break;
          default:
            if (READERS[index] != nullptr) {
              READERS[index](Wi, Wr);
              if (c.ABORT) error_rule();
            }
            break;
        }
        break;
      }

      case Step::Analysis:
        if (given) w.ANLGIV = 1;
        if (c.ANLSPC && !c.ANLDSN) {
          syntax(12041);
          error_rule();
          break;
        }
        c.ANLDSN = 0;
        c.DSNLST = 0;
        if (w.WSFGIV && !w.WSDGIV) {
          wsdpending = true;
          given = false;
          step = Step::WsDesign;
          break;
        }
        step = Step::AnalysisProper;
        break;

      case Step::AnalysisProper:
        wsdpending = false;
        c.ANLPND = 0;
        analysed = true;
        ANLPRS(Wi, Wr, w.IANLST, w.IANLCV, w.IANLND);
        if (c.ABORT) {
          step = Step::Abort;
          break;
        }
        step = w.ANLGIV ? Step::Loop : Step::DesignProper;
        break;

      case Step::Design:
        if (w.WSFGIV && !w.ANLGIV) {
          given = false;
          step = Step::Analysis;   // the implicit ANALYSIS comes back to DesignProper
          break;
        }
        step = Step::DesignProper;
        break;

      case Step::DesignProper:
        if (!count_step(false)) {
          error_rule();
          break;
        }
        c.DSNLST = 1;
        next(Wi);
        if (at_code(TC_EQ)) next(Wi);
        if (at_slash_or_end()) c.DSNLST = 0;
        if (w.SUBIDX == DESIGN) c.ANLDSN = 1;
        if (!later && !c.DSNLST) {
          // The full factorial: every column of the between-subjects cells.
          c.NEFFCT = 1 << c.NBFAC;
          w.NTERMS = c.NEFFCT;
          w.NERRDF = 0;
          c.MXEDF = std::max(c.MXEDF, c.FULLDF);
          c.NCELLS = c.MCONST ? c.NCELMX : c.NCELMX - 1;
        }
        step = Step::DesignStep;
        break;

      case Step::Transform:
        w.WSDLST = 0;
        {
          const flag within = 0;
          TRFPRS(Wi, Wr, within);
        }
        if (c.ABORT) {
          error_rule();
          break;
        }
        if (!w.DSGFLG) {   // a transformation of its own, no design step
          step = later ? Step::Finish : Step::Loop;
          break;
        }
        if (!count_step(true)) {
          error_rule();
          break;
        }
        within_transform = true;
        step = Step::DesignStep;
        break;

      case Step::WsDesign:
        if (given) w.WSDGIV = 1;
        w.WSDLST = 0;
        {
          const flag within = 1;
          TRFPRS(Wi, Wr, within);
        }
        w.WSDLST = c.DSNLST;
        if (c.ABORT) {
          error_rule();
          break;
        }
        if (!count_step(true)) {
          error_rule();
          break;
        }
        step = Step::DesignStep;
        break;

      case Step::DesignStep:
        if (later) {
          DSNTAB(Wi, Wr);
          if (c.ABORT) {
            step = Step::Abort;
            break;
          }
        }
        if (c.DSNLST) {
          DSNPRS(Wi, Wr, w.IANL11);
          if (c.ABORT) {
            error_rule();
            break;
          }
        }
        step = Step::DesignStepTail;
        break;

      case Step::DesignStepTail:
        // A design without an effect list, and any within-subjects design, test their
        // effects against the default error term.
        if (!later && (!c.DSNLST || w.DSGFLG || w.WSFGIV)) w.DEFTST = 1;
        c.ANLDSN = c.ANLDSN || later;
        if (w.WSFGIV && later && !w.WSDGIV) c.ANLPND = 1;
        if (analysed) c.ANLPND = 0;
        if (later) {
          step = Step::Finish;
          break;
        }
        if (w.DSGFLG && !c.DSNLST) {
          c.NEFFCT = 1 << c.NWFAC;
          c.NCELLS = c.WSPROD;
          w.NTERMS = c.NEFFCT;
          w.NERRDF = 0;
        }
        c.MXEFFS = std::max(c.MXEFFS, c.NEFFCT);
        c.MXCOL1 = std::max(c.MXCOL1, c.NCELLS + 1);
        w.MXTERM = std::max(w.MXTERM, w.NTERMS);
        c.MXERDF = std::max(c.MXERDF, w.NERRDF);
        c.MXCOLS = w.DSGTOT == 1 ? c.NCELLS : std::max(c.MXCOLS, c.NCELLS);
        w.DSGFLG = 0;
        // After a within-subjects step at the end of the command the implicit DESIGN still
        // follows, as it does on the later passes.
        step = (enddesign && wsdpending) || w.SUBIDX == WSDESIGN || within_transform ||
                       !at_end()
                   ? Step::Loop
                   : Step::Finish;
        within_transform = false;
        break;

      case Step::EndOfCommand:
        if (w.SUBIDX != DESIGN) {
          if (!later) {
            c.BANJST = 0;
            SECRUL();
          }
          enddesign = true;
          given = false;
          step = Step::Design;
        } else if (c.ANLDSN) {
          step = Step::Finish;
        } else if (later) {
          step = Step::DesignStep;
        } else {
          c.NEFFCT = 1 << c.NBFAC;
          w.NTERMS = c.NEFFCT;
          c.MXEDF = std::max(c.MXEDF, c.FULLDF);
          w.NERRDF = 3;
          w.DEFTST = 1;
          step = Step::DesignStepTail;
        }
        break;

      case Step::Abort:
        c.ABORT = 1;
        step = Step::Finish;
        break;

      case Step::Finish:
        if (!later && errors) c.ABORT = 1;
        SKPSLS(Wi, w.TOKSTA);
        // The note is for a command that runs: after a refusal it is noise, and when every
        // effect names its error term no default is used.
        if (!later && !errorsub && w.DEFTST && !c.ABORT && !CMNGLB.ERRFLG) ERROR(12126, 4, 1);
        return;
    }
  }
}
