// Message texts of the file routines: handles, text records, scratch and saved data files.
#include "hostlib/msgtable.h"

namespace {

constexpr host::MessageText FILE_TEXTS[] = {
    {205, "A file specification was expected: a quoted path or a name."},
    {206, "The file handle is not defined."},
    {207, "The file is not open for this use."},
    {208, "The kind of file to open is not known."},
    {209, "A block address is outside the scratch file."},
    {210, "The values written to a saved data file do not make whole cases."},
    {211, "The file cannot be read."},
};
KORA_MESSAGES(FILE_TEXTS);

}  // namespace
