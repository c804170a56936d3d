// The univariate analysis-of-variance table of one error term: the error row with its
// epsilon-adjusted degrees of freedom, the covariate regression, every effect tested against
// the error term, the model and total rows with R-squared, the correlations of the covariates
// with the predicted dependent variable, and the effect-size and power table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"

namespace {

// Prints one error term's univariate table and adds up the model as it goes. UNIANV lays out a row
// in the shared line buffer and the ROWVAL, ROWWID and ROWDEC arrays, then calls UNIROW, so label,
// values and layout must be set beforehand and the standard layout put back after epsilon rows.
// The error row comes first because its mean square is the divisor of the later F ratios. The
// effect loop then gathers the sums and degrees of freedom that the model, total and R-squared
// lines and the effect-size table need. CVPCOR supplies the covariate correlations from the total
// matrix.
constexpr int32 WIDTHS[6] = {21, 11, 7, 9, 9, 9};
constexpr int32 DECIMALS[6] = {0, 2, 0, 2, 2, 3};

void standard_layout() {
  std::copy(WIDTHS, WIDTHS + 6, MNVHDG.ROWWID);
  std::copy(DECIMALS, DECIMALS + 6, MNVHDG.ROWDEC);
}

void label(const char* text, int32 n) {
  PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
  PSBH(MNVCTL.PLINE, MNVCTL.PLEN, text, n);
  PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
}

// Writes ROWVAL slots 0 to 4 and leaves slot 5 alone, so the error mean square that UNIANV keeps
// there survives this call. Arguments left out become 0, which suits rows printed with fewer
// columns.
void values(real64 a, real64 b, real64 c, real64 d = 0.0, real64 e = 0.0) {
  real64* v = MNVHDG.ROWVAL;
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = d;
  v[4] = e;
}

// Upper-tail probability of F, system-missing where the host cannot evaluate it.
real64 significance(real64 f, int32 df1, real64 df2) {
  // A NaN fails both comparisons and so also turns into the missing value.
  const real32 s = SIGF(f, df1, df2);
  return s >= 0.0f && s <= 1.0f ? static_cast<real64>(s) : MNVCTL.MISVAL;
}

// The epsilon rows: label width 33, then the columns the caller laid out.
struct EpsilonRows {
  bool on = false;
  real64 eps[3] = {0, 0, 0};
  bool shown[3] = {false, false, false};
};

constexpr const char* EPSLABEL[3] = {"   (Greenhouse-Geisser)", "   (Huynh-Feldt)",
                                     "   (Lower bound)"};

}  // namespace

// Divides the correlation of dependent variable i and covariate j by r(i), the multiple
// correlation. With sums of squares 4 and 9, cross product 3 and r = 0.8, the result is 3 * 1/2 *
// 1/3 / 0.8 = 0.625. The covariates follow the p dependent variables in the matrix, r needs p
// entries, and scale needs room for n.
void CVPCOR(const real64* total, const int32& n, const real64* r, real64* scale, real64* cor,
            real64* avg) {
  const MnvCtl& C = MNVCTL;
  const int32 p = C.NVARTE, q = C.NCOV;
  for (int32 k = 1; k <= n; ++k) {
    real64 d = std::max(total[(k - 1) + (k - 1) * n], 0.0);
    // A negligible sum of squares gets scale 0, which makes its correlations 0 instead of dividing
    // by almost nothing.
    if (d <= C.DZERO) d = 0.0;
    scale[k - 1] = d != 0.0 ? 1.0 / std::sqrt(d) : 0.0;
  }
  for (int32 i = 1; i <= p; ++i) {
    // A missing or zero multiple correlation likewise gives a row of zeros.
    const real64 f = !ISSYSM(r[i - 1]) && r[i - 1] != 0.0 ? 1.0 / r[i - 1] : 0.0;
    for (int32 j = 1; j <= q; ++j)
      cor[(i - 1) + (j - 1) * n] =
          total[(i - 1) + (p + j - 1) * n] * scale[p + j - 1] * scale[i - 1] * f;
  }
  // The averages overwrite the scales only after every correlation is formed.
  for (int32 j = 1; j <= q; ++j) {
    real64 s = 0.0;
    for (int32 i = 1; i <= p; ++i) s += cor[(i - 1) + (j - 1) * n] * cor[(i - 1) + (j - 1) * n];
    avg[j - 1] = p > 0 ? s / p : 0.0;
  }
}

