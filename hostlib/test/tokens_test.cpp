// The token stack, keyword matching, the name routines and the list readers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/tokens/lexer.h"
#include "hostlib/listing/listing.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/tokens/tokens.h"
#include "file_text.h"

namespace {

// The token text is blank-padded and has no terminating null, so its length has to come from
// TOKLEN; a negative length is read as empty.
std::string current_text() {
  return std::string(CMASYM.TOKTXT, static_cast<size_t>(std::max(CMNSYM.TOKLEN, 0)));
}

// Stacks a command, opens the stack and makes token 2 (the first after the name) current.
// The listing goes to a file, so that tests can see which messages were reported.
class Stack : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  // The number of the token last read, 0 before the first; SSNXT1 moves it on by one and the other
  // routines share it.
  int32 pos = 0;
  char W[8] = {};

  // The listing, the error flag, the active file and the command stack are global, so each test
  // starts by putting them in a known state.
  void SetUp() override {
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::command_context("", 0);
    CMNGLB.ERRFLG = 0;
    host::active().reset();
  }
  void TearDown() override {
    host::unstack();
    host::active().reset();
    // The listing is detached before the file is closed, so that it does not keep a pointer to a
    // closed stream.
    host::listing_open(nullptr);
    std::fclose(file);
  }
  void stack(const std::string& command) {
    std::string error;
    host::stack_command(host::tokenize(command, 1, error));
    ASSERT_EQ(error, "") << command;
    int32 status = -1;
    // This must also put pos back to 0, because the table tests stack one command after another
    // with the same pos.
    SSTACK(W, pos, 1, status);
    ASSERT_EQ(status, 0);
  }
  // The first read takes the command name and the second makes the token after it current, which
  // is where the list readers expect to begin.
  void start(const std::string& command) {
    stack(command);
    SSNXT1(W, pos);
    SSNXT1(W, pos);
  }
  std::string listing() {
    return file_text(file);
  }
  // A fresh file and a cleared flag keep a message from one table row from counting for the next.
  void clear_listing() {
    std::fclose(file);
    file = std::tmpfile();
    host::listing_open(file);
    CMNGLB.ERRFLG = 0;
  }
  bool reported(int32 number) {
    std::string all = listing();
    // The blank and the colon around the number keep 706 from being found inside a longer number
    // such as 16706.
    return all.find(" " + std::to_string(number) + ":") != std::string::npos;
  }
};

