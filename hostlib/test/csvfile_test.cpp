// Reading CSV written by other tools: names made to fit, cells classified, print formats.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/koracom.h"
#include "hostlib/files/csvscan.h"
#include "hostlib/files/csvfile.h"
#include "hostlib/dictionary/state.h"

namespace {

class CsvFileRead : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override {
    CMNGLB.SYSMVL = -DBL_MAX;
    char tmpl[] = "/tmp/kora-csv-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path = tmpl;
  }
  void TearDown() override { std::remove(path.c_str()); }
  bool read(const std::string& text, host::ActiveFile& file, std::vector<host::SaveFileError>& notes,
            host::SaveFileError& error) {
    std::ofstream(path, std::ios::binary) << text;
    return host::read_csvfile(path, file, error, &notes);
  }
  std::vector<std::string> names(const host::ActiveFile& file) {
    std::vector<std::string> out;
    for (const host::Variable& v : file.dict.vars) out.push_back(v.trimmed());
    return out;
  }
};

TEST_F(CsvFileRead, HeaderNamesAreMadeValidAndUnique) {
  struct Case { const char* header; std::vector<std::string> names; };
  const Case cases[] = {
      {"Sepal.Length,Sepal.Width,Petal.Length", {"SEPAL.LE", "SEPAL.WI", "PETAL.LE"}},
      {"abcdefghij,abcdefghik,abcdefgh", {"ABCDEFGH", "ABCDEFG1", "ABCDEFG2"}},
      {"x,X,x", {"X", "X1", "X2"}},                         // the same name again gets a number
      {"x,X,x1,x", {"X", "X1", "X11", "X2"}},               // a number taken by a name as written
      {"2020,my var,to,é", {"V2020", "MY_VAR", "TO_", "V__"}},  // digit first, blank, reserved, é
      {"a,,b", {"A", "V2", "B"}},                            // an empty name inside the header
  };
  for (const Case& c : cases) {
    host::ActiveFile file;
    std::vector<host::SaveFileError> notes;
    host::SaveFileError error;
    std::string row = "1";
    for (size_t k = 1; k < c.names.size(); ++k) row += ",1";
    ASSERT_TRUE(read(std::string(c.header) + "\n" + row + "\n", file, notes, error))
        << c.header << ": " << error.detail;
    EXPECT_EQ(names(file), c.names) << c.header;
  }
  // Twelve clashes of one long name: the numbers take the place of the last characters.
  std::string header, row;
  for (int k = 0; k < 12; ++k) {
    header += (k ? "," : "") + std::string("longname_") + std::to_string(k);
    row += k ? ",1" : "1";
  }
  host::ActiveFile file;
  std::vector<host::SaveFileError> notes;
  host::SaveFileError error;
  ASSERT_TRUE(read(header + "\n" + row + "\n", file, notes, error));
  EXPECT_EQ(names(file)[0], "LONGNAME");
  EXPECT_EQ(names(file)[10], "LONGNA10");
  EXPECT_EQ(names(file)[11], "LONGNA11");
}

TEST_F(CsvFileRead, ThousandsOfClashingNamesAreNumberedInTurn) {
  // 32767 columns all named "1" (as a matrix written without names has): V1, then V1 with
  // 1, 2, ... after it. Each search goes on from where the last one for the name stopped.
  const int columns = 32767;
  std::string header = "1", row = "0";
  for (int k = 1; k < columns; ++k) {
    header += ",1";
    row += ",0";
  }
  host::ActiveFile file;
  std::vector<host::SaveFileError> notes;
  host::SaveFileError error;
  ASSERT_TRUE(read(header + "\n" + row + "\n", file, notes, error)) << error.detail;
  const std::vector<std::string> got = names(file);
  ASSERT_EQ(got.size(), static_cast<size_t>(columns));
  EXPECT_EQ(got[0], "V1");
  for (int k : {1, 9, 10, 999, 32766}) EXPECT_EQ(got[k], "V1" + std::to_string(k)) << k;
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
}

