// PROBIT's private block and its routines. Locations are 1-based work-area locations in the
// unit stated per field (4 or 8 bytes); 0 means no block is held.
#pragma once
#include "host/koractl.h"

struct PbtBlk {
  char PBLINE[256];   // print line of every PROBIT printer
  char PBLIN2[24];
  real64 PBNRAT;      // natural response rate given on NATRESP
  real64 PBCRSP;      // control-group responses of the subfile
  real64 PBCSUB;      // control-group subjects of the subfile
  real64 PBNREV;      // natural response rate estimated by the last joint fit
  real64 PBLBAS;      // base of the LOG transform
  real64 PBSYSM;      // system-missing value
  real64 PBHETP;      // level of the goodness-of-fit test for the heterogeneity factor
  real64 PBMINP;      // smallest observed proportion of the subfile
  real64 PBOPTT;      // optimality tolerance, -11111 for the optimiser's default
  real64 PBSTPL;      // step limit
  real64 PBENCT;      // zero threshold of the number encoder
  char PBFNAM[8];     // factor name
  int32 PBLCVN;       // covariate names (4-byte units), 8 characters each
  int32 PBLCVX;       // covariate dictionary indices (4-byte units)
  int32 PBLLAB;       // level labels (8-byte units), 16 characters each
  int32 PBLCNT;       // per level: accepted cases of the subfile (4-byte units)
  int32 PBLMAX;       //   the level's largest count over the subfiles
  int32 PBLROW;       //   the row where the level's next case goes
  int32 PBLRSP;       // responses r (8-byte units)
  int32 PBLSUB;       // subjects n
  int32 PBLAUX;       // third case array: the plot's transformed responses
  int32 PBLCOV;       // packed information, then covariance matrix
  int32 PBLDES;       // design matrix: level indicators, then covariates
  int32 PBLDCV;       // the covariate columns
  int32 PBLPAR;       // parameter vector: intercepts, slopes, rate
  int32 PBTPOS;       // token position
  int32 PBPWID;       // page width
  int32 PBPPOS;       // print position in PBLINE
  int32 PBFMIN;
  int32 PBFMAX;
  int32 PBITER;       // iteration limit, -11111 for the optimiser's default
  int32 PBNMAX;       // rows of the case arrays
  int32 PBNACC;       // accepted cases of the subfile
  int32 PBNLEV;       // factor levels
  int32 PBNNEL;       // levels with accepted cases
  int32 PBNRNG;       // cases with out-of-range group values
  int32 PBNCTL;       // zero covariate values met (control group)
  int32 PBNMIS;       // cases with missing or invalid data
  int32 PBNLOG;       // cases whose covariate cannot be log-transformed
  int32 PBNXTR;       // parameters besides the intercepts
  int32 PBNCOV;       // covariates
  flag PBERR;         // PROBIT's stop flag
  flag PBLOGI;        // logit model requested
  flag PBNRES;        // natural response rate estimated
  flag PBPROB;        // probit model requested
  flag PBLNAT;        // natural logarithms
  flag PBNOLG;        // LOG NONE
  flag PBPPAR;        // PRINT PARALL
  flag PBINCL;        // user-missing values are valid
  flag PBPFRQ;        // PRINT FREQ
  flag PBPCI;         // PRINT CI
  flag PBPRMP;        // PRINT RMP
  int32 PBVTOT;       // total (subjects) variable
  int32 PBVRSP;       // response variable
  int32 PBVFAC;       // factor, 0 = none
  // Context of the fit in progress, read by the objective callback.
  int32 PBFRSL, PBFSBL, PBFWKL, PBFDSL;
  int32 PBFROW, PBFNPR, PBFNCS;
  flag PBFLGT, PBFNRS;
};

extern PbtBlk PBTBLK;

// Work-area views: a location in 8-byte or 4-byte units.
inline real64* pbreal(void* W, int32 loc) { return static_cast<real64*>(W) + loc - 1; }
inline int32* pbint(void* W, int32 loc) { return static_cast<int32*>(W) + loc - 1; }

