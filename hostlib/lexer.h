// Reading a command file: lines into commands, commands into tokens, inline data kept raw.
#pragma once
#include <istream>
#include <string>
#include <vector>
#include "hostlib/state.h"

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
};

// Splits a command file into commands. A command ends with a period at the end of a line,
// with a blank line, or where the next line starts in column 1 with a non-blank character
// other than "+", "-" or ".". Comment commands (* or COMMENT) are passed over.
class CommandReader {
 public:
  explicit CommandReader(std::istream& in);
  // The next command; false at the end of the file. A lexical error (an unterminated
  // quoted string, a malformed number) comes back in error, with its number in
  // cmd.errnum and the tokens before it in cmd.tokens.
  bool next(CommandText& cmd, std::string& error);

 private:
  std::istream& in_;
  int32 lineno_ = 0;
  bool pending_ = false;         // a line read ahead that starts the next command
  std::string pendtext_;
  int32 pendline_ = 0;
  bool getline(std::string& s, int32& number);
  bool collect(std::string& text, int32& first);
  void read_data(CommandText& cmd);
};

// Tokenises one command's text; error describes the first lexical error, if any, as the
// offending text and its place. A period that is the last non-blank character ends the
// command and is no token.
std::vector<Token> tokenize(const std::string& text, int32 firstline, std::string& error);
std::vector<Token> tokenize(const std::string& text, int32 firstline, std::string& error,
                            int32& errnum);

}  // namespace host