TEST_F(CsvFileRead, CellsAndPrintFormats) {
  host::ActiveFile file;
  std::vector<host::SaveFileError> notes;
  host::SaveFileError error;
  ASSERT_TRUE(read("a,b,c,d,e\n"
                   "\"1.25\",1e-30,-12.5,\"007\",1E5\n"
                   "NA,2.5e-31,3,\"12\",2.5\n",
                   file, notes, error))
      << error.detail;
  const auto& v = file.dict.vars;
  EXPECT_EQ(v[0].width, 0);                          // quoted numbers are numbers
  EXPECT_EQ(file.data[0], 1.25);
  EXPECT_EQ(file.data[5], CMNGLB.SYSMVL);             // NA
  EXPECT_EQ(v[0].fmtd, 2);
  EXPECT_EQ(v[0].fmtw, 4);
  EXPECT_TRUE(v[1].expfmt);                          // 31 decimals: the exponent form
  EXPECT_EQ(file.data[6], 2.5e-31);
  EXPECT_EQ(v[2].fmtw, 5);                           // "-12.5": sign, two digits, point, one
  EXPECT_EQ(v[2].fmtd, 1);
  EXPECT_EQ(v[3].width, 3);                          // "007" keeps the column text
  EXPECT_EQ(v[4].fmtw, 8);                           // 1E5 = 100000.0: six digits, one decimal
  EXPECT_EQ(v[4].fmtd, 1);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().number, 222);
}

// Blanks that end a quoted cell are padding, as in a string: "1  " is the number 1, "  " an
// empty string; blanks before the text inside the quotes stay part of it.
TEST_F(CsvFileRead, BlanksEndingAQuotedCellArePadding) {
  host::ActiveFile file;
  std::vector<host::SaveFileError> notes;
  host::SaveFileError error;
  ASSERT_TRUE(read("a,b,c\n\"1  \",\"  \",\" 1\"\n\"2.5 \",\"x\",\" 2\"\n", file, notes, error))
      << error.detail;
  const auto& v = file.dict.vars;
  EXPECT_EQ(v[0].width, 0);
  EXPECT_EQ(file.data[0], 1.0);
  EXPECT_EQ(v[0].fmtd, 1);   // as "2.5" gives it
  EXPECT_EQ(v[1].width, 1);  // an empty string and "x"
  EXPECT_EQ(v[2].width, 2);  // " 1" and " 2" are texts
}

