// The private block of NLR and CNLR and the routines their files share.
// Locations are work-area locations: 8-byte units unless a field says 4-byte units.
#pragma once
#include <cstdint>
#include <string>
#include "host/koractl.h"
#include "support/version.h"

struct NlrCtl {
  int32 NPOSWT;        // cases of the last pass with a defined positive weight
  flag SVPRED, SVDERV, STVFMT, SVLOSS;
  int32 CASLOC;        // 4-byte location: 0, DEPIDX, the model's data variables
  int32 DEPIDX;
  int32 NMDVAR;
  int32 PRDIDX;
  int32 DERLOC;        // n int32: dictionary index of each parameter's derivative, 0 numerical
  int32 NCASST;
  int32 CASBLK;
  int32 NCASBK;
  int32 RESNAM[2];     // 8 characters, blanks when SAVE RESIDUAL was not given
  int32 NNEWVR;
  int32 STVHDL;
  int32 STVRUN;
  int32 OUTHDL;
  int32 NSTVRN;
  int32 LOSIDX;
  int32 CNRWK1, CNRWK2, CNRWK3;
  int32 NCLIN, NCNLN;
  int32 ALOC, BLLOC, BULOC, CNLLOC;
  int32 NBOOT;
  int32 CNRWK4;
  int32 CNRSMP;
  real64 WGTSUM, YMEAN, YCSS;
  real64 BNDINF;
  real64 CRITVL[17];
  // Not in the published block: the count of usable cases of the last pass (a usable case has
  // a prediction and a positive weight), which the residual degrees of freedom rest on.
  int32 NUSED;
  int32 NSTVLN;        // int32 count of the STVRUN block, so that it can be given back
  // Not in the published block either: the most cases the objective had a value for at a
  // point where the optimiser asked for its gradient. A point where fewer have one has no
  // value as a whole: the optimiser is told so (MODE -1) and shortens its step.
  int32 NFITTED;
};
extern NlrCtl NLRCTL;

namespace nlr {

// Views of the work area.
inline real64* r8(void* W, int32 loc) { return static_cast<real64*>(W) + (loc - 1); }
inline int32* i4(void* W, int32 loc) { return static_cast<int32*>(W) + (loc - 1); }
// An 8-byte location of an int32 block, as a 4-byte location.
inline int32* i4of8(void* W, int32 loc8) { return reinterpret_cast<int32*>(r8(W, loc8)); }
inline real64* casev(void* W) { return r8(W, CMNGLB.CASEIX); }   // case(v) is casev()[v - 1]
inline bool undefined(real64 x) { return x == CMNGLB.SYSMVL || x != x; }

// Prints a line of text with the spacing given.
void line(const char* text, int32 spacing);
void prints(const std::string& text, int32 spacing);

// The parameter name of slot k, 8 characters.
std::string param_name(void* W, int32 slot);
std::string trimmed(const std::string& s);
// PSBRR's form, or the exponent form where that would show fewer than 6 digits.
void real(char* line, int32& pos, real64 x, int32 width, int32 decimals, real64 eps);
// False when the triangular factor (upper triangle, n by n) has dependent columns.
bool independent(int32 n, const real64* M);

}  // namespace nlr

// The parsers.
void NLRPRS(void* W, int32& n);
void CNRPRS(void* W, int32& n);

// Set-up report, case store, evaluation.
void NLRSET(void* W, const int32& n, int32& handle, int32* derloc);
void NLRSTO(void* W, real64* rec);
void CSMEMR(void* W, const int32& ncases, const int32& reclen, int32& casblk, int32& ncasbk);
void INIVAL(void* W, const int32& n, real64* b);
void NLREVL(void* W, const int32& ndone, const int32& n, real64* d, const int32& ld, real64* R,
            const real64* b, real64* qtf, real64* row, real64* agreements, real64* bh,
            real64& norm, const flag& wantder, int32& status);
void DERSTP(const int32& n, const real64* b, real64* bh);
void NLRNDR(void* W, const int32& n, const real64* b, const real64* bh, real64* cs,
            const real64& pred, const int32* derloc, const int32& var, const int32& wgtidx,
            real64* row, flag& ok);

void ANLDER(void* W, int32 n, const real64* b, const real64* bh, real64* cs, real64 pred,
            const int32* derloc, int32 var, int32 losidx, real64* row, real64* agreements,
            flag& ok);
real64 AGRCNV(const int32& n, real64* agreements, const int32* derloc);

// Saved results and starting values.
void NEWVAR(void* W, int32 n, const int32* derloc, int32& handle);
void NEWRPT(void* W, int32 handle);
void STVFIL(void* W, int32& pos);
void OUTREF(void* W, int32& pos);
void STVRED(void* W, real64* cs);
void STVEND(void* W);
bool NLRLNK(void* W, int32& head, int32& tail, int32 block);
void NLRFRE(void* W, int32 count, int32& head);
void NLROUT(void* W, int32 n, int32 head, int32 handle, int32 losidx, int32 S);
void NLRSAV(void* W, int32 n, int32 head, int32 nrec, int32 S, real64* bh, const int32* derloc);

// NLR estimation and reports.
// Folds the row x (weight w) with nrhs right-hand values y into the scaled triangular
// factor diag(sqrt(d)) R and diag(sqrt(d)) qtf. x and y are overwritten.
void GIVUPD(const real64& w, const int32& n, real64* x, const int32& nrhs, real64* y, real64* d,
            const int32& ld, real64* R, real64* qtf);
void NLRGRP(void* W, const int32& n, const int32& caslen, real64* save, real64& norm, real64* b,
            real64* rec, real64* A);
void NLRSUM(void* W, const int32& n, const real64& norm, const real64* estimates, real64* M);
void DERCHK(void* W, const int32& n, const real64* agreements, const int32* derloc);
void CORPRT(void* W, const int32& n, real64* M, const int32& kind);
void COVCOR(const int32& n, real64* M);
