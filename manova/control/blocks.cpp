// The one instance of each private block. Zero until the command set-up fills them.
#include "manova/control/blocks.h"

MnvCtl MNVCTL;
MnvWka MNVWKA;
MnvHdg MNVHDG;
