// List readers over the stacked command: variable lists with TO ranges, keyword(value)
// lists and value ranges. A variable's index is its first slot + 1 in the active file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "hostlib/messages/messages.h"
#include "hostlib/messages/msgtable.h"
#include "hostlib/dictionary/state.h"

namespace {

constexpr int32 NOT_IN_DICT = 701;
constexpr int32 NOT_A_NAME = 702;
constexpr int32 BACKWARD_RANGE = 703;
constexpr int32 TOO_MANY = 704;
constexpr int32 NOT_IN_LIST = 706;
constexpr int32 LONG_NAME = 708;
constexpr int32 NO_ACTIVE_FILE = 4096;

constexpr host::MessageText LIST_TEXTS[] = {
    {NOT_IN_LIST, "A variable named here is not one of the variables this list may name."},
};
KORA_MESSAGES(LIST_TEXTS);

std::string token_text() {
  const int32 n = std::clamp(CMNSYM.TOKLEN, 0, static_cast<int32>(sizeof CMASYM.TOKTXT));
  return std::string(CMASYM.TOKTXT, static_cast<size_t>(n));
}

bool at_code(int32 code) { return CMNSYM.TOKCLS != TK_END && CMNSYM.TOKCOD == code; }

// The end of the command, or a token whose code is one of the first ncodes stop codes.
// A zero in the list stops nothing: plain words carry code 0.
bool at_stop(const int32* codes, int32 ncodes) {
  if (CMNSYM.TOKCLS == TK_END) return true;
  for (int32 i = 0; codes != nullptr && i < ncodes; ++i)
    if (codes[i] != 0 && CMNSYM.TOKCOD == codes[i]) return true;
  return false;
}

bool fail(flag& err, int32 number, const std::string& detail) {
  host::report(number, 3, 3, detail);
  err = 1;
  return false;
}

// The current token as a variable: its position in the active file's variables. A name
// longer than 8 characters names the variable made from a column of that name, or none.
bool variable_here(int32& position, flag& err) {
  if (CMNSYM.TOKCLS != TK_WORD || CMNSYM.TOKCOD != 0)
    return fail(err, NOT_A_NAME, CMNSYM.TOKCLS == TK_END ? "the command ends" : std::string());
  const std::string name = token_text();
  position = host::active().dict.find(name);
  if (position < 0) return fail(err, name.size() > 8 ? LONG_NAME : NOT_IN_DICT, name);
  return true;
}

// Names and name TO name ranges up to a stop token, as positions in dict.vars. At least
// one name is needed: an empty list would leave the caller a list of nothing.
bool read_positions(void* W, int32& pos, const int32* codes, int32 ncodes, int32 room,
                    std::vector<int32>& positions, flag& err) {
  err = 0;
  if (!host::active().defined) {
    ERROR(NO_ACTIVE_FILE, 1, 3);
    err = 1;
    return false;
  }
  const host::Dictionary& dict = host::active().dict;
  do {
    int32 first = 0, last = 0;
    if (!variable_here(first, err)) return false;
    last = first;
    SSNXT1(W, pos);
    if (CMNSYM.TOKCLS == TK_WORD && CMNSYM.TOKCOD == TC_TO) {
      SSNXT1(W, pos);
      if (!variable_here(last, err)) return false;
      if (last < first)
        return fail(err, BACKWARD_RANGE,
                    dict.vars[first].trimmed() + " TO " + dict.vars[last].trimmed());
      SSNXT1(W, pos);
    }
    if (last - first + 1 > room - static_cast<int32>(positions.size()))
      return fail(err, TOO_MANY, "at most " + std::to_string(std::max(room, 0)));
    for (int32 v = first; v <= last; ++v) positions.push_back(v);
  } while (!at_stop(codes, ncodes));
  return true;
}

}  // namespace

// The mode and the flag do not change the reading; every caller's list has the same form.
void PRVRLT(void* W, int32& pos, const flag& f, const int32& mode, const int32* codes,
            const int32& ncodes, int32* list, const int32& max, int32& count, flag& err) {
  count = std::max(count, 0);
  std::vector<int32> positions;
  if (!read_positions(W, pos, codes, ncodes, max - count, positions, err)) return;
  const host::Dictionary& dict = host::active().dict;
  for (int32 v : positions) list[count++] = dict.vars[static_cast<size_t>(v)].slot + 1;
}

// As PRVRLT, but each variable must be among the len1 indices of list1; list2 receives
// the 1-based positions in list1.
void PRVRL2(void* W, int32& pos, const flag& f, const int32* codes, const int32& ncodes,
            const int32* list1, const int32& len1, const int32& one, int32* list2,
            const int32& max, int32& count, flag& err) {
  count = std::max(count, 0);
  std::vector<int32> positions;
  if (!read_positions(W, pos, codes, ncodes, max - count, positions, err)) return;
  const host::Dictionary& dict = host::active().dict;
  std::vector<int32> found;
  for (int32 v : positions) {
    const host::Variable& var = dict.vars[static_cast<size_t>(v)];
    int32 at = 0;
    if (!QSIMTC(var.slot + 1, list1, len1, at)) {
      fail(err, NOT_IN_LIST, var.trimmed());
      return;
    }
    found.push_back(at);
  }
  for (int32 at : found) list2[count++] = at;
}

