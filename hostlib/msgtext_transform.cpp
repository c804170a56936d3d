// Texts of the transformation commands' messages: COMPUTE, IF and the model-program blocks.
#include "hostlib/msgtable.h"

namespace {

// Holds the numbered texts for faults in COMPUTE, IF and the model-program commands, and passes
// them to KORA_MESSAGES as one constant array. Texts 4002 to 4008 speak of the expression in
// general and name no command, while 4009 to 4013 belong to IF or to the model-program blocks. The
// number is the key, so a text may be reworded without touching it.
const host::MessageText TRANSFORM_TEXTS[] = {
    {4001, "COMPUTE and IF need a target variable name, then \"=\" and an expression."},
    {4002, "An operand (a number, a variable or a function) is expected in the expression."},
    {4003, "A right parenthesis is missing in the expression."},
    {4004, "The function is not known."},
    {4005, "A variable used in the expression is not defined."},
    {4006, "A string variable or text cannot be used in a numeric expression."},
    {4007, "A function has the wrong number of arguments."},
    {4008, "The expression is complete but more text follows it."},
    {4009, "IF needs a condition in parentheses before the assignment."},
    {4010, "MODEL PROGRAM needs parameters with their starting values: name=value ..."},
    {4011, "A parameter name is given twice or is already a variable of the active file."},
    {4012, "A parameter of MODEL PROGRAM needs \"=\" and a number as its starting value."},
    {4013, "DERIVATIVES and CONSTRAINED FUNCTIONS must follow a MODEL PROGRAM command."},
    {4016, "The target variable cannot be created."},
    {4017, "A variable or parameter name is longer than 8 characters and is not the original name of any variable's column."},
    {4018, "The expression is nested too deeply."},
    {4019, "A model program cannot assign a value to one of its parameters."},
};
// The macro stands inside the unnamed namespace here, where the array is visible by its plain
// name; it must follow the definition.
KORA_MESSAGES(TRANSFORM_TEXTS);

}  // namespace
