// What the MATRIX language's messages say: the heading follows the level the host gives,
// the texts say what happened, and a file, a number or a shortage is named as it was.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

struct Case {
  const char* commands;
  std::vector<int> messages;         // every message of the run, in order
  std::vector<const char*> lines;    // lines that begin so, in this order
};

// A file of 6,000 cases of two columns, for a GET under a small work area.
constexpr const char* kCases =
    "MATRIX.\nCOMPUTE D = MAKE(6000, 2, 1).\nSAVE D /OUTFILE='cases.sav'.\nEND MATRIX.\n"
    "SET WORKSPACE=64.\n";

const Case kMessages[] = {
    // file errors of WRITE, SAVE and MSAVE are errors: headed so, and they end the run
    {"MATRIX.\nWRITE {1, 2, 3} /OUTFILE='w.txt' /FIELD=1 TO 80 /MODE=TRIANGULAR.\nEND MATRIX.\n",
     {12515},
     {">Error encountered in source line #     2", "Error 12515: WRITE: MODE=TRIANGULAR",
      "--Error ends execution--"}},
    {"MATRIX.\nSAVE {1, 2} /OUTFILE='s.sav'.\nSAVE {1, 2, 3} /OUTFILE='s.sav'.\nEND MATRIX.\n",
     {12562},
     {">Error encountered in source line #     3", "Error 12562: SAVE:", "--Error ends execution--"}},
    {"MATRIX.\nMSAVE {1, 2} /TYPE=MEAN /OUTFILE='m.sav'.\n"
     "MSAVE {1, 2, 3} /TYPE=STDDEV /OUTFILE='m.sav'.\nEND MATRIX.\n",
     {14307},
     {">Error encountered in source line #     3", "Error 14307: MSAVE:", "--Error ends execution--"}},
    {"MATRIX.\nMSAVE {1, 2} /TYPE=MEAN /OUTFILE='m.sav' /FACTOR={1}.\n"
     "MSAVE {1, 2} /TYPE=STDDEV /OUTFILE='m.sav' /FACTOR={1, 2}.\nEND MATRIX.\n",
     {14309},
     {">Error encountered in source line #     3", "Error 14309: MSAVE:", "--Error ends execution--"}},
    // a number beyond the real range is the language's own conversion error, at the number
    {"MATRIX.\nCOMPUTE V = 1E999.\nEND MATRIX.\n", {12378},
     {" Failed to convert 1E999 to real", "Error 12378: A number cannot be converted.",
      "  in MATRIX at line 2, column 13, near \"1E999\""}},
    {"MATRIX.\nCOMPUTE V = {2, 1.8E308}.\nEND MATRIX.\n", {12378},
     {" Failed to convert 1.8E308 to real", "Error 12378: A number cannot be converted."}},
    // errors that end the run say what happened, not a recovery
    {"MATRIX.\nCOMPUTE V = {1, 0}.\nCOMPUTE W = 1 / V.\nEND MATRIX.\n", {12581},
     {">Error encountered in source line #     3",
      "Error 12581: Division by zero: an element of the divisor is 0.", "--Error ends execution--"}},
    {"MATRIX.\nDO IF {1, 1}.\nPRINT 1.\nEND IF.\nEND MATRIX.\n", {12367},
     {"Error 12367: MATRIX: the condition is not a scalar.", "--Error ends execution--"}},
    // the code of CALL ERROR gets the columns it needs
    {"MATRIX.\nCALL ERROR(12345).\nEND MATRIX.\n", {12358}, {"Error code is 12345"}},
    {"MATRIX.\nCALL ERROR(-1234).\nEND MATRIX.\n", {12358}, {"Error code is -1234"}},
    // READ names the file it cannot open, the folder looked in and the reason, once
    {"MATRIX.\nREAD A /FILE='nosuch.txt' /FIELD=1 TO 8 /SIZE={1, 1}.\nEND MATRIX.\n", {200},
     {">Error encountered in source line #     2",
      "Error 200: The file cannot be opened: nosuch.txt (in the current folder, /"}},
    {"MATRIX.\nREAD A /FILE='.' /FIELD=1 TO 8 /SIZE={1, 1}.\nEND MATRIX.\n", {200},
     {"Error 200: The file cannot be opened: . (in the current folder, /"}},
    // a shortage says what does not fit, and a request past 2^31 locations prints its counts
    {"GET A /FILE='cases.sav'.\n", {12532},
     {"Error 12532: GET: the kept cases do not fit in the work area."}},
    {"MATRIX.\nCOMPUTE X = MAGIC(50000).\nEND MATRIX.\n", {12477},
     {"Number of locations requested = 2500000000", "Number of locations available = ",
      ">Error encountered in source line #     2", "Error 12477"}},
    {"MATRIX.\nCOMPUTE X = KRONEKER(MAKE(50000, 1, 1), MAKE(1, 50000, 1)).\nEND MATRIX.\n",
     {12477}, {"Number of locations requested = 2500000000", "Number of locations available = "}},
    // a program that runs into a host command lacks its END MATRIX: said once, before it
    {"MATRIX.\nCOMPUTE A = 1.\nDATA LIST FREE / X.\nBEGIN DATA\n1\nEND DATA.\nLIST.\n",
     {12546, 12546, 12546},
     {"END MATRIX is missing before the command DATA at line 3.", "Error 12546",
      "Scan error detected in parser.", "Error 12546"}},
};

// The first line at or after `from` that begins with `text`; -1 when none.
int find_line(const koratest::Result& r, const std::string& text, int from) {
  for (int k = from; k < static_cast<int>(r.lines.size()); ++k)
    if (r.lines[k].rfind(text, 0) == 0) return k;
  return -1;
}

TEST(MatrixMessages, EachSaysWhatHappened) {
  for (const Case& c : kMessages) {
    std::string commands = c.commands;
    if (commands.rfind("GET", 0) == 0)
      commands = std::string(kCases) + "MATRIX.\n" + commands + "END MATRIX.\n";
    const koratest::Result r = koratest::run(commands);
    EXPECT_EQ(koratest::numbers(r.out), c.messages) << commands << r.out;
    int at = 0;
    for (const char* line : c.lines) {
      const int found = find_line(r, line, at);
      EXPECT_GE(found, 0) << commands << "\nmissing, in order: " << line << "\n" << r.out;
      if (found >= 0) at = found + 1;
    }
  }
}

}  // namespace
