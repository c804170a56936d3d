// Paging scratch file: 100 blocks of 1024 bytes read and written through one block buffer, its
// free space a chain of even-sized word blocks kept in the file itself (first fit, merging).
// Word addresses and location addresses count from 0; location L covers words 2L and 2L + 1.
#include <algorithm>
#include <cstring>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

// One block is 256 four-byte words or 128 eight-byte locations, so word and location addressing
// reach the same bytes.
constexpr int32 BLOCK_BYTES = 1024, BLOCK_WORDS = 256, BLOCK_LOCS = 128;
constexpr int32 CAP_LOCS = SSBLOCKS * BLOCK_LOCS;     // 12,800
constexpr int32 CAP_WORDS = SSBLOCKS * BLOCK_WORDS;   // 25,600

bool failed() { return CMNGLB.ERRFLG != 0; }

// --- Blocks of the file: the host's direct-access scratch file, one 1024-byte block each.
bool block_read(int32 block, void* buffer) {
  int32 err = 0;
  FDREAD(MXCMN.SSUNIT, static_cast<real64*>(buffer), BLOCK_LOCS, 8, block, err);
  return err == 0;
}

void block_write(int32 block, const void* buffer) {
  FDUPDT(MXCMN.SSUNIT, static_cast<const real64*>(buffer), BLOCK_LOCS, 8, block);
}

// `which` is a 1-based int32 index into W, and the pointer is worked out anew at each use. Index 0
// stands for no buffer, so callers test SSBUF first.
unsigned char* buffer(void* W, int32 which) {
  return reinterpret_cast<unsigned char*>(static_cast<int32*>(W) + (which - 1));
}

// Makes `block` the buffered one, writing a changed buffer back first; false after 12543.
bool fetch(int32 block, void* W) {
  // Block numbers start at 1, so SSBLKN 0 means nothing is buffered and never matches a request.
  if (MXCMN.SSBLKN == block) return true;
  if (MXCMN.SSBLKN > 0 && MXCMN.SSDIRT) block_write(MXCMN.SSBLKN, buffer(W, MXCMN.SSBUF));
  MXCMN.SSDIRT = 0;
  // Cleared before the read: if the read fails, the half-filled buffer belongs to no block and the
  // next request reads again.
  MXCMN.SSBLKN = 0;
  if (!block_read(block, buffer(W, MXCMN.SSBUF))) {
    ERROR(12543, 1, 5);
    return false;
  }
  MXCMN.SSBLKN = block;
  return true;
}

// 1-based word w.
void word_read(int32 w, int32& value, void* W) {
  // A bad address or missing buffer returns without an error and leaves `value` untouched, unlike
  // locations(), which raises 12544.
  if (w < 1 || w > MXCMN.SSCAPW || MXCMN.SSBUF <= 0) return;
  // Word 257 gives block 256 / 256 + 1 = 2 and byte offset 4 * (257 - 1 - 256) = 0.
  const int32 block = (w - 1) / BLOCK_WORDS + 1;
  if (!fetch(block, W)) return;
  // SSFRST and SSLAST count words here but locations in locations(), so their unit depends on the
  // last access.
  MXCMN.SSFRST = BLOCK_WORDS * (block - 1) + 1;
  MXCMN.SSLAST = BLOCK_WORDS * block;
  std::memcpy(&value, buffer(W, MXCMN.SSBUF) + 4 * (w - 1 - BLOCK_WORDS * (block - 1)), 4);
}

void word_write(int32 w, int32 value, void* W) {
  if (w < 1 || w > MXCMN.SSCAPW || MXCMN.SSBUF <= 0) return;
  const int32 block = (w - 1) / BLOCK_WORDS + 1;
  if (!fetch(block, W)) return;
  MXCMN.SSFRST = BLOCK_WORDS * (block - 1) + 1;
  MXCMN.SSLAST = BLOCK_WORDS * block;
  std::memcpy(buffer(W, MXCMN.SSBUF) + 4 * (w - 1 - BLOCK_WORDS * (block - 1)), &value, 4);
  // The change stays in the buffer until fetch() needs another block or SSFLSH runs.
  MXCMN.SSDIRT = 1;
}

