// Reading CSV written by other tools: names made to fit, cells classified, print formats.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/koracom.h"
#include "hostlib/files/savefile.h"
#include "hostlib/dictionary/state.h"

namespace {

class SaveFileRead : public ::testing::Test {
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
    return host::read_savefile(path, file, error, &notes);
  }
  std::vector<std::string> names(const host::ActiveFile& file) {
    std::vector<std::string> out;
    for (const host::Variable& v : file.dict.vars) out.push_back(v.trimmed());
    return out;
  }
};

TEST_F(SaveFileRead, HeaderNamesAreMadeValidAndUnique) {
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

TEST_F(SaveFileRead, ThousandsOfClashingNamesAreNumberedInTurn) {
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

TEST_F(SaveFileRead, CellsAndPrintFormats) {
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

}  // namespace
