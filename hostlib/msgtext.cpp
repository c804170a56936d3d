// The host's own message texts: command reading, data definition, files, variable lists.
// Procedures register the texts of their own numbers in tables beside their code.
#include "hostlib/messages.h"
#include "hostlib/msgtable.h"

namespace {

// The hundreds group the subjects: data definition from 100, files from 200, variable attributes
// and settings from 300, variable names from 701. The gap from 205 to 211 is not free, because
// FILE_TEXTS holds those numbers. 212 and 220 to 223 stand ahead of 203, so position says nothing
// about the number. 12301 is a host text although it directly follows MANOVA's 12300. The limit of
// 8 characters for a name is written out in 106, 221 and 708, and 106 also lists the reserved
// words, so a change to the naming rules touches all three.
constexpr host::MessageText HOST_TEXTS[] = {
    {1, "Unrecognized command name."},
    {2, "A quoted string is not closed."},
    {3, "A number is not valid."},
    {4, "BEGIN DATA has no matching END DATA."},
    {5, "The command has an unexpected keyword or value."},
    {6, "END DATA without BEGIN DATA."},
    {7, "The command is missing a required keyword or value."},
    {8, "The procedure's library could not be loaded."},
    {9, "The procedure is not available in this build."},
    {10, "The procedure did not give back every block of the work area it obtained."},
    {11, "The run was stopped by the user."},
    {12, "The work area cannot be set up with the requested size."},
    {13, "A numerical error occurred in a mathematical function."},
    {14, "Text after FINISH is not read."},
    {15, "The command has no period at its end: it ends where the next command begins."},
    {16, "Matrix-format input and output are not available in this version."},
    {33, "The file is already used by the program in a conflicting way."},
    {100, "The variable list of DATA LIST is missing or not valid."},
    {101, "A variable name is defined twice."},
    {102, "The format of a variable is not valid."},
    {103, "A data value is not a valid number."},
    {104, "A case has the wrong number of values."},
    {105, "DATA LIST without FILE needs inline data (BEGIN DATA ... END DATA)."},
    {106, "A variable name is not valid: a name has 1 to 8 characters, begins with a letter, @, # or $, goes on with letters, digits, _ . @ # $, and is none of ALL AND BY EQ GE GT LE LT NE NOT OR TO WITH."},
    {107, "A string value is longer than the variable's width and was cut."},
    {200, "The file cannot be opened."},
    {201, "The file is not a valid saved data file."},
    {202, "The file cannot be written."},
    {212, "The file looks semicolon-separated: the fields of a saved data file are separated by commas."},
    {220, "A column of row labels (under an empty first header cell) was passed over."},
    {221, "Column names were made into valid, unique names of at most 8 characters."},
    {222, "Cells that hold no number were read as system-missing."},
    {223, "Columns holding text were read as string variables."},
    {203, "The header row of the saved data file is empty or names a variable twice."},
    {204, "A row of the saved data file has the wrong number of fields."},
    {300, "The MISSING VALUES command is not valid."},
    {301, "Missing values cannot be given for a long string variable."},
    {302, "A label must be a quoted string."},
    {303, "The weight variable must be numeric."},
    {304, "SPLIT FILE takes at most 8 variables."},
    {305, "The SET command is not valid."},
    {306, "The LIST command is not valid."},
    {308, "The cases are not sorted by the split variables: a group that comes back is analysed in pieces. Sort the file by them first."},
    {701, "A variable named in the command is not in the dictionary."},
    {702, "A variable name was expected."},
    {703, "The first variable of a TO range comes after the last one in the dictionary."},
    {704, "The variable list names too many variables."},
    {705, "A string variable is not allowed here."},
    {708, "A name longer than 8 characters is not the original name of any variable's column."},
    {4096, "There is no active file: define the data with DATA LIST or GET FILE first."},
    {12301, "Internal consistency failure."},
};
// The macro gets only the array's name, so a new entry needs no count to be updated here. A second
// table in this file would need a line of its own, or its numbers would not reach the lookup.
KORA_MESSAGES(HOST_TEXTS);

}  // namespace

namespace host {
// The lookup gets the number alone, with nothing to tell which procedure asks, so a number must
// stand for one text across the tables of all procedures. The result is passed on as
// registered_text gives it, also for a number that no table holds. A text such as 62104 still
// contains its "%s" at this point, and filling it in is left to the caller.
const char* message_text(int32 number) { return registered_text(number); }
}  // namespace host
