// The order of the variables of an analysis: which variables become its dependent variables and
// its covariates, the listed table with its continuation headings and notes, and the
// within-subject effect each analysis of a within-subjects design is tied to.
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "file_text.h"
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "manova/control/control.h"
#include "app/startup.h"

namespace {

// The analysis lists as the ANALYSIS reader leaves them: the variable numbers of all analyses
// one after another (each analysis's covariates last), the first position of each analysis
// with one more entry after the last, the covariates named after WITH per analysis, and the
// number of covariates of every analysis held in the last slot.
struct Lists {
  std::vector<int32> vars, first, withs;
  int32 common = 0;
};

// A listing in a temporary file, a fresh work area and the lists of `ndep` variables laid out
// as the variable-list reader lays them out: the analysis order list is followed directly by
// the covariate marks, so that an order that runs past its NDEP entries shows there.
class Varord : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  void* W = nullptr;
  int32* Wi = nullptr;
  int32 ndep = 0;
  std::string names;

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 20));
    W = host::work_base();
    Wi = static_cast<int32*>(W);
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::page_settings(40, 132);
    host::command_start("MANOVA");
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.ERRFLG = 0;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MNVCTL.MISVAL = CMNGLB.SYSMVL;
    MNVCTL.DZERO = 1.0e-8;
    MNVCTL.LTRUE = 1;
    MNVWKA.WKNSLT = WKSLOTS;
    std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
    host::work_call_begin();
  }
  void TearDown() override {
    PRCEND(W);
    host::work_call_end();
    host::listing_open(nullptr);
    std::fclose(file);
    host::page_settings(59, 132);
  }

  // Variables named by the list, 8 characters each.
  void variables(const std::vector<std::string>& list) {
    ndep = static_cast<int32>(list.size());
    MNVCTL.NDEP = ndep;
    names.clear();
    for (const std::string& name : list) names += (name + "        ").substr(0, 8);
    int32 loc = 0;
    ASSERT_FALSE(WKALOC("IANLND", loc, 11 * ndep + 1, 4, W));
    MnvWka& w = MNVWKA;
    w.IANLND = loc;
    w.IVRSEL = loc + ndep;
    w.IANLVR = loc + 4 * ndep;
    w.IANLST = loc + 5 * ndep;
    w.IANLCV = loc + 6 * ndep + 1;
    w.ITRNVL = loc + 7 * ndep + 1;
    std::fill(Wi + loc - 1, Wi + loc - 1 + 11 * ndep + 1, 0);
  }
  int32& at(int32 loc, int32 k) { return Wi[loc - 1 + k - 1]; }

  void lists(const Lists& l) {
    ASSERT_LE(static_cast<int32>(l.vars.size()), ndep);   // the reader keeps to NDEP positions
    for (size_t k = 0; k < l.vars.size(); ++k) at(MNVWKA.IANLVR, static_cast<int32>(k) + 1) = l.vars[k];
    for (size_t k = 0; k < l.first.size(); ++k) at(MNVWKA.IANLST, static_cast<int32>(k) + 1) = l.first[k];
    for (size_t k = 0; k < l.withs.size(); ++k) at(MNVWKA.IANLCV, static_cast<int32>(k) + 1) = l.withs[k];
    MNVCTL.NANLYS = static_cast<int32>(l.first.size()) - 1;
    MNVCTL.ANLNXT = l.common;
  }

  void varord(int32 analysis) {
    MNVCTL.CURANL = analysis;
    const MnvWka& w = MNVWKA;
    VARORD(MNVCTL.CURANL, Wi + w.IANLND - 1, Wi + w.IANLVR - 1, Wi + w.IANLST - 1,
           Wi + w.IANLCV - 1, names.data(), nullptr, static_cast<real64*>(W), Wi);
  }
  std::vector<int32> order() {
    std::vector<int32> out;
    for (int32 k = 1; k <= ndep; ++k) out.push_back(at(MNVWKA.IANLND, k));
    return out;
  }

  std::vector<std::string> lines() {
    std::istringstream in(file_text(file));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The listing from the table's title on, without the host's page banners.
  std::vector<std::string> table() {
    std::vector<std::string> out;
    bool started = false;
    for (const std::string& line : lines()) {
      if (line.rfind(" Order of Variables for Analysis", 0) == 0) started = true;
      if (started && line.rfind("MANOVA ", 0) != 0) out.push_back(line);
    }
    return out;
  }
  std::string all() {
    std::string text;
    for (const std::string& line : lines()) text += line + "\n";
    return text;
  }
  int count(const std::string& text) {
    const std::string s = all();
    int n = 0;
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
  }
};

// ---- which variables, in which order

struct OrderCase {
  const char* what;
  std::vector<std::string> variables;
  Lists lists;
  bool conditional;
  int32 analysis;
  std::vector<int32> order;   // dependent variables, covariates, then the rest ascending
  int32 dependents, covariates;
};

