// Texts of the MANOVA option subcommands: CONTRAST and PARTITION, TRANSFORM, RENAME and
// MEASURES, ANALYSIS, CRITERIA, MISSING and METHODS, PRINT and NOPRINT, and the output options.
#include "hostlib/msgtable.h"

namespace {

// The size rules can be checked by hand. A SPECIAL contrast for a factor with 3 levels needs 3
// times 3 = 9 numbers (12024), and a SPECIAL transformation of groups of 2 variables needs 4
// (12076). For PARTITION on 4 levels, degrees of freedom (1,2) add up to 3 and pass, while (2,2)
// add up to 4 and fall under 12060. 12177 counts over all analyses together: with 4 variables in
// the command, two analyses naming 3 each ask for 6. In RENAME, X1 TO X3 shares the root X and
// rises, as 12255 demands; X3 TO X1 does not.
const host::MessageText TEXTS[] = {
    // CONTRAST and PARTITION
    {12020, "CONTRAST: name the factor in parentheses, as in CONTRAST(A); it may be left out "
            "only when the command has one factor."},
    {12021, "CONTRAST: the contrast is not one of DEVIATION, SPECIAL, POLYNOMIAL, DIFFERENCE, "
            "HELMERT, SIMPLE, REPEATED or NONE."},
    {12022, "CONTRAST: the reference category must be a whole number from 1 to the number of "
            "levels, in parentheses."},
    {12023, "CONTRAST: a word is left over after the contrast."},
    {12024, "CONTRAST: a SPECIAL matrix needs exactly levels times levels numbers in "
            "parentheses."},
    {12025, "CONTRAST: the metric of POLYNOMIAL cannot be read."},
    {12032, "MANOVA: the metric of POLYNOMIAL must give a value for every level."},
    {12055, "PARTITION: a factor in parentheses or an equals sign must follow."},
    {12056, "PARTITION: name the factor in parentheses; it may be left out only when the "
            "command has one factor."},
    {12057, "PARTITION: the word in parentheses is not a factor."},
    {12058, "PARTITION: the factor must be followed by a right parenthesis."},
    {12059, "PARTITION: the degrees of freedom must be given in parentheses."},
    {12060, "PARTITION: the degrees of freedom must be whole numbers of at least 0 whose sum is "
            "below the number of levels."},
    {12061, "MANOVA: something is left over at the end of the subcommand."},
    {12251, "CONTRAST: this contrast of a within-subjects factor is not orthogonal; the "
            "averaged tests may not be valid."},
    {12252, "CONTRAST: a SPECIAL contrast of a within-subjects factor may not be orthogonal; "
            "the averaged tests may not be valid."},

    // TRANSFORM, RENAME and MEASURES
    {12043, "MANOVA: a variable is named twice in one list."},
    {12177, "ANALYSIS: the analyses name more variables in all than the command has: a "
            "variable can stand in one analysis only. Covariates that several analyses share "
            "go after WITH outside the parentheses."},
    {12063, "TRANSFORM: the subcommand ends too early, or the reference category is not "
            "one of the variables of a group."},
    {12065, "TRANSFORM: a name in the variable list is not an analysis variable."},
    {12076, "TRANSFORM: a SPECIAL matrix needs exactly p times p numbers in parentheses, p "
            "being the number of variables of a group."},
    {12077, "TRANSFORM: the metric of POLYNOMIAL cannot be read."},
    {12278, "TRANSFORM: the contrast is not one of DEVIATION, SPECIAL, POLYNOMIAL, DIFFERENCE, "
            "HELMERT, SIMPLE, REPEATED or NONE."},
    {12283, "TRANSFORM: no transformation is given."},
    {12067, "RENAME: no names are given."},
    {12253, "RENAME: a name is longer than 8 characters."},
    {12254, "RENAME: TO must be followed by a name."},
    {12255, "RENAME: the two names of a TO range must share their root and end in increasing "
            "numbers."},
    {12256, "RENAME: more names than variables."},
    {12287, "RENAME: names in parentheses are allowed only with WSFACTORS, for a whole group of "
            "within-subjects variables."},
    {12288, "RENAME: the parentheses hold no names."},
    {12034, "MEASURES: a factor name must follow the left parenthesis."},
    {12035, "MEASURES: the word in parentheses is not a factor."},
    {12036, "MEASURES: the factor must be followed by a right parenthesis."},
    {12037, "MEASURES: no measure names are given."},

    // ANALYSIS
    {12068, "ANALYSIS: a repeated-measures analysis needs a within-subjects transformation "
            "(WSFACTORS with WSDESIGN, or TRANSFORM=WSDESIGN)."},
    {12069, "ANALYSIS: the options in parentheses are not CONDITIONAL, UNCONDITIONAL or "
            "REPEATED, are not closed, or nothing follows the equals sign."},
    {12103, "ANALYSIS: a repeated-measures analysis needs its variable lists in parentheses."},
    {12104, "ANALYSIS: each repeated-measures analysis must take whole groups of "
            "within-subjects variables."},
    {12105, "ANALYSIS: WITH must be followed by covariates."},
    {12106, "ANALYSIS: the covariates after WITH cannot be read."},
    {12107, "ANALYSIS: the dependent variables cannot be read."},
    {12108, "ANALYSIS: an analysis goes on with something that is not a variable, WITH or a "
            "slash."},
    {12109, "ANALYSIS: an analysis has no dependent variable."},

    // CRITERIA (SETCONST), MISSING and METHODS
    {12071, "MANOVA: the subcommand ends too early: a list in parentheses is not closed, "
            "or nothing follows the equals sign."},
    {12073, "CRITERIA: the keyword is neither ZETA nor EPS."},
    {12102, "CRITERIA: ZETA and EPS need a number above 0 in parentheses."},
    {12179, "MISSING: the keyword is not LISTWISE, INCLUDE or EXCLUDE."},
    {12050, "METHODS: MODELTYPE, ESTIMATION and SSTYPE have no effect of their own; the "
            "keywords inside them are used."},
    {12051, "METHODS: BALANCED and NOBALANCED have no effect."},
    {12052, "METHODS: LASTRES and NOLASTRES have no effect."},
    {12053, "METHODS: MEANS and OBSERVATIONS have no effect."},
    {12054, "METHODS: the keyword is not known."},

    // PRINT and NOPRINT
    {12096, "PRINT: the word is not one of the tables that can be printed."},
    {12113, "PRINT: the option is not one of this table's options."},
    {12249, "PRINT: Box's M needs two or more dependent variables; Bartlett's test is printed "
            "instead."},
    {12182, "PRINT: PRINCOMPS is taken as the PCOMPS subcommand."},
    {12183, "PRINT: DISCRIM is taken as the DISCRIM subcommand."},
    {12187, "PRINT: FORMAT has no effect."},

    // output options
    {12079, "MANOVA: the rotation is not one of NOROTATE, VARIMAX, EQUAMAX or QUARTIMAX."},
    {12114, "PCOMPS: the keyword is not known."},
    {12115, "DISCRIM: the keyword is not known."},
    {12097, "RESIDUALS: the error term cannot be read."},
    {12181, "RESIDUALS: the keyword is not CASEWISE, PLOT or ERROR."},
    {12118, "RESIDUALS: residuals use the error term of the design; the ERROR given is "
            "ignored."},
    {12203, "CINTERVAL: the keyword is not known."},
    {12204, "CINTERVAL: the confidence level cannot be read."},
    {12205, "CINTERVAL: MULTIVARIATE takes ROY, PILLAI, BONFER, HOTELLING or WILKS in "
            "parentheses."},
    {12206, "CINTERVAL: UNIVARIATE takes SCHEFFE or BONFER in parentheses."},
    {12221, "CINTERVAL: the confidence level must lie between 0 and 1; 0.95 is used."},
    {12201, "POWER: the keyword is not known."},
    {12202, "POWER: the significance level cannot be read."},
    {12211, "POWER: the significance level must lie between 0 and 1; 0.05 is used."},
    {12209, "POWER: both APPROXIMATE and EXACT are given; APPROXIMATE, given last, is used."},
    {12210, "POWER: both APPROXIMATE and EXACT are given; EXACT, given last, is used."},
    {12093, "PLOT: the keyword is not known."},
    {12208, "PLOT: SIZE has no effect."},
    {12212, "PLOT: PMEANS plots need predicted means, which are computed for every analysis "
            "variable."},
    {12250, "PLOT: stem-and-leaf plots are not available."},
};
// Some texts name the value or choice used in place of the user's, so they must follow the code
// that makes it: 0.95 in 12221, 0.05 in 12211, and Bartlett's test for a single dependent variable
// in 12249. A confidence level typed as 95 lies outside 0 to 1 and therefore ends up as 0.95.
// 12209 and 12210 describe the same clash, and the right number depends on which keyword came
// last. 12050 to 12053, 12187 and 12208 belong to keywords that are accepted without effect,
// whereas 12054, 12093 and 12114 are for keywords that are not known.
KORA_MESSAGES(TEXTS);

}  // namespace