// An empty stack is not an error for the reader: opening it gives status 1, and a read after that
// gives the end token.
TEST_F(Stack, NothingToParse) {
  host::stack_command({});
  int32 status = 0;
  SSTACK(W, pos, 1, status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(QSTACK(W, pos, 1, 3));
  SSNXT1(W, pos);
  EXPECT_EQ(CMNSYM.TOKCLS, TK_END);
}

TEST_F(Stack, WalksTheTokensToTheEnd) {
  stack("PROC ab 2.5 'Mixed Case' / longvariable");
  EXPECT_TRUE(QSTACK(W, pos, 1, 3));
  EXPECT_EQ(pos, 0);
  struct Want {
    int32 cls, code, len;
    const char* text;
    double val;
  };
  // Words are put in upper case and quoted strings keep theirs. A word longer than 8 characters
  // stays whole here; cutting to 8 is left to the routines that match names.
  const Want want[] = {
      {TK_WORD, 0, 4, "PROC", 0},         {TK_WORD, 0, 2, "AB", 0},
      {TK_NUMBER, 0, 3, "2.5", 2.5},      {TK_STRING, 0, 10, "Mixed Case", 0},
      {TK_SYMBOL, TC_SLASH, 1, "/", 0},   {TK_WORD, 0, 12, "LONGVARIABLE", 0},
  };
  for (int32 k = 0; k < 6; ++k) {
    SSNXT1(W, pos);
    EXPECT_EQ(CMNSYM.TOKIDX, k + 1);
    EXPECT_EQ(pos, k + 1);
    EXPECT_EQ(CMNSYM.TOKCLS, want[k].cls);
    EXPECT_EQ(CMNSYM.TOKCOD, want[k].code);
    EXPECT_EQ(CMNSYM.TOKLEN, want[k].len);
    EXPECT_EQ(current_text(), want[k].text);
    EXPECT_DOUBLE_EQ(CMNSYM.TOKVAL, want[k].val);
    // The rest of the field must be blanked at each read: without that, the "/" read after "Mixed
    // Case" would still be followed by "ixed Case".
    EXPECT_EQ(CMASYM.TOKTXT[want[k].len], ' ');
    EXPECT_EQ(CMASYM.TOKTXT[254], ' ');
  }
  // Columns count from 1 and belong to the last token read: longvariable starts in column 28 of
  // the command.
  EXPECT_EQ(CMNSYM.TOKCOL, 28);
  // Reading on at the end is harmless and changes nothing: the index stays at 7, one past the six
  // tokens.
  for (int32 again = 0; again < 3; ++again) {
    SSNXT1(W, pos);
    EXPECT_EQ(CMNSYM.TOKCLS, TK_END);
    EXPECT_EQ(CMNSYM.TOKCOD, 0);
    EXPECT_EQ(CMNSYM.TOKLEN, 0);
    EXPECT_EQ(CMNSYM.TOKIDX, 7);
    EXPECT_EQ(CMASYM.TOKTXT[0], ' ');
  }
}

TEST_F(Stack, Repositions) {
  stack("PROC A B C");
  // SSETPT names the token before the one wanted: with position 1 the next read gives token 2, A.
  SSETPT(W, pos, 1);
  SSNXT1(W, pos);
  EXPECT_EQ(current_text(), "A");
  SSETPT(W, pos, CMNSYM.TOKIDX - 1);   // read the current token again
  SSNXT1(W, pos);
  EXPECT_EQ(current_text(), "A");
  // SSDIRS needs no read after it: it makes the token with the given number current itself.
  SSDIRS(W, pos, 3);
  EXPECT_EQ(current_text(), "B");
  EXPECT_EQ(CMNSYM.TOKIDX, 3);
  SSNXT1(W, pos);
  EXPECT_EQ(current_text(), "C");
  SSETPT(W, pos, 4);
  SSNXT1(W, pos);
  EXPECT_EQ(CMNSYM.TOKCLS, TK_END);
  // A number past the end is brought back to one past the last token, 5 for these four tokens.
  SSDIRS(W, pos, 99);
  EXPECT_EQ(CMNSYM.TOKCLS, TK_END);
  EXPECT_EQ(CMNSYM.TOKIDX, 5);
}

TEST_F(Stack, AnyPositionIsSafe) {
  stack("PROC A");
  // The command has two tokens, so the valid positions are 0 to 2 and the end token is number 3;
  // these values lie well outside on both sides.
  for (int32 bad : {-100000, -1, 5, 1 << 30}) {
    pos = bad;
    SSNXT1(W, pos);
    EXPECT_TRUE(CMNSYM.TOKCLS == TK_END || CMNSYM.TOKIDX == 1) << bad;
    SSDIRS(W, pos, bad);
    EXPECT_TRUE(CMNSYM.TOKIDX >= 1 && CMNSYM.TOKIDX <= 3) << bad;
  }
  // Once the stack is deleted, reads must give the end token and not the tokens of the old
  // command.
  SSDELS(W, pos);
  SSNXT1(W, pos);
  EXPECT_EQ(CMNSYM.TOKCLS, TK_END);
}

TEST_F(Stack, LongTextIsCutToTheField) {
  std::string text(300, 'x');
  stack("TITLE '" + text + "'");
  SSNXT1(W, pos);
  SSNXT1(W, pos);
  // The field holds 255 characters, so 300 are cut to that and the last place, index 254, holds
  // text and not a padding blank.
  EXPECT_EQ(CMNSYM.TOKLEN, 255);
  EXPECT_EQ(CMASYM.TOKTXT[254], 'x');
}

// Keywords are stored as 8 characters, blank-padded or cut, plus the null of the literal. The
// matching rules depend on the padding, and an index is the place in the table counted from 1.
constexpr char SURVIVAL_WORDS[13][9] = {"INCLUDE ", "LISTWISE", "COMPARE ", "NOTABLE ",
                                        "CONDITIO", "APPROXIM", "PAIRWISE", "TABLES  ",
                                        "BOTH    ", "GROUPWIS", "TABLE   ", "EXACT   ",
                                        "NONE    "};
constexpr char SUBCOMMANDS[6][9] = {"CONTRAST", "PARTITIO", "PRINT   ",
                                    "PLOT    ", "PMEANS  ", "P       "};

struct Match {
  const char* token;
  int32 table;   // 0 the SURVIVAL keywords, 1 the subcommands
  int32 index;
};

// Exact matches come first, then abbreviations of three or more letters. TAB fits both TABLES and
// TABLE, and the earlier entry wins: 8, not 11.
const Match kMatches[] = {
    {"TABLES", 0, 8},
    {"TABLE", 0, 11},      // exact beats the abbreviation of TABLES
    {"TAB", 0, 8},
    {"CONDITIONAL", 0, 5}, // longer words compare on their first 8 characters
    {"APPROX", 0, 6},
    {"approx", 0, 6},
    {"INCLUDED", 0, 0},    // not a prefix of INCLUDE, not equal on 8
    {"EX", 0, 0},          // two letters are no abbreviation
    {"", 0, 0},
    {"PARTITION", 1, 2},
    {"CON", 1, 1},
    {"PRI", 1, 3},
    {"PL", 1, 0},
    {"P", 1, 6},           // a one-letter keyword given whole
    {"PMEANSX", 1, 0},
};

TEST(Keywords, AbbreviationsAndExactMatches) {
  for (const Match& m : kMatches) {
    KeyTable table = m.table == 0 ? KeyTable(SURVIVAL_WORDS) : KeyTable(SUBCOMMANDS);
    const int32 n = m.table == 0 ? 13 : 6;
    char field[255];
    // The matcher is given a field like TOKTXT, so the token must be followed by blanks up to the
    // end and not by a null.
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, m.token, std::strlen(m.token));
    int32 index = -1;
    EXPECT_EQ(QABMCH(field, table, n, index), m.index != 0) << m.token;
    EXPECT_EQ(index, m.index) << m.token;
    // These two see only the first 8 characters, so CONDITIONAL arrives as CONDITIO and must still
    // give the index that QABMCH finds in the full field.
    EXPECT_EQ(IABNDX(CText(field, 8), table, n), m.index) << m.token;
    EXPECT_EQ(IW8NDX(CText(field, 8), table, n), m.index) << m.token;
  }
  int32 index = -1;
  // With no entries to search, the index must still be written as 0 and not left at -1.
  EXPECT_FALSE(QABMCH("TABLES", SURVIVAL_WORDS, 0, index));
  EXPECT_EQ(index, 0);
}

