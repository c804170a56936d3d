// Texts of the MANOVA transformation matrix.
#include "hostlib/msgtable.h"

namespace {
// 12265 ends the analysis, while 12289 only explains why the printed matrix shows fewer variables
// than were analysed.
const host::MessageText TEXTS[] = {
    {12265, "The SPECIAL transformation matrix is singular: its rows are not independent. "
            "The analysis is terminated."},
    {12289, "Covariates are among the analysis variables: the transformation matrix printed "
            "shows the dependent variables only."},
};
}  // namespace

// Other files also call their table TEXTS; the unnamed namespace keeps each one local to its file.
KORA_MESSAGES(TEXTS);
