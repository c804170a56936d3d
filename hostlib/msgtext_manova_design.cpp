// Texts of the MANOVA data pass, the cell re-reader and the design set-up.
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {12151, "The cell scratch file ended before all of its cases were read back."},
    {12168, "No case of this split group was accepted into a cell: the group is not analysed."},
    {12175, "Not enough memory for the solution matrix: PRINT DESIGN(SOLUTION) is dropped for "
            "this design."},
    {12190, "A level of a factor has no accepted case. The levels without cases follow."},
};
}  // namespace

KORA_MESSAGES(TEXTS);
