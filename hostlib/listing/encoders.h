// The host's one number encoder, for the listing routines and for LIST alike.
#pragma once
#include <string>
#include "host/koratypes.h"

namespace host {

// x in at most `width` characters with `decimals` decimals: fixed form that gives up
// decimals (a value of 1 or more) before it takes the exponent form; with `exponent` the
// exponent form always. "." for system-missing; asterisks when nothing fits.
std::string number_text(real64 x, int32 width, int32 decimals, bool exponent);

}  // namespace host
