// The number text form over values whose 15-digit rounding is hard to get right.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orvo {
namespace {

// "0." followed by zeros and then digits.
std::string belowOne(size_t zeros, const std::string& digits) {
  return "0." + std::string(zeros, '0') + digits;
}

TEST(NumberTextTest, WholeValuesAndSpecialValues) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-7, "-7"},
      {250, "250"},
      {999999999999999, "999999999999999"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, numberText(c.x)) << c.text;
}

// Each expected text is the exact binary value rounded to 15 significant digits with exact
// halves to even, then stripped of trailing zeros.
TEST(NumberTextTest, FifteenSignificantDigits) {
  const struct {
    double x;
    std::string text;
  } cases[] = {
      // Shortest digits that are already the 15-digit form.
      {2.5, "2.5"},
      {-0.5, "-0.5"},
      {4.35, "4.35"},
      {2.675, "2.675"},
      {123456.789, "123456.789"},
      {1e-7, "0.0000001"},
      {-1.5e-10, "-0.00000000015"},
      {0.1 + 0.2, "0.3"},
      // 16 or 17 shortest digits, cut and rounded.
      {890.0 / 3, "296.666666666667"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {12345678901234.56, "12345678901234.6"},
      {0.000123456789012345678, "0.000123456789012346"},
      {1.0000000000000002, "1"},
      {10.0 / 7, "1.42857142857143"},
      {-1234.5678901234567, "-1234.56789012346"},
      {2.5000000000000004, "2.5"},
      // Below 1: the 15 digits start at the first significant one, at the edges of each decade.
      {0.44999999999999996, "0.45"},
      {0.09999999999999999, "0.1"},
      {0.1000000000000001, "0.1"},
      {0.012345678901234567, "0.0123456789012346"},
      {-0.00012345678901234567, "-0.000123456789012346"},
      {0.00009999999999999999, "0.0001"},
      {0.000099999999999999, "0.000099999999999999"},
      // The rounding carries into a new leading digit.
      {99999999999999.99, "100000000000000"},
      {99.99999999999997, "100"},
      {0.9999999999999997, "1"},
      {-999.9999999999999, "-1000"},
      // Exact halves after the 15th digit go to even.
      {123456789012345.5, "123456789012346"},
      {123456789012344.5, "123456789012344"},
      {-123456789012345.5, "-123456789012346"},
      // Shortest digits end in 5 after the 15th digit, the exact value lies below or above.
      {634.8606582851885, "634.860658285188"},
      {893.7416775764785, "893.741677576479"},
      // 1e15 and above: 15 digits, then zeros; halves to even.
      {1e15, "1000000000000000"},
      {-1e15, "-1000000000000000"},
      {1000000000000005.0, "1000000000000000"},
      {1000000000000015.0, "1000000000000020"},
      {1e20, "100000000000000000000"},
      {-1234567890123456789.0, "-1234567890123460000"},
      {std::numeric_limits<double>::max(), "179769313486232" + std::string(294, '0')},
      // The smallest normal value, the largest and the smallest subnormal values.
      {std::numeric_limits<double>::min(), belowOne(307, "22250738585072")},
      {2.225073858507201e-308, belowOne(307, "22250738585072")},
      {std::numeric_limits<double>::denorm_min(), belowOne(323, "494065645841247")},
      {-2 * std::numeric_limits<double>::denorm_min(), "-" + belowOne(323, "988131291682493")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, numberText(c.x)) << c.text;
  }
}

// Values of one to three decimals and values just off them, as chart geometry computes them:
// the text is the 15-digit rounding, whichever way the value is reached.
TEST(NumberTextTest, FewDecimalsAndValuesJustOffThem) {
  const struct {
    double x;
    std::string text;
  } cases[] = {
      {0.1 * 3, "0.3"},                        // 0.30000000000000004
      {80 + 0.06 * 7, "80.42"},                // 80.42 exactly as the nearest double
      {10 - 29.4 * 3, "-78.2"},                // -78.19999999999999
      {-0.5, "-0.5"},
      {-0.125, "-0.125"},
      {0.001, "0.001"},
      {1234.005, "1234.005"},
      {99999999999.5, "99999999999.5"},
      {4.999999999999999, "5"},                // one step below 5: rounds up to the whole
      {99.99999999999999, "100"},              // and into a new leading digit
      {-0.09999999999999999, "-0.1"},
      {12.3400000000001, "12.3400000000001"},  // 15 digits: not a short decimal
      {0.0005, "0.0005"},                      // four decimals
      {1.0 / 8 + 1e-12, "0.125000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, numberText(c.x)) << c.text;
}

TEST(NumberTextTest, AppendsToWhatIsThere) {
  std::string out = "x=";
  appendNumberText(out, 12.5);
  appendNumberText(out, -3);
  appendNumberText(out, 890.0 / 3);
  EXPECT_EQ("x=12.5-3296.666666666667", out);
}

}  // namespace
}  // namespace orvo
