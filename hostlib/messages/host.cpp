// The host's own message texts: command reading, data definition, files, variable lists,
// the transformation language and the matrix-format file routines.
#include "hostlib/messages/msgtable.h"

namespace {

// Pairs message numbers with the texts shown to the user for errors and notices raised outside a
// single procedure: reading commands, data, files, variable lists, transformations and
// matrix-format files. The table holds data only and decides nothing. The code that finds a
// problem names it by number, and the number alone ties that report to its text. Once the array is
// complete, it is handed over in one step by the macro after it. Both stand in an unnamed
// namespace, so no other source file can refer to the array by name.
constexpr host::MessageText HOST_TEXTS[] = {
    // Command reading, data definition, files, variable lists.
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
    {224, "Text that is not UTF-8 was read byte for byte."},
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
    {708, "A name longer than 8 characters is not the original name of one variable's column "
          "(no column had it, or several did)."},
    {4096, "There is no active file: define the data with DATA LIST or GET FILE first."},
    {12301, "Internal consistency failure."},

    // Message texts of the file routines: handles, text records, scratch and saved data files.
    {205, "A file specification was expected: a quoted path or a name."},
    {206, "The file handle is not defined."},
    {207, "The file is not open for this use."},
    {208, "The kind of file to open is not known."},
    {209, "A block address is outside the scratch file."},
    {210, "The values written to a saved data file do not make whole cases."},
    {213, "The saved data file is damaged or cut short: its size, case count or check sums do not match what it holds."},
    {214, "The saved data file is of a later format version than this program reads."},
    {211, "The file cannot be read."},
    {245, "The output is not written: its file is one this run reads (the command file or a "
          "file open for reading) or the run's listing, and writing would destroy it. Name "
          "another file for the output."},
    {246, "The file is not read: it is this run's listing (-o). It is kept as it is and the "
          "listing is not written to it. Give the listing or the data file another name."},

    // Message texts of the matrix-format file routines.
    {230, "The matrix-format output is not described as its rows need."},
    {231, "A variable named for the matrix-format output is not in the dictionary."},
    {232, "A factor or analysed variable of a matrix-format file must be numeric."},
    {233, "A row of the matrix-format output does not hold one value per variable; it is not written."},
    {235, "Records of the matrix-format input have a row type that is not known; they are passed over."},
    {236, "A variable would appear twice in the matrix-format output."},
    {237, "The matrix-format output cannot be the file the matrix input is read from."},

    // Texts of the transformation commands' messages: COMPUTE, IF and the model-program blocks.
    {4001, "COMPUTE and IF need a target variable name, then \"=\" and an expression."},
    {4002, "An operand (a number, a variable or a function) is expected in the expression."},
    {4003, "A right parenthesis is missing in the expression."},
    {4004, "The function is not known."},
    {4005, "A variable used in the expression is not defined."},
    {4006, "A string variable or text cannot be used in a numeric expression; it can only be compared with another string (NAME EQ 'text')."},
    {4007, "A function has the wrong number of arguments."},
    {4008, "The expression is complete but more text follows it."},
    {4009, "IF needs a condition in parentheses before the assignment."},
    {4010, "MODEL PROGRAM needs parameters with their starting values: name=value ..."},
    {4011, "A parameter name is given twice or is already a variable of the active file."},
    {4012, "A parameter of MODEL PROGRAM needs \"=\" and a number as its starting value."},
    {4013, "DERIVATIVES and CONSTRAINED FUNCTIONS must follow a MODEL PROGRAM command."},
    {4016, "The target variable cannot be created."},
    {4017, "A variable or parameter name is longer than 8 characters and is not the original name of any variable's column."},
    {4018, "The expression is nested too deeply."},
    {4019, "A model program cannot assign a value to one of its parameters."},
    {4020, "The model program has errors: NLR and CNLR do not run until MODEL PROGRAM and its "
           "commands are given again without them."},
};
// Takes the array by name and without a count, so a row added above needs no change here. The line
// has to follow the definition, because the name must be declared before it is used. Nothing else
// in this source file uses HOST_TEXTS, so this is the one place where the table leaves the unnamed
// namespace.
KORA_MESSAGES(HOST_TEXTS);

}  // namespace
