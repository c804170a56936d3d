// The PROBIT entry and its run driver: set-up, parse, the counting pass, the memory plan and
// the model arrays, then one read and one analysis per subfile; every stop ends in the
// clean-up, which gives back each block that is held. Also the page services.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "probit/probit.h"
#include "support/version.h"

PbtBlk PBTBLK;

namespace {

bool stopped() { return CMNGLB.ERRFLG || PBTBLK.PBERR; }

// Counts of the blocks held, kept so that the clean-up gives each back with its own count.
struct Held {
  int32 cvx = 0, cvn = 0, cnt = 0, lab = 0, rsp = 0, cov = 0, des = 0, par = 0;
};
Held held;
bool passOpen = false;   // a pass over the cases is open and must be ended

int64_t packedSize() {
  const int64_t m = PBTBLK.PBNLEV + PBTBLK.PBNXTR;
  return m * (m + 1) / 2;
}

// Obtains a block of 8-byte values; false (and 13502 once by the caller) when it cannot be had.
bool obtain8(int32& loc, int64_t count, int32& kept, void* W) {
  const int64_t n = std::max<int64_t>(count, 1);
  if (n > INT32_MAX / 8 || QNOMEM(loc, 8, static_cast<int32>(n), 8, W)) {
    loc = 0;
    return false;
  }
  kept = static_cast<int32>(n);
  return true;
}

// The memory plan: the blocks of PBALOC and of one fit, reported and probed.
void plan(void* W) {
  const int64_t L = PBTBLK.PBNLEV, C = PBTBLK.PBNCOV, X = PBTBLK.PBNXTR, N = PBTBLK.PBNMAX;
  const int64_t q = L + C + 1, m = L + X;
  auto bytes = [](int64_t count, int32 size) -> int64_t {
    return count > INT32_MAX ? count * size : MEMALU(static_cast<int32>(count), size);
  };
  const int64_t keep = bytes(C, 4) + bytes(3 * L, 4) + bytes(2 * C, 4);
  const int64_t need = bytes(2 * L, 8) + bytes(3 * N, 8) + bytes(m * (m + 1) / 2, 8) +
                       bytes(N * (L + C), 8) + bytes(L + C + 1, 8) + bytes(4 * q, 8) +
                       bytes(N, 8) + bytes(4 * q, 4) + bytes(q * q, 8) + bytes(20 * q, 8) +
                       bytes(q, 8) + bytes((q - 1) / 32 + 2, 4);
  SHOMEM(W);
  const int64_t total = keep + need;
  MEMPSB(PBTBLK.PBLINE, "PROBIT", 6, static_cast<int32>(std::min<int64_t>(total, INT32_MAX)));
  const int64_t words = (need + 3) / 4;
  int32 probe = 0;
  if (words > INT32_MAX || QNOMEM(probe, 4, static_cast<int32>(words), 4, W)) {
    PBTBLK.PBERR = 1;
    ERROR(13502, 1, 3);
    return;
  }
  FREMEM(probe, 4, 4, static_cast<int32>(words), W);
}

}  // namespace

void PBINIT(void* W) {
  PbtBlk& b = PBTBLK;
  std::memset(&b, 0, sizeof b);
  std::memset(b.PBLINE, ' ', sizeof b.PBLINE);
  std::memset(b.PBFNAM, ' ', sizeof b.PBFNAM);
  b.PBLBAS = 10.0;
  b.PBSYSM = CMNGLB.SYSMVL;
  b.PBHETP = 0.15;
  b.PBMINP = 1.0;
  b.PBOPTT = -11111.0;
  b.PBSTPL = 0.1;
  b.PBENCT = 1e-8;
  b.PBPWID = CMNGLB.PAGWID;
  b.PBITER = -11111;
  b.PBNLEV = 1;
  b.PBPROB = 1;
  b.PBPFRQ = 1;
  b.PBPCI = 1;
  b.PBPRMP = 1;
  held = Held{};
  passOpen = false;
  CMNGLB.CASEIX = 0;
  int32 status = 0;
  SSTACK(W, b.PBTPOS, 1, status);
  char name1[8], name2[8];
  std::memset(name1, ' ', 8);
  std::memset(name2, ' ', 8);
  STATOP(CText(name1, 8), 0, CText(name2, 8), 0, W);
  if (status == 1) {
    ERROR(13502, 2, 3);
    b.PBERR = 1;
  }
  b.PBINCL = reinterpret_cast<const uint8_t*>(&CMNGLB)[372];
}