// Every number a cell holds reads as the nearest real, as strtod gives it: plain decimals of
// every length (the short ones take the quick road, the long ones the general one), exponents
// to the ends of the range, subnormals and halfway cases, in a file of many records.
TEST_F(CsvFileRead, NumbersReadAsTheNearestReal) {
  const char* edges[] = {
      "9007199254740992", "9007199254740993", "9007199254740993.0", "9007199254740995",
      "0.30000000000000004", "1.0000000000000002220446049250313080847263336181640625",
      "1.00000000000000011102230246251565404236316680908203125", "2.2250738585072011e-308",
      "2.2250738585072014E-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
      "1e-310", "1.7976931348623157e308", "1.7976931348623158e+308", "123456789012345678",
      "12345678901234567890", "-99999999999999999", "0.1", "-0.0", "5.", "-.5", "8.98846567431158e307",
      "1e-400", "1.8e308", "0.000000000000000000000000000001", "1234567890123456.5",
      "999999999999999.9999", "4503599627370496.5", "4503599627370497.5", "1e22", "1e23",
      "0.0000000000000000000001", "123456.7890123456", "1.234567890123456789e-5",
      "90071992547409.93", "-900719925474099.5", "9007199254740.995", "9.007199254740993"};
  std::mt19937_64 random(20261229);
  auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + random() % 10);
    return d;
  };
  // Columns a-d plain decimals within the fixed print form; e-h anything as well.
  auto plain = [&](bool shorter) {
    const int whole = static_cast<int>(random() % (shorter ? 9 : 16));
    const int decimals = static_cast<int>(random() % (shorter ? 8 : 17));
    std::string c = random() % 3 == 0 ? "-" : "";
    c += whole == 0 && decimals == 0 ? "0" : digits(whole);
    if (decimals > 0 || random() % 8 == 0) {
      c += '.';
      c += digits(decimals);
    }
    return c;
  };
  size_t edge = 0;
  auto any = [&] {
    if (random() % 8 == 0) return std::string(edges[edge++ % std::size(edges)]);
    std::string c = random() % 2 == 0 ? "-" : "";
    const int n = 1 + static_cast<int>(random() % 24);
    c += std::to_string(1 + random() % 9) + digits(n - 1);
    const size_t point = random() % (c.size() + 1);
    if (point > (c[0] == '-' ? 1u : 0u) && point < c.size()) c = c.substr(0, point) + "." + c.substr(point);
    if (random() % 4 == 0) c += "e" + std::to_string(static_cast<int>(random() % 640) - 330);
    return c;
  };
  std::vector<std::string> cells;
  std::string text = "a,b,c,d,e,f,g,h\n";
  constexpr int kRows = 4000;
  for (int r = 0; r < kRows; ++r) {
    for (int j = 0; j < 8; ++j) {
      // A third of the records short plain decimals only, a third those with an edge case at
      // the end.
      const int kind = r % 3;
      cells.push_back(kind == 0 ? (j < 4 ? plain(false) : any())
                      : kind == 1 || j < 7 ? plain(true) : edges[edge++ % std::size(edges)]);
      text += cells.back() + (j < 7 ? "," : r % 2 ? "\r\n" : "\n");
    }
  }
  host::ActiveFile file;
  std::vector<host::SaveFileError> notes;
  host::SaveFileError error;
  ASSERT_TRUE(read(text, file, notes, error)) << error.detail;
  ASSERT_EQ(file.ncases, kRows);
  ASSERT_EQ(file.data.size(), cells.size());
  int whole[4] = {1, 1, 1, 1}, decimals[4] = {}, negative[4] = {};
  for (size_t k = 0; k < cells.size(); ++k) {
    const std::string& c = cells[k];
    double want = std::strtod(c.c_str(), nullptr);
    if (std::isinf(want)) want = CMNGLB.SYSMVL;   // beyond the range of numbers
    const double got = file.data[k];
    if (want == 0) EXPECT_EQ(got, 0.0) << c;      // an underflow's zero may lose its sign
    else EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c << ": " << got << " for " << want;
    const size_t j = k % 8;
    if (j < 4) {
      const size_t from = c[0] == '-', point = c.find('.');
      whole[j] = std::max(whole[j], static_cast<int>((point == std::string::npos ? c.size() : point) - from));
      if (point != std::string::npos) decimals[j] = std::max(decimals[j], static_cast<int>(c.size() - point - 1));
      negative[j] |= c[0] == '-';
    }
  }
  for (int j = 0; j < 4; ++j) {
    const host::Variable& v = file.dict.vars[static_cast<size_t>(j)];
    EXPECT_FALSE(v.expfmt) << j;
    EXPECT_EQ(v.fmtd, decimals[j]) << j;
    EXPECT_EQ(v.fmtw, std::min(40, whole[j] + negative[j] + (decimals[j] > 0 ? decimals[j] + 1 : 0))) << j;
  }
}

