// The pie chart (table3): the whole markup of worked legend and leader charts, the sector
// angles of the edge cases, the colours, and where failures stop the drawing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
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
using S = std::string;

// --- the templates, piece by piece as described; numbers are given as text ---

// A sector whose box reads left, top, width and height as the four texts of `at`.
S sectorAt(const std::array<S, 4>& at, const S& start, const S& sweep, const S& light,
           const S& strong) {
  return "<v:shape id='_x0000_s1025' alt='' style='position:absolute;left:" + at[0] +
         "px;top:" + at[1] + "px;width:" + at[2] + "px;height:" + at[3] +
         "px;z-index:1' coordsize='1500,1400' o:spt='100' adj='0,,0' "
         "path='m750,700ae750,700,750,700," +
         start + "," + sweep + "xe' fillcolor='" + light + "' strokecolor='#FFFFFF'>" +
         "<v:fill color2='" + strong + "' rotate='t' focus='100%' type='gradient'/>" +
         "<v:stroke joinstyle='round'/><v:formulas/><v:path o:connecttype='segments'/>" +
         "</v:shape>" + "\r";
}
S sector(const S& start, const S& sweep, const S& light, const S& strong) {
  return sectorAt({"200", "100", "250", "250"}, start, sweep, light, strong);
}
S frame(const S& left, const S& top, const S& height) {
  return "<v:rect id='_x0000_s1025' style='position:absolute;left:" + left + "px;top:" + top +
         "px;width:180px;height:" + height + "px;z-index:1'/>";
}
using testing::markup::n;
using testing::markup::swatch;
S textBox(const S& left, const S& top, const S& width, const S& height) {
  return testing::markup::labelBox(left, top, width, height);
}
S legendText(const S& text) { return testing::markup::textBody("left", text); }
S dot(const S& left, const S& top) {
  return "<v:oval id='_x0000_s1027' style='position:absolute;left:" + left + "px;top:" + top +
         "px;width:4px;height:4px; z-index:2' fillcolor='#111111' strokecolor='#111111'/>" + "\r";
}
S leaderLine(const S& x1, const S& y1, const S& x2, const S& y2) {
  return "<v:line id='_x0000_s1025' alt='' style='position:absolute;left:0;text-align:left;"
         "top:0;z-index:1' from='" +
         x1 + "px," + y1 + "px' to='" + x2 + "px," + y2 +
         "px' coordsize='21600,21600' strokecolor='#111111' strokeweight='1px'></v:line>";
}
S leaderText(const S& text) {
  return "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' "
         "width=100% height='100%'><tr><td align='left'>" +
         text + "</td></tr></table></v:textbox></v:shape>";
}
S title(const S& text) { return testing::markup::title("200", "370", "250", text); }

// The pie box is 200, 100, 250 x 250 in every case, so R = 450: the frame starts at 470,
// 120, the label boxes at 475, the swatches at 530, the value boxes at 560; row i's top is
// 100 + 30 x i.
S legendRow(int i, const S& label, const S& light, const S& strong, const S& valueAndPercent) {
  // Rows count from 1, so the first top is 130. The swatch sits 3 px lower than the text boxes, at
  // 133.
  const S top = n(100 + 30 * i);
  return textBox("475", top, "60", "30") + legendText(label) +
         swatch("530", n(103 + 30 * i), light, strong) + textBox("560", top, "100", "30") +
         legendText(valueAndPercent);
}

// The light colour is the shape's fillcolor and the strong one is color2 of its gradient fill.
struct Colours {
  S light;
  S strong;
};
// Pairs for rows 1 to 7, stored from index 0. The eighth row has no entry, which is why its
// colours are checked by pattern instead.
const Colours kFixed[] = {{"#d1ffd1", "#00ff00"}, {"#ffbbbb", "#ff0000"}, {"#ffe3bb", "#ff9900"},
                          {"#cff4f3", "#33cccc"}, {"#d9d9e5", "#666699"}, {"#ffc7ab", "#993300"},
                          {"#ecffb7", "#99cc00"}};

// Row is counted from 1 and must not exceed 7, since it indexes kFixed without a check.
S sectorOfRow(int row, const S& start, const S& sweep) {
  return sector(start, sweep, kFixed[row - 1].light, kFixed[row - 1].strong);
}

// --- the page and the call ---