void UNIANV(real64* Wr, int32* Wi, int32* indfpw, const int32& ncells, const real64* ortsv) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  MnvHdg& H = MNVHDG;
  const int32 n = C.NDEP;
  const real64 miss = C.MISVAL;
  real64* sserr = Wr + (K.ISSMD3 - 1);
  real64* sshyp = Wr + (K.IWKSCR - 1);
  const real64* sstot = Wr + (K.ISSTOT - 1);
  const int32* names = Wi + (K.IDEPNM - 1);
  // Read before the effect loop, which reuses DFHYP for the degrees of freedom of each effect.
  const int32 ncov = H.DFHYP;   // covariates left in this error term

  // The effect-size row list, two blocks of the work area for the call.
  bool effsize = C.PSEFSZ || C.PWRALF > 0.0;
  // Room for one row per effect and one for the covariate regression.
  const int32 slots = C.NEFFCT + 1;
  int32 locE = 0, gotE = 0, locS = 0, gotS = 0;
  if (effsize) {
    const int32 four = 4, eight = 8;
    GETMEM(locE, four, slots, four, gotE, Wi);
    GETMEM(locS, eight, slots, eight, gotS, Wr);
    // Without both blocks the effect-size table is dropped and the rest of the table is still
    // printed. A block that was granted stays held until the end of the call.
    if (std::min(gotE, gotS) < slots) {
      ERROR(12215, 1, 1);
      effsize = false;
    }
  }
  int32* rowEff = effsize ? Wi + (locE - 1) : nullptr;
  real64* rowSS = effsize ? Wr + (locS - 1) : nullptr;
  int32 nrows = 0;

  if (K.WSFGIV && !C.AVGPAS) {
    if (!C.BANJST) NEEDLN(0);
    NEEDPG(9);
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "Tests ", 6);
    if (H.HDGSEL > 0) {
      PSBH(C.PLINE, C.PLEN, "involving '", 11);
      PSBH(C.PLINE, C.PLEN, K.WSENAM, H.HDGSEL);
      PSBH(C.PLINE, C.PLEN, "'", 1);
      PSBH(C.PLINE, C.PLEN, " Within-Subject Effect.", 23);
    } else {
      PSBH(C.PLINE, C.PLEN, "of Between-Subjects Effects.", 28);
    }
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
    PRTBLK(1);
    NEEDLN(2);
  }

  // Title and column heading.
  PSBSET(C.PLINE, C.PLEN);
  if (C.AVGPAS) PSBH(C.PLINE, C.PLEN, "AVERAGED ", 9);
  // The shortened wording offsets the longest ending: with an eight-character name the averaged
  // title takes 78 characters instead of 84.
  if (!C.SSUNIQ && ncov > 0 && C.AVGPAS)
    PSBH(C.PLINE, C.PLEN, "Tests of Signif for ", 20);
  else
    PSBH(C.PLINE, C.PLEN, "Tests of Significance for ", 26);
  APNAME(C.PLINE, C.PLEN, names);
  if (C.SSUNIQ)
    PSBH(C.PLINE, C.PLEN, " using UNIQUE sums of squares", 29);
  else if (ncov <= 0)
    PSBH(C.PLINE, C.PLEN, " using SEQUENTIAL Sums of Squares", 33);
  else
    PSBH(C.PLINE, C.PLEN, " using Cov Adj SEQUENTIAL Sums of Squares", 41);
  PSBEND(C.PLINE, C.PLEN);
  SETTTL(C.PLINE, C.PLEN);
  standard_layout();
  static constexpr char COLUMNS[] =
      "Source of Variation          SS      DF        MS         F  Sig of F         ";
  SETHDG(COLUMNS, static_cast<int32>(sizeof COLUMNS - 1), 4);

  if (C.BANJST)
    HDCONT(C.LTRUE);
  else if (H.NERRT == 1 || (C.AVGPAS && C.PSAVO) || effsize)
    NEEDLN(0);
  else {
    PRTBLK(1);
    NEEDLN(1);
  }

  // Error row.
  real64* v = H.ROWVAL;
  real64 errSS = sserr[0];
  if (errSS <= C.DZERO) errSS = 0.0;
  const real64 errDF = H.ERRDFR;
  const real64 errMS = errDF > 0.0 ? errSS / errDF : miss;
  // Slot 5 and msE are 0 when there is no usable error mean square. The tests below take that as a
  // sign to leave F and its significance missing, while the printed error row still shows a
  // missing mean square.
  v[5] = ISSYSM(errMS) || errSS == 0.0 ? 0.0 : errMS;
  const real64 msE = v[5];
  PSBSET(C.PLINE, C.PLEN);
  APNAM9(C.PLINE, C.PLEN, H.ERRNAM[H.NERRT - 1]);
  PSBEND(C.PLINE, C.PLEN);
  values(errSS, errDF, errMS);
  UNIROW(3);

  EpsilonRows er;
  // All three epsilons must be known, and one of the first two adjustments requested. The lower
  // bound row then comes along even though nothing asked for it by itself.
  er.on = (C.PSGG || C.PSHF) && !ISSYSM(C.EPSGG) && !ISSYSM(C.EPSHF) && !ISSYSM(C.EPSLB);
  er.eps[0] = C.EPSGG;
  er.eps[1] = C.EPSHF;
  er.eps[2] = C.EPSLB;
  er.shown[0] = C.PSGG;
  er.shown[1] = C.PSHF;
  er.shown[2] = true;
  if (er.on && errSS > 0.0) {
    // The label takes over the sum-of-squares column and the gap between them, which keeps the
    // degrees of freedom under their heading. They need two decimals here: 20 at an epsilon of
    // 0.75 gives 15.00.
    H.ROWWID[0] = 21 + 11 + 1;
    H.ROWWID[1] = 7;
    H.ROWDEC[1] = 2;
    for (int32 e = 0; e < 3; ++e) {
      if (!er.shown[e]) continue;
      label(EPSLABEL[e], static_cast<int32>(std::strlen(EPSLABEL[e])));
      v[0] = errDF * er.eps[e];
      UNIROW(1);
    }
    standard_layout();
  }

  // Regression on the covariates.
  real64 regSS = 0.0;
  int32 regDF = 0;
  if (ncov > 0) {
    label("REGRESSION", 10);
    // The caller leaves the regression sum of squares in sshyp. It must be picked up here, because
    // hypothesis_ss writes its results to the same place.
    regSS = sshyp[0];
    regDF = ncov;
    H.HYPDFR = regDF;
    const real64 ms = regSS / regDF;
    real64 f = miss, sig = miss;
    if (msE != 0.0) {
      f = ms / msE;
      sig = significance(f, regDF, H.ERRDFR);
    }
    values(regSS, regDF, ms, f, sig);
    UNIROW(5);
  }
  real64 modelSS = regSS;
  int32 modelDF = regDF;
  if (effsize && ncov > 0) {
    // Row code 0 stands for the regression; effects are entered by their 1-based number.
    rowEff[nrows] = 0;
    rowSS[nrows] = regSS;
    ++nrows;
  }

  // The effects tested against this error term.
  real64 orthSum = 0.0;
  real64 constSS = miss;
  bool constMet = false;
  const int32* ierrs = Wi + (K.IERRS - 1);
  const int32* indfcu = Wi + (K.INDFCU - 1);
  const int32* indfts = Wi + (K.INDFTS - 1);
  const int32* indft1 = Wi + (K.INDFT1 - 1);
  const real64* saver = Wr + (K.ISAVER - 1);
  // In the averaged pass a design column counts once per averaged variable, so a two-column effect
  // with NAVBLK = 3 has 6 degrees of freedom.
  const int32 avg = C.AVGPAS ? std::max(C.NAVBLK, 1) : 1;
  // The columns to test are not among the arguments: HCFRST and HCLAST have to be set before the
  // call. The result is overwritten by the next call, so callers copy the returned value.
  auto hypothesis_ss = [&]() {
    HYPSSC(Wr + (K.ISSRES - 1), sshyp, Wr + (K.ISSE - 1), Wr + (K.ISSEAD - 1),
           Wr + (K.IORTHE - 1), Wr + (K.IWORK3 - 1), n, ncells, Wi, Wr + (K.IGMEAN - 1), sstot);
    return sshyp[0];
  };
  for (int32 j = 1; j <= C.NEFFCT; ++j) {
    // Effects tested against another error term are passed over, and their indfpw entries are left
    // as they were.
    if (ierrs[j - 1] != H.ERRCOD) continue;
    H.CUREFF = j - 1;
    H.HCFRST = indfcu[j - 1];
    H.DFHYP = indft1[j - 1] * avg;
    H.HYPDFR = H.DFHYP;
    H.HCLAST = H.HCFRST + indfts[j - 1] - 1;
    EFFNAM(j, Wr, Wi, C.LFALSE);
    // The constant is recognised by the name EFFNAM has just put in the line buffer, so this must
    // come before anything else is written there. With more than one degree of freedom, as an
    // averaged pass can give, it is treated as an ordinary effect.
    const bool constant =
        C.PLEN == 8 && std::memcmp(C.PLINE, "CONSTANT", 8) == 0 && H.DFHYP == 1;
    const real64 ss = hypothesis_ss();
    if (constant) {
      constSS = ss;
      constMet = true;
    } else {
      // A first column of 0 means the effect has none, and the loop is skipped. The constant's
      // squares are kept out, so orthSum is already corrected for it.
      for (int32 c = H.HCFRST; c >= 1 && c <= H.HCLAST; ++c)
        orthSum += ortsv[c - 1] * ortsv[c - 1];
    }
    modelSS += ss;
    modelDF += H.DFHYP;
    if (effsize && !constant) {
      rowEff[nrows] = j;
      rowSS[nrows] = ss;
      ++nrows;
    }
    indfpw[j - 1] = static_cast<int32>(H.HYPDFR);

    real64 effF = miss;
    // A hidden constant still counts in the model sums above. Its F stays missing, which also
    // suppresses its epsilon rows.
    const bool hidden = constant && C.CONINC && C.NEFFCT > 1 && C.WSDFLG;
    if (!hidden) {
      const int32 df = H.DFHYP;
      real64 ms = miss, sig = miss;
      if (df > 0) {
        ms = ss / df;
        if (msE > 0.0) {
          effF = ms / msE;
          sig = significance(effF, df, H.ERRDFR);
        }
      }
      values(ss, df, ms, effF, sig);
      UNIROW(5);
    }

    // Single-degree-of-freedom rows of the columns of the effect.
    if (H.PSSING && indfts[j - 1] > 1 && H.DFHYP > 0 && H.HCFRST != 0) {
      const int32 c1 = H.HCFRST, c2 = H.HCLAST;
      for (int32 c = c1, k = 1; c <= c2; ++c, ++k) {
        // The shared column range is narrowed to one column for hypothesis_ss and put back after
        // the loop.
        H.HCFRST = c;
        H.HCLAST = c;
        PSBSET(C.PLINE, C.PLEN);
        PSBX(C.PLINE, C.PLEN, 2);
        ORDNUM(C.PLINE, C.PLEN, k);
        PSBH(C.PLINE, C.PLEN, " Parameter", 10);
        PSBEND(C.PLINE, C.PLEN);
        // A column whose saver entry is 0 keeps this row of missing values with 0 degrees of
        // freedom.
        values(miss, 0.0, miss, miss, miss);
        H.DFHYP = 0;
        if (saver[c - 1] != 0.0) {
          const real64 s1 = hypothesis_ss();
          const int32 df = avg;
          H.DFHYP = df;
          v[0] = s1;
          v[1] = df;
          v[2] = s1 / df;
          if (msE > 0.0) {
            v[3] = v[2] / msE;
            v[4] = significance(v[3], df, H.ERRDFR);
          }
        }
        UNIROW(5);
      }
      H.HCFRST = c1;
      H.HCLAST = c2;
    }

    // The effect's F against epsilon-adjusted degrees of freedom.
    if (er.on && !ISSYSM(effF)) {
      H.ROWWID[0] = 33;
      H.ROWWID[1] = 7;
      H.ROWDEC[1] = 2;
      // F is given the width of the mean-square and F columns plus their gap, 19 in all, so that
      // it lines up under the F heading.
      H.ROWWID[2] = 9 + 9 + 1;
      H.ROWDEC[2] = DECIMALS[4];
      H.ROWWID[3] = 9;
      H.ROWDEC[3] = DECIMALS[5];
      for (int32 e = 0; e < 3; ++e) {
        if (!er.shown[e]) continue;
        label(EPSLABEL[e], static_cast<int32>(std::strlen(EPSLABEL[e])));
        // HYPDFR is used because the single-column rows above overwrite DFHYP. An effect with 2
        // and 20 degrees of freedom at an epsilon of 0.75 is judged at 1.5 and 15, with the F
        // ratio itself unchanged.
        const real64 df1 = H.HYPDFR * er.eps[e], df2 = errDF * er.eps[e];
        const real64 s = DSIGFR(effF, df1, df2);
        values(df1, effF, s >= 0.0 && s <= 1.0 ? s : miss);
        UNIROW(3);
      }
      standard_layout();
    }
  }

  // Model and total.
  const real64 total = sstot[0];
  // Built from the squared orthogonal estimates and not from the printed effect sums, which under
  // UNIQUE need not add up to the model.
  const real64 seqSS = orthSum + regSS;
  const bool agree = QZRDIF(errSS + seqSS, total, 10000.0);
  // The model and total rows appear only if error and model together reproduce the total, as
  // judged by QZRDIF, and something besides the constant is in the model.
  if (agree && errDF >= 0.0 && C.NWFAC < 1 && (modelDF > 1 || !constMet) && C.MCONST) {
    NEEDPG(5);
    PRTBLK(1);
    NEEDLN(1);
    if (constMet && modelDF != 1) {
      label("(Corrected Model)", 17);
      // seqSS never included the constant, but modelSS and modelDF did, so it is taken out of both
      // here. EFSTAB later receives these corrected figures.
      modelSS = std::max(modelSS - constSS, 0.0);
      modelDF = std::max(modelDF - 1, 0);
    } else {
      label("(Model)", 7);
    }
    real64 ms = miss, f = miss, sig = miss;
    if (modelDF > 0) {
      ms = seqSS / modelDF;
      if (msE > 0.0) {
        f = ms / msE;
        sig = significance(f, modelDF, errDF);
      }
    }
    values(seqSS, modelDF, ms, f, sig);
    UNIROW(5);

    if (constMet)
      label("(Corrected Total)", 17);
    else
      label("(Total)", 7);
    const real64 df = errDF + modelDF;
    // With error 40 on 20 and model 60 on 4 degrees of freedom, the total row shows 100, 24 and
    // 4.17, and the model F is 15 / 2 = 7.5.
    const real64 ms2 = modelDF > 0 ? total / (std::max(errDF, 0.0) + modelDF) : miss;
    values(total, df, ms2);
    UNIROW(3);

    // R-squared; a total of 0 leaves it undefined.
    real64 r2 = miss;
    if (total > 0.0) r2 = seqSS / total;
    // A total of exactly 0 still prints the R-squared lines, with the value missing.
    if (total >= 0.0) {
      PRTBLK(1);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " R-Squared", 10);
      PSBH(C.PLINE, C.PLEN, " = ", 3);
      PSBX(C.PLINE, C.PLEN, 9);
      ENCDCC(r2, C.PFIELD, 1, 5, 3, 0.0);
      PSBH(C.PLINE, C.PLEN, C.PFIELD, 5);
      PSBEND(C.PLINE, C.PLEN);
      PRTSTR(C.PLINE, C.PLEN);
      NEEDLN(2);
      if (errDF != 0.0) {
        real64 adj = miss;
        // For the same figures R-squared is 0.6 and the adjusted value 0.6 - 0.4 * 4 / 20 = 0.52.
        // A weak model could go below 0, hence the floor.
        if (!ISSYSM(r2)) adj = std::max(r2 - (1.0 - r2) * modelDF / errDF, 0.0);
        PSBSET(C.PLINE, C.PLEN);
        PSBH(C.PLINE, C.PLEN, " Adjusted R-Squared", 19);
        PSBH(C.PLINE, C.PLEN, " = ", 3);
        ENCDCC(adj, C.PFIELD, 1, 5, 3, 0.0);
        PSBH(C.PLINE, C.PLEN, C.PFIELD, 5);
        PSBEND(C.PLINE, C.PLEN);
        PRTSTR(C.PLINE, C.PLEN);
        NEEDLN(1);
      }

      const int32 left = C.NCOV - C.NCOVDR;
      if (!ISSYSM(r2) && left > 0 && C.NCOV > 1 && msE * errDF >= 0.0 && regDF > 0) {
        SECRUL();
        // This is the work area hypothesis_ss hands to HYPSSC, so it can be reused only now that
        // the effects are done.
        real64* corwrk = Wr + (K.IWORK3 - 1);
        real64* cor = Wr + (K.ISSMOD - 1);
        const real64 r = std::sqrt(std::max(r2, 0.0));
        // One array serves as both scales and averages; afterwards its first q entries hold the
        // average squared correlations printed below.
        CVPCOR(sstot, n, &r, corwrk, cor, corwrk);
        const int32 p = C.NVARTE, q = C.NCOV;
        static constexpr char TITLE1[] =
            "Correlations between Covariates and Predicted Dependent Variable";
        label(TITLE1, static_cast<int32>(sizeof TITLE1 - 1));
        // Names take two int32 slots, so the covariate names begin 2 * p slots in, after those of
        // the dependent variables.
        PRTMAT(cor, n, p, q, 2, names, C.MATLBW, 2, names + 2 * p, C.MATLBW, "VARIABLE", 8,
               "COVARIATE", 9, C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
        SECRUL();
        static constexpr char TITLE2[] =
            "Squared Correlations between Covariates and Predicted Dependent Variable";
        label(TITLE2, static_cast<int32>(sizeof TITLE2 - 1));
        // Two real64 give 16 bytes of character storage, blanked first so that the 10-character
        // heading is padded.
        real64 column[2];
        CHBLKN(column, 1, 16);
        CHMVCN("AVER. R-SQ", 1, column, 1, 10);
        PRTMAT(corwrk, q, q, 1, 2, names + 2 * p, C.MATLBW, 4, column, 10, "VARIABLE", 8, "",
               0, C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
      }
    }
  }

  if (effsize) {
    SECRUL();
    EFSTAB(rowEff, rowSS, nrows, modelSS, modelDF, regSS, regDF, indfpw, Wr, Wi);
  }
  SECRUL();
  const int32 four = 4, eight = 8;
  // Tested by block and not by effsize, since a failed pair of requests clears effsize but may
  // have left one block allocated. The count returned is the one granted.
  if (locE != 0 && gotE > 0) FREMEM(locE, four, four, gotE, Wi);
  if (locS != 0 && gotS > 0) FREMEM(locS, eight, eight, gotS, Wr);
}
