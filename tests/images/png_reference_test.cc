// /chart.png drawn straight from the chart against librsvg's rendering of /chart.svg of the
// same chart (images/png_raster.h): the two pictures look the same (nearly every pixel of
// nearly the same colour) and every text is drawn where the SVG places it (the dark pixels in
// each label and title box cover the same area in both). For every demo chart, for charts of
// 1,000 rows, and for labels whose blanks and line breaks the SVG shows its own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo.h"
#include "images/png_raster.h"
#include "tests/images/decoded_png.h"
#include "tests/images/image_site.h"
#include "tests/render/chart_shapes.h"

namespace orvo {
namespace {

using testing::DecodedPng;
using testing::ImageSite;
namespace shapes = testing::shapes;

// A pixel counts as the same when no channel differs by more than this.
constexpr int kColourDistance = 32;
// The share of pixels that must be the same.
constexpr double kSameShare = 0.98;
// How far the area of a text's dark pixels may lie from the reference's, in device pixels.
constexpr int kTextSlack = 1;

int channelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d =
        std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    most = std::max(most, d);
  }
  return most;
}

double sameShare(const DecodedPng& a, const DecodedPng& b) {
  size_t same = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      same += channelDistance(a.pixel(x, y), b.pixel(x, y)) <= kColourDistance;
  }
  return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

// A box in device pixels.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
};

// The text boxes of the SVG document (labels and the title) in device pixels at `scale`.
std::vector<PixelBox> textBoxes(const std::string& svg, int scale) {
  const shapes::Document doc = shapes::parseXml(svg);
  EXPECT_EQ(doc.error, "");
  std::vector<double> origin = {0, 0};
  std::vector<PixelBox> boxes;
  for (const shapes::Element& e : doc.elements) {
    if (e.attributes.contains("transform"))
      origin = shapes::numbersOf(e.attributes.at("transform"));
    if (!e.attributes.contains("class")) continue;
    const std::string& cls = e.attributes.at("class");
    if (cls != "label" && cls != "title") continue;
    const double left = (shapes::number(e, "x") + origin[0]) * scale;
    const double top = (shapes::number(e, "y") + origin[1]) * scale;
    boxes.push_back({static_cast<int>(left), static_cast<int>(top),
                     static_cast<int>(left + shapes::number(e, "width") * scale),
                     static_cast<int>(top + shapes::number(e, "height") * scale)});
  }
  return boxes;
}

// The area of the dark pixels (text is black) inside `box`; empty when it has none.
PixelBox inkIn(const DecodedPng& image, const PixelBox& box) {
  PixelBox ink{box.right, box.bottom, box.left, box.top};
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, image.height()); ++y) {
    for (int x = std::max(box.left, 0); x < std::min(box.right, image.width()); ++x) {
      const uint32_t p = image.pixel(x, y);
      if (((p >> 16) & 0xFF) > 0x60 || ((p >> 8) & 0xFF) > 0x60 || (p & 0xFF) > 0x60) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
             std::max(ink.bottom, y + 1)};
    }
  }
  return ink;
}

bool near(const PixelBox& a, const PixelBox& b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return std::abs(a.left - b.left) <= kTextSlack && std::abs(a.top - b.top) <= kTextSlack &&
         std::abs(a.right - b.right) <= kTextSlack && std::abs(a.bottom - b.bottom) <= kTextSlack;
}

std::string describe(const PixelBox& b) {
  return b.empty() ? "none"
                   : std::to_string(b.left) + "," + std::to_string(b.top) + " to " +
                         std::to_string(b.right) + "," + std::to_string(b.bottom);
}

