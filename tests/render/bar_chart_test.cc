// The bar chart (table1): the whole markup of worked vertical and horizontal charts, the
// geometry of the edge cases, the colours, and where failures stop the drawing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "component/graph.h"
#include "platform/error.h"
#include "platform/page.h"
#include "tests/render/vml_markup.h"

namespace orvo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using S = std::string;

// --- the templates, piece by piece as described; numbers are given as text ---

namespace markup = testing::markup;
using markup::labelBox;
using markup::n;
using markup::textBody;
using markup::title;

// The bar chart writes its lines and background inside a VML conditional, and its scale
// labels as a box whose body closes the conditional.
const S kIfVml = "<!--[if gte vml 1]>";
S plainLine(const S& x1, const S& y1, const S& x2, const S& y2) {
  return markup::ifVml(markup::plainLine(x1, y1, x2, y2));
}
S gridLine(const S& x1, const S& y1, const S& x2, const S& y2) {
  return markup::ifVml(markup::gridLine(x1, y1, x2, y2));
}
S background(const S& p, const S& y, const S& w, const S& h) {
  return markup::ifVml(markup::background(p, y, w, h));
}
S rightClosingConditional(const S& text) { return textBody("right", text) + "<![endif]-->"; }
S centred(const S& text) { return textBody("center", text); }
S right(const S& text) { return textBody("right", text); }
S gradientA(const S& light) {
  return "<v:fill color2='" + light + "' rotate='t' type='gradient'/>";
}
S gradientB(const S& light) {
  return "<v:fill color2='" + light + "' rotate='t' angle='-90' focus='100%' type='gradient'/>";
}
S bar(const S& x, const S& y, const S& w, const S& h, const S& strong, const S& gradient,
      const S& thickness = "20") {
  return "<v:rect id='_x0000_s1025' alt='' style='position:absolute;left:" + x + "px;top:" + y +
         "px;width:" + w + "px;height:" + h + "px;z-index:1' fillcolor='" + strong + "'>" +
         gradient + "<o:extrusion v:ext='view' backdepth='" + thickness + "pt' color='" + strong +
         "' on='t'/>" + "</v:rect>";
}

// --- the page and the call ---

struct Row {
  Variant value;
  Variant label;
};

struct BarCall {
  std::vector<Row> rows;
  std::optional<Variant> t = std::nullopt;  // the row count unless given
  Variant x = 200, y = 100, thickness = 20, barWidth = 30, width = 250, height = 250;
  Variant type = "A";
  Variant title = "销售额";
};

struct Drawn {
  S body;
  std::optional<int32_t> error;
  Variant result = Variant("not set");
};

class BarChart : public ::testing::Test {
 protected:
  BarChart() {
    registerGraph(registry, "/nowhere");
    session->set("System_pass", Variant("pw"));
  }

  Drawn draw(const BarCall& call) {
    Page page(registry, std::make_shared<PageRequest>(), session,
              std::make_shared<PageApplication>());
    Variant graph = page.createObject("Orvo_Graph.Graph");
    auto table = std::make_shared<VariantArray>(static_cast<int32_t>(call.rows.size()) + 1, 3);
    for (size_t i = 0; i < call.rows.size(); ++i) {
      table->at(static_cast<int32_t>(i) + 1, 1) = call.rows[i].value;
      table->at(static_cast<int32_t>(i) + 1, 2) = call.rows[i].label;
    }
    Variant t = call.t ? *call.t : Variant(static_cast<int>(call.rows.size()));
    std::vector<Variant> args = {
        t,          Variant(table), call.x,    call.y,    call.thickness, call.barWidth,
        call.width, call.height,    call.type, call.title};
    Drawn drawn;
    try {
      drawn.result = callByName(*graph.object(), "table1", args);
    } catch (const ScriptError& e) {
      drawn.error = e.number();
    }
    drawn.body = page.finish().body;
    return drawn;
  }

  Registry registry;
  std::shared_ptr<PageSession> session = std::make_shared<PageSession>();
};

BarCall threeMonths() { return BarCall{.rows = {{12, "一月"}, {30, "二月"}, {7, "三月"}}}; }

// Frame and scale of the three-month chart: table_x 200, table_y 100, W = H = 250, d = 10,
// so P = 270, B = 350, the right edge 520; ScaleTop 35, steps every 50 px.
S threeMonthsFrameAndScale() {
  S out = background("270", "100", "250", "250") + plainLine("270", "350", "520", "350") +
          plainLine("270", "100", "270", "350") + gridLine("280", "100", "280", "340");
  const int labels[] = {35, 28, 21, 14, 7};
  for (int step = 0; step < 5; ++step) {
    int c = 50 * step;
    out += gridLine("270", n(340 - c), "280", n(350 - c)) +
           gridLine("280", n(340 - c), "520", n(340 - c)) +
           plainLine("255", n(100 + c), "270", n(100 + c)) + kIfVml +
           labelBox("200", n(100 + c), "70") + rightClosingConditional(n(labels[step]));
  }
  return out;
}

