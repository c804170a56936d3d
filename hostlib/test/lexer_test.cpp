// The command reader and the tokenizer: where commands end, comments, inline data,
// each kind of token, signs, lexical errors and token positions.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "host/koracom.h"
#include "hostlib/tokens/lexer.h"

namespace {

using host::CommandReader;
using host::CommandText;
using host::Token;

// The token texts of a command joined by single blanks.
std::string joined(const std::vector<Token>& tokens) {
  // The blank depends on whether `s` holds anything yet, so an empty first token adds nothing to
  // the result. Class, code and value do not show here; tests that need them look at the tokens
  // themselves.
  std::string s;
  for (const Token& t : tokens) s += (s.empty() ? "" : " ") + t.text;
  return s;
}

// One expected or actual command: its joined tokens and the line it starts on, counted from 1 over
// the whole input, blank and comment lines included.
struct Read {
  std::string text;
  int32 line;
};

// Uses a reader without a command-name test, so a word in column 1 starts a new command whatever
// it is. The same `cmd` and `error` serve every call, so what is wanted is copied out before the
// next one. An input with a lexical error fails here through the check on `error`.
std::vector<Read> read_all(const std::string& file) {
  std::istringstream in(file);
  CommandReader reader(in);
  CommandText cmd;
  std::string error;
  std::vector<Read> out;
  while (reader.next(cmd, error)) {
    EXPECT_EQ(error, "") << file;
    out.push_back({joined(cmd.tokens), cmd.line});
  }
  return out;
}

struct Split {
  const char* file;
  std::vector<Read> commands;
};

// A continuation character in column 1 is still text of the command: in "LIST A\n+ B\n-1\n.5.\n"
// the plus comes out as a token, -1 and .5 as numbers, and only the last period ends the command.
// COMMENTS shows that the comment word must match whole, not just as a prefix.
const Split kSplits[] = {
    // A period at the end of a line ends the command; one inside a line does not.
    {"LIST A.B X.\nLIST Y.\n", {{"LIST A.B X", 1}, {"LIST Y", 2}}},
    // Continuation lines start with a blank, a tab, + - or . in column 1.
    {"MANOVA Y1\n  BY A(1,2)\n\tWITH X.\n", {{"MANOVA Y1 BY A ( 1 , 2 ) WITH X", 1}}},
    {"LIST A\n+ B\n-1\n.5.\n", {{"LIST A + B -1 .5", 1}}},
    // A blank line ends a command without a period, and so does a new line in column 1.
    {"LIST A\n\nLIST B\nSET WIDTH 80\n", {{"LIST A", 1}, {"LIST B", 3}, {"SET WIDTH 80", 4}}},
    // Blank lines between commands and a lone period produce nothing.
    {"\n\n   \n.\nLIST.\n", {{"LIST", 5}}},
    // Keywords come upper-cased; an indented first line still starts a command.
    {"list a.\n   set width=80.\n", {{"LIST A", 1}, {"SET WIDTH = 80", 2}}},
    // Comment commands are passed over, quotes in them included, up to the command end.
    {"* it's a comment\n  that goes on.\nLIST A.\n", {{"LIST A", 3}}},
    {"COMMENT don't read this.\ncomment \"either\nLIST B.\n", {{"LIST B", 3}}},
    {"LIST A\n* comment line ends LIST\nLIST B.\n", {{"LIST A", 1}, {"LIST B", 3}}},
    {"COMMENTS = 1.\n", {{"COMMENTS = 1", 1}}},
    // Carriage returns of DOS line ends are dropped.
    {"LIST A.\r\nLIST B.\r\n", {{"LIST A", 1}, {"LIST B", 2}}},
};

TEST(CommandReader, SplitsCommands) {
  for (const Split& c : kSplits) {
    std::vector<Read> got = read_all(c.file);
    // Must be an ASSERT: the loop below indexes both vectors by the same `i`. A wrong count
    // therefore ends the test, and later rows are not tried.
    ASSERT_EQ(got.size(), c.commands.size()) << c.file;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.commands[i].text) << c.file;
      EXPECT_EQ(got[i].line, c.commands[i].line) << c.file;
    }
  }
}

// `text` keeps the line break, the indentation and the closing period, which the tokens lose; only
// the line end after the period is left out.
TEST(CommandReader, KeepsTheCommandAsWritten) {
  std::istringstream in("LIST A\n  B.\n");
  CommandReader reader(in);
  CommandText cmd;
  std::string error;
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_EQ(cmd.text, "LIST A\n  B.");
  EXPECT_FALSE(reader.next(cmd, error));
}

