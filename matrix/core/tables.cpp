// Constant tables of the interpreter: operator words and codes, the built-in names, and the
// common area itself. Operator numbers index OPRTAB and OPRCOD from 1.
#include "matrix/core/tables.h"

namespace mtc {

// Holds the interpreter's static data: the common-area record, zeroed at start like other static
// storage, and three constant tables joined by operator number. A built-in's entry in BIFTAB gives
// its argument rule and operator number; that number less one picks the word in OPRTAB and the
// class-and-subclass code in OPRCOD. CHICDF, for example, takes 2 arguments and is operator 33,
// whose word is CHIF and whose code is 301. Position alone ties the tables together, so an entry
// put in the middle would shift the later numbers away from BIFTAB and the Operator enum.
MxCmn MXCMN;

// Each word fills four characters with blank padding, and the fifth byte is the terminating zero.
// The order has to match the Operator enum: OP_XOR is 25 and reads OPRTAB[24]. These words are
// separate from the names a user writes, which are in BIFTAB: RESHAPE is operator 65, spelled SHAP
// here.
const char OPRTAB[NOPER][5] = {
    ":=  ", "(.) ", ":   ", "`   ", "**  ", "&** ", "*   ", "&*  ", "/   ", "+   ",   //   1- 10
    "-   ", "UN +", "UN -", "<   ", "<=  ", ">   ", ">=  ", "=   ", "<>  ", "NOT ",   //  11- 20
    "AND ", "OR  ", " .. ", "DPRT", "XOR ", "*:* ", "ABS ", "ALL ", "ANY ", "ASIN",   //  21- 30
    "ATAN", "BLCK", "CHIF", "CHOL", "COS ", "CMAX", "CMIN", "CSSQ", "CSUM", "DSGN",   //  31- 40
    "DET ", "DIAG", "EIGN", "EVAL", "EXP ", "HALT", "FCDF", "GINV", "GSCH", "IDNT",   //  41- 50
    "INV ", "LG10", "LN  ", "MAGC", "MAKE", "MMAX", "MMIN", "MOD ", "MSSQ", "MSUM",   //  51- 60
    "NCOL", "NRMF", "NROW", "RANK", "SHAP", "RMAX", "RMIN", "RND ", "RNKO", "RSSQ",   //  61- 70
    "RSUM", "SETD", "SIN ", "SOLV", "SQRT", "SSCP", "SVAL", "SVD ", "TCDF", "TRUN",   //  71- 80
    "RELS", "GRAD", "UNIF", "STAT", "DICT", "EOF ", "FORM", "FILE", "SIZE", "RERE",   //  81- 90
    "MODE", "FILE", "WRTI", "REDI", "READ", "HOLD", "WMOD", "WRIT", "COLN", "ROWN",   //  91-100
    "TITL", "SPAC", "PRNT", "GETI", "GET ", "SAVI", "SAVE", "VARS", "NAME", "MISS",   // 101-110
    "SYSM", "GTNA", "STRS", "ROWL", "COLL", "OUTF", "KRON", "MDIA", "TRAC", "SWEP",   // 111-120
    "MGTI", "MGET", "MSVI", "MSAV", "MGTP", "MSTP", "SPLT", "FACT", "SPLN", "FACN",   // 121-130
    "^=  ", "FORP"};                                                                  // 131-132

// Dividing a code by 100 gives the class and the remainder gives the subclass: 2903 for MSSQ is
// class 29, subclass 3, and CMAX, CMIN, CSSQ and CSUM are subclasses 1 to 4 of class 17. Codes are
// not unique. Operators 19 and 131, two spellings of not-equal, share 211, and FILE and OUTF share
// 4102, so an operator number cannot be recovered from its code.
const int32 OPRCOD[NOPER] = {
    500,  600,  700,  800,  900,  201,  1000, 202,  203,  204,     //   1- 10
    205,  101,  102,  206,  207,  208,  209,  210,  211,  103,     //  11- 20
    212,  213,  1100, 1200, 214,  1300, 104,  1400, 1500, 105,     //  21- 30
    106,  1600, 301,  107,  108,  1701, 1702, 1703, 1704, 1800,    //  31- 40
    1900, 2000, 2100, 2200, 109,  2300, 401,  2400, 2500, 2600,    //  41- 50
    4700, 111,  112,  2700, 2800, 2901, 2902, 302,  2903, 2904,    //  51- 60
    3000, 113,  3100, 3200, 3300, 3401, 3402, 114,  5200, 3403,    //  61- 70
    3404, 3500, 115,  3600, 116,  3700, 3800, 3900, 303,  117,     //  71- 80
    4000, 4800, 4900, 5000, 5100, 5300, 4101, 4102, 4103, 4104,    //  81- 90
    4105, 4106, 4200, 4300, 4400, 4107, 4108, 4500, 6609, 6610,    //  91-100
    6611, 6612, 4600, 5400, 5500, 5600, 5700, 4113, 4114, 4115,    // 101-110
    4116, 4117, 4118, 6619, 6620, 4102, 5800, 5900, 6000, 6100,    // 111-120
    6200, 6300, 6400, 6500, 4121, 4122, 4123, 4124, 4125, 4126,    // 121-130
    211,  6601};                                                   // 131-132

// Entered into the symbol table in this order before the first statement; TRANSPOS and T
// share the operator of the postfix transpose.
const BifEntry BIFTAB[NBIF] = {
    {"ABS     ", 1, 27, 4},   {"ALL     ", 1, 28, 4},   {"ANY     ", 1, 29, 4},
    {"ARSIN   ", 1, 30, 4},   {"ARTAN   ", 1, 31, 4},   {"BLOCK   ", 999, 32, 4},
    {"CHICDF  ", 2, 33, 4},   {"CHOL    ", 1, 34, 4},   {"COS     ", 1, 35, 4},
    {"CMAX    ", 1, 36, 4},   {"CMIN    ", 1, 37, 4},   {"CSSQ    ", 1, 38, 4},
    {"CSUM    ", 1, 39, 4},   {"DESIGN  ", 1, 40, 4},   {"DET     ", 1, 41, 4},
    {"DIAG    ", 1, 42, 4},   {"EIGEN   ", 3, 43, 3},   {"EVAL    ", 1, 44, 4},
    {"EXP     ", 1, 45, 4},   {"ERROR   ", 1, 46, 3},   {"FCDF    ", 3, 47, 4},
    {"GINV    ", 1, 48, 4},   {"GSCH    ", 1, 49, 4},   {"IDENT   ", 102, 50, 4},
    {"INV     ", 1, 51, 4},   {"LG10    ", 1, 52, 4},   {"LN      ", 1, 53, 4},
    {"MAGIC   ", 1, 54, 4},   {"MAKE    ", 3, 55, 4},   {"MMAX    ", 1, 56, 4},
    {"MMIN    ", 1, 57, 4},   {"MOD     ", 2, 58, 4},   {"MSSQ    ", 1, 59, 4},
    {"MSUM    ", 1, 60, 4},   {"NCOL    ", 1, 61, 4},   {"CDFNORM ", 1, 62, 4},
    {"NROW    ", 1, 63, 4},   {"RANK    ", 1, 64, 4},   {"RESHAPE ", 3, 65, 4},
    {"RMAX    ", 1, 66, 4},   {"RMIN    ", 1, 67, 4},   {"RND     ", 1, 68, 4},
    {"RNKORDER", 1, 69, 4},   {"RSSQ    ", 1, 70, 4},   {"RSUM    ", 1, 71, 4},
    {"SETDIAG ", 2, 72, 3},   {"SIN     ", 1, 73, 4},   {"SOLVE   ", 2, 74, 4},
    {"SQRT    ", 1, 75, 4},   {"SSCP    ", 1, 76, 4},   {"SVAL    ", 1, 77, 4},
    {"SVD     ", 4, 78, 3},   {"TCDF    ", 2, 79, 4},   {"TRUNC   ", 1, 80, 4},
    {"TRANSPOS", 1, 4, 4},    {"GRADE   ", 1, 82, 4},   {"UNIFORM ", 2, 83, 4},
    {"EOF     ", 1, 86, 4},   {"T       ", 1, 4, 4},    {"KRONEKER", 2, 117, 4},
    {"MDIAG   ", 1, 118, 4},  {"TRACE   ", 1, 119, 4},  {"SWEEP   ", 2, 120, 4},
};

}  // namespace mtc
