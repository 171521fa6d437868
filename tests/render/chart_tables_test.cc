// ScaleTop, the far end of the value axis, and ColourTable, the colours of bar and pie rows.
#include "render/chart_tables.h"

#include <gtest/gtest.h>

#include <regex>

#include "component/graph.h"
#include "platform/error.h"

namespace orvo {
namespace {

// Checks the rounding of the axis end first by worked values, then over whole ranges and in a
// sweep of fractional maxima. The colour tests build tables of different sizes on one Graph and
// check the fixed rows, the random rows after them and the errors for rows outside the table.
TEST(ScaleTop, RoundsTheLargestValueUpByItsLeadingDigits) {
  // From 10 up, the two leading digits rise to the next multiple of 5 and the rest become zeros:
  // 123 gives 12, then 15, then 150. An exact multiple moves on as well, so 45 gives 50. Smaller
  // values go to 5 or 10, and negative ones to 5.
  struct Case {
    double max;
    double top;
  };
  // clang-format off
  const Case cases[] = {
      {0, 5}, {1, 5}, {4, 5}, {4.99, 5}, {5, 10}, {9, 10}, {9.5, 10}, {10, 15}, {12, 15},
      {14, 15}, {14.9, 15}, {15, 20}, {19, 20}, {32, 35}, {37, 40}, {44, 45}, {45, 50}, {94, 95},
      {95, 100}, {95.2, 100}, {99, 100}, {100, 150}, {123, 150}, {149, 150}, {150, 200},
      {160, 200}, {432, 450}, {987, 1000}, {999, 1000}, {1000, 1500}, {1499, 1500}, {1500, 2000},
      {-3, 5}, {-1e9, 5}, {-0.5, 5}, {999999999999999, 1000000000000000},
      {123456789012345, 150000000000000}, {2147483647, 2500000000}};
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ScaleTop(c.max), c.top) << "max " << c.max;

  struct Range {
    int first, last;
    double top;
  };
  const Range ranges[] = {{0, 4, 5},       {5, 9, 10},      {10, 14, 15},      {15, 19, 20},
                          {100, 149, 150}, {150, 199, 200}, {1000, 1499, 1500}};
  for (const Range& r : ranges) {
    for (int m = r.first; m <= r.last; ++m) EXPECT_EQ(ScaleTop(m), r.top) << "max " << m;
  }
}

TEST(ScaleTop, IsAWholeNumberAboveTheValueWithAWholeStep) {
  // 7.25 is exact in binary, so the sum gathers no rounding error while it passes through
  // fractional values.
  for (double max = 0; max < 20000; max += 7.25) {
    double top = ScaleTop(max);
    ASSERT_GT(top, max);
    // The cast drops any fraction, so the two sides are equal only when a fifth of the axis is a
    // whole number.
    ASSERT_EQ(top / 5, static_cast<double>(static_cast<int64_t>(top / 5))) << max;
  }
}

class ColourTableTest : public ::testing::Test {
 protected:
  Graph graph{"/nowhere"};
};

TEST_F(ColourTableTest, FirstSevenRowsHaveFixedPairs) {
  const char* light[] = {"#d1ffd1", "#ffbbbb", "#ffe3bb", "#cff4f3",
                         "#d9d9e5", "#ffc7ab", "#ecffb7"};
  const char* strong[] = {"#00ff00", "#ff0000", "#ff9900", "#33cccc",
                          "#666699", "#993300", "#44cc00"};
  ColourTable bars(graph, 7);
  // The pie variant differs from the bars only in the strong colour of row 7.
  ColourTable pie(graph, 9, ColourTable::kPieStrongSeven);
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(bars.light(row), light[row - 1]);
    EXPECT_EQ(pie.light(row), light[row - 1]);
    EXPECT_EQ(bars.strong(row), strong[row - 1]);
    if (row < 7) {
      EXPECT_EQ(pie.strong(row), strong[row - 1]);
    }
  }
  EXPECT_EQ(pie.strong(7), "#99cc00");
}

TEST_F(ColourTableTest, LaterRowsHaveARandomLightColourAndAStrongOneOfRed66) {
  ColourTable table(graph, 20);
  for (int row = 8; row <= 20; ++row) {
    const std::string& light = table.light(row);
    EXPECT_TRUE(std::regex_match(light, std::regex("#[4-9A-F]{6}"))) << light;
    // The strong colour takes the second to fifth digits of the light one, not its last four:
    // #D5A7C4 gives #665A7C.
    EXPECT_EQ(table.strong(row), "#66" + light.substr(2, 4));
  }
}

TEST_F(ColourTableTest, RowsOutsideTheTableAreOutOfRange) {
  // True only for the subscript error; a call that succeeds or raises another script error gives
  // false.
  auto fails = [](auto&& call) {
    try {
      call();
    } catch (const ScriptError& e) {
      return e.number() == errc::kSubscriptOutOfRange;
    }
    return false;
  };
  // A table without rows already fails in the constructor.
  EXPECT_TRUE(fails([&] { ColourTable(graph, 0); }));
  EXPECT_TRUE(fails([&] { ColourTable(graph, -2); }));
  ColourTable three(graph, 3);
  EXPECT_EQ(three.light(3), "#ffe3bb");
  EXPECT_TRUE(fails([&] { three.light(0); }));
  // Row 4 has a fixed pair, but the limit is the row count given to the table, here 3.
  EXPECT_TRUE(fails([&] { three.light(4); }));
  EXPECT_TRUE(fails([&] { three.strong(4); }));
}

}  // namespace
}  // namespace orvo
