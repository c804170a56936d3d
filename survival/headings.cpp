// The heading over every block of SURVIVAL results: a life table, a plot or a comparison.
// Names and labels go in at their whole width, so the columns of the heading lines are fixed.
#include <algorithm>
#include "support/linebuf.h"
#include "survival/blocks.h"

namespace {

// Builds and prints the text lines that stand above each block of results. SRHEAD picks the
// wording from HDKIND and takes names, labels and group values from SRVTXT and SRVWKA, so SRTABL
// fills those fields before it calls. Each output line is a temporary Line that starts blank, is
// extended by chained calls and is printed by out at the end of the chain.
struct Line {
  char buf[133];
  Line() { LBCLR(buf); }
  Line& s(CText t) { LBSTR(buf, t); return *this; }
  Line& b(int32 n) { LBFILL(buf, n, " "); return *this; }
  Line& i(int32 v, int32 w) { LBINT(buf, v, w); return *this; }
  void out(int32 advance) { LBPRT(1, advance, buf); }
};

void survival_line(int32 advance) {
  const SrvTxt& t = SRVTXT;
  Line().b(3).s("Survival Variable  ").s(CText(t.SVNAM, 8)).b(2).s(CText(t.SVLBL, 40)).out(advance);
}

}  // namespace

void SRHEAD() {
  const SrvCtl& c = SRVCTL;
  const SrvWka& k = SRVWKA;
  SrvTxt& t = SRVTXT;
  // The cap at 132 keeps the page width in step with the 133-byte line buffers.
  const int32 width = std::min(CMNGLB.PAGWID, 132);
  // The one-line control heading fills 17+5+8+2+40+2+8+2+20 = 104 columns, so it is used from a
  // width of 105. On narrower pages the value and its label move to a second line, and L is the
  // matching line count given to DSPLCK.
  const bool wide = width >= 105;
  const int32 L = wide ? 1 : 2;
  DPHEAD();
  if (t.SUBHDR) {
    Line().s("This subfile contains: ").i(t.SUBNCS, 7).s(" observations").out(2);
    // The cases that a missing or out-of-range value kept out are counted, not lost silently.
    if (srleft() > 0)
      Line().s("  of which ").i(srleft(), 7).s(srleft() == 1 ? CText(" is") : CText(" are"))
          .s(" left out for a missing or out-of-range value")
          .out(1);
    // SRDATA sets the switch once per subfile; clearing it here keeps the case counts off the
    // later headings of the same subfile.
    t.SUBHDR = 0;
  }
  // A kind outside 2 to 7 falls back to the life table heading, which leaves 7 as the only value
  // that reaches the default branch below.
  const int32 kind = c.HDKIND >= 2 && c.HDKIND <= 7 ? c.HDKIND : 1;
  if (kind == 1) {
    DSPLCK(1, 3);
    Line().s(" Life Table").out(2);
    survival_line(1);
    if (k.BYDPTH >= 1) {
      DSPLCK(1, L);
      if (wide) {
        Line().b(17).s("for  ").s(CText(t.CT1NAM, 8)).b(2).s(CText(t.CT1LBL, 40)).s(" =")
            .i(k.GRPVAL, 8).b(2).s(CText(k.GRPLAB, 20)).out(1);
      } else {
        Line().b(17).s("for  ").s(CText(t.CT1NAM, 8)).b(2).s(CText(t.CT1LBL, 40)).out(1);
        Line().b(49).s(" =").i(k.GRPVAL, 8).b(2).s(CText(k.GRPLAB, 20)).out(1);
      }
    }
    if (k.BYDPTH == 2) {
      DSPLCK(1, L);
      if (wide) {
        Line().b(17).s("and  ").s(CText(t.CT2NAM, 8)).b(2).s(CText(t.CT2LBL, 40)).s(" =")
            .i(k.CT2VAL, 8).b(2).s(CText(k.CT2LAB, 20)).out(1);
      } else {
        Line().b(17).s("and  ").s(CText(t.CT2NAM, 8)).b(2).s(CText(t.CT2LBL, 40)).out(1);
        Line().b(49).s(" =").i(k.CT2VAL, 8).s(CText(k.CT2LAB, 20)).out(1);
      }
    }
    return;
  }
  switch (kind) {
    case 2: Line().s(" Log scale graph of Survival function").out(2); break;
    case 3: Line().s(" Graph of Survival function").out(2); break;
    case 4: Line().s(" Graph of Density function").out(2); break;
    case 5: Line().s(" Graph of Hazard function").out(2); break;
    case 6:
      Line().s(" Comparison of survival experience using ").s("the Wilcoxon (Gehan) statistic").out(2);
      break;
    default:
      DSPLCK(1, 2);
      Line().s(" Approximate comparison of survival ").s("experience using ")
          .s("the Wilcoxon (Gehan) stat.").out(2);
  }
  DSPLCK(1, 1);
  survival_line(1);
  if (k.BYDPTH >= 1) {
    DSPLCK(1, 1);
    Line().b(10).s("grouped by  ").s(CText(t.CT1NAM, 8)).b(2).s(CText(t.CT1LBL, 40)).out(1);
  }
  if (k.BYDPTH == 2) {
    DSPLCK(1, L);
    if (wide) {
      Line().b(17).s("for  ").s(CText(t.CT2NAM, 8)).b(2).s(CText(t.CT2LBL, 40)).s(" =")
          .i(k.CT2VAL, 8).b(2).s(CText(k.CT2LAB, 20)).out(1);
    } else {
      Line().b(17).s("for  ").s(CText(t.CT2NAM, 8)).b(2).s(CText(t.CT2LBL, 40)).out(1);
      Line().b(48).s(" =").i(k.CT2VAL, 8).b(2).s(CText(k.CT2LAB, 20)).out(1);
    }
  }
}