TEST(CommandReader, InlineDataIsRaw) {
  std::istringstream in(
      "DATA LIST FREE / A B.\n"
      "BEGIN DATA.\n"
      "1 2\n"
      "\n"
      "  3, 'it''s'   \n"
      "* not a comment.\n"
      "  end data.\n"
      "LIST.\n");
  CommandReader reader(in);
  CommandText cmd;
  std::string error;
  ASSERT_TRUE(reader.next(cmd, error));
  // The first call delivered DATA LIST; this one replaces it in `cmd` with BEGIN DATA and its data
  // lines.
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_EQ(joined(cmd.tokens), "BEGIN DATA");
  EXPECT_FALSE(cmd.unterminated);
  ASSERT_EQ(cmd.data.size(), 4u);
  EXPECT_EQ(cmd.data[0].text, "1 2");
  EXPECT_EQ(cmd.data[0].line, 3);
  EXPECT_EQ(cmd.data[1].text, "");
  EXPECT_EQ(cmd.data[2].text, "  3, 'it''s'   ");
  EXPECT_EQ(cmd.data[3].text, "* not a comment.");
  EXPECT_EQ(cmd.data[3].line, 6);
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_EQ(joined(cmd.tokens), "LIST");
  EXPECT_EQ(cmd.line, 8);
}

TEST(CommandReader, BeginDataWithoutPeriodEndsAtItsLine) {
  // The data line starts with a blank: without the rule it would continue BEGIN DATA.
  std::istringstream in("begin data\n 1 2\nEND DATA\n");
  CommandReader reader(in);
  CommandText cmd;
  std::string error;
  ASSERT_TRUE(reader.next(cmd, error));
  ASSERT_EQ(cmd.data.size(), 1u);
  EXPECT_EQ(cmd.data[0].text, " 1 2");
  // END DATA was used up together with the data, so it does not come back as a command of its own.
  EXPECT_FALSE(reader.next(cmd, error));
}

// END DATAX is not the closing line, so it is stored as the third data line after "1" and "2". The
// command is still delivered, with `unterminated` set, and the input is then used up.
TEST(CommandReader, MissingEndData) {
  std::istringstream in("BEGIN DATA.\n1\n2\nEND DATAX\n");
  CommandReader reader(in);
  CommandText cmd;
  std::string error;
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_TRUE(cmd.unterminated);
  EXPECT_EQ(cmd.data.size(), 3u);
  EXPECT_FALSE(reader.next(cmd, error));
}

