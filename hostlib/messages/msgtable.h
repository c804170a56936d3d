// Message texts by number. Each family of texts lives in its own table file and registers
// itself at load time, so the texts of a procedure's messages stay beside one another.
#pragma once
#include "host/koratypes.h"

namespace host {

struct MessageText {
  int32 number;
  const char* text;
};

// Called from a static initialiser of each table file.
bool register_messages(const MessageText* entries, int32 count);

// The registered text of a number, or nullptr.
const char* registered_text(int32 number);

}  // namespace host

// Registers a table defined in the same file: KORA_MESSAGES(MANOVA_PARSE_TEXTS);
#define KORA_MESSAGES(table)                                                  \
  static const bool table##_registered =                                      \
      host::register_messages(table, static_cast<int32>(sizeof(table) / sizeof(table[0])))