// n locations from 1-based location L; write copies into the file, else out of it.
void locations(int32 L, unsigned char* data, int32 n, bool write, void* W) {
  if (n <= 0) return;
  // The whole range is checked before the first copy, so a refused request moves nothing; the
  // 64-bit sum keeps a large n from wrapping past the test.
  if (L < 1 || int64_t{L} + n - 1 > MXCMN.SSCAPL || MXCMN.SSBUF <= 0) {
    ERROR(12544, 1, 5);
    return;
  }
  while (n > 0) {
    const int32 block = (L - 1) / BLOCK_LOCS + 1;
    if (!fetch(block, W)) return;
    MXCMN.SSFRST = BLOCK_LOCS * (block - 1) + 1;
    MXCMN.SSLAST = BLOCK_LOCS * block;
    const int32 first = L - 1 - BLOCK_LOCS * (block - 1);
    // Each pass stops at the block's end. With L = 120 and n = 20, first is 119 and k is 9; the
    // next pass has L = 129 in block 2 and copies the other 11.
    const int32 k = std::min(n, BLOCK_LOCS - first);
    unsigned char* at = buffer(W, MXCMN.SSBUF) + 8 * first;
    if (write) {
      std::memcpy(at, data, size_t(k) * 8);
      MXCMN.SSDIRT = 1;
    } else {
      std::memcpy(data, at, size_t(k) * 8);
    }
    data += size_t(k) * 8;
    L += k;
    n -= k;
  }
}

// Starting from 0 means a failed read of a link looks like the end of the chain.
int32 rdwd(int32 a, void* W) {
  int32 v = 0;
  SSRDWD(a, v, W);
  return v;
}

void one_line_shortage(int32 n, int32 available, void* W) {
  char line[133];
  LBCLR(line);
  LBSTR(line, "Number of locations requested = ");
  LBINT(line, n, 0);
  LBSTR(line, "; Number of locations available = ");
  LBINT(line, available, 0);
  DSPLCK(2, 1);
  LBPRT(2, 1, line);
  ERRLIN(177, 3, W);
}

}  // namespace

// Word 0 holds the total of free words and word 1 the address of the first free block, 0 for none.
// Every free block begins with its size and the address of the next. At the start one block at
// word 2 covers the remaining 25,598 words.
void SSINIT(void* W) {
  SSBUFS(W);
  if (failed()) return;
  SSBEG(W);
  SSWRWD(0, CAP_WORDS - 2, W);
  SSWRWD(1, 2, W);
  SSWRWD(2, CAP_WORDS - 2, W);
  SSWRWD(3, 0, W);
  SSEND(W);
}

// SSBUF is the paging buffer and SSBUF2 the transfer area of SSMOVE. Either both are obtained or
// both end as 0, and a partial grant is given back.
void SSBUFS(void* W) {
  SSOPEN(W);
  if (failed()) return;
  int32 got = 0;
  GETMEM(MXCMN.SSBUF, 4, BLOCK_LOCS, 8, got, W);
  if (got < BLOCK_LOCS) {
    if (got > 0) FREMEM(MXCMN.SSBUF, 4, 8, got, W);
    MXCMN.SSBUF = 0;
    TBSHRT();
    return;
  }
  GETMEM(MXCMN.SSBUF2, 4, BLOCK_LOCS, 8, got, W);
  if (got < BLOCK_LOCS) {
    if (got > 0) FREMEM(MXCMN.SSBUF2, 4, 8, got, W);
    MXCMN.SSBUF2 = 0;
    FREMEM(MXCMN.SSBUF, 4, 8, BLOCK_LOCS, W);
    MXCMN.SSBUF = 0;
    TBSHRT();
  }
}

// The file is laid out afresh on the host's scratch handle: written block by block as a
// preformatted file, then opened again for direct access.
void SSOPEN(void* W) {
  const int32 handle = CMNSYS.SCRHDL;
  char name[8];
  FINFO2(handle, name);
  if (CMNIO.FKIND > 0) {
    // Left open by an earlier run that ended without its file work (a check-only run).
    FICLOS(handle);
    FINFO2(handle, name);
  }
  if (CMNIO.FKIND < 0) {
    ERROR(12542, 1, -4);
    return;
  }
  std::memset(&CMNIO.FKIND, 0, 86 * sizeof(int32));
  CMNIO.IORECL = BLOCK_BYTES;
  CMNIO.FKIND = 4;
  int32 error = 0;
  FOPEN2(handle, 2, error);
  if (error == 0) {
    const real64 blank[BLOCK_LOCS] = {};
    for (int32 k = 0; k < SSBLOCKS && error == 0; ++k) FDLOAD(handle, blank, BLOCK_LOCS, 8, error);
    if (error == 0) {
      FINFO2(handle, name);
      CMNIO.FKIND = 5;
      FOPEN2(handle, 2, error);
    }
  }
  if (error != 0) {
    FIOER1(handle, error, -4);
    return;
  }
  // Set only after both opens have succeeded, so a failed open does not change the paging state.
  MXCMN.SSUNIT = handle;
  MXCMN.SSCAPL = CAP_LOCS;
  MXCMN.SSCAPW = CAP_WORDS;
  MXCMN.SSBLKN = 0;
  MXCMN.SSFRST = 0;
  MXCMN.SSLAST = 0;
  MXCMN.SSDIRT = 0;
}

