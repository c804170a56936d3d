// Texts of the MANOVA test driver and the univariate tables.
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {12215, "Not enough memory for the effect-size table: it is left out of this univariate "
            "table."},
    {12281, "Predicted means are not available when an effect is tested against a numbered "
            "error term."},
    {12282, "Residuals are not available when an effect is tested against a numbered error "
            "term."},
};
}  // namespace

KORA_MESSAGES(TEXTS);
