// Operator handlers of the matrix language's functions and file statements: the routines the
// executor's dispatch calls, one per operator class, and the frame they all follow.
//
// The frame: a handler with k operands finds the first at operand-stack slot OTTOP - k + 1 and
// the last at OTTOP, takes each one's direct descriptor with GETOPD (0: no value, the handler
// reports its own error), pins the records it reads (ASGNWS, GTWLOC), obtains its result with
// GETWS or MKREUS, computes row by row, unpins, pops its k operands (POPOPS) and pushes the
// result as a direct temporary (PSHOPS kind 3; ODROWS, ODCOLS, ODALR and ODTEMP = 1 all set).
// A handler returns nothing: a failure is known only by CMNGLB.ERRFLG, which the executor
// tests after every instruction. Errors go through ERRLIN (message 12300 + n), internal
// failures through INTER1. Every record a handler obtained is given back on every path.
//
// W is the work area seen as real64 storage, IW the same storage seen as int32; the handlers
// that the dispatch calls with the work area twice take (W, IW). Locations are 1-based: the
// element at real64 location L is W[L - 1]. The dispatch binds these names weakly, so the
// argument lists here are the ones it calls.
#pragma once
#include "host/koratypes.h"

// ---- Elementwise operators and functions --------------------------------------------------
// Class 1: unary + (1), - (2), NOT (3), ABS (4), ARSIN (5), ARTAN (6), CHOL (7), COS (8),
// EXP (9), LG10 (11), LN (12), CDFNORM (13), RND (14), SIN (15), SQRT (16), TRUNC (17).
void XQTSDU(const int32& subclass, real64* W);
// Class 2: "&**" (1), "&*" (2), "/" (3), "+" (4), "-" (5), "<" (6), "<=" (7), ">" (8),
// ">=" (9), "=" (10), "<>" (11), AND (12), OR (13), XOR (14). The dispatch also sends a
// matrix product with a 1 by 1 operand here with subclass 2.
void XQTSDB(const int32& subclass, real64* W);
// Class 3: CHICDF (1), MOD (2), TCDF (3). Class 4: FCDF (1).
void XQT2UN(const int32& subclass, real64* W, int32* IW);
void XQT3UN(const int32& subclass, real64* W, int32* IW);

// ---- Construction -------------------------------------------------------------------------
void XQTRNG(real64* W);              // class 7: a:b, a:b:c (operand count from INOP2)
void XQTBLK(real64* W);              // class 16: BLOCK (operand count from INOP2)
void XQTDSG(real64* W, int32* IW);   // class 18: DESIGN
void XQTIDN(real64* W, int32* IW);   // class 26: IDENT (1 or 2 operands, from INOP2)
void XQTMAG(real64* W, int32* IW);   // class 27: MAGIC
void XQTMAK(real64* W);              // class 28: MAKE
void XQTRSH(real64* W);              // class 33: RESHAPE
void XQTUNF(real64* W, int32* IW);   // class 49: UNIFORM
void XQTKRN(real64* W, int32* IW);   // class 58: KRONEKER
void XQTMDG(real64* W, int32* IW);   // class 59: MDIAG

// ---- Shapes, reductions, rearrangements ---------------------------------------------------
void XQTTRN(real64* W, int32* IW);   // class 8: T, TRANSPOS
void XQTALL(real64* W);              // class 14: ALL
void XQTANY(real64* W);              // class 15: ANY
// Class 17 column, 29 whole-matrix, 34 row reductions: max (1), min (2), sum of squares (3),
// sum (4).
void MXQTCX(const int32& subclass, real64* W, int32* IW);
void XQTMX(const int32& subclass, real64* W, int32* IW);
void XQTRX(const int32& subclass, real64* W, int32* IW);
void XQTDIA(real64* W);              // class 20: DIAG
void XQTNCL(real64* W);              // class 30: NCOL
void XQTNRW(real64* W);              // class 31: NROW
void XQTSTD(real64* W);              // class 35: CALL SETDIAG
void XQTSCP(real64* W, int32* IW);   // class 37: SSCP
void XQTGRD(real64* W, int32* IW);   // class 48: GRADE
void XQTRKO(real64* W, int32* IW);   // class 52: RNKORDER
void XQTTRC(real64* W, int32* IW);   // class 60: TRACE

// ---- Product, power, linear algebra -------------------------------------------------------
void XQTPOW(real64* W, int32* IW);   // class 9: matrix power "**"
void XQTMUL(real64* W, int32* IW);   // class 10: matrix product "*" (neither operand 1 by 1)
void XQTDET(real64* W, int32* IW);   // class 19: DET
void XQTINV(real64* W, int32* IW);   // class 47: INV
void XQTSLV(real64* W, int32* IW);   // class 36: SOLVE
void XQTGIN(real64* W, int32* IW);   // class 24: GINV
void XQTGSC(real64* W, int32* IW);   // class 25: GSCH

// ---- Spectral functions and the sweep -----------------------------------------------------
void XQTEIG(real64* W, int32* IW);   // class 21: CALL EIGEN(A, VEC, VAL)
void XQTEVL(real64* W, int32* IW);   // class 22: EVAL
void XQTRNK(real64* W, int32* IW);   // class 32: RANK
void XQTSVL(real64* W, int32* IW);   // class 38: SVAL
void XQTSVD(real64* W, int32* IW);   // class 39: CALL SVD(A, U, Q, V)
void XQTSWP(real64* W, int32* IW);   // class 61: SWEEP

// ---- File statements (executors; the option block and its resets are the core's) ----------
void XQTRED(real64* W, int32* IW);   // class 44: READ
void XQTWRT(real64* W, int32* IW);   // class 45: WRITE
void XQTEOF(real64* W, int32* IW);   // class 53: EOF
void XQTGET(real64* W);              // class 55: GET
void XQTSAV(real64* W, int32* IW);   // class 57: SAVE
void XQTMGT(real64* W, int32* IW);   // class 63: MGET
void XQTMSV(real64* W, int32* IW);   // class 65: MSAVE

// Row types of matrix-format files, 1 COV, 2 CORR, 3 MEAN, 4 STDDEV, 5 N, 6 COUNT.
// direction 2: word (8 characters) -> number (0 when unknown; found set when positive);
// direction 1: number -> word (found set; a number outside 1 to 6 does nothing). kind is 1 for
// MGET and 2 for MSAVE; any other kind does nothing and leaves found false.
void ROWTYP(const int32& direction, const int32& kind, int32& number, char* word, flag& found);

// ---- Kernels shared with the core and the tests -------------------------------------------
// Z (m by l) := X (m by k) Y (k by l), all row by row; every sum accumulated in extended
// precision and rounded once. Nothing is done unless m, k and l are all positive.
void MATMLT(const real64* X, const real64* Y, real64* Z, const int32& m, const int32& k,
            const int32& l);
// B := A to the power k (k >= 0) by repeated squaring; C is work; A is not changed.
void MATPWR(const real64* A, real64* B, const int32& k, const int32& n, real64* C);
