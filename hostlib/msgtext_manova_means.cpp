/*
 * Supplies the one warning MANOVA gives when memory runs short for the combined means tables, and
 * registers it under its number.
 */
#include "hostlib/msgtable.h"

namespace {
// An array even for a single entry, the form that the other tables hand to KORA_MESSAGES.
const host::MessageText TEXTS[] = {
    {12174, "Not enough memory for the combined means tables; they are not printed."},
};
}  // namespace
KORA_MESSAGES(TEXTS);
