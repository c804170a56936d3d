// Texts of MANOVA's estimation steps: the collinearity diagnostics and the optimal contrasts.
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {12176, "PRINT PARAMETERS(OPTIMAL): the solution basis could not be kept in memory, so the "
            "optimal contrast coefficients are not printed."},
    {12197, "The singular value decomposition of the design failed: the collinearity "
            "diagnostics are not printed."},
    {12198, "Not enough memory for the collinearity diagnostics: they are not printed for "
            "this design."},
};
}  // namespace

KORA_MESSAGES(TEXTS);
