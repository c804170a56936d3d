// The kora program's own pieces: the run's settings, the host commands, the procedure loader
// and the token cursor the host commands parse with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "hostlib/tokens/lexer.h"
#include "host/koracom.h"
#include "hostlib/dictionary/state.h"

namespace kora {

using host::CommandText;
using host::Token;

// Settings of the run, from the command line and SET.
struct Session {
  bool check = false;              // --check: procedures only check their commands
  bool statements = false;         // --statements: MATRIX runs statement by statement
  int64_t workspace = 256ll << 20; // bytes of the work area
};

// Walks the tokens of one command; token 0 is the command name.
class Cursor {
 public:
  explicit Cursor(const CommandText& cmd, size_t first = 1) : cmd_(cmd), i_(first) {}
  bool end() const { return i_ >= cmd_.tokens.size(); }
  const Token& cur() const;                   // the end token when past the last one
  size_t index() const { return i_; }
  void advance() { if (!end()) ++i_; }
  bool is_word(const char* w) const;          // current token is that word
  bool word(const char* w);                   // ... and then passes over it
  bool is_symbol(int32 code) const;
  bool symbol(int32 code);
  bool is_name() const;                       // a word that is not a keyword of lists (TO)
  bool number(real64& value);                 // a number with an optional sign
  bool string(std::string& text);             // a quoted string
  std::string describe() const;               // the current token as written, for messages

 private:
  const CommandText& cmd_;
  size_t i_;
  static const Token end_token_;
};

// Reports a command error (class 3, level 3) and returns false, so handlers can
// `return fail(...)`.
bool fail(int32 number, const std::string& detail = std::string());
void warn(int32 number, const std::string& detail);
// A variable name that the dictionary does not hold: 701, or 708 for a name longer than
// 8 characters that is no column's original name. Always false.
bool unknown_variable(const std::string& name);
// After a failed DATA LIST or GET FILE: the commands that follow find no active file, never
// the one defined before.
void drop_active_file();

// A variable list of the active dictionary (names and A TO B ranges, in dictionary order)
// into positions of dict.vars. Stops at the first token that is not a name.
bool parse_varlist(Cursor& c, const host::Dictionary& dict, std::vector<int32>& list);

// Copies the active file's facts into the shared blocks (CMNDIC, CMNGLB weight and split).
void refresh_blocks();

// Host commands. Each returns false when it failed (its message is reported).
// DATA LIST takes the command that follows it when that is BEGIN DATA (used_data).
bool cmd_data_list(const CommandText& cmd, const CommandText* inline_data, bool& used_data);
bool cmd_get(const CommandText& cmd);
bool cmd_save(const CommandText& cmd);
bool cmd_missing_values(const CommandText& cmd);
bool cmd_variable_labels(const CommandText& cmd);
bool cmd_value_labels(const CommandText& cmd);
bool cmd_weight(const CommandText& cmd);
bool cmd_split_file(const CommandText& cmd);
bool cmd_set(const CommandText& cmd, Session& s);
bool cmd_list(const CommandText& cmd);
bool cmd_compute(const CommandText& cmd);
bool cmd_if(const CommandText& cmd);
bool cmd_model_program(const CommandText& cmd);
bool cmd_derivatives(const CommandText& cmd);
bool cmd_constraints(const CommandText& cmd);

// Procedure commands: the loader's table, and one call of an entry with the command stacked.
bool is_procedure(const std::string& name);
bool run_procedure(const CommandText& cmd, const Session& s);

// A finite number written in full (leading + allowed).
bool parse_number(const std::string& text, real64& value);

}  // namespace kora
