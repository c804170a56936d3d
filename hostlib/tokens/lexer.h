// Reading a command file: lines into commands, commands into tokens, inline data kept raw.
#pragma once
#include <istream>
#include <string>
#include <vector>
#include "hostlib/dictionary/state.h"

namespace host {

struct DataLine {
  std::string text;
  int32 line;
};

// Message numbers of the lexical errors.
constexpr int32 LEX_STRING = 2;  // a quoted string is not closed on its line
constexpr int32 LEX_NUMBER = 3;  // a malformed number ("1.2.3", "1E", "3X")

struct CommandText {
  std::vector<Token> tokens;     // token 1 is the command name; no end token
  int32 line = 0;                // first line of the command
  std::string text;              // the command as written, lines joined with newlines
  std::vector<DataLine> data;    // for BEGIN DATA: the lines up to END DATA
  bool unterminated = false;     // BEGIN DATA without END DATA
  int32 errnum = 0;              // LEX_STRING or LEX_NUMBER when next() gave an error
  bool noperiod = false;         // ended by the next command's line, not by its period
};

// Whether a word (upper case) begins a command: the command table's first words.
using CommandNames = bool (*)(const std::string& word);

// Splits a command file into commands. A command ends with a period at the end of a line.
// A line that starts in column 1 with a command name (or "*", a comment) starts a new
// command, ending the open one; any other line, a blank one included, continues it.
// Comment commands (* or COMMENT) are passed over. A UTF-8 byte-order mark is no text.
// Without `names` every word in column 1 counts as a command name.
class CommandReader {
 public:
  explicit CommandReader(std::istream& in, CommandNames names = nullptr);
  // The next physical line, for a procedure that reads the lines after its command raw
  // (a line read ahead comes first); false at the end of the file.
  bool raw_line(std::string& text, int32& number) { return getline(text, number); }
  // The next command; false at the end of the file. A lexical error (an unterminated
  // quoted string, a malformed number) comes back in error, with its number in
  // cmd.errnum and the tokens before it in cmd.tokens.
  bool next(CommandText& cmd, std::string& error);

 private:
  std::istream& in_;
  CommandNames names_;
  bool noperiod_ = false;        // the command collected last was ended by a new command
  int32 lineno_ = 0;
  bool pending_ = false;         // a line read ahead that starts the next command
  std::string pendtext_;
  int32 pendline_ = 0;
  bool getline(std::string& s, int32& number);
  bool collect(std::string& text, int32& first);
  bool starts_command(const std::string& line) const;
  void read_data(CommandText& cmd);
};

// Tokenises one command's text; error describes the first lexical error, if any, as the
// offending text and its place. A period that is the last non-blank character ends the
// command and is no token.
std::vector<Token> tokenize(const std::string& text, int32 firstline, std::string& error);
std::vector<Token> tokenize(const std::string& text, int32 firstline, std::string& error,
                            int32& errnum);
// As tokenize, for a reader that converts numbers itself: a number of valid form whose value
// lies beyond the real range is a number token of infinite value, not an error.
std::vector<Token> tokenize_wide(const std::string& text, int32 firstline, std::string& error,
                                 int32& errnum);

}  // namespace host