// The wide road (cells found from vector marks, digits turned by multiply-adds) and the
// narrow one read the same cases, shapes, notes and line numbers. The cells run from 1 to
// 18 characters with the point anywhere, so that some cross the edges of the marks and the
// limits of the wide road; line ends are mixed, with empty records among them. Values are
// held to strtod, line and record numbers to counts made here.
TEST_F(CsvFileRead, TheWideAndNarrowRoadsReadAlike) {
  std::mt19937_64 random(20261229);
  const char* others[] = {"+1.5", "-.5", "5.", "-0", "007", "1e3", "NA", "", "-0.000", ".0"};
  const char* texts[] = {"1-2", "--1", "-", ".", "1.2.3", "abc", "1,5"};
  auto number = [&](int most) {
    const int n = 1 + static_cast<int>(random() % most);
    std::string c;
    for (int k = 0; k < n; ++k) c += static_cast<char>('0' + random() % 10);
    const size_t point = random() % (c.size() + 2);
    if (point <= c.size() && c.size() > 1) c.insert(point, 1, '.');
    return (random() % 2 ? "-" : "") + c;
  };
  constexpr int kRows = 30000, kCols = 5;
  std::string text = "a,b,c,d,e\n";
  std::vector<std::string> cells;
  int64_t lines = 2, records = 2;   // the header is record 1, on line 1
  for (int r = 0; r < kRows; ++r) {
    for (int j = 0; j < kCols; ++j) {
      // Column e within the wide road's 15 digits, so that its width comes from that road.
      std::string c = random() % 16 ? number(j < kCols - 1 ? 18 : 14) : others[random() % std::size(others)];
      if (j == kCols - 1 && random() % 64 == 0) c = texts[random() % std::size(texts)];
      if (c == "1,5") c = "\"1,5\"";
      cells.push_back(c);
      text += c + (j + 1 < kCols ? "," : "");
    }
    const int end = static_cast<int>(random() % 7);
    text += end < 3 ? "\n" : end < 5 ? "\r\n" : end < 6 ? "\r" : "\n\r\n";   // the last: an empty record
    lines += end < 5 ? 1 : end < 6 ? 0 : 2;
    records += end < 6 ? 1 : 2;
  }
  struct Read {
    host::ActiveFile file;
    std::vector<host::SaveFileError> notes;
    host::SaveFileError error, fault;
  };
  Read roads[2];
  const std::string bad = text + "1,2,3,4,5,6\n";
  for (int wide = 0; wide < 2; ++wide) {
    host::csv::use_wide(wide == 1);
    Read& road = roads[wide];
    ASSERT_TRUE(read(text, road.file, road.notes, road.error)) << road.error.detail;
    host::ActiveFile file;
    std::vector<host::SaveFileError> notes;
    ASSERT_FALSE(read(bad, file, notes, road.fault));
  }
  host::csv::use_wide(true);
  const host::ActiveFile& file = roads[1].file;
  ASSERT_EQ(file.ncases, kRows);
  ASSERT_EQ(file.dict.nvals(), kCols - 1 + file.dict.vars.back().slots());
  for (size_t k = 0; k < cells.size(); ++k) {
    const size_t j = k % kCols;
    if (j == kCols - 1) continue;   // a string variable
    const std::string& c = cells[k];
    const double want = c.empty() || c == "NA" ? CMNGLB.SYSMVL : std::strtod(c.c_str(), nullptr);
    const double got = file.data[k / kCols * static_cast<size_t>(file.dict.nvals()) + j];
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c << ": " << got << " for " << want;
  }
  size_t longest = 0;   // of column e, a string variable with a text here and there
  for (size_t k = kCols - 1; k < cells.size(); k += kCols)
    longest = std::max(longest, cells[k] == "\"1,5\"" ? 3 : cells[k].size());
  EXPECT_EQ(file.dict.vars.back().width, static_cast<int32>(longest));
  // The narrow road: the same bits, formats and notes.
  const host::ActiveFile& narrow = roads[0].file;
  ASSERT_EQ(narrow.data.size(), file.data.size());
  EXPECT_EQ(std::memcmp(narrow.data.data(), file.data.data(), 8 * file.data.size()), 0);
  for (size_t j = 0; j < file.dict.vars.size(); ++j) {
    const host::Variable &a = narrow.dict.vars[j], &b = file.dict.vars[j];
    EXPECT_EQ(std::tie(a.width, a.fmtw, a.fmtd, a.expfmt), std::tie(b.width, b.fmtw, b.fmtd, b.expfmt)) << j;
  }
  ASSERT_EQ(roads[0].notes.size(), roads[1].notes.size());
  for (size_t k = 0; k < roads[0].notes.size(); ++k)
    EXPECT_EQ(roads[0].notes[k].detail, roads[1].notes[k].detail);
  const std::string where = path + ", line " + std::to_string(lines) + " (record " +
                            std::to_string(records) + ") has more than 5 fields, the header 5";
  for (const Read& road : roads) EXPECT_EQ(road.fault.detail, where);
}

