// The host side of a matrix-language program: the kora program hands the commands that
// follow MATRIX to SSNXT2/SSCONC through a reader, and takes back the one the program
// stopped at without reading it (a FINISH).
#pragma once
#include <functional>
#include "hostlib/tokens/lexer.h"

namespace host {

using CommandSource = std::function<bool(CommandText&)>;

// Before the call of MATRIX: the MATRIX command itself and where the next commands come from.
// `commands` tells the host's command words, for a program that reaches one (SSHCMD).
void mx_begin(const CommandText& matrix, CommandSource source, CommandNames commands = nullptr);
// After the call: true with the command to run next when the program ended on a command it
// did not read past.
bool mx_end(CommandText& unread);
// True between mx_begin and mx_end: the program's statements are read, and every word in
// column 1 starts one, whether or not it names a host command.
bool mx_reading();

}  // namespace host
