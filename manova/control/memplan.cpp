// The memory plan and the model arrays. After the first subcommand pass has fixed the largest
// sizes over all designs, the plan adds up what the run will hold at one time (in the host's
// byte counts) and reports it or makes sure the host can supply it; the model arrays, which
// live for the whole command, are then obtained. Sizes are worked out in 64 bits: a plan that
// does not fit the host's int32 byte counts is a plan the host cannot supply.
#include <algorithm>
#include <string>

#include "host/ctl/listing.h"
#include "host/ctl/memory.h"
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"
#include "manova/control/workarea.h"

namespace {

// Bytes of n elements of s bytes as the host counts them. Beyond any work area a term is
// held at 2**50 bytes, so that a sum of terms still fits.
constexpr int64_t BEYOND = int64_t{1} << 50;
int64_t bytes(int64_t n, int32 s) {
  n = std::max<int64_t>(n, 0);
  if (n > BEYOND / s) return BEYOND;
  if (n * s <= INT32_MAX - 8) return MEMALU(static_cast<int32>(n), s);
  return (n * s + 7) / 8 * 8;
}

// One line of the plan report in the host print line, shown as a resource note.
struct Line {
  char* text = CMNPRL.TXTBUF[2];
  int32& pos = CMNPRC.TXTLEN[2];
  Line() { PSBSET(text, pos); }
  Line& operator<<(const char* s) {
    PSBH(text, pos, s, static_cast<int32>(std::char_traits<char>::length(s)));
    return *this;
  }
  Line& operator<<(int64_t n) {
    if (n <= INT32_MAX) {
      const int32 v = static_cast<int32>(n);
      PSBI(text, pos, v);
      return *this;
    }
    return *this << std::to_string(n).c_str();
  }
  void show(int32 advance) {
    PSBEND(text, pos);
    const int32 kind = 3;
    DSPLST(kind, advance, text, pos);
  }
};

void report(bool shortage, int64_t amount) {
  const int32 kind = 3, lines = 5;
  DSPLCK(kind, lines);
  if (shortage) {
    (Line() << "At least " << amount << " bytes" << " of memory are needed for basic"
            << " processing").show(2);
  } else {
    (Line() << "MANOVA problem requires " << amount << " bytes"
            << " of memory for basic processing").show(2);
  }
  (Line() << "plus memory of size A*B*8" << " bytes" << ", where A is the maximum"
          << " of number").show(1);
  (Line() << "of non-empty cells and number " << "of degrees of freedom in the " << "model,")
      .show(1);
  (Line() << "and B is the number of D.F. of " << "the model.").show(1);
}

int32 clamp32(int64_t v) { return static_cast<int32>(std::min<int64_t>(v, INT32_MAX)); }

}  // namespace

