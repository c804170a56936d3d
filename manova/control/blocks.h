// blocks: complete
// test fields: complete
// MANOVA's private blocks: control (MNVCTL), work-array locations and registry (MNVWKA), headings
// and cell re-reader state (MNVHDG). One instance each; the command set-up gives every field its
// value at the start of each command, so nothing carries over from an earlier command.
//
// The significance tests read these fields under their usual meanings: p = NVARTE, q = NCOV,
// the counts of the analysis ANLNDV, ANLNCV and ANLNVR, effects NEFFCT (largest MXEFFS), cells
// of the full factorial NCELMX, total weight TOTWGT and cases NCASUS, the constant's effect
// CSPEFF, the error codes of PMEANS and RESIDUALS PMERRT and RSERRT, half the log determinant
// of the error term RACCUM, ISSRES equal to ISVREG while ESTFRS; the switches PSAVER (AVERF),
// PPNOES (no estimates), RSCASE (casewise residuals), DSCFLG (discriminant output), PWRAPP
// (approximate power), PSEFSP, PCCOVF, WSFGIV (MNVWKA) and HDGSEL (MNVHDG, length of WSENAM).
// Inside ISSMOD the hypothesis block is IWKSCR, the error block ISSMD3 and the saved
// hypothesis ISSMD4; the within-cells SSCP is ISSWTH, the second part of ISSE is ISSE2, the
// total standard deviations per error slot ITOTSD, the per-variable covariate marks IVRSEL, and
// the four parts of IWORK1 are IWORK1 to IWORK4.
//
// Arrays are 0-based here: element k of a table is [k - 1]. Two-dimensional tables are stored
// column by column, so element (i, j) of PLTSIZ is PLTSIZ[j - 1][i - 1] and ERRCMB(i, j), with i
// and j from 0 to 6, is ERRCMB[j][i] (the table is symmetric). A location field holds a 1-based
// work-area index in units of the array's element size; 0 while the array is not held.
#pragma once
#include <cstddef>
#include "host/koratypes.h"

// Number of slots of the work-array registry.
constexpr int32 WKSLOTS = 119;
// Number of design steps a command may have (DSGCON, DSGMD2).
constexpr int32 MAXDSG = 160;
// Largest value an int32 count made from case weights is held at: far enough below the int32
// limit that sums and products of a few such counts (WITHIN+RESIDUAL, averaged passes) stay
// in range. The real fields beside these counts carry the true values.
constexpr int32 COUNTCAP = 1000000000;

