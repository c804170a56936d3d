// Texts of the matrix language's READ, WRITE and EOF (message 12300 + the language's number).
#include "hostlib/msgtable.h"

namespace {
// Pairs the message numbers of READ, WRITE and EOF with their texts as constant data, which
// KORA_MESSAGES takes up at the end. A number is the language's own plus 12300, so 143 becomes
// 12443. The number is stored in the entry, so gaps in the sequence do no harm and an entry's
// position carries no meaning. Most texts name the command they belong to; 12450 does not. Texts
// 12599 and 14336 tell of work that went on with a changed result, a system-missing value or a cut
// record.
const host::MessageText TEXTS[] = {
    {12443, "READ: the target matrix has no value, so it cannot be read into by subscripts."},
    {12444, "READ: the target controls a running loop."},
    {12445, "READ: one subscript is allowed only on a vector."},
    {12446, "READ: a subscript has no value."},
    {12447, "READ: a subscript must be a vector."},
    {12448, "READ: the rows of SIZE differ from the rows the subscripts name."},
    {12449, "READ: the columns of SIZE differ from the columns the subscripts name."},
    {12450, "The values could not be stored: a subscript lies outside the matrix."},
    {12451, "WRITE: the matrix has no value."},
    {12488, "EOF: the argument must be a file: a handle or the file's name."},
    {12501, "READ: MODE must be RECTANGULAR or SYMMETRIC."},
    {12502, "READ: the file is not defined."},
    {12503, "READ: the file cannot be read."},
    {12505, "READ: the width of FIELD differs from the width of FORMAT."},
    {12506, "READ: the FIELD columns are not the FORMAT's width times its repeat count."},
    {12507, "READ: REREAD before anything was read from the file."},
    {12509, "READ: FIELD reaches beyond the file's records."},
    {12511, "READ: the file ended before the matrix was read."},
    {12512, "EOF: the file is not defined."},
    {12513, "EOF: the file cannot be read."},
    {12514, "WRITE: MODE must be RECTANGULAR or TRIANGULAR."},
    {12515, "WRITE: MODE=TRIANGULAR needs a square matrix."},
    {12516, "WRITE: the file is not defined."},
    {12519, "WRITE: the FORMAT's width differs from the FIELD width or is wider than the FIELD."},
    {12520, "WRITE: the FIELD columns are not a whole number of fields."},
    {12523, "WRITE: a record may not be longer than 256 characters."},
    {12524, "WRITE: a number does not fit in the FIELD."},
    {12552, "READ: MODE=SYMMETRIC needs a SIZE with as many rows as columns."},
    {12559, "WRITE: free field needs a numeric FORMAT."},
    {12599, "READ: a field that is not a number was read as the system-missing value."},
    {14336, "WRITE: the FIELD reaches beyond the file's records: the records are cut."},
};
}  // namespace

// TEXTS has internal linkage, so the macro must stand in this file and after the array; the same
// array name can then be used by another message file without a clash.
KORA_MESSAGES(TEXTS);
