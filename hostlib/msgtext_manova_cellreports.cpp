// Texts of the warnings of the cell matrices report and Box's M test.
#include "hostlib/msgtable.h"

namespace {
// The texts differ in how much is lost. 12169 and 12172 leave no pooled matrix and no test, 12170
// and 12171 leave out one cell, and 12173 loses only the test. A cell with one case falls under
// 12170 because its covariances would be divided by 1 - 1 = 0.
const host::MessageText TEXTS[] = {
    {12169, "There are no degrees of freedom within cells: the cell matrices and Box's M test "
            "are not printed."},
    {12170, "This cell has fewer than two cases: it has no covariance matrix and is left out "
            "of the pooled matrix and of Box's M test."},
    {12171, "The covariance matrix of the dependent variables in this cell is singular: the "
            "cell is left out of the pooled matrix and of Box's M test."},
    {12172, "No cell has a usable covariance matrix: there is no pooled matrix and no Box's M "
            "test."},
    {12173, "The pooled within-cells covariance matrix of the dependent variables is singular: "
            "Box's M test cannot be performed."},
};
}  // namespace

// Names of the unnamed namespace remain visible after its closing brace, so TEXTS is found here.
KORA_MESSAGES(TEXTS);
