// Host routines: command tokens and keyword matching.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// The stacked command's token 1 is the command name; `pos` is the index of the current token
// (0 before token 1, count + 1 at the end of the command).
void SSTACK(void* W, int32& pos, const flag& reread, int32& status);   // status 1: nothing to parse
bool QSTACK(void* W, int32& pos, const flag& reread, const int32& mode); // false: nothing to parse
void STATOP(CText name1, const int32& i1, CText name2, const int32& i2, void* W);
void SSNXT1(void* W, int32& pos);                      // next token into CMNSYM/CMASYM
void SSETPT(void* W, int32& pos, const int32& k);      // next SSNXT1 delivers token k + 1
void SSDIRS(void* W, int32& pos, const int32& index);  // token `index` becomes current
void SSDELS(void* W, int32& pos);                      // releases the stack

// Keywords: an exact match on the first 8 characters wins; otherwise a token of at least
// 3 characters matches the first entry it abbreviates. Index 1-based, 0 when none.
bool QABMCH(CText token, KeyTable table, const int32& n, int32& index);
bool QABEQL(CText token, CText keyword, const int32& n);  // equal on n characters
bool QEQUAL(CText word3);                              // current word's first three letters
int32 IABNDX(CText word, KeyTable table, const int32& n);
int32 IWDNDX(CText key, const char* table, const int32& keylen, const int32& entlen, const int32& n);
int32 IW8NDX(CText word, KeyTable table, const int32& n);

// Names and values in lists; names are 8 characters in numeric storage.
bool QMTQI8(const void* name, const void* list, const int32& n, int32& index);
bool QMTQI8(const void* name, const void* list, const int32& n);
bool QSIMTC(const int32& value, const int32* list, const int32& n, int32& index);
bool QIMTC(const int32& value, const int32* list, const int32& n, int32& index);
bool QDINT(const real64& x);
int32 INAMCP(const void* a, const void* b);           // 0 when the two 8-character names are equal

// Text comparisons from 1-based positions over n characters; true when equal.
bool QCMPNN(const void* a, const int32& posa, const void* b, const int32& posb, const int32& n);
bool QCMPCC(const char* a, const int32& posa, const char* b, const int32& posb, const int32& n);
bool QCMPCN(const char* a, const int32& posa, const void* b, const int32& posb, const int32& n);
bool QCMPNC(const void* a, const int32& posa, const char* b, const int32& posb, const int32& n);
bool QCHEQL(const char& a, const char& b);
bool QCHNEQ(const char& a, const char& b);
bool QBLNKC(const char* text, const int32& n);
bool QBLNKN(const void* text, const int32& n);
bool QOBVEQ(const real64* a, const real64* b, const int32& n);

// List readers. Errors are reported here; err := 1 then.
void PRVRLT(void* W, int32& pos, const flag& f, const int32& mode, const int32* codes,
            const int32& ncodes, int32* list, const int32& max, int32& count, flag& err);
void PRVRL2(void* W, int32& pos, const flag& f, const int32* codes, const int32& ncodes,
            const int32* list1, const int32& len1, const int32& one, int32* list2,
            const int32& max, int32& count, flag& err);
// Keyword(value) list up to a slash or the end: info(3k-2..3k) = the token indices of
// keyword k, its first and its last value token (0 when not given). An unknown keyword is
// reported as ERROR(msgno, cls, 3).
void PRKWLT(void* W, int32& pos, const int32& msgno, const int32& cls, const int32& count,
            KeyTable table, int32* info);
// "(a, b)" or "(a)" with "(" current. rc 0: a <= b, the token after ")" current;
// rc 2: a > b, likewise; rc 1: not of the form (a, b), the token where reading stopped
// current (")" after a single value). lo and hi receive the values read.
void UTRNGE(void* W, int32& pos, const flag& f1, const flag& f2, real64& lo, real64& hi,
            int32& rc);

// Names: root and trailing number, the host's name check, dictionary indices to names.
void SPLIT(const void* name, void* root, int32& number);
void JOIN(const void* root, const int32& number, void* name);
int32 DIVART(const int32& length, CText name);
void DIVNML(const int32& n, const int32* indices, void* names, void* W);
