// Texts of MANOVA's exploratory plots: their messages and the titles of their charts.
// A "%s" takes the variable's title or the part of the title the plot fills in.
#include "hostlib/messages/msgtable.h"

namespace {
// Supplies the wording of MANOVA's plot messages and chart texts as constant data, which
// message_text finds by number and not by position. GETTXS fills a text's "%s" marks from left to
// right, one insert each with trailing blanks trimmed, so the caller must pass as many inserts as
// there are marks: three for 61433, two for 61435. A mark without an insert is dropped and leaves
// a gap in the title. The filled text is cut at 85 characters, or at the caller's maxlen if that
// is smaller: 61409 has 60 characters before its "%s", which leaves at most 25 for the title.
const host::MessageText TEXTS[] = {
    {12257, "PLOT: CHI is read, but MANOVA draws no plot for it."},
    {12261, "Not enough memory for a normal probability plot of a variable: the plot is "
            "skipped."},
    {12262, "Not enough memory for a normal probability plot of residuals: the plot is "
            "skipped."},
    {12263, "The normal probability plot cannot be computed: the values could not be ranked "
            "or have no variance. The plot is skipped."},
    {12266, "Box plots: a weight variable is in effect, but the character box plots count "
            "every case once. The high-resolution box plots use the weights."},
    {12284, "Box plots: a cell whose values do not fit the rows of the plot was left out of "
            "the character box plots."},
    {61401, "Cell Variances against Cell Means of %s"},
    {61402, "Cell Standard Deviations against Cell Means of %s"},
    {61403, "Normal Q-Q Plot of %s"},
    {61404, "Half-Normal Plot of the Error Correlations"},
    {61405, "Detrended Normal Q-Q Plot of %s"},
    {61406, "Residuals of %s"},
    {61407, "Normal Q-Q Plot of the Standardized Residuals of %s"},
    {61408, "Detrended Normal Q-Q Plot of the Standardized Residuals of %s"},
    {61409, "Observed and predicted values and standardized residuals of %s"},
    {61410, "Cell mean"},
    {61411, "Observed value"},
    {61412, "Fisher's z of the correlation (absolute value)"},
    {61413, "Case number"},
    {61414, "Cell variance"},
    {61415, "Cell standard deviation"},
    {61416, "Expected normal value"},
    {61417, "Deviation from normal"},
    {61418, "Standardized residual"},
    {61432, "Box Plots of %s"},
    {61433, "Box Plots of %s %s, %s"},
    {61434, "by %s"},
    {61435, "Box Plots of %s %s"},
    {61436, "%s"},
    {61437, "Number of cells"},
    {61438, "Distribution of the Cell Means of %s"},
    {61439, "Normal reference line"},
    {61440, "for %s"},
};
}  // namespace

// Defines a static bool whose initialiser calls register_messages, so the table joins the registry
// while this file's statics are set up; until then message_text returns nullptr for these numbers.
// It must follow TEXTS in the same file, because the entry count comes from sizeof on the array
// itself and a pointer would give a wrong count. The registry keeps the array's address and copies
// nothing, so the array must last for the whole run, as one at namespace scope does. The table in
// probit.cpp is also called TEXTS; both names are local to their files and do not clash.
KORA_MESSAGES(TEXTS);