void PBPREP(void* W, int32* counts, int32* maxima) {
  PbtBlk& b = PBTBLK;
  b.PBERR = 0;
  b.PBNMAX = 0;
  IZERO(counts, b.PBNLEV);
  IZERO(maxima, b.PBNLEV);
  for (;;) {
    OBSERV(W);
    if (CMNGLB.ERRFLG) return;
    if (CMNGLB.EODATA) {
      int64_t total = 0;
      for (int32 j = 0; j < b.PBNLEV; ++j) total += maxima[j];
      b.PBNMAX = static_cast<int32>(std::min<int64_t>(total, INT32_MAX));
      if (b.PBNMAX < 2) {
        b.PBERR = 1;
        ERROR(13503, 1, 3);
      }
      return;
    }
    if (CMNGLB.EOGRP) {
      for (int32 j = 0; j < b.PBNLEV; ++j) maxima[j] = std::max(maxima[j], counts[j]);
      IZERO(counts, b.PBNLEV);
      continue;
    }
    ATNJMP(W);
    if (CMNGLB.ERRFLG) return;
    int32 j = 1;
    if (b.PBVFAC != 0) {
      const real64 x = *pbreal(W, CMNGLB.CASEIX + b.PBVFAC - 1);
      if (QAMISS(x, b.PBVFAC, b.PBINCL, W)) continue;
      const real64 level = std::trunc(x) - b.PBFMIN + 1;
      if (!(level >= 1 && level <= b.PBNLEV)) continue;
      j = static_cast<int32>(level);
    }
    counts[j - 1] += 1;
  }
}

void PBALOC(void* W) {
  PbtBlk& b = PBTBLK;
  const int64_t L = b.PBNLEV, C = b.PBNCOV, N = b.PBNMAX;
  bool ok = obtain8(b.PBLLAB, 2 * L, held.lab, W) && obtain8(b.PBLRSP, 3 * N, held.rsp, W);
  if (ok) {
    b.PBLSUB = b.PBLRSP + b.PBNMAX;
    b.PBLAUX = b.PBLSUB + b.PBNMAX;
  }
  ok = ok && obtain8(b.PBLCOV, packedSize(), held.cov, W) &&
       obtain8(b.PBLDES, N * (L + C), held.des, W);
  if (ok) b.PBLDCV = b.PBLDES + b.PBNLEV * b.PBNMAX;
  ok = ok && obtain8(b.PBLPAR, L + C + 1, held.par, W);
  if (!ok) {
    ERROR(13502, 1, 3);
    b.PBERR = 1;
    return;
  }
  std::memset(pbreal(W, b.PBLLAB), ' ', static_cast<size_t>(16 * L));
  if (L > 1) PBLABL(pbreal(W, b.PBLLAB), b.PBNLEV, W);
}

void PBLABL(void* labels, const int32& nlev, void* W) {
  DICGET(PBTBLK.PBVFAC, W);
  const real64 first = PBTBLK.PBFMIN;
  VLBINT(nlev, first, labels, 16, W);
  char* text = static_cast<char*>(labels);
  for (int32 j = 0; j < nlev; ++j) {
    char* label = text + 16 * j;
    if (!QBLNKC(label, 16)) continue;
    int32 status = 0;
    ENCDIN(PBTBLK.PBFMIN + j, label, 1, 8, status);
  }
}