struct MnvCtl {
  // ---- dimensions, counts and codes
  int32 CSPEFF;           // effect to which CONSPLUS or MUPLUS adds the constant (0 none)
  int32 VLSTOK;           // token position just after the variable list
  int32 LISTUN;           // listing unit, copied from the host at set-up
  int32 TRNCON;           // contrast code of TRANSFORM/WSDESIGN (1 DEVIATION to 8 NONE)
  int32 MAXLEV;           // largest number of levels over all factors; radix of cell numbers
  int32 MAXDIM;           // working dimension of the per-group and per-design vectors
  int32 RECLEN;           // real64 values in one record of the cell scratch file: NDEP + 5
  int32 NCELNE;           // non-empty cells of the current group
  int32 NCOV;             // covariates of the current analysis
  int32 ANLNCV;           // covariates of the analysis list being read
  int32 NCELFD;           // distinct cells met in the current group
  int32 NVARTE;           // dependent variables (variates) of the current analysis
  int32 ANLNDV;           // dependent variables of the analysis list being read
  int32 MXCOL1;           // largest design column count plus one over all designs
  int32 NCELLS;           // cells of the between factorial; during a design, its column count
  int32 NBFAC;            // between-subjects factors (1 with the implicit DUMMYFAC)
  int32 NCASUS;           // cases used: TOTWGT rounded, held at COUNTCAP past it (see NCASR)
  int32 NREJRG;           // cases of the group rejected for a factor value out of range
  int32 NREJMS;           // cases of the group rejected for missing data
  int32 NEFFCT;           // effects of the design being parsed or run
  int32 MXEFFS;           // largest NEFFCT over all design steps
  // Per-error-term table, indexed by error-term code: 1 WITHIN CELLS, 2 RESIDUAL,
  // 3 WITHIN+RESIDUAL (their degrees of freedom), n + 3 the effect that defines numbered
  // error term n, then two words the set-up and every design step clear.
  union {
    int32 DFTERM[15];
    struct {
      int32 DFWITH;       // degrees of freedom of WITHIN CELLS: NCASUS - NCELFD (see DFWTHR)
      int32 DFRES;        // degrees of freedom of RESIDUAL: NCELNE - NRANK
      int32 DFWRES;       // degrees of freedom of WITHIN+RESIDUAL: DFRES + DFWITH
      int32 ERRDEF[10];   // effect that defines numbered error term n (0 none)
      int32 ERRXTR[2];
    };
  };
  int32 NDEP;             // variables of the working matrices: NVARTE + NCOV
  int32 ANLNVR;           // ANLNDV + ANLNCV
  int32 MXCOLS;           // largest NCELLS over all design steps
  int32 NCELMX;           // cells of the full between factorial: cell slots of the cell arrays
  int32 FULLDF;           // product of (levels - 1) over the between factors, at least 1
  int32 MXEDF;            // largest column count of one effect over all designs
  int32 MXERDF;           // largest NERRDF over all design steps
  int32 TRNNV;            // variables named in the TRANSFORM list of the current step
  int32 NCOMP;            // principal components asked for (PCOMPS NCOMP)
  int32 NFACT;            // factors, between and within together (at most MAXFAC)
  int32 NWFAC;            // within-subjects factors
  int32 NACCPT;           // cases accepted into the cells (unweighted)
  int32 TRNDIM;           // order of the transformation matrix of the current step
  int32 VLNDEP;           // dependent variables of the variable list
  int32 VLNCOV;           // covariates of the variable list
  int32 NEFFWS;           // effects of the within-subjects design, saved after its step
  int32 NANLYS;           // analyses of the current design
  int32 ANLNXT;           // pending analysis: when non-zero, run one analysis fewer
  int32 MATLBW;           // width of the variable-name labels of the matrix printer
  int32 MATWID;           // width code of the matrix printer's numbers
  int32 MATDEC;           // decimals code of the matrix printer's numbers
  int32 NRANK;            // rank of the current design: retained columns
  int32 PMERRT;           // ERROR code of a means request (always left 0)
  int32 RSERRT;           // ERROR code of RESIDUALS (always left 0)
  int32 TRNCNT;           // transformation subcommands counted on the first pass (0 none)
  int32 NRECWR;           // records written to the cell scratch file in the group
  int32 WSPROD;           // product of the within-subjects levels (0 without WSFACTORS)
  int32 CURANL;           // analysis in progress within the current design, from 1
  int32 CIMETH;           // CINTERVAL method: 1 SCHEFFE, 2 BONFER, 3 ROY, 4 WILKS, 5 HOTELLING, 6 PILLAI
  int32 NCVREP;           // covariate columns made from the parenthesised covariates
  int32 NCOVPR;           // covariates named in parentheses after WITH
  int32 COVPOS;           // position of the first covariate in the variable order (0 unset)
  int32 NCOVPL;           // covariates of the plain WITH list

  // ---- per-factor and other tables
  int32 CONARG[20];       // contrast argument: SPECIAL/metric location, or -reference category
  int32 LEVOFF[20];       // minimum level minus 1 (0 for DUMMYFAC and within factors)
  int32 NLEVS[20];        // levels, between factors first; -999 until set
  int32 CONTYP[20];       // contrast code (1 DEVIATION ... 8 NONE)
  int32 PLTSIZ[12][2];    // character plot sizes (columns, lines) per plot kind
  int32 FACVIX[20];       // dictionary indices of the between-subjects factors

  // ---- real settings
  real64 TOTWGT;          // weight of the accepted cases of the current group
  real64 TOLEPS;          // redundancy and Cholesky pivot tolerance (EPS)
  real64 DZERO;           // zero of the printers and the triangle inverter (ZETA)
  real64 DISALP;          // DISCRIM ALPHA
  real64 PCMINE;          // PCOMPS MINEIGEN
  real64 RACCUM;          // accumulator of the error-term statistics
  real64 MISVAL;          // system-missing value, copied from the host at set-up
  real64 PWRALF;          // power level for F tests (-1 none)
  real64 PWRTAL;          // power level for t tests (-1 none)
  real64 CIALPH;          // confidence level of CINTERVAL
  // Case weights may add up past the int32 range, so every count made from them is also held
  // as a real: results are computed from these, the int32 fields only gate small branches.
  real64 NCASR;           // cases used: TOTWGT rounded
  real64 DFWTHR;          // degrees of freedom of WITHIN CELLS: NCASR - NCELFD

