// The VML vocabulary: the elements of the line and pie charts (the bar chart's are checked
// through table1) against their templates, and one write per element.
#include "render/vml_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/page_objects.h"

namespace orvo {
namespace {

// A response that only records its writes: the elements reach it through the default
// appending, one write each.
class RecordingResponse : public Response {
 public:
  // Each entry is a std::string built from the view, so the record stays intact whatever the
  // writer later does with the memory the view pointed at.
  void write(std::string_view text) override { writes.emplace_back(text); }
  void end() override {}
  // Ending has no effect here, so a writer on this response never meets an ended page; that state
  // is tested with a PageResponse further down.
  bool ended() const override { return false; }
  void appendToLog(std::string_view) override {}
  // One entry for each call of write, in order. Tests compare the number of entries as well as
  // their text, so markup split over two writes fails even when the joined bytes are right.
  std::vector<std::string> writes;
};

// One row of the table that two tests share: one counts and compares the writes on a recording
// response, the other compares the text of a PageResponse. A new row is therefore checked on both
// paths.
struct ElementCase {
  const char* name;
  // Handed to the writer's constructor, not to the element, so each row is drawn by a writer of
  // its own.
  Wrapping wrapping;
  std::function<void(VmlWriter&)> draw;
  std::string expected;  // the one write, or "" for an element that writes nothing
};

// Stops inside the align attribute, so a row continues with the alignment, the closing quote and
// the body: "right'>12" gives a right-aligned 12. The leader text and the title can't use it,
// because their table markup differs.
const std::string kTextOpen =
    "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' width='100%' "
    "height='100%'><tr><td align='";
// Ends with the closing tag of the v:shape that a label box opens, which is why the box rows
// expect no closing tag and the text rows expect one without an opening.
const std::string kTextClose = "</td></tr></table></v:textbox></v:shape>";

// NOLINTNEXTLINE(readability-function-size): one table of cases, one entry per element
std::vector<ElementCase> elementCases() {
  const Wrapping bare = Wrapping::kBare;
  return {
      {"bare background", bare,
       [](VmlWriter& w) {
         // The left edge is a number while the other three are texts that appear in the markup as
         // given.
         w.background({70, "0", "300", "203"});
       },
       "<v:rect id='_x0000_s1027' alt='' style='position:absolute;left:70px;top:0px;"
       "width:300px;height:203px;z-index:-1' fillcolor='#9cf' stroked='f'><v:fill rotate='t' "
       "angle='-45' focus='100%' type='gradient'/></v:rect>"},
      {"bare grid line", bare, [](VmlWriter& w) { w.gridLine(70, 162.4, 370, 162.4); },
       "<v:line id='_x0000_s1027' alt='' style='position:absolute;left:0;text-align:left;top:0;"
       "flip:y;z-index:-1' from='70px,162.4px' to='370px,162.4px' strokecolor='#69f'/>"},
      {"bare tick", bare, [](VmlWriter& w) { w.plainLine(55, 40.6, 70, 40.6); },
       "<v:line id='_x0000_s1027' alt='' style='position:absolute;left:0;text-align:left;top:0;"
       "flip:y;z-index:-1' from='55px,40.6px' to='70px,40.6px'/>"},
      {"value label box", bare,
       [](VmlWriter& w) {
         // Whole numbers come out without a decimal point (70px) and fractions keep theirs
         // (40.6px). The height constant must come out as 18px, so changing it breaks this row.
         w.labelBox({0, 40.6, 70, kLabelHeight});
       },
       "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='position:absolute;left:0px;"
       "top:40.6px;width:70px;height:18px;z-index:1'>"},
      {"value label text", bare, [](VmlWriter& w) { w.labelText(Align::kRight, 12.0); },
       kTextOpen + "right'>12" + kTextClose},
      {"category label text", bare, [](VmlWriter& w) { w.labelText(Align::kLeft, "一月"); },
       kTextOpen + "left'>一月" + kTextClose},
      {"legend caption box", bare,
       [](VmlWriter& w) {
         w.labelBox({325, 40, 60, kLegendRowHeight});
       },
       "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='position:absolute;"
       "left:325px;top:40px;width:60px;height:30px;z-index:1'>"},
      {"segment opening", bare,
       [](VmlWriter& w) { w.segmentOpen(70, 120.5, 170, 80, "#FF0000", "1.5"); },
       "<v:line id=\"_x0000_s1025\" alt=\"\" style='position:absolute;left:0;text-align:left;"
       "top:0;z-index:1' from=\"70px,120.5px\" to=\"170px,80px\" coordsize=\"21600,21600\" "
       "strokecolor=\"#FF0000\" strokeweight=\"1.5\">"},
      {"segment close", bare, [](VmlWriter& w) { w.segmentClose(); }, "</v:line>\r"},
      {"square marker", bare, [](VmlWriter& w) { w.marker(2, 70, 120.5, "#FF0000"); },
       "<v:rect id=\"_x0000_s1027\" style='position:absolute;left:68px;top:118.5px;width:4px;"
       "height:4px; z-index:2' fillcolor=\"#FF0000\" strokecolor=\"#FF0000\"/>\r"},
      {"circle marker", bare, [](VmlWriter& w) { w.marker(3, 170, 80, "#0000FF"); },
       "<v:oval id=\"_x0000_s1026\" style='position:absolute;left:168px;top:78px;width:4px;"
       "height:4px;z-index:1' fillcolor=\"#0000FF\" strokecolor=\"#0000FF\"/>\r"},
      {"no marker", bare, [](VmlWriter& w) { w.marker(1, 1, 1, "#000"); }, ""},
      {"not a marker code", bare, [](VmlWriter& w) { w.marker(7, 1, 1, "#000"); }, ""},
      {"line legend frame", bare,
       [](VmlWriter& w) {
         w.legendFrame({320, 0, 100, 80});
       },
       "<v:rect id='_x0000_s1025' style='position:absolute;left:320px;top:0px;width:100px;"
       "height:80px;z-index:1'/>"},
      {"swatch", bare, [](VmlWriter& w) { w.swatch(380, 14, "#FF0000", "#FF0000"); },
       "<v:rect id='_x0000_s1040' alt='' style='position:absolute;left:380px;top:14px;"
       "width:30px;height:20px;z-index:1' fillcolor='#FF0000'><v:fill color2='#FF0000' "
       "rotate='t' focus='100%' type='gradient'/></v:rect>"},
      {"pie sector", bare,
       [](VmlWriter& w) {
         // The box goes into the style alone; the path keeps its fixed centre 750,700 within the
         // 1500 by 1400 coordinate space. Both angles are equal here, so swapping them would pass
         // this row; the sectors with 0 and 100 in a later test pin their order.
         w.sector({200, 100, 250, 250}, 5898240, 5898240, "#ffbbbb", "#ff0000");
       },
       "<v:shape id='_x0000_s1025' alt='' style='position:absolute;left:200px;top:100px;"
       "width:250px;height:250px;z-index:1' coordsize='1500,1400' o:spt='100' adj='0,,0' "
       "path='m750,700ae750,700,750,700,5898240,5898240xe' fillcolor='#ffbbbb' "
       "strokecolor='#FFFFFF'><v:fill color2='#ff0000' rotate='t' focus='100%' "
       "type='gradient'/><v:stroke joinstyle='round'/><v:formulas/><v:path "
       "o:connecttype='segments'/></v:shape>\r"},
      {"pie legend value", bare, [](VmlWriter& w) { w.legendValueText(12, "33.33"); },
       kTextOpen + "left'>(12)33.33%" + kTextClose},
      {"pie dot", bare, [](VmlWriter& w) { w.dot(10.5, 20); },
       "<v:oval id='_x0000_s1027' style='position:absolute;left:8.5px;top:18px;width:4px;"
       "height:4px; z-index:2' fillcolor='#111111' strokecolor='#111111'/>\r"},
      {"pie leader line", bare, [](VmlWriter& w) { w.leaderLine(10.5, 20, 30, 40.25); },
       "<v:line id='_x0000_s1025' alt='' style='position:absolute;left:0;text-align:left;top:0;"
       "z-index:1' from='10.5px,20px' to='30px,40.25px' coordsize='21600,21600' "
       "strokecolor='#111111' strokeweight='1px'></v:line>"},
      {"pie leader text box", bare,
       [](VmlWriter& w) {
         w.labelBox({72.5, 392.5, 200, kLeaderTextHeight});
       },
       "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='position:absolute;"
       "left:72.5px;top:392.5px;width:200px;height:20px;z-index:1'>"},
      {"pie leader text", bare, [](VmlWriter& w) { w.leaderText("乙", 1, "25.00"); },
       "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' width=100% "
       "height='100%'><tr><td align='left'>乙 (1) 25.00%" +
           kTextClose},
      {"pie title", bare, [](VmlWriter& w) { w.title(200, 370, 250, "份额"); },
       "<v:textbox inset='0px,0px,0px,0px' style='position:absolute;left:200px;top:370px;"
       "width:250px;height:20px;z-index:-1' ><table  border='0' cellpadding='1' cellspacing='2' "
       "width='100%' height='100%'><tr><td align='center'>份额" +
           kTextClose},
      {"label closing a conditional block", Wrapping::kConditional,
       [](VmlWriter& w) {
         // Box, text and the end of the conditional must arrive as a single write. Even with
         // conditional wrapping the label doesn't write the opening itself: the expected text
         // starts at v:shape, so the group has to be opened beforehand with openLabelGroup.
         w.label({0, 0, 70, kLabelHeight}, Align::kRight, 35.0, LabelEnd::kCloseGroup);
       },
       "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='position:absolute;left:0px;"
       "top:0px;width:70px;height:18px;z-index:1'>" +
           kTextOpen + "right'>35" + kTextClose + "<![endif]-->"},
  };
}

TEST(VmlWriter, EachElementFollowsItsTemplateInOneWrite) {
  for (const ElementCase& element : elementCases()) {
    // A new response and writer for each row, so no text or remembered number can carry over from
    // the row before.
    RecordingResponse response;
    VmlWriter writer(response, element.wrapping);
    element.draw(writer);
    // An element that draws nothing must make no call at all; an empty write would be recorded as
    // one entry and fail.
    if (element.expected.empty()) {
      EXPECT_TRUE(response.writes.empty()) << element.name;
    } else {
      // ASSERT rather than EXPECT, because the next line indexes the first write, which doesn't
      // exist if the element wrote nothing. It leaves the whole test, so later rows aren't reached
      // after such a failure.
      ASSERT_EQ(response.writes.size(), 1u) << element.name;
      EXPECT_EQ(response.writes[0], element.expected) << element.name;
    }
  }
}

TEST(VmlWriter, DashElementsByLineType) {
  struct Case {
    // A double, so that a fraction can be tried: 2.5 must write nothing, which shows that it is
    // neither cut to 2 nor rounded to 3.
    double lineType;
    const char* dash;  // nullptr: nothing written
  };
  // The whole numbers 2 to 7 have a dash style. 1 writes nothing, and so do the values outside the
  // range: 0, 9 and -3.
  const Case cases[] = {{1, nullptr},    {2, "1 1"},         {3, "dash"},           {4, "dashDot"},
                        {5, "longDash"}, {6, "longDashDot"}, {7, "longDashDotDot"}, {9, nullptr},
                        {0, nullptr},    {2.5, nullptr},     {-3, nullptr}};
  for (const Case& c : cases) {
    RecordingResponse response;
    VmlWriter writer(response, Wrapping::kBare);
    writer.dash(c.lineType);
    if (c.dash == nullptr) {
      EXPECT_TRUE(response.writes.empty()) << c.lineType;
    } else {
      ASSERT_EQ(response.writes.size(), 1u) << c.lineType;
      // The explicit std::string makes the + signs join text; two plain character pointers can't
      // be added.
      EXPECT_EQ(response.writes[0], std::string("<v:stroke dashstyle='") + c.dash + "'/>");
    }
  }
}

TEST(VmlWriter, ElementsFollowEachOtherWithoutLeftovers) {
  RecordingResponse response;
  // With conditional wrapping a plain line carries its own opening and closing, while
  // openLabelGroup writes just the opening. The label text at the end has neither, since it
  // belongs to the group's content.
  VmlWriter writer(response, Wrapping::kConditional);
  writer.openLabelGroup();
  writer.plainLine(1, 2, 3, 4);
  writer.labelBox({1, 2, 3, kLabelHeight});
  writer.labelText(Align::kCenter, "x");
  ASSERT_EQ(response.writes.size(), 4u);
  EXPECT_EQ(response.writes[0], "<!--[if gte vml 1]>");
  EXPECT_EQ(response.writes[1],
            "<!--[if gte vml 1]><v:line id='_x0000_s1027' alt='' style='position:absolute;left:0;"
            "text-align:left;top:0;flip:y;z-index:-1' from='1px,2px' to='3px,4px'/><![endif]-->");
  EXPECT_EQ(response.writes[3], kTextOpen + "center'>x" + kTextClose);
}

// Sectors of different boxes and leader lines whose ends repeat earlier numbers, or come close
// to them, in one writer: every element has the texts of its own numbers.
TEST(VmlWriter, RepeatedNumbersAndBoxesAreWrittenAsTheirOwn) {
  // Builds the expected sector around its placement. The angles 0 and 100 and the two colours are
  // fixed in the text, so they must match the arguments of the sector calls below.
  auto sector = [](const std::string& placement) {
    return "<v:shape id='_x0000_s1025' alt='' style='position:absolute;" + placement +
           "z-index:1' coordsize='1500,1400' o:spt='100' adj='0,,0' "
           "path='m750,700ae750,700,750,700,0,100xe' fillcolor='#fff' "
           "strokecolor='#FFFFFF'><v:fill color2='#000' rotate='t' focus='100%' "
           "type='gradient'/><v:stroke joinstyle='round'/><v:formulas/><v:path "
           "o:connecttype='segments'/></v:shape>\r";
  };
  auto leader = [](const std::string& from, const std::string& to) {
    return "<v:line id='_x0000_s1025' alt='' style='position:absolute;left:0;text-align:left;"
           "top:0;z-index:1' from='" +
           from + "' to='" + to +
           "' coordsize='21600,21600' strokecolor='#111111' strokeweight='1px'></v:line>";
  };
  RecordingResponse response;
  VmlWriter writer(response, Wrapping::kBare);
  // The boxes differ by half a pixel in height and nothing else, so reusing the text of one for
  // the other shows up as 300px against 300.5px.
  const Box first{10, 20, 600, 300}, second{10, 20, 600, 300.5};
  // The order covers a repeat, a change and a return: the second sector may share the first one's
  // placement, the third must not, and the fourth must go back to it.
  for (const Box& box : {first, first, second, first}) writer.sector(box, 0, 100, "#fff", "#000");
  writer.leaderLine(10.5, 20, 30.25, 1.0 / 3);
  // Starts exactly where the previous line ended and uses the same y twice, so equal numbers recur
  // both across calls and within one.
  writer.leaderLine(30.25, 1.0 / 3, 50, 1.0 / 3);
  // Near misses of earlier numbers: 1/3 + 1e-12 must print as 0.333333333334333 and 30.25 + 1e-9
  // as 30.250000001. Comparing with a tolerance would repeat the earlier text and fail.
  writer.leaderLine(50, 1.0 / 3 + 1e-12, 30.25 + 1e-9, 0.0);
  // Negative zero compares equal to the 0.0 just written but has a different bit pattern; either
  // way the text has to be 0px, without a minus sign.
  writer.leaderLine(-0.0, 20, 10.5, 50);
  const std::string firstPlacement = "left:10px;top:20px;width:600px;height:300px;";
  // One third to fifteen significant digits.
  const std::string third = "0.333333333333333";
  const std::vector<std::string> expected = {
      sector(firstPlacement),
      sector(firstPlacement),
      sector("left:10px;top:20px;width:600px;height:300.5px;"),
      sector(firstPlacement),
      leader("10.5px,20px", "30.25px," + third + "px"),
      leader("30.25px," + third + "px", "50px," + third + "px"),
      leader("50px,0.333333333334333px", "30.250000001px,0px"),
      leader("0px,20px", "10.5px,50px"),
  };
  // Comparing the whole vectors checks the number of writes, their order and their bytes at once.
  EXPECT_EQ(response.writes, expected);
}

// A page's own PageResponse takes the elements straight into its text: the same bytes as one
// write per element.
TEST(VmlWriter, ElementsAppendedToThePageAreTheWrittenOnes) {
  for (const ElementCase& element : elementCases()) {
    PageResponse page;
    // Text already on the page must survive in front of the element. For the rows that write
    // nothing, the body has to remain just this tag.
    page.write("<p>");
    VmlWriter writer(page, element.wrapping);
    element.draw(writer);
    EXPECT_EQ(page.body(), "<p>" + element.expected) << element.name;
  }
}

// The page's limit applies to an element appended straight as to a write: the element that
// crosses it is taken back whole and raises 7, the page's error text still fits after it, and
// an ended page takes nothing.
TEST(VmlWriter, ThePageLimitRefusesAWholeElement) {
  const std::string tick =
      "<v:line id='_x0000_s1027' alt='' style='position:absolute;left:0;text-align:left;top:0;"
      "flip:y;z-index:-1' from='55px,40.6px' to='70px,40.6px'/>";
  PageResponse page;
  // Room for one tick and ten more bytes. The second tick overruns it after a few characters, so a
  // partly kept element would be visible in the body, while the five bytes of "error" still fit.
  page.limit(tick.size() + 10);
  VmlWriter writer(page, Wrapping::kBare);
  writer.plainLine(55, 40.6, 70, 40.6);
  try {
    writer.plainLine(55, 40.6, 70, 40.6);
    // Reached when the second line raises nothing; without it the test would pass over a missing
    // error in silence.
    ADD_FAILURE() << "the element beyond the limit was taken";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), errc::kOutOfMemory);
  }
  // Exactly one tick: the first stays untouched and no beginning of the second is left behind.
  EXPECT_EQ(page.body(), tick);
  page.write("error");
  EXPECT_EQ(page.body(), tick + "error");

