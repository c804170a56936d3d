// Message texts of the matrix-format file routines.
#include "hostlib/msgtable.h"

namespace {

// Constant number-to-text table for reading and writing matrix-format files, handed to
// KORA_MESSAGES below; 233 and 235 also tell what happens to the rows concerned: not written, or
// passed over.
constexpr host::MessageText MTX_TEXTS[] = {
    {230, "The matrix-format output is not described as its rows need."},
    {231, "A variable named for the matrix-format output is not in the dictionary."},
    {232, "A factor or analysed variable of a matrix-format file must be numeric."},
    {233, "A row of the matrix-format output does not hold one value per variable; it is not written."},
    {235, "Records of the matrix-format input have a row type that is not known; they are passed over."},
    {236, "A variable would appear twice in the matrix-format output."},
    {237, "The matrix-format output cannot be the file the matrix input is read from."},
};
KORA_MESSAGES(MTX_TEXTS);

}  // namespace
