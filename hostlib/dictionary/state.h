// The host's own state behind the routines: active file and dictionary, the stacked command.
// Internal to libkoractl and the kora program; procedures see it only through the routines.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "host/koratypes.h"

namespace host {

struct ValueLabel {
  real64 value;          // a string value is held as its first 8 characters, bitwise
  std::string label;
};

struct Variable {
  char name[8];          // upper case, blank-padded
  int32 width = 0;       // 0 numeric, else string width in characters
  int32 slot = 0;        // 0-based position of the first value in the case
  int32 fmtw = 8;        // print width and decimals
  int32 fmtd = 2;
  bool expfmt = false;   // printed in exponent form (values beyond what a fixed form shows)
  std::string label;
  std::vector<ValueLabel> vlabels;
  int32 nmiss = 0;       // discrete user-missing values
  real64 miss[3] = {0, 0, 0};
  bool hasrange = false; // user-missing range lo THRU hi
  real64 lo = 0, hi = 0;
  std::string longname;  // the column's name as the file wrote it, when it was made to fit
  int32 slots() const { return width == 0 ? 1 : (width + 7) / 8; }
  std::string trimmed() const;   // name without trailing blanks
};

// A dictionary. The index procedures see is 1-based and counts value slots:
// the index of a variable is slot + 1, so variable v is element CASEIX + v - 1 of the case.
// A variable's name (or long name) changes only through replace(), so that find stays right.
struct Dictionary {
  std::vector<Variable> vars;
  std::vector<int32> slotvar;    // slot -> position in vars, -1 for a string's later slots
  int32 nvals() const { return static_cast<int32>(slotvar.size()); }
  // Position in vars, -1 when absent. A name longer than 8 characters is found only as
  // the original (long) name of a column, never by its first 8 characters.
  int32 find(const std::string& name) const;
  int32 add(const Variable& v);                // appends, assigns the slot; position in vars
  // The variable at `position` becomes v, in the same slots (v.slot is set).
  void replace(int32 position, const Variable& v);
  const Variable* byindex(int32 index) const;  // by 1-based slot index; null when none starts there
  Variable* byindex(int32 index);
  void clear();
  // Whatever replaces a dictionary's variables says so to the missing-value rules.
  Dictionary() = default;
  Dictionary(const Dictionary&) = default;
  Dictionary(Dictionary&&) = default;
  Dictionary& operator=(const Dictionary& other);
  Dictionary& operator=(Dictionary&& other) noexcept;

 private:
  // Names to positions, so that a lookup does not scan the variables: the 8-character
  // name to the first position holding it; a long name, upper case, to its one position
  // (-1 when two columns had it). vars[0, indexed) are in it.
  struct Index {
    std::unordered_map<uint64_t, int32> names;
    std::unordered_map<std::string, int32> longnames;
    size_t indexed = 0;
    bool twice = false;          // some 8-character name is held twice
  };
  Index index_;
  void index_rest();             // enters vars[indexed, size) into the index
  void reindex();
};

// The missing-value rules the case pass resolved are to be looked up again. Whatever changes
// a variable's missing values, type or place in a dictionary calls it; adding, emptying and
// replacing a dictionary do so themselves.
void missing_rules_changed();

struct ActiveFile {
  bool defined = false;
  Dictionary dict;
  std::vector<real64> data;      // case-major, dict.nvals() - owed values per case
  int64_t ncases = 0;
  // Numeric values at the end of each case that variables made by COMPUTE and IF have in
  // the dictionary but not yet in data: system-missing. The cases are widened once for a
  // run of such commands rather than once per new variable; whatever reads or reshapes
  // the cases calls settle_cases() first.
  int32 owed = 0;
  int32 weight = -1;             // position in dict.vars of the weight variable, -1 none
  std::vector<int32> split;      // positions in dict.vars of the split variables
  std::string label;             // the file label, at most 64 characters
  std::string date, time;        // when the file was made ("dd mmm yy", "hh:mm:ss"); empty: not yet
  // First slot of the variables a procedure joined during its call: the case pass keeps
  // what the procedure writes there into each case. -1 none.
  int32 keepfrom = -1;
  void reset() { *this = ActiveFile(); }
};

ActiveFile& active();

// Widens every case of the active file by the values it owes (system-missing), in one pass.
void settle_cases();

// Dictionaries by handle: 1 is the active file's; 2 and up are scratch dictionaries that
// procedures make (DICRDI, SFDICR), alive until the end of the call. nullptr when none.
Dictionary* dictionary_of(int32 handle);
int32 dictionary_new();            // a new empty scratch dictionary; 0 when none can be had
void dictionaries_end_call();      // drops every scratch dictionary

// Upper-case a name and blank-pad it to 8 characters (longer names are cut).
void name8(const std::string& name, char out[8]);

// True when the value is missing for the variable (system-missing, or user-missing unless include).
bool ismissing(const Variable& v, real64 value, bool include);

// One token of a command, as the lexer delivers it.
struct Token {
  int32 cls = 0;                 // TokenClass of koracom.h
  int32 code = 0;                // TokenCode, 0 for plain words, numbers and strings
  real64 val = 0;                // value of a number
  std::string text;              // words upper case; strings without quotes; symbols as written
  int32 line = 0, col = 0;       // where it stood in the command file
};

// The stacked command of the procedure in progress: token 1 is the command name.
// The host's token routines read it; the kora program fills it before a procedure call.
struct StackedCommand {
  std::vector<Token> tokens;
  bool open = false;
};
StackedCommand& stacked();

}  // namespace host
