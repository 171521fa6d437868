// The colours the chart page draws at random (bar and pie rows after the seventh, line series
// after the tenth) are the same on every drawing of a chart image, through the image
// addresses and through orvo-graph render.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/commands.h"
#include "tests/images/image_site.h"

namespace orvo {
namespace {

using testing::ImageSite;

// Draws charts more than once and compares the bytes. The fixture fills one table with twelve rows
// for charts 1 and 3 and another with twelve series for chart 5, enough to pass the last fixed
// colour in both cases. Images come either from the site through `image` or from `renderCommand`,
// and the two ways must agree as well.
class ChartColoursTest : public ::testing::Test {
 protected:
  ChartColoursTest() {
    std::string months = "CREATE TABLE sales (month TEXT, amount NUMERIC);";
    std::string series = "CREATE TABLE visits (day TEXT";
    std::string values = "INSERT INTO visits VALUES ('d1'";
    for (int i = 1; i <= 12; ++i) {
      months += "INSERT INTO sales VALUES ('m" + std::to_string(i) + "', " +
                std::to_string(i * 10) + ");";
      series += ", s" + std::to_string(i) + " NUMERIC";
      values += ", " + std::to_string(i);
    }
    // Closes the statements the loop left open; the second row reuses the first one's text after
    // 'd1' (four characters with its quotes), so both days hold 1 to 12.
    site.installation().exec(months + series + ");" + values + "), ('d2'" +
                                 values.substr(values.find("'d1'") + 4) + ");",
                             "data.db");
    site.addChart(1, 1, "select month, amount from sales");
    site.addChart(3, 3, "select month, amount from sales");
    site.addChart(5, 5, "select * from visits");
  }

  std::string image(const std::string& path, int id) {
    PageResult result = site.run(
        path, {{"id_tu", std::to_string(id)}, {"time1", "2026-01-01"}, {"time2", "2026-12-31"}});
    EXPECT_EQ(result.status, 200) << result.body;
    return result.body;
  }

  ImageSite site;
};

TEST_F(ChartColoursTest, EveryDrawingOfAnImageIsTheSameBytes) {
  for (const char* path : {"/chart.svg", "/chart.png"}) {
    for (int id : {1, 3, 5}) {
      SCOPED_TRACE(std::string(path) + " of chart " + std::to_string(id));
      const std::string first = image(path, id);
      // Two empty results would compare equal, so emptiness is ruled out first.
      ASSERT_FALSE(first.empty());
      EXPECT_EQ(image(path, id), first);
    }
  }
}

TEST_F(ChartColoursTest, RenderWritesTheSameImageEveryTime) {
  auto render = [&](const char* format) {
    std::ostringstream out, err;
    // The same chart and dates as `image` is given below; otherwise the last comparison would not
    // set like against like.
    EXPECT_EQ(renderCommand({site.installation().folder(), "1", "--format", format, "--time1",
                             "2026-01-01", "--time2", "2026-12-31"},
                            out, err),
              0)
        << err.str();
    return out.str();
  };
  for (const char* format : {"svg", "png"}) {
    SCOPED_TRACE(format);
    const std::string first = render(format);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(render(format), first);
    EXPECT_EQ(first, image(std::string("/chart.") + format, 1)) << "the address's bytes";
  }
}

}  // namespace
}  // namespace orvo