  // ---- option and state flags
  flag ANLPND;            // an implicit ANALYSIS opens the next later pass
  flag MTINGV;            // MATRIX with IN given
  flag MISGIV;            // MISSING given
  flag MSMTWN;            // warning 12246 given for this command
  flag NOBANR;            // no-banner mode (never set)
  flag NARPAG;            // page narrower than 132 columns
  flag CSPGIV;            // CONSPLUS or MUPLUS given in the design being read
  flag ANLSPC;            // an ANALYSIS subcommand is in effect
  flag TRNSTP;            // a TRANSFORM or WSDESIGN made a within-subjects step in this run
  flag BALNCD;            // the cells of the group are balanced
  flag PPCOR;             // PRINT PARAMETERS(COR)
  flag DSCFLG;            // a discriminant analysis is requested
  flag ABORT;             // the procedure's own abort flag
  flag DUMFAC;            // no BY: the implicit factor DUMMYFAC
  flag TRNDON;            // a transformation step has been set up
  flag MATIN;             // MATRIX IN: cell statistics come from a matrix-format file
  flag CONINC;            // the design includes the constant as its first column
  flag PPNEGS;            // PRINT PARAMETERS(NEGSUM)
  flag NARROW;            // narrow output: NOBANR or NARPAG
  flag PDOVER;            // PRINT DESIGN(OVERALL)
  flag PCMEAN;            // PRINT CELLINFO(MEANS)
  flag PECOR;             // PRINT ERROR(COR/STDDEV)
  flag PSHYP;             // PRINT SIGNIF(HYPOTH)
  flag MATOUT;            // MATRIX OUT: cell statistics are written
  flag DSRAW;             // DISCRIM RAW
  flag ANLEAC;            // REPEATED(EACH)
  flag DSCOR;             // DISCRIM COR
  flag DSESTM;            // DISCRIM ESTIM
  flag INCMIS;            // MISSING INCLUDE: user-missing values are valid
  flag CELUNS;            // cells met out of ascending order in the group
  flag DSNLST;            // the DESIGN or WSDESIGN being processed has an effect list
  flag DSSTAN;            // DISCRIM STAN
  flag ESTFRS;            // estimates and residual SSCP are as DECOMP left them
  flag PSAVER;            // PRINT SIGNIF(AVERF)
  flag ORTFLG;            // orthogonal case (never set)
  flag ANLDSN;            // a DESIGN has been processed since the last ANALYSIS
  flag PHBOXM;            // PRINT HOMOGENEITY(BOXM)
  flag PSEIGN;            // PRINT SIGNIF(EIGEN)
  flag PPCOMP;            // principal components requested
  flag PCCOVF;            // PCOMPS COV
  flag PCSSCP;            // PRINT CELLINFO(SSCP)
  flag PSSTEP;            // PRINT SIGNIF(STEPDOWN)
  flag BANJST;            // the banner has just been printed
  flag PSUNIV;            // PRINT SIGNIF(UNIV)
  flag CRMD2F;            // some design has a continuous item: cell re-reader mode 2
  flag PSBRIF;            // PRINT SIGNIF(BRIEF)
  flag PPNOES;            // parameter estimates are not printed
  flag PRDMNF;            // predicted means needed: the entry allocates IPRDMN
  flag PECOV;             // PRINT ERROR(COV)
  flag PESSCP;            // PRINT ERROR(SSCP)
  flag PCCOV;             // PRINT CELLINFO(COV)
  flag PCCOR;             // PRINT CELLINFO(COR)
  flag CELSRC;            // per-cell SSCP matrices are accumulated
  flag PMEANF;            // PMEANS output requested
  flag PLPME;             // PLOT PMEANS
  flag TRNORT;            // TRANSFORM ORTHONORM
  flag ANLCND;            // ANALYSIS(CONDITIONAL)
  flag PLCELL;            // PLOT CELLPLOTS
  flag PLNORM;            // PLOT NORMAL
  flag PLBOXP;            // PLOT BOXPLOTS
  flag CELFIL;            // the cell scratch file is written: a later step reads the cases
  flag TRNONL;            // the design step in progress only sets up a transformation
  flag RSCASE;            // RESIDUALS CASEWISE
  flag PLSTEM;            // PLOT STEMLEAF (always false)
  flag PLZCOR;            // PLOT ZCORR
  flag CHOLES;            // METHODS ESTIM(CHOLESKY)
  flag SSUNIQ;            // UNIQUE sums of squares (false: SEQUENTIAL)
  flag PHBART;            // PRINT HOMOGENEITY(BARTLETT)
  flag PHCOCH;            // PRINT HOMOGENEITY(COCHRAN)
  flag PDONEW;            // PRINT DESIGN(ONEWAY)
  flag PDSOLN;            // PRINT DESIGN(SOLUTION)
  flag PSMULT;            // PRINT SIGNIF(MULTIV)
  flag TRNBAS;            // TRANSFORM BASIS
  flag PSDIMR;            // PRINT SIGNIF(DIMENR)
  flag ANYPLT;            // some character plot is requested
  flag MCONST;            // METHODS CONSTANT: models include the constant
  flag PLCHI;             // PLOT CHI
  flag PDDECO;            // PRINT DESIGN(DECOMP)
  flag DSGALC;            // IDESGN already allocated for this design
  flag PPORTH;            // PRINT PARAMETERS(ORTHO)
  flag PDBIAS;            // PRINT DESIGN(BIAS)
  flag WSDFLG;            // a within-subjects design is in effect
  flag WSELST;            // the WSDESIGN being processed has an effect list
  flag PLRES;             // residual plots requested
  flag PSAVO;             // PRINT SIGNIF(AVONLY)
  flag PTRANS;            // PRINT TRANSFORM
  flag PMNDON;            // predicted means have been printed in this command
  flag PSEFSP;            // second flag of PRINT SIGNIF(EFSIZE)
  flag PSEFSZ;            // PRINT SIGNIF(EFSIZE)
  flag PPEFSZ;            // PRINT PARAMETERS(EFSIZE)
  flag PPTSQ;             // PRINT PARAMETERS(TSQ)
  flag CIINDV;            // CINTERVAL INDIVIDUAL (false: JOINT)
  flag PSGG;              // PRINT SIGNIF(GG)
  flag PSHF;              // PRINT SIGNIF(HF)
  flag PDCOLL;            // PRINT DESIGN(COLLINEARITY)
  flag CIMULT;            // CINTERVAL MULTIVARIATE
  flag PWRAPP;            // POWER APPROXIMATE (false: EXACT)
  flag PPOPT;             // PRINT PARAMETERS(OPTIMAL)
  flag PDREDU;            // PRINT DESIGN(REDUNDANCY)
  flag INDSGN;            // inside a design: the banner carries the design number