void DIVNML(const int32& n, const int32* indices, void* names, void* W) {
  char* out = static_cast<char*>(names);
  const host::Dictionary& dict = host::active().dict;
  for (int32 k = 0; k < n; ++k) {
    const host::Variable* v = host::active().defined ? dict.byindex(indices[k]) : nullptr;
    char* slot = out + 8 * static_cast<size_t>(k);
    if (v) std::memcpy(slot, v->name, 8);
    else std::memset(slot, ' ', 8);
  }
}

namespace {

// Passes over a parenthesised group with "(" current; the token after its ")" is left
// current. first and last are the indices of the first and the last token inside; for
// "()" last comes before first. An unclosed group ends at a slash or the end.
void skip_group(void* W, int32& pos, int32& first, int32& last) {
  SSNXT1(W, pos);
  first = CMNSYM.TOKIDX;
  int32 depth = 1;
  while (CMNSYM.TOKCLS != TK_END && !at_code(TC_SLASH)) {
    if (at_code(TC_LPAREN)) ++depth;
    if (at_code(TC_RPAREN) && --depth == 0) break;
    SSNXT1(W, pos);
  }
  last = CMNSYM.TOKIDX - 1;
  if (at_code(TC_RPAREN)) SSNXT1(W, pos);
}

}  // namespace

void PRKWLT(void* W, int32& pos, const int32& msgno, const int32& cls, const int32& count,
            KeyTable table, int32* info) {
  for (int32 k = 0; k < 3 * count; ++k) info[k] = 0;
  bool after_word = false;   // the token before was a keyword, known or not, without a value
  int32 last_keyword = 0;
  while (CMNSYM.TOKCLS != TK_END && !at_code(TC_SLASH)) {
    int32 keyword = 0, index = 0;
    if (after_word && CMNSYM.TOKCLS == TK_NUMBER) {
      // A value written without its parentheses is part of the keyword's mistake, not one
      // of its own: an unknown keyword was reported already, and a known one keeps it as its
      // last value token with no first, which its caller reports.
      if (last_keyword > 0) info[3 * (last_keyword - 1) + 2] = CMNSYM.TOKIDX;
      after_word = false;
      SSNXT1(W, pos);
      continue;
    }
    if (!at_code(TC_LPAREN)) {
      index = CMNSYM.TOKIDX;
      if (CMNSYM.TOKCLS == TK_WORD) keyword = IABNDX(CText(CMASYM.TOKTXT, 8), table, count);
      if (keyword == 0) ERROR(msgno, cls, 3);
      SSNXT1(W, pos);
    } else {
      ERROR(msgno, cls, 3);   // a value without its keyword
    }
    int32 first = 0, last = 0;
    after_word = index != 0 && !at_code(TC_LPAREN);
    last_keyword = keyword;
    if (at_code(TC_LPAREN)) skip_group(W, pos, first, last);
    if (keyword == 0) continue;
    int32* triple = info + 3 * (keyword - 1);
    triple[0] = index;
    triple[1] = first;
    triple[2] = last;
  }
}

namespace {

// A number, or LO/LOWEST and HI/HIGHEST for the open ends of a range.
bool range_value(real64& value) {
  if (CMNSYM.TOKCLS == TK_NUMBER) {
    value = CMNSYM.TOKVAL;
    return true;
  }
  if (CMNSYM.TOKCLS != TK_WORD) return false;
  const std::string w = token_text();
  if (w == "LO" || w == "LOWEST") value = CMNMCH.RNGLO;
  else if (w == "HI" || w == "HIGHEST") value = CMNMCH.RNGHI;
  else return false;
  return true;
}

}  // namespace

// The callers add rc to a message number of their own, so the codes stay 0, 1 and 2.
// The comma between the two values may be left out: "(1 5)" reads as "(1, 5)".
void UTRNGE(void* W, int32& pos, const flag& f1, const flag& f2, real64& lo, real64& hi,
            int32& rc) {
  rc = 1;
  if (!at_code(TC_LPAREN)) return;
  SSNXT1(W, pos);
  real64 a = 0, b = 0;
  if (!range_value(a)) return;
  lo = a;
  SSNXT1(W, pos);
  if (at_code(TC_COMMA)) SSNXT1(W, pos);
  if (!range_value(b)) return;
  hi = b;
  SSNXT1(W, pos);
  if (!at_code(TC_RPAREN)) return;
  SSNXT1(W, pos);
  rc = a > b ? 2 : 0;
}
