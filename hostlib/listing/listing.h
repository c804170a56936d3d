// The listing behind the print routines: where it goes, the page settings and the banner.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "host/koratypes.h"

namespace host {

struct Dictionary;

void listing_open(std::FILE* out);               // nullptr: standard output (the default)
void listing_copies(bool on);                    // error and warning lines to stderr as well
bool listing_copies_on();
bool listing_failed();                           // a line could not be written
void listing_line(const char* text, int32 n);    // one line, trailing blanks trimmed
// SET LENGTH/WIDTH; defaults 59 and 132. A page of `length` lines holds its banner's two
// lines, so PAGLEN, the room below the banner, is two less.
void page_settings(int32 length, int32 width);
int32 page_length_setting();                     // the length as set
void command_start(const std::string& name);     // page settings back into CMNGLB, banner name
int32 page_number();

// A message line; `indent` is the column at which its text begins, so that a display line
// continuing the message (advance 0) lines up under it. Any other line ends the message.
void listing_message(const std::string& line, int32 indent);
int32 continuation_indent();                     // -1 when the last line was not a message

// "Split file: name = value, ..." for the variables at the given places of a dictionary.
void split_heading(const Dictionary& dict, const std::vector<int32>& vars, const real64* values,
                   int32 width);

// Starts a new page, LINLFT := PAGLEN: its blank line and banner come with its first line.
// On a page that holds nothing yet (but its banner) it only resets LINLFT.
void new_page();
// LINLFT, or less when lines nobody counted left the page less room.
int32 lines_left();

}  // namespace host