  // ---- constants and limits
  int32 MAXFAC;           // most factors, between and within together: 20
  flag LTRUE;             // 1: flags are set by copying it
  flag LFALSE;            // 0
  int32 INT0;             // INT0 to INT9 hold 0 to 9 at consecutive places, passed by reference
  int32 INT1;
  int32 INT2;
  int32 INT3;
  int32 INT4;
  int32 INT5;
  int32 INT6;
  int32 INT7;
  int32 INT8;
  int32 INT9;

  // ---- page, plot and print state
  int32 CHPWRD;           // characters per 4-byte word of a character-plot buffer
  int32 LSTCPY;           // listing unit for printed plots
  int32 PLTWID;           // width available to printed plots

  // ---- print lines and keyword tables
  char PLINE[256];        // print line handed to the host print-buffer routines
  char PLINE2[256];       // second print line
  char PFIELD[32];        // scratch field for encoded numbers
  int32 PLEN;             // used length of PLINE
  int32 PLEN2;            // used length of PLINE2
  char CONNAM[8][8];      // contrast keywords, codes 1 to 8
  char ERRNAM[6][8];      // error-term keywords WITHIN W RESIDUAL R RW WR, codes 1 to 6
  char WKNAME[WKSLOTS][6];  // registry: name per slot, blank = free

