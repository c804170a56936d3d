// Host routines: the user's transformation and model programs.
// OBEXEC runs a model-program block on the current case; the TR routines handle the
// pending transformations of the active file around a matrix-language run.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Runs one program on the case vector at CASEIX: 8 constraint functions, 9 initial values,
// 10 the model program, 11 the derivatives. An output the program cannot compute keeps
// whatever the caller left in it (the caller sets SYSMVL first).
void OBEXEC(void* W1, void* W2, void* W3, const int32& code);

// assigned := whether program `code` (8 to 11) of the model in use assigns the variable of
// dictionary index `index`.
void OBASGN(const int32& code, const int32& index, flag& assigned);

// code 0 when the pending transformations can run, else the message number to report.
void TRCHKE(void* W, int32& code);
void TRFINL(void* W);    // runs the pending transformations over the active file
void TRRDIC(void* W);    // the dictionary blocks follow the variables they created
void TRENDP(void* W, const flag& keep);   // nothing stays pending after the run

// Runs program `code` over `count` cases at once, leaving the case vector as it is:
// variable vars[j] (dictionary index, j < nvars) takes data[c * stride + offsets[j]] in case
// c, every other variable its value in the case vector. out[c] := the value of variable
// `result` in case c, SYSMVL where it has none. ok := 0 when the program cannot run by
// blocks (a conditional, or a variable it reads before assigning it): the caller then runs
// it case by case with OBEXEC.
void OBEXBK(const int32& code, const int32& count, const int32& nvars, const int32* vars,
            const int32* offsets, const real64* data, const int32& stride, const int32& result,
            real64* out, flag& ok);

// As OBEXBK, and besides the values with one variable changed at a time: variable first + i
// (i < nvary) taking varied[i], into out[(i + 1) count + c]. The parts of the program that do
// not depend on the changed variable are not run again.
void OBEXBD(const int32& code, const int32& count, const int32& nvars, const int32* vars,
            const int32* offsets, const real64* data, const int32& stride, const int32& result,
            const int32& nvary, const int32& first, const real64* varied, real64* out,
            flag& ok);
