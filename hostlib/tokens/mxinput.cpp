// Program input of the matrix language: the statements after MATRIX, one command each, with
// the command word in CMASYS and the tokens after it delivered by SSNXT2. Tokenising starts
// where CMNSTK's command-word length says, read when the first token is asked for, so the
// scanner can cut a command word at a slash. The end of the input looks like FINISH.
#include "host/ctl/mxinput.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/ctl/listing.h"
#include "hostlib/listing/listing.h"
#include "hostlib/messages/messages.h"
#include "hostlib/tokens/mxinput.h"
#include "hostlib/dictionary/state.h"

namespace host {
namespace {

struct Input {
  CommandSource source;
  CommandText cur;              // the current command
  bool have = false;            // cur holds a command of the input (false at its end)
  bool tokenized = false;       // toks holds cur's tokens after the command word
  std::vector<Token> toks;
  size_t next = 0;              // next token to deliver
  bool consumed = false;        // cur was read past (its end delivered, or dropped)
  bool waiting = false;         // statement mode: the end of a line was delivered
  int32 wordstart = 0;          // 0-based column of the command word in the first line
  bool started = false;         // the procedure has read the program
  bool lexreported = false;     // cur's lexical error was reported
  CommandNames commands = nullptr;
  int32 hostline = 0;           // line of the first statement that is a host command
};
Input& input() {
  static Input state;
  return state;
}

std::string first_line(const std::string& text) {
  const size_t nl = text.find('\n');
  return nl == std::string::npos ? text : text.substr(0, nl);
}

void put_text(char* field, size_t width, const std::string& s) {
  std::memset(field, ' ', width);
  std::memcpy(field, s.data(), std::min(width, s.size()));
}

// Makes cur the current command: the line, the command word and its end column.
void show(Input& in) {
  const std::string line = first_line(in.cur.text);
  put_text(CMASYS.CMDLIN, sizeof CMASYS.CMDLIN, line);
  size_t i = 0;
  while (i < line.size() && std::isblank(static_cast<unsigned char>(line[i]))) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-' || line[i] == '.')) {
    ++i;
    while (i < line.size() && std::isblank(static_cast<unsigned char>(line[i]))) ++i;
  }
  size_t end = i;
  while (end < line.size() && !std::isblank(static_cast<unsigned char>(line[end]))) ++end;
  std::string word = line.substr(i, end - i);
  // A period that ends the command is no part of its word.
  if (end == line.size() && word.size() > 1 && word.back() == '.' &&
      in.cur.text.find('\n') == std::string::npos)
    word.pop_back(), --end;
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  put_text(CMASYS.CMDWRD, sizeof CMASYS.CMDWRD, word);
  in.wordstart = static_cast<int32>(i);
  CMNSTK.CMWLEN = static_cast<int32>(end);
  CMNSTK.LINLEN = static_cast<int32>(std::min<size_t>(line.size(), sizeof CMASYS.CMDLIN));
  CMNSYS.LINCNT = in.cur.line;
  in.tokenized = false;
  in.toks.clear();
  in.next = 0;
  in.consumed = false;
  in.lexreported = false;
}

// The end of the input stands as a FINISH that nothing reads past.
void show_end(Input& in) {
  // The line counter moves past the last statement, as it would to a next one.
  if (in.have) CMNSYS.LINCNT = in.cur.line + static_cast<int32>(std::count(in.cur.text.begin(), in.cur.text.end(), '\n')) + 1;
  in.have = false;
  in.cur = CommandText();
  put_text(CMASYS.CMDLIN, sizeof CMASYS.CMDLIN, "FINISH");
  put_text(CMASYS.CMDWRD, sizeof CMASYS.CMDWRD, "FINISH");
  CMNSTK.CMWLEN = 6;
  CMNSTK.LINLEN = 6;
  CMNSYS.STPRD = 1;
  in.tokenized = true;
  in.toks.clear();
  in.next = 0;
}

void load_next(Input& in) {
  in.waiting = false;
  CommandText cmd;
  for (;;) {
    if (!in.source || !in.source(cmd)) {
      show_end(in);
      return;
    }
    if (!cmd.tokens.empty() || cmd.errnum != 0) break;
  }
  in.cur = std::move(cmd);
  in.have = true;
  show(in);
}

void tokenize_rest(Input& in) {
  in.tokenized = true;
  in.toks.clear();
  in.next = 0;
  if (!in.have) return;
  const size_t from = static_cast<size_t>(std::clamp(CMNSTK.CMWLEN, 0, static_cast<int32>(in.cur.text.size())));
  std::string error;
  int32 errnum = 0;
  in.toks = tokenize_wide(in.cur.text.substr(from), in.cur.line, error, errnum);
  // The language converts its numbers itself: one beyond the real range is its error.
  tokenize_wide(in.cur.text, in.cur.line, error, in.cur.errnum);
  for (Token& t : in.toks)
    if (t.line == in.cur.line) t.col += static_cast<int32>(from);
}

void deliver(const Token& t) {
  CMNSYM.TOKCLS = t.cls;
  CMNSYM.TOKCOD = t.code;
  CMNSYM.TOKVAL = t.val;
  CMNSYM.TOKLIN = t.line;
  CMNSYM.TOKCOL = t.col;
  const size_t n = std::min(t.text.size(), sizeof CMASYM.TOKTXT);
  put_text(CMASYM.TOKTXT, sizeof CMASYM.TOKTXT, t.text.substr(0, n));
  CMNSYM.TOKLEN = static_cast<int32>(n);
}

void deliver_end(int32 line) {
  Token t;
  t.cls = TK_END;
  t.line = line;
  deliver(t);
  CMNSYM.TOKLEN = 0;
}

}  // namespace