  // ---- state of the significance tests of the analysis in progress
  int32 NCOVDR;           // covariates dropped from the error term in progress as dependent
  int32 NAVBLK;           // transformed variables averaged together in the averaged pass (K)
  int32 NAVTST;           // averaged tests: ANLNVR / NAVBLK
  int32 NNZERR;           // non-zero pivots of the error factor (integer error df before it)
  real64 EPSGG;           // Greenhouse-Geisser epsilon (system-missing until computed)
  real64 EPSHF;           // Huynh-Feldt epsilon
  real64 EPSLB;           // lower-bound epsilon
  flag AVGPAS;            // the averaged pass of the error term is running
  flag CONCUR;            // the effect in progress carries the constant
};

struct MnvWka {
  // ---- locations of the named work arrays, one per registry name
  int32 ICELLM, IDESGN, IDPTRN, IEFNAM, IEFNML, IERRS, IESTIM, IESTWK, ILEVCU, IPRDMN;
  int32 INCELL, INDFCU, INDFTS, IORTHE, ISSE, ISSEAD, ISSRES, ISSVEC, ISVREG, IWORK1;
  int32 IXKONE, IXNOBS, ISSMOD, ISVRES, ISVSDE, ITEMP1, IWTABL, IDPNMR, ILGDET, ISBCVR;
  int32 ISVRGU, INEFFC, IDESDV, IDESMN, ISVDES, IICELI, ICTNM2, IEIGEN, ICATNM, IANLND;
  int32 IEFNWS, IEFLWS, INFTWS, INFCWS, IGMEAN, IDPNM2, ISTDEV, IEIGN2, IDIAGE, ISAVER;
  int32 INDFT1, IPLOTR, IDPTR2, IGDVEC, IGDNAM, INDFC1, IEXMSQ, INFACI, IADJES, ISVCOV;
  int32 ISVCLM, ISVWRS, IVRMIN, IVRMAX, IXMTBH, IDEPNM, IFACNM, IDPIN1, IDPIN2, IUTABH;
  int32 IAVDPN, IAVDNS, IDPOLD, ISSTOT, IORTSV, INEFMW;

  // ---- derived locations: places inside a named array, no registry slot of their own
  int32 ICELSD;           // cell standard deviations: ICELLM + NDEP * NCELMX
  int32 ILEVSZ;           // partition sizes: ILEVCU + 20 * (MAXLEV + 1)
  int32 ISSMD3;           // ISSMOD + 2 * NDEP * (NDEP + 1)
  int32 IWKSCR;           // scratch vector inside ISSMOD
  int32 ISSWTH;           // pooled within-cells SSCP: ISSRES + NDEP
  int32 IWORK2;           // IWORK1 + NDEP after the model arrays, + MAXDIM after the group arrays
  int32 IWORK3;           // IWORK1 + 2 * MAXDIM
  int32 ITOTSD;           // total standard deviations inside ISVSDE
  int32 IWORK4;           // IWORK1 + 3 * MAXDIM
  int32 IVRSEL;           // per analysis variable; negative leaves it out of the printed transform
  int32 IVRPOS;           // analysis variable -> position in the working matrices
  int32 IVRREC;           // position -> analysis variable (inverse of IVRPOS)
  int32 IANLVR;           // analysis-variable list
  int32 IANLST;           // first analysis list: start of each analysis in IANLVR
  int32 IANLCV;           // second analysis list: covariates of each analysis
  int32 ITRNVL;           // TRANSFORM variable list, TRNDIM entries per group
  int32 IDEPVX;           // dictionary indices of the NDEP analysed variables, for labels
  int32 ITRIPK;           // packed triangular factor: ISAVER + 2 * NCELLS
  int32 ISSMD4;           // ISSMOD + 3 * NDEP * (NDEP + 1)
  int32 IANL11;           // eleventh sub-list of IANLND
  int32 IVARIX;           // dictionary indices of the analysed variables in command order
  int32 IAVDP2;           // IAVDPN + 2 * NDEP: right-justified measure names
  int32 IAVDN2;           // IAVDNS + 2 * (NDEP / WSPROD)
  int32 ISSE2;            // ISSE + NDEP
  int32 ITRISV;           // ISAVER + NCELLS: copy of the first NCELLS of ITRIPK

