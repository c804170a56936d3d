// Effect names (rebuilt from the stored command's tokens, or from a factor mask for the full
// factorial), cell levels from cell numbers, reserved DESIGN words, partition tables, and the
// system-missing test.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"

namespace {

constexpr int32 NAMECUT = 200;   // a name longer than this is cut with " ..."
constexpr int32 WSNAMLEN = 120;  // characters of WSENAM

// Builds the name in PLINE and stops appending once it has grown past NAMECUT.
struct NameLine {
  bool cut = false;

  // True when the next piece may be appended.
  bool room() {
    if (cut) return false;
    if (MNVCTL.PLEN > NAMECUT) {
      if (MNVCTL.PLEN <= 250) PSBH(MNVCTL.PLINE, MNVCTL.PLEN, " ...", 4);
      cut = true;
      return false;
    }
    return true;
  }
  void text(const char* p, int32 n) {
    if (room()) PSBH(MNVCTL.PLINE, MNVCTL.PLEN, p, n);
  }
  void trimmed(const char* p, int32 n) {
    if (room()) PSBA(MNVCTL.PLINE, MNVCTL.PLEN, CText(p, n));
  }
  void number(int32 v) {
    if (room()) PSBI(MNVCTL.PLINE, MNVCTL.PLEN, v);
  }
};

int32 wsname_length() { return std::min(MNVHDG.HDGSEL, WSNAMLEN); }

// The current token of the stored command.
bool token_is(int32 code) { return CMNSYM.TOKCOD == code; }
void token_text(NameLine& name) { name.trimmed(CMASYM.TOKTXT, CMNSYM.TOKLEN); }

}  // namespace

void EFFNAM(const int32& k, const void* /*unused*/, void* W, const flag& prefix) {
  const int32* Wi = static_cast<const int32*>(W);
  const int32 noted = CMNSYM.TOKIDX;
  NameLine name;
  PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
  if (prefix) name.text("EFFECT .. ", 10);

  const int32 t = Wi[MNVWKA.IEFNAM + k - 2];
  const bool listed = MNVWKA.FACOFF != 0 ? MNVCTL.WSELST : MNVCTL.DSNLST;
  bool reread = false;
  bool constant = t == 0;
  if (!constant && listed) {
    SSETPT(W, MNVWKA.TOKSTA, t - 1);
    SSNXT1(W, MNVWKA.TOKSTA);
    reread = true;
    static constexpr char CONSTANT[] = "CONSTANT";
    char word[8];
    std::memset(word, ' ', sizeof word);
    std::memcpy(word, CMASYM.TOKTXT, static_cast<size_t>(std::clamp(CMNSYM.TOKLEN, 0, 8)));
    constant = std::memcmp(word, CONSTANT, 8) == 0;
  }

  bool whole = true;   // steps 6 and 7 apply
  if (constant) {
    if (MNVHDG.HDGSEL > 0)
      name.text(MNVWKA.WSENAM, wsname_length());
    else if (MNVHDG.HDGSEL == 0)
      name.text("CONSTANT", 8);
    whole = false;   // the within-subjects name has been given; the error term follows
  } else if (listed) {
    const int32 last = t + Wi[MNVWKA.IEFNML + k - 2] - 1;
    for (;;) {
      if (token_is(TC_PLUS) && MNVHDG.HDGSEL > 0) {
        name.text(" BY ", 4);
        name.text(MNVWKA.WSENAM, wsname_length());
        name.text(" ", 1);
      }
      token_text(name);
      SSNXT1(W, MNVWKA.TOKSTA);
      if (last != t && token_is(TC_LPAREN)) {
        name.text("(", 1);
        SSNXT1(W, MNVWKA.TOKSTA);
        if (CMNSYM.TOKCLS == TK_NUMBER) {
          name.number(static_cast<int32>(CMNSYM.TOKVAL));
          name.text(")", 1);
          SSNXT1(W, MNVWKA.TOKSTA);
        } else {
          for (bool first = true; !token_is(TC_RPAREN) && CMNSYM.TOKCLS != TK_END;
               first = false) {
            if (!first) name.text(" ", 1);
            token_text(name);
            SSNXT1(W, MNVWKA.TOKSTA);
          }
          name.text(")", 1);
        }
        if (CMNSYM.TOKCLS != TK_END) SSNXT1(W, MNVWKA.TOKSTA);
      }
      if (CMNSYM.TOKIDX > last || CMNSYM.TOKCLS == TK_END || name.cut) break;
      name.text(" ", 1);
    }
  } else {
    const int32 count = BITCNT(t);
    int32 found = 0;
    for (int32 i = 1; i <= MNVWKA.NFACDS; ++i) {
      if (((t >> (i - 1)) & 1) == 0) continue;
      ++found;
      if (found >= 2) name.text("BY ", 3);
      const int32 factor = MNVWKA.FACOFF + i;
      name.trimmed(reinterpret_cast<const char*>(Wi + MNVWKA.IFACNM - 1 + 2 * (factor - 1)), 8);
      if (found < count) name.text(" ", 1);
    }
  }

  if (whole && MNVHDG.HDGSEL > 0 && name.room()) {
    name.text(" BY ", 4);
    name.text(MNVWKA.WSENAM, wsname_length());
    name.text(" ", 1);
  }
  int32 term = 0;
  if (!name.cut && FINDI4(k, MNVCTL.ERRDEF, 10, term) && name.room()) {
    name.text(" (ERROR ", 8);
    name.number(term);
    name.text(")", 1);
  }
  PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
  if (reread && noted >= 1) {
    SSETPT(W, MNVWKA.TOKSTA, noted - 1);
    SSNXT1(W, MNVWKA.TOKSTA);
  }
}