// Besides writing a changed block back, this forgets the buffered block, so the next access reads
// from the file.
void SSFLSH(void* W) {
  if (MXCMN.SSBLKN > 0 && MXCMN.SSDIRT && MXCMN.SSBUF > 0)
    block_write(MXCMN.SSBLKN, buffer(W, MXCMN.SSBUF));
  MXCMN.SSDIRT = 0;
  MXCMN.SSBLKN = 0;
  MXCMN.SSFRST = 0;
  MXCMN.SSLAST = 0;
}

// Chain work is bracketed by SSBEG and SSEND: it starts from what the file holds and leaves no
// change waiting in the buffer.
void SSBEG(void* W) { SSFLSH(W); }
void SSEND(void* W) { SSFLSH(W); }

void SSRDWD(const int32& a, int32& value, void* W) { word_read(a + 1, value, W); }
void SSWRWD(const int32& a, const int32& value, void* W) { word_write(a + 1, value, W); }

void SSRDLC(const int32& a, real64* to, const int32& n, void* W) {
  locations(a + 1, reinterpret_cast<unsigned char*>(to), n, false, W);
}
void SSWRLC(const int32& a, const real64* from, const int32& n, void* W) {
  locations(a + 1, reinterpret_cast<unsigned char*>(const_cast<real64*>(from)), n, true, W);
}
void SSRDRC(const int32& a, const int32& loc, const int32& n, void* W) {
  SSRDLC(a, WLOC(W, loc), n, W);
}
void SSWRRC(const int32& a, const int32& loc, const int32& n, void* W) {
  SSWRLC(a, WLOC(W, loc), n, W);
}

// First fit over the free chain, with compaction when no single block is large enough. `a` stays 0
// on every failure.
void GETVSP(int32& a, const int32& n, void* W) {
  a = 0;
  if (n <= 0) {
    a = 1;   // nothing behind it: a valid address that no free touches
    return;
  }
  SSBEG(W);
  int32 need = 2 * n;
  const int32 free = rdwd(0, W);
  // `free` is a total over all blocks, so passing this test does not promise one block of that
  // size.
  if (int64_t{2} * n > CAP_WORDS || free < need) {
    SSEND(W);
    // Words are turned into locations rounding up: 10 free words give 47 / 8 = 5.
    one_line_shortage(n, static_cast<int32>((int64_t{4} * free + 7) / 8), W);
    return;
  }
  // With prev 0, prev + 1 is word 1, the chain head, so unlinking the first block needs no special
  // case.
  int32 prev = 0, prevsize = 0, cur = rdwd(1, W), size = 0, next = 0;
  while (cur != 0) {
    size = rdwd(cur, W);
    next = rdwd(cur + 1, W);
    if (size >= need) break;
    // Free blocks must rise in address, hold at least the two link words and never touch, since
    // DELVSP merges neighbours. The rising order also keeps a damaged chain from looping.
    if ((next != 0 && cur >= next) || size < 2 || (prev != 0 && prev + prevsize >= cur)) {
      interr("GETVSP: FREE SPACE CHAIN DAMAGE");
      SSEND(W);
      return;
    }
    prev = cur;
    prevsize = size;
    cur = next;
  }
  if (cur == 0) {
    SSEND(W);
    cur = SSCMPC(W);
    SSBEG(W);
    // SSCMPC leaves a single free block, so it has neither a predecessor nor a successor.
    prev = 0;
    next = 0;
    size = rdwd(cur, W);
    if (size < need) {
      interr("GETVSP: FREE SPACE CHAIN DAMAGE");
      SSEND(W);
      return;
    }
  }
  if (size <= need) {
    need = size;
    SSWRWD(prev + 1, next, W);
  } else {
    // Sizes are even, so the rest has room for its size and link. For n = 3 in the first block,
    // words 2 to 7 are taken, a block of 25,592 starts at word 8, and the result is location 15 /
    // 8 = 1.
    SSWRWD(prev + 1, cur + need, W);
    SSWRWD(cur + need, size - need, W);
    SSWRWD(cur + need + 1, next, W);
  }
  SSWRWD(0, free - need, W);
  a = (4 * cur + 7) / 8;
  SSEND(W);
}

