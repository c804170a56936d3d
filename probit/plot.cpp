// PROBIT plots: the transformed observed response against the dose.
#include "probit/probit.h"

void PBPLOT(void* W, const int32& nmax, const int32& nlev, const real64* X, const real64* R,
            const real64* N, const int32* counts, const char* name, const flag& logit,
            real64* Y) {}
