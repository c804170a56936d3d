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
