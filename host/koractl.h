// Routines of the host control library that procedures call, by family.
// Every argument is passed by reference; text fields are blank-padded, not NUL-terminated.
// `W` is the work area as either view (int32 or real64 storage) of the same base.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

#include "host/ctl/tokens.h"
#include "host/ctl/convert.h"
#include "host/ctl/listing.h"
#include "host/ctl/messages.h"
#include "host/ctl/memory.h"
#include "host/ctl/dictionary.h"
#include "host/ctl/casepass.h"
#include "host/ctl/files.h"
#include "host/ctl/vector.h"
#include "host/ctl/distributions.h"
#include "host/ctl/sorting.h"
#include "host/ctl/charts.h"
#include "host/ctl/mtxfiles.h"
#include "host/ctl/decomp.h"
#include "host/ctl/eigen.h"
#include "host/ctl/svd.h"
#include "host/ctl/optimiser.h"
#include "host/ctl/sweep.h"
#include "host/ctl/transform.h"
#include "host/ctl/minpack.h"
#include "host/ctl/mxinput.h"
#include "host/ctl/outformat.h"