const S kThreeMonthsBars[] = {
    bar("296.666666666667", "264.285714285714", "30", "85.7142857142857", "#00ff00",
        gradientA("#d1ffd1")) +
        labelBox("296.666666666667", "234.285714285714", "68.3333333333333") + centred("12") +
        labelBox("270", "351", "83.3333333333333") + centred("一月"),
    bar("380", "135.714285714286", "30", "214.285714285714", "#ff0000", gradientA("#ffbbbb")) +
        labelBox("380", "105.714285714286", "68.3333333333333") + centred("30") +
        labelBox("353.333333333333", "351", "83.3333333333333") + centred("二月"),
    bar("463.333333333333", "300", "30", "50", "#ff9900", gradientA("#ffe3bb")) +
        labelBox("463.333333333333", "270", "68.3333333333333") + centred("7") +
        labelBox("436.666666666667", "351", "83.3333333333333") + centred("三月"),
};

TEST_F(BarChart, VerticalBarsWriteFrameScaleBarsAndTitleExactly) {
  Drawn drawn = draw(threeMonths());
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(drawn.result.isEmpty());
  EXPECT_EQ(drawn.body, threeMonthsFrameAndScale() + kThreeMonthsBars[0] + kThreeMonthsBars[1] +
                            kThreeMonthsBars[2] + title("270", "370", "250", "销售额"));
}

// Computed by hand: table_x 10, table_y 20, W 200, H 100, bw 20, d 10, values 10 and 25:
// P = 80, B = 120; ScaleTop 30, step 6; gap (100 - 40) / 2 = 30, bars 15 and 65 px below
// table_y; the scale steps every 40 px with ticks at 120, 160, ... 280.
TEST_F(BarChart, HorizontalBarsWriteFrameScaleBarsAndTitleExactly) {
  BarCall call{.rows = {{10, "甲"}, {25, "乙"}},
               .x = 10,
               .y = 20,
               .barWidth = 20,
               .width = 200,
               .height = 100,
               .type = "B",
               .title = "横向"};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  S expected = background("80", "20", "200", "100") + plainLine("80", "120", "280", "120") +
               plainLine("80", "20", "80", "120") + gridLine("90", "110", "280", "110");
  for (int step = 0; step < 5; ++step) {
    int c = 40 * step, tick = 80 + c + 40;
    expected += gridLine(n(80 + c), "110", n(90 + c), "120") +
                gridLine(n(90 + c), "110", n(90 + c), "20") +
                plainLine(n(tick), "120", n(tick), "135") + kIfVml +
                labelBox(n(tick - 70), "120", "70") + rightClosingConditional(n(6 * (step + 1)));
  }
  expected += bar("80", "35", "66.6666666666667", "20", "#00ff00", gradientB("#d1ffd1")) +
              labelBox("156.666666666667", "35", "45") + centred("10") +
              labelBox("10", "35", "70") + right("甲");
  expected += bar("80", "85", "166.666666666667", "20", "#ff0000", gradientB("#ffbbbb")) +
              labelBox("256.666666666667", "85", "45") + centred("25") +
              labelBox("10", "85", "70") + right("乙");
  expected += title("80", "140", "200", "横向");
  EXPECT_EQ(drawn.body, expected);
}

TEST_F(BarChart, OneBarStandsInTheMiddleAndItsCategorySpansThePlot) {
  // table_x 200: P = 270, gap 220, the bar at P + 110; ScaleTop 15, so its top is 50 px
  // below table_y and its value label 30 px above that.
  Drawn drawn = draw(BarCall{.rows = {{12, "唯一"}}});
  EXPECT_THAT(drawn.body,
              HasSubstr(bar("380", "150", "30", "200", "#00ff00", gradientA("#d1ffd1"))));
  EXPECT_THAT(drawn.body, HasSubstr(labelBox("270", "351", "250") + centred("唯一")));
  EXPECT_THAT(drawn.body, HasSubstr(labelBox("380", "120", "235") + centred("12")));
}

