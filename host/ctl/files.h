// Host routines: files a procedure reads and writes through handles, the work file, the
// direct-access scratch file and saved data files. A handle names a file for the whole run;
// FINFO2 fills CMNIO for it (FKIND -1 undefined, 0 not open, else the kind it is open as).
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Handles with a fixed meaning. 999 stands for the active file wherever a procedure keeps a
// file operand, so the active file's handle is 999 and no named file ever gets it.
constexpr int32 kActiveHandle = 999;

// File specifications and file information.
// FILREF reads the current token without advancing: a quoted path, or a name standing for
// the file of that name (lower case) in the current directory. kind 9 saved data file,
// 15 text. err is 0 or a host message number the caller reports.
void FILREF(int32& handle, const int32& mode, const int32& option, const int32& kind, int32& err);
void FINFO2(const int32& handle, char* name);            // name: 8 characters out
void FINFO(int32& handle, const char* name);             // by the file's 8-character name
void FVERFY(const int32& handle, flag& ok);
// Opens the kind set in CMNIO.FKIND (1 text, 2 saved data, 4 scratch preformat, 5 scratch
// direct access) for reading (1) or writing (2); status 0 or a host message number.
// A text file's record length is CMNIO.IORECL when positive, else 256.
void FOPEN2(const int32& handle, const int32& mode, int32& status);
void FIOPEN(const int32& handle, const int32& mode);      // as FOPEN2; a failure is reported
void FCLCHN(void* W, const int32& handle, int32& code);   // 0 when the handle is open
void FICLOS(const int32& handle);

// Text records. FCGMC blank-pads the record to `length` characters.
void FCGMC(const int32& handle, char* record, const int32& length, flag& end);
void FCBSP(const int32& handle);
void FCPMV(const int32& handle, const char* record, const int32& length);

// The procedures' text output file (SET RESULTS), open between BCD2IN and BCD2X on WRTUNT.
void BCD2IN(void* W);
void BCD2X();

// Direct-access scratch file of fixed blocks of n values of `size` bytes; blocks 1-based.
void FDLOAD(const int32& handle, const real64* buffer, const int32& n, const int32& size,
            int32& status);
void FDREAD(const int32& handle, real64* buffer, const int32& n, const int32& size,
            const int32& block, int32& err);
void FDUPDT(const int32& handle, const real64* buffer, const int32& n, const int32& size,
            const int32& block);

// The work file (unit WRKUNT) and, through the same routines, saved data files: values are a
// stream, so a read may span several cases and several writes may make one case.
void WOPEN2();
void WCLOS2();
void FRWIND(const int32& unit);
void FBWRIT(const int32& unit, const real64* values, const int32& n, const int32& size,
            const int32& option);
void FBREAD(const int32& unit, real64* buffer, const int32& n, const int32& size,
            const int32& option, flag& end);

// Saved data files. SFDICR makes the file's dictionary the current one (a new handle in
// CURDIC). header: 4 int32 out: values per case, variables, cases, storage flag (0: one
// real64 per value). label: 64 characters out.
void SFOPRD(const int32& handle, flag& opened, int32& status);
void SFDICR(const int32& handle, const flag& a, const flag& b, const flag& c, flag& ok,
            int32* header, char* label, int32& err, void* W);
void SVDIC(const int32& handle, const int32& option, const flag& a, const flag& b, void* W);
// Next case into the case slots of (first slot, count, skip) runs; end when none is left.
void FBPRD(const int32& handle, real64* values, const int32* runs, const int32& nruns,
           const int32& size, const int32& storage, flag& end);

// The cases written to the active file's handle become the active file under dictionary
// `record` (a handle from DICRDI); TRFLSV then takes over the split variables set in CMNGLB.
void OBNEWF(void* W, const int32& record, const int32& a, const int32& b, const int32* ins,
            const int32& m, const flag& f);
void TRFLSV(void* W);
