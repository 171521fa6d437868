// /chart.png drawn straight from the chart against librsvg's rendering of /chart.svg of the
// same chart (images/png_raster.h), compared as tests/images/picture_compare.h says: for every
// demo chart, for charts of 1,000 rows, and for labels whose blanks and line breaks the SVG
// shows its own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo.h"
#include "images/png_raster.h"
#include "tests/images/image_site.h"
#include "tests/images/picture_compare.h"

namespace orvo {
namespace {

using testing::ImageSite;

// Compares the direct PNG of the chart `query` asks for with librsvg's picture of its SVG.
void expectLikeItsSvg(ImageSite& site, const KeyValues& query, int scale) {
  const PageResult svg = site.run("/chart.svg", query);
  ASSERT_EQ(svg.status, 200) << svg.body;
  KeyValues scaled = query;
  scaled.add("scale", std::to_string(scale));
  const PageResult png = site.run("/chart.png", scaled);
  ASSERT_EQ(png.status, 200) << png.body;
  ASSERT_EQ(png.contentType, "image/png");
  testing::expectLikePicture(png.body, svgToPng(svg.body, scale), svg.body, scale);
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