TEST_F(BarChart, AllZeroValuesGiveAScaleOfFiveAndFlatBars) {
  Drawn drawn = draw(BarCall{.rows = {{0, "a"}, {0, "b"}}});
  for (int step = 0; step < 5; ++step) {
    EXPECT_THAT(drawn.body, HasSubstr(labelBox("200", n(100 + 50 * step), "70") +
                                      rightClosingConditional(n(5 - step))));
  }
  // gap (250 - 60) / 2 = 95: bars at 270 + 47.5 and 270 + 47.5 + 95 + 30.
  EXPECT_THAT(drawn.body,
              HasSubstr(bar("317.5", "350", "30", "0", "#00ff00", gradientA("#d1ffd1"))));
  EXPECT_THAT(drawn.body,
              HasSubstr(bar("442.5", "350", "30", "0", "#ff0000", gradientA("#ffbbbb"))));
  EXPECT_THAT(drawn.body, HasSubstr(labelBox("442.5", "320", "110") + centred("0")));
}

TEST_F(BarChart, ANegativeValueIsDrawnPastTheAxisAsComputed) {
  // One row of -5 at table_x 0, table_y 0, W = H = 100: ScaleTop 5, f = -1.
  BarCall vertical{.rows = {{-5, "负"}}, .x = 0, .y = 0, .width = 100, .height = 100};
  Drawn drawn = draw(vertical);
  EXPECT_THAT(drawn.body,
              HasSubstr(bar("105", "200", "30", "-100", "#00ff00", gradientA("#d1ffd1")) +
                        labelBox("105", "170", "85") + centred("-5")));

  BarCall horizontal = vertical;
  horizontal.type = "B";
  horizontal.barWidth = 20;
  drawn = draw(horizontal);
  // gap 80, the bar 40 px below the top, 100 px long to the left; its value 10 px past its end.
  EXPECT_THAT(drawn.body, HasSubstr(bar("70", "40", "-100", "20", "#00ff00", gradientB("#d1ffd1")) +
                                    labelBox("-20", "40", "95") + centred("-5")));
}

TEST_F(BarChart, MoreBarsThanFitOverlapWithNegativeGaps) {
  // Three bars of 30 px on a 60 px plot at table_x 0: gap -10, bars at 65, 85 and 105.
  BarCall call{.rows = {{1, "a"}, {2, "b"}, {3, "c"}}, .x = 0, .width = 60};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  for (S left : {"65", "85", "105"}) {
    EXPECT_THAT(drawn.body, HasSubstr("<v:rect id='_x0000_s1025' alt='' style='position:absolute;"
                                      "left:" +
                                      left + "px;"));
  }
  EXPECT_THAT(drawn.body, HasSubstr(labelBox("70", "351", "20") + centred("a")));
  // The value label boxes are gap + 15 = 5 px wide; the first value 1 of ScaleTop 5 stands
  // 250 x 0.8 below table_y.
  EXPECT_THAT(drawn.body, HasSubstr(labelBox("65", "270", "5") + centred("1")));
}

TEST_F(BarChart, TheFirstSevenBarsHaveFixedColoursAndLaterOnesRandomPairs) {
  BarCall call;
  for (int i = 1; i <= 8; ++i) call.rows.push_back({i, n(i)});
  Drawn drawn = draw(call);
  std::regex barColours(
      "<v:rect id='_x0000_s1025' alt='' style='[^']*' fillcolor='([^']*)'><v:fill color2='"
      "([^']*)' rotate='t' type='gradient'/><o:extrusion v:ext='view' backdepth='20pt' "
      "color='([^']*)' on='t'/></v:rect>");
  std::vector<std::pair<S, S>> pairs;  // (strong, light)
  for (std::sregex_iterator it(drawn.body.begin(), drawn.body.end(), barColours), end; it != end;
       ++it) {
    EXPECT_EQ((*it)[1], (*it)[3]);
    pairs.emplace_back((*it)[1], (*it)[2]);
  }
  ASSERT_EQ(pairs.size(), 8u);
  const std::pair<S, S> fixed[] = {{"#00ff00", "#d1ffd1"}, {"#ff0000", "#ffbbbb"},
                                   {"#ff9900", "#ffe3bb"}, {"#33cccc", "#cff4f3"},
                                   {"#666699", "#d9d9e5"}, {"#993300", "#ffc7ab"},
                                   {"#44cc00", "#ecffb7"}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pairs[i], fixed[i]) << "bar " << i + 1;
  const auto& [strong, light] = pairs[7];
  EXPECT_TRUE(std::regex_match(light, std::regex("#[4-9A-F]{6}"))) << light;
  EXPECT_EQ(strong, "#66" + light.substr(2, 4));
}

TEST_F(BarChart, AHeightOf333StepsBy66Point6) {
  BarCall call{.rows = {{1, "a"}}, .x = 0, .y = 0, .height = 333};
  Drawn drawn = draw(call);
  // B - d = 323; the wall lines stand at 323 - c, the ticks and labels at c.
  const char* steps[] = {"0", "66.6", "133.2", "199.8", "266.4"};
  const char* walls[] = {"323", "256.4", "189.8", "123.2", "56.6"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_THAT(drawn.body, HasSubstr(gridLine("80", walls[i], "320", walls[i])));
    EXPECT_THAT(drawn.body, HasSubstr(plainLine("55", steps[i], "70", steps[i]) + kIfVml +
                                      labelBox("0", steps[i], "70")));
  }
  EXPECT_THAT(drawn.body, Not(HasSubstr(labelBox("0", "333", "70"))));
}

