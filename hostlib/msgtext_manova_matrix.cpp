// Texts of MANOVA's matrix-format files: the MATRIX subcommand, the set-up of the input and
// output, and the records read in place of the cases.
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {12218, "MATRIX: a specification must be IN(file) or OUT(file)."},
    {12219, "MATRIX: IN is given more than once; the last one is used."},
    {12220, "MATRIX: IN must be written IN(file) or IN(*)."},
    {12223, "MATRIX: OUT is given more than once; the last one is used."},
    {12224, "MATRIX: OUT must be written OUT(file) or OUT(*)."},
    {12227, "MATRIX IN: the matrix-format input has no variable ROWTYPE_."},
    {12228, "MATRIX IN: the dictionary of the input is not that of a matrix-format file."},
    {12229, "MATRIX OUT: an analysed variable cannot be a column of the matrix-format output."},
    {12232, "MATRIX IN: the N of a cell is zero or negative; cell counts must be positive."},
    {12234, "MATRIX IN: a correlation lies outside -1 to 1, or a diagonal correlation is not 1."},
    {12235, "MATRIX IN: a cell of the input has no N record."},
    {12236, "MATRIX IN: a cell of the input lacks the MEAN of a variable."},
    {12237, "MATRIX IN: the STDDEV of a variable is missing."},
    {12238, "MATRIX IN: a correlation the analysis needs is missing."},
    {12239, "MATRIX: IN(*) and OUT(*) cannot be given together: the active file would be "
            "replaced before it is read. Write the output to a named file."},
    {12240, "MATRIX: IN(file), OUT(file) or both must follow the subcommand."},
    {12242, "MATRIX IN: the matrix-format input has no variable VARNAME_."},
    {12243, "MATRIX IN: the variables between ROWTYPE_ and VARNAME_ must be exactly the factor "
            "variables of the command."},
    {12244, "MATRIX IN: the number of variables after VARNAME_ is not the number of analysed "
            "variables of the command."},
    {12247, "MATRIX IN: a cell has two N records; the last one is used."},
    {12248, "MATRIX IN: the N record of a cell has different counts for different variables; "
            "the first one is used."},
    {12285, "MATRIX IN: a STDDEV is negative."},
    {12300, "MATRIX IN: a record of the input cannot be read, or the CORR records of a group "
            "end before every variable has its row."},
};
}  // namespace

// Not every text about matrix files is in this table: 12217, for an input that cannot be opened,
// stands with the run driver's texts, and 12230, 12231, 12245 and 12246 stand with the command
// reader's.
KORA_MESSAGES(TEXTS);