// Run driver and page services.
void PBINIT(void* W);
void PBPREP(void* W, int32* counts, int32* maxima);
void PBALOC(void* W);
void PBLABL(void* labels, const int32& nlev, void* W);
void PBCLUP(void* W);
void PBBANR();
void PBPAGE(const int32& n);
void PBPAG2(const int32& n);
void PBSECT();
// Print-line helpers over PBLINE and PBPPOS.
void pbstart();
void pbtext(const char* text);
void pbtext(const char* text, int32 n);
void pbblank(int32 n);
void pbputi(int32 value, int32 width);
void pbputr(real64 x, int32 width, int32 decimals);
void pbheldcovariates(int32 count);
void pbprint();

// Parser.
void PBPARS(void* W);

// Case reading.
void PBREAD(void* W, flag& skip);

// Fit.
void PBANAL(void* W);
void PBFIT(const int32& R, const int32& m, const int32& k, const int32& desloc,
           const int32& subloc, const int32& rsploc, const flag& logit, const flag& rate,
           const real64& c0, real64* X, real64& chisq, int32& df, const flag& report,
           real64* packed, void* W);
void PBSEPF(const int32& R, const int32& k, const int32& desloc, const int32& subloc,
            const int32& rsploc, const flag& logit, const flag& rate, const int32& nlev,
            const int32& nnel, const int32* counts, const real64& c0, real64* X, real64& chisum,
            int32& df, void* W);
void PBLIKE(const int32& R, const int32& m, const int32& k, const real64* design,
            const real64* subjects, const real64* responses, const flag& logit,
            const flag& rate, const real64* X, real64& objf, real64* objgrd, real64* work);
void PBCASE(const int32& R, const int32& m, const int32& k, const real64* design,
            const flag& logit, const real64* X, real64* F, real64* f, real64* P);
void LOGITF(const real64& eta, real64& F, real64& f);
void PROBTF(const real64& eta, real64& F, real64& f);
void PBCHSQ(const int32& m, const int32& k, const real64* subjects, const real64* responses,
            const flag& rate, const real64* P, real64& chisq, int32& df);
void PBSOPT(const real64& bound);

// Information matrix and covariance.
void PBDDEN(const int32& R, const int32& m, const int32& k, const real64* design,
            const flag& logit, const real64* X, const real64* F, const real64* f, real64* F2);
void PBINFM(const int32& R, const int32& m, const int32& k, const real64* design,
            const real64* subjects, const real64* responses, const flag& rate,
            const real64* X, const real64* F, const real64* f, const real64* P,
            const real64* F2, real64* packed);
void PBCOVM(int32& status, real64* packed, const flag& rate, const int32& k, void* W);

// Reports.
void PBESTM(void* W, const real64* V, const real64* X, const int32& nlev, const int32* counts,
            const real64& chisq, const real64& chisep, const int32& df, const int32& pardf,
            const real64& P, const flag& logit, const flag& hetero);
real64 TCRIT(const real64& df);
void PBFREQ(void* W, const int32& nlev, const int32& R, const int32& nacc, const flag& logit,
            const real64* design, const real64* responses, const real64* subjects,
            const int32* counts, const real64* X);
void PBCONF(void* W, const real64* V, const real64* X, const int32& nlev, const int32* counts,
            const char* dose, const flag& logit, const flag& hetero, const real64& factor,
            const int32& df);
void PBRMPO(const real64* V, const real64* X, const int32& nlev, const int32* counts,
            const flag& hetero, const real64& factor, const int32& df);

// Plots.
void PBPLOT(void* W, const int32& nmax, const int32& nlev, const real64* X, const real64* R,
            const real64* N, const int32* counts, const char* name, const flag& logit,
            real64* Y);

// Packed lower triangle, 1-based (s, t) in either order.
inline real64& pbv(real64* V, int32 s, int32 t) {
  if (t > s) { const int32 u = s; s = t; t = u; }
  return V[static_cast<int64_t>(s) * (s - 1) / 2 + t - 1];
}
inline real64 pbv(const real64* V, int32 s, int32 t) {
  if (t > s) { const int32 u = s; s = t; t = u; }
  return V[static_cast<int64_t>(s) * (s - 1) / 2 + t - 1];
}

extern "C" {
void PBTCTL(void* W);
void PBEOBJ(int32& MODE, const int32& N, real64* X, real64& OBJF, real64* OBJGRD,
            const int32& NSTATE, void* W);
void PBECON(int32& MODE, const int32& NCNLN, const int32& N, const int32& NROWJ, int32* NEEDC,
            real64* X, real64* C, real64* CJAC, const int32& NSTATE, void* W);
}