  // Drawing on an ended page is silently ignored rather than an error: an exception from either
  // call below would fail the test.
  PageResponse ended;
  ended.end();
  VmlWriter late(ended, Wrapping::kBare);
  late.plainLine(1, 2, 3, 4);
  late.label({1, 2, 3, kLabelHeight}, Align::kLeft, "x");
  EXPECT_EQ(ended.body(), "");
}

// After expect(), as many elements of a kind as it counted, each as long as its numbers and
// texts make it (17-character numbers, 64-byte labels), fit the room made: the page never
// moves. Kind by kind, so that no estimate lives on another's slack.
TEST(VmlWriter, ExpectMakesRoomForTheLongestElements) {
  constexpr size_t kEach = 300;
  // Fifteen significant digits plus the sign and the decimal point make the 17 characters.
  const double x = -1234567.89012345;  // "-1234567.89012345", 17 characters
  const std::string text(64, 'a');
  // Negative sizes make no sensible drawing, but here the length of the markup is what counts.
  const Box box{x, x, x, x};
  struct Kind {
    const char* name;
    // Points at the counter in ChartShapes that this kind uses up, so one loop can set a different
    // counter for each row.
    size_t ChartShapes::*count;
    std::function<void(VmlWriter&)> draw;
  };
  // The lambdas refer to x, text and box by reference, so these must be declared before the table
  // and outlive the loop that draws.
  const Kind kinds[] = {
      {"line", &ChartShapes::lines, [&](VmlWriter& w) { w.gridLine(x, x, x, x); }},
      {"label", &ChartShapes::labels,
       [&](VmlWriter& w) { w.label(box, Align::kCenter, text, LabelEnd::kCloseGroup); }},
      {"label box and text", &ChartShapes::labels,
       [&](VmlWriter& w) {
         // Box and text are two elements but use up one counted label, so the estimate for a label
         // has to cover both together.
         w.labelBox(box);
         w.leaderText(text, x, "-1,234,567.89");
       }},
      {"bar", &ChartShapes::bars,
       [&](VmlWriter& w) { w.bar(box, "#123456", "#654321", x, x, BarGradient::kHorizontal); }},
      {"segment", &ChartShapes::segments,
       [&](VmlWriter& w) {
         // Opening, dash and close count as one segment. Line type 7 has the longest dash name of
         // the styles, longDashDotDot.
         w.segmentOpen(x, x, x, x, "#123456", "1.5");
         w.dash(7);
         w.segmentClose();
       }},
      {"marker", &ChartShapes::points, [&](VmlWriter& w) { w.marker(2, x, x, "#123456"); }},
      {"swatch", &ChartShapes::rects, [&](VmlWriter& w) { w.swatch(x, x, "#123456", "#654321"); }},
      {"sector", &ChartShapes::sectors,
       [&](VmlWriter& w) { w.sector(box, x, x, "#123456", "#654321"); }},
  };
  for (const Kind& kind : kinds) {
    ChartShapes shapes;
    // Reads as shapes.*(kind.count). The other counters keep their defaults, so a row can't borrow
    // room meant for another kind.
    shapes.*kind.count = kEach;
    PageResponse page;
    // Conditional wrapping adds its comment marks around elements such as lines, so the room made
    // must include those bytes too.
    VmlWriter writer(page, Wrapping::kConditional);
    writer.expect(shapes);
    // Taken after expect and before the first element. If the text outgrows its room, the string
    // moves to a larger buffer and this address changes. The pointer is compared and never read
    // through.
    const char* const room = page.body().data();
    // The background here and the title after the loop are in no counter, so expect has to allow
    // for them by itself.
    writer.background({x, "-1234567.89012345", "-1234567.89012345", "-1234567.89012345"});
    for (size_t i = 0; i < kEach; ++i) kind.draw(writer);
    writer.title(x, x, x, text);
    // Both sides are character pointers, which EXPECT_EQ compares as addresses, not as text. The
    // size in the message tells how many bytes the kind really needed.
    EXPECT_EQ(page.body().data(), room) << kind.name << ": " << page.body().size() << " bytes";
  }
}

}  // namespace
}  // namespace orvo
