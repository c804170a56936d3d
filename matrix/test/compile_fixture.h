// Compiles a matrix-language program through the real input loop, scanner and parser, and
// reads back the instruction stack and the listing. The program text follows a MATRIX
// command; the tables are given back afterwards and the work area is checked for leaks.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/tokens/mxinput.h"
#include "matrix/core/compiler.h"

namespace mtctest {

// Everything is copied out as strings and numbers, so a result stays usable after the listing file
// is closed and a later compile has set up the work area again.
struct Compiled {
  std::vector<std::string> code;   // one line per instruction
  std::string listing;
  std::vector<int> messages;       // message numbers in order
  bool failed = false;             // ERRFLG after the compile
  int32 leaked = 0;
  std::vector<std::pair<int32, std::string>> texts;   // captured PRINT texts: line, text
  bool has(const std::string& text) const { return listing.find(text) != std::string::npos; }
};

// Instructions are numbered from 1, and what the two operands mean depends on the type. A jump of
// kind 1 with target 3 reads "JMP 3"; a nonzero second operand adds " pending", the mark of a
// target not yet patched in.
inline std::string describe(void* W, int32 i) {
  using namespace mtc;
  const int32 a = INOP1(W, i), b = INOP2(W, i), j = INJMP(W, i);
  char buf[64];
  switch (INTYP(W, i)) {
    case I_HALT: std::snprintf(buf, sizeof buf, "HALT %d", b); break;
    case I_PUSHCMX: std::snprintf(buf, sizeof buf, "CMX %dx%d", a, b); break;
    case I_PUSHVAR: std::snprintf(buf, sizeof buf, "VAR %d", a); break;
    case I_ROWMARK: std::snprintf(buf, sizeof buf, "ROW %d", a); break;
    case I_OPER: std::snprintf(buf, sizeof buf, "OP %d/%d", a, b); break;
    case I_SUBSCR: std::snprintf(buf, sizeof buf, "SUB %d %s", a, b ? "fetch" : "store"); break;
    case I_POP: std::snprintf(buf, sizeof buf, "POP"); break;
    case I_CONS: std::snprintf(buf, sizeof buf, "CONS %d", a); break;
    case I_EMPTY: std::snprintf(buf, sizeof buf, "EMPTY"); break;
    case I_JUMP: {
      const char* kind = a == 1 ? "JMP" : a == 2 ? "JMPF" : "JMPT";
      std::snprintf(buf, sizeof buf, "%s %d%s", kind, j, b ? " pending" : "");
      break;
    }
    case I_PUSHCON: {
      const real64 v = INRVALUE(W, i);
      std::snprintf(buf, sizeof buf, "CON %g", v);
      break;
    }
    case I_LOOPINI: std::snprintf(buf, sizeof buf, "LOOPINI %d %d", a, b); break;
    // The roles differ from a plain jump: the printed number is operand 2 and the pending mark
    // comes from operand 1.
    case I_LOOPTST: std::snprintf(buf, sizeof buf, "LOOPTST %d%s", b, a ? " pending" : ""); break;
    case I_LOOPEXT: std::snprintf(buf, sizeof buf, "LOOPEXIT"); break;
    default: std::snprintf(buf, sizeof buf, "TYPE %d", INTYP(W, i)); break;
  }
  return buf;
}

inline std::vector<int> message_numbers(const std::string& out) {
  // Case and colon both matter: "Warning 12335:" gives 12335, while an internal "**ERROR**" line
  // gives nothing.
  static const std::regex kMessage("(Error|Warning|Note) ([0-9]+):");
  std::vector<int> found;
  for (std::sregex_iterator it(out.begin(), out.end(), kMessage), end; it != end; ++it)
    found.push_back(std::stoi((*it)[2]));
  return found;
}

// Compiles `program` (its lines follow "MATRIX."); options: statement mode, work-area size.
inline Compiled compile(const std::string& program, bool stmode = false,
                        int64_t workspace = 8 << 20) {
  Compiled c;
  // The host's start values that the scanner and the reports read.
  CMNMCH.INTLOW = INT32_MIN;
  CMNMCH.INTHIGH = INT32_MAX;
  CMNGLB.LSTUNT = 6;
  host::page_settings(59, 132);
  host::command_start("MATRIX");
  host::work_init(workspace);
  void* W = host::work_base();
  std::FILE* out = std::tmpfile();
  host::listing_open(out);
  host::CommandText matrix;
  host::Token t;
  t.cls = TK_WORD;
  t.text = "MATRIX";
  t.line = 1;
  matrix.tokens.push_back(t);
  matrix.text = "MATRIX.";
  matrix.line = 1;
  std::istringstream in(program);
  host::CommandReader reader(in);
  int32 line_offset = 1;
  // The callback holds references to the reader and the offset, so both must live until the input
  // loop is ended. It returns false when the text runs out and also when the reader fails; the
  // reader's error text is dropped.
  host::mx_begin(matrix, [&](host::CommandText& next) {
    std::string error;
    if (!reader.next(next, error)) return false;
    next.line += line_offset;
    for (auto& tok : next.tokens) tok.line += line_offset;
    return true;
  });
  CMNGLB.STMODE = stmode ? 1 : 0;
  CMNGLB.ERRFLG = 0;
  CMNGLB.NOEXEC = 0;
  host::work_call_begin();
  mtc::MXZERO();
  flag first = 1, done = 0, request = 0;
  int guard = 0;
  // Without statement mode the body runs once. With it, MXCOMP is called again until it sets done,
  // and the guard stops the loop after 1000 calls so that a compile that never finishes cannot
  // hang the test.
  do {
    mtc::MXCOMP(W, first, done, request);
    first = 0;
    if (stmode) {
      // The flag is cleared after each call, so a failure has to be kept here or a later good
      // statement would hide it.
      c.failed = c.failed || CMNGLB.ERRFLG;
      CMNGLB.ERRFLG = 0;
    }
  } while (stmode && !done && ++guard < 1000);
  if (!stmode) c.failed = CMNGLB.ERRFLG != 0;
  for (int32 i = 1; i <= mtc::MXCMN.ITCNT; ++i) c.code.push_back(describe(W, i));
  for (int32 k = 0; mtc::MXCMN.EXLOC > 0 && k < mtc::MXCMN.EXCNT; ++k) {
    // An entry holds the line, the text's length and then the characters from its third word on;
    // the length, not a terminator, ends the text.
    const int32 base = mtc::MXCMN.EXLOC + mtc::EX_WORDS * k;
    const char* text = reinterpret_cast<const char*>(&mtc::IW(W, base + 2));
    c.texts.emplace_back(mtc::IW(W, base), std::string(text, static_cast<size_t>(mtc::IW(W, base + 1))));
  }
  // Instructions and texts must be read before this gives the tables back, and it must run before
  // work_call_end, or the tables would count as leaked.
  mtc::MXRELS(W);
  c.leaked = host::work_call_end();
  host::CommandText unread;
  host::mx_end(unread);
  CMNGLB.STMODE = 0;
  CMNGLB.ERRFLG = 0;
  host::listing_open(nullptr);
  // A stream that was just written has to be flushed and repositioned before it may be read.
  std::fflush(out);
  std::rewind(out);
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) c.listing.append(chunk, n);
  std::fclose(out);
  c.messages = message_numbers(c.listing);
  return c;
}

}  // namespace mtctest