struct Row {
  // The value comes first in the braces, so {1, "甲"} is value 1 with label 甲, the reverse of the
  // column order in the labels array.
  Variant value;
  Variant label;
};

// The tests fill this with designated initializers, which must follow the declaration order: rows,
// then t, the box, type and title.
struct PieCall {
  std::vector<Row> rows;
  std::optional<Variant> t = std::nullopt;  // the row count unless given
  // This box puts the centre at 200 + 125 = 325 and 100 + 125 = 225. The expected markup has these
  // numbers written in, so changing a default here breaks the comparisons.
  Variant x = 200, y = 100, width = 250, height = 250;
  Variant type = "A";
  Variant title = "份额";
};

struct Drawn {
  S body;
  // Stays empty when table3 returns normally, so it doubles as the success flag.
  std::optional<int32_t> error;
  S description;
  // Starts as a string so that an Empty result can only come from table3 having returned one, not
  // from a call that threw before the assignment.
  Variant result = Variant("not set");
};

class PieChart : public ::testing::Test {
 protected:
  // The class has to be registered before draw asks the page to create it by name.
  PieChart() { registerGraph(registry, "/nowhere"); }

  // Draws `call` on a Graph of `in` (the VML one unless given).
  Drawn draw(PieCall call, const Registry* in = nullptr) {
    Page page(in ? *in : registry, std::make_shared<PageRequest>(), std::make_shared<PageSession>(),
              std::make_shared<PageApplication>());
    Variant object = page.createObject("Orvo_Graph.Graph");
    Graph& graph = dynamic_cast<Graph&>(*object.object());
    const int32_t rows = static_cast<int32_t>(call.rows.size()) + 1;
    auto labels = std::make_shared<VariantArray>(rows, 2);
    auto values = std::make_shared<VariantArray>(rows, 3);
    for (int32_t i = 1; i < rows; ++i) {
      labels->at(i, 0) = call.rows[static_cast<size_t>(i - 1)].label;
      labels->at(i, 1) = call.rows[static_cast<size_t>(i - 1)].value;
      values->at(i, 1) = call.rows[static_cast<size_t>(i - 1)].value;
    }
    Variant t = call.t ? *call.t : Variant(static_cast<int>(call.rows.size()));
    Variant total1(labels), total(values);
    Drawn drawn;
    try {
      drawn.result = graph.table3(t, total1, total, call.x, call.y, call.width, call.height,
                                  call.type, call.title);
    } catch (const ScriptError& e) {
      drawn.error = e.number();
      drawn.description = e.description();
    }
    drawn.body = page.finish().body;
    return drawn;
  }

  Registry registry;
};

// Type is the one thing that varies, so the charts drawn from these rows share the sectors in
// kOneTwoTwoSectors.
PieCall oneTwoTwo(Variant type) {
  return PieCall{.rows = {{1, "甲"}, {1, "乙"}, {2, "丙"}}, .type = std::move(type)};
}

// Values 1, 1 and 2 of a sum of 4: quarters, then a half.
const S kOneTwoTwoSectors = sectorOfRow(1, "0", "5898240") + sectorOfRow(2, "5898240", "5898240") +
                            sectorOfRow(3, "11796480", "11796480");

TEST_F(PieChart, OneRowFillsTheEllipseAndItsLegendLineReadsAHundredPercent) {
  Drawn drawn = draw(PieCall{.rows = {{12, "<b>一</b>"}}, .title = "<i>份额</i>"});
  ASSERT_FALSE(drawn.error);
  EXPECT_TRUE(drawn.result.isEmpty());
  EXPECT_EQ(drawn.body,
            sectorOfRow(1, "0", "23592960") + frame("470", "120", "50") +
                legendRow(1, "&lt;b&gt;一&lt;/b&gt;", "#d1ffd1", "#00ff00", "(12)100.00%") +
                title("<i>份额</i>"));
}

