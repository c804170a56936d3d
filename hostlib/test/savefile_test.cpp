// Reading CSV written by other tools: names made to fit, cells classified, print formats.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstdlib>
#include <fstream>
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