const std::vector<OrderCase> kOrders = {
    // (Y1 WITH Z / Y2) WITH X: the common covariate X comes after the analysis's own Z.
    {"common covariate after the own ones", {"Y1", "Y2", "Z", "X"},
     {{1, 3, 2, 4}, {1, 3, 4, 5}, {1, 0, 1}, 1}, false, 1, {1, 3, 4, 2}, 1, 2},
    {"common covariate of the second analysis", {"Y1", "Y2", "Z", "X"},
     {{1, 3, 2, 4}, {1, 3, 4, 5}, {1, 0, 1}, 1}, false, 2, {2, 4, 1, 3}, 1, 1},
    // CONDITIONAL Y1 / Y2 / Y3: each analysis takes the earlier ones' variables as covariates.
    {"conditional, first analysis", {"Y1", "Y2", "Y3"},
     {{1, 2, 3}, {1, 2, 3, 4}, {0, 0, 0}, 0}, true, 1, {1, 2, 3}, 1, 0},
    {"conditional, second analysis", {"Y1", "Y2", "Y3"},
     {{1, 2, 3}, {1, 2, 3, 4}, {0, 0, 0}, 0}, true, 2, {2, 1, 3}, 1, 1},
    {"conditional, third analysis", {"Y1", "Y2", "Y3"},
     {{1, 2, 3}, {1, 2, 3, 4}, {0, 0, 0}, 0}, true, 3, {3, 1, 2}, 1, 2},
    {"unconditional lists take nothing from each other", {"Y1", "Y2", "Y3"},
     {{1, 2, 3}, {1, 2, 3, 4}, {0, 0, 0}, 0}, false, 3, {3, 1, 2}, 1, 0},
    // Y4 Y1 WITH Y3 Y2: the two variables after WITH open the covariates, in their order.
    {"two covariates named after WITH", {"Y1", "Y2", "Y3", "Y4", "Y5"},
     {{4, 1, 3, 2}, {1, 5}, {2}, 0}, false, 1, {4, 1, 3, 2, 5}, 2, 2},
    // CONDITIONAL Y1 WITH Z / Y2 WITH W: the earlier analysis follows the own WITH list.
    {"conditional after the own covariates", {"Y1", "Y2", "Z", "W"},
     {{1, 3, 2, 4}, {1, 3, 5}, {1, 1}, 0}, true, 2, {2, 4, 1, 3}, 1, 3},
    {"one variable of three", {"Y1", "Y2", "Y3"}, {{3}, {1, 2}, {0}, 0}, false, 1,
     {3, 1, 2}, 1, 0},
    {"a negative covariate count is none", {"Y1", "Y2"}, {{2, 1}, {1, 3}, {-1}, 0}, false, 1,
     {2, 1}, 2, 0},
    // CONDITIONAL Y1 / Y2 Y1 (/ Y3): a variable of an earlier analysis that this analysis
    // already has, or that two earlier analyses share, is taken once.
    {"conditional variable already taken", {"Y1", "Y2", "Y3"},
     {{1, 2, 1}, {1, 2, 4}, {0, 0}, 0}, true, 2, {2, 1, 3}, 2, 0},
    {"conditional variables shared by earlier analyses", {"Y1", "Y2", "Y3", "Y4"},
     {{1, 2, 1, 3}, {1, 2, 4, 5}, {0, 0, 0}, 0}, true, 3, {3, 1, 2, 4}, 1, 2},
};

TEST_F(Varord, DependentVariablesThenCovariatesThenTheRest) {
  for (const OrderCase& c : kOrders) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    variables(c.variables);
    lists(c.lists);
    MNVCTL.ANLCND = c.conditional;
    varord(c.analysis);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(MNVCTL.ANLNDV, c.dependents);
    EXPECT_EQ(MNVCTL.ANLNCV, c.covariates);
    EXPECT_EQ(MNVCTL.ANLNVR, c.dependents + c.covariates);
    // The order list keeps to its NDEP entries.
    for (int32 v = 1; v <= ndep; ++v) EXPECT_EQ(at(MNVWKA.IVRSEL, v), 0) << v;
    EXPECT_EQ(MNVHDG.HDGSEL, 0);
  }
}

// ---- the listed table

TEST_F(Varord, TableLayout) {
  variables({"Y1", "Y2", "Z", "X"});
  lists({{1, 3, 2, 4}, {1, 3, 4, 5}, {1, 0, 1}, 1});
  MNVCTL.BANJST = 1;   // a banner was just printed: no new page
  CMNGLB.LINLFT = CMNGLB.PAGLEN - 3;
  const int page = host::page_number();
  varord(1);
  EXPECT_EQ(host::page_number(), page);
  const std::vector<std::string> want = {
      " Order of Variables for Analysis",
      "",
      "   Variates     Covariates",
      "",
      "    Y1            Z",
      "                  X",
      "",
      "    1 Dependent Variable",
      "    2 Covariates",
      "",
  };
  std::vector<std::string> got = table();
  ASSERT_GE(got.size(), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + want.size()), want);
  EXPECT_EQ(got[want.size()].rfind(" - - - -", 0), 0u);   // the section rule
  EXPECT_EQ(count("TRANSFORMED"), 0);
}