// Compares the direct PNG of the chart `query` asks for with librsvg's picture of its SVG.
void expectLikeItsSvg(ImageSite& site, const KeyValues& query, int scale) {
  const PageResult svg = site.run("/chart.svg", query);
  ASSERT_EQ(svg.status, 200) << svg.body;
  KeyValues scaled = query;
  scaled.add("scale", std::to_string(scale));
  const PageResult png = site.run("/chart.png", scaled);
  ASSERT_EQ(png.status, 200) << png.body;
  ASSERT_EQ(png.contentType, "image/png");
  const std::string referenceBytes = svgToPng(svg.body, scale);
  const DecodedPng direct(png.body), reference(referenceBytes);
  ASSERT_TRUE(direct.ok());
  ASSERT_TRUE(reference.ok());
  ASSERT_EQ(direct.width(), reference.width());
  ASSERT_EQ(direct.height(), reference.height());
  EXPECT_GE(sameShare(direct, reference), kSameShare);
  size_t inked = 0;
  for (const PixelBox& box : textBoxes(svg.body, scale)) {
    const PixelBox mine = inkIn(direct, box), theirs = inkIn(reference, box);
    EXPECT_TRUE(near(mine, theirs))
        << "text box " << describe(box) << ": drawn at " << describe(mine)
        << ", in the SVG's picture at " << describe(theirs);
    inked += !theirs.empty();
  }
  EXPECT_GT(inked, 0u) << "no text drawn at all";
}

struct DemoChart {
  const char* id;
  KeyValues tags;
};

TEST(PngLikeItsSvg, EveryDemoChart) {
  ImageSite site;
  ASSERT_EQ(addDemo(site.installation().folder()), "");
  // Each chart with the values of its tags that `make demo` shows.
  const DemoChart charts[] = {
      {"1", {{"time1", "2026-01-01"}, {"time2", "2026-12-01"}, {"str1", "华东"}}},
      {"2", {{"time1", "2026-01-01"}, {"time2", "2026-12-31"}}},
      {"3", {{"time1", "2026-01-01"}, {"time2", "2026-12-31"}}},
      {"4", {{"time1", "2026-01-01"}, {"time2", "2026-12-31"}, {"int1", "10"}}},
      {"5", {{"time1", "2026-11-01"}, {"time2", "2026-11-14"}}},
  };
  for (const DemoChart& chart : charts) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE("demo chart " + std::string(chart.id) + " at scale " + std::to_string(scale));
      KeyValues query = chart.tags;
      query.add("id_tu", chart.id);
      expectLikeItsSvg(site, query, scale);
    }
  }
}

// A bar chart and a line chart of 1,000 rows, as large as the drawing's shapes get: bars of a
// fraction of a pixel, labels on top of each other, a series of 1,000 points with markers.
TEST(PngLikeItsSvg, ChartsOfAThousandRows) {
  ImageSite site;
  std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
      "INSERT INTO rows SELECT '类目 ' || i, (i * 7919) % 5000 + 1, (i * 104729) % 3000 FROM n;";
  site.installation().exec("CREATE TABLE rows (label TEXT, amount NUMERIC, other NUMERIC);" + rows,
                           "data.db");
  site.addChart(1, 1, "select label, amount from rows", "一千行的柱形图");
  site.addChart(2, 2, "select label, amount from rows", "一千行的横条图");
  site.addChart(3, 5, "select label, amount, other from rows", "一千行的折线图");
  for (const char* id : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("chart ") + id);
    expectLikeItsSvg(site, {{"id_tu", id}, {"time1", "2026-01-01"}, {"time2", "2026-12-31"}}, 1);
  }
}

// Labels hold the statement's values as they are: blanks at either end, runs of blanks, tabs,
// line breaks and a control character. The picture shows them as the SVG's text shows them.
TEST(PngLikeItsSvg, LabelsWithBlanksAndLineBreaks) {
  ImageSite site;
  site.installation().exec(
      "CREATE TABLE sales (month TEXT, amount NUMERIC);"
      "INSERT INTO sales VALUES ('  一月  ', 10), ('二' || char(10) || '月', 20), "
      "('三' || char(9) || char(9) || '月', 30), ('a   b' || char(13) || char(10), 25), "
      "('c' || char(1) || 'd', 15);",
      "data.db");
  for (int kind : {1, 2, 3}) {
    site.addChart(kind, kind, "select month, amount from sales", " 各月  销售额 ");
    SCOPED_TRACE("kind " + std::to_string(kind));
    expectLikeItsSvg(
        site, {{"id_tu", std::to_string(kind)}, {"time1", "2026-01-01"}, {"time2", "2026-12-31"}},
        1);
  }
}

}  // namespace
}  // namespace orvo
