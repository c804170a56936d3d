// Counted line buffer routines. They hold no state; scratch fields live on the stack.
#include "support/linebuf.h"
#include <algorithm>
#include <cstring>
#include "host/koractl.h"

namespace {
// Appends text, storage bytes, repeated patterns and encoded numbers to a caller's buffer whose
// first character is the count. Each append reads the count, writes behind the text in use, clips
// at the declared length and stores the new count. Numbers are encoded into a stack field first
// and then go through LBSTR, so they clip as text does. A buffer must be cleared with LBCLR before
// its first append, as the count is read from it.
constexpr char NUL = '\0';
constexpr char BLANK = ' ';

// Read as unsigned: where char is signed, a count of 132 would otherwise come out negative.
int32 used(CText buf) { return static_cast<unsigned char>(buf.p[0]); }
void setused(Text buf, int32 n) { buf.p[0] = static_cast<char>(static_cast<unsigned char>(n)); }
}  // namespace

void LBCLR(Text buf) { buf.p[0] = NUL; }

void LBSTR(Text buf, CText text) {
  const int32 length = buf.n, n = used(buf);
  if (n + 2 <= length) {
    const int32 room = length - n - 1;
    const int32 k = std::min(room, text.n);
    std::memcpy(buf.p + n + 1, text.p, static_cast<size_t>(k));
    // The rest of the buffer is blanked too, but these blanks are not counted.
    if (k < room) std::memset(buf.p + n + 1 + k, BLANK, static_cast<size_t>(room - k));
  }
  setused(buf, std::min(length - 1, n + text.n));
}

void LBNUMC(Text buf, const void* src, const int32& pos, const int32& count) {
  const int32 n = used(buf);
  const int32 k = std::min(count, buf.n - 1 - n);
  if (k <= 0) return;
  // CHMVNC takes 1-based positions: the count is character 1, the text in use ends at n + 1.
  const int32 to = n + 2;
  CHMVNC(src, pos, buf.p, to, k);
  setused(buf, n + k);
}

void LBFILL(Text buf, const int32& count, CText pattern) {
  const int32 n = used(buf);
  // 64-bit sum: a huge count must fill to the capacity, not wrap.
  const int32 last = static_cast<int32>(std::min<int64_t>(buf.n, int64_t{n} + count + 1));
  // Returning before the count is stored keeps a negative count from shortening the line.
  if (n + 1 >= last || pattern.n <= 0) return;
  bool blank = true;
  for (int32 i = 0; i < pattern.n; ++i) blank = blank && pattern.p[i] == BLANK;
  if (blank) {
    std::memset(buf.p + n + 1, BLANK, static_cast<size_t>(last - n - 1));
  } else {
    // Dividing one less than the places to fill leaves the last repetition, whole or cut, to the
    // copy below: 5 places of a 2-character pattern give 2 whole copies and a rest of 1.
    const int32 whole = (last - n - 2) / pattern.n;
    int32 s = n + 2;
    for (int32 r = 0; r < whole; ++r, s += pattern.n)
      std::memcpy(buf.p + s - 1, pattern.p, static_cast<size_t>(pattern.n));
    const int32 rest = std::min(pattern.n, last - s + 1);
    if (rest > 0) std::memcpy(buf.p + s - 1, pattern.p, static_cast<size_t>(rest));
  }
  setused(buf, last - 1);
}

void LBINT(Text buf, const int32& value, const int32& width) {
  char scratch[50];
  int32 w = 0;
  if (width > 0) {
    w = std::min(width, 50);
    int32 status = 0;
    ENCDIC(value, scratch, 1, w, status);
  } else {
    ENCODL(value, scratch, 1, w);
  }
  LBSTR(buf, CText(scratch, w));
}

void LBREAL(Text buf, const real64& x, const int32& width, const int32& digits, const real64& extra) {
  char scratch[25];
  const int32 w = std::clamp(width, 1, 25);
  ENCDCC(x, scratch, 1, w, digits, extra);
  LBSTR(buf, CText(scratch, w));
}

void LBPRT(const int32& kind, const int32& advance, CText buf) {
  DSPLST(kind, advance, buf.p + 1, used(buf));
}