TEST_F(Varord, TableStartsOnAFreshPageAndNamesMoreVariatesThanCovariates) {
  variables({"Y1", "Y2", "Y3", "Y4", "Y5"});
  lists({{4, 1, 3, 2}, {1, 5}, {2}, 0});
  PRTBLK(1);   // the page holds a line
  CMNGLB.LINLFT = 10;
  const int page = host::page_number();
  varord(1);
  EXPECT_EQ(host::page_number(), page + 1);
  const std::vector<std::string> want = {
      " Order of Variables for Analysis", "", "   Variates     Covariates", "",
      "    Y4            Y3", "    Y1            Y2", "",
      "    2 Dependent Variables", "    2 Covariates",
  };
  std::vector<std::string> got = table();
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + want.size()), want);
}

TEST_F(Varord, OneVariableCountLines) {
  variables({"Y1", "Y2", "Y3"});
  lists({{3}, {1, 2}, {0}, 0});
  varord(1);
  const std::vector<std::string> got = table();
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(got[4], "    Y3");
  EXPECT_EQ(got[5], "");
  EXPECT_EQ(got[6], "    1 Dependent Variable");
  EXPECT_EQ(got[7], "    0 Covariates");
}

TEST_F(Varord, LongTableContinuesOnTheNextPage) {
  std::vector<std::string> list;
  for (int k = 1; k <= 40; ++k) list.push_back(std::string("V").append(std::to_string(k)));
  variables(list);
  std::vector<int32> all;
  for (int32 k = 1; k <= 40; ++k) all.push_back(k);
  lists({all, {1, 41}, {0}, 0});
  varord(1);
  EXPECT_GE(count(" Order of Variables for Analysis (CONT.)"), 1);
  EXPECT_EQ(count(" Order of Variables for Analysis\n"), 1);
  // Every variable is listed once, in order, and each page's rows sit under a column heading.
  int32 next = 1;
  bool heading = false;
  for (const std::string& line : lines()) {
    if (line == "   Variates     Covariates") heading = true;
    if (line.rfind("MANOVA ", 0) == 0) heading = false;
    if (line.rfind("    V", 0) == 0) {
      EXPECT_TRUE(heading) << line;
      EXPECT_EQ(line, "    V" + std::to_string(next)) << next;
      ++next;
    }
  }
  EXPECT_EQ(next, 41);
  EXPECT_EQ(count("   40 Dependent Variables"), 1);
}

TEST_F(Varord, CountLinesNearTheFootStartANewPage) {
  variables({"Y1", "Y2", "Y3"});
  lists({{3}, {1, 2}, {0}, 0});
  MNVCTL.BANJST = 1;
  // Title, headings and the one row leave four lines on the page.
  CMNGLB.LINLFT = 9;
  const int page = host::page_number();
  varord(1);
  EXPECT_EQ(host::page_number(), page + 1);
  const std::vector<std::string> got = table();
  const std::vector<std::string> want = {
      " Order of Variables for Analysis", "", "   Variates     Covariates", "", "    Y3",
      "",
      "* * * * * * * * * * * * * * * * * A n a l y s i s   o f   V a r i a n c e * * * * * * * * "
      "* * * * * * * * *",
      "", "", " Order of Variables for Analysis (CONT.)", "", "   Variates     Covariates", "", "",
      "    1 Dependent Variable", "    0 Covariates",
  };
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + want.size()), want);
}

