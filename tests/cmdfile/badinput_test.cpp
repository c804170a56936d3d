// Bad input, one row each: the command gets its numbered message, the run goes on to a
// following LIST that still prints (or, after a failed DATA LIST or GET, says that there is
// no active file), the exit status is 1, and nothing crashes or leaks.
#include <sys/stat.h>
#include "harness.h"

namespace cmdtest {
namespace {

// Runs a table of faulty commands through the program, one run per row, and checks the messages
// and the listing that result. Each row is wrapped in a small command file: usually good data
// first, then the bad command, then a LIST. What that LIST shows tells whether the run went on and
// which data was still active. A row whose command tries to replace the active file expects LIST
// to fail; the others expect the second good case to appear after the error message. L is wider
// than S because some rows need a long string variable.
constexpr const char* kGood =
    "DATA LIST FREE / A B (F8.2) S (A4) L (A12).\n"
    "BEGIN DATA\n"
    "1 2 x long1 3 4 y long2\n"
    "END DATA\n";
// Two F8.2 fields, an A4 field and the start of L, with one blank between fields: "y" is padded to
// four, hence the four blanks before "long2".
constexpr const char* kRowShown = "    3.00     4.00 y    long2";   // the second case, listed

struct BadInput {
  const char* name;
  const char* command;         // "@" stands for the workspace directory
  // Compared with the first message of the run only; later commands may add others.
  int message;
  const char* before = kGood;  // what precedes the bad command
  const char* option = "";     // one extra argument of kora, with its value after a blank
  bool list_follows = true;    // false when the bad command swallows the rest of the file
};

// Members are given by position, so a row that sets option must spell out kGood for before as
// well. An empty before means that the command runs with no active file.
const BadInput kBadInputs[] = {
    {"unknown command", "FROBNICATE A B.\n", 1},
    {"unclosed string", "VARIABLE LABELS A 'no end.\n", 2},
    {"malformed number", "LIST /CASES=FROM 1.2.3.\n", 3},
    {"END DATA alone", "END DATA.\n", 6},
    {"BEGIN DATA without DATA LIST", "BEGIN DATA\n1 2\nEND DATA\n", 5},
    {"DATA LIST without a slash", "DATA LIST FREE X Y.\nBEGIN DATA\n1 2\nEND DATA\n", 100},
    {"DATA LIST bad format", "DATA LIST FREE / X (Q9).\nBEGIN DATA\n1\nEND DATA\n", 102},
    {"DATA LIST decimals beyond width", "DATA LIST / X (F2.3).\nBEGIN DATA\n1\nEND DATA\n", 102},
    {"DATA LIST bad name", "DATA LIST / _X.\nBEGIN DATA\n1\nEND DATA\n", 106},
    {"DATA LIST reserved name", "DATA LIST / ALL.\nBEGIN DATA\n1\nEND DATA\n", 106},
    {"DATA LIST name too long", "DATA LIST / ABCDEFGHI.\nBEGIN DATA\n1\nEND DATA\n", 106},
    {"variable named twice", "DATA LIST FREE / P Q P.\nBEGIN DATA\n1 2 3\nEND DATA\n", 101},
    {"TO range named twice", "DATA LIST FREE / X2 X1 TO X3.\nBEGIN DATA\n1 2 3 4\nEND DATA\n", 101},
    {"reversed new TO range", "DATA LIST FREE / X5 TO X1.\nBEGIN DATA\n1\nEND DATA\n", 703},
    {"a number beyond the range of reals", "DATA LIST FREE / X.\nBEGIN DATA\n1e309\nEND DATA\n", 103},
    {"text in a numeric column", "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2\n3 abc\nEND DATA\n", 103},
    {"wrong number of values (LIST)", "DATA LIST LIST / X Y.\nBEGIN DATA\n1 2\n3\nEND DATA\n", 104},
    {"wrong number of values (FREE)", "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2 3\nEND DATA\n", 104},
    {"unclosed quote in data", "DATA LIST FREE / S (A4).\nBEGIN DATA\n'abc\nEND DATA\n", 2},
    {"DATA LIST without data", "DATA LIST FREE / X.\nLIST.\n", 105},
    {"DATA LIST of a missing file", "DATA LIST FILE='@/none.txt' / X.\n", 200},
    {"GET without FILE", "GET.\n", 7},
    {"GET of a missing file", "GET FILE='@/none.csv'.\n", 200},
    {"GET of a directory", "GET FILE='@'.\n", 200},
    {"GET of an empty file", "GET FILE='@/empty.csv'.\n", 201},
    {"GET of a binary file", "GET FILE='@/binary.csv'.\n", 201},
    {"GET with an unclosed quote", "GET FILE='@/unclosed.csv'.\n", 201},
    {"GET of a semicolon-separated file", "GET FILE='@/semicolon.csv'.\n", 212},
    {"GET with a record far longer than the header", "GET FILE='@/long.csv'.\n", 204},
    {"GET with a short row", "GET FILE='@/short.csv'.\n", 204},
    {"SAVE into a missing directory", "SAVE OUTFILE='@/no/such/dir.csv'.\n", 202},
    {"SAVE without an active file", "SAVE OUTFILE='@/x.csv'.\n", 4096, ""},
    {"MISSING VALUES without parentheses", "MISSING VALUES A 1.\n", 300},
    {"MISSING VALUES four values", "MISSING VALUES A (1 2 3 4).\n", 300},
    {"MISSING VALUES number for a string", "MISSING VALUES S (1).\n", 300},
    {"MISSING VALUES for a long string", "MISSING VALUES L ('x').\n", 301},
    {"MISSING VALUES unknown variable", "MISSING VALUES NOPE (1).\n", 701},
    {"VARIABLE LABELS unquoted", "VARIABLE LABELS A label.\n", 302},
    {"VALUE LABELS unquoted", "VALUE LABELS A 1 one.\n", 302},
    {"WEIGHT on an unknown variable", "WEIGHT BY NOPE.\n", 701},
    {"WEIGHT on a string", "WEIGHT BY S.\n", 303},
    {"SPLIT on an unknown variable", "SPLIT FILE BY NOPE.\n", 701},
    {"SPLIT on nine variables", "SPLIT FILE BY A B A B A B A B A.\n", 304},
    {"SPLIT on a long string", "SPLIT FILE BY L.\n", 705},
    {"reversed TO range", "SPLIT FILE BY B TO A.\n", 703},
    {"SET unknown setting", "SET COLOUR=3.\n", 305},
    {"SET width out of range", "SET WIDTH=10.\n", 305},
    {"LIST bad subcommand", "LIST /ROWS=3.\n", 306},
    {"LIST without an active file", "LIST A.\n", 4096, ""},
    {"unterminated BEGIN DATA", "DATA LIST FREE / Z.\nBEGIN DATA\n1\nLIST.\n", 4, kGood, "", false},
    {"work area too small", "TESTPROC A /MEMORY=100000.\n", 12, kGood, "--workspace 64K"},
    {"test procedure string variable", "TESTPROC S.\n", 705},
};

void write_fixtures(const Workspace& w) {
  w.write("empty.csv", "");
  // The length of 10 is needed because the data holds a zero byte: without it the string would end
  // after "1," and the file would have no binary content.
  w.write("binary.csv", std::string("A,B\n1,\0\x01\x02\n", 10));
  w.write("unclosed.csv", "A,B\n1,\"open\n2,3\n");
  // Split at commas, the header has one field and the row two, yet the row for this file expects
  // 212 and not the 204 of a wrong field count.
  w.write("semicolon.csv", "A;B\n1,5;2\n");
  std::string wide = "A,B\n1,2\n";
  // Makes a single row of 200001 values under a header of two.
  for (int k = 0; k < 200000; ++k) wide += "1,";
  w.write("long.csv", wide + "1\n");
  w.write("short.csv", "A,B\n1,2\n3\n");
}

// Stops at a blank, a period or a line end, so "GET.\n" gives "GET" and "DATA LIST FREE" gives
// "DATA".
std::string cmd_word(const std::string& command) { return command.substr(0, command.find_first_of(" .\n")); }

std::string fill_in(std::string text, const std::string& dir) {
  // Each search starts again at the front of the text, so dir itself must not contain "@".
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

TEST(BadInput, EachGetsItsMessageAndTheRunGoesOn) {
  for (const BadInput& row : kBadInputs) {
    SCOPED_TRACE(row.name);
    const bool needs_testproc = std::string(row.command).rfind("TESTPROC", 0) == 0;
    // The TESTPROC rows are passed over when that procedure is not available; the other rows still
    // run.
    if (needs_testproc && !have_testproc()) continue;
    Workspace w;
    write_fixtures(w);
    std::string commands = std::string(row.before) + fill_in(row.command, w.dir());
    // Without this the closing LIST would have no cases to show, and the check for the listed row
    // could not succeed.
    if (!*row.before) commands += kGood;   // the data comes after the failing command
    commands += "LIST.\n";
    std::vector<std::string> args;
    if (*row.option) {
      const std::string option = row.option;
      // Splits at the first blank: "--workspace 64K" becomes the two arguments "--workspace" and
      // "64K".
      args = {option.substr(0, option.find(' ')), option.substr(option.find(' ') + 1)};
    }
    Result r = w.run(commands, args);
    // A failed ASSERT ends the whole test, leaving later rows untried, whereas a failed EXPECT
    // lets the loop go on.
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.status, 1) << r.listing;
    const std::vector<int> numbers = r.messages();
    // Guards front() and back() below, which need at least one message.
    ASSERT_FALSE(numbers.empty()) << r.listing;
    EXPECT_EQ(numbers.front(), row.message) << r.listing;
    const std::string first = cmd_word(row.command);
    // BEGIN DATA and END DATA on their own give "BEGIN" and "END", so they do not count as
    // defining a file: the good data must survive them.
    const bool defines = *row.before && (first == "DATA" || first == "GET");
    if (row.list_follows && defines) {
      // The file defined before is gone: LIST says so, and shows none of its cases.
      EXPECT_EQ(numbers.back(), 4096) << r.listing;
      // A negative position means the text was not found. The whole listing can be searched, as no
      // LIST comes before the bad command.
      EXPECT_LT(r.find(kRowShown), 0) << r.listing;
    } else if (row.list_follows) {
      // The search for the case starts at the error message, so a match proves that LIST ran after
      // the failure. Rows with list_follows false skip both branches, because their closing LIST
      // is read as data.
      const int message = r.find("Error " + std::to_string(row.message) + ":");
      EXPECT_GT(r.find(kRowShown, message), message) << r.listing;
    }
  }
}

}  // namespace
}  // namespace cmdtest
