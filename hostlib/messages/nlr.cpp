// Texts of the NLR and CNLR messages: command errors, the set-up, the case store, the
// estimation, the constrained optimisation, the bootstrap and the saved results. A text
// both commands raise begins with "%c", the command that runs.
#include "hostlib/messages/msgtable.h"

namespace {

// Gives the wording of the NLR and CNLR messages as constant data, looked up by number when a
// message is raised. Severity is not kept here: report puts "Error", "Warning" or "Note" in front
// according to the level its caller passes, so 16602 raised at level 3 starts with "Error 16602:
// ". When a detail follows, report drops the text's final period and goes on with ": " and the
// detail. The lookup returns a text as stored, with "%c" still in it, and GETTXS replaces only
// "%s". Long texts such as 16697 pass whole through report, while GETTXT would cut them at 85
// characters.
const host::MessageText NLR_TEXTS[] = {
    {16601, "%c: there is not enough memory for the derivative list or the variables to save."},
    {16602, "%c: the command must start with the name of the dependent variable."},
    {16604, "%c: PRED is given more than once."},
    {16606, "%c: there is not enough memory for the arrays of a split-file group."},
    {16607, "%c: there is no PRED subcommand and no variable named PRED to hold the predicted values."},
    {16608, "%c: there is no model program with parameters: give MODEL PROGRAM and the COMPUTE "
            "commands of the model before the command."},
    {16609, "%c: the subcommand name is not known."},
    {16610, "%c: the variable is not in the dictionary."},
    {16611, "%c: a string variable cannot be used here; a numeric variable is needed."},
    {16612, "CNLR: a CRITERIA value must be a number."},
    {16613, "%c: a CRITERIA keyword takes a single value."},
    {16614, "%c: a CRITERIA keyword needs a value in parentheses."},
    {16615, "%c: the CRITERIA keyword is not known."},
    {16619, "%c: there is not enough memory for the estimation arrays or for a single case record."},
    {16620, "%c: a derivative variable is shared by several parameters; their derivatives will be "
            "calculated numerically."},
    {16621, "%c: the estimation could not start: the settings or the number of cases do not allow it."},
    {16622, "CNLR: the weights of the cases sum to 0 or less."},
    {16623, "%c: no case could be used: every case has a missing prediction or a weight that is "
            "missing, 0 or negative."},
    {16624, "%c: the supplied derivatives do not agree with their numerical estimates (see CKDER)."},
    {16625, "CNLR: a constraint function has no value at the current estimates."},
    {16627, "%c: a CRITERIA value is not a number or is out of range."},
    {16629, "%c: the split-file group has no case without missing values."},
    {16630, "%c: a parameter has no starting value."},
    {16631, "%c: the SAVE keyword is not known."},
    {16634, "%c: SAVE DERIVATIVES takes no value."},
    {16635, "%c: SAVE PREDICTED takes no value."},
    {16636, "%c: SAVE RESIDUAL takes a single name."},
    {16637, "%c: the SAVE RESIDUAL name cannot be used as a new variable name."},
    {16641, "%c: no free name can be found for a new variable whose name is already used."},
    {16642, "%c: the dictionary of the OUTFILE cannot be made."},
    {16643, "%c: a variable written to the OUTFILE is named SSE, NCASES or SAMPLE."},
    {16644, "%c: WITH after the dependent variable is not used."},
    {16645, "%c: only one dependent variable may be given."},
    {16647, "%c: the dictionary of the starting-values file cannot be read."},
    {16648, "%c: there is not enough memory to match the starting-values file to the parameters."},
    {16649, "%c: the split-file group has fewer cases than parameters."},
    {16650, "CNLR: CRITERIA CDINTERVAL must be greater than 0."},
    {16651, "CNLR: CRITERIA DIFINTERVAL must be 0, 1, 2 or 3."},
    {16652, "CNLR: CRITERIA FPRECISION must be at least 0 and less than 1."},
    {16653, "CNLR: CRITERIA ITER must be a whole number of 0 or more."},
    {16654, "CNLR: CRITERIA MITER must be a whole number greater than 0."},
    {16655, "CNLR: CRITERIA PRINTLEVEL must be a whole number of 0 or more."},
    {16656, "CNLR: CRITERIA MPRINTLEVEL must be a whole number of 0 or more."},
    {16657, "CNLR: CRITERIA OPTOLERANCE must be greater than 0 and at most 1."},
    {16658, "CNLR: CRITERIA VERIFY must be -1, 0, 1, 2 or 3."},
    {16659, "CNLR: BOUNDS: a constraint gives a bound on the same side twice."},
    {16660, "CNLR: BOUNDS: the name is not a variable or parameter."},
    {16661, "CNLR: BOUNDS: a constraint cannot begin with this."},
    {16662, "CNLR: BOUNDS: the expression of a constraint cannot go on with this."},
    {16663, "CNLR: BOUNDS: nothing but the end of the constraint may follow its bound."},
    {16664, "CNLR: BOUNDS: a constraint names no parameter or constraint function."},
    {16665, "CNLR: BOUNDS: a term of a constraint has two numbers."},
    {16666, "CNLR: BOUNDS: a term of a constraint has two names."},
    {16670, "CNLR: BOUNDS: a constraint has no relation and bound."},
    {16671, "CNLR: BOUNDS: a constraint function must stand alone with coefficient 1."},
    {16672, "CNLR: LOSS is given more than once."},
    {16673, "CNLR: BOUNDS is given more than once."},
    {16674, "CNLR: SAVE LOSS takes no value."},
    {16675, "CNLR: BOUNDS: a linear constraint has more terms than there are parameters."},
    {16676, "CNLR: BOUNDS: the lower bound of a constraint is above its upper bound."},
    {16678, "CNLR: there is not enough memory for the bootstrap frequencies."},
    {16679, "CNLR: there is not enough memory for the summary statistics."},
    {16680, "CNLR: there is not enough memory for the bootstrap summary."},
    {16681, "CNLR: BOOTSTRAP needs at least 2 samples."},
    {16682, "CNLR: SAVE LOSS needs a LOSS subcommand."},
    {16683, "CNLR: there is not enough memory for the bounds arrays."},
    {16684, "%c: the model program uses no variables."},
    {16685, "%c: there is not enough memory for the list of the model's variables."},
    {16686, "%c: not every stored case has a usable weight or prediction."},
    // Beyond the published list: conditions this system refuses rather than guess.
    {16692, "%c: the work file holding the cases gave back fewer cases than it took."},
    {16693, "%c: the derivative matrix is singular at the estimates: standard errors and "
            "correlations are not available."},
    {16694, "%c: the residual sum of squares is too large to compute: give starting values "
            "nearer the solution."},
    {16695, "%c: FILE is given more than once."},
    {16696, "NLR: the iteration limit was reached before the estimates converged: the estimates "
            "are those of the last accepted step. Raise ITER on CRITERIA (it counts model "
            "evaluations, 100 per parameter by default) or give starting values nearer the "
            "solution."},
    {16697, "CNLR: the optimiser reached its limit of major iterations without the first-order "
            "conditions of an optimum holding: the estimates are where it stopped. Raise the "
            "limit with CRITERIA ITER(n) while the objective still falls, or give starting "
            "values nearer the solution; a loss or model that is not smooth (ABS, say) can "
            "stall the search at any limit."},
    {16698, "CNLR: the optimiser did not find an optimal solution (the line above says why): "
            "the estimates are where it stopped. Give other starting values, check the model "
            "and the BOUNDS, or loosen the tolerances on CRITERIA; a loss or model that is not "
            "smooth (ABS, say) can stop the search short of its minimum."},
    {16699, "%c: the SAVE keyword as written is too long to name the residual variable (8 "
            "characters at most): write SAVE RESID, or RESID(name) for a name of your own."},
};
// Stands inside the unnamed namespace, which works because the macro writes host:: in full and
// needs only NLR_TEXTS in scope. Numbers must be unique across all the tables: registered_text
// returns the first match in registration order, so a second 16601 further down this table would
// never be reached. Between two files the winner would depend on which one's static initialiser
// ran first, an order C++ does not fix. Gaps in the numbering do no harm: for a number that no
// table holds the lookup gives nullptr, and report prints "Message text not available." after the
// number.
KORA_MESSAGES(NLR_TEXTS);

}  // namespace