TEST_F(Varord, TransformedNoteWhenAListedVariableIsTransformed) {
  struct Case {
    std::vector<int32> transformed;
    int notes;
  };
  const Case cases[] = {{{1, 2}, 0}, {{3}, 1}, {{2, 3}, 1}, {{}, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    variables({"Y1", "Y2", "Y3"});
    lists({{3}, {1, 2}, {0}, 0});
    MNVCTL.TRNNV = static_cast<int32>(c.transformed.size());
    for (size_t k = 0; k < c.transformed.size(); ++k)
      at(MNVWKA.ITRNVL, static_cast<int32>(k) + 1) = c.transformed[k];
    varord(1);
    EXPECT_EQ(count(" Note..  TRANSFORMED variables are in the variates column.\n"), c.notes)
        << MNVCTL.TRNNV;
  }
}

// ---- within-subjects designs

// One between factor A and two within factors B and C; the within design's three effects are
// B, C and B BY C, named from their factor masks.
class WithinVarord : public Varord {
 protected:
  void SetUp() override {
    Varord::SetUp();
    int32 loc = 0;
    ASSERT_FALSE(WKALOC("IFACNM", loc, 6, 4, W));
    MNVWKA.IFACNM = loc;
    std::memcpy(Wi + loc - 1, "A       B       C       ", 24);
    ASSERT_FALSE(WKALOC("IEFNWS", loc, 3, 4, W));
    MNVWKA.IEFNWS = loc;
    const int32 masks[3] = {1, 2, 3};
    std::memcpy(Wi + loc - 1, masks, sizeof masks);
    ASSERT_FALSE(WKALOC("IEFLWS", loc, 3, 4, W));
    MNVWKA.IEFLWS = loc;
    std::fill(Wi + loc - 1, Wi + loc + 2, 0);
    MNVWKA.IEFNAM = 77;   // the between design's tables, put back afterwards
    MNVWKA.IEFNML = 78;
    MNVWKA.NFACDS = 1;
    MNVCTL.NBFAC = 1;
    MNVCTL.NWFAC = 2;
    MNVCTL.NEFFWS = 3;
    MNVCTL.WSDFLG = 1;
  }
  std::string effect() {
    return std::string(MNVWKA.WSENAM, static_cast<size_t>(std::max(MNVHDG.HDGSEL, 0)));
  }
};

TEST_F(WithinVarord, AnalysesCycleThroughTheWithinEffects) {
  variables({"T1", "T2", "T3", "T4"});
  lists({{1, 2, 3, 4}, {1, 2, 3, 4, 5}, {0, 0, 0, 0}, 0});
  const char* names[] = {"B", "C", "B BY C", "B"};
  for (int32 a = 1; a <= 4; ++a) {
    varord(a);
    EXPECT_EQ(effect(), names[a - 1]) << a;
    EXPECT_EQ(order()[0], a);
    EXPECT_EQ(MNVWKA.IEFNAM, 77);
    EXPECT_EQ(MNVWKA.IEFNML, 78);
    EXPECT_EQ(MNVWKA.FACOFF, 0);
    EXPECT_EQ(MNVWKA.NFACDS, 1);
  }
}

TEST_F(WithinVarord, WithoutPrintTransformNothingIsListed) {
  // (T1 WITH Z / T2 WITH Z)
  variables({"T1", "T2", "T3", "Z"});
  lists({{1, 4, 2, 4}, {1, 3, 5}, {1, 1}, 0});
  at(MNVWKA.IVRSEL, 4) = 1;
  varord(2);
  EXPECT_EQ(all(), "");
  EXPECT_EQ(order(), (std::vector<int32>{2, 4, 1, 3}));
  EXPECT_EQ(MNVCTL.ANLNDV, 1);
  EXPECT_EQ(MNVCTL.ANLNCV, 1);
  EXPECT_EQ(effect(), "C");
}

TEST_F(WithinVarord, PrintTransformListsEachCovariateOnceAndNamesTheEffect) {
  // Three transformed variables and the three copies of covariate Z, one per within level.
  variables({"T1", "T2", "T3", "Z", "Z", "Z"});
  lists({{1, 2, 3, 4, 5, 6}, {1, 7}, {3}, 0});
  at(MNVWKA.IVRSEL, 4) = 1;
  at(MNVWKA.IVRSEL, 5) = -1;
  at(MNVWKA.IVRSEL, 6) = -1;
  MNVCTL.PTRANS = 1;
  MNVCTL.TRNNV = 3;
  for (int32 v = 1; v <= 3; ++v) at(MNVWKA.ITRNVL, v) = v;
  varord(1);
  const std::vector<std::string> want = {
      " Order of Variables for Analysis", "", "   Variates     Covariates", "",
      "    T1            Z", "    T2", "    T3", "",
      "    3 Dependent Variables", "    3 Covariates",
  };
  const std::vector<std::string> got = table();
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + want.size()), want);
  EXPECT_EQ(count(" Note..  TRANSFORMED variables are in the variates column.\n"), 1);
  EXPECT_EQ(count("         These TRANSFORMED variables correspond to the\n"
                  "         'B' WITHIN-SUBJECT effect.\n"),
            1);
}

TEST_F(WithinVarord, ConstantWithinEffectCorrespondsToTheBetweenEffects) {
  variables({"T1", "T2"});
  lists({{1, 2}, {1, 3}, {0}, 0});
  at(MNVWKA.IEFNWS, 1) = 0;   // the first within effect is the constant
  MNVCTL.PTRANS = 1;
  varord(1);
  EXPECT_EQ(MNVHDG.HDGSEL, 0);
  EXPECT_EQ(count("         These TRANSFORMED variables correspond to the\n"
                  "         Between-subject effects.\n"),
            1);
}

}  // namespace
