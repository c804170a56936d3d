// Texts of the MANOVA multivariate tests.
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {12188, "No dimension-reduction test is significant at the DISCRIM alpha level: the "
            "discriminant or canonical analysis of this effect is not printed."},
};
}  // namespace

KORA_MESSAGES(TEXTS);
