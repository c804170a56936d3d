// What PROBIT's listing says about the scale of the dose and the use of the control group:
// the frequency table heads the dose column with the logarithm it holds, the control counts
// say how they are used, and the relative potency shows its estimate as its limits.
#include <regex>
#include <string>
#include <gtest/gtest.h>
#include "probit_listing.h"

namespace {

struct Heading {
  const char* subcommands;
  const char* over_name;   // the header line above the dose's name, up to "Number of"
  double first_dose;       // the first dose row's value on that scale (rotenone dose 10.2)
};
// log10(10.2) = 1.0086, ln(10.2) = 2.3224, log2(10.2) = 3.3505
const Heading kHeadings[] = {
    {"", "   LOG10  Number of", 1.01},
    {"/LOG", "      LN  Number of", 2.32},
    {"/LOG 2", "    LOG2  Number of", 3.35},
    {"/LOG NONE", "          Number of", 10.2},
};

TEST(ProbitListing, FrequencyTableHeadsTheDoseWithItsScale) {
  for (const Heading& h : kHeadings) {
    const auto r = probittest::run(std::string(probittest::kRotenone) + "PROBIT r OF n WITH dose " +
                                   h.subcommands + " /PRINT FREQ.\n");
    ASSERT_EQ(r.status, 0) << h.subcommands << "\n" << r.out;
    EXPECT_TRUE(r.has(std::string(h.over_name) + "    Observed    Expected\n")) << h.subcommands << "\n" << r.out;
    EXPECT_TRUE(r.has("     DOSE   Subjects   Responses")) << h.subcommands;
    const auto row = probittest::numbers(r, "   Subjects   Responses", 0, 2);
    ASSERT_FALSE(row.empty()) << r.out;
    EXPECT_NEAR(row[0], h.first_dose, 0.006) << h.subcommands;
  }
}

TEST(ProbitListing, ControlCountsSayHowTheyAreUsed) {
  const std::string estimate = std::string(probittest::kControl) + "PROBIT r OF n WITH dose /NATRES";
  const auto logs = probittest::run(estimate + " /PRINT NONE.\n");
  ASSERT_EQ(logs.status, 0) << logs.out;
  EXPECT_TRUE(logs.has("They give the starting value of the rate, 0.1000, and do not enter the fit:"))
      << logs.out;
  const auto plain = probittest::run(estimate + " /LOG NONE /PRINT NONE.\n");
  ASSERT_EQ(plain.status, 0) << plain.out;
  EXPECT_TRUE(plain.has("With LOG NONE the control cases enter the fit like the other cases.")) << plain.out;
  EXPECT_FALSE(plain.has("starting value")) << plain.out;
}

TEST(ProbitListing, RelativePotencyEstimateHasTheDecimalsOfItsLimits) {
  const auto r = probittest::run(std::string(probittest::kBudworm) +
                                 "PROBIT r OF n BY sex(1 2) WITH dose /MODEL PROBIT /PRINT RMP.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  static const std::regex kRow("\n  1 VS.  2 +-?[0-9]+\\.[0-9]{5} +-?[0-9]+\\.[0-9]{5} +-?[0-9]+\\.[0-9]{5}");
  EXPECT_TRUE(std::regex_search(r.out, kRow)) << r.out;
}

}  // namespace