TEST(CommandReader, EndDataElsewhereIsACommand) {
  std::vector<Read> got = read_all("END DATA.\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "END DATA");
}

// `next` returns true for a command with a lexical error; a caller has to look at `errnum` or
// `error`. Tokens before the error stay and the rest are dropped, so LIST 1.2.3 A. keeps LIST but
// not A. Column 7 is the opening quote: five letters, a blank, then the quote.
TEST(CommandReader, LexicalErrorKeepsTheCommand) {
  std::istringstream in("TITLE 'open\nLIST 1.2.3 A.\nLIST B.\n");
  CommandReader reader(in);
  CommandText cmd;
  std::string error;
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_EQ(cmd.errnum, host::LEX_STRING);
  EXPECT_EQ(joined(cmd.tokens), "TITLE");
  EXPECT_NE(error.find("line 1, column 7"), std::string::npos) << error;
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_EQ(cmd.errnum, host::LEX_NUMBER);
  EXPECT_EQ(joined(cmd.tokens), "LIST");
  ASSERT_TRUE(reader.next(cmd, error));
  // The good command clears both the text and the number left by the one before, though the test
  // resets neither.
  EXPECT_EQ(error, "");
  EXPECT_EQ(cmd.errnum, 0);
  EXPECT_EQ(joined(cmd.tokens), "LIST B");
}

struct Kind {
  const char* text;
  int32 cls;
  int32 code;
  const char* out;
};

// Words are upper-cased and strings are not; a doubled quote inside a string becomes one. Symbols
// take the longest match: "&**" is one token, not "&*" and "*". TOTAL stays a plain word although
// it begins with TO, and the two bytes of the last row stay together as one symbol.
const Kind kKinds[] = {
    {"abc_1$#@", TK_WORD, 0, "ABC_1$#@"},
    {"Meas.1", TK_WORD, 0, "MEAS.1"},
    {"verylongname", TK_WORD, 0, "VERYLONGNAME"},
    {"to", TK_WORD, TC_TO, "TO"},
    {"With", TK_WORD, TC_WITH, "WITH"},
    {"BY", TK_WORD, TC_BY, "BY"},
    {"all", TK_WORD, TC_RESERVED, "ALL"},
    {"AND", TK_WORD, TC_RESERVED, "AND"},
    {"eq", TK_WORD, TC_RESERVED, "EQ"},
    {"GE", TK_WORD, TC_RESERVED, "GE"},
    {"GT", TK_WORD, TC_RESERVED, "GT"},
    {"le", TK_WORD, TC_RESERVED, "LE"},
    {"LT", TK_WORD, TC_RESERVED, "LT"},
    {"NE", TK_WORD, TC_RESERVED, "NE"},
    {"not", TK_WORD, TC_RESERVED, "NOT"},
    {"OR", TK_WORD, TC_RESERVED, "OR"},
    {"TOTAL", TK_WORD, 0, "TOTAL"},
    {"'It''s'", TK_STRING, 0, "It's"},
    {"\"say \"\"hi\"\"\"", TK_STRING, 0, "say \"hi\""},
    {"'a\"b'", TK_STRING, 0, "a\"b"},
    {"''", TK_STRING, 0, ""},
    {"<", TK_SYMBOL, TC_LT, "<"},
    {">", TK_SYMBOL, TC_GT, ">"},
    {"=", TK_SYMBOL, TC_EQ, "="},
    {"<=", TK_SYMBOL, TC_LE, "<="},
    {">=", TK_SYMBOL, TC_GE, ">="},
    {"<>", TK_SYMBOL, TC_NE, "<>"},
    {"^=", TK_SYMBOL, TC_NE, "^="},
    {"~=", TK_SYMBOL, TC_NE, "~="},
    {"+", TK_SYMBOL, TC_PLUS, "+"},
    {"-", TK_SYMBOL, TC_MINUS, "-"},
    {"*", TK_SYMBOL, TC_STAR, "*"},
    {"/", TK_SYMBOL, TC_SLASH, "/"},
    {"**", TK_SYMBOL, TC_POWER, "**"},
    {"(", TK_SYMBOL, TC_LPAREN, "("},
    {")", TK_SYMBOL, TC_RPAREN, ")"},
    {",", TK_SYMBOL, TC_COMMA, ","},
    {":", TK_SYMBOL, TC_COLON, ":"},
    {";", TK_SYMBOL, TC_SEMI, ";"},
    {"{", TK_SYMBOL, TC_LBRACE, "{"},
    {"}", TK_SYMBOL, TC_RBRACE, "}"},
    {"&*", TK_SYMBOL, TC_AMPSTAR, "&*"},
    {"&/", TK_SYMBOL, TC_AMPSLASH, "&/"},
    {"&**", TK_SYMBOL, TC_AMPPOWER, "&**"},
    {"`", TK_SYMBOL, TC_GRAVE, "`"},
    {"&", TK_SYMBOL, TC_AMP, "&"},
    {"|", TK_SYMBOL, TC_BAR, "|"},
    {"~", TK_SYMBOL, TC_TILDE, "~"},
    {"!", TK_SYMBOL, TC_BANG, "!"},
    {"?", TK_SYMBOL, TC_QUERY, "?"},
    {"%", TK_SYMBOL, TC_OTHER, "%"},
    {"^", TK_SYMBOL, TC_OTHER, "^"},
    {"\xc3\xa9", TK_SYMBOL, TC_OTHER, "\xc3\xa9"},
};

TEST(Tokenize, EachKind) {
  for (const Kind& k : kKinds) {
    std::string error;
    std::vector<Token> t = host::tokenize(k.text, 1, error);
    EXPECT_EQ(error, "") << k.text;
    // This count is what proves the longest match; a symbol split in two would fail here before
    // its code is looked at.
    ASSERT_EQ(t.size(), 1u) << k.text;
    EXPECT_EQ(t[0].cls, k.cls) << k.text;
    EXPECT_EQ(t[0].code, k.code) << k.text;
    EXPECT_EQ(t[0].text, k.out) << k.text;
  }
}

// A period is part of a word only with more of the word behind it, as in MEAS.1. The X at the end
// keeps the second period inside the command, since a final one yields no token.
TEST(Tokenize, PeriodInsideACommand) {
  std::string error;
  std::vector<Token> t = host::tokenize("A . B A. X", 1, error);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[1].code, TC_PERIOD);
  EXPECT_EQ(t[3].text, "A");      // a word does not end with a period
  EXPECT_EQ(t[4].code, TC_PERIOD);
  EXPECT_EQ(joined(t), "A . B A . X");
}

