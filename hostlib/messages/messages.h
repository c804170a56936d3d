// The host's message reporting behind ERROR: texts by number, the command context, the count
// of errors of the current command, and the user's stop key.
#pragma once
#include <string>
#include "host/koratypes.h"

namespace host {

// As ERROR, with a detail text printed after the message text ("...: detail").
void report(int32 number, int32 cls, int32 level, const std::string& detail);

// The command now running, for the context of its messages (host commands too);
// starts a new error count.
void command_context(const std::string& command, int32 line);

int32 error_count();          // errors (ERRFLG-setting messages) since command_context
void attention_install();     // SIGINT handler behind ATNJMP
bool attention_pending();     // the stop key was pressed and no one has answered it yet
bool attention_stop();        // answers a pending stop: message 11, true; else false
bool attention_seen();        // the stop key was pressed during the run: the run ends
const char* message_text(int32 number);   // nullptr when the table has none

// What follows a path in a message about a file that cannot be opened: names are taken from
// the current folder, so a relative one says which folder that was.
std::string folder_note(const std::string& path);

}  // namespace host
