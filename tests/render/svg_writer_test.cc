// The SVG vocabulary: for every chart kind and style, the SVG is the same drawing as the VML
// (every shape at the same page coordinates); texts are escaped so that the SVG stays
// well-formed; a failing chart still ends in a closed <svg>; the chart's bytes are the same
// whether its writer appends them straight to the page text or collects them first.
#include "render/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "platform/page.h"
#include "platform/page_objects.h"
#include "render/chart_output.h"
#include "render/chart_tables.h"
#include "tests/render/chart_shapes.h"

namespace orvo {
namespace {

namespace shapes = testing::shapes;
using S = std::string;

// A renderer call: its name and arguments, the tables built by `tables`.
struct ChartCase {
  const char* name;
  const char* method;
  std::vector<Variant> (*arguments)();
};

std::shared_ptr<VariantArray> valueTable(const std::vector<std::pair<int, Variant>>& rows) {
  auto t = std::make_shared<VariantArray>(static_cast<int32_t>(rows.size()) + 1, 3);
  for (size_t i = 0; i < rows.size(); ++i) {
    t->at(static_cast<int32_t>(i) + 1, 1) = Variant(rows[i].first);
    t->at(static_cast<int32_t>(i) + 1, 2) = rows[i].second;
  }
  return t;
}

std::shared_ptr<VariantArray> labelTable(const std::vector<std::pair<int, Variant>>& rows) {
  auto t = std::make_shared<VariantArray>(static_cast<int32_t>(rows.size()) + 1, 2);
  for (size_t i = 0; i < rows.size(); ++i) {
    t->at(static_cast<int32_t>(i) + 1, 0) = rows[i].second;
    t->at(static_cast<int32_t>(i) + 1, 1) = Variant(rows[i].first);
  }
  return t;
}

const std::vector<std::pair<int, Variant>> kMonths = {{12, "一月"}, {30, "二月"}, {7, "三月"}};
const std::vector<std::pair<int, Variant>> kShares = {{1, "甲"}, {1, "乙"}, {2, "丙"}};

std::vector<Variant> bars(const char* style, short barWidth,
                          const std::vector<std::pair<int, Variant>>& rows = kMonths,
                          Variant title = "销售额") {
  return {Variant(static_cast<int>(rows.size())),
          Variant(valueTable(rows)),
          200,
          100,
          short{20},
          barWidth,
          250,
          250,
          style,
          std::move(title)};
}

std::vector<Variant> pie(const char* style,
                         const std::vector<std::pair<int, Variant>>& rows = kShares,
                         Variant title = "份额") {
  return {Variant(static_cast<int>(rows.size())),
          Variant(labelTable(rows)),
          Variant(valueTable(rows)),
          200,
          100,
          250,
          250,
          style,
          std::move(title)};
}

// Two series over four days: a dashed one with squares, a dotted one with circles and a
// Null that breaks it; the third day's value is negative.
std::vector<Variant> lines(Variant label = "周二", const Variant& caption = "访客",
                           Variant title = "访问量") {
  auto t = std::make_shared<VariantArray>(5, 3);
  const Variant days[] = {"周一", std::move(label), "周三", "周四"};
  const Variant first[] = {120, 80.5, -10, 95};
  const Variant second[] = {40, Variant::null(), 60, 70};
  for (int r = 1; r <= 4; ++r) {
    t->at(r, 0) = days[r - 1];
    t->at(r, 1) = first[r - 1];
    t->at(r, 2) = second[r - 1];
  }
  t->at(0, 1) = Variant("#FF0000,1.5,3,2,浏览量");
  t->at(0, 2) = Variant("#0000FF,2px,2,3," + CStr(caption));
  return {Variant(t), 10, 20, 300, 150, 2, std::move(title)};
}

const ChartCase kCharts[] = {
    {"vertical bars", "table1", [] { return bars("A", 30); }},
    {"horizontal bars", "table1", [] { return bars("B", 20); }},
    {"pie with legend", "table3", [] { return pie("A"); }},
    {"pie with leaders", "table3", [] { return pie("B"); }},
    {"lines", "table2", [] { return lines(); }},
};

struct Drawn {
  S body;
  std::optional<int32_t> error;
};

// Draws the chart on a page of a component whose markup is `markup`.
Drawn draw(Markup markup, const char* method, std::vector<Variant> args) {
  Registry registry;
  registerGraph(registry, "/nowhere", markup);
  Page page(registry, std::make_shared<PageRequest>(), std::make_shared<PageSession>(),
            std::make_shared<PageApplication>());
  Variant graph = page.createObject(kGraphProgId);
  Drawn drawn;
  try {
    callByName(*graph.object(), method, args);
  } catch (const ScriptError& e) {
    drawn.error = e.number();
  }
  drawn.body = page.finish().body;
  return drawn;
}

// The one <svg> of a drawn chart, parsed; fails the test when it is not well-formed.
shapes::Document onlySvg(const S& body) {
  std::vector<S> svgs = shapes::svgsOf(body);
  EXPECT_EQ(svgs.size(), 1u) << body.substr(0, 300);
  if (svgs.empty()) return {};
  EXPECT_EQ(svgs[0], body) << "the chart is one <svg> and nothing else";
  shapes::Document doc = shapes::parseXml(svgs[0]);
  EXPECT_EQ(doc.error, "") << svgs[0];
  return doc;
}

TEST(SvgWriter, EveryShapeLiesWhereTheVmlDrawsIt) {
  for (const ChartCase& chart : kCharts) {
    SCOPED_TRACE(chart.name);
    Drawn vml = draw(Markup::kVml, chart.method, chart.arguments());
    Drawn svg = draw(Markup::kSvg, chart.method, chart.arguments());
    ASSERT_FALSE(vml.error);
    ASSERT_FALSE(svg.error);
    std::vector<shapes::Shape> expected = shapes::sorted(shapes::vmlShapes(vml.body));
    std::vector<shapes::Shape> actual = shapes::sorted(shapes::svgShapes(onlySvg(svg.body)));
    ASSERT_GT(expected.size(), 10u);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(shapes::sameShape(actual[i], expected[i]))
          << "svg " << shapes::describe(actual[i]) << "\nvml " << shapes::describe(expected[i]);
    }
  }
}

// The parts of an SVG element: the first element named `name` with `cls` as its class.
const shapes::Element* find(const shapes::Document& doc, const S& name, const S& cls = {}) {
  for (const shapes::Element& e : doc.elements) {
    auto c = e.attributes.find("class");
    if (e.name == name && (cls.empty() || (c != e.attributes.end() && c->second == cls))) {
      return &e;
    }
  }
  return nullptr;
}

TEST(SvgWriter, SeriesAreOnePolylineEachWithTheirDashAndMarkers) {
  shapes::Document doc = onlySvg(draw(Markup::kSvg, "table2", lines()).body);
  std::vector<const shapes::Element*> polylines;
  for (const shapes::Element& e : doc.elements) {
    if (e.name == "polyline") polylines.push_back(&e);
  }
  // The first series through its four points; the second from its third point on, its first
  // standing alone (a marker only) before its Null.
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(shapes::numbersOf(polylines[0]->attributes.at("points")).size(), 8u);
  EXPECT_EQ(shapes::numbersOf(polylines[1]->attributes.at("points")).size(), 4u);
  EXPECT_EQ(polylines[0]->attributes.at("stroke-dasharray"), "4 3");  // dash of a 1 px line
  EXPECT_EQ(polylines[1]->attributes.at("stroke-dasharray"), "2 2");  // "1 1" of a 2 px line
  EXPECT_EQ(polylines[1]->attributes.at("stroke-width"), "2");
  int squares = 0, circles = 0;
  for (const shapes::Element& e : doc.elements) {
    squares +=
        e.name == "rect" && e.attributes.contains("class") && e.attributes.at("class") == "point";
    circles += e.name == "circle" && e.attributes.at("class") == "point";
  }
  EXPECT_EQ(squares, 4);
  EXPECT_EQ(circles, 3);
}

TEST(SvgWriter, DataShapesCarryTheirLabelAndValueAsTooltip) {
  auto titleOf = [](const shapes::Document& doc, const S& name, const S& cls) {
    for (size_t i = 0; i < doc.elements.size(); ++i) {
      const shapes::Element& e = doc.elements[i];
      if (e.name == name && e.attributes.contains("class") && e.attributes.at("class") == cls) {
        return doc.elements[i + 1].name == "title" ? doc.elements[i + 1].text : S("(none)");
      }
    }
    return S("(no shape)");
  };
  EXPECT_EQ(titleOf(onlySvg(draw(Markup::kSvg, "table1", bars("A", 30)).body), "g", "bar"),
            "一月: 12");
  EXPECT_EQ(titleOf(onlySvg(draw(Markup::kSvg, "table3", pie("A")).body), "path", "sector"),
            "甲: 1 (25.00%)");
  shapes::Document line = onlySvg(draw(Markup::kSvg, "table2", lines()).body);
  EXPECT_EQ(titleOf(line, "rect", "point"), "浏览量 周一: 120");
  EXPECT_EQ(titleOf(line, "polyline", "series"), "浏览量");
}

TEST(SvgWriter, MarkupInLabelsAndTitlesIsEscapedAndKeepsTheSvgWellFormed) {
  const S hostile = "a<b & \"c\" 'd'</svg>";
  const std::vector<std::pair<int, Variant>> rows = {{5, Variant(hostile)}, {3, "x"}};
  const ChartCase cases[] = {
      {"bars", "table1", nullptr},
      {"pie", "table3", nullptr},
      {"lines", "table2", nullptr},
  };
  for (const ChartCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Variant> args = S(c.method) == "table1"   ? bars("A", 30, rows, hostile)
                                : S(c.method) == "table3" ? pie("B", rows, hostile)
                                                          : lines(hostile, hostile, hostile);
    shapes::Document doc = onlySvg(draw(Markup::kSvg, c.method, args).body);
    ASSERT_EQ(doc.error, "");
    int found = 0;
    for (const shapes::Element& e : doc.elements) found += e.text.find(hostile) != S::npos;
    // The title, the label and the tooltip of its shape (the pie's leader text, the line's
    // legend caption and its series line).
    EXPECT_GE(found, 3);
  }
}

TEST(SvgWriter, XmlEscapingReplacesWhatXmlDoesNotAllow) {
  S out;
  appendXmlEscaped(out, "1 < 2 & \"3\" > '0'\x01\tend");
  EXPECT_EQ(out, "1 &lt; 2 &amp; &quot;3&quot; &gt; &#39;0&#39;\xEF\xBF\xBD\tend");
}

TEST(SvgWriter, AFailingChartEndsInAClosedSvgOfWhatWasDrawn) {
  // A bar beyond the row count fails after the frame, the scale and the first two bars.
  std::vector<Variant> args = bars("A", 30);
  args[0] = Variant(2);
  Drawn vml = draw(Markup::kVml, "table1", args);
  Drawn svg = draw(Markup::kSvg, "table1", args);
  EXPECT_EQ(svg.error, errc::kSubscriptOutOfRange);
  EXPECT_EQ(shapes::sorted(shapes::svgShapes(onlySvg(svg.body))).size(),
            shapes::vmlShapes(vml.body).size());
  // Nothing drawn, nothing written.
  args[0] = Variant(0);
  EXPECT_EQ(draw(Markup::kSvg, "table1", args).body, "");
}

TEST(SvgWriter, TheSvgCoversItsShapesAtTheirPageCoordinates) {
  shapes::Document doc = onlySvg(draw(Markup::kSvg, "table1", bars("A", 30)).body);
  const shapes::Element& root = doc.elements.at(0);
  // From the label column at table_x 200 and the back wall's top at table_y 100 to the right
  // end of the third value label (463.333 + 68.333, rounded up to 532) and the title's bottom
  // at 390: a user unit is a page pixel.
  EXPECT_EQ(root.attributes.at("viewBox"), "200 100 332 290");
  EXPECT_EQ(root.attributes.at("style"),
            "position:absolute;left:200px;top:100px;overflow:visible;pointer-events:none");
  EXPECT_EQ(root.attributes.at("width"), "332");
  EXPECT_EQ(root.attributes.at("height"), "290");
}

TEST(SvgWriter, GradientsRunBetweenTheVmlColoursInTheVmlDirection) {
  // The colours of the first gradient stop and the direction, by the fill of each shape.
  struct Case {
    const char* name;
    const char* method;
    std::vector<Variant> args;
    const char* cls;   // the shape (a bar's rect is the <g class="bar">'s last child)
    S from, to;        // the stop colours at offsets 0 and 1
    S x1, y1, x2, y2;  // the direction over the shape's bounding box
  };
  const Case cases[] = {
      // VML angle 0 runs from the bottom up: strong at the bottom, light at the top.
      {"vertical bar", "table1", bars("A", 30), "bar", "#00ff00", "#d1ffd1", "0.5", "1", "0.5",
       "0"},
      // angle -90 runs left to right, focus 100% swaps the colours: light at the axis.
      {"horizontal bar", "table1", bars("B", 20), "bar", "#d1ffd1", "#00ff00", "0", "0.5", "1",
       "0.5"},
      // angle -45 from the lower left to the upper right, swapped: white to #9cf.
      {"background", "table1", bars("A", 30), "background", "#fff", "#9cf", "0", "1", "1", "0"},
      // the sector's light fill with its strong colour, swapped: strong at the bottom.
      {"sector", "table3", pie("A"), "sector", "#00ff00", "#d1ffd1", "0.5", "1", "0.5", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shapes::Document doc = onlySvg(draw(Markup::kSvg, c.method, c.args).body);
    const shapes::Element* shape = find(doc,
                                        S(c.cls) == "bar"      ? "g"
                                        : c.cls == S("sector") ? "path"
                                                               : "rect",
                                        c.cls);
    ASSERT_NE(shape, nullptr);
    if (S(c.cls) == "bar") {
      size_t g = static_cast<size_t>(shape - doc.elements.data());
      shape = &doc.elements[g + 4];  // title, side, top, front
      ASSERT_EQ(shape->name, "rect");
    }
    const S fill = shape->attributes.at("fill");
    ASSERT_TRUE(fill.starts_with("url(#")) << fill;
    const S id = fill.substr(5, fill.size() - 6);
    size_t at = 0;
    while (at < doc.elements.size() && !(doc.elements[at].name == "linearGradient" &&
                                         doc.elements[at].attributes.at("id") == id)) {
      ++at;
    }
    ASSERT_LT(at, doc.elements.size()) << id;
    const shapes::Element& gradient = doc.elements[at];
    EXPECT_EQ(gradient.attributes.at("x1"), c.x1);
    EXPECT_EQ(gradient.attributes.at("y1"), c.y1);
    EXPECT_EQ(gradient.attributes.at("x2"), c.x2);
    EXPECT_EQ(gradient.attributes.at("y2"), c.y2);
    EXPECT_EQ(doc.elements[at + 1].attributes.at("stop-color"), c.from);
    EXPECT_EQ(doc.elements[at + 2].attributes.at("stop-color"), c.to);
  }
}

// However many gradients an earlier chart of the same thread defined, every chart defines
// each gradient it fills with in its own <svg>: a large pie, a small one, the large one again.
TEST(SvgWriter, EveryChartDefinesTheGradientsItFillsWith) {
  std::vector<std::pair<int, Variant>> many;
  for (int i = 1; i <= 300; ++i) many.emplace_back(i, Variant("r" + std::to_string(i)));
  using Rows = const std::vector<std::pair<int, Variant>>;
  for (Rows* rows : {static_cast<Rows*>(&many), &kShares, static_cast<Rows*>(&many)}) {
    const shapes::Document doc = onlySvg(draw(Markup::kSvg, "table3", pie("A", *rows)).body);
    std::set<S> defined;
    size_t definitions = 0;
    std::vector<S> used;
    for (const shapes::Element& e : doc.elements) {
      if (e.name == "linearGradient") {
        defined.insert(e.attributes.at("id"));
        ++definitions;
      }
      const auto fill = e.attributes.find("fill");
      if (fill != e.attributes.end() && fill->second.starts_with("url(#")) {
        used.push_back(fill->second.substr(5, fill->second.size() - 6));
      }
    }
    EXPECT_GE(used.size(), rows->size()) << rows->size() << " rows";
    for (const S& id : used) EXPECT_EQ(defined.count(id), 1u) << id << " of " << rows->size();
    // Each definition once, under an id of its own (the swatches reuse their sectors' ids).
    EXPECT_EQ(definitions, defined.size()) << rows->size() << " rows";
  }
}

// A response of its own that keeps only what is written to it: the chart reaches it through
// the default appending, held until finish() and then handed on in one write.
class OtherResponse : public Response {
 public:
  void write(std::string_view text) override { writes.emplace_back(text); }
  void end() override {}
  bool ended() const override { return false; }
  void appendToLog(std::string_view) override {}
  S body() const {
    S out;
    for (const S& w : writes) out += w;
    return out;
  }
  std::vector<S> writes;
};

// Every vocabulary call whose element SVG puts in one of its three layers, with a caption, a
// series and an escaped text: the back, middle and top layers and the gradient definitions.
void drawEverything(ChartVocabulary& out) {
  out.expect(ChartShapes{.lines = 4, .labels = 4, .bars = 2, .points = 3, .sectors = 1});
  out.background(BackgroundPlacement{10, "5", "200", "100"});
  out.gridLine(10, 50, 210, 50);
  out.label(Box{0, 40, 10, kLabelHeight}, Align::kRight, 50.0);
  out.bar(Box{20, 60, 30, 45}, "#ff0000", "#ffbbbb", 1, 10, BarGradient::kVertical,
          ShapeCaption{"一月", 45});
  out.bar(Box{60, 80, -30, 20}, "#00ff00", "#d1ffd1", 1, 10, BarGradient::kHorizontal);
  out.segmentOpen(20, 30, 40, 35, "#0000FF", "2px", "a<b");
  out.dash(3);
  out.segmentClose();
  out.marker(2, 40, 35, "#0000FF", ShapeCaption{"二月", 7, {}, "a<b"});
  out.marker(3, 40, 35, "#0000FF");
  out.segmentOpen(40, 35, 60, 20, "#0000FF", "2px", "a<b");
  out.segmentClose();
  out.sector(Box{100, 10, 80, 60}, 0, 90 * 65536, "#d1ffd1", "#00ff00",
             ShapeCaption{"甲", 1, "25.00"});
  out.dot(170, 20);
  out.leaderLine(170, 20, 190, 10);
  out.labelBox(Box{190, 0, 200, kLeaderTextHeight});
  out.leaderText("甲 & 乙", 1, "25.00");
  out.title(10, 120, 200, "<标题>");
}

// The page text after `draw` on `response`, which already holds a piece of the page.
template <typename Page, typename Draw>
S drawnAfterText(Page& response, SvgWriter::Frame frame, Draw draw) {
  response.write("<p>before</p>");
  SvgWriter writer(response, frame);
  draw(writer);
  writer.finish();
  return response.body();
}

TEST(SvgWriter, AChartWrittenStraightIntoThePageIsTheChartAnyResponseGets) {
  const struct {
    const char* name;
    SvgWriter::Frame frame;
    void (*draw)(ChartVocabulary&);
  } cases[] = {
      {"page, every layer", SvgWriter::Frame::kPage, drawEverything},
      {"document, every layer", SvgWriter::Frame::kDocument, drawEverything},
      {"back layer only", SvgWriter::Frame::kPage,
       [](ChartVocabulary& out) { out.title(10, 20, 100, "t"); }},
      {"series left open at the end", SvgWriter::Frame::kPage,
       [](ChartVocabulary& out) {
         out.segmentOpen(1, 2, 3, 4, "#000", "1");
         out.segmentClose();
         out.marker(3, 3, 4, "#000");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageResponse page;
    OtherResponse other;
    const S straight = drawnAfterText(page, c.frame, c.draw);
    EXPECT_EQ(straight, drawnAfterText(other, c.frame, c.draw));
    EXPECT_EQ(other.writes.size(), 2u) << "the chart arrives whole";
    ASSERT_TRUE(straight.starts_with("<p>before</p><"));
    EXPECT_TRUE(straight.ends_with("</g></svg>"));
    EXPECT_EQ(shapes::parseXml(straight.substr(13)).error, "");
  }
  // Nothing drawn, or only where no position is a number: nothing written.
  for (bool drawsNothing : {true, false}) {
    const auto draw = [&](ChartVocabulary& out) {
      if (!drawsNothing) out.leaderLine(NAN, NAN, NAN, NAN);
    };
    PageResponse page;
    OtherResponse other;
    EXPECT_EQ(drawnAfterText(page, SvgWriter::Frame::kPage, draw), "<p>before</p>");
    EXPECT_EQ(drawnAfterText(other, SvgWriter::Frame::kPage, draw), "<p>before</p>");
  }
}

// The labels are laid out for 9pt text in a CJK face: the chart's <svg> names the size and
// the faces, led by the one Chinese Windows draws 9pt in, in both frames; no text names its
// own, so the labels and the title all inherit them.
TEST(SvgWriter, TheChartsSvgSetsTheFaceAndSizeItsLabelsAreLaidOutFor) {
  const S faces[] = {"SimSun",      "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                     "PingFang SC", "Microsoft YaHei",     "sans-serif"};
  S stack;
  for (const S& face : faces) stack += (stack.empty() ? "" : ",") + face;
  for (SvgWriter::Frame frame : {SvgWriter::Frame::kPage, SvgWriter::Frame::kDocument}) {
    SCOPED_TRACE(frame == SvgWriter::Frame::kPage ? "page" : "document");
    PageResponse page;
    shapes::Document doc = shapes::parseXml(drawnAfterText(page, frame, drawEverything).substr(13));
    ASSERT_EQ(doc.error, "");
    const shapes::Element& root = doc.elements.at(0);
    ASSERT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("font-family"), stack);
    EXPECT_EQ(root.attributes.at("font-size"), "9pt");
    size_t texts = 0;
    for (size_t i = 1; i < doc.elements.size(); ++i) {
      const shapes::Element& e = doc.elements[i];
      texts += e.name == "text";
      EXPECT_FALSE(e.attributes.contains("font-family") || e.attributes.contains("font-size") ||
                   e.attributes.contains("style"))
          << e.name << " " << i;
    }
    EXPECT_EQ(texts, 3u) << "a label, a leader text and the title";
  }
}

TEST(SvgWriter, ThePageLimitLeavesAClosedSvgOrNoChart) {
  PageResponse unlimited;
  const S whole = drawnAfterText(unlimited, SvgWriter::Frame::kPage, drawEverything);
  const struct {
    const char* name;
    size_t limit;
    bool raises;
    bool keepsChart;
  } cases[] = {
      {"the whole chart fits", whole.size(), false, true},
      // The middle layer crosses the limit while it is drawn: the chart is closed with what
      // was drawn before, in the room the page keeps for an error message.
      {"crossed while drawing", 300, true, true},
      // Everything drawn fits, the chart's end does not: no half chart stays.
      {"crossed by the chart's end", whole.size() - 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageResponse page;
    page.limit(c.limit);
    std::optional<int32_t> error;
    try {
      drawnAfterText(page, SvgWriter::Frame::kPage,
                     [](ChartVocabulary& out) { drawChart(out, [&] { drawEverything(out); }); });
    } catch (const ScriptError& e) {
      error = e.number();
    }
    EXPECT_EQ(error.has_value(), c.raises);
    if (error) {
      EXPECT_EQ(*error, errc::kOutOfMemory);
    }
    const S& body = page.body();
    if (!c.keepsChart) {
      EXPECT_EQ(body, "<p>before</p>");
      continue;
    }
    if (!c.raises) {
      EXPECT_EQ(body, whole);
    }
    ASSERT_TRUE(body.starts_with("<p>before</p><svg")) << body;
    EXPECT_EQ(shapes::parseXml(body.substr(13)).error, "") << body;
    EXPECT_LE(body.size(), c.limit + PageResponse::kErrorReserve);
  }
}

// After expect(), as many elements of a kind as it counted, each as long as its numbers and
// texts make it (17-character numbers, 64-byte labels and captions) and each with a gradient
// of its own, fit the room made, the head and the definitions inserted at the end included:
// the page never moves. Kind by kind, so that no estimate lives on another's slack.
TEST(SvgWriter, ExpectMakesRoomForTheLongestElements) {
  constexpr size_t kEach = 300;
  const double x = -1234567.89012345;  // "-1234567.89012345", 17 characters
  const S text(64, 'a');
  const Box box{x, x, x, x};
  const ShapeCaption caption{text, x, "-1,234,567.89", text};
  std::vector<S> colours;  // a second colour per element: a definition per element
  for (size_t i = 0; i < kEach; ++i) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06zx", i);
    colours.emplace_back(colour);
  }
  struct Kind {
    const char* name;
    size_t ChartShapes::*count;
    std::function<void(SvgWriter&, const S&)> draw;
  };
  const Kind kinds[] = {
      {"line", &ChartShapes::lines, [&](SvgWriter& w, const S&) { w.leaderLine(x, x, x, x); }},
      {"label", &ChartShapes::labels,
       [&](SvgWriter& w, const S&) { w.label(box, Align::kRight, text); }},
      {"label box and leader text", &ChartShapes::labels,
       [&](SvgWriter& w, const S&) {
         w.labelBox(box);
         w.leaderText(text, x, "-1,234,567.89");
       }},
      {"bar", &ChartShapes::bars,
       [&](SvgWriter& w, const S& c) {
         w.bar(box, "#123456", c, x, x, BarGradient::kHorizontal, caption);
       }},
      // Points of one series line, which continues from segment to segment.
      {"segment", &ChartShapes::segments,
       [&](SvgWriter& w, const S&) {
         w.segmentOpen(x, x, x, x, "#123456", "1.5", text);
         w.dash(7);
         w.segmentClose();
       }},
      {"marker", &ChartShapes::points,
       [&](SvgWriter& w, const S&) { w.marker(2, x, x, "#123456", caption); }},
      {"swatch", &ChartShapes::rects,
       [&](SvgWriter& w, const S& c) { w.swatch(x, x, "#123456", c); }},
      {"sector", &ChartShapes::sectors,
       [&](SvgWriter& w, const S& c) { w.sector(box, x, x, "#123456", c, caption); }},
  };
  for (const Kind& kind : kinds) {
    ChartShapes shapes;
    shapes.*kind.count = kEach;
    PageResponse page;
    SvgWriter writer(page);
    writer.expect(shapes);
    const char* const room = page.body().data();
    writer.background({x, "-1234567.89012345", "-1234567.89012345", "-1234567.89012345"});
    for (size_t i = 0; i < kEach; ++i) kind.draw(writer, colours[i]);
    writer.title(x, x, x, text);
    writer.finish();
    EXPECT_TRUE(page.body().ends_with("</g></svg>")) << kind.name;
    EXPECT_EQ(page.body().data(), room) << kind.name << ": " << page.body().size() << " bytes";
  }
}

}  // namespace
}  // namespace orvo
