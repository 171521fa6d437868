// /chart.svg: the chart page's drawing as a standalone SVG document, and what every image
// route answers when the chart cannot be drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "component/settings_file.h"
#include "tests/images/image_site.h"
#include "tests/render/chart_shapes.h"

namespace orvo {
namespace {

using testing::ImageSite;
namespace shapes = testing::shapes;

// Each test stores charts in a throwaway site, requests an image route and checks the answer. The
// drawing test parses both the SVG document and the chart page's own markup and compares them
// shape by shape, allowing only for the shift to the origin. The failure tests expect a plain-text
// message with status 422 or 404 instead of a picture. GoogleTest builds a new fixture for every
// test, so chart ids can be reused between tests, but settings and rows changed inside one test
// last until it ends.
const std::string kSalesSql = "select month, amount, cost from sales";

class ChartImageTest : public ::testing::Test {
 protected:
  // The last month holds & and <, which must come out escaped or the image would not parse as XML.
  ChartImageTest() {
    site.installation().exec(
        "CREATE TABLE sales (month TEXT, amount NUMERIC, cost NUMERIC);"
        "INSERT INTO sales VALUES ('一月', 10, 4), ('二月', 20, 5), ('Mar & <Apr>', 30, 6);",
        "data.db");
  }

  KeyValues query(int id, const std::string& time1 = "2026-01-01") {
    return {{"id_tu", std::to_string(id)}, {"time1", time1}, {"time2", "2026-12-31"}};
  }

  // The <svg> of the chart page drawn in SVG markup.
  std::string pageSvg(int id) {
    // The temporary stream is closed at the end of this statement, so the line is on disk before
    // the settings are looked at again. The setting stays for the rest of the test; each further
    // call appends it once more.
    std::ofstream(site.installation().dir().file("system.ini"), std::ios::app) << "markup=svg\n";
    forgetSettingsLook(site.installation().dir().file("system.ini"));  // rewritten by this process
    std::vector<std::string> svgs = shapes::svgsOf(site.run("/tu_dll.asp", query(id)).body);
    // Anything but exactly one drawing on the page gives an empty string.
    return svgs.size() == 1 ? svgs[0] : "";
  }

  ImageSite site;
};

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST_F(ChartImageTest, SvgIsTheChartPagesDrawingAsADocumentStartingAtTheOrigin) {
  for (int kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    // The loop number serves as both id and kind, so earlier charts stay stored beside the new
    // one.
    site.addChart(kind, kind, kSalesSql, "销售 & 成本");
    PageResult image = site.run("/chart.svg", query(kind));
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.contentType, "image/svg+xml; charset=utf-8");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(image.body.rfind(kDeclaration, 0), 0u) << image.body.substr(0, 80);

    shapes::Document doc = shapes::parseXml(image.body);
    ASSERT_EQ(doc.error, "");
    shapes::Document page = shapes::parseXml(pageSvg(kind));
    ASSERT_EQ(page.error, "");
    const shapes::Element& root = doc.elements[0];
    std::vector<double> viewBox = shapes::numbersOf(page.elements[0].attributes.at("viewBox"));
    ASSERT_EQ(viewBox.size(), 4u);
    EXPECT_EQ(root.attributes.at("width"), page.elements[0].attributes.at("width"));
    EXPECT_EQ(root.attributes.at("height"), page.elements[0].attributes.at("height"));
    // Only the corner changes: a page viewBox of -20 -10 400 300 must become 0 0 400 300, with a
    // transform of 20, 10 below.
    EXPECT_EQ(shapes::numbersOf(root.attributes.at("viewBox")),
              (std::vector<double>{0, 0, viewBox[2], viewBox[3]}));

    // The drawing is the page's, moved by the corner of the area it covers.
    auto moved = std::find_if(doc.elements.begin(), doc.elements.end(),
                              [](const auto& e) { return e.attributes.contains("transform"); });
    ASSERT_NE(moved, doc.elements.end());
    EXPECT_EQ(shapes::numbersOf(moved->attributes.at("transform")),
              (std::vector<double>{-viewBox[0], -viewBox[1]}));
    // Both lists are sorted so that the order of elements in the markup does not matter; the size
    // check keeps the pairwise loop within both.
    std::vector<shapes::Shape> drawn = shapes::sorted(shapes::svgShapes(doc));
    std::vector<shapes::Shape> onPage = shapes::sorted(shapes::svgShapes(page));
    ASSERT_EQ(drawn.size(), onPage.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_TRUE(shapes::sameShape(drawn[i], onPage[i]))
          << shapes::describe(drawn[i]) << " vs " << shapes::describe(onPage[i]);
    }
  }
}

TEST_F(ChartImageTest, NoVisitorSeesTheUsageCaptionInAnImage) {
  site.addChart(1, 1, kSalesSql);
  auto admin = std::make_shared<PageSession>();
  admin->set("pass", site.installation().password());
  PageResult image = site.run("/chart.svg", query(1), admin);
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body.find("GraphObj"), std::string::npos);
  // The same request without a session must give the same bytes, so nothing else in the image may
  // depend on who asks.
  EXPECT_EQ(image.body, site.run("/chart.svg", query(1)).body);
}

struct FailureCase {
  std::string name;
  std::string sql;      // stored as chart 1 of kind 1
  std::string time1;    // the request's time1
  // Text rather than a number, so that a request can carry "abc".
  std::string id;       // the request's id_tu
  int status;
  std::string message;  // what the text/plain answer holds
};

TEST_F(ChartImageTest, AChartThatCannotBeDrawnAnswersItsErrorAsText) {
  const std::vector<FailureCase> cases = {
      {"bad date", kSalesSql, "not a date", "1", 422, "类型不匹配"},
      {"statement error", "select x from missing_table", "2026-01-01", "1", 422,
       "no such table: missing_table"},
      {"forbidden word", "select 1, 2; delete from sales", "2026-01-01", "1", 422,
       "SQL语句权限错误,不允许执行如下语句"},
      {"one field", "select month from sales", "2026-01-01", "1", 422,
       "未找到项目"},
      {"no rows", "select month, amount from sales where 0", "2026-01-01", "1", 422,
       "图表语句没有返回数据"},
      {"missing id", kSalesSql, "2026-01-01", "7", 404, "没有编号为 7 的图表"},
      {"id not a number", kSalesSql, "2026-01-01", "abc", 404, "没有编号为 abc 的图表"},
  };
  for (const FailureCase& c : cases) {
    // Every case stores its statement under id 1 again, so the previous chart has to go first.
    site.installation().exec("DELETE FROM 图表");
    site.addChart(1, 1, c.sql);
    for (const char* route : {"/chart.svg", "/chart.png"}) {
      SCOPED_TRACE(c.name + " " + route);
      PageResult r = site.run(route, {{"id_tu", c.id}, {"time1", c.time1}, {"time2", "2026-1-1"}});
      // The failure has to arrive as an ordinary answer with a status, not as a page error.
      EXPECT_FALSE(r.error);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
      EXPECT_NE(r.body.find(c.message), std::string::npos) << r.body;
    }
  }
}

TEST_F(ChartImageTest, AKindWithoutARendererIsNoImage) {
  // Kind 6 is one past the kinds 1 to 5 drawn above; the statement itself is good, so only the
  // kind can cause the 422.
  site.addChart(1, 6, kSalesSql);
  PageResult r = site.run("/chart.svg", query(1));
  EXPECT_EQ(r.status, 422);
  EXPECT_NE(r.body.find("图表类型"), std::string::npos);
}

}  // namespace
}  // namespace orvo