  // ---- registry, design-step tables, counters and flags
  int32 MEMTOT;           // bytes of the design-dependent memory probes
  int32 PLGRSZ;           // int32 words of one character-plot grid in IPLOTR
  int32 TOKSTA;           // token-stream position handed to the host token routines
  int32 WKCNT[WKSLOTS];   // registry: elements per slot
  int32 WKSIZ[WKSLOTS];   // registry: element size in bytes, 4 or 8
  int32 WKLOC[WKSLOTS];   // registry: location, in units of the element size
  int32 WKNSLT;           // registry slots: 119
  int32 WKHIGH;           // highest registry slot used in this command
  int32 WKBYTE;           // bytes held now by the named work arrays
  int32 WKPEAK;           // largest WKBYTE in this command
  int32 ERRCMB[7][7];     // error-term combination codes
  int32 DSGTOT;           // design counter 1
  int32 DSGCNT;           // design counter 2; design shown: DSGTOT - DSGCNT, or DSGCNT with DSGFLG
  int32 NDSGNS;           // DESIGN subcommands of the command
  int32 FACFLG[10];       // between factor k named in the means request being read
  int32 NERRDF;           // numbered error terms defined by the design's effect list
  int32 DEFERR;           // default error-term code of the design being run
  int32 MXTERM;           // largest NTERMS over all design steps
  int32 NTERMS;           // entries of the design's effect table
  int32 FACOFF;           // factors ahead of the design step's factors (0, or NBFAC for WSDESIGN)
  int32 NFACDS;           // factors of the design step (NBFAC or NWFAC)
  int32 SUBIDX;           // index of the subcommand being parsed in the 28-entry table
  int32 ERRTRM;           // error-term code of the ERROR subcommand (0 none)
  flag LATPAS;            // a later pass of the subcommand parser is running
  flag DSGFLG;            // design number shown is DSGCNT alone
  flag DSGCON[MAXDSG];    // per design step: the design includes the constant
  flag DSGMD2[MAXDSG];    // per design step: the design needs cell re-reader mode 2
  flag WSFGIV;            // WSFACTORS follows the variable list
  flag WSDGIV;            // an explicit WSDESIGN has been given
  flag ANLGIV;            // an explicit ANALYSIS has been given
  flag RENGIV;            // RENAME has been given
  int32 SUBTOK;           // token index of the current subcommand keyword
  flag WSDLST;            // the last WSDESIGN had an effect list
  flag WSMWIT;            // the last within effect list used CONSPLUS, MUPLUS or MWITHIN
  flag DEFTST;            // first pass: an effect is tested against the default error term
  char WSENAM[120];       // name of the within-subjects effect of the analysis in progress
  int32 INDFPW;           // location of the per-effect hypothesis df of the univariate table;
                          // kept from one analysis to the next, released by the next
};

struct MnvHdg {
  int32 HDGSEL;           // effect selector of the effect-name and analysis-heading services
  int32 DSROT;            // rotation code of the discriminant functions
  int32 PCROT;            // rotation code of the components: 1 NOROTATE 2 VARIMAX 3 EQUAMAX 4 QUARTIMAX
  flag PSSING;            // PRINT SIGNIF(SINGLEDF)

  // ---- cell re-reader state
  real64 CRCASN;          // case number of the record read last (mode 2)
  real64 CRWGHT;          // weight of the record read last (mode 2)
  int32 CRMODE;           // mode of the next call: 1, 2 re-read the scratch file; 3 within rows
  int32 CRPLEN;           // location of the partition lengths
  int32 CRPSTA;           // location of the partition start columns
  int32 CRFTAB;           // location of the effect table INEFFC
  int32 CRBASL;           // location of the one-way bases IXKONE
  int32 CRINDX;           // items delivered so far
  int32 CRCNT;            // items of the sequence
  int32 CRRADX;           // radix of cell numbers, block size of the one-way bases
  int32 CRNFAC;           // factors of the rows
  int32 CRCELL;           // location of INCELL (0 in mode 3)
  int32 CRNEFF;           // effects of the current design
  flag CRFRST;            // the next call starts a sequence
  flag CRDONE;            // the last call delivered nothing
  flag CRMEAN;            // mode 2 delivers every record, excluded ones too

