// Pages of the listing: no page holds more lines than the page length (the blank line and
// the banner that start it included) and no page is empty, whatever printed its lines.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include "cmdfile/harness.h"

namespace {

using cmdtest::Result;
using cmdtest::Workspace;

// The lines of the listing by page: a page begins with a blank line and a banner line, the
// command at the left and "Page n" at the right.
std::vector<std::vector<std::string>> pages(const Result& r) {
  static const std::regex kBanner("^[A-Z][A-Z ]* +Page [0-9]+$");
  std::vector<std::vector<std::string>> out(1);
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const std::string& line = r.lines[i];
    if (i + 1 < r.lines.size() && line.empty() && std::regex_match(r.lines[i + 1], kBanner))
      out.emplace_back();
    out.back().push_back(line);
  }
  return out;
}

// Nothing but blank lines and the banner.
bool empty(const std::vector<std::string>& page, bool first) {
  for (size_t i = first ? 0 : 2; i < page.size(); ++i)
    if (page[i].find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

std::string cases(int n, int columns) {
  std::string text = "BEGIN DATA\n";
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= columns; ++k) text += std::to_string((i * (k + 3) * 37 + k * 11) % 97) + " ";
    text += "\n";
  }
  return text + "END DATA.\n";
}

// LIST after lists of every length up to a page, so that the heading meets the foot of a page
// at every place.
std::string lists(int length) {
  std::string text = "DATA LIST FREE / CASE A B.\n" + cases(100, 3);
  for (int k = 1; k <= length; ++k) text += "LIST CASES=FROM 1 TO " + std::to_string(k) + ".\n";
  return text + "LIST.\n";
}

std::string survival() {
  std::string text = "DATA LIST FREE / t s g h.\nBEGIN DATA\n";
  for (int i = 0; i < 40; ++i)
    text += std::to_string(1 + i * 7 % 29) + " " + std::to_string(i % 3 != 0) + " " +
            std::to_string(1 + i % 2) + " " + std::to_string(1 + i / 20) + "\n";
  return text + "END DATA.\nSURVIVAL TABLES=t BY g(1,2) BY h(1,2) /INTERVALS=THRU 30 BY 3"
                " /STATUS=s(1) /PRINT=TABLES /COMPARE.\n";
}

// Y depends on eleven predictors; the model has twelve parameters.
std::string nlr(int parameters) {
  std::string text = "DATA LIST FREE / Y";
  for (int k = 1; k < parameters; ++k) text += " X" + std::to_string(k);
  text += ".\n" + cases(40, parameters) + "MODEL PROGRAM";
  for (int k = 0; k < parameters; ++k) text += " B" + std::to_string(k) + "=1";
  text += ".\nCOMPUTE PRED = B0";
  for (int k = 1; k < parameters; ++k) text += " + B" + std::to_string(k) + "*X" + std::to_string(k);
  return text + ".\nNLR Y.\n";
}

const char* kProbit =
    "DATA LIST FREE / sex dose n r.\nBEGIN DATA\n"
    "1 1 20 1\n1 2 20 4\n1 4 20 9\n1 8 20 13\n1 16 20 18\n1 32 20 20\n"
    "2 1 20 0\n2 2 20 2\n2 4 20 6\n2 8 20 10\n2 16 20 12\n2 32 20 16\nEND DATA.\n"
    "SET CHARTS=OFF.\nPROBIT r OF n BY sex(1 2) WITH dose /MODEL BOTH /PRINT ALL.\n";

std::string manova() {
  return "DATA LIST FREE / G Y1 Y2 Y3.\n" + cases(60, 4) +
         "COMPUTE G = 1 + MOD(G, 3).\n"
         "MANOVA Y1 Y2 Y3 BY G(1,3) /PRINT=CELLINFO(MEANS COV) SIGNIF(UNIV EIGEN) PARAMETERS"
         " /DESIGN.\n";
}

const char* kMatrix =
    "MATRIX.\n"
    "COMPUTE A = MAKE(40, 3, 1).\n"
    "LOOP I = 1 TO 40.\nCOMPUTE A(I, 2) = I.\nEND LOOP.\n"
    "PRINT A.\nPRINT A /TITLE='Again'.\nPRINT T(A).\nPRINT A /FORMAT=F10.2.\n"
    "END MATRIX.\n";

TEST(Paging, NoPageIsLongerThanThePageOrEmpty) {
  struct Case {
    std::string name;
    std::string settings;
    std::string commands;
    int length;
  };
  std::vector<Case> table = {
      {"LIST", "SET LENGTH 30.\n", lists(30), 30},
      {"LIST", "SET LENGTH 10.\n", lists(10), 10},
      {"PROBIT", "SET LENGTH 30.\n", kProbit, 30},
      {"NLR", "SET LENGTH 30.\n", nlr(12), 30},
      {"NLR", "SET WIDTH 80 LENGTH 14.\n", nlr(12), 14},
      {"MANOVA", "SET LENGTH 24.\n", manova(), 24},
      {"MATRIX", "SET LENGTH 20.\n", kMatrix, 20},
  };
  for (int length = 30; length <= 70; ++length)
    table.push_back({"SURVIVAL", "SET LENGTH " + std::to_string(length) + ".\n", survival(), length});
  for (const Case& c : table) {
    SCOPED_TRACE(c.name + " at length " + std::to_string(c.length));
    Workspace w;
    const Result r = w.run(c.settings + c.commands);
    ASSERT_EQ(r.status, 0) << r.listing << r.errors;
    const auto book = pages(r);
    EXPECT_GE(book.size(), 2u) << r.listing;   // the case breaks pages
    bool bad = false;
    for (size_t p = 0; p < book.size() && !bad; ++p) {
      EXPECT_LE(static_cast<int>(book[p].size()), c.length) << "page " << p + 1 << "\n" << r.listing;
      EXPECT_FALSE(empty(book[p], p == 0)) << "page " << p + 1 << "\n" << r.listing;
      bad = static_cast<int>(book[p].size()) > c.length || empty(book[p], p == 0);
    }
  }
}

// A LIST heading goes on the page of its first row: no page ends with the heading.
TEST(Paging, AListHeadingGoesWithItsFirstRow) {
  for (const int length : {10, 11, 12, 30}) {
    Workspace w;
    const Result r = w.run("SET LENGTH " + std::to_string(length) + ".\n" + lists(length));
    ASSERT_TRUE(cmdtest::Clean(r)) << r.listing;
    for (const auto& page : pages(r)) {
      size_t last = page.size();
      while (last > 0 && page[last - 1].empty()) --last;
      ASSERT_GT(last, 0u);
      EXPECT_NE(page[last - 1], "    CASE        A        B") << "length " << length << "\n" << r.listing;
    }
  }
}

}  // namespace
