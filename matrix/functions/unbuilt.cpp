// Operators whose statements compile but whose work this version does not do: each reports an
// internal failure naming the statement, so a program that reaches one stops with a numbered
// message instead of carrying on as if it had run. The operands stay on the stack.
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"

using namespace mtc;

void XQTMGT(real64* W, int32* IW) { interr("MGET IS NOT AVAILABLE IN THIS VERSION"); }
void XQTMSV(real64* W, int32* IW) { interr("MSAVE IS NOT AVAILABLE IN THIS VERSION"); }