void MEMPLN(void* W) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  MnvHdg& h = MNVHDG;

  c.CRMD2F = std::any_of(w.DSGMD2, w.DSGMD2 + MAXDSG, [](flag f) { return f != 0; });
  // The cell scratch file is written only for a step of the run that reads the cases back: a
  // design with a continuous item (its rows come case by case), RESIDUALS CASEWISE and PLOT
  // RESIDUALS, and PLOT NORMAL, BOXPLOTS, STEMLEAF and CHI, whose plot driver reads the cases
  // for all four. The other requests work from the cells.
  c.CELFIL = c.CRMD2F || c.RSCASE || c.PLRES || c.PLNORM || c.PLBOXP || c.PLSTEM || c.PLCHI;
  c.ANYPLT = c.PLNORM || c.PLBOXP || c.PLZCOR || c.PLCELL || c.PLCHI || c.PLRES;
  c.MAXDIM = std::max({c.NDEP + 1, c.MXCOL1, c.NCELMX});
  c.MXERDF += 3;
  w.PLGRSZ = 0;
  if (c.ANYPLT) {
    int64_t columns = 0, lines = 0;
    for (int32 k = 0; k < 9; ++k) {
      columns = std::max<int64_t>(columns, c.PLTSIZ[k][0]);
      lines = std::max<int64_t>(lines, c.PLTSIZ[k][1]);
    }
    w.PLGRSZ = clamp32((columns + 15) * (lines + 15) / 4 + 40);
  }

  const int64_t d = c.NDEP, cells = c.NCELMX, effects = c.MXEFFS, col1 = c.MXCOL1;
  const int64_t cols = c.MXCOLS, maxdim = c.MAXDIM;
  int64_t total = w.MEMTOT;
  total += bytes((d + 1) * std::max({d + 1, int64_t{19}, col1}), 8);   // ISSRES
  total += 2 * bytes(2 * (d + 1), 4);                                    // IXMTBH, IUTABH
  if (c.ANYPLT) total += bytes(2 * static_cast<int64_t>(w.PLGRSZ), 4);   // IPLOTR
  total += 2 * bytes(d * (d + 1), 8);                                    // ISVRES, ISSE
  total += bytes(2 * d * c.MXERDF, 8);                                   // ISVSDE
  total += bytes(d * std::max<int64_t>(14, d), 8);                       // ISVRGU
  total += bytes(d * std::max<int64_t>(d, 7), 8);                        // ISSVEC
  total += bytes(d, 8);                                                  // IEIGEN
  total += bytes(c.NWFAC > 0 ? 2 * d : d, 8);                            // ISTDEV
  total += 2 * bytes(d, 8);                                              // IEIGN2, IDIAGE
  total += bytes(4 * d * (d + 1), 8);                                    // ISSMOD
  total += bytes(d * (d + 1), 8);                                        // ISVREG
  total += bytes((d + 1) * std::max<int64_t>(d, 8), 8);                  // IWTABL
  total += bytes(d * (d + 1), 8);                                        // ISSEAD
  total += bytes(cells, 8);                                              // IXNOBS
  if (c.TRNCNT > 0) total += bytes(d * d, 8);                            // IDPTRN
  total += bytes(effects + 1, 4);                                        // INFCWS
  total += 3 * bytes(effects, 4);                           // INFTWS, IEFNWS, IEFLWS
  total += bytes(cells, 4);                                              // INCELL
  if (h.PMNTMX > 0) total += bytes(h.PMNTMX, 4);                         // IPMKYK
  if (h.PMNVMX > 0) total += bytes(h.PMNVMX, 4);                         // IPMVRK
  total += 5 * bytes(effects, 4);           // INDFTS, IEFNAM, IEFNML, IERRS, INDFT1
  total += 2 * bytes(effects + 1, 4);                                    // INDFCU, INDFC1
  total += bytes(2 * col1, 4);                                           // IGDVEC
  total += 2 * bytes(col1, 4);                                           // IGDNAM, INFACI
  total += bytes(2 * d * cells, 8);                                      // ICELLM
  total += bytes(d + 5, 8);                                              // ITEMP1
  total += c.CELSRC ? bytes(cells, 8) + bytes(cells * d * (d + 1) / 2, 8)
                    : bytes(1, 8);                                       // ILGDET, ISBCVR
  total += bytes(static_cast<int64_t>(c.NBFAC) * c.MAXLEV, 4);   // level table of the factors

  // Per group.
  total += c.TRNCNT >= 2 ? bytes(d * (d + cells + 1), 8) : bytes(2, 8);  // ISVCLM, ISVWRS
  total += 2 * bytes(d * maxdim, 8);                                     // IESTIM, IORTHE
  total += bytes((c.NBFAC + 1) * static_cast<int64_t>(c.MAXLEV) * c.MAXLEV, 8);   // IXKONE
  total += bytes(4 * maxdim, 8);                                         // IWORK1
  total += bytes(std::max(d * std::max<int64_t>(cells, 6), 6 * (c.MXEDF + int64_t{1})), 8);

  // Per design step: a transformation step or a design, whichever needs more.
  int64_t transform = 0;
  if (w.DSGFLG || c.TRNONL) {
    transform = bytes(d * d, 8) + bytes(d, 8) + bytes(std::max(d, cells), 8);
    if (c.TRNCON == 3) transform += bytes(3 * d, 8);
  }
  const bool triangle = c.SSUNIQ || c.PDBIAS || c.CHOLES || c.CRMD2F;
  int64_t design = bytes(triangle ? cols * (cols + 1) / 2 + cols : 2 * cols, 8);   // ISAVER
  if (c.PDBIAS) design += bytes(effects * effects, 8);                              // IEXMSQ
  design += c.RSCASE || c.PLRES ? bytes(d * d, 8) + bytes(d * cols, 8) : bytes(2, 8);
  total += std::max(transform, design);

  const int64_t needed = total + w.WKPEAK;
  if (CMNGLB.NOEXEC) {
    w.MEMTOT = clamp32(total);
    report(false, needed);
    return;
  }
  int32 loc = 0;
  const int32 unit = 4;
  const int64_t words = (total + 3) / 4;
  const bool refused = words > INT32_MAX || QNOMEM(loc, unit, static_cast<int32>(words), unit, W);
  if (!refused) FREMEM(loc, unit, unit, static_cast<int32>(words), W);
  w.MEMTOT = clamp32(needed);
  if (!refused) return;
  ERROR(12196, 1, 3);
  report(true, needed);
  c.ABORT = 1;
}

