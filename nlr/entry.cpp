// The NLR and CNLR entries and NLR's split-group loop. Every block obtained is given back on
// every path; a failed step skips the later ones.
#include <algorithm>
#include <cstring>
#include "nlr/nlrctl.h"

namespace {

void NLRBEG() {}

// Blocks of a group loop, given back together.
struct Block {
  // A loc of 0 means nothing is held; unit and elsize are those FREMEM must be given again.
  int32 loc = 0, got = 0, unit = 8, elsize = 8;
};
// Clearing the block lets the common cleanup run whether or not the block was obtained or has been
// handed on.
void release(void* W, Block& b) {
  if (b.loc != 0) FREMEM(b.loc, b.unit, b.elsize, b.got, W);
  b = Block();
}

// The split-group loop of NLR. One group is fitted ahead, and the loop then prints it, keeps its
// record if needed and fits the next, so reaching the end of the data ends the loop without an
// empty group being reported.
void NLRDRV(void* W, int32 n, int32& head) {
  NlrCtl& c = NLRCTL;
  const int32 caslen = CMNOBV.CASLEN;
  const int32 nrec = c.OUTHDL != 0 ? n + CMNGLB.NSPLIT + 2 : n;
  const bool keep = c.NNEWVR != 0 || c.OUTHDL != 0;   // the groups' records are kept
  Block b, rec, matrix, save;
  GETMEM(b.loc, 8, n, 8, b.got, W);
  GETMEM(rec.loc, 8, nrec, 8, rec.got, W);
  GETMEM(matrix.loc, 8, n * n, 8, matrix.got, W);
  GETMEM(save.loc, 8, caslen, 8, save.got, W);
  // One test covers the four requests. A partial grant is also an error, and whatever was granted
  // is released at the end.
  if (b.got < n || rec.got < nrec || matrix.got < n * n || save.got < caslen) ERROR(16606, 2, 3);
  head = 0;
  int32 tail = 0;
  if (!CMNGLB.ERRFLG) {
    OBPINI(W);
    if (!CMNGLB.ERRFLG) {
      real64* bv = nlr::r8(W, b.loc);
      real64* A = nlr::r8(W, matrix.loc);
      real64* sv = nlr::r8(W, save.loc);
      bv[0] = CMNGLB.SYSMVL;   // no starting values yet
      real64 norm = 0;
      NLRGRP(W, n, caslen, sv, norm, bv, nlr::r8(W, rec.loc), A);
      while (!CMNGLB.EODATA && !CMNGLB.ERRFLG) {
        real64* rv = nlr::r8(W, rec.loc);
        NLRSUM(W, n, norm, rv, A);
        if (keep) {
          if (nrec > n) {
            // norm is the root of the residual sum of squares, so its square puts the sum itself
            // in the record: a norm of 3 stores 9.
            rv[n] = norm * norm;
            rv[n + 1] = c.NCASST;
            OBMOVE(CMNGLB.SPLVAL, rv + n + 2, CMNGLB.NSPLIT);
          }
          if (!NLRLNK(W, head, tail, rec.loc)) {
            ERROR(16606, 2, 3);
            break;
          }
          // The record belongs to the list after NLRLNK. Without this reset, the release below
          // would free a record that NLROUT and NLRSAV still have to read.
          rec = Block();
          GETMEM(rec.loc, 8, nrec, 8, rec.got, W);
          if (rec.got < nrec) {
            ERROR(16606, 2, 3);
            break;
          }
        }
        if (!CMNGLB.ERRFLG) NLRGRP(W, n, caslen, sv, norm, bv, nlr::r8(W, rec.loc), A);
      }
    }
  }
  release(W, save);
  release(W, matrix);
  release(W, rec);
  release(W, b);
  if (!CMNGLB.ERRFLG) OBPEND(W);
  WCLOS2();
}

}  // namespace

// Control runs as in CNLR, with one record per group instead of one per sample: hence the 1 passed
// to NLROUT and NLRSAV, and the 0 for the loss function.
extern "C" KORA_EXPORT void NLR(void* W) {
  NlrCtl& c = NLRCTL;
  c = NlrCtl();
  NLRBEG();
  c.CASLOC = 0;
  int32 n = 1;
  NLRPRS(W, n);
  CMNGLB.SAVCNT = c.NNEWVR;
  OBINIT(W);
  int32 head = 0;
  if (!CMNGLB.NOEXEC && !CMNGLB.ERRFLG) {
    int32 got = 0, handle = 0;
    GETMEM(c.DERLOC, 8, n, 4, got, W);
    if (got < n) ERROR(16601, 2, 3);
    else NLRSET(W, n, handle, nlr::i4of8(W, c.DERLOC));
    CMNGLB.MORPAS = c.NNEWVR > 0 ? 1 : 0;
    if (!CMNGLB.ERRFLG) NLRDRV(W, n, head);
    if (!CMNGLB.ERRFLG && c.OUTHDL != 0) NLROUT(W, n, head, c.OUTHDL, 0, 1);
    if (!CMNGLB.ERRFLG && c.NNEWVR != 0) {
      Block bh;
      GETMEM(bh.loc, 8, n, 8, bh.got, W);
      if (bh.got < n) {
        ERROR(16601, 2, 3);
      } else {
        DICRDC(W, handle);
        if (!CMNGLB.ERRFLG)
          NLRSAV(W, n, head, n, 1, nlr::r8(W, bh.loc), nlr::i4of8(W, c.DERLOC));
      }
      release(W, bh);
    }
    if (c.DERLOC != 0) FREMEM(c.DERLOC, 8, 4, got, W);
    c.DERLOC = 0;
  }
  // Runs on the error paths too, with the same record length that NLRDRV used; head is 0 if
  // nothing was kept.
  NLRFRE(W, c.OUTHDL != 0 ? n + CMNGLB.NSPLIT + 2 : n, head);
  STVEND(W);
  if (c.CASLOC != 0) FREMEM(c.CASLOC, 4, 4, c.NMDVAR + 2, W);
  c.CASLOC = 0;
}