struct Number {
  const char* text;
  double value;
};

const Number kNumbers[] = {
    {"12", 12.0}, {"0.25", 0.25}, {".5", 0.5}, {"5.", 5.0}, {"1E3", 1000.0},
    {"2.5e-2", 0.025}, {"1E+2", 100.0}, {"-3", -3.0}, {"+4.5", 4.5}, {"-.5", -0.5},
    {"1.E1", 10.0},
};

TEST(Tokenize, Numbers) {
  for (const Number& n : kNumbers) {
    std::string error;
    // A word follows, so that a final period is not taken for the end of the command.
    std::vector<Token> t = host::tokenize(std::string(n.text) + " X", 1, error);
    EXPECT_EQ(error, "") << n.text;
    ASSERT_EQ(t.size(), 2u) << n.text;
    EXPECT_EQ(t[0].cls, TK_NUMBER) << n.text;
    EXPECT_DOUBLE_EQ(t[0].val, n.value) << n.text;
    // The text keeps the number as written, sign and exponent included: "1E+2" is not turned into
    // "100".
    EXPECT_EQ(t[0].text, n.text);
  }
}

struct Sign {
  const char* text;
  const char* tokens;   // texts joined by blanks
};

// A sign joins the number when a digit or decimal point follows at once and no operand touches it
// on the left. So "X-1" gives three tokens but "X -1" two, and in "--1" only the second sign
// belongs to the 1.
const Sign kSigns[] = {
    {"A(-1,1)", "A ( -1 , 1 )"},
    {"1 -1", "1 -1"},
    {"X-1", "X - 1"},
    {"X -1", "X -1"},
    {"2-1", "2 - 1"},
    {"(A)-1", "( A ) - 1"},
    {"{1}-2", "{ 1 } - 2"},
    {"B_-1", "B_ - 1"},
    {"=-.5", "= -.5"},
    {"--1", "- -1"},
    {"- 1", "- 1"},
    {"-X", "- X"},
    {"+1", "+1"},
};

TEST(Tokenize, SignsBelongToNumbersOnlyAfterNoOperand) {
  for (const Sign& s : kSigns) {
    std::string error;
    EXPECT_EQ(joined(host::tokenize(s.text, 1, error)), s.tokens) << s.text;
    EXPECT_EQ(error, "") << s.text;
  }
}

struct Bad {
  const char* text;
  int32 errnum;
  const char* kept;
};

// `kept` holds the tokens before the bad one; nothing after it survives, as B in "A 1.2.3 B"
// shows. A string needs the same quote that opened it. 1E999 is well formed but too large for a
// double, and counts as a number error too.
const Bad kBad[] = {
    {"LIST 'abc", host::LEX_STRING, "LIST"},
    {"LIST \"abc'", host::LEX_STRING, "LIST"},
    {"LIST 'abc\n'", host::LEX_STRING, "LIST"},     // a string ends on its line
    {"LIST 'abc.", host::LEX_STRING, "LIST"},       // the period ends the command
    {"A 1.2.3 B", host::LEX_NUMBER, "A"},
    {"A 1E", host::LEX_NUMBER, "A"},
    {"A 1E+ B", host::LEX_NUMBER, "A"},
    {"A B 3X", host::LEX_NUMBER, "A B"},
    {"A 1..2", host::LEX_NUMBER, "A"},
    {"A 1E999", host::LEX_NUMBER, "A"},
};

TEST(Tokenize, LexicalErrors) {
  for (const Bad& b : kBad) {
    std::string error;
    int32 errnum = 0;
    // This form also returns the error number, which starts at 0 here so that a missing report
    // cannot pass.
    std::vector<Token> t = host::tokenize(b.text, 1, error, errnum);
    EXPECT_EQ(errnum, b.errnum) << b.text;
    EXPECT_NE(error, "") << b.text;
    EXPECT_EQ(joined(t), b.kept) << b.text;
  }
}