TEST_F(Stack, ThreeLetterKeywords) {
  struct Case {
    const char* token;
    const char* pool;
    bool equal;
  };
  // Three characters are compared, with short words padded by blanks: VARIABLES passes as VAR, but
  // TOTAL fails against "TO " because its third letter is not blank. A quoted 'VAR' fails since
  // only words count as keywords.
  const Case cases[] = {
      {"VARIABLES", "VAR", true}, {"var", "VAR", true},   {"TO", "TO ", true},
      {"TOTAL", "TO ", false},    {"P", "P  ", true},     {"P", "P", true},
      {"PA", "P  ", false},       {"CI", "CI ", true},    {"'VAR'", "VAR", false},
      {"(", "(  ", false},
  };
  for (const Case& c : cases) {
    start(std::string("PROC ") + c.token);
    // The length goes with the text, so a pool entry given as "P" without padding must act like "P
    // ".
    EXPECT_EQ(QEQUAL(CText(c.pool, static_cast<int32>(std::strlen(c.pool)))), c.equal) << c.token;
  }
}

TEST(Names, ComparisonsAndSearches) {
  const char names[] = "ALPHA   BETA    GAMMA   BETA    ";
  int32 index = -1;
  EXPECT_TRUE(QMTQI8("BETA    ", names, 4, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(QMTQI8("DELTA   ", names, 4, index));
  EXPECT_EQ(index, 0);
  // GAMMA is the third name, and a count of 2 ends the search before it.
  EXPECT_FALSE(QMTQI8("GAMMA   ", names, 2));
  // INAMCP returns 0 for equal names, the reverse of the Q routines, which return true.
  EXPECT_EQ(INAMCP("ALPHA   ", names), 0);
  EXPECT_NE(INAMCP("ALPHB   ", names), 0);
  // The numbers after each name are start positions from 1, and the last is the length: five
  // characters cover COVAR, eight also take in the differing digit.
  EXPECT_TRUE(QCMPNN("COVAR1  ", 1, "COVAR2  ", 1, 5));
  EXPECT_FALSE(QCMPNN("COVAR1  ", 1, "COVAR2  ", 1, 8));
  EXPECT_TRUE(QCMPCC("OF      ", 1, "OF      XYZ", 1, 8));
  EXPECT_TRUE(QCMPCN("OUT", 1, "XOUTPUT ", 2, 3));
  EXPECT_FALSE(QCMPNC("F ", 1, "V ", 1, 2));
  // A start position of 0 lies before the text, so the answer is false even though the letters
  // agree.
  EXPECT_FALSE(QCMPCC("A", 0, "A", 1, 1));
  EXPECT_TRUE(QABEQL("DECREM", "DECREM  ", 8));
  EXPECT_FALSE(QABEQL("DECREMENTAL", "DECREM  ", 8));
  EXPECT_TRUE(QBLNKC("        ", 8));
  EXPECT_FALSE(QBLNKN("       X", 8));
  EXPECT_TRUE(QCHEQL('a', 'a'));
  EXPECT_TRUE(QCHNEQ('a', 'A'));

  // Four slots of six characters, the first and last blank. Looking for a blank name therefore
  // finds the first free slot.
  const char slots[] = "      WORKA WORKB       ";
  EXPECT_EQ(IWDNDX("WORKB ", slots, 6, 6, 4), 3);
  EXPECT_EQ(IWDNDX("      ", slots, 6, 6, 4), 1);
  EXPECT_EQ(IWDNDX("workb ", slots, 6, 6, 4), 0);   // case counts
  EXPECT_EQ(IWDNDX("WORK", slots, 4, 6, 4), 0);      // the entry's rest is not blank

  const int32 codes[] = {11, 34, 31};
  EXPECT_TRUE(QSIMTC(31, codes, 3, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(QSIMTC(31, codes, 2, index));
  EXPECT_TRUE(QIMTC(11, codes, 3, index));
  EXPECT_EQ(index, 1);

  EXPECT_TRUE(QDINT(-3.0));
  EXPECT_FALSE(QDINT(2.5));
  EXPECT_FALSE(QDINT(std::nan("")));
  // Neither == nor a byte comparison gives this result: NaN must equal NaN, and -0.0 must equal
  // 0.0.
  const double a[] = {1.0, std::nan(""), -0.0}, b[] = {1.0, std::nan(""), 0.0}, c[] = {1.0, 2.0, 0.0};
  EXPECT_TRUE(QOBVEQ(a, b, 3));
  EXPECT_FALSE(QOBVEQ(a, c, 3));
}

struct Parts {
  const char* name;
  const char* root;
  // -1 means the name has no number at the end, which keeps SCORE apart from X0, whose number is
  // 0.
  int32 number;
};

// Leading zeros stay with the root, since the number alone could not bring them back: X007 splits
// into X00 and 7. Only digits at the end count, so A1B2345 keeps its first 1.
const Parts kParts[] = {
    {"Y1      ", "Y       ", 1},   {"MEAS12  ", "MEAS    ", 12}, {"X0      ", "X       ", 0},
    {"X007    ", "X00     ", 7},   {"X00     ", "X0      ", 0},  {"SCORE   ", "SCORE   ", -1},
    {"A1B2345 ", "A1B     ", 2345}, {"T       ", "T       ", -1},
};

TEST(Names, SplitAndJoinAreInverse) {
  for (const Parts& p : kParts) {
    char root[8], name[8];
    int32 number = -99;
    SPLIT(p.name, root, number);
    EXPECT_EQ(std::string(root, 8), p.root) << p.name;
    EXPECT_EQ(number, p.number) << p.name;
    // For a number of -1 the join must give the root alone, or SCORE would not come back
    // unchanged.
    JOIN(root, number, name);
    EXPECT_EQ(std::string(name, 8), p.name);
  }
  char name[8];
  JOIN("T       ", 12, name);
  EXPECT_EQ(std::string(name, 8), "T12     ");
  // No room for root and number: the root gives way, so the names stay distinct.
  JOIN("COLUMNS ", 9, name);
  EXPECT_EQ(std::string(name, 8), "COLUMNS9");
  JOIN("COLUMNS ", 10, name);
  EXPECT_EQ(std::string(name, 8), "COLUMN10");
  // Three digits leave room for 8 - 3 = 5 characters of the root.
  JOIN("COLUMNS ", 100, name);
  EXPECT_EQ(std::string(name, 8), "COLUM100");
}

TEST(Names, NameCheck) {
  struct Case {
    const char* name;
    int32 length;
    int32 code;
  };
  // Code 2 is a bad or absent first character, 3 a bad later one or a final period, 4 more than 8
  // characters, 5 a reserved word. Trailing blanks do not count, and the last row is valid because
  // only its first 8 characters are passed.
  const Case cases[] = {
      {"RESID", 5, 0},     {"resid_2", 7, 0},  {"A.B", 3, 0},     {"@X", 2, 0},
      {"RESID   ", 8, 0},  {"1X", 2, 2},       {"_X", 2, 2},      {"", 0, 2},
      {"  ", 2, 2},        {"A-B", 3, 3},      {"AB.", 3, 3},     {"A B", 3, 3},
      {"ABCDEFGHI", 9, 4}, {"WITH", 4, 5},     {"by", 2, 5},      {"ALL", 3, 5},
      {"TOO", 3, 0},       {"ABCDEFGHI", 8, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DIVART(c.length, CText(c.name, static_cast<int32>(std::strlen(c.name)))), c.code)
        << c.name;
}

struct Range {
  const char* text;     // from the "(" on
  // 0 is a complete range, 1 a form that cannot be read, 2 a low end above the high end.
  int32 rc;
  double lo, hi;        // 7.0 when the reader is to leave the value alone
  const char* after;    // the current token's text afterwards; "" at the end
};

// This must differ from each bound in the table, or a value left alone could not be told from one
// that was read.
constexpr double UNSET = 7.0;
// A complete range leaves the token after the ")" current, also when its ends are reversed. A
// malformed one stops at the token that did not fit, and bounds read before it keep their values:
// "(4) B" sets only the low end and stops at ")".
const Range kRanges[] = {
    {"(1, 3) X", 0, 1, 3, "X"},
    {"(1 3)", 0, 1, 3, ""},
    {"(-2,5) /", 0, -2, 5, "/"},
    {"(LO, 5)", 0, -1e300, 5, ""},
    {"(lowest thru", 1, -1e300, UNSET, "THRU"},
    {"(1, HIGHEST)", 0, 1, 1e300, ""},
    {"(HI, 1)", 2, 1e300, 1, ""},
    {"(5, 1) /", 2, 5, 1, "/"},
    {"(3, 3)", 0, 3, 3, ""},
    {"(4) B", 1, 4, UNSET, ")"},
    {"()", 1, UNSET, UNSET, ")"},
    {"(A, 2)", 1, UNSET, UNSET, "A"},
    {"(1, 2", 1, 1, 2, ""},
    {"(1, 2, 3)", 1, 1, 2, ","},
    {"X (1,2)", 1, UNSET, UNSET, "X"},
};

TEST_F(Stack, ValueRanges) {
  // LO and HI take their values from these two fields, so setting them here fixes what the table
  // expects.
  CMNMCH.RNGLO = -1e300;
  CMNMCH.RNGHI = 1e300;
  for (const Range& r : kRanges) {
    start(std::string("PROC ") + r.text);
    double lo = UNSET, hi = UNSET;
    int32 rc = -1;
    UTRNGE(W, pos, 0, 0, lo, hi, rc);
    EXPECT_EQ(rc, r.rc) << r.text;
    EXPECT_EQ(lo, r.lo) << r.text;
    EXPECT_EQ(hi, r.hi) << r.text;
    EXPECT_EQ(current_text(), r.after) << r.text;
    // An empty text alone does not prove the end was reached, so the token class is checked with
    // it.
    EXPECT_EQ(CMNSYM.TOKCLS == TK_END, r.after[0] == '\0') << r.text;
  }
}

constexpr char CRITERIA[5][9] = {"ITER    ", "SSCON   ", "PCON    ", "RCON    ", "CKDER   "};

TEST_F(Stack, KeywordValueLists) {
  // The expected numbers are places in this command, counted from CRITERIA as 1 with each
  // parenthesis a token of its own: SSCON is 6 and the "/" is 22.
  start("CRITERIA ITER ( 100 ) SSCON ( ) PCON BOGUS ( 1 2 ) RCON ( ( 2 ) 3 ) / ITER ( 5 )");
  int32 info[15];
  // The reader must write 0 for what is not given; starting from -1 shows an entry it skipped.
  std::fill(std::begin(info), std::end(info), -1);
  PRKWLT(W, pos, 16615, 3, 5, CRITERIA, info);
  // Three numbers per keyword: its own token, then the first and last value tokens. An empty pair
  // of parentheses gives a last one below the first, so a loop from first to last runs no times.
  const int32 want[15] = {2, 4, 4,      // ITER(100): one value token
                          6, 8, 7,      // SSCON(): the last value token before the first
                          9, 0, 0,      // PCON without a value
                          15, 17, 20,   // RCON((2) 3): the whole group
                          0, 0, 0};     // CKDER not given
  for (int32 k = 0; k < 15; ++k) EXPECT_EQ(info[k], want[k]) << k;
  // Reading stops at the slash, so the second ITER does not replace the 2, 4, 4 of the first.
  EXPECT_EQ(CMNSYM.TOKCOD, TC_SLASH);
  EXPECT_EQ(CMNSYM.TOKIDX, 22);
  const std::string all = listing();
  EXPECT_NE(all.find("Error 16615"), std::string::npos) << all;
  // The first and last finds are the same place: the group after BOGUS is skipped whole and does
  // not report its four tokens again.
  EXPECT_EQ(all.find("Error 16615"), all.rfind("Error 16615")) << all;   // BOGUS once
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
}

TEST_F(Stack, KeywordValueListStrayValue) {
  start("SAVE (1) RESID ( 2");
  int32 info[9];
  constexpr char SAVE[3][9] = {"DERIVATI", "PREDICTE", "RESIDUAL"};
  PRKWLT(W, pos, 16631, 3, 3, SAVE, info);
  EXPECT_TRUE(reported(16631));
  // The stray "(1)" is reported but does not stop the reader. RESID is token 5, and as the third
  // keyword it has entries 6 to 8.
  EXPECT_EQ(info[6], 5);
  EXPECT_EQ(info[7], 7);
  EXPECT_EQ(info[8], 7);   // unclosed at the end: the value runs to the last token
  EXPECT_EQ(CMNSYM.TOKCLS, TK_END);
}

// A small active file: A; B a 12-character string (two slots); C; D; E; LONGNAME.
// Indices: A 1, B 2, C 4, D 5, E 6, LONGNAME 7.
void make_file() {
  host::ActiveFile& f = host::active();
  f.reset();
  f.defined = true;
  for (const char* name : {"A", "B", "C", "D", "E", "LONGNAME"}) {
    host::Variable v;
    host::name8(name, v.name);
    v.width = std::strcmp(name, "B") == 0 ? 12 : 0;
    f.dict.add(v);
  }
  host::Variable t2;   // made from the column response.t2, next to one that kept its name
  host::name8("RESPONS1", t2.name);
  t2.longname = "response.t2";
  // Added last, after LONGNAME at 7, so its index is 8.
  f.dict.add(t2);
}

struct List {
  const char* text;                 // after the command name
  std::vector<int32> stops;
  // The capacity of the whole list, with the index already in it counted.
  int32 max;
  std::vector<int32> indices;       // appended after the one index already in the list
  int32 message;                    // 0 none
  const char* after;                // current token afterwards
};

// Codes 11, 13, 31 and 34 let a list end at "/", "(", WITH and BY; without its code the same token
// is error 702. TO runs in file order and skips the second slot of B: A TO C is 1, 2, 4. A TO E
// needs 1 + 5 = 6 places, so a maximum of 5 gives 704, and a failed list adds nothing.
const List kLists[] = {
    {"A B C", {}, 10, {1, 2, 4}, 0, ""},
    {"A TO C BY D", {34}, 10, {1, 2, 4}, 0, "BY"},
    {"a to c / d", {11, 34}, 10, {1, 2, 4}, 0, "/"},
    {"E A ( 1 )", {13}, 10, {6, 1}, 0, "("},
    {"D TO D WITH X", {11, 31}, 10, {5}, 0, "WITH"},
    {"LONGNAMEXY", {}, 10, {}, 708, "LONGNAMEXY"},   // never LONGNAME, its first 8 characters
    {"Response.T2 TO Response.T2 A", {}, 10, {8, 1}, 0, ""},   // a column's original name
    {"LONGNAME TO RESPONSE.T1", {}, 10, {}, 708, "RESPONSE.T1"},
    {"C TO A", {}, 10, {}, 703, "A"},
    {"A X", {}, 10, {}, 701, "X"},
    {"A 5", {}, 10, {}, 702, "5"},
    {"A TO / B", {11}, 10, {}, 702, "/"},
    {"A ( 1 )", {11}, 10, {}, 702, "("},
    {"BY A", {}, 10, {}, 702, "BY"},             // a keyword is no name
    {"/ A", {11}, 10, {}, 702, "/"},             // an empty list
    {"", {}, 10, {}, 702, ""},
    {"A B C", {}, 3, {}, 704, ""},               // one index is in the list already
    {"A TO E", {}, 5, {}, 704, ""},
    {"A B", {}, 3, {1, 2}, 0, ""},
};

TEST_F(Stack, VariableLists) {
  make_file();
  for (const List& c : kLists) {
    clear_listing();
    start(std::string("PROC ") + c.text);
    // The 99 stands for an entry from an earlier call, which the reader must append after and not
    // overwrite.
    int32 list[12] = {99};
    int32 count = 1;
    // Starting from 7 shows that the reader also writes the flag on success.
    flag err = 7;
    PRVRLT(W, pos, 0, 1, c.stops.data(), static_cast<int32>(c.stops.size()), list, c.max, count,
           err);
    const bool failed = c.message != 0;
    EXPECT_EQ(err, failed ? 1 : 0) << c.text;
    EXPECT_EQ(CMNGLB.ERRFLG, failed ? 1 : 0) << c.text;
    if (c.message != 0) {
      EXPECT_TRUE(reported(c.message)) << c.text << "\n" << listing();
    } else {
      EXPECT_EQ(listing(), "") << c.text;
    }
    // After a failure the count must still be 1, which makes this range empty.
    std::vector<int32> got(list + 1, list + count);
    EXPECT_EQ(list[0], 99);
    EXPECT_EQ(got, c.indices) << c.text;
    EXPECT_EQ(current_text(), c.after) << c.text;
  }
}

TEST_F(Stack, VariableListWithoutActiveFile) {
  // No file was made after the reset in SetUp, so even a well-formed name has nothing to be looked
  // up in.
  start("PROC A");
  int32 list[2], count = 0;
  flag err = 0;
  const int32 slash = TC_SLASH;
  PRVRLT(W, pos, 0, 1, &slash, 1, list, 2, count, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(reported(4096));
}

TEST_F(Stack, NamesFromAnEarlierList) {
  make_file();
  // The results are places in this list counted from 1, not file indices: A is file index 1 but
  // place 2.
  const int32 survival[] = {4, 1, 6};   // C, A, E
  const int32 stops[] = {TC_SLASH, TC_BY};
  struct Case {
    const char* text;
    std::vector<int32> positions;
    int32 message;
  };
  // D is in the file but not in the earlier list, error 706; Q is not in the file at all, error
  // 701. TO still runs in file order, so a variable between the ends that the list lacks makes the
  // range fail.
  const Case cases[] = {
      {"A E BY C", {2, 3}, 0},
      {"E / A", {3}, 0},
      {"D", {}, 706},
      {"A TO C", {}, 706},     // B and C lie between; B is not in the list
      {"Q", {}, 701},
  };
  for (const Case& c : cases) {
    clear_listing();
    start(std::string("PLOTS ") + c.text);
    int32 list2[4] = {0};
    int32 count = 0;
    flag err = 0;
    PRVRL2(W, pos, 0, stops, 2, survival, 3, 1, list2, 4, count, err);
    EXPECT_EQ(err, c.message ? 1 : 0) << c.text;
    if (c.message) {
      EXPECT_TRUE(reported(c.message)) << c.text;
    }
    EXPECT_EQ(std::vector<int32>(list2, list2 + count), c.positions) << c.text;
  }
}

TEST(Names, IndicesToNames) {
  make_file();
  // Unusable indices give eight blanks and keep their place, so name k always starts at character
  // 8 * k.
  const int32 indices[] = {4, 1, 3, 0, 7};   // 3 is B's second slot, 0 no variable
  char names[40];
  DIVNML(5, indices, names, nullptr);
  EXPECT_EQ(std::string(names, 40),
            std::string("C       A       ") + std::string(16, ' ') + "LONGNAME");
  // This test does not use the fixture, so it has to clear the global file itself.
  host::active().reset();
}

}  // namespace