void mx_begin(const CommandText& matrix, CommandSource source, CommandNames commands) {
  Input& in = input();
  in = Input();
  in.source = std::move(source);
  in.commands = commands;
  in.cur = matrix;
  in.have = true;
  show(in);
  // The MATRIX command's own tokens follow its name.
  in.tokenized = true;
  in.toks.assign(matrix.tokens.size() > 1 ? matrix.tokens.begin() + 1 : matrix.tokens.end(),
                 matrix.tokens.end());
  CMNSYS.FINMET = in.toks.empty() ? 1 : 0;
  CMNSYS.STPRD = 0;
}

// The program of a MATRIX that never read it (its library could not run) is passed over
// up to END MATRIX, so that its statements are not taken for commands.
static bool program_end(const CommandText& cmd, bool& finish) {
  std::vector<std::string> words;
  for (const Token& t : cmd.tokens) {
    if (t.cls != TK_WORD || words.size() == 2) break;
    words.push_back(t.text);
  }
  finish = !words.empty() && words[0].rfind("FIN", 0) == 0;
  return finish || (words.size() == 2 && words[0] == "END" && words[1].rfind("MAT", 0) == 0);
}

bool mx_reading() { return static_cast<bool>(input().source); }

bool mx_end(CommandText& unread) {
  Input& in = input();
  if (!in.started) {
    CommandText cmd;
    bool finish = false;
    while (in.source && in.source(cmd)) {
      if (!program_end(cmd, finish)) continue;
      if (finish) {
        unread = cmd;
        in = Input();
        return true;
      }
      break;
    }
    in = Input();
    return false;
  }
  const bool pending = in.have && !in.consumed && !in.waiting;
  if (pending) unread = in.cur;
  in = Input();
  CMNSYS.FINMET = 0;
  CMNSYS.STPRD = 0;
  return pending;
}

}  // namespace host

using host::input;

void SSNXT2(const flag& mode, void* W) {
  host::Input& in = input();
  in.started = true;
  // Messages of the program name the token where they arose, as for a stacked command.
  host::stacked().open = true;
  if (in.waiting) {
    // Statement mode: the next line is read and its start reported as an end of command.
    host::load_next(in);
    host::deliver_end(CMNSYS.LINCNT);
    return;
  }
  if (!in.tokenized) host::tokenize_rest(in);
  if (in.next < in.toks.size()) {
    // Mode 1 reads a value: a sign and the number behind it are one token.
    if (mode == 1 && in.next + 1 < in.toks.size()) {
      const host::Token& sign = in.toks[in.next];
      const host::Token& number = in.toks[in.next + 1];
      if (sign.cls == TK_SYMBOL && (sign.code == TC_MINUS || sign.code == TC_PLUS) &&
          number.cls == TK_NUMBER && number.line == sign.line) {
        host::Token value = number;
        if (sign.code == TC_MINUS) value.val = -value.val;
        value.text = sign.text + number.text;
        value.col = sign.col;
        in.next += 2;
        host::deliver(value);
        return;
      }
    }
    host::deliver(in.toks[in.next++]);
    return;
  }
  if (in.have && in.cur.errnum != 0 && !in.lexreported) {
    // A lexical error stands where its token would have: reported now, delivered as a token
    // of no class, so the scanner refuses the statement and goes on with the next one.
    in.lexreported = true;
    host::report(in.cur.errnum, 3, 3, "line " + std::to_string(in.cur.line));
    host::Token bad;
    bad.cls = 0;
    bad.line = in.cur.line;
    host::deliver(bad);
    return;
  }
  host::deliver_end(CMNSYS.LINCNT);
  if (!in.have) return;              // the end of the input stays where it is
  in.consumed = true;
  if (CMNGLB.STMODE) {
    in.waiting = true;
    std::memset(CMASYS.CMDWRD, ' ', sizeof CMASYS.CMDWRD);
  } else {
    host::load_next(in);
  }
}

flag SSHCMD() {
  host::Input& in = input();
  if (!in.have || !in.commands || in.cur.tokens.empty() || in.cur.tokens[0].cls != TK_WORD ||
      !in.commands(in.cur.tokens[0].text))
    return 0;
  if (in.hostline == 0) in.hostline = in.cur.line;
  return in.hostline == in.cur.line ? 1 : 0;
}

void SSCONC(void* W) {
  host::Input& in = input();
  in.started = true;
  if (in.waiting) {
    host::load_next(in);
    return;
  }
  if (!in.tokenized) host::tokenize_rest(in);
  in.next = in.toks.size();
  if (in.have) in.consumed = true;
}

void PRCARD() {
  int32 n = CMNSTK.LINLEN;
  while (n > 0 && CMASYS.CMDLIN[n - 1] == ' ') --n;
  host::listing_line(CMASYS.CMDLIN, n);
}
