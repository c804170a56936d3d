// Texts of MANOVA's estimation steps (collinearity diagnostics, optimal contrasts) and of the
// output that is read but not produced.
#include "hostlib/msgtable.h"

namespace {
// 12178, 12180 and 12199 answer requests that are read and accepted but print nothing, so they are
// notes and not syntax errors. 12176, 12197 and 12198 each cost one printout and let the analysis
// go on, whereas 12200 stops it. 12197 and 12198 concern the same diagnostics but keep a failed
// decomposition apart from a lack of memory.
const host::MessageText TEXTS[] = {
    {12176, "PRINT PARAMETERS(OPTIMAL): the solution basis could not be kept in memory, so the "
            "optimal contrast coefficients are not printed."},
    {12178, "PMEANS: the predicted means tables are not produced by this version of MANOVA. "
            "The request is read and has no output."},
    {12180, "RESIDUALS: the casewise residuals are not produced by this version of MANOVA. "
            "The request is read and has no output."},
    {12199, "PLOT: the predicted-means and residual plots are not produced by this version of "
            "MANOVA. The request is read and has no output."},
    {12200, "The values are too large: their sums of squares and cross-products overflow the "
            "machine's reals, and the analysis stops. Rescale the variables."},
    {12197, "The singular value decomposition of the design failed: the collinearity "
            "diagnostics are not printed."},
    {12198, "Not enough memory for the collinearity diagnostics: they are not printed for "
            "this design."},
};
}  // namespace

// If one of the outputs that are only read comes to be produced, its text in this table has to go
// as well.
KORA_MESSAGES(TEXTS);
