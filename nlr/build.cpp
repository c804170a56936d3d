// Version record of the library, read by the host when it loads the library.
// The library exports this record and its entries only (build.map).
#include "support/version.h"

extern "C" KORA_EXPORT const VersionRecord NLR_VERSION = KORA_VERSION_RECORD;
