// percentText: two decimals rounded half away from zero on the 15-digit text of the value,
// Chinese (PRC) grouping and sign.
#include "render/percent_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvo {
namespace {

struct PercentCase {
  double percent;
  const char* expected;
};

TEST(PercentText, RoundsTheDecimalTextToTwoDecimalsAndGroupsThousands) {
  const PercentCase cases[] = {
      {100, "100.00"},
      {0, "0.00"},
      {-0.0, "0.00"},
      {12.5, "12.50"},
      {0.5, "0.50"},
      {25, "25.00"},
      {100.0 / 3, "33.33"},  // text 33.3333333333333
      {200.0 / 3, "66.67"},  // text 66.6666666666667
      {33.333333333333336, "33.33"},
      {2.675, "2.68"},  // the double lies just below 2.675
      {1.005, "1.01"},  // the double lies below 1.005 too
      {0.005, "0.01"},
      {0.004999, "0.00"},
      {0.125, "0.13"},
      {99.995, "100.00"},     // the carry reaches the whole part
      {999.995, "1,000.00"},  // and a new group
      {1234.5678, "1,234.57"},
      {123456.7, "123,456.70"},
      {1234567.891, "1,234,567.89"},
      {-12.345, "-12.35"},  // half away from zero on the negative side
      {-0.5, "-0.50"},
      {-1234.5, "-1,234.50"},
      {-0.004, "0.00"},  // rounds to zero: no sign
      {1e-5, "0.00"},    // text 0.00001
      {0.00999999999999999, "0.01"},
      {1e15, "1,000,000,000,000,000.00"},
      {123456789012345678.0, "123,456,789,012,346,000.00"},  // 15 significant digits
  };
  for (const PercentCase& c : cases) {
    EXPECT_EQ(percentText(c.percent), c.expected) << c.percent;
  }
}

TEST(PercentText, ANumberThatIsNotFiniteKeepsItsNumberText) {
  EXPECT_EQ(percentText(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(percentText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

}  // namespace
}  // namespace orvo