void PBCLUP(void* W) {
  PbtBlk& b = PBTBLK;
  // A pass left open by a failed step is ended too, so the host is never left mid-pass.
  if (passOpen) OBPEND(W);
  passOpen = false;
  SSDELS(W, b.PBTPOS);
  auto give4 = [&](int32& loc, int32& count) {
    if (loc != 0) FREMEM(loc, 4, 4, count, W);
    loc = 0;
    count = 0;
  };
  auto give8 = [&](int32& loc, int32& count) {
    if (loc != 0) FREMEM(loc, 8, 8, count, W);
    loc = 0;
    count = 0;
  };
  give4(b.PBLCVX, held.cvx);
  give4(b.PBLCVN, held.cvn);
  give4(b.PBLCNT, held.cnt);
  give8(b.PBLLAB, held.lab);
  give8(b.PBLRSP, held.rsp);
  give8(b.PBLCOV, held.cov);
  give8(b.PBLDES, held.des);
  give8(b.PBLPAR, held.par);
}

// The covariate blocks are obtained by the parser; it records their counts here.
void pbheldcovariates(int32 count) {
  held.cvx = count;
  held.cvn = 2 * count;
}

extern "C" KORA_EXPORT void PBTCTL(void* W) {
  PbtBlk& b = PBTBLK;
  PBINIT(W);
  if (!b.PBERR) PBPARS(W);
  // A check-only run makes the counting pass too: what the command needs depends on the cases
  // per level, and it reports that before it stops.
  bool ok = !b.PBERR && !CMNGLB.ERRFLG;
  bool charts = false;
  if (ok) {
    OBINIT(W);
    CMNGLB.MORPAS = 1;
    ok = !CMNGLB.ERRFLG;
  }
  if (ok) {
    OBPINI(W);
    ok = !CMNGLB.ERRFLG;
    passOpen = ok;
  }
  if (ok) {
    const int64_t words = 3 * int64_t{b.PBNLEV};
    if (words > INT32_MAX || QNOMEM(b.PBLCNT, 4, static_cast<int32>(words), 4, W)) {
      b.PBLCNT = 0;
      b.PBERR = 1;
      ERROR(13502, 1, 3);
      ok = false;
    } else {
      held.cnt = static_cast<int32>(words);
      b.PBLMAX = b.PBLCNT + b.PBNLEV;
      b.PBLROW = b.PBLMAX + b.PBNLEV;
      PBPREP(W, pbint(W, b.PBLCNT), pbint(W, b.PBLMAX));
      ok = !stopped();
    }
  }
  if (ok) {
    OBPEND(W);
    passOpen = false;
    b.PBNXTR = b.PBNCOV + (b.PBNRES ? 1 : 0);
    plan(W);
    ok = !stopped() && !CMNGLB.NOEXEC;
  }
  if (ok) {
    PBALOC(W);
    ok = !b.PBERR;
  }
  if (ok) {
    CMNGLB.MORPAS = 0;
    OBPINI(W);
    ok = !CMNGLB.ERRFLG;
    passOpen = ok;
  }
  if (ok) {
    int32 status = 0;
    XYBEG(W, 1, status);
    charts = true;
  }
  while (ok && !CMNGLB.EODATA) {
    flag skip = 0;
    PBREAD(W, skip);
    if (!CMNGLB.EODATA && !b.PBERR && !skip && !CMNGLB.ERRFLG) PBANAL(W);
    ok = !stopped();
  }
  if (charts) XYENDF(W);
  PBCLUP(W);
}

// Page services.

void PBBANR() {
  PbtBlk& b = PBTBLK;
  const int32 k = std::max(0, (b.PBPWID - 32) / 4);
  pbstart();
  for (int32 i = 0; i < k; ++i) pbtext("* ");
  pbtext(" P R O B I T    A N A L Y S I S ");
  for (int32 i = 0; i < k; ++i) pbtext(" *");
  pbprint();
  LINECT(1);
}

void PBPAGE(const int32& n) {
  LINECT(n);
  if (CMNGLB.LINLFT == CMNGLB.PAGLEN) PBBANR();
}

void PBPAG2(const int32& n) {
  if (CMNGLB.LINLFT < n) {
    LINECT(0);
    PBBANR();
  }
}