int32 BITCNT(const int32& m) {
  int32 count = 0;
  int32 rest = m;
  for (int32 i = 0; i < 20 && rest != 0; ++i) {
    const int32 half = rest / 2;
    if (2 * half != rest) ++count;
    rest = half;
  }
  return count;
}

void CELLEV(const int32& c, int32* levels, const flag& values) {
  const int32 radix = std::max(MNVCTL.MAXLEV, 1);
  int32 rest = c;
  for (int32 k = MNVCTL.NBFAC; k >= 1; --k) {
    levels[k - 1] = rest % radix + 1 + (values ? MNVCTL.LEVOFF[k - 1] : 0);
    rest /= radix;
  }
}

const char* reserved_word(const void* names, int32 n) {
  static constexpr char RESERVED[15][9] = {"AGAINST ", "CONSPLUS", "CONSTANT", "CONTIN  ",
                                           "MUPLUS  ", "MWITHIN ", "POOL    ", "R       ",
                                           "RESIDUAL", "RW      ", "VERSUS  ", "VS      ",
                                           "W       ", "WITHIN  ", "WR      "};
  for (const auto& word : RESERVED)
    if (QMTQI8(word, names, n)) return word;
  return nullptr;
}

void refuse_reserved(const char* word) {
  std::memcpy(CMADIC.VARNAM, word, 8);   // the message names the word
  ERROR(12040, 3, 3);
}

// The name read last is the one refused: the message points at the current token.
void RESWRD(const void* names, const int32& n, flag& stop) {
  if (const char* word = reserved_word(names, n)) {
    refuse_reserved(word);
    stop = 1;
  }
}

void CONDEF(int32* size, int32* start, const real64* sizes, const int32& n, const int32& k,
            const void* /*unused*/) {
  const int32 maxlev = MNVCTL.MAXLEV;
  auto at = [k](int32 j) { return (k - 1) + 20 * j; };
  for (int32 j = 1; j <= maxlev; ++j) {
    size[at(j)] = 0;
    start[at(j)] = 0;
  }
  const int32 levels = MNVCTL.NLEVS[k - 1];
  start[at(0)] = 1;
  start[at(1)] = 1;
  size[at(0)] = levels - 1;
  const int32 total = levels - 1;
  const int32 parts = n == 0 ? levels : std::min(n + 1, levels);
  int32 sum = 0;
  for (int32 j = 2; j <= parts; ++j) {
    int32 d = n == 0 ? 1 : static_cast<int32>(std::clamp(sizes[j - 2], 0.0, 1.0e6));
    sum += d;
    if (sum > total) d = std::max(0, d - (sum - total));
    size[at(j - 1)] = d;
    start[at(j)] = start[at(j - 1)] + d;
  }
  if (sum < total) {
    size[at(parts)] = total - sum;
    // The tables have columns 0 to MAXLEV: the start behind a last part in column MAXLEV
    // would land in the neighbouring table, and no reader needs it.
    if (parts + 1 <= maxlev) start[at(parts + 1)] = start[at(parts)] + total - sum;
  }
}

int32 ISSYSM(const real64& x) { return x == MNVCTL.MISVAL ? 1 : 0; }
