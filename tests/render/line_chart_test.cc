// The line chart (table2): a worked chart checked write by write, the scale, the geometry of
// the edge cases, the style codes, Null points, and where failures stop the drawing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/graph.h"
#include "platform/error.h"
#include "platform/host.h"
#include "tests/render/vml_markup.h"

namespace orvo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using S = std::string;
using Elements = std::vector<S>;  // one entry per Response.write

Elements operator+(Elements a, const Elements& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- the templates, piece by piece as described; numbers are given as text ---

using testing::markup::background;
using testing::markup::gridLine;
using testing::markup::labelBox;
using testing::markup::n;
using testing::markup::plainLine;
using testing::markup::title;

const S kSegmentEnd = "</v:line>\r";

S text(const S& align, const S& body) { return testing::markup::textBody(align, body); }
S segment(const S& x1, const S& y1, const S& x2, const S& y2, const S& colour, const S& weight) {
  return "<v:line id=\"_x0000_s1025\" alt=\"\" style='position:absolute;left:0;text-align:left;"
         "top:0;z-index:1' from=\"" +
         x1 + "px," + y1 + "px\" to=\"" + x2 + "px," + y2 +
         "px\" coordsize=\"21600,21600\" strokecolor=\"" + colour + "\" strokeweight=\"" + weight +
         "\">";
}
S dash(const S& style) { return "<v:stroke dashstyle='" + style + "'/>"; }
// Markers take their top-left corner, 2 px up and left of the point.
S square(const S& left, const S& top, const S& colour) {
  return "<v:rect id=\"_x0000_s1027\" style='position:absolute;left:" + left + "px;top:" + top +
         "px;width:4px;height:4px; z-index:2' fillcolor=\"" + colour + "\" strokecolor=\"" +
         colour + "\"/>\r";
}
S circle(const S& left, const S& top, const S& colour) {
  return "<v:oval id=\"_x0000_s1026\" style='position:absolute;left:" + left + "px;top:" + top +
         "px;width:4px;height:4px;z-index:1' fillcolor=\"" + colour + "\" strokecolor=\"" + colour +
         "\"/>\r";
}
S legendFrame(const S& left, const S& top, const S& height) {
  return "<v:rect id='_x0000_s1025' style='position:absolute;left:" + left + "px;top:" + top +
         "px;width:100px;height:" + height + "px;z-index:1'/>";
}
S swatch(const S& left, const S& top, const S& colour) {
  return testing::markup::swatch(left, top, colour, colour);
}

// Background, value grid and axes of the standard plot: table_x 10, table_y 20, 200 x 100, so
// P = 80, the right edge 280, the bottom 120 and steps of 20 px; labels ScaleTop down by fifths.
Elements standardFrame(int scaleTop) {
  Elements out = {background("80", "20", "200", "100")};
  for (int step = 0; step < 5; ++step) {
    const int i = 20 * step;
    out =
        out + Elements{gridLine("80", n(120 - i), "280", n(120 - i)),
                       plainLine("65", n(20 + i), "80", n(20 + i)), labelBox("10", n(20 + i), "70"),
                       text("right", n(scaleTop - step * (scaleTop / 5)))};
  }
  return out + Elements{plainLine("80", "120", "280", "120"), plainLine("80", "20", "80", "120")};
}

// --- the call ---

class RecordingResponse : public Response {
 public:
  void write(std::string_view text) override { writes.emplace_back(text); }
  void end() override {}
  bool ended() const override { return false; }
  void appendToLog(std::string_view) override {}

  Elements writes;
};

struct LineCall {
  std::vector<Variant> labels;                   // the category of each row
  std::vector<std::vector<Variant>> series;      // per series, its value in each row
  std::vector<Variant> styles;                   // per series
  std::optional<Variant> lineNo = std::nullopt;  // the number of series unless given
  Variant x = 10, y = 20, width = 200, height = 100;
  Variant title = "月度趋势";
};

struct Drawn {
  Elements writes;
  std::optional<int32_t> error;
  Variant result = Variant("not set");

  S body() const {
    S out;
    for (const S& write : writes) out += write;
    return out;
  }
};

Drawn draw(LineCall call) {
  Graph graph("/nowhere");
  auto response = std::make_shared<RecordingResponse>();
  graph.Response = response;
  const int32_t rows = static_cast<int32_t>(call.labels.size());
  const int32_t series = static_cast<int32_t>(call.series.size());
  auto table = std::make_shared<VariantArray>(rows + 1, series + 1);
  for (int32_t r = 1; r <= rows; ++r) table->at(r, 0) = call.labels[static_cast<size_t>(r - 1)];
  for (int32_t s = 1; s <= series; ++s) {
    table->at(0, s) = call.styles[static_cast<size_t>(s - 1)];
    for (int32_t r = 1; r <= rows; ++r) {
      table->at(r, s) = call.series[static_cast<size_t>(s - 1)][static_cast<size_t>(r - 1)];
    }
  }
  Variant total2(table);
  Variant lineNo = call.lineNo ? *call.lineNo : Variant(static_cast<int>(series));
  Drawn drawn;
  try {
    drawn.result =
        graph.table2(total2, call.x, call.y, call.width, call.height, lineNo, call.title);
  } catch (const ScriptError& e) {
    drawn.error = e.number();
  }
  drawn.writes = response->writes;
  return drawn;
}

// Whether `run` was written as consecutive writes.
::testing::AssertionResult wroteRun(const Drawn& drawn, const Elements& run) {
  if (std::search(drawn.writes.begin(), drawn.writes.end(), run.begin(), run.end()) !=
      drawn.writes.end()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "no run of " << run.size() << " writes starting with " << run.front() << "\nin\n"
         << drawn.body();
}

const Variant kNull = Variant::null();
const S kRed = "#FF0000";
const S kBlue = "#0000FF";
const S kStyleA = "#FF0000,1.5,1,2,A";  // solid, squares
const S kStyleB = "#0000FF,1,2,3,B";    // dotted, circles

// Two months of two series on the standard plot: values 3, 8 and 6, 2, so ScaleTop 10 and
// y(v) = 20 + 10 x (10 - v); points at x = 80 and 80 + 200 / 2 = 180.
LineCall twoMonths() {
  return LineCall{
      .labels = {"一月", "二月"}, .series = {{3, 8}, {6, 2}}, .styles = {kStyleA, kStyleB}};
}
const Elements kTwoMonthsSeriesA = {segment("80", "90", "180", "40", kRed, "1.5"), kSegmentEnd,
                                    square("78", "88", kRed), square("178", "38", kRed)};
const Elements kTwoMonthsSeriesB = {segment("80", "60", "180", "100", kBlue, "1"), dash("1 1"),
                                    kSegmentEnd, circle("78", "58", kBlue),
                                    circle("178", "98", kBlue)};

TEST(LineChart, TwoSeriesChartIsWrittenExactlyOneElementPerWrite) {
  Drawn drawn = draw(twoMonths());
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(drawn.result.isEmpty());
  // The legend frame starts at 10 + 200 + 20 and is 30 x 2 + 20 high; its caption rows start
  // 10 and 40 px below its top, each swatch 4 px below its row's top.
  const Elements expected = standardFrame(10) + kTwoMonthsSeriesA + kTwoMonthsSeriesB +
                            Elements{plainLine("80", "120", "80", "135"),
                                     labelBox("80", "120", "100"),
                                     text("left", "一月"),
                                     plainLine("180", "120", "180", "135"),
                                     labelBox("180", "120", "100"),
                                     text("left", "二月"),
                                     legendFrame("230", "20", "80"),
                                     labelBox("235", "30", "60", "30"),
                                     text("left", "A"),
                                     swatch("290", "34", kRed),
                                     labelBox("235", "60", "60", "30"),
                                     text("left", "B"),
                                     swatch("290", "64", kBlue),
                                     title("80", "140", "200", "月度趋势")};
  EXPECT_EQ(drawn.writes, expected);
}

TEST(LineChart, OneRowGetsOneCategorySpanningThePlotAndOnlyMarkers) {
  // ScaleTop 10 for the largest value 7: y(4) = 80, y(7) = 50, y(5) = 70. The third series
  // has no marker (point type 1); the fourth never uses its line type, having no segment.
  LineCall call{.labels = {"唯一"},
                .series = {{4}, {7}, {5}, {5}},
                .styles = {kStyleA, kStyleB, "#014050,1,3,1,C", "#004D00,1,solid,1,D"}};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(wroteRun(
      drawn, standardFrame(10) + Elements{square("78", "78", kRed), circle("78", "48", kBlue),
                                          plainLine("80", "120", "80", "135"),
                                          labelBox("80", "120", "200"), text("left", "唯一"),
                                          legendFrame("230", "20", "140")}));
  EXPECT_THAT(drawn.body(), Not(HasSubstr("<v:line id=\"")));
}

TEST(LineChart, ScaleTopFollowsTheLargestValueOverAllRowsAndSeries) {
  struct ScaleCase {
    std::vector<std::vector<Variant>> series;
    int scaleTop;
  };
  const ScaleCase cases[] = {
      {{{0, -3}, {-1, 0}}, 5},      // nothing above 0
      {{{9.5, 2}, {1, 1}}, 10},     // m = 9
      {{{3, 2}, {10, 1}}, 15},      // in the second series
      {{{1, 2}, {3, 95.2}}, 100},   // in the last cell
      {{{1, 2}, {kNull, 44}}, 45},  // a Null is passed over
      {{{"9", 2}, {12, 1}}, 15},    // text that reads as a number is that number
      {{{1, 2}, {" 160 ", 1}}, 200},
  };
  for (const ScaleCase& c : cases) {
    LineCall call{.labels = {"a", "b"}, .series = c.series, .styles = {kStyleA, kStyleB}};
    Drawn drawn = draw(call);
    EXPECT_FALSE(drawn.error) << c.scaleTop;
    EXPECT_TRUE(wroteRun(drawn, standardFrame(c.scaleTop))) << c.scaleTop;
  }
}

// The series count argument, not the width of the table, says which series are drawn and
// which values set the scale: a second series of 60 beyond it is neither.
TEST(LineChart, SeriesBeyondTheSeriesCountAreIgnored) {
  LineCall call = twoMonths();
  call.series[1] = {60, 60};
  call.lineNo = Variant(1);
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(wroteRun(drawn, standardFrame(10)));
  EXPECT_TRUE(wroteRun(drawn, kTwoMonthsSeriesA));
  EXPECT_EQ(drawn.body().find(kBlue), S::npos);
}

TEST(LineChart, NegativeValuesAreDrawnBelowTheBottomAxis) {
  // ScaleTop 5, so y(v) = 20 + 20 x (5 - v): -5 lies at 220, 100 px under the axis at 120.
  LineCall call{.labels = {"a", "b"}, .series = {{-5, 0}}, .styles = {kStyleA}};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(wroteRun(
      drawn,
      standardFrame(5) + Elements{segment("80", "220", "180", "120", kRed, "1.5"), kSegmentEnd,
                                  square("78", "218", kRed), square("178", "118", kRed)}));
}

TEST(LineChart, LineAndPointTypesChooseDashAndMarker) {
  struct TypeCase {
    S lineType;
    S pointType;
    Elements series;  // from point 1 (80, 90) to point 2 (180, 40), in green
  };
  const S seg = segment("80", "90", "180", "40", "#00FF00", "2");
  const S sq1 = square("78", "88", "#00FF00"), sq2 = square("178", "38", "#00FF00");
  const S ov1 = circle("78", "88", "#00FF00"), ov2 = circle("178", "38", "#00FF00");
  const TypeCase cases[] = {
      {"1", "1", {seg, kSegmentEnd}},
      {"9", "7", {seg, kSegmentEnd}},  // neither is a code: solid, no markers
      {"2", "2", {seg, dash("1 1"), kSegmentEnd, sq1, sq2}},
      {"3", "3", {seg, dash("dash"), kSegmentEnd, ov1, ov2}},
      {"4", "2", {seg, dash("dashDot"), kSegmentEnd, sq1, sq2}},
      {"5", "2", {seg, dash("longDash"), kSegmentEnd, sq1, sq2}},
      {"6", "2", {seg, dash("longDashDot"), kSegmentEnd, sq1, sq2}},
      {"7", "2", {seg, dash("longDashDotDot"), kSegmentEnd, sq1, sq2}},
      {" 3.0", "3 ", {seg, dash("dash"), kSegmentEnd, ov1, ov2}},  // compared as numbers
  };
  for (const TypeCase& c : cases) {
    LineCall call = twoMonths();
    call.series = {{3, 8}};
    call.styles = {"#00FF00,2," + c.lineType + "," + c.pointType + ",G"};
    Drawn drawn = draw(call);
    ASSERT_FALSE(drawn.error) << c.lineType << "/" << c.pointType;
    // The whole series between the axes and the first category tick.
    EXPECT_TRUE(wroteRun(
        drawn, standardFrame(10) + c.series + Elements{plainLine("80", "120", "80", "135")}))
        << c.lineType << "/" << c.pointType;
  }
}

TEST(LineChart, TheCaptionEndsAtItsFirstComma) {
  LineCall call = twoMonths();
  call.styles = {"#FF0000,1.5,1,2,收入,万元", "#00FF00,3,2,1,目标,年度,2008"};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(wroteRun(drawn, {labelBox("235", "30", "60", "30"), text("left", "收入"),
                               swatch("290", "34", kRed), labelBox("235", "60", "60", "30"),
                               text("left", "目标"), swatch("290", "64", "#00FF00")}));
  EXPECT_THAT(drawn.body(), Not(HasSubstr("万元")));
  EXPECT_THAT(drawn.body(), Not(HasSubstr("年度")));
}

TEST(LineChart, AHeightOf203StepsBy40Point6) {
  // table_y 0: grid lines at 203 - i, ticks and labels at i; ScaleTop 5.
  LineCall call{.labels = {"a"}, .series = {{1}}, .styles = {kStyleA}, .y = 0, .height = 203};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  const S steps[] = {"0", "40.6", "81.2", "121.8", "162.4"};
  const S grids[] = {"203", "162.4", "121.8", "81.2", "40.6"};
  Elements expected = {background("80", "0", "200", "203")};
  for (int k = 0; k < 5; ++k) {
    expected = expected + Elements{gridLine("80", grids[k], "280", grids[k]),
                                   plainLine("65", steps[k], "80", steps[k]),
                                   labelBox("10", steps[k], "70"), text("right", n(5 - k))};
  }
  expected =
      expected + Elements{plainLine("80", "203", "280", "203"), plainLine("80", "0", "80", "203")};
  EXPECT_TRUE(wroteRun(drawn, expected));
}

TEST(LineChart, ThreeRowsOn300PxSitAtTheLeftEdgesOfTheirSlots) {
  // table_x 0: P = 70, the right edge 370; slots of 100 px; ScaleTop 5, y(v) = 20 x (5 - v).
  LineCall call{.labels = {"a", "b", "c"},
                .series = {{1, 2, 3}},
                .styles = {kStyleA},
                .x = 0,
                .y = 0,
                .width = 300};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(wroteRun(drawn, {plainLine("70", "100", "370", "100")}));
  EXPECT_TRUE(
      wroteRun(drawn, {segment("70", "80", "170", "60", kRed, "1.5"), kSegmentEnd,
                       square("68", "78", kRed), segment("170", "60", "270", "40", kRed, "1.5"),
                       kSegmentEnd, square("168", "58", kRed), square("268", "38", kRed)}));
  EXPECT_TRUE(wroteRun(
      drawn,
      {plainLine("70", "100", "70", "115"), labelBox("70", "100", "100"), text("left", "a"),
       plainLine("170", "100", "170", "115"), labelBox("170", "100", "100"), text("left", "b"),
       plainLine("270", "100", "270", "115"), labelBox("270", "100", "100"), text("left", "c")}));
}

TEST(LineChart, ANullPointHasNoMarkerAndNoSegmentFromOrToIt) {
  // Four rows: x = 80, 130, 180, 230; ScaleTop 5, y(v) = 20 + 20 x (5 - v).
  LineCall call{.labels = {"a", "b", "c", "d"},
                .series = {{1, 2, 3, 4}, {4, kNull, 3, 2}},
                .styles = {kStyleA, kStyleB}};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(wroteRun(drawn, {square("228", "38", kRed), circle("78", "38", kBlue),
                               segment("180", "60", "230", "80", kBlue, "1"), dash("1 1"),
                               kSegmentEnd, circle("178", "58", kBlue), circle("228", "78", kBlue),
                               plainLine("80", "120", "80", "135")}));
  EXPECT_THAT(drawn.body(), Not(HasSubstr("px,px")));

  // Nulls at both ends leave only the middle segment.
  call.series[1] = {kNull, 2, 3, kNull};
  drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(
      wroteRun(drawn, {square("228", "38", kRed), segment("130", "80", "180", "60", kBlue, "1"),
                       dash("1 1"), kSegmentEnd, circle("128", "78", kBlue),
                       circle("178", "58", kBlue), plainLine("80", "120", "80", "135")}));
}

TEST(LineChart, FailuresStopTheDrawingWhereTheyArise) {
  struct FailureCase {
    S styleB;
    int32_t error;
    Elements writtenBefore;
  };
  const FailureCase cases[] = {
      // Every style is split before the first series is drawn.
      {"#0000FF,1,2,3", errc::kSubscriptOutOfRange, standardFrame(10)},
      // The line type is read right after the opening tag of the first segment.
      {"#0000FF,1,dotted,3,B", errc::kTypeMismatch,
       standardFrame(10) + kTwoMonthsSeriesA +
           Elements{segment("80", "60", "180", "100", kBlue, "1")}},
      // The point type right after the first segment.
      {"#0000FF,1,2,round,B", errc::kTypeMismatch,
       standardFrame(10) + kTwoMonthsSeriesA +
           Elements{segment("80", "60", "180", "100", kBlue, "1"), dash("1 1"), kSegmentEnd}},
  };
  for (const FailureCase& c : cases) {
    LineCall call = twoMonths();
    call.styles[1] = c.styleB;
    Drawn drawn = draw(call);
    EXPECT_EQ(drawn.error, c.error) << c.styleB;
    EXPECT_EQ(drawn.writes, c.writtenBefore) << c.styleB;
  }
}

TEST(LineChart, APointTypeOfOneRowFailsAtItsOnlyMarker) {
  LineCall call{.labels = {"唯一"}, .series = {{4}, {7}}, .styles = {kStyleA, "#0000FF,1,2,x,B"}};
  Drawn drawn = draw(call);
  EXPECT_EQ(drawn.error, errc::kTypeMismatch);
  EXPECT_EQ(drawn.writes, standardFrame(10) + Elements{square("78", "78", kRed)});
}

// The height is written into the background as it stands and first used in arithmetic by
// the value grid, so a height that is not a number fails after the background.
TEST(LineChart, AHeightThatIsNotANumberFailsAfterTheBackground) {
  LineCall call = twoMonths();
  call.height = "tall";
  Drawn drawn = draw(call);
  EXPECT_EQ(drawn.error, errc::kTypeMismatch);
  EXPECT_EQ(drawn.writes, Elements{background("80", "20", "200", "tall")});
}

TEST(LineChart, AValueThatIsNotANumberFailsBeforeAnythingIsWritten) {
  LineCall call = twoMonths();
  call.series[1][1] = "many";
  Drawn drawn = draw(call);
  EXPECT_EQ(drawn.error, errc::kTypeMismatch);
  EXPECT_TRUE(drawn.writes.empty());
}

}  // namespace
}  // namespace orvo
