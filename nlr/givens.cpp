// The Givens row update of NLR's case store: each case's row is folded into a scaled
// triangular factor without square roots, rescaling by powers of two so nothing under- or
// overflows however far the weights lie apart.
#include "nlr/givens.h"
#include "nlr/nlrctl.h"

void GIVUPD(const real64& weight, const int32& n, real64* x, const int32& nrhs, real64* y,
            real64* d, const int32& ld, real64* R, real64* qtf) {
  nlr::givens(weight, n, x, nrhs, y, d, ld, R, qtf);
}
