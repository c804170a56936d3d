// Texts of MANOVA's messages, by the step that reports them.
#include "hostlib/messages/msgtable.h"

namespace {

// Gives the MANOVA procedure its wording, both for the messages it reports and for the titles and
// axis labels of its charts. Messages have numbers from 12001 to 12300 and chart texts from 61401
// to 61441, in one array that the macro at the end hands over whole. Rows stand beside others from
// the same step of the run, from reading the command through estimation and tests to matrix files
// and plots. The reporting step knows only the number, so a text can be reworded here without
// touching that step, as long as its number and its %s places stay the same.
constexpr host::MessageText MANOVA_TEXTS[] = {
    // Texts of the MANOVA command messages: the variable list, the subcommand dispatcher, the
    // token-list readers, the DESIGN and WSDESIGN effect lists and the command set-up.
    // variable list and factors
    {12001, "MANOVA: BY must be followed by a list of factors with their ranges."},
    {12002, "MANOVA: the command's tables cannot be set up: not enough memory."},
    {12003, "MANOVA: a factor name must be followed by its range in parentheses, as in A(1,3)."},
    {12004, "MANOVA: a factor range must be written as two numbers in parentheses: (low, high)."},
    {12005, "MANOVA: the low end of a factor range lies above its high end."},
    {12006, "MANOVA: the low end of a factor range cannot be LO or LOWEST."},
    {12007, "MANOVA: the high end of a factor range cannot be HI or HIGHEST."},
    {12008, "MANOVA: the low end of a factor range is below -1000000."},
    {12009, "MANOVA: the high end of a factor range is above 1000000."},
    {12010, "MANOVA: the low end of a factor range must be a whole number."},
    {12011, "MANOVA: the high end of a factor range must be a whole number."},
    {12012, "MANOVA: the low end of a factor range must be below its high end."},
    {12013, "WSFACTORS: a number of levels comes before any factor name."},
    {12014, "WSFACTORS: each factor needs a whole number of levels, at least 2, in parentheses."},
    {12015, "WSFACTORS names no factor."},
    {12016, "MANOVA: more than 20 factors in all."},
    {12040, "MANOVA: a factor or variable name is a reserved word of the DESIGN subcommand."},
    {12042, "MANOVA: a within-subjects design needs at least one group of variables."},
    {12044, "MANOVA: the factors have too many levels between them to number their cells."},
    {12064, "MANOVA: the dependent variables and the covariates must each be a multiple of the "
            "number of within-subjects cells."},
    {12075, "WSDESIGN or TRANSFORM=WSDESIGN: the command has no within-subjects factors (WSFACTORS)."},
    {12160, "MANOVA: a name is given twice in the variable list or among the factors."},
    {12192, "MANOVA: more factor names than factors allowed."},
    {12195, "MANOVA: the covariate list after WITH cannot be read."},
    {12286, "MANOVA: covariates in parentheses without WSFACTORS are taken as ordinary "
            "covariates."},

    // subcommand dispatcher
    {12019, "WSFACTORS must stand right after the variable list."},
    {12039, "MANOVA: the command has more than 160 design steps."},
    {12041, "ANALYSIS: a DESIGN must come between two ANALYSIS subcommands."},
    {12126, "MANOVA: no ERROR subcommand: each effect is tested against the default error "
            "term."},
    {12230, "MANOVA: READ is not a subcommand of MANOVA; cell statistics are read from a "
             "matrix-format file with MATRIX IN(file)."},
    {12231, "MANOVA: WRITE is not a subcommand of MANOVA; cell statistics are written to a "
             "matrix-format file with MATRIX OUT(file)."},
    {12241, "MANOVA: the word is not a subcommand that MANOVA accepts."},
    {12246, "MANOVA: MISSING does not apply to matrix input (MATRIX IN)."},

    // token-list readers
    {12027, "MANOVA: the number list has more numbers than it may hold."},
    {12028, "MANOVA: the number list holds an item that is not a number."},
    {12029, "MANOVA: a repeat count in a number list must be a whole number of at least 1, "
            "after a number."},
    {12030, "MANOVA: the parentheses of a number list do not match."},
    {12031, "MANOVA: the number list has fewer numbers than the matrix needs."},
    {12062, "MANOVA: a number in this subcommand must be a whole number in its range."},
    {12070, "MANOVA: a TO range of variables runs backwards."},
    {12072, "MANOVA: a left parenthesis is missing."},
    {12074, "MANOVA: a right parenthesis is missing."},
    {12078, "MANOVA: the error term is not valid."},
    {12092, "MANOVA: a means table names something that is not a between-subjects factor."},
    {12098, "MANOVA: the means request has a word it does not know."},
    {12099, "MANOVA: the VARIABLES list of a means request cannot be read."},
    {12101, "MANOVA: TABLES must be followed by a list of tables in parentheses."},
    {12119, "MANOVA: an error term given for means is ignored."},
    {12245, "MANOVA: the number of an error term must be from 1 to 10."},

    // DESIGN and WSDESIGN effect lists
    {12038, "DESIGN: CONSPLUS, MUPLUS or MWITHIN is given twice in one term."},
    {12080, "DESIGN: CONSPLUS, MUPLUS or MWITHIN must be followed by a factor."},
    {12081, "DESIGN: a variable of a continuous term is not an analysis variable."},
    {12082, "DESIGN: a factor's level or partition number is out of range, not closed by a "
            "right parenthesis, or names an empty partition."},
    {12084, "DESIGN: BY must be followed by a factor or variable."},
    {12085, "DESIGN: WITHIN must be followed by a factor."},
    {12086, "DESIGN: CONSPLUS or MUPLUS may be given only once in a design."},
    {12087, "DESIGN: a continuous term uses a variable of the analysis."},
    {12088, "WSDESIGN: continuous terms are not allowed in a within-subjects design."},
    {12089, "DESIGN: continuous terms are not allowed with matrix input."},
    {12090, "DESIGN: a factor appears twice in one term."},
    {12091, "DESIGN: the variable list of a continuous term is empty."},
    {12110, "DESIGN: the word is no factor, variable or DESIGN keyword."},
    {12111, "DESIGN: the variable list of a continuous term is not closed."},
    {12112, "DESIGN: POOL or CONTIN must be followed by a variable list in parentheses."},
    {12120, "DESIGN: CONSPLUS, MUPLUS or MWITHIN cannot be used after a WSDESIGN that used "
            "them."},
    {12121, "DESIGN: CONSPLUS, MUPLUS or MWITHIN must begin its term."},
    {12122, "DESIGN: the nested factors of this term differ from those of the design's first "
            "CONSPLUS, MUPLUS or MWITHIN term."},
    {12123, "DESIGN: this term nests within one level where the design's first such term "
            "nests within every level, or the reverse."},
    {12124, "DESIGN: this CONSPLUS, MUPLUS or MWITHIN term repeats an earlier term."},
    {12125, "WSDESIGN: CONSPLUS and MUPLUS are not allowed in a within-subjects design."},
    {12189, "DESIGN: partitions under sequential sums of squares need orthogonal contrasts "
            "and balanced cells to be tested independently."},
    {12258, "WSDESIGN: the design has more parameters than within-subjects cells."},
    {12268, "WSDESIGN: a factor's level or partition number is out of range, not closed by a "
            "right parenthesis, or names an empty partition."},
    {12270, "WSDESIGN: BY must be followed by a factor."},
    {12271, "WSDESIGN: WITHIN must be followed by a factor."},
    {12272, "WSDESIGN: CONSPLUS or MUPLUS may be given only once."},
    {12274, "WSDESIGN: the word is no within-subjects factor or WSDESIGN keyword."},
    {12276, "WSDESIGN: a factor appears twice in one term."},
    {12277, "WSDESIGN: MWITHIN must be followed by a factor."},
    {12279, "DESIGN: a term may have only one continuous item."},
    {12280, "DESIGN: a continuous item cannot be nested."},

    // Texts of the MANOVA option subcommands: CONTRAST and PARTITION, TRANSFORM, RENAME and
    // MEASURES, ANALYSIS, CRITERIA, MISSING and METHODS, PRINT and NOPRINT, and the output options.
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
    {12033, "CONTRAST: the metric of POLYNOMIAL gives two levels of a factor the same value; "
            "its values must all differ. The factor follows."},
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

    // Texts of the MANOVA run driver and its work arrays: memory shortages and dropped options.
    {12017, "There is not enough memory for a work array of MANOVA."},
    {12157, "Not enough memory for the bias indices: PRINT DESIGN(BIAS) is dropped for this "
            "design."},
    {12158, "Not enough memory for the residuals: casewise residuals and residual plots are "
            "dropped for this design."},
    {12159, "Not enough memory for the predicted means: they are dropped for this analysis."},
    {12196, "There is not enough memory for MANOVA to analyse this problem."},
    {12217, "The matrix-format input named on MATRIX IN cannot be opened."},
    {12264, "Too many work arrays of MANOVA are held at once."},

    // Texts of the MANOVA data pass, the cell re-reader and the design set-up.
    {12151, "The cell scratch file ended before all of its cases were read back."},
    {12168, "No case of this split group was accepted into a cell: the group is not analysed."},
    {12175, "Not enough memory for the solution matrix: PRINT DESIGN(SOLUTION) is dropped for "
            "this design."},
    {12190, "A level of a factor has no accepted case. A case of weight 0 enters no cell, so "
            "a level met only by such cases has none either. The levels without cases follow."},

    // Texts of the MANOVA transformation matrix.
    {12265, "The SPECIAL transformation matrix is singular: its rows are not independent. "
            "The analysis is terminated."},
    {12289, "Covariates are among the analysis variables: the transformation matrix printed "
            "shows the dependent variables only."},

    // Texts of MANOVA's estimation steps (collinearity diagnostics, optimal contrasts) and of the
    // output that is read but not produced.
    {12176, "PRINT PARAMETERS(OPTIMAL): the solution basis could not be kept in memory, so the "
            "optimal contrast coefficients are not printed."},
    {12200, "The values are too large: their sums of squares and cross-products overflow the "
            "machine's reals, and the analysis stops. Rescale the variables."},
    {12197, "The singular value decomposition of the design failed: the collinearity "
            "diagnostics are not printed."},
    {12198, "Not enough memory for the collinearity diagnostics: they are not printed for "
            "this design."},

    // Texts of the warnings of the cell matrices report and Box's M test.
    {12169, "There are no degrees of freedom within cells: the cell matrices and Box's M test "
            "are not printed."},
    {12170, "This cell has fewer than two cases: it has no covariance matrix and is left out "
            "of the pooled matrix and of Box's M test."},
    {12171, "The covariance matrix of the dependent variables in this cell is singular: the "
            "cell is left out of the pooled matrix and of Box's M test."},
    {12172, "No cell has a usable covariance matrix: there is no pooled matrix and no Box's M "
            "test."},
    {12173, "The pooled within-cells covariance matrix of the dependent variables is singular: "
            "Box's M test cannot be performed."},

    {12174, "Not enough memory for the combined means tables; they are not printed."},

    // Texts of the MANOVA test driver and the univariate tables.
    {12226, "CINTERVAL: the critical value of Pillai's trace for these joint intervals is 1 or "
            "more, so the intervals have no finite limits: their limits are not printed."},
    {12215, "Not enough memory for the effect-size table: it is left out of this univariate "
            "table."},
    {12281, "Predicted means are not available when an effect is tested against a numbered "
            "error term."},
    {12282, "Residuals are not available when an effect is tested against a numbered error "
            "term."},

    // Texts of the MANOVA multivariate tests.
    {12188, "No dimension-reduction test is significant at the DISCRIM alpha level: the "
            "discriminant or canonical analysis of this effect is not printed."},
    // Matrix-format files: the MATRIX subcommand, the set-up of the input and output, and
    // the records read in place of the cases.
    {12218, "MATRIX: each file must be given as IN(file) or OUT(file)."},
    {12219, "MATRIX: IN is given more than once; the last one is used."},
    {12220, "MATRIX: IN must be written IN(file) or IN(*)."},
    {12223, "MATRIX: OUT is given more than once; the last one is used."},
    {12224, "MATRIX: OUT must be written OUT(file) or OUT(*)."},
    {12227, "MATRIX IN: the matrix-format input has no variable ROWTYPE_."},
    {12228, "MATRIX IN: the dictionary of the input is not that of a matrix-format file."},
    {12229, "MATRIX OUT: an analysed variable cannot be a column of the matrix-format output."},
    {12232, "MATRIX IN: the N of a cell is zero or negative; cell counts must be positive."},
    {12234, "MATRIX IN: a correlation lies outside -1 to 1, or a diagonal correlation is not 1."},
    {12235, "MATRIX IN: a cell of the input has no N record."},
    {12236, "MATRIX IN: a cell of the input lacks the MEAN of a variable."},
    {12237, "MATRIX IN: the STDDEV of a variable is missing."},
    {12238, "MATRIX IN: a correlation the analysis needs is missing."},
    {12239, "MATRIX: IN(*) and OUT(*) cannot be given together: the active file would be "
            "replaced before it is read. Write the output to a named file."},
    {12240, "MATRIX: IN(file), OUT(file) or both must follow the subcommand."},
    {12242, "MATRIX IN: the matrix-format input has no variable VARNAME_."},
    {12243, "MATRIX IN: the variables between ROWTYPE_ and VARNAME_ must be exactly the factor "
            "variables of the command."},
    {12244, "MATRIX IN: the number of variables after VARNAME_ is not the number of analysed "
            "variables of the command."},
    {12247, "MATRIX IN: a cell has two N records; the last one is used."},
    {12248, "MATRIX IN: the N record of a cell has different counts for different variables; "
            "the first one is used."},
    {12285, "MATRIX IN: a STDDEV is negative."},
    {12300, "MATRIX IN: a record of the input cannot be read, or the CORR records of a group "
            "end before every variable has its row."},
    // Texts of the charts of the predicted means and the residuals.
    {61420, "Observed and predicted values and standardized residuals of %s"},
    {61421, "Observed value"},
    {61422, "Predicted value"},
    {61423, "Standardized residual"},
    {61424, "Predicted Means of %s"},
    {61425, "Observed, adjusted and estimated means of the cells of %s"},
    {61426, "Observed less estimated mean of each cell of %s, standardized"},
    {61427, "Cell"},
    {61428, "Observed mean"},
    {61429, "Adjusted mean"},
    {61430, "Estimated mean"},
    {61431, "Standardized residual"},
    {61441, "Standardized Residuals of the Cell Means of %s"},

    // The exploratory plots: their messages and the titles of their charts. A "%s" takes the
    // variable's title or the part of the title the plot fills in.
    {12257, "PLOT: CHI is read, but MANOVA draws no plot for it."},
    {12261, "Not enough memory for a normal probability plot of a variable: the plot is "
            "skipped."},
    {12262, "Not enough memory for a normal probability plot of residuals: the plot is "
            "skipped."},
    {12263, "The normal probability plot cannot be computed: the values could not be ranked "
            "or have no variance. The plot is skipped."},
    {12266, "Box plots: a weight variable is in effect, but the character box plots count "
            "every case once. The high-resolution box plots use the weights."},
    {12267, "Residual plots: a weight variable is in effect, but the character plots show "
            "every case once, whatever its weight."},
    {12127, "Residual plots: the error term's standard deviation is almost 0, so the "
            "residuals cannot be standardized. The plots of this variable are skipped."},
    {12165, "PMEANS: the design adds the constant into an effect, so no adjusted or "
            "estimated means are computed."},
    {12166, "RESIDUALS: the design adds the constant into an effect, so no predicted values "
            "or residuals are computed and the residual plots are skipped."},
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
    {61409, "Standardized residual of each case of %s, in the order of the cases"},
    {61410, "Cell mean"},
    {61411, "Observed value"},
    {61412, "Fisher's z of the correlation (absolute value)"},
    {61413, "Case number"},
    {61414, "Cell variance"},
    {61415, "Cell standard deviation"},
    {61416, "Expected normal value"},
    {61417, "Deviation from normal"},
    {61418, "Standardized residual"},
    {61419, "Standardized Residuals of %s by Case Number"},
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
// Hands over messages and chart texts together, so a chart label added to the array needs no
// second registration. Equal wording does not make rows interchangeable: "Standardized residual"
// stands under 61418, 61423 and 61431, and "Observed value" under 61411 and 61421. Rewording one
// of them leaves the others as they were, so a change meant for all charts has to be made in each
// row. A new row needs a number not yet used in this table or in the host's own, since the number
// is what a report goes by.
KORA_MESSAGES(MANOVA_TEXTS);

}  // namespace