// Every check is made before the chain is touched, so a refused free leaves it as it was.
void DELVSP(const int32& a, const int32& n, void* W) {
  // Addresses below 1 cover a failed GETVSP, and n below 1 covers the address 1 it gives for an
  // empty request.
  if (a < 1 || n < 1) return;
  const int32 start = 2 * a, size = 2 * n;
  if (int64_t{start} + size > CAP_WORDS) {
    interr("DELVSP: ATTEMPT TO FREE UNALLOCATED SPACE");
    return;
  }
  SSBEG(W);
  int32 prev = 0, prevsize = 0, cur = rdwd(1, W), cursize = 0, curnext = 0;
  while (cur != 0) {
    cursize = rdwd(cur, W);
    curnext = rdwd(cur + 1, W);
    // prev and cur are now the free neighbours on either side of the space being returned.
    if (cur >= start) break;
    if ((curnext != 0 && cur >= curnext) || cursize < 2 ||
        (prev != 0 && prev + prevsize >= cur)) {
      interr("DELVSP: FREE SPACE CHAIN DAMAGE");
      SSEND(W);
      return;
    }
    prev = cur;
    prevsize = cursize;
    cur = curnext;
  }
  // Overlap with either neighbour means that part of the space is already free.
  if ((prev != 0 && prev + prevsize > start) || (cur != 0 && start + size > cur)) {
    interr("DELVSP: ATTEMPT TO FREE UNALLOCATED SPACE");
    SSEND(W);
    return;
  }
  SSWRWD(0, rdwd(0, W) + size, W);
  SSWRWD(start, size, W);
  SSWRWD(start + 1, cur, W);
  SSWRWD(prev + 1, start, W);
  int32 base = start, basesize = size;
  // The block is linked on its own first, then merged. With prev 2 of size 6, start 8 of size 4
  // and cur 12 of size 10, base becomes 2 with size 10; that reaches 12, so the second merge makes
  // 20.
  if (prev != 0 && prev + prevsize == start) {
    basesize = prevsize + size;
    SSWRWD(prev, basesize, W);
    SSWRWD(prev + 1, cur, W);
    base = prev;
  }
  if (cur != 0 && base + basesize == cur) {
    SSWRWD(base, basesize + cursize, W);
    SSWRWD(base + 1, curnext, W);
  }
  SSEND(W);
}

// Slides the arrays down over the gaps and returns the word address of the one free block left.
// The chain must give arrays in rising file address, or a move could overwrite one not yet
// visited. Arrays at 1 (length 3) and 10 (length 4) end at 1 and 4, with free space from word 16.
int32 SSCMPC(void* W) {
  int32 next = 1, steps = 0;
  for (int32 r = ARNEXT(W, 3); r != 0 && ++steps <= MXCMN.ATCAP; r = ARNEXT(W, r)) {
    if (ARLOC(W, r) > next) {
      SSMOVE(next, ARLOC(W, r), ARLEN(W, r), W);
      ARLOC(W, r) = next;
    }
    // The maximum keeps an empty array at address 1 from pulling `next` back over arrays already
    // placed.
    next = std::max(next, ARLOC(W, r) + ARLEN(W, r));
  }
  SSBEG(W);
  const int32 w = 2 * next;
  SSWRWD(1, w, W);
  SSWRWD(0, CAP_WORDS - w, W);
  SSWRWD(w, CAP_WORDS - w, W);
  SSWRWD(w + 1, 0, W);
  SSEND(W);
  return w;
}

// Pieces go through SSBUF2 because SSBUF is busy paging. Copying upward from the lowest piece
// allows overlap only when `to` is below `from`: each write then lands under the part still to be
// read.
void SSMOVE(const int32& to, const int32& from, const int32& n, void* W) {
  real64* move = reinterpret_cast<real64*>(buffer(W, MXCMN.SSBUF2));
  int32 src = from, dst = to, left = n;
  while (left > 0 && !failed()) {
    const int32 k = std::min(left, BLOCK_LOCS);
    SSRDLC(src, move, k, W);
    SSWRLC(dst, move, k, W);
    src += k;
    dst += k;
    left -= k;
  }
}