TEST_F(PieChart, LegendChartsOfWorkedValuesAreWrittenExactly) {
  struct LegendCase {
    const char* name;
    std::vector<Row> rows;
    // Sectors and legend run parallel to rows: the checking loop reads one entry of each per row,
    // so a new case needs equally many in all three.
    std::vector<std::pair<S, S>> sectors;  // (start, sweep)
    std::vector<S> legend;                 // "(value)percent%"
  };
  const LegendCase cases[] = {
      {"1, 1, 2",
       {{1, "甲"}, {1, "乙"}, {2, "丙"}},
       {{"0", "5898240"}, {"5898240", "5898240"}, {"11796480", "11796480"}},
       {"(1)25.00%", "(1)25.00%", "(2)50.00%"}},
      // Thirds: F reaches 2/3 by two additions, start 15728640 all the same.
      {"1, 1, 1",
       {{1, "甲"}, {1, "乙"}, {1, "丙"}},
       {{"0", "7864320"}, {"7864320", "7864320"}, {"15728640", "7864320"}},
       {"(1)33.33%", "(1)33.33%", "(1)33.33%"}},
      // 2 of 3 is 66.6666666666667 %.
      {"1, 2",
       {{1, "甲"}, {2, "乙"}},
       {{"0", "7864320"}, {"7864320", "15728640"}},
       {"(1)33.33%", "(2)66.67%"}},
      // Sevenths: start and sweep are cut down separately, so the third sector starts one
      // unit after the end of the second (10111268 + 10111268 = 20222536).
      {"3, 3, 1",
       {{3, "甲"}, {3, "乙"}, {1, "丙"}},
       {{"0", "10111268"}, {"10111268", "10111268"}, {"20222537", "3370422"}},
       {"(3)42.86%", "(3)42.86%", "(1)14.29%"}},
      // A zero value: sweep 0 at the boundary of its neighbours, still a legend line.
      {"1, 0, 1",
       {{1, "甲"}, {0, "乙"}, {1, "丙"}},
       {{"0", "11796480"}, {"11796480", "0"}, {"11796480", "11796480"}},
       {"(1)50.00%", "(0)0.00%", "(1)50.00%"}},
      // A negative value: its sweep is cut down towards minus infinity (-3370422.86 gives
      // -3370423), and its share keeps the minus sign.
      {"8, -1",
       {{8, "甲"}, {-1, "乙"}},
       {{"0", "26963382"}, {"26963382", "-3370423"}},
       {"(8)114.29%", "(-1)-14.29%"}},
  };
  for (const LegendCase& c : cases) {
    Drawn drawn = draw(PieCall{.rows = c.rows});
    // Stops at the first failing case, since a body cut short by an error would not be worth
    // comparing.
    ASSERT_FALSE(drawn.error) << c.name;
    const int rows = static_cast<int>(c.rows.size());
    S expected;
    for (int i = 1; i <= rows; ++i) {
      expected += sectorOfRow(i, c.sectors[i - 1].first, c.sectors[i - 1].second);
    }
    // Three rows give 3 x 30 + 20 = 110 px. The frame comes after all the sectors and before the
    // first legend row, hence the two separate loops.
    expected += frame("470", "120", n(rows * 30 + 20));
    for (int i = 1; i <= rows; ++i) {
      expected += legendRow(i, c.rows[i - 1].label.str(), kFixed[i - 1].light, kFixed[i - 1].strong,
                            c.legend[i - 1]);
    }
    EXPECT_EQ(drawn.body, expected + title("份额")) << c.name;
  }
}

// Values 1, 1 and 2 with the centre at (325, 225): the middles of the sectors lie at 45°,
// 135° and 270°, the inner points 93.75 px and the outer points 187.5 px from the centre.
TEST_F(PieChart, LeadersOfWorkedValuesAreWrittenExactly) {
  Drawn drawn = draw(oneTwoTwo("B"));
  ASSERT_FALSE(drawn.error);
  // At 45° the outer point is 325 + 187.5 x 0.7071 = 457.58 across and 225 - 132.58 = 92.42 down.
  // The level stroke runs 20 px outwards to 477.58, where the text box begins, its top 10 px above
  // the stroke.
  const S first =
      dot("389.291260736239", "156.708739263761") +
      leaderLine("391.291260736239", "158.708739263761", "457.582521472478", "92.4174785275225") +
      leaderLine("457.582521472478", "92.4174785275225", "477.582521472478", "92.4174785275225") +
      textBox("477.582521472478", "82.4174785275225", "200", "20") + leaderText("甲 (1) 25.00%");
  // A point left of the centre turns left: the level stroke goes from 192.42 to 172.42 and the box
  // starts 100 px before its end, at 72.42. The last digits differ from those of the mirrored
  // first leader; they are compared as text, so they must not be evened out.
  const S second =
      dot("256.708739263761", "156.708739263761") +
      leaderLine("258.708739263761", "158.708739263761", "192.417478527523", "92.417478527522") +
      leaderLine("192.417478527523", "92.417478527522", "172.417478527523", "92.417478527522") +
      textBox("72.4174785275226", "82.417478527522", "200", "20") + leaderText("乙 (1) 25.00%");
  // Straight down, but the 15-digit π leaves the outer point just left of the centre.
  const S third = dot("323", "316.75") + leaderLine("325", "318.75", "324.999999999999", "412.5") +
                  leaderLine("324.999999999999", "412.5", "304.999999999999", "412.5") +
                  textBox("204.999999999999", "402.5", "200", "20") + leaderText("丙 (2) 50.00%");
  // Every sector precedes the first leader, and this style has no legend frame.
  EXPECT_EQ(drawn.body, kOneTwoTwoSectors + first + second + third + title("份额"));
}

