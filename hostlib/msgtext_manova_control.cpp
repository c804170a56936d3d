// Texts of the MANOVA run driver and its work arrays: memory shortages and dropped options.
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {12017, "There is not enough memory for a work array of MANOVA."},
    {12157, "Not enough memory for the bias indices: PRINT DESIGN(BIAS) is dropped for this "
            "design."},
    {12158, "Not enough memory for the residuals: casewise residuals and residual plots are "
            "dropped for this design."},
    {12159, "Not enough memory for the predicted means: they are dropped for this analysis."},
    {12196, "There is not enough memory for MANOVA to analyse this problem."},
    {12217, "The matrix-format input named on MATRIX IN cannot be opened."},
    {12264, "Too many work arrays of MANOVA are held at once."},
};
}  // namespace

KORA_MESSAGES(TEXTS);