// A cell that only looks like a number makes its column text on both roads, wherever it
// stands in a record long enough for the wide one.
TEST_F(CsvFileRead, CellsThatAreNotNumbersMakeText) {
  const char* cells[] = {"1-2", "--1", "-", ".", "1.2.3", "-1-", "1..2", "-.", "1.-2", "+-1", "++2", "+-inf",
                         "12345678.9-", "-123456789012345-"};
  // The minus of column b counts in its width: only the first records, which the wide road
  // reads, have one.
  const std::string plain = "12345.678901,-0.5,100,2.25,-77777.7777777\n";
  const std::string last = "12345.678901,0.5,100,2.25,-77777.7777777\n";
  for (const char* cell : cells) {
    const std::string odd = std::string("1.5,") + cell + ",3,4,5\n";
    for (int wide = 0; wide < 2; ++wide) {
      host::csv::use_wide(wide == 1);
      for (int at = 0; at < 3; ++at) {   // in the first record, after some, as the last
        std::string text = "a,b,c,d,e\n";
        for (int r = 0; r < 6; ++r) text += r == at * 3 - (at == 2) ? odd : r < 4 ? plain : last;
        host::ActiveFile file;
        std::vector<host::SaveFileError> notes;
        host::SaveFileError error;
        ASSERT_TRUE(read(text, file, notes, error)) << cell << ": " << error.detail;
        EXPECT_EQ(file.dict.vars[1].width, std::max<int32>(4, static_cast<int32>(std::strlen(cell)))) << cell << " wide " << wide << " at " << at;
        EXPECT_EQ(file.dict.vars[0].width, 0) << cell;
      }
    }
  }
  host::csv::use_wide(true);
}

// Cells longer than the 64 bytes the wide road marks at a time, among plain ones: the same
// values as strtod gives and as the narrow road reads.
TEST_F(CsvFileRead, CellsLongerThanTheMarksAreRead) {
  const std::string digits(100, '2');
  const std::string decimals = "0." + std::string(90, '7');
  std::string text = "a,b\n";
  for (int r = 0; r < 8; ++r) text += "1.5,-2.25\n";
  text += "3," + digits + "\n" + decimals + ",4\n";
  for (int r = 0; r < 8; ++r) text += "1.5,-2.25\n";
  host::ActiveFile files[2];
  for (int wide = 0; wide < 2; ++wide) {
    host::csv::use_wide(wide == 1);
    std::vector<host::SaveFileError> notes;
    host::SaveFileError error;
    ASSERT_TRUE(read(text, files[wide], notes, error)) << error.detail;
  }
  host::csv::use_wide(true);
  const host::ActiveFile& file = files[1];
  ASSERT_EQ(file.ncases, 18);
  EXPECT_EQ(file.data[8 * 2 + 1], std::strtod(digits.c_str(), nullptr));
  EXPECT_EQ(file.data[9 * 2 + 0], std::strtod(decimals.c_str(), nullptr));
  EXPECT_EQ(file.data[17 * 2 + 1], -2.25);
  EXPECT_EQ(files[0].data, file.data);
}

}  // namespace
