// READ, WRITE and EOF on real text files through kora: round trips, free and fixed fields,
// SYMMETRIC and TRIANGULAR modes, HOLD, REREAD, subscripted targets, the end of a file, and
// the errors of the statements.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// A scratch folder for the files of one test.
struct Folder {
  std::string path;
  Folder() {
    char dir[] = "/tmp/kora_text_XXXXXX";
    path = ::mkdtemp(dir) ? dir : "/tmp";
  }
  ~Folder() {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) std::remove((path + "/" + name).c_str());
    ::rmdir(path.c_str());
  }
  std::string file(const char* name) const { return path + "/" + name; }
  void write(const char* name, const std::string& text) const { std::ofstream(file(name)) << text; }
  // The records of a file with their trailing blanks dropped.
  std::vector<std::string> records(const char* name) const {
    std::ifstream in(file(name));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
      const size_t end = l.find_last_not_of(' ');
      lines.push_back(end == std::string::npos ? "" : l.substr(0, end + 1));
    }
    return lines;
  }
};

std::vector<double> printed(const koratest::Result& r, const std::string& title) {
  std::vector<double> values;
  size_t k = 0;
  while (k < r.lines.size() && r.lines[k] != title) ++k;
  for (++k; k < r.lines.size(); ++k) {
    std::istringstream in(r.lines[k]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    if (row.empty()) break;
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

std::string program(const std::string& body) { return "MATRIX.\n" + body + "END MATRIX.\n"; }

}  // namespace

TEST(MatrixTextFiles, WriteRecordsInFreeAndFixedFields) {
  Folder d;
  const std::string out = "'" + d.file("a.txt") + "'";
  const koratest::Result r = koratest::run(program(
      "WRITE {1.5, 2; 3, 4} /OUTFILE=" + out + " /FIELD=1 TO 80.\n"
      "WRITE {1.234E20, 0.001, -0.5} /OUTFILE=" + out + " /FIELD=1 TO 80.\n"
      "WRITE MAGIC(3) /OUTFILE=" + out + " /FIELD=1 TO 20 BY 5 /MODE=TRIANGULAR.\n"
      "WRITE {1, 2, 3, 4, 5, 6} /OUTFILE=" + out + " /FIELD=1 TO 20 BY 5.\n"
      "WRITE {7, 8} /OUTFILE=" + out + " /FIELD=1 TO 40 /HOLD.\n"
      "WRITE {9, 10} /OUTFILE=" + out + " /FIELD=1 TO 40.\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> want = {
      "1.5 2", "3 4", "1.234E+20 0.001 -0.5",
      // Fixed fields of width 5 with the default two decimals; one value, two, three.
      " 8.00", " 3.00 5.00", " 4.00 9.00 2.00",
      // Four fields per record: a row of six takes two records.
      " 1.00 2.00 3.00 4.00", " 5.00 6.00",
      // HOLD: the second WRITE continues the held record.
      "7 8 9 10"};
  EXPECT_EQ(d.records("a.txt"), want);
}

TEST(MatrixTextFiles, ReadWhatWriteWrote) {
  Folder d;
  const std::string f = "'" + d.file("a.txt") + "'";
  const koratest::Result r = koratest::run(program(
      "COMPUTE A = {1.5, -2, 1E-12; 1/3, 123456.789, 7}.\n"
      "WRITE A /OUTFILE=" + f + " /FIELD=1 TO 80.\n"
      "END MATRIX.\n"
      "MATRIX.\n"
      "READ B /FILE=" + f + " /FIELD=1 TO 80 /SIZE={2, 3}.\n"
      "PRINT MSSQ(B - {1.5, -2, 1E-12; 1/3, 123456.789, 7}) /FORMAT=E12.3.\n"
      "PRINT EOF(" + f + ").\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  // Fifteen significant digits survive the round trip.
  const std::vector<double> sq = printed(r, "MSSQ(B-{1.5,-2,1E-12;1/3,123456.789,7})");
  ASSERT_EQ(sq.size(), 1u) << r.out;
  EXPECT_LT(sq[0], 1e-24);
}

TEST(MatrixTextFiles, ReadFieldsModesAndTargets) {
  Folder d;
  d.write("a.txt", "1 2,3\n4 5 6\n  7 , 8 9 extra\n10 11 12\n");
  d.write("b.txt", "    1    2    3    4\n    5    6\n    7    8    9   10\n   11   12\n");
  d.write("c.txt", "1\n2 3\n4 5 6\n");
  d.write("d.txt", "  7   8\n  9  10\n");
  const std::string a = "'" + d.file("a.txt") + "'", b = "'" + d.file("b.txt") + "'",
                    c = "'" + d.file("c.txt") + "'", e = "'" + d.file("d.txt") + "'";
  const koratest::Result r = koratest::run(program(
      "READ A /FILE=" + a + " /FIELD=1 TO 20 /SIZE={2, 3}.\n"
      "PRINT A.\n"
      "READ P /FILE=" + a + " /FIELD=1 TO 20 /SIZE={1, 3}.\n"
      "READ Q /FILE=" + a + " /FIELD=1 TO 20 /SIZE={1, 3} /REREAD.\n"
      "PRINT (P + Q).\n"
      "READ F /FILE=" + b + " /FIELD=1 TO 20 BY 5 /SIZE={2, 6}.\n"
      "PRINT F.\n"
      "READ S /FILE=" + c + " /FIELD=1 TO 20 /SIZE={3, 3} /MODE=SYMMETRIC.\n"
      "PRINT S.\n"
      "COMPUTE X = MAKE(3, 4, 0).\n"
      "READ X(2, :) /FILE=" + e + " /FIELD=1 TO 8 BY 4 /SIZE={1, 4}.\n"
      "PRINT X.\n"
      "PRINT EOF(" + c + ").\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printed(r, "A"), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // REREAD reads the record of 7, 8 and 9 again; "extra" after a full row is not read.
  EXPECT_EQ(printed(r, "P+Q"), (std::vector<double>{14, 16, 18}));
  EXPECT_EQ(printed(r, "F"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(printed(r, "S"), (std::vector<double>{1, 2, 4, 2, 3, 5, 4, 5, 6}));
  // Two fields of width 4 per record: the row of four takes two records.
  EXPECT_EQ(printed(r, "X"), (std::vector<double>{0, 0, 0, 0, 7, 8, 9, 10, 0, 0, 0, 0}));
  EXPECT_EQ(printed(r, "EOF(" + d.file("c.txt") + ")"), (std::vector<double>{1}));
}

TEST(MatrixTextFiles, EndOfFile) {
  Folder d;
  d.write("a.txt", "1 2\n3 4\n");
  const std::string a = "'" + d.file("a.txt") + "'";
  const koratest::Result r = koratest::run(program(
      "READ A /FILE=" + a + " /FIELD=1 TO 10 /SIZE={1, 2}.\n"
      "PRINT EOF(" + a + ").\n"
      "READ A /FILE=" + a + " /FIELD=1 TO 10 /SIZE={2, 2}.\n"
      "PRINT EOF(" + a + ").\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has("Error 12511:")) << r.out;
  EXPECT_EQ(printed(r, "EOF(" + d.file("a.txt") + ")"), (std::vector<double>{0}));
}

TEST(MatrixTextFiles, StatementErrors) {
  Folder d;
  d.write("a.txt", "1 2\n3 4\n");
  const std::string a = "'" + d.file("a.txt") + "'", o = "'" + d.file("b.txt") + "'";
  struct Case {
    std::string statement;
    int message;
  };
  const Case cases[] = {
      {"READ A /FILE=" + a + " /FIELD=1 TO 10 /SIZE={1, 2} /REREAD", 12507},
      {"READ A /FILE=" + a + " /FIELD=1 TO 300 /SIZE={1, 2}", 12509},
      {"READ A /FILE=" + a + " /FIELD=1 TO 10 /SIZE={2, 3} /MODE=SYMMETRIC", 12552},
      // Subscripts naming a 2 by 3 block cannot be mirrored.
      {"COMPUTE A = MAKE(3, 3, 0).\nREAD A(1:2, :) /FILE=" + a + " /FIELD=1 TO 10 /MODE=SYMMETRIC",
       12552},
      {"READ A /FILE=" + a + " /FIELD=1 TO 10 BY 5 /SIZE={1, 2} /FORMAT=F2.0", 12505},
      {"WRITE {1, 2; 3, 4; 5, 6} /OUTFILE=" + o + " /FIELD=1 TO 20 /MODE=TRIANGULAR", 12515},
      {"WRITE {123456789} /OUTFILE=" + o + " /FIELD=1 TO 5", 12524},
      {"WRITE {1, 2} /OUTFILE=" + o + " /FIELD=1 TO 10 BY 5 /FORMAT=F4.1", 12519},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const koratest::Result r = koratest::run(program(c.statement + ".\nPRINT {1}.\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
  }
}

// Text that is not a number is not stored as a number: it reads as missing, with a warning.
TEST(MatrixTextFiles, FieldThatIsNotANumber) {
  Folder d;
  d.write("a.txt", "1 x 3\n");
  const std::string a = "'" + d.file("a.txt") + "'";
  const koratest::Result r = koratest::run(program(
      "READ A /FILE=" + a + " /FIELD=1 TO 10 /SIZE={1, 3}.\n"
      "PRINT (A(1, 1) + A(1, 3)).\n"
      "PRINT (A(1, 2) < -1E300).\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Warning 12599:")) << r.out;
  EXPECT_EQ(printed(r, "A(1,1)+A(1,3)"), (std::vector<double>{4}));
  EXPECT_EQ(printed(r, "A(1,2)<-1E300"), (std::vector<double>{1}));
}

// An A format reads and writes the fields' characters themselves.
TEST(MatrixTextFiles, CharacterFields) {
  Folder d;
  d.write("a.txt", "ABC     DEF\nGHIJKLMNOP\n");
  const koratest::Result r = koratest::run(program(
      "READ A /FILE='" + d.file("a.txt") + "' /FIELD=1 TO 16 BY 8 /SIZE={2, 2} /FORMAT=A8.\n"
      "WRITE A /OUTFILE='" + d.file("b.txt") + "' /FIELD=1 TO 16 /FORMAT=A8.\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Warning 12599"));
  EXPECT_EQ(d.records("b.txt"), (std::vector<std::string>{"ABC     DEF", "GHIJKLMNOP"}));
}

// A held record keeps its own length when a WRITE with a shorter FIELD writes it out, and a
// record still held when the program ends is written then.
TEST(MatrixTextFiles, HeldRecords) {
  Folder d;
  const koratest::Result r = koratest::run(program(
      "WRITE {123456, 234567} /OUTFILE='" + d.file("a.txt") + "' /FIELD=1 TO 30 /HOLD.\n"
      "WRITE {3} /OUTFILE='" + d.file("a.txt") + "' /FIELD=1 TO 10 /HOLD.\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(d.records("a.txt"), (std::vector<std::string>{"123456 234567", "3"}));
}

// A number too long for its fixed field is an error, not a field of "*", and the file keeps
// what it held; so is a number in the FORMAT's narrower fields.
TEST(MatrixTextFiles, NumberTooLongForItsFixedField) {
  Folder d;
  for (const char* write : {"WRITE {123456789012, 2} /OUTFILE='%s' /FIELD=1 TO 10 BY 5.\n",
                            "WRITE {1, -2500} /OUTFILE='%s' /FIELD=1 TO 8 /FORMAT=F4.0.\n"}) {
    d.write("a.txt", "kept\n");
    char line[200];
    std::snprintf(line, sizeof line, write, d.file("a.txt").c_str());
    const koratest::Result r = koratest::run(program(line));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{14360}) << r.out;
    EXPECT_EQ(d.records("a.txt"), std::vector<std::string>{"kept"}) << write;
  }
}
