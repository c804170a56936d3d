// Texts of SURVIVAL's charts: titles, axis titles and the note under each chart.
// A "%s" takes the second-order control value, written as "name: label".
#include "hostlib/msgtable.h"

namespace {
const host::MessageText TEXTS[] = {
    {62101, "Survival Function"},
    {62102, "Cumulative proportion surviving"},
    {62103, "Logarithmic scale"},
    {62104, "Logarithmic scale, for %s"},
    {62105, "Linear scale"},
    {62106, "Linear scale, for %s"},
    {62107, "Density Function"},
    {62108, "Probability density"},
    {62109, "Probability density, for %s"},
    {62110, "Hazard Function"},
    {62111, "Hazard rate"},
    {62112, "Hazard rate, for %s"},
};
}  // namespace

KORA_MESSAGES(TEXTS);
