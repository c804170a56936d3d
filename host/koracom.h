// The host's shared data blocks, exported by libkoracom. Offsets are part of the interface
// (procedures read fields at fixed byte positions), so each is pinned by static_assert.
#pragma once
#include <cstddef>
#include "host/koratypes.h"

#define KORA_AT(block, field, offset) \
  static_assert(offsetof(block, field) == (offset), #block "." #field " moved")

// Current command and data pass.
struct CmnGlb {
  real64 CASWGT;        // +0   weight of the current case
  real64 SYSMVL;        // +8   system-missing value
  real64 CASNUM;        // +16  sequence number of the current case
  real64 SPLVAL[8];     // +24  split-group values of the current group
  int32 rsv88;          // +88
  int32 WRTUNT;         // +92  procedure text output file unit
  int32 GRPSTO;         // +96  group case store
  int32 LSTUNT;         // +100 listing unit
  int32 WRKUNT;         // +104 work-file unit
  int32 rsv108;
  int32 CASEIX;         // +112 real64 location of the current case in the work area
  int32 rsv116;
  int32 LINLFT;         // +120 lines left on the page
  int32 rsv124[7];
  int32 PAGLEN;         // +152 lines a page holds below its banner
  int32 PAGWID;         // +156
  int32 rsv160;
  int32 SAVCNT;         // +164 number of new variables a procedure saves
  int32 rsv168;
  int32 WGTVAR;         // +172 dictionary index of the weight variable, < 1 unweighted
  int32 rsv176[5];
  flag NOEXEC;          // +196 check the command only
  flag rsv197[3];
  flag ERRFLG;          // +200 the command has failed
  flag rsv201[3];
  flag EODATA;          // +204 no more cases
  flag rsv205[3];
  flag EOGRP;           // +208 end of the split group
  flag rsv209[3];
  flag MORPAS;          // +212 another pass over the data follows
  flag rsv213[35];
  flag STMODE;          // +248 matrix-language statement mode
  flag rsv249[119];
  int32 KWFLAG[37];     // +368 keyword switches: KWFLAG[k] at +368+4k; [1] = MISSING INCLUDE
  int32 SPLVAR[8];      // +516 split-variable indices
  int32 NSPLIT;         // +548
  int32 GLB552;         // +552
  int32 GLB556[8];      // +556
  int32 GLB588;         // +588
  int32 rsv592[2];
};
KORA_AT(CmnGlb, SYSMVL, 8);
KORA_AT(CmnGlb, SPLVAL, 24);
KORA_AT(CmnGlb, WRTUNT, 92);
KORA_AT(CmnGlb, GRPSTO, 96);
KORA_AT(CmnGlb, LSTUNT, 100);
KORA_AT(CmnGlb, WRKUNT, 104);
KORA_AT(CmnGlb, CASEIX, 112);
KORA_AT(CmnGlb, LINLFT, 120);
KORA_AT(CmnGlb, PAGLEN, 152);
KORA_AT(CmnGlb, PAGWID, 156);
KORA_AT(CmnGlb, SAVCNT, 164);
KORA_AT(CmnGlb, WGTVAR, 172);
KORA_AT(CmnGlb, NOEXEC, 196);
KORA_AT(CmnGlb, ERRFLG, 200);
KORA_AT(CmnGlb, EODATA, 204);
KORA_AT(CmnGlb, EOGRP, 208);
KORA_AT(CmnGlb, MORPAS, 212);
KORA_AT(CmnGlb, STMODE, 248);
KORA_AT(CmnGlb, KWFLAG, 368);
KORA_AT(CmnGlb, SPLVAR, 516);
KORA_AT(CmnGlb, NSPLIT, 548);
KORA_AT(CmnGlb, GLB552, 552);
KORA_AT(CmnGlb, GLB556, 556);
KORA_AT(CmnGlb, GLB588, 588);

// Token classes and symbol codes of the current token.
enum TokenClass : int32 { TK_END = 1, TK_WORD = 2, TK_NUMBER = 3, TK_STRING = 4, TK_SYMBOL = 5 };
enum TokenCode : int32 {
  TC_LT = 1, TC_GT = 2, TC_EQ = 3, TC_LE = 4, TC_GE = 5, TC_NE = 6, TC_PERIOD = 7,
  TC_PLUS = 8, TC_MINUS = 9, TC_STAR = 10, TC_SLASH = 11, TC_POWER = 12, TC_LPAREN = 13,
  TC_RPAREN = 14, TC_COMMA = 15, TC_COLON = 16, TC_SEMI = 17, TC_AMP = 18, TC_BAR = 19,
  TC_TILDE = 20, TC_BANG = 21, TC_QUERY = 22, TC_OTHER = 23, TC_LBRACE = 24, TC_RBRACE = 25,
  TC_AMPSTAR = 26, TC_AMPSLASH = 27, TC_AMPPOWER = 28, TC_GRAVE = 29,
  TC_TO = 30, TC_WITH = 31, TC_BY = 34, TC_RESERVED = 35
};

struct CmnSym {
  real64 TOKVAL;        // +0  value of a number token
  int32 TOKLIN;         // +8  line of the token in the command file
  int32 TOKCOL;         // +12 column of the token
  int32 TOKCLS;         // +16 TokenClass
  int32 TOKLEN;         // +20 text length
  int32 TOKCOD;         // +24 TokenCode of a symbol or a reserved word, else 0
  int32 TOKIDX;         // +28 index of the token in the stacked command
};
KORA_AT(CmnSym, TOKLIN, 8);
KORA_AT(CmnSym, TOKCLS, 16);
KORA_AT(CmnSym, TOKLEN, 20);
KORA_AT(CmnSym, TOKCOD, 24);
KORA_AT(CmnSym, TOKIDX, 28);

struct CmaSym {
  char TOKTXT[255];     // +0 token text, words in upper case, blank-padded
  char rsv255;
};

// Current dictionary entry (made current by DICGET) and the current dictionary.
struct CmnDic {
  int32 rsv0[6];
  int32 HASLBL;         // +24 the variable has a label
  int32 rsv28;
  int32 DIC32;          // +32 descriptor word
  int32 PRTFMT;         // +36 print format word
  int32 WRTFMT;         // +40 write format word
  int32 DIC44;          // +44 descriptor word
  int32 CURDIC;         // +48 handle of the current dictionary (0 none)
  int32 NVALS;          // +52 values per case of the current dictionary
  int32 VARTYP;         // +56 0 numeric, else string width
  int32 NVARS;          // +60 variables of the current dictionary
  int32 rsv64[4];
};
KORA_AT(CmnDic, HASLBL, 24);
KORA_AT(CmnDic, DIC32, 32);
KORA_AT(CmnDic, PRTFMT, 36);
KORA_AT(CmnDic, WRTFMT, 40);
KORA_AT(CmnDic, DIC44, 44);
KORA_AT(CmnDic, CURDIC, 48);
KORA_AT(CmnDic, NVALS, 52);
KORA_AT(CmnDic, VARTYP, 56);
KORA_AT(CmnDic, NVARS, 60);

struct CmaDic {
  char VARNAM[8];       // +0 name of the current entry
  char rsv8[8];
};

// Machine and range constants (read only).
struct CmnMch {
  real64 RNGLO;         // +0  open lower end of a range (LO, LOWEST)
  real64 SMLNUM;        // +8
  real64 BIGNUM;        // +16
  real64 EPSMCH;        // +24
  real64 rsv32[2];
  real64 RNGHI;         // +48 open upper end of a range (HI, HIGHEST)
  real64 CNVLIM;        // +56 factor values beyond this give level 0
  real64 rsv64[5];
  real32 R4LOW;         // +104
  real32 R4HIGH;        // +108
  real32 rsv112;
  real32 R4EPS;         // +116
  int32 rsv120[3];
  int32 INTLOW;         // +132
  int32 INTHIGH;        // +136
  int32 RNGMAX;         // +140 most values a range may hold
};
KORA_AT(CmnMch, BIGNUM, 16);
KORA_AT(CmnMch, EPSMCH, 24);
KORA_AT(CmnMch, RNGHI, 48);
KORA_AT(CmnMch, R4LOW, 104);
KORA_AT(CmnMch, R4HIGH, 108);
KORA_AT(CmnMch, R4EPS, 116);
KORA_AT(CmnMch, INTLOW, 132);
KORA_AT(CmnMch, INTHIGH, 136);

// Locale characters: +0 decimal character, +8 separator between two degrees of freedom.
struct CmnLoc {
  char DECCHR;
  char rsv1[7];
  char SEPCHR;
  char rsv9[7];
};
KORA_AT(CmnLoc, SEPCHR, 8);

// Shared text lines; line 3 is the print line of the print-string routines.
constexpr int32 NTXTLN = 16;
struct CmnPrl { char TXTBUF[NTXTLN][255]; };
struct CmnPrc { int32 TXTLEN[NTXTLN]; };
static_assert(offsetof(CmnPrl, TXTBUF[2]) == 510, "print line moved");

struct CmnXy {
  int32 rsv0[147];
  int32 CHRTID;         // +588 chart being defined
  int32 XYTLIM;         // +592 title length limit
  int32 rsv596;
};
KORA_AT(CmnXy, CHRTID, 588);

struct CmnBox { char BOXCHR[11]; char rsv11[5]; };

// File-information record filled by the file routines.
struct CmnIo {
  int32 IOWCNT;         // +0 word count
  int32 FKIND;          // +4 -1 undefined, 0 not open, 1 text, 2 saved data, 4/5 scratch
  int32 IORECL;         // +8 record length
  int32 rsv12[6];
  char IOFORM[2];       // +36 record form
  char rsv38[2];
  char IONAME[256];     // +40 file name, 8 characters per real64 slot
  int32 rsv296[14];
};
KORA_AT(CmnIo, FKIND, 4);
KORA_AT(CmnIo, IORECL, 8);
KORA_AT(CmnIo, IOFORM, 36);
KORA_AT(CmnIo, IONAME, 40);
static_assert(sizeof(CmnIo) >= 348, "CMNIO too small");

struct CmnSys {
  int32 rsv0[2];
  int32 ACTHDL;         // +8 handle of the active file
  int32 rsv12[3];
  int32 LINCNT;         // +24 input line counter
  int32 NACTVR;         // +28 the active file's own variables
  int32 rsv32[61];
  flag FINMET;          // +276 FINISH met
  flag rsv277[3];
  flag STPRD;           // +280 stop reading
  flag rsv281[11];
  flag TRPEND;          // +292 transformations pending
  flag rsv293[3];
  int32 MXLOOP;         // +296 loop limit
  int32 SCRHDL;         // +300 scratch-file handle
  flag MTXACF;          // +304 flag copied to matrix output on the active file
  flag rsv305[11];
  int32 SVOPTW;         // +316 option word for saved-file writes
  int32 rsv320[82];
  int32 MDVLOC;         // +648
  int32 MDVCNT;         // +652
};
KORA_AT(CmnSys, ACTHDL, 8);
KORA_AT(CmnSys, LINCNT, 24);
KORA_AT(CmnSys, NACTVR, 28);
KORA_AT(CmnSys, FINMET, 276);
KORA_AT(CmnSys, STPRD, 280);
KORA_AT(CmnSys, TRPEND, 292);
KORA_AT(CmnSys, SVOPTW, 316);
KORA_AT(CmnSys, MDVLOC, 648);
KORA_AT(CmnSys, MDVCNT, 652);

struct CmaSys {
  char CMDLIN[256];     // +0 current input line
  char CMDWRD[15];      // +256 command word
  char rsv271;
};
KORA_AT(CmaSys, CMDWRD, 256);

struct CmnStk {
  int32 rsv0[5];
  flag ECHOFL;          // +20 echo input lines
  flag rsv21[11];
  int32 CMWLEN;         // +32 length of the command word
  int32 rsv36[10];
  int32 LINLEN;         // +76 length of the current line
};
KORA_AT(CmnStk, ECHOFL, 20);
KORA_AT(CmnStk, CMWLEN, 32);
KORA_AT(CmnStk, LINLEN, 76);

// Case-pass state of the program executor.
struct CmnObv {
  int32 rsv0[171];
  int32 CASLEN;         // +684 length of the case vector
  int32 rsv688[10];
  int32 MDLPRG;         // +728 a model program exists
  int32 OBCASE;         // +732 case counter
  flag OBVFLG;          // +736
  flag rsv737[3];
};
KORA_AT(CmnObv, CASLEN, 684);
KORA_AT(CmnObv, MDLPRG, 728);

// Option block of the optimiser; -11111 in a slot keeps the default.
struct CmnSol {
  real64 rsv0[30];
  real64 SOLR1[30];     // +240 real options
  real64 rsv480[30];
  real64 SOLR2[30];     // +720 real options
  real64 rsv960[15];
  int32 SOLI1[30];      // +1080 integer options
  int32 rsv1200[30];
  int32 SOLI2[30];      // +1320 integer options
};
KORA_AT(CmnSol, SOLR1, 240);
KORA_AT(CmnSol, SOLR2, 720);
KORA_AT(CmnSol, SOLI1, 1080);
KORA_AT(CmnSol, SOLI2, 1320);

// Model program of the nonlinear regressions.
struct CmnMdl {
  int32 PARFST;         // +0 first parameter slot of the case
  int32 PARLST;         // +4 last parameter slot
  int32 DERPRG;         // +8 derivatives program present
  int32 CONPRG;         // +12 constraint functions present
};

// Matrix-format input and output of MANOVA.
struct CmnMti {
  real64 MTIGRP[8];     // group values of the current record
  int32 MTIUNT;
  int32 MTI072;
  int32 MTI092;
  int32 MTIDIC;
  int32 MTINVL;
  int32 MTIFLG;
  flag MTIACT;
  flag MTXEOF;
  flag rsv[2];
};
struct CmnMtx {
  int32 MTXUNT;
  flag MTXACT;
  flag MTXFLG;
  flag rsv[2];
};

// Blocks of the matrix language and of saved-file writing.
struct CmnMcs { int32 MCSSTA; int32 rsv[3]; };
struct CmnIns { int32 rsv0[6]; int32 INSREC[32]; };  // +24 new-active-file record
KORA_AT(CmnIns, INSREC, 24);
struct CmaFil {
  char FILDAT[9];       // +0
  char FILTIM[8];       // +9
  char FILLAB[64];      // +17
  char FILBLK[8];       // +81
  char rsv89[7];
};
KORA_AT(CmaFil, FILTIM, 9);
KORA_AT(CmaFil, FILLAB, 17);
KORA_AT(CmaFil, FILBLK, 81);
struct CmnFil {
  int32 FIL0;           // +0
  int32 rsv4;
  int32 FIL8;           // +8
  int32 rsv12[64];
  flag FIL268;          // +268
  flag rsv269[3];
};
KORA_AT(CmnFil, FIL8, 8);
KORA_AT(CmnFil, FIL268, 268);
struct CmaTfr { char TFRTXT[1024]; };
struct CmnTfr { int32 TFRVAL[256]; };
struct CmnCht { int32 CHTCLS[256]; };

extern "C" {
extern CmnGlb CMNGLB;
extern CmnSym CMNSYM;
extern CmaSym CMASYM;
extern CmnDic CMNDIC;
extern CmaDic CMADIC;
extern CmnMch CMNMCH;
extern CmnLoc CMNLOC;
extern CmnPrl CMNPRL;
extern CmnPrc CMNPRC;
extern CmnXy CMNXY;
extern CmnBox CMNBOX;
extern CmnIo CMNIO;
extern CmnSys CMNSYS;
extern CmaSys CMASYS;
extern CmnStk CMNSTK;
extern CmnObv CMNOBV;
extern CmnSol CMNSOL;
extern CmnMdl CMNMDL;
extern CmnMti CMNMTI;
extern CmnMtx CMNMTX;
extern CmnMcs CMNMCS;
extern CmnIns CMNINS;
extern CmaFil CMAFIL;
extern CmnFil CMNFIL;
extern CmaTfr CMATFR;
extern CmnTfr CMNTFR;
extern CmnCht CMNCHT;
}