void MDLARR(int32* Wi, int32* Wi2) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  MnvHdg& h = MNVHDG;
  real64* Wr = reinterpret_cast<real64*>(Wi);
  bool failed = false;
  // Obtains one array; after the first failure nothing more is asked for.
  auto take = [&](CText name, int32& loc, int64_t count, int32 size) {
    if (failed) return false;
    failed = count < 0 || count > INT32_MAX ||
             WKALOC(name, loc, static_cast<int32>(count), size, Wi);
    if (failed) {
      mnv::shortage();
    }
    return !failed;
  };
  auto zero4 = [Wi](int32 loc, int64_t n) { std::fill(Wi + (loc - 1), Wi + (loc - 1) + n, 0); };
  auto zero8 = [Wr](int32 loc, int64_t n) { std::fill(Wr + (loc - 1), Wr + (loc - 1) + n, 0.0); };

  const int64_t d = c.NDEP, cells = c.NCELMX, effects = c.MXEFFS, col1 = c.MXCOL1;
  const int64_t rows = std::max({d + 1, int64_t{19}, col1});
  if (!take("ISSRES", w.ISSRES, (d + 1) * rows, 8)) return;
  w.ISSWTH = w.ISSRES + c.NDEP;
  if (!take("ISSTOT", w.ISSTOT, d * rows, 8)) return;
  if (!take("IXMTBH", w.IXMTBH, 2 * (d + 1), 4)) return;
  if (!take("IUTABH", w.IUTABH, 2 * (d + 1), 4)) return;
  if (c.ANYPLT && !take("IPLOTR", w.IPLOTR, 2 * static_cast<int64_t>(w.PLGRSZ), 4)) return;
  if (!take("ISVRES", w.ISVRES, d * (d + 1), 8)) return;
  if (!take("ISSE", w.ISSE, d * (d + 1), 8)) return;
  w.ISSE2 = w.ISSE + c.NDEP;
  if (!take("ISVSDE", w.ISVSDE, 2 * d * c.MXERDF, 8)) return;
  w.ITOTSD = w.ISVSDE + c.NDEP * c.MXERDF;
  if (!take("ISVRGU", w.ISVRGU, d * std::max<int64_t>(d, 14), 8)) return;
  zero8(w.ISVRGU, d * d);
  if (!take("ISSVEC", w.ISSVEC, d * std::max<int64_t>(d, 7), 8)) return;
  if (!take("IEIGEN", w.IEIGEN, d, 8)) return;
  if (!take("ISTDEV", w.ISTDEV, c.NWFAC > 0 ? 2 * d : d, 8)) return;
  if (!take("IEIGN2", w.IEIGN2, d, 8)) return;
  if (!take("IDIAGE", w.IDIAGE, d, 8)) return;
  if (!take("IWORK1", w.IWORK1, std::max(cells, 2 * d), 8)) return;
  w.IWORK2 = w.IWORK1 + c.NDEP;
  const int32 part = c.NDEP * (c.NDEP + 1);
  if (!take("ISSMOD", w.ISSMOD, 4 * d * (d + 1), 8)) return;
  w.IWKSCR = w.ISSMOD + part;
  w.ISSMD3 = w.ISSMOD + 2 * part;
  w.ISSMD4 = w.ISSMOD + 3 * part;
  zero8(w.IWKSCR, part);
  if (!take("ISVREG", w.ISVREG, d * (d + 1), 8)) return;
  if (!take("IWTABL", w.IWTABL, (d + 1) * std::max<int64_t>(d, 10), 8)) return;
  if (!take("ISSEAD", w.ISSEAD, d * (d + 1), 8)) return;
  if (!take("IXNOBS", w.IXNOBS, cells, 8)) return;
  if (c.TRNCNT > 0 && !take("IDPTRN", w.IDPTRN, d * d, 8)) return;
  if (!take("INFCWS", w.INFCWS, effects + 1, 4)) return;
  if (!take("INFTWS", w.INFTWS, effects, 4)) return;
  if (!take("IEFNWS", w.IEFNWS, effects, 4)) return;
  if (!take("IEFLWS", w.IEFLWS, effects, 4)) return;
  if (!take("INCELL", w.INCELL, cells, 4)) return;
  if (h.PMNTMX > 0 && !take("IPMKYK", h.IPMKYK, h.PMNTMX, 4)) return;
  if (h.PMNVMX > 0 && !take("IPMVRK", h.IPMVRK, h.PMNVMX, 4)) return;
  if (!take("INDFTS", w.INDFTS, effects, 4)) return;
  if (!take("INDFCU", w.INDFCU, effects + 1, 4)) return;
  if (!take("IEFNAM", w.IEFNAM, effects, 4)) return;
  if (!take("IEFNML", w.IEFNML, effects, 4)) return;
  zero4(w.INDFTS, effects);
  zero4(w.INDFCU, effects + 1);
  zero4(w.IEFNAM, effects);
  zero4(w.IEFNML, effects);
  if (!take("IERRS", w.IERRS, effects, 4)) return;
  if (!take("INDFT1", w.INDFT1, effects, 4)) return;
  if (!take("INDFC1", w.INDFC1, effects + 1, 4)) return;
  if (!take("IGDNAM", w.IGDNAM, 2 * (col1 + 1), 4)) return;
  if (!take("IGDVEC", w.IGDVEC, 2 * col1, 4)) return;
  if (!take("INFACI", w.INFACI, col1, 4)) return;
  if (!take("ICELLM", w.ICELLM, 2 * d * cells, 8)) return;
  w.ICELSD = w.ICELLM + c.NDEP * c.NCELMX;
  if (!take("ITEMP1", w.ITEMP1, d + 5, 8)) return;
  if (c.CELSRC && !take("ILGDET", w.ILGDET, cells, 8)) return;
  if (!take("ISBCVR", w.ISBCVR, c.CELSRC ? cells * d * (d + 1) / 2 : 1, 8)) return;

  // The design tables were sized by the variable list before the designs were read; a
  // command whose designs have more terms than that gets tables to match.
  const int64_t width = std::max(c.NBFAC, c.NWFAC) + 1;
  const int64_t needed = width * w.MXTERM;
  const int32 slot = IWDNDX("INEFFC", &c.WKNAME[0][0], 6, 6, w.WKHIGH);
  if (slot > 0 && needed > w.WKCNT[slot - 1]) {
    WKFREE("INEFFC", Wi);
    WKFREE("INEFMW", Wi);
    w.INEFFC = w.INEFMW = 0;
    if (!take("INEFFC", w.INEFFC, needed, 4)) return;
    if (!take("INEFMW", w.INEFMW, needed, 4)) return;
    zero4(w.INEFMW, needed);
  }

  ++c.MXEDF;
}
