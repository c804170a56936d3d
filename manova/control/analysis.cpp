// The order of the variables of one analysis, worked out before its tests: its dependent
// variables, then its covariates, then every variable it leaves out. The order is listed in
// the "Order of Variables for Analysis" table, and in a within-subjects design the analysis is
// tied to one within-subject effect, whose name the later headings carry.
#include <algorithm>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"

namespace {

constexpr char TITLE[] = " Order of Variables for Analysis";
constexpr char CONTINUED[] = " (CONT.)";
constexpr char COLUMNS[] = "   Variates     Covariates";

int32 length(const char* text) { return static_cast<int32>(std::strlen(text)); }

void print(const char* text, int32 n) { PRTSTR(text, n); }
void print(const char* text) { print(text, length(text)); }

// Title, column heading and the blank lines around them; on a continuation page the title
// says so.
void table_heading(bool continued) {
  MnvCtl& c = MNVCTL;
  PRTBLK(1);
  PSBSET(c.PLINE, c.PLEN);
  PSBH(c.PLINE, c.PLEN, TITLE, length(TITLE));
  if (continued) PSBH(c.PLINE, c.PLEN, CONTINUED, length(CONTINUED));
  PSBEND(c.PLINE, c.PLEN);
  print(c.PLINE, c.PLEN);
  PRTBLK(1);
  print(COLUMNS);
  PRTBLK(1);
  NEEDLN(4);
}

void continuation() {
  NEEDLN(0);
  table_heading(true);
}

// The list that builds the order: a variable already in it is not taken twice.
struct Order {
  int32* list;
  int32 used = 0;
  bool has(int32 v) const { return std::find(list, list + used, v) != list + used; }
  // Appends v unless it is there already; true when appended.
  bool take(int32 v) {
    if (has(v)) return false;
    list[used++] = v;
    return true;
  }
};

// The name variable v goes by: the name a transformation gave it (T1, T2, ...), which the
// working names hold at the variable's current position, else its name in the list given.
const void* name_of(const void* names, int32 v, const int32* Wi) {
  const MnvWka& w = MNVWKA;
  const char* listed = static_cast<const char*>(names) + 8 * (v - 1);
  if (!MNVCTL.TRNDON || w.IVRPOS <= 0 || w.IDEPNM <= 0 || w.IDPOLD <= 0) return listed;
  const int32 at = Wi[w.IVRPOS - 1 + v - 1];
  if (at < 1 || at > MNVCTL.NDEP) return listed;
  const char* current = reinterpret_cast<const char*>(Wi + (w.IDEPNM - 1) + 2 * (at - 1));
  const char* original = reinterpret_cast<const char*>(Wi + (w.IDPOLD - 1) + 2 * (v - 1));
  return std::memcmp(current, original, 8) != 0 ? current : listed;
}

// Row text: four blanks, the variate, six blanks, the covariate (0: blanks).
void row(const void* names, int32 variate, int32 covariate, const int32* Wi) {
  MnvCtl& c = MNVCTL;
  char name[8];
  PSBSET(c.PLINE, c.PLEN);
  PSBX(c.PLINE, c.PLEN, 4);
  if (variate > 0) {
    CHMVNC(name_of(names, variate, Wi), 1, name, 1, 8);
    PSBH(c.PLINE, c.PLEN, name, 8);
  } else {
    PSBX(c.PLINE, c.PLEN, 8);
  }
  PSBX(c.PLINE, c.PLEN, 6);
  if (covariate > 0) {
    CHMVNC(name_of(names, covariate, Wi), 1, name, 1, 8);
    PSBH(c.PLINE, c.PLEN, name, 8);
  }
  PSBEND(c.PLINE, c.PLEN);
  print(c.PLINE, c.PLEN);
  NEEDLN(1);
}

// "    n Dependent Variable(s)" and its kin: the count in five characters.
void count_line(int32 n, const char* what) {
  MnvCtl& c = MNVCTL;
  char field[5];
  CHBLKC(field, 1, 5);
  ENCDIC(n, field, 1, 5);
  PSBSET(c.PLINE, c.PLEN);
  PSBH(c.PLINE, c.PLEN, field, 5);
  PSBH(c.PLINE, c.PLEN, what, length(what));
  if (n != 1) PSBH(c.PLINE, c.PLEN, "s", 1);
  PSBEND(c.PLINE, c.PLEN);
  print(c.PLINE, c.PLEN);
}

void order_table(const int32* order, const void* names, const int32* Wi) {
  const MnvCtl& c = MNVCTL;
  const MnvWka& w = MNVWKA;
  const int32 ndv = c.ANLNDV, ncv = c.ANLNCV;

  // The covariates listed: in a within-subjects design each covariate once, although the
  // counts hold all its copies.
  std::vector<int32> listed;
  for (int32 j = 1; j <= ncv; ++j) {
    const int32 v = order[ndv + j - 1];
    if (c.WSDFLG && w.IVRSEL > 0 && Wi[w.IVRSEL - 1 + v - 1] <= 0) continue;
    listed.push_back(v);
  }
  const int32 nlisted = static_cast<int32>(listed.size());
  const int32* transform = w.ITRNVL > 0 ? Wi + (w.ITRNVL - 1) : nullptr;
  int32 found = 0;
  auto transformed = [&](int32 v) {
    return transform != nullptr && FINDI4(v, transform, c.TRNNV, found);
  };

  SETTTL("", 0);
  if (!c.BANJST) NEEDLN(0);
  table_heading(false);
  bool any_transformed = false;
  for (int32 i = 1; i <= std::max(ndv, ncv); ++i) {
    if (CMNGLB.LINLFT <= 1) continuation();
    const int32 variate = i <= ndv ? order[i - 1] : 0;
    const int32 covariate = i <= nlisted ? listed[static_cast<size_t>(i - 1)] : 0;
    if ((variate > 0 && transformed(variate)) || (covariate > 0 && transformed(covariate)))
      any_transformed = true;
    row(names, variate, covariate, Wi);
  }

  if (CMNGLB.LINLFT <= 4) continuation();
  PRTBLK(1);
  count_line(ndv, " Dependent Variable");
  count_line(ncv, " Covariate");
  NEEDLN(3);
  SECRUL();
  if (any_transformed) {
    print(" Note..  TRANSFORMED variables are in the variates column.  ");
    NEEDLN(1);
  }
}

// The within-subject effect of the analysis: its name into WSENAM, its length into HDGSEL
// (0 outside within-subjects designs), and with PRINT TRANSFORM a note saying so.
void within_effect(int32 analysis, int32* Wi) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  MnvHdg& h = MNVHDG;
  h.HDGSEL = 0;
  if (!c.WSDFLG || c.NEFFWS <= 0) return;
  // The bare name: no within-subjects name of an earlier analysis is appended to it.
  h.HDGSEL = -1;
  const int32 iefnam = w.IEFNAM, iefnml = w.IEFNML;
  w.FACOFF = c.NBFAC;
  w.NFACDS = c.NWFAC;
  w.IEFNAM = w.IEFNWS;
  w.IEFNML = w.IEFLWS;
  EFFNAM(1 + (analysis - 1) % c.NEFFWS, nullptr, Wi, 0);
  // WSENAM holds 120 characters; the headings read no more than that.
  h.HDGSEL = std::min(c.PLEN, static_cast<int32>(sizeof w.WSENAM));
  if (h.HDGSEL > 0) std::memcpy(w.WSENAM, c.PLINE, static_cast<size_t>(h.HDGSEL));
  w.IEFNAM = iefnam;
  w.IEFNML = iefnml;
  w.NFACDS = c.NBFAC;
  w.FACOFF = 0;

