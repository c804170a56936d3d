// Source text of each PRINT operand, kept as the PRINT's default title: the scanner appends
// every token, a subcommand cuts the text at its slash, the statement end files the entry.
// An entry is 22 int32 words: the line, the length in use, 80 characters of text.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"

namespace mtc {
namespace {

// The 80 characters fill 20 words, which with the two leading words makes the 22 of an entry.
constexpr int32 LIMIT = 80;
char* entry_text(void* W, int32 base) { return reinterpret_cast<char*>(&IW(W, base + 2)); }

}  // namespace

// Trailing blanks are ignored and the word is padded to 4 characters in a local copy, so "OR"
// compares as "OR  " and the caller's text is not altered.
bool OPWORD(const char* text, int32 n) {
  static const char WORDS[10][5] = {"NOT ", "AND ", "OR  ", "XOR ", "NE  ",
                                    "LT  ", "LE  ", "GT  ", "GE  ", "EQ  "};
  int32 len = n;
  while (len > 0 && text[len - 1] == ' ') --len;
  if (len == 0 || len > 4) return false;
  char word[4] = {' ', ' ', ' ', ' '};
  std::memcpy(word, text, static_cast<size_t>(len));
  CHUPRC(word, 4);
  for (const auto& w : WORDS)
    if (std::memcmp(w, word, 4) == 0) return true;
  return false;
}

// fill is the 1-based position of the next free character and becomes 0 once the entry is full;
// later calls then do nothing.
void EXPAPP(const char* text, int32 n, char* entry, int32 limit, int32& fill) {
  if (limit <= 0 || fill <= 0 || n <= 0 || fill > limit) return;
  int32 len = n;
  while (len > 0 && text[len - 1] == ' ') --len;
  // A token of blanks only still adds one blank.
  if (len == 0) len = 1;
  const bool op = OPWORD(text, n);
  int32 width = op ? len + 2 : len;
  bool full = false;
  // With fill 79 and width 5, only 2 characters are kept. Text that ends exactly at the limit,
  // such as fill 78 with width 3, is stored whole but also marks the entry full.
  if (fill + width > limit) {
    width = limit - fill + 1;
    full = true;
  }
  if (op) {
    entry[fill - 1] = ' ';
    // A cut operator keeps its leading blank first, then a trailing blank, and gives its letters
    // what remains; the clamp covers a width of 1.
    const int32 k = std::max(0, std::min(width - 2, len));
    std::memcpy(entry + fill, text, static_cast<size_t>(k));
    if (width >= 2) entry[fill + width - 2] = ' ';
  } else {
    std::memcpy(entry + fill - 1, text, static_cast<size_t>(width));
  }
  fill = full ? 0 : fill + width;
}

void EXPCUT(void* W) {
  MxCmn& m = MXCMN;
  // A full entry has EXFILL 0 and is left uncut.
  if (m.EXBASE <= 0 || m.EXFILL <= 1) return;
  const char* text = entry_text(W, m.EXBASE);
  // The search runs backwards because earlier slashes may be divisions: "A/B/FORMAT" is cut at
  // position 4, leaving "A/B" with length 3.
  for (int32 p = m.EXFILL - 1; p >= 1; --p) {
    if (text[p - 1] == '/') {
      m.EXFILL = p;
      if (p == 1) m.EXSTAT = 0;
      return;
    }
  }
}

int32 EXPGRO(void* W) {
  MxCmn& m = MXCMN;
  if (m.EXCAP <= 0 || m.EXLOC <= 0) return 0;
  const int32 newcap = m.EXCAP + EX_STEP;
  const int32 want = EX_WORDS * newcap;
  int32 loc = 0, got = 0;
  GETMEM(loc, 4, want, 4, got, W);
  // A block smaller than requested is given back, and the old table stays in use.
  if (got < want) {
    if (got > 0) FREMEM(loc, 4, 4, got, W);
    return 0;
  }
  IZERO(&IW(W, loc), want);
  // Every slot is copied, not just the EXCNT filed ones, because the entry still being built lies
  // just after those.
  IMOVE(&IW(W, m.EXLOC), &IW(W, loc), EX_WORDS * m.EXCAP);
  FREMEM(m.EXLOC, 4, 4, EX_WORDS * m.EXCAP, W);
  m.EXLOC = loc;
  m.EXCAP = newcap;
  return newcap;
}

// EXSTAT runs 0 idle, 1 first token held in EXWORD, 2 collecting text, 3 closed to more text but
// still to be filed.
void EXPCAP(int32 mode, void* W) {
  MxCmn& m = MXCMN;
  if (m.EXOFF || m.EXLOC <= 0) return;
  const int32 toklen = std::clamp(CMNSYM.TOKLEN, 0, 255);
  switch (mode) {
    case 1:
      if (toklen > 0) {
        std::memset(m.EXWORD, ' ', 8);
        std::memcpy(m.EXWORD, CMASYM.TOKTXT, static_cast<size_t>(std::min(toklen, 8)));
        m.EXSTAT = 1;
      }
      break;
    case 2:
      if (toklen <= 0) break;
      if (m.EXSTAT == 1) {
        // The entry is built in the first unused slot and counts only when mode 3 advances EXCNT.
        m.EXBASE = m.EXLOC + EX_WORDS * m.EXCNT;
        m.EXFILL = 1;
        char* text = entry_text(W, m.EXBASE);
        std::memset(text, ' ', LIMIT);
        EXPAPP(m.EXWORD, 8, text, LIMIT, m.EXFILL);
        EXPAPP(CMASYM.TOKTXT, toklen, text, LIMIT, m.EXFILL);
        m.EXSTAT = 2;
      } else if (m.EXSTAT == 2) {
        if (m.EXFILL > 0) EXPAPP(CMASYM.TOKTXT, toklen, entry_text(W, m.EXBASE), LIMIT, m.EXFILL);
        if (m.EXFILL == 0) m.EXSTAT = 3;
      }
      break;
    case 3:
      if (m.EXSTAT == 1) {
        // An operand of one token is filed too: otherwise its PRINT would find the next
        // PRINT's text as its title.
        m.EXBASE = m.EXLOC + EX_WORDS * m.EXCNT;
        m.EXFILL = 1;
        char* text = entry_text(W, m.EXBASE);
        std::memset(text, ' ', LIMIT);
        EXPAPP(m.EXWORD, 8, text, LIMIT, m.EXFILL);
        m.EXSTAT = 2;
      }
      if (m.EXSTAT == 2 || m.EXSTAT == 3) {
        // Growth leaves a free slot for the next PRINT: with EXCAP 10 and EXCNT 9, the open entry
        // is the last slot.
        if (m.EXCNT >= m.EXCAP - 1) {
          if (EXPGRO(W) == 0) {
            // Without room, capture is switched off, and later calls return at once.
            USRERR(2023, 1, 2);
            m.EXOFF = 1;
            m.EXSTAT = 0;
            return;
          }
          // The table has moved, so the address of the open entry must be worked out again.
          m.EXBASE = m.EXLOC + EX_WORDS * m.EXCNT;
        }
        ++m.EXCNT;
        // The line of the PRINT itself, which is where its executor looks for it.
        IW(W, m.EXBASE) = STMBEG.line;
        IW(W, m.EXBASE + 1) = m.EXFILL > 0 ? m.EXFILL - 1 : LIMIT;
      }
      m.EXSTAT = 0;
      break;
    case 4:
      // EXCNT is not advanced, so the next PRINT overwrites the abandoned text.
      m.EXSTAT = 0;
      break;
    case 5:
      if (m.EXSTAT == 2 || m.EXSTAT == 3) EXPCUT(W);
      m.EXSTAT = 3;
      break;
    default:
      break;
  }
}

// Run at the start of each PRINT, so options of one statement do not carry over to the next.
void PRTRST() {
  OptBlk& b = MXCMN.OPTBLK;
  b.OBTITL[0] = b.OBTITL[1] = 0;
  b.OBFMT[0] = b.OBFMT[1] = 0;
  b.OBRNAM[0] = b.OBRNAM[1] = 0;
  b.OBCNAM[0] = b.OBCNAM[1] = 0;
  b.OBRLAB[0] = b.OBRLAB[1] = 0;
  b.OBCLAB[0] = b.OBCLAB[1] = 0;
  b.OBSPAC = 1;
}

}  // namespace mtc
