// Texts of the MANOVA command messages: the variable list, the subcommand dispatcher, the
// token-list readers, the DESIGN and WSDESIGN effect lists and the command set-up.
#include "hostlib/msgtable.h"

namespace {

// Each way a factor range can fail has its own number. A(1,3) is good and spans three levels;
// A(3,1) is 12005, A(2,2) is 12012, A(1.5,3) is 12010 and A(LO,3) is 12006. The bounds in 12008
// and 12009 are themselves allowed, since the texts speak of values below -1000000 and above
// 1000000. WSFACTORS takes a count of levels and no range, so 12014 asks for one whole number of
// at least 2. 12064 is a test of divisibility: with 3 within-subjects cells, 6 dependent variables
// fit and 7 do not.
const host::MessageText TEXTS[] = {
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
};
// Several effect-list errors exist twice, once worded for DESIGN and once for WSDESIGN: 12082 and
// 12268, 12084 and 12270, 12085 and 12271, 12090 and 12276, 12110 and 12274. Code that reads both
// lists must pick the number by subcommand, or the user is sent to the wrong one. 12258 compares
// two counts, so 5 parameters over 4 within-subjects cells are too many. 12119, 12126 and 12286
// report how the command was taken and do not refuse it. The limits of 20 factors, 160 design
// steps and 10 error terms are written into 12016, 12039 and 12245.
KORA_MESSAGES(TEXTS);

}  // namespace
