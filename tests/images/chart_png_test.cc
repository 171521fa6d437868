// /chart.png: the SVG document of a chart rasterised in process, read back with cairo's PNG
// reader (libpng).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "images/png_raster.h"
#include "platform/error.h"
#include "platform/page_bounds.h"
#include "tests/images/decoded_png.h"
#include "tests/images/image_site.h"
#include "tests/images/without_room.h"
#include "tests/images/picture_compare.h"
#include "tests/render/chart_shapes.h"

namespace orvo {
namespace {

using testing::DecodedPng;
using testing::ImageSite;
namespace shapes = testing::shapes;

constexpr uint32_t kWhite = 0xFFFFFFFF;

class ChartPngTest : public ::testing::Test {
 protected:
  ChartPngTest() {
    site.installation().exec(
        "CREATE TABLE sales (month TEXT, amount NUMERIC);"
        "INSERT INTO sales VALUES ('一月', 10), ('二月', 20), ('三月', 30);",
        "data.db");
    site.addChart(1, 1, "select month, amount from sales", "各月销售额");
  }

  PageResult run(const std::string& route, const std::string& scale = "") {
    KeyValues query{{"id_tu", "1"}, {"time1", "2026-01-01"}, {"time2", "2026-12-31"}};
    if (!scale.empty()) query.add("scale", scale);
    return site.run(route, std::move(query));
  }

  ImageSite site;
};

// The box of the first element of class `cls` in the SVG document, in its own pixels.
struct PixelBox {
  int left, top, width, height;
};
PixelBox boxOf(const shapes::Document& doc, const std::string& cls, int scale) {
  std::vector<double> origin;
  for (const shapes::Element& e : doc.elements) {
    if (e.attributes.contains("transform")) origin = shapes::numbersOf(e.attributes.at("transform"));
    if (e.attributes.contains("class") && e.attributes.at("class") == cls) {
      return {static_cast<int>((shapes::number(e, "x") + origin[0]) * scale),
              static_cast<int>((shapes::number(e, "y") + origin[1]) * scale),
              static_cast<int>(shapes::number(e, "width") * scale),
              static_cast<int>(shapes::number(e, "height") * scale)};
    }
  }
  ADD_FAILURE() << "no element of class " << cls;
  return {0, 0, 0, 0};
}

TEST_F(ChartPngTest, IsAPngOfTheSvgsSizeWithTheChartDrawnOnWhite) {
  shapes::Document svg = shapes::parseXml(run("/chart.svg").body);
  ASSERT_EQ(svg.error, "");
  const int width = std::stoi(svg.elements[0].attributes.at("width"));
  const int height = std::stoi(svg.elements[0].attributes.at("height"));
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    PageResult png = run("/chart.png", scale == 1 ? "" : std::to_string(scale));
    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.contentType, "image/png");
    ASSERT_EQ(png.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    DecodedPng image(png.body);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width(), width * scale);
    EXPECT_EQ(image.height(), height * scale);
    EXPECT_EQ(image.pixel(0, image.height() - 1), kWhite) << "a white page, not transparency";

    PixelBox plot = boxOf(svg, "background", scale);
    std::set<uint32_t> inPlot = image.coloursIn(plot.left, plot.top, plot.width, plot.height);
    inPlot.erase(kWhite);
    EXPECT_GT(inPlot.size(), 10u) << "the gradient, the grid and the bars";
    // The title's characters are drawn (in the CJK font): dark pixels in its box.
    PixelBox title = boxOf(svg, "title", scale);
    std::set<uint32_t> inTitle = image.coloursIn(title.left, title.top, title.width, title.height);
    EXPECT_TRUE(std::any_of(inTitle.begin(), inTitle.end(),
                            [](uint32_t c) { return (c & 0xFF) < 0x80; }));
  }
}