TEST_F(PieChart, ALeaderOfAZeroValuePointsAtTheBoundaryOfItsNeighbours) {
  Drawn drawn = draw(PieCall{.rows = {{1, "甲"}, {0, "乙"}, {1, "丙"}}, .type = "B"});
  ASSERT_FALSE(drawn.error);
  // The first half's middle is straight up: its outer point reads 325 but lies just right of
  // the centre, so it turns right. The zero row points at 180°, to the left.
  EXPECT_THAT(drawn.body, HasSubstr(leaderLine("325", "37.5", "345", "37.5") +
                                    textBox("345", "27.5", "200", "20")));
  // The inner point is 325 - 93.75 = 231.25 and the outer one 325 - 187.5 = 137.5. The share of 0
  // still gets a dot, both strokes and a text.
  EXPECT_THAT(
      drawn.body,
      HasSubstr(dot("229.25", "223") + leaderLine("231.25", "225", "137.5", "224.999999999999") +
                leaderLine("137.5", "224.999999999999", "117.5", "224.999999999999") +
                textBox("17.5", "214.999999999999", "200", "20") + leaderText("乙 (0) 0.00%")));
}

TEST_F(PieChart, FourLegendRowsStand30PxApartInAFrameOf140Px) {
  Drawn drawn = draw(PieCall{.rows = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}});
  ASSERT_FALSE(drawn.error);
  // Four rows of 30 px plus 20 px make 140.
  EXPECT_THAT(drawn.body, HasSubstr(frame("470", "120", "140")));
  // Tops 130, 160, 190 and 220: 30, 60, 90 and 120 px below table_y.
  EXPECT_THAT(drawn.body, HasSubstr(legendRow(1, "a", "#d1ffd1", "#00ff00", "(1)10.00%")));
  EXPECT_THAT(drawn.body, HasSubstr(legendRow(2, "b", "#ffbbbb", "#ff0000", "(2)20.00%")));
  EXPECT_THAT(drawn.body, HasSubstr(legendRow(3, "c", "#ffe3bb", "#ff9900", "(3)30.00%")));
  // Joining the last row to the title also checks that nothing is written between them.
  EXPECT_THAT(drawn.body,
              HasSubstr(legendRow(4, "d", "#cff4f3", "#33cccc", "(4)40.00%") + title("份额")));
}

// The (light, strong) pairs of the elements whose opening matches `pattern` up to the fill.
std::vector<Colours> coloursOf(const S& body, const S& pattern) {
  // Group 1 is the light colour and group 2 the strong one, so `pattern` must not contain
  // capturing groups of its own, which would shift the numbers.
  std::regex colours(pattern + "fillcolor='([^']*)'[^>]*><v:fill color2='([^']*)'");
  std::vector<Colours> found;
  for (std::sregex_iterator it(body.begin(), body.end(), colours), end; it != end; ++it) {
    found.push_back({(*it)[1], (*it)[2]});
  }
  return found;
}