  if (!c.PTRANS) return;
  NEEDPG(3);
  print("         These TRANSFORMED variables correspond to the");
  PSBSET(c.PLINE, c.PLEN);
  PSBX(c.PLINE, c.PLEN, 9);
  if (h.HDGSEL > 0) {
    PSBH(c.PLINE, c.PLEN, "'", 1);
    PSBH(c.PLINE, c.PLEN, w.WSENAM, h.HDGSEL);
    PSBH(c.PLINE, c.PLEN, "' WITHIN-SUBJECT effect.", 24);
  } else {
    PSBH(c.PLINE, c.PLEN, "Between-subject effects.", 24);
  }
  PSBEND(c.PLINE, c.PLEN);
  print(c.PLINE, c.PLEN);
  NEEDLN(3);
  SECRUL();
}

}  // namespace

void VARORD(const int32& curanl, int32* ianlnd, int32* ianlvr, int32* ianlst, int32* ianlcv,
            void* idpnm2, real64* /*iwork1*/, real64* /*Wr*/, int32* Wi) {
  MnvCtl& c = MNVCTL;
  const int32 first = ianlst[curanl - 1];
  const int32 listed = ianlst[curanl] - first;

  // The analysis's own list, then the variables of the earlier analyses under CONDITIONAL,
  // then the covariates of every analysis. A variable already taken is not taken again, so
  // the order stays a permutation of the analysis variables.
  Order order{ianlnd};
  for (int32 k = 0; k < listed; ++k) order.take(ianlvr[first - 1 + k]);
  int32 ncv = 0;
  if (c.ANLCND)
    for (int32 k = 1; k < first; ++k) ncv += order.take(ianlvr[k - 1]);
  // ANLNXT: the number of common covariates, which the last slot of the lists holds.
  if (c.ANLNXT > 0 && c.NANLYS >= 1) {
    const int32 common = ianlst[c.NANLYS - 1];
    for (int32 k = 0; k < c.ANLNXT; ++k) ncv += order.take(ianlvr[common - 1 + k]);
  }
  // The last listed variables named after WITH open the covariates.
  const int32 moved = std::clamp(ianlcv[curanl - 1], 0, listed);
  c.ANLNDV = listed - moved;
  c.ANLNCV = ncv + moved;
  c.ANLNVR = c.ANLNDV + c.ANLNCV;
  for (int32 v = 1; v <= c.NDEP; ++v) order.take(v);

  if (!(c.WSDFLG && !c.PTRANS)) order_table(ianlnd, idpnm2, Wi);
  within_effect(curanl, Wi);
}
