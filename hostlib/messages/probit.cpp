// Texts of PROBIT: its command, the screening of the cases, the fit and its reports.
#include "hostlib/messages/msgtable.h"

namespace {
// Holds the sentences PROBIT reports and the texts of its charts in one table, searched entry by
// entry, so order is free and 13533 is found although it stands among the 619xx texts. Limits
// quoted in the wording, such as 500 levels in 13533 or 100000 in 13516, are plain characters and
// must be edited by hand if the checks change. GETTXS reads inserts side by side: for 61905 with
// an insert length of 8, "10" at offset 0 and "DOSE" at offset 8 give "Log base 10 of DOSE". Its
// 85-character limit leaves only 13 for the list of groups in 61912.
const host::MessageText TEXTS[] = {
    {13502, "There is not enough memory for PROBIT, or there is no command to read."},
    {13503, "There are fewer than two usable cases (with a factor: in its range): PROBIT cannot run."},
    {13504, "The variable specification is incomplete: PROBIT needs the response count, OF, the "
            "total count, WITH and the covariates, and a factor after BY."},
    {13505, "A subcommand is given twice."},
    {13506, "This is not a PROBIT subcommand."},
    {13507, "A number is expected here."},
    {13508, "The base of the logarithms must be greater than 0 and not 1."},
    {13509, "Something follows a complete subcommand: a slash or the end of the command was expected."},
    {13510, "A CRITERIA keyword or its value is missing or not known (OPTOL, CONVERGE, STEPLIMIT, "
            "ITERATE, P)."},
    {13511, "The factor must be followed by its range in parentheses."},
    {13512, "The factor range must be two values in parentheses, the minimum and the maximum."},
    {13513, "The factor minimum is greater than its maximum."},
    {13514, "The factor range may not have an open low end."},
    {13515, "The factor range may not have an open high end."},
    {13516, "The factor range must span at least two levels, and not more than 100000."},
    {13517, "A CRITERIA keyword must be followed by its value in parentheses."},
    {13518, "A CRITERIA value must be followed by a closing parenthesis."},
    {13519, "MODEL must be followed by PROBIT, LOGIT or BOTH."},
    {13520, "No case has an observed response rate strictly between 0 and 1: nothing is "
            "plotted."},
    {13521, "The natural response rate must be at least 0 and less than 1."},
    {13522, "LOG may be followed only by a base or NONE."},
    {13523, "This is not a PRINT keyword (FREQ, CI, RMP, PARALL, ALL, DEFAULT, NONE)."},
    {13524, "MISSING may be followed only by EXCLUDE or INCLUDE."},
    {13525, "The active file is weighted: PROBIT uses the counts as they are and ignores the "
            "weights, except that cases with a weight of 0 or less are left out."},
    {13526, "A CRITERIA value is out of range and is ignored: the setting keeps its value."},
    {13527, "The iteration limit was reached before the estimates converged."},
    {13528, "A covariate does not vary within any level: the subfile is skipped."},
    {13529, "Every accepted case has the same observed response rate: the subfile is skipped."},
    {13530, "The relative median potency needs log-transformed doses: it is not computed with "
            "LOG NONE."},
    {13531, "The optimiser did not find an optimal solution: the estimates are printed as they "
            "are."},
    {13532, "The information matrix is singular: the covariance matrix cannot be completed and "
            "the reports of this model are not produced."},
    // Texts of the PROBIT charts.
    {61901, "Observed responses as normal deviates."},
    {61902, "Probit Transformed Responses"},
    {61903, "Observed responses as log odds."},
    {61904, "Logit Transformed Responses"},
    {61905, "Log base %s of %s"},
    {61906, "Logit"},
    {13533, "The factor has more than 500 levels with cases: the joint fit of so many "
            "intercepts would take hours, and the model is not fitted."},
    {61907, "Probit"},
    {61908, "Natural log of %s"},
    {61909, "Responses corrected for the natural response rate %s, as normal deviates."},
    {61910, "Responses corrected for the natural response rate %s, as log odds."},
    {61911, "Dose groups not drawn (none or all of the subjects responded): %s"},
    {61912, "Dose groups not drawn (responses at or below the natural rate, or all): %s"},
};
}  // namespace

// The bool this defines is never read; it exists so that its initialiser runs the registration at
// load time, and without it none of these numbers would have a text. An entry added between the
// braces of TEXTS is counted by itself, since the macro divides the array's size by that of one
// element. Everything in this file is local to it, so no other file can refer to a symbol here.
// The object file must therefore be linked in directly: from a static library a linker normally
// takes only the members that resolve a symbol, and would leave this one out.
KORA_MESSAGES(TEXTS);