TEST_F(PieChart, SectorsFadeFromTheLightToTheStrongColourAndRowEightIsRandom) {
  PieCall call;
  // Eight equal values take the chart one row past the fixed colours.
  for (int i = 1; i <= 8; ++i) call.rows.push_back({1, n(i)});
  Drawn drawn = draw(call);
  ASSERT_FALSE(drawn.error);
  // A coordsize directly after the style is part of what marks a sector here; the swatches are
  // found by their own id, which the legend frame does not share.
  const std::vector<Colours> sectors = coloursOf(drawn.body,
                                                 "<v:shape id='_x0000_s1025' alt='' "
                                                 "style='[^']*' coordsize[^>]*");
  const std::vector<Colours> swatches = coloursOf(drawn.body, "<v:rect id='_x0000_s1040'[^>]*");
  // These sizes have to be asserted, not just expected, because the loop and sectors[7] index up
  // to the eighth element.
  ASSERT_EQ(sectors.size(), 8u);
  ASSERT_EQ(swatches.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    if (i < 7) {
      EXPECT_EQ(sectors[i].light, kFixed[i].light) << "row " << i + 1;
      EXPECT_EQ(sectors[i].strong, kFixed[i].strong) << "row " << i + 1;
    }
    // Checked for row 8 too: its random colour must be drawn once and used for both sector and
    // swatch, or the two would differ.
    EXPECT_EQ(swatches[i].light, sectors[i].light) << "row " << i + 1;
    EXPECT_EQ(swatches[i].strong, sectors[i].strong) << "row " << i + 1;
  }
  const Colours& eighth = sectors[7];
  EXPECT_TRUE(std::regex_match(eighth.light, std::regex("#[4-9A-F]{6}"))) << eighth.light;
  // Takes the second to fifth digits of the light colour, not the last four: #A4B5C6 would give
  // #664B5C.
  EXPECT_EQ(eighth.strong, "#66" + eighth.light.substr(2, 4));
}

TEST_F(PieChart, OtherStylesDrawOnlyTheSectorsAndTheTitle) {
  // The style letter is case-sensitive: small a and b select neither the legend nor the leaders,
  // just like an unknown letter or empty text.
  for (const char* type : {"C", "a", "b", ""}) {
    Drawn drawn = draw(oneTwoTwo(type));
    EXPECT_FALSE(drawn.error) << type;
    EXPECT_EQ(drawn.body, kOneTwoTwoSectors + title("份额")) << type;
  }
}

TEST_F(PieChart, ANullLabelIsWrittenAsEmptyText) {
  Drawn drawn = draw(PieCall{.rows = {{1, Variant::null()}}});
  EXPECT_THAT(drawn.body, HasSubstr(textBox("475", "130", "60", "30") + legendText("")));
  drawn = draw(PieCall{.rows = {{1, Variant::null()}}, .type = "B"});
  // The leader text is label, space, value, space, share, so an empty label leaves the leading
  // space in place.
  EXPECT_THAT(drawn.body, HasSubstr(leaderText(" (1) 100.00%")));
}

TEST_F(PieChart, FailuresStopTheDrawingWhereTheyArise) {
  struct FailureCase {
    const char* name;
    PieCall call;
    int32_t error;
    // The markup expected to be on the page when the error arises.
    S written;
  };
  // Three rows of data with a count of 2: the first two sectors are written and the third fails.
  // Their sweeps are still quarters, so the sum of 4 includes the third value despite the smaller
  // count.
  PieCall beyondRowCount = oneTwoTwo("A");
  beyondRowCount.t = Variant(2);
  PieCall noRows = oneTwoTwo("A");
  noRows.t = Variant(0);
  // A zero sum and a non-numeric value leave the page empty, even though the text "many" is in the
  // second row: the values are added up before the first sector is written.
  const FailureCase cases[] = {
      {"all values 0", PieCall{.rows = {{0, "a"}, {0, "b"}}}, errc::kDivisionByZero, ""},
      {"values that cancel", PieCall{.rows = {{5, "a"}, {-5, "b"}}, .type = "B"},
       errc::kDivisionByZero, ""},
      {"a row count of 0", noRows, errc::kSubscriptOutOfRange, ""},
      {"a sector beyond the row count", beyondRowCount, errc::kSubscriptOutOfRange,
       sectorOfRow(1, "0", "5898240") + sectorOfRow(2, "5898240", "5898240")},
      {"a value that is not a number", PieCall{.rows = {{1, "a"}, {"many", "b"}}},
       errc::kTypeMismatch, ""},
  };
  for (const FailureCase& c : cases) {
    Drawn drawn = draw(c.call);
    // An empty optional compares unequal to any number, so a case that draws without failing is
    // reported here.
    EXPECT_EQ(drawn.error, c.error) << c.name;
    EXPECT_EQ(drawn.body, c.written) << c.name;
  }
  // Relies on the first case being the division by zero; keep it in front when adding others.
  EXPECT_EQ(draw(cases[0].call).description, "除数为零");
}

