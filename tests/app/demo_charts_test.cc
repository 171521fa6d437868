// The demo installation's charts (init --demo) stand within the page: everything each one
// draws in SVG, its leader and legend texts included, lies right of and below the page's
// top left corner, where a browser cannot scroll to, so nothing of it is cut off.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/commands.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

// The first two numbers of the viewBox of the chart's <svg> on its page: the top left corner
// of everything the chart draws, in page pixels. Fails the test when there is none.
std::pair<double, double> chartCorner(const std::string& page) {
  const std::string mark = "class=\"orvo-chart\"";
  size_t at = page.find(mark);
  if (at == std::string::npos) ADD_FAILURE() << "no chart <svg> in\n" << page;
  at = page.find("viewBox=\"", at);
  if (at == std::string::npos) ADD_FAILURE() << "no viewBox in\n" << page;
  std::istringstream numbers(at == std::string::npos ? "" : page.substr(at + 9, 40));
  double x = -1, y = -1;
  numbers >> x >> y;
  return {x, y};
}

TEST(DemoCharts, StandRightOfAndBelowThePagesCorner) {
  testing::TempDir tmp;
  const std::string folder = tmp.file("demo");
  ASSERT_EQ(testing::runCommand(initCommand, {folder, "--demo", "--password", "Demo-pw1"}).code, 0);
  // Each chart with the test values of its tags (as `make demo` shows them).
  const std::vector<Args> charts = {
      {"1", "--time1", "2026-01-01", "--time2", "2026-12-01", "--str1", "华东"},
      {"2", "--time1", "2026-01-01", "--time2", "2026-12-31"},
      {"3", "--time1", "2026-01-01", "--time2", "2026-12-31"},
      {"4", "--time1", "2026-01-01", "--time2", "2026-12-31", "--int1", "10"},
      {"5", "--time1", "2026-11-01", "--time2", "2026-11-14"},
  };
  for (const Args& chart : charts) {
    Args args = {folder};
    args.insert(args.end(), chart.begin(), chart.end());
    args.insert(args.end(), {"--markup", "svg"});
    testing::CommandResult page = testing::runCommand(renderCommand, args);
    ASSERT_EQ(page.code, 0) << "chart " << chart[0] << ": " << page.err;
    auto [x, y] = chartCorner(page.out);
    EXPECT_GE(x, 0) << "chart " << chart[0] << " is cut off on the left";
    EXPECT_GE(y, 0) << "chart " << chart[0] << " is cut off at the top";
  }
}

}  // namespace
}  // namespace orvo
