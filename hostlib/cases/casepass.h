// The case pass as the kora program sees it around a procedure call.
#pragma once

namespace host {

// Ends a pass the procedure left open and gives the case buffer back; harmless when nothing
// is open.
void pass_end_call();

// The missing-value rules QAMISS and QLMISS resolved are to be looked up again: the dictionary
// code calls it whenever a variable's missing values, type or place change, a dictionary is
// added to, emptied or replaced, or the scratch dictionaries go.
void missing_rules_changed();

// A dictionary changed under the pass: the case layout is checked again at the next case.
void case_layout_changed();

// The pass just begun reads the file as a whole for a reader of its own: its groups get no
// split-file heading, which the reader prints with the group it hands on.
void pass_without_headings();

// For tests: QLMISS tests two values at a time even where the processor has wider registers.
void missing_tests_narrow(bool narrow);

}  // namespace host