// The document names the faces of every desktop; where it is drawn the first of them
// installed is WenQuanYi Micro Hei, for the Chinese labels and the digits alike: the picture
// is that of the same document naming that face alone (as the image tests compare pictures).
TEST_F(ChartPngTest, TheLabelsAreDrawnInTheInstalledCjkFace) {
  std::string svg = run("/chart.svg").body;
  const std::string attribute = "font-family=\"";
  const size_t from = svg.find(attribute) + attribute.size();
  ASSERT_NE(from, std::string::npos + attribute.size());
  svg.replace(from, svg.find('"', from) - from, "WenQuanYi Micro Hei");
  testing::expectLikePicture(run("/chart.png").body, svgToPng(svg, 1), svg, 1);
}

// A value of the statement that is no UTF-8 is drawn with U+FFFD for its bad bytes, as the
// other texts of the chart are drawn: the picture is not refused for it.
TEST_F(ChartPngTest, ALabelThatIsNoUtf8IsDrawn) {
  site.installation().exec("INSERT INTO sales VALUES (CAST(X'41FF42' AS TEXT), 40);", "data.db");
  PageResult png = run("/chart.png");
  EXPECT_EQ(png.status, 200) << png.body;
  EXPECT_TRUE(DecodedPng(png.body).ok());
}

TEST_F(ChartPngTest, AScaleOtherThanOneTwoOrThreeIsABadRequest) {
  for (const char* scale : {"0", "4", "1.5", "x"}) {
    PageResult r = run("/chart.png", scale);
    EXPECT_EQ(r.status, 400) << scale;
    EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
  }
}

TEST_F(ChartPngTest, AChartTooLargeToRasteriseIsRefused) {
  site.installation().exec("UPDATE 图表 SET 宽 = 9000");
  PageResult r = run("/chart.png");
  EXPECT_EQ(r.status, 422);
  EXPECT_NE(r.body.find("8192"), std::string::npos) << r.body;
}

// An image whose pixels cannot be allocated is refused as out of memory (librsvg alone would
// report it as a drawing error of the document).
TEST(PngRasterTest, AnImageWithoutMemoryForItsPixelsIsRefusedAsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the process instead of failing";
#endif
  // librsvg and cairo are loaded before the limit is set.
  svgToPng("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>", 1);
  EXPECT_EQ(testing::drawWithoutRoom([] {
              svgToPng("<svg xmlns='http://www.w3.org/2000/svg' width='8000' height='8000'/>", 1);
            }),
            testing::WithoutRoom::kOutOfMemory);
}

// What librsvg would hold and take is known before it parses: a document it cannot draw in
// time or a page cannot hold is refused before librsvg sees it, and the pixels count too.
TEST(PngRasterTest, WhatADrawingWouldHoldIsRefusedBeforeItIsParsed) {
  const std::string small = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'/>";
  // Valid SVG whatever its size: the padding is a comment.
  const auto padded = [&](size_t bytes) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><!--" +
           std::string(bytes, 'x') + "--></svg>";
  };
  struct Case {
    std::string name, document;
    size_t pageBytes;  // 0: no page
    int32_t error;     // 0: drawn
  } cases[] = {
      {"a small document", small, 0, 0},
      {"beyond the largest document, outside a page", padded(kMaxPngDocumentBytes), 0,
       errc::kOutOfMemory},
      {"parsed, it would pass the page's bytes", padded(64 << 10), 1 << 20, errc::kOutOfMemory},
      {"parsed, it fits the page", padded(16 << 10), 1 << 20, 0},
      {"its pixels would pass the page's bytes", small, 20000, errc::kOutOfMemory},
  };
  for (const Case& c : cases) {
    PageBounds page;
    page.limitBytes(c.pageBytes);
    CurrentPageBounds current(c.pageBytes != 0 ? &page : nullptr);
    int32_t error = 0;
    try {
      EXPECT_FALSE(svgToPng(c.document, 1).empty()) << c.name;
    } catch (const ScriptError& e) {
      error = e.number();
    }
    EXPECT_EQ(c.error, error) << c.name;
    EXPECT_EQ(0u, page.charged()) << c.name << ": what a drawing holds goes back after it";
  }
}

}  // namespace
}  // namespace orvo