TEST_F(BarChart, OtherStylesDrawOnlyBackgroundAxesAndTitle) {
  for (const char* type : {"a", "C", "b", ""}) {
    BarCall call = threeMonths();
    call.type = type;
    // Sizes that do not read as numbers are never used by these styles.
    call.thickness = "deep";
    call.barWidth = "wide";
    Drawn drawn = draw(call);
    EXPECT_FALSE(drawn.error) << type;
    EXPECT_EQ(drawn.body,
              background("270", "100", "250", "250") + plainLine("270", "350", "520", "350") +
                  plainLine("270", "100", "270", "350") + title("270", "370", "250", "销售额"))
        << type;
  }
}

TEST_F(BarChart, LabelsAndTitleAreWrittenUnchangedAndNullAsEmptyText) {
  BarCall call{.rows = {{12, "<b>一</b>"}, {30, Variant::null()}}, .title = "<i>标题</i>"};
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  EXPECT_THAT(drawn.body, HasSubstr(centred("&lt;b&gt;一&lt;/b&gt;")));
  EXPECT_THAT(drawn.body, HasSubstr(centred("")));
  EXPECT_THAT(drawn.body, HasSubstr(title("270", "370", "250", "<i>标题</i>")));
}

TEST_F(BarChart, ARowCountBelowOneFailsBeforeAnythingIsWritten) {
  BarCall call = threeMonths();
  call.t = Variant(0);
  Drawn drawn = draw(call);
  EXPECT_EQ(drawn.error, errc::kSubscriptOutOfRange);
  EXPECT_EQ(drawn.body, "");
}

TEST_F(BarChart, ABarBeyondTheRowCountFailsAfterTheEarlierBars) {
  BarCall call = threeMonths();
  call.t = Variant(2);
  Drawn drawn = draw(call);
  EXPECT_EQ(drawn.error, errc::kSubscriptOutOfRange);
  EXPECT_EQ(drawn.body, threeMonthsFrameAndScale() + kThreeMonthsBars[0] + kThreeMonthsBars[1]);
}

TEST_F(BarChart, TextThatIsNotANumberFailsWhereItIsFirstUsed) {
  // The left position is used in arithmetic by the background; the top, width and height
  // are written into it as they stand and first used in arithmetic by the bottom axis.
  struct PlacementCase {
    const char* name;
    Variant BarCall::*argument;
    Variant bad;
    int32_t error;
    S written;
  };
  const PlacementCase placements[] = {
      {"left", &BarCall::x, "far", errc::kTypeMismatch, ""},
      {"top", &BarCall::y, "x", errc::kTypeMismatch, background("270", "x", "250", "250")},
      {"width", &BarCall::width, "12.5e+", errc::kTypeMismatch,
       background("270", "100", "12.5e+", "250")},
      {"height", &BarCall::height, "tall", errc::kTypeMismatch,
       background("270", "100", "250", "tall")},
      {"Null height", &BarCall::height, Variant::null(), errc::kInvalidUseOfNull,
       background("270", "100", "250", "")},
  };
  for (const PlacementCase& c : placements) {
    BarCall call = threeMonths();
    call.*c.argument = c.bad;
    Drawn drawn = draw(call);
    EXPECT_EQ(drawn.error, c.error) << c.name;
    EXPECT_EQ(drawn.body, c.written) << c.name;
  }

  BarCall badValue = threeMonths();
  badValue.rows[1].value = "many";
  Drawn drawn = draw(badValue);
  EXPECT_EQ(drawn.error, errc::kTypeMismatch);
  EXPECT_EQ(drawn.body, "");

  // The bar width is first used by the bars, after the frame.
  BarCall badBarWidth = threeMonths();
  badBarWidth.barWidth = "wide";
  drawn = draw(badBarWidth);
  EXPECT_EQ(drawn.error, errc::kTypeMismatch);
  EXPECT_EQ(drawn.body, background("270", "100", "250", "250") +
                            plainLine("270", "350", "520", "350") +
                            plainLine("270", "100", "270", "350"));

  // Sizes held as text that reads as a number are used as that number.
  BarCall textSizes = threeMonths();
  textSizes.x = "200";
  textSizes.height = " 250 ";
  drawn = draw(textSizes);
  EXPECT_FALSE(drawn.error);
  EXPECT_THAT(drawn.body, HasSubstr(kThreeMonthsBars[2]));
}

}  // namespace
}  // namespace orvo
