// The scanner: host tokens into the parser's terminal codes. A statement's keyword comes from
// the command word of its first line, the other tokens from the host's tokeniser; END MATRIX
// and FINISH end the program text, and the end is sticky.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "support/linebuf.h"

namespace mtc {
namespace {

// Turns host tokens into the terminal code and subcode the parser reads from SCCODE and SCSUB.
// MXTOKN fetches a token and MXCLAS classifies it, either as a statement keyword taken from the
// command word or as an ordinary token. The pair 1, 0 marks the end of a statement and also the
// state in which the next call starts a new one, without fetching a token first. The pair 0, 0 is
// skipped, and a negative code makes the parser report a scan error and, outside statement mode,
// ask again. Once the code in SCEOFC has been reached, MXTOKN keeps returning it.
struct Keyword {
  char word[9];
  int32 terminal;
  int32 subcode;
};

constexpr char STATEMENTS[18][9] = {"IF      ", "MATRIX  ", "ELSE    ", "CALL    ", "PRINT   ",
                                    "MSAVE   ", "END     ", "MGET    ", "COMPUTE ", "BREAK   ",
                                    "DO      ", "GET     ", "SAVE    ", "DISPLAY ", "LOOP    ",
                                    "RELEASE ", "READ    ", "WRITE   "};
// Paired with STATEMENTS by position, so both lists must change together: PRINT is the fifth word
// and takes the fifth code, 38.
constexpr int32 STATEMENT_TERMINALS[18] = {30, 31, 32, 37, 38, 22, 40, 23, 42,
                                           43, 44, 46, 47, 49, 52, 55, 56, 57};

// Words are held to eight characters, so longer ones appear cut, as DICTIONA. The relational words
// share terminal 12 and differ by subcode, which matches the one the symbol table uses, while EQ
// has the separate terminal 19, as the equals sign does.
constexpr Keyword CLAUSES[41] = {
    {"IF      ", 30, 0}, {"NOT     ", 33, 0}, {"AND     ", 34, 0}, {"OR      ", 35, 0},
    {"XOR     ", 36, 0}, {"HOLD    ", 45, 0}, {"TO      ", 50, 0}, {"BY      ", 51, 0},
    {"LOOP    ", 52, 0}, {"STATUS  ", 53, 0}, {"DICTIONA", 54, 0}, {"FORMAT  ", 58, 0},
    {"FILE    ", 59, 0}, {"SIZE    ", 60, 0}, {"REREAD  ", 61, 0}, {"MODE    ", 62, 0},
    {"FIELD   ", 63, 0}, {"TITLE   ", 64, 0}, {"RNAMES  ", 65, 0}, {"CNAMES  ", 66, 0},
    {"SPACE   ", 67, 0}, {"NEWPAGE ", 68, 0}, {"VARIABLE", 69, 0}, {"NAMES   ", 70, 0},
    {"MISSING ", 71, 0}, {"SYSMIS  ", 72, 0}, {"NE      ", 12, 1}, {"LT      ", 12, 2},
    {"LE      ", 12, 3}, {"GT      ", 12, 4}, {"GE      ", 12, 5}, {"EQ      ", 19, 0},
    {"STRINGS ", 73, 0}, {"RLABELS ", 74, 0}, {"CLABELS ", 75, 0}, {"OUTFILE ", 76, 0},
    {"TYPE    ", 24, 0}, {"SPLIT   ", 25, 0}, {"FACTOR  ", 26, 0}, {"SNAMES  ", 27, 0},
    {"FNAMES  ", 28, 0}};

constexpr char HOSTWORDS[5][9] = {"HELP    ", "INCLUDE ", "SET     ", "SHOW    ", "HOST    "};
constexpr char IOSTATEMENTS[7][9] = {"PRINT   ", "GET     ", "MGET    ", "SAVE    ",
                                     "MSAVE   ", "READ    ", "WRITE   "};
constexpr char SUBCOMMANDS[24][9] = {
    "RNAMES  ", "CNAMES  ", "RLABELS ", "CLABELS ", "FORMAT  ", "SPACE   ", "TITLE   ", "FILE    ",
    "SIZE    ", "REREAD  ", "MODE    ", "FIELD   ", "OUTFILE ", "HOLD    ", "VARIABLE", "NAMES   ",
    "MISSING ", "SYSMIS  ", "TYPE    ", "STRINGS ", "SNAMES  ", "SPLIT   ", "FNAMES  ", "FACTOR  "};

// Host symbol codes 1-29: terminal and subcode; -1 is no symbol of the language.
constexpr int32 SYMBOL_TERMINAL[29][2] = {
    {12, 2}, {12, 4}, {19, 0}, {12, 3}, {12, 5}, {12, 1}, {-1, 0}, {9, 1},  {9, 2},  {10, 1},
    {21, 0}, {11, 1}, {14, 0}, {15, 0}, {8, 0},  {18, 0}, {7, 0},  {-1, 0}, {-1, 0}, {-1, 0},
    {-1, 0}, {-1, 0}, {-1, 0}, {16, 0}, {17, 0}, {10, 2}, {10, 3}, {11, 2}, {13, 0}};

const char* clause_word(int32 k) { return CLAUSES[k].word; }

int32 clause_index(const char* word8) {
  // IABNDX takes plain rows of nine characters, but the rows of CLAUSES also carry codes, so the
  // words are copied out once on first use.
  static char table[41][9];
  static bool filled = false;
  if (!filled) {
    for (int32 k = 0; k < 41; ++k) std::memcpy(table[k], clause_word(k), 9);
    filled = true;
  }
  return IABNDX(CText(word8, 8), table, 41);
}

char up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cased comparison of n characters of text from position at (1-based) with a word.
bool starts(const char* text, int32 length, int32 at, const char* word, int32 n) {
  // The whole word must fit: at 4 with n 3 ends at 6, which fails for a length of 5. Only the text
  // is upper-cased, so word must already be in capitals.
  if (at < 1 || at + n - 1 > length) return false;
  for (int32 i = 0; i < n; ++i)
    if (up(text[at - 1 + i]) != word[i]) return false;
  return true;
}

int32 skip_blanks(const char* text, int32 length, int32 at) {
  while (at <= length && text[at - 1] == ' ') ++at;
  // Gives length + 1 when only blanks remain, a position at which starts answers false.
  return at;
}

void report_with_line(int32 e, int32 pos) {
  // No token has been read at the start of a statement, so the token fields are filled from the
  // command word before the error is raised.
  CMNSYM.TOKLIN = CMNSYS.LINCNT;
  CMNSYM.TOKCOL = pos;
  CMNSYM.TOKCLS = TK_WORD;
  std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
  std::memcpy(CMASYM.TOKTXT, CMASYS.CMDWRD, sizeof CMASYS.CMDWRD);
  if (CMNSTK.ECHOFL) PRCARD();
  // Error 253 leaves the terminal in place, so parsing goes on with MATRIX; the others turn it
  // into a scan error.
  if (e != 253) {
    MXCMN.SCCODE = -1;
    MXCMN.SCSUB = 0;
  }
  USRER1(e, 3);
}

void report_plain(int32 e) {
  MXCMN.SCCODE = -1;
  MXCMN.SCSUB = 0;
  USRER1(e, 3);
}

int32 word_length() { return ICHWDC(CMASYS.CMDWRD, 1, 15, ' '); }

// A host command among the statements: the program's text went on past its end.
void missing_end(const char* word) {
  char line[133];
  LBCLR(line);
  LBSTR(line, "END MATRIX is missing before the command ");
  LBSTR(line, CText(word, word_length()));
  LBSTR(line, " at line ");
  LBINT(line, CMNSYS.LINCNT, 0);
  LBSTR(line, ".");
  DSPLCK(2, 1);
  LBPRT(2, 1, line);
}

// The keyword at the start of a statement, from the command word.
void classify_statement(void* W) {
  MxCmn& m = MXCMN;
  char* word = CMASYS.CMDWRD;
  if (CMNGLB.STMODE && word[0] == ' ' && !CMNSYS.STPRD) {
    SSCONC(W);
    m.LTSTMT = CMNSYS.LINCNT;   // the line just read is the statement's
  }
  // Tested before the keyword lookup, because END alone is also a statement keyword and would hide
  // END MATRIX.
  if (FINEND()) {
    m.SCCODE = m.SCEOFC;
    m.SCSUB = m.SCEOFS;
    if (!CMNSYS.STPRD) {
      if (!CMNGLB.STMODE) {
        // Three characters are enough to recognise FIN but not END MATRIX, so SSCONC is called for
        // the latter only.
        if (!ENDMTX(word, 3)) SSCONC(W);
      } else {
        FINSTM(W);
      }
    }
    return;
  }
  const int32 slash = ICNDXC(word, 15, '/');
  if (slash > 0) {
    // The tokens after the command word then start at its slash.
    const int32 len = word_length();
    // For PRINT/TITLE with CMWLEN 11, len is 11 and slash is 6, which leaves CMWLEN at 5. The
    // length has to be taken before the next line blanks the word from the slash on.
    CMNSTK.CMWLEN = CMNSTK.CMWLEN - len + slash - 1;
    CHBLKC(word, slash, 15 - slash + 1);
  }
  int32 pos = 1;
  const char first = CMASYS.CMDLIN[0];
  // A leading mark and the blanks after it are passed over to find the column reported with an
  // error: a dot, two blanks and PRINT give 4.
  if (first == '.' || first == '+' || first == '-') {
    pos = 2;
    while (pos < CMNSTK.LINLEN && CMASYS.CMDLIN[pos - 1] == ' ') ++pos;
  }
  const int32 k = IABNDX(CText(word, 8), STATEMENTS, 18);
  if (k == 0) {
    if (SSHCMD()) missing_end(word);
    // A host command gets error 178, any other unknown word 246.
    report_with_line(IABNDX(CText(word, 8), HOSTWORDS, 5) > 0 ? 178 : 246, pos);
    return;
  }
  m.SCCODE = STATEMENT_TERMINALS[k - 1];
  m.SCSUB = 0;
  CMNSYM.TOKLEN = word_length();
  std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
  std::memcpy(CMASYM.TOKTXT, word, 15);
  if (m.SCCODE == T_MATRIX && m.LTFRST + 1 != m.LTSTMT) report_with_line(253, pos);
  else if (m.SCCODE == T_END && CMNSYM.TOKLEN != 3) report_with_line(2052, pos);
}

void classify_token(void* W) {
  MxCmn& m = MXCMN;
  const int32 cls = CMNSYM.TOKCLS;
  if (cls == TK_END) {
    TOKRST();
    return;
  }
  const int32 len = CMNSYM.TOKLEN;
  if (len <= 0 || cls < TK_WORD || cls > TK_SYMBOL) {
    report_plain(248);
    return;
  }
  if (cls == TK_SYMBOL && CMNSYM.TOKCOD == TC_NE) {
    // Every spelling of "not equal" carries the operator word the semantics look up.
    if (!(CMASYM.TOKTXT[0] == '^' && CMASYM.TOKTXT[1] == '=')) {
      CMASYM.TOKTXT[0] = '<';
      CMASYM.TOKTXT[1] = '>';
    }
  }
  // Reached only by tokens that passed the checks above, with the not-equal text already settled.
  if (m.EXSTAT != 0) EXPCAP(2, W);
  switch (cls) {
    case TK_WORD: {
      const int32 k = clause_index(CMASYM.TOKTXT);
      const int32 t = k > 0 ? CLAUSES[k - 1].terminal : 0;
      // NOT, AND and XOR count as operators only at a length of exactly three; otherwise the token
      // goes on to the name checks below.
      const bool three = t == T_NOT || t == T_AND || t == T_XOR;
      if (k > 0 && (!three || len == 3)) {
        m.SCCODE = t;
        m.SCSUB = CLAUSES[k - 1].subcode;
        return;
      }
      // A reserved word that matched no clause goes to the parser as an identifier, without the
      // name check.
      if (CMNSYM.TOKCOD == TC_RESERVED) {
        m.SCCODE = T_IDENT;
        m.SCSUB = 0;
        return;
      }
      // At most eight characters count towards the check. Results of 1 or less are accepted as
      // names, 5 raises error 2030 and the rest 247.
      const int32 check = DIVART(std::min(len, 8), CText(CMASYM.TOKTXT, 255));
      if (check == 0 || check == 1 || check < 0) {
        m.SCCODE = T_IDENT;
        m.SCSUB = 0;
      } else {
        report_plain(check == 5 ? 2030 : 247);
      }
      return;
    }
    case TK_NUMBER: {
      const real64 v = CMNSYM.TOKVAL;
      // The value decides, not the way it was written: 3.0 is an integer and 2.5 a real. A whole
      // number outside INTLOW to INTHIGH is passed as a real.
      const bool whole = QDINT(v) && v >= static_cast<real64>(CMNMCH.INTLOW) &&
                         v <= static_cast<real64>(CMNMCH.INTHIGH);
      m.SCCODE = whole ? T_INTEGER : T_REAL;
      m.SCSUB = 0;
      return;
    }
    case TK_STRING:
      m.SCCODE = T_STRING;
      m.SCSUB = 0;
      return;
    default: {
      const int32 code = CMNSYM.TOKCOD;
      if (code < 1 || code > 29) {
        report_plain(248);
        return;
      }
      // A symbol outside the language, such as code 7, yields -1 with no message from here; the
      // parser reports it as a scan error.
      m.SCCODE = SYMBOL_TERMINAL[code - 1][0];
      m.SCSUB = SYMBOL_TERMINAL[code - 1][1];
      return;
    }
  }
}

}  // namespace

bool EOSTMT() { return MXCMN.SCCODE == 1 && MXCMN.SCSUB == 0; }
bool NULTOK() { return MXCMN.SCCODE == 0 && MXCMN.SCSUB == 0; }
void TOKRST() {
  MXCMN.SCCODE = 1;
  MXCMN.SCSUB = 0;
}
bool BLNKCM() { return CMNSYM.TOKCLS == TK_END && CMASYS.CMDWRD[0] == ' '; }

// True when an equals sign merely follows a subcommand word, as in TITLE = within PRINT. It judges
// by SCTOKT, which at the time of the call still holds the previous token.
bool EQSKIP() {
  MxCmn& m = MXCMN;
  return IABNDX(CText(m.SCSTMT, 8), IOSTATEMENTS, 7) > 0 && !QBLNKC(m.SCSUBC, 8) &&
         IABNDX(CText(m.SCTOKT, 8), SUBCOMMANDS, 24) > 0;
}

int32 MXTOKN(void* W) {
  MxCmn& m = MXCMN;
  const bool stmode = CMNGLB.STMODE != 0;
  bool reclassify = false;
  // The previous call reported the end of this statement. Clearing the flag lets the next end be
  // reported too, and the token is classified again rather than fetched, which starts the next
  // statement.
  if (stmode && BLNKCM() && m.SCEOSF == 1) {
    m.SCEOSF = 0;
    reclassify = true;
  }
  for (;;) {
    if (!reclassify) {
      // The test for 0 keeps an unset SCEOFC from matching a null token.
      if (m.SCCODE == m.SCEOFC && m.SCEOFC != 0) return m.SCCODE;
      if (!EOSTMT()) {
        SSNXT2(m.SCMODE, W);
        if (CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_EQ && EQSKIP()) SSNXT2(m.SCMODE, W);
        // Stored only after the equals test, which needs the token before this one.
        std::memcpy(m.SCTOKT, CMASYM.TOKTXT, 8);
        // In statement mode the end is returned without calling MXCLAS, so LTSTMT stays at the
        // statement that has just ended.
        if (stmode && BLNKCM() && m.SCEOSF == 0) {
          m.SCEOSF = 1;
          TOKRST();
          return 1;
        }
      }
    }
    reclassify = false;
    MXCLAS(W);
    if (!NULTOK()) return m.SCCODE;
  }
}

void MXCLAS(void* W) {
  MxCmn& m = MXCMN;
  ATNJMP(W);
  m.LTSTMT = CMNSYS.LINCNT;
  // Set only while it is 0, so later tokens leave the first line alone.
  if (m.LTFRST == 0) m.LTFRST = CMNSYS.LINCNT - (CMNGLB.STMODE ? 1 : 0);
  if (EOSTMT()) classify_statement(W);
  else classify_token(W);
}

bool FINEND() {
  const char* word = CMASYS.CMDWRD;
  const char* line = CMASYS.CMDLIN;
  if (starts(word, 15, 1, "FIN", 3)) return true;
  const int32 after = CMNSTK.CMWLEN;
  const int32 length = std::min(CMNSTK.LINLEN, 256);
  // With nothing after the command word, END is left to be the statement keyword.
  if (after >= length) return false;
  if (!starts(word, 15, 1, "END", 3) && !starts(line, length, 1, "END", 3)) return false;
  // For END MATRIX with CMWLEN 3 the search starts at 4, skips the blank and finds MAT at 5.
  const int32 at = skip_blanks(line, length, after + 1);
  return starts(line, length, at, "MAT", 3);
}

bool ENDMTX(const char* text, int32 n) {
  if (n <= 2) return false;
  int32 at = 1;
  if (text[0] == '.' || text[0] == '+' || text[0] == '-') at = skip_blanks(text, n, 2);
  if (at + 2 > n) return false;
  if (starts(text, n, at, "FIN", 3)) return true;
  if (!starts(text, n, at, "END", 3)) return false;
  at += 3;
  // A blank must follow END, so ENDMATRIX written as one word is refused, while + END MATRIX is
  // accepted.
  if (at > n || text[at - 1] != ' ') return false;
  at = skip_blanks(text, n, at);
  return starts(text, n, at, "MAT", 3);
}

void FINSTM(void* W) {
  if (starts(CMASYS.CMDLIN, 256, 1, "FIN", 3)) {
    std::memset(CMASYS.CMDWRD, ' ', sizeof CMASYS.CMDWRD);
    std::memcpy(CMASYS.CMDWRD, "FINISH", 6);
    CMNSYS.FINMET = 1;
  } else if (!CMNSYS.STPRD) {
    SSNXT2(MXCMN.SCMODE, W);
    // The second token is fetched only if the first did not set STPRD.
    if (!CMNSYS.STPRD) SSNXT2(MXCMN.SCMODE, W);
  }
}

void CTXNAM(int32 k, char text[16]) {
  static const char* const NAMES[3] = {"LEFT SIDE SUBSCR", "RIGHT HAND SIDE ", "PROC. ARGUMENT  "};
  // Copies exactly 16 characters with no terminating null, so text must be used with its length;
  // TRMNAM does the same with 12.
  if (k >= 1 && k <= 3) std::memcpy(text, NAMES[k - 1], 16);
  else std::memset(text, ' ', 16);
}

void TRMNAM(int32 t, char text[12]) {
  struct Name { int32 terminal; const char* name; };
  static const Name NAMES[] = {{1, "END OF LINE "}, {2, "IDENTIFIER  "}, {4, "INTEGER     "},
                               {14, "(           "}, {15, ")           "}, {19, "=           "},
                               {50, "TO          "}};
  // Blanks are the answer for a terminal that is not in the list.
  std::memset(text, ' ', 12);
  for (const Name& n : NAMES)
    if (n.terminal == t) std::memcpy(text, n.name, 12);
}

}  // namespace mtc