  // ---- means requests
  int32 IOMVRK;           // location: variables of the OMEANS tables
  int32 OMNVAR;           // variables of the observed means table
  int32 IOMKYK;           // location: keys of the OMEANS tables
  int32 OMNTBL;           // OMEANS table requests (> 0: means after the data pass)
  int32 IPMVRK;           // location: variables of the PMEANS tables
  int32 PMNVAR;           // variables of the predicted means table
  int32 IPMKYK;           // location: keys of the PMEANS tables
  int32 PMNTBL;           // PMEANS table requests (> 0: means after each analysis)
  int32 PMNVMX;           // largest PMNVAR over the passes
  int32 PMNTMX;           // largest PMEANS request count over the passes
  flag MNSMOD;            // mode of OBSMNS: true after the data pass, false per analysis

  // ---- headings of the table in progress, each stored behind one leading blank
  int32 HDLEN1;           // length plus 1 of heading line 1, the title (<= 0 none)
  int32 HDLEN2;           // length plus 1 of heading line 2 (0 none)
  int32 HDLEN3;
  int32 HDLEN4;
  flag HDCNT1;            // heading line k already carries " (Cont.)"
  flag HDCNT2;
  flag HDCNT3;
  flag HDCNT4;
  char HDLIN1[256];
  char HDLIN2[256];
  char HDLIN3[256];
  char HDLIN4[256];

  // ---- error-term record of the analysis in progress
  int32 ERRCOD;           // code of the error term in progress (1 to 13)
  int32 NERRT;            // slot of the error term in the analysis, from 1; both passes share it
  int32 ERRCDS[13];       // error-term code of each slot
  char ERRNAM[13][16];    // printable name of each slot, blank padded
  int32 DFERR;            // error degrees of freedom of the error term in progress
  real64 ERRDFR;          // DFERR as a real
  real64 ERRDFS;          // sqrt(1 / ERRDFR) (0 without df); the hypothesis step: sqrt(DFERR)
  int32 HCFRST;           // first design column of the hypothesis (or of a numbered error term)
  int32 HCLAST;           // last design column of it
  int32 DFHYP;            // hypothesis df; the covariates left for the regression hypothesis
  real64 HYPDFR;          // hypothesis df as a real (the univariate table)
  int32 CVFRST;           // row and column of the first covariate: NVARTE + 1
  int32 NCVREJ;           // rejected pivots of the error SSCP (0: not singular)

  // ---- hypothesis in progress and its results
  int32 CUREFF;           // effect in progress, from 0
  int32 CURPAR;           // single-df parameter in progress, from 1
  int32 EIGERR;           // status of the hypothesis eigenproblem (0 solved)
  int32 NROOTS;           // roots of the hypothesis: min(p, q)
  int32 NSIGRT;           // dimension-reduction tests significant at the DISCRIM alpha
  int32 NDISFN;           // discriminant functions shown: max(NSIGRT, 1)
  real64 MVCM;            // M of the multivariate tests: (|q - p| - 1) / 2
  real64 MVCN;            // N of the multivariate tests: (dfe - p - 1) / 2
  real64 MVCTAB[5][4];    // rows Pillai, Hotelling, Wilks, Roy; columns value, F, hypothesis
                          // df, error df, significance: element (i, j) at MVCTAB[j - 1][i - 1]
  real64 ROWVAL[6];       // values of the univariate table row being printed
  int32 ROWWID[6];        // label width, then the widths of the value columns
  int32 ROWDEC[6];        // decimals of the columns
  flag REGEFF;            // the hypothesis is the regression on the covariates
  flag PARLIN;            // the hypothesis is a single design column
  flag BRFHDR;            // the brief-form headings of the error term are still to be printed
  flag STPFAI;            // a pivot of the hypothesis-plus-error factor was rejected: no stepdown
};

static_assert(offsetof(MnvCtl, DFRES) == offsetof(MnvCtl, DFTERM) + 4);
static_assert(offsetof(MnvCtl, ERRDEF) == offsetof(MnvCtl, DFTERM) + 12);
static_assert(offsetof(MnvCtl, INT9) == offsetof(MnvCtl, INT0) + 36);
// The location fields stand first in MNVWKA: the command set-up clears them with the registry.
constexpr std::size_t MNVWKA_LOCBYTES = offsetof(MnvWka, MEMTOT);
static_assert(MNVWKA_LOCBYTES == 101 * sizeof(int32));

extern MnvCtl MNVCTL;
extern MnvWka MNVWKA;
extern MnvHdg MNVHDG;