TEST(Tokenize, LinesAndColumns) {
  std::string error;
  std::vector<Token> t = host::tokenize("MANOVA Y\n  BY\tA(1,2).", 7, error);
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0].line, 7);
  EXPECT_EQ(t[0].col, 1);
  EXPECT_EQ(t[1].col, 8);
  EXPECT_EQ(t[2].line, 8);
  EXPECT_EQ(t[2].col, 3);
  EXPECT_EQ(t[3].col, 6);     // a tab counts as one column
  EXPECT_EQ(t[5].col, 8);
  EXPECT_EQ(t[8].col, 11);
  std::string where;
  host::tokenize("A\n B 1.2.3", 3, where);
  EXPECT_NE(where.find("\"1.2.3\" at line 4, column 4"), std::string::npos) << where;
}

}  // namespace

namespace {

// Matches whole, upper-case words only. BY is left out, which lets a BY in column 1 continue a
// MANOVA command.
bool known_command(const std::string& word) {
  return word == "LIST" || word == "MANOVA" || word == "SET" || word == "BEGIN" || word == "END";
}

// `noperiod` runs parallel to `commands` and needs one entry for each, because the test indexes
// both with the same counter.
struct Layout {
  const char* file;
  std::vector<Read> commands;
  std::vector<bool> noperiod;
};
const Layout kLayouts[] = {
    // Subcommands and words that are no command continue, in column 1 or not, across blanks.
    {"MANOVA Y BY A(1,2)\n/PRINT=CELLINFO\n\n  \t\n/DESIGN.\nLIST.\n",
     {{"MANOVA Y BY A ( 1 , 2 ) / PRINT = CELLINFO / DESIGN", 1}, {"LIST", 6}}, {false, false}},
    {"MANOVA Y\nBY SP(1,3)\n/DESIGN.\n", {{"MANOVA Y BY SP ( 1 , 3 ) / DESIGN", 1}}, {false}},
    // A command name in column 1 ends the open command, which then had no period.
    {"LIST A\nLIST B.\n", {{"LIST A", 1}, {"LIST B", 2}}, {true, false}},
    {"LIST A\n\nSET WIDTH 80\n", {{"LIST A", 1}, {"SET WIDTH 80", 3}}, {true, false}},
    // Indented, a command name is just a word of the open command.
    {"LIST A\n  SET B.\n", {{"LIST A SET B", 1}}, {false}},
    // The byte-order mark some editors write first is no part of the first command.
    {"\xEF\xBB\xBFLIST A.\n", {{"LIST A", 1}}, {false}},
};

TEST(CommandReader, CommandLayout) {
  for (const Layout& c : kLayouts) {
    std::istringstream in(c.file);
    CommandReader reader(in, known_command);
    CommandText cmd;
    std::string error;
    size_t k = 0;
    while (reader.next(cmd, error)) {
      // Stops before the vectors are read past their end if the reader delivers too many commands;
      // the check after the loop catches too few.
      ASSERT_LT(k, c.commands.size()) << c.file;
      EXPECT_EQ(joined(cmd.tokens), c.commands[k].text) << c.file;
      EXPECT_EQ(cmd.line, c.commands[k].line) << c.file;
      EXPECT_EQ(cmd.noperiod, c.noperiod[k]) << c.file;
      ++k;
    }
    EXPECT_EQ(k, c.commands.size()) << c.file;
  }
}

TEST(CommandReader, TokensKeepTheirLinesAcrossBlankLines) {
  std::istringstream in("LIST A\n\n\nB.\n");
  CommandReader reader(in, known_command);
  CommandText cmd;
  std::string error;
  ASSERT_TRUE(reader.next(cmd, error));
  ASSERT_EQ(cmd.tokens.size(), 3u);
  EXPECT_EQ(cmd.tokens[2].line, 4);
}

// `raw_line` takes the line after the command just read without tokenizing it, so its unclosed
// quote is no error. The next call of `next` goes on behind that line.
TEST(CommandReader, RawLinesFollowTheCommand) {
  std::istringstream in("MANOVA A.\n  raw 'text\nLIST.\n");
  CommandReader reader(in, known_command);
  CommandText cmd;
  std::string error, line;
  int32 number = 0;
  ASSERT_TRUE(reader.next(cmd, error));
  ASSERT_TRUE(reader.raw_line(line, number));
  EXPECT_EQ(line, "  raw 'text");
  EXPECT_EQ(number, 2);
  ASSERT_TRUE(reader.next(cmd, error));
  EXPECT_EQ(joined(cmd.tokens), "LIST");
}

}  // namespace