void PBSECT() {
  if (CMNGLB.LINLFT <= 3) return;
  PRTBLK(1);
  pbstart();
  for (int32 i = 0; i < 65; ++i) pbtext("- ");
  pbtext("-");
  PSBEND(PBTBLK.PBLINE, PBTBLK.PBPPOS);
  PBTBLK.PBPPOS = std::min(PBTBLK.PBPPOS, std::max(PBTBLK.PBPWID, 1));
  PRTSTR(PBTBLK.PBLINE, PBTBLK.PBPPOS);
  PRTBLK(1);
  PBPAGE(3);
}

// Print-line helpers: every number field is written right after the position and the
// position moves on by the field's width.

void pbstart() {
  std::memset(PBTBLK.PBLINE, ' ', sizeof PBTBLK.PBLINE);
  PSBSET(PBTBLK.PBLINE, PBTBLK.PBPPOS);
}

void pbtext(const char* text) { pbtext(text, static_cast<int32>(std::strlen(text))); }

void pbtext(const char* text, int32 n) { PSBH(PBTBLK.PBLINE, PBTBLK.PBPPOS, text, n); }

void pbblank(int32 n) {
  if (n > 0) PSBX(PBTBLK.PBLINE, PBTBLK.PBPPOS, n);
}

void pbputi(int32 value, int32 width) {
  if (PBTBLK.PBPPOS + width > 255) return;
  int32 status = 0;
  ENCDIC(value, PBTBLK.PBLINE, PBTBLK.PBPPOS + 1, width, status);
  PBTBLK.PBPPOS += width;
}

namespace {

// Numbers of moderate size written straight into the field, with the digits the encoder
// writes: the exact binary value rounded to the decimals, halves to even. The frequency
// table writes a row per case, which makes this the listing's most frequent work. False
// where the encoder must judge (too wide, too large, missing).
bool putFixed(real64 x, char* out, int32 width, int32 decimals) {
  static constexpr real64 kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (!(std::fabs(x) < 1e9) || decimals < 0 || decimals > 6) return false;
  if (x == CMNGLB.SYSMVL) return false;
  const real64 v = std::fabs(x) < PBTBLK.PBENCT ? 0.0 : x;
  const real64 scale = kScale[decimals];
  const real64 y = v * scale;
  const real64 err = std::fma(v, scale, -y);   // v * scale is exactly y + err
  const real64 floor = std::floor(y);
  const real64 beyond = (y - floor - 0.5) + err;  // the sign of what lies beyond the half
  int64_t q = static_cast<int64_t>(floor);
  if (beyond > 0 || (beyond == 0 && (q & 1) != 0)) ++q;
  uint64_t whole = static_cast<uint64_t>(q < 0 ? -q : q);
  const bool negative = std::signbit(v) && whole != 0;
  // The digits from the right: the decimals, the decimal character, the integer part.
  char text[32];
  int32 at = 32;
  for (int32 k = 0; k < decimals; ++k) {
    text[--at] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  if (decimals > 0) {
    const char c = CMNLOC.DECCHR;
    text[--at] = (c == '\0' || c == ' ') ? '.' : c;
  }
  do {
    text[--at] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) text[--at] = '-';
  const int32 n = 32 - at;
  if (n > width) return false;
  std::memset(out, ' ', static_cast<size_t>(width - n));
  std::memcpy(out + width - n, text + at, static_cast<size_t>(n));
  return true;
}

}  // namespace

void pbputr(real64 x, int32 width, int32 decimals) {
  if (PBTBLK.PBPPOS + width > 255) return;
  if (!putFixed(x, PBTBLK.PBLINE + PBTBLK.PBPPOS, width, decimals))
    ENCDCC(x, PBTBLK.PBLINE, PBTBLK.PBPPOS + 1, width, decimals, PBTBLK.PBENCT);
  PBTBLK.PBPPOS += width;
}

void pbprint() {
  PSBEND(PBTBLK.PBLINE, PBTBLK.PBPPOS);
  PRTSTR(PBTBLK.PBLINE, PBTBLK.PBPPOS);
}
