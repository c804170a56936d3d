// Texts of SURVIVAL's messages and of its charts (titles, axis titles, the note under each
// chart; a "%s" takes the second-order control value, written as "name: label").
#include "hostlib/messages/msgtable.h"

namespace {

// The entries do not stand in strict number order: 13172 comes before 13171, so a search that took
// the table as sorted could miss one. Limits are spelled out inside the texts, 20 pairs in 13187
// and two BY lists in 13132, and must be changed together with the checks they report. Near twins
// keep separate causes apart. For a control variable, (1,3) has the form 13126 asks for, (3,1)
// belongs to 13127 and an open end to 13121. In INTERVALS, an upper limit of 0 belongs to 13140,
// while THRU 5 after THRU 10 belongs to 13188.
constexpr host::MessageText SURVIVAL_TEXTS[] = {
    // Texts of SURVIVAL's messages: the command's subcommands, the data pass and the work area.
    {13101, "SURVIVAL cannot read its command, or a subcommand name is not recognized."},
    {13105, "TABLES must be the first subcommand of SURVIVAL and may be given only once."},
    {13110, "STATUS: the name of the status variable must come before the parenthesis."},
    {13111, "STATUS: the status variable is not in the active file."},
    {13112, "A status variable is also named as a survival or control variable."},
    {13113, "A control variable is also named as a survival variable."},
    {13114, "A second-order control variable is also a first-order control variable."},
    {13115, "A survival variable is named twice in TABLES: the repetition is dropped."},
    {13116, "A first-order control variable is named twice in TABLES: the repetition is dropped."},
    {13117, "A second-order control variable is named twice in TABLES: the repetition is dropped."},
    {13121, "TABLES: the value range of a control variable is open or holds more values than "
            "allowed; give its lowest and highest value."},
    {13126, "TABLES: the value range of a control variable is not valid; give (lowest, highest) "
            "or (value)."},
    {13127, "TABLES: the lowest value of a control variable's range is above its highest value."},
    {13130, "TABLES: BY or a slash must follow the survival variables."},
    {13131, "TABLES: a value range in parentheses must follow the control variables."},
    {13132, "TABLES accepts at most two BY lists."},
    {13133, "The command ends inside TABLES: INTERVALS and a slash must follow."},
    {13134, "TABLES: an unexpected symbol stands in the list."},
    {13135, "TABLES: the list of control variables is not valid."},
    {13136, "TABLES: the list of survival variables is not valid."},
    {13137, "INTERVALS: THRU is expected."},
    {13138, "INTERVALS: a number is expected after THRU or BY."},
    {13139, "INTERVALS: BY is expected after the upper limit."},
    {13140, "INTERVALS: an upper limit and an interval width must be greater than 0."},
    {13141, "STATUS: the name of the status variable is expected."},
    {13142, "STATUS: the event codes must follow in parentheses, as (code) or (lowest, highest)."},
    {13143, "STATUS: FOR, a slash or the end of the command is expected after the event codes."},
    {13144, "STATUS: the list after FOR may name only survival variables of TABLES."},
    {13145, "PLOTS: the plot type is not recognized."},
    {13146, "PLOTS: the list is not valid."},
    {13147, "PLOTS: BY names control variables, but TABLES has no BY list."},
    {13148, "PLOTS: a variable of the list is not one of the variables of TABLES it may name."},
    {13149, "COMPARE: a BY list here needs as many BY lists in TABLES."},
    {13150, "COMPARE: the survival variables must be survival variables of TABLES."},
    {13151, "COMPARE: the control variables must be control variables of TABLES."},
    {13152, "MISSING: the keyword is not valid here; use INCLUDE, LISTWISE or GROUPWISE."},
    {13153, "PRINT: the keyword is not valid here; use TABLES or NOTABLE."},
    {13154, "CALCULATE: the keyword is not valid here; use COMPARE, CONDITIONAL, APPROXIMATE, "
            "PAIRWISE or EXACT."},
    {13155, "WRITE: the keyword is not valid here; use TABLES, BOTH or NONE."},
    {13156, "MISSING: the keyword is given twice; the repetition is ignored."},
    {13157, "MISSING is given more than once: only its last keyword is in force."},
    {13158, "PRINT is given more than once."},
    {13159, "CALCULATE is given more than once: only its last keywords are in force."},
    {13160, "WRITE is given more than once: only its last keywords are in force."},
    {13161, "PRINT: NOTABLE is given twice."},
    {13162, "CALCULATE: the keyword is given twice; the repetition is ignored."},
    {13163, "WRITE: TABLES or BOTH is given twice; the repetition is ignored."},
    {13164, "WRITE conflicts with PRINT NOTABLE or CALCULATE COMPARE: the earlier request is "
            "dropped."},
    {13165, "A case weight is not a whole number: such cases are left out of the analysis."},
    {13166, "A negative survival time is treated as missing."},
    {13167, "The observations no longer fit in the work area: the comparisons are approximate "
            "from here on."},
    {13168, "A survival variable has no valid case in this subfile."},
    {13169, "No case of this subfile entered the analysis."},
    {13170, "A case weight is zero or negative: such cases are left out of the analysis."},
    {13172, "No case has the event code that STATUS gives for a survival variable: all of its times are counted as withdrawals."},
    {13171, "A value does not fit its field of the life-table file: it is written with fewer "
            "decimals or in exponent form."},
    {13175, "COMPARE: the list is not valid."},
    {13180, "A survival, status or control variable is a string variable."},
    {13182, "A survival variable has no status variable."},
    {13184, "There is not enough memory for SURVIVAL: the work arrays or the observations of the "
            "exact comparisons do not fit."},
    {13187, "INTERVALS accepts at most 20 THRU/BY pairs."},
    {13188, "INTERVALS: an upper limit lies below the previous limit."},
    {13190, "COMPARE needs a first-order control variable in its list."},
    {13191, "SURVIVAL has nothing to do: neither life tables nor comparisons are requested."},
    {13196, "The INTERVALS subcommand is missing, or the command has no subcommands."},
    {13197, "There is no SURVIVAL command to read."},
    {13198, "PLOTS: an equals sign or a parenthesis is expected."},
    {13199, "An unexpected symbol stands between the subcommands."},

    // Texts of SURVIVAL's charts: titles, axis titles and the note under each chart. A "%s" takes
    // the second-order control value, written as "name: label".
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
// Chart wording takes the same route as the error texts, so 62101 to 62112 share one number space
// with the messages. Four axis or note texts have a second form one number higher that takes a
// string: 62103 and 62104, 62105 and 62106, 62108 and 62109, 62111 and 62112. Code that uses the
// higher number must supply exactly one string, and the lower number takes none. With "region:
// North", 62106 becomes "Linear scale, for region: North". The titles 62101, 62107 and 62110 have
// no second form, since the control value goes into the other texts.
KORA_MESSAGES(SURVIVAL_TEXTS);

}  // namespace
