// Host routines: matrix-format files of MANOVA. A matrix-format file is a saved data file
// whose variables are, in order, the split variables, ROWTYPE_ (A8), the factor variables,
// VARNAME_ (A8) and the analysed variables; one record per row of a summary matrix. Readers
// find ROWTYPE_ and VARNAME_ by name, so the split and factor counts follow from them.
#pragma once
#include "host/koratypes.h"

// Resets the matrix input and output state (CMNMTI, CMNMTX) at the start of a command, so that
// nothing of an earlier command's MATRIX subcommand survives into this one.
void MTXINI();

// Output. CMNMTX.MTXUNT is the file's handle (the active file's handle when MTXACT).
// MTXMRD starts the output's dictionary from the current one: the split variables in effect,
// ROWTYPE_, the nf factor variables (dictionary indices), VARNAME_; ndep variables follow by
// MTXVAR. A failure is reported at `level` (ERRFLG set).
void MTXMRD(const int32& ndep, void* W, const int32& nf, const int32* factors, const int32& level);
// Appends an analysed variable; notfound when the index names no variable (the caller reports).
void MTXVAR(const int32& index, flag& notfound, void* W);
// A named output: opens it and writes its dictionary.
void MTXDIC(void* W);
// Row starts: nf factor values (system-missing for a pooled row); the split values are the
// current group's (CMNGLB.SPLVAL). w is not used.
void MTXNOC(const int32& zero, const flag& f, int32& w, void* W, const int32& nf,
            const real64* values);
void MTXMEA(void* W, const int32& nf, const real64* values);
void MTXSTD(void* W, const int32& nf, const real64* values);
// A row of the given 8-character type whose VARNAME_ is that of analysed variable i (1-based).
void MTXCRR(const int32& i, const char* type, void* W, const int32& nf, const real64* values);
void MTXVOB(const real64& x, void* W);
// Writes the row started last; it must hold one value per analysed variable.
void MTXWRT(void* W);
// Output to the active file: its rows become the new active file.
void MTXNDI(void* W);
// Closes a named output (the file is written) and ends the output.
void MTXCLS(void* W);

// Input from CMNMTI.MTIUNT (a saved file opened for reading) or the active file (MTIACT).
// MTXOPN loads the records. The current record is held in the work area: position p of the
// record (1-based, the group values first, ROWTYPE_ at MTI092) is real64 element MTI072 + p - 1.
// MTIGRP gets the first record's group values. failed when the input has not the layout or no
// records (detail on the caller's 12217). The record's block is given back at the end of the
// input and by MTXINI.
void MTXOPN(void* W, flag& failed);
// The acceptance test of the input's dictionary CMNMTI.MTIDIC (detail on the caller's 12228).
flag QMXSVM(void* W);
// True while the current record belongs to the current group. At the first record of the next
// group it answers false once; the following call makes that group current (MTIGRP, SPLVAL).
flag QMXSSF(void* W);
// n values from 1-based position `position` of the current record; with advance the next
// record becomes current (MTXEOF at the end). error when there is no record or the values
// lie outside it.
void MTXOBV(void* W, const int32& position, const int32& n, real64* values, const flag& advance,
            flag& error);
// The heading of the input's current group: "Split file: " and its group variables with the
// group's values; nothing when the input has no group variables.
void MTXPHD(void* W, const int32& width);