// The sectors write the position and size as they stand; the legend computes with the left
// edge, the width and the top, the leaders with all four, the title with the top and the
// height. So a position or size that is no number fails at the first piece that computes
// with it, after the pieces written before it.
TEST_F(PieChart, APositionOrSizeThatIsNoNumberFailsAtItsFirstArithmetic) {
  struct PlacementCase {
    const char* name;
    Variant PieCall::*argument;
    Variant bad;
    const char* type;
    int32_t error;
    std::array<S, 4> placement;  // as the sectors write it
    bool legend;                 // the whole legend is written before the failure
  };
  const PlacementCase cases[] = {
      {"height, legend",
       &PieCall::height,
       "abc",
       "A",
       errc::kTypeMismatch,
       {"200", "100", "250", "abc"},
       true},
      {"height, leaders",
       &PieCall::height,
       "abc",
       "B",
       errc::kTypeMismatch,
       {"200", "100", "250", "abc"},
       false},
      {"Null height, legend",
       &PieCall::height,
       Variant::null(),
       "A",
       errc::kInvalidUseOfNull,
       {"200", "100", "250", ""},
       true},
      {"width, legend",
       &PieCall::width,
       "wide",
       "A",
       errc::kTypeMismatch,
       {"200", "100", "wide", "250"},
       false},
      {"width, leaders",
       &PieCall::width,
       "wide",
       "B",
       errc::kTypeMismatch,
       {"200", "100", "wide", "250"},
       false},
      {"left, legend",
       &PieCall::x,
       "12.5e+",
       "A",
       errc::kTypeMismatch,
       {"12.5e+", "100", "250", "250"},
       false},
      {"top, leaders",
       &PieCall::y,
       "top",
       "B",
       errc::kTypeMismatch,
       {"200", "top", "250", "250"},
       false},
      {"top, other style",
       &PieCall::y,
       "top",
       "C",
       errc::kTypeMismatch,
       {"200", "top", "250", "250"},
       false},
  };
  for (const PlacementCase& c : cases) {
    PieCall call = oneTwoTwo(c.type);
    call.*c.argument = c.bad;
    Drawn drawn = draw(call);
    EXPECT_EQ(drawn.error, c.error) << c.name;
    S written = sectorAt(c.placement, "0", "5898240", "#d1ffd1", "#00ff00") +
                sectorAt(c.placement, "5898240", "5898240", "#ffbbbb", "#ff0000") +
                sectorAt(c.placement, "11796480", "11796480", "#ffe3bb", "#ff9900");
    if (c.legend) {
      written += frame("470", "120", "110") +
                 legendRow(1, "甲", "#d1ffd1", "#00ff00", "(1)25.00%") +
                 legendRow(2, "乙", "#ffbbbb", "#ff0000", "(1)25.00%") +
                 legendRow(3, "丙", "#ffe3bb", "#ff9900", "(2)50.00%");
    }
    EXPECT_EQ(drawn.body, written) << c.name;
  }

  // A text that reads as a number is written as it stands and computed with as that number.
  PieCall asText = oneTwoTwo("A");
  asText.height = "250";
  Drawn drawn = draw(asText);
  ASSERT_FALSE(drawn.error);
  EXPECT_EQ(drawn.body, draw(oneTwoTwo("A")).body);

  // SVG draws by numbers: no sectors in a box of no number, the legend, and a closed <svg>.
  Registry svg;
  registerGraph(svg, "/nowhere", Markup::kSvg);
  PieCall bad = oneTwoTwo("A");
  bad.height = "abc";
  drawn = draw(bad, &svg);
  EXPECT_EQ(drawn.error, errc::kTypeMismatch);
  EXPECT_THAT(drawn.body, HasSubstr("<rect class=\"legend\""));
  EXPECT_THAT(drawn.body, ::testing::Not(HasSubstr("class=\"sector\"")));
  EXPECT_TRUE(drawn.body.ends_with("</svg>")) << drawn.body;
}

}  // namespace
}  // namespace orvo
