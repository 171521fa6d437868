// Graph::tu, the chart request driver: loads a stored chart definition, fills the tags of
// its statement, lets the forbidden-word filter check it, runs it on the chart's data
// source, turns the rows into the renderer tables and calls the renderer of the chart's
// kind between the page prologue and epilogue. Any error on the way ends the call with one
// error message in the page; what was written before it stays.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "platform/text.h"
#include "render/chart_data.h"
#include "render/driver_texts.h"
#include "render/renderer_arguments.h"
#include "render/svg_writer.h"
#include "store/chart_store.h"

namespace orvo {

namespace {

// Switches on vector markup for the chart that follows.
constexpr std::array<std::string_view, 10> kPrologue = {
    "<html xmlns:v=urn:schemas-microsoft-com:vml "
    "xmlns:o=urn:schemas-microsoft-com:office:office>",
    "<!--[if !mso]>",
    "<style>",
    "v\\:*         { behavior: url(#default#VML) }",
    "o\\:*         { behavior: url(#default#VML) }",
    ".shape       { behavior: url(#default#VML) }",
    "</style>",
    "<![endif]-->",
    "<meta http-equiv=Content-Type content=text/html; charset=gb2312>",
    "<style>TD { FONT-SIZE: 9pt}</style>"};
constexpr std::string_view kEpilogue = "</html>";

// The SVG page: a valid HTML5 page in the page's charset (GBK, declared as the VML prologue
// declares it), with the same TD font size; the chart's <svg> carries its own.
constexpr std::string_view kSvgPrologueHead =
    "<!DOCTYPE html><html><head><meta charset=gb2312><title>";
constexpr std::string_view kSvgPrologueTail =
    "</title><style>TD { FONT-SIZE: 9pt}</style></head><body>";
constexpr std::string_view kSvgEpilogue = "</body></html>";
// The page's title while the chart's own is not known, or empty.
constexpr std::string_view kUntitledPage = "图表";

// The frame of the page tu writes, in the page's markup. VML: the ten prologue pieces right
// before the chart and "</html>" after it. SVG: the prologue before the first piece tu
// itself writes (the usage caption, the chart or the error message), so that nothing comes
// before its doctype, and the epilogue after the chart. The markup is asked for only when a
// piece is written.
class ChartPage {
 public:
  explicit ChartPage(Graph& graph) : graph_(graph) {}

  void setTitle(const Variant& title) {
    std::string scratch;
    title_ = std::string(textOf(title, scratch));
  }
  // Before the usage caption or the error message.
  void beforeText() {
    if (svg()) openSvgPage();
  }
  void beforeChart() {
    if (svg()) {
      openSvgPage();
    } else {
      for (std::string_view piece : kPrologue) graph_.response().write(piece);
    }
  }
  void afterChart() { graph_.response().write(svg() ? kSvgEpilogue : kEpilogue); }

 private:
  bool svg() { return graph_.chartMarkup() == Markup::kSvg; }
  void openSvgPage() {
    if (opened_) return;
    opened_ = true;
    std::string head(kSvgPrologueHead);
    appendXmlEscaped(head,
                     title_.find_first_not_of(' ') == std::string::npos ? kUntitledPage : title_);
    head += kSvgPrologueTail;
    graph_.response().write(head);
  }

  Graph& graph_;
  std::string title_;
  bool opened_ = false;
};

constexpr std::string_view kCaptionHead =
    "<font color=red size=2 >预览,引用方法<br>&lt;%<br>Set GraphObj = "
    "Server.CreateObject(&quot;Orvo_Graph.Graph&quot;)<br>";
constexpr std::string_view kCaptionTail =
    ",时间参数1,时间参数2,字符参数1,字符参数2,数字参数1,数字参数2<br>%&gt;</font>";

// The values a chart call takes from its definition row.
struct ChartPlacement {
  Variant left, top, width, height, title;
  Variant kind;  // as stored: a number or a one-character text
};

// A date text written back in the general date form; an empty or non-date text fails with
// type mismatch.
std::string dateTag(const std::string& text) { return CStr(CDate(Variant(text))); }

// The six statement tags, replaced in order, so that tag text brought in by an earlier
// replacement is replaced again by a later one. Both dates are read first: a bad date fails
// the call whether or not its tag occurs.
std::string fillTags(std::string statement, const std::string& time1, const std::string& time2,
                     const std::string& str1, const std::string& str2, int32_t int1, int32_t int2) {
  std::string date1 = dateTag(time1);
  std::string date2 = dateTag(time2);
  statement = replaceAll(statement, "$time_ky1$", date1);
  statement = replaceAll(statement, "$time_ky2$", date2);
  statement = replaceAll(statement, "$str_ky1$", replaceAll(str1, "'", "''"));
  statement = replaceAll(statement, "$str_ky2$", replaceAll(str2, "'", "''"));
  statement = replaceAll(statement, "$int_ky1$", std::to_string(int1));
  statement = replaceAll(statement, "$int_ky2$", std::to_string(int2));
  return statement;
}

// The kind as a number, read as a value is when it is compared with a number: an empty kind
// (Null, Empty or empty text) selects no renderer, and a text that does not read as a number
// fails with type mismatch.
double chartKind(const Variant& value) {
  if (value.isNull() || (value.isString() && value.str().empty())) return 0;
  return CDbl(value);
}

ChartPlacement readPlacement(Recordset& row, Variant title) {
  ChartPlacement p;
  p.title = std::move(title);
  p.left = row.field("左").value();
  p.top = row.field("顶").value();
  p.width = row.field("宽").value();
  p.height = row.field("高").value();
  p.kind = row.field("图形类型").value();
  return p;
}

// About what the markup of a chart takes, a little more rather than less (measured: about
// 1,000 bytes a bar row, 1,250 to 1,450 a pie row, 500 for each line series of a row, and up
// to 8 KB of axes, grid and title).
size_t expectedPageBytes(const ChartData& data) {
  constexpr size_t kFixedBytes = 16 * 1024;
  size_t perRow = std::max<size_t>(1536, 512 * static_cast<size_t>(data.seriesCount) + 256);
  return kFixedBytes + static_cast<size_t>(data.rowCount) * perRow;
}

// Calls a renderer through the component's own interface, by name, as a page script would.
void callRenderer(Graph& graph, std::string_view name, std::vector<Variant> args) {
  callByName(graph, name, args);
}

// The renderer call of the chart's kind; a kind outside 1 to 5 draws nothing. The tables go
// by reference: the renderer sees the driver's arrays themselves.
void drawChart(Graph& graph, const ChartPlacement& p, const ChartData& data) {
  const Variant rowCount(static_cast<int>(data.rowCount));
  const Variant thickness(short{20});
  const double kind = chartKind(p.kind);
  if (kind == 1 || kind == 2) {
    bool upright = kind == 1;
    callRenderer(graph, "table1",
                 {rowCount, Variant(data.valueTable), p.left, p.top, thickness,
                  Variant(short{upright ? short{30} : short{20}}), p.width, p.height,
                  Variant(upright ? "A" : "B"), p.title});
  } else if (kind == 3 || kind == 4) {
    callRenderer(graph, "table3",
                 {rowCount, Variant(data.labelValueTable), Variant(data.valueTable), p.left, p.top,
                  p.width, p.height, Variant(kind == 3 ? "A" : "B"), p.title});
  } else if (kind == 5) {
    callRenderer(graph, "table2",
                 {Variant(data.seriesTable), p.left, p.top, p.width, p.height,
                  Variant(static_cast<int>(data.seriesCount)), p.title});
  }
}

}  // namespace

void Graph::tu(int16_t& id_tu, std::string& time1, std::string& time2, std::string& str1,
               std::string& str2, int32_t& int1, int32_t& int2) {
  ChartPage page(*this);
  try {
    chartConn = std::make_shared<Connection>();
    chartConn->setConnectionString(storeConnectionString(storePath));
    chartConn->setCursorLocation(kUseClient);
    chartConn->open("", "", -1);

    chartRs = std::make_shared<Recordset>();
    chartRs->open(selectChartById(id_tu), chartConn, kOpenKeyset, kLockReadOnly, -1);
    if (chartRs->eof() || chartRs->bof()) {
      chartRs->close();
      return;
    }

    Variant title = chartRs->field("标题").value();
    page.setTitle(title);
    Variant statement = chartRs->field("sql").value();
    // A Null statement has no tags to fill; it fails when it is run.
    std::string filled = fillTags(statement.isNull() ? std::string() : CStr(statement), time1,
                                  time2, str1, str2, int1, int2);
    if (!statement.isNull()) statement = Variant(std::move(filled));

    if (CInt(forbid(statement)) == 1) {
      response().end();
      return;
    }

    ChartPlacement placement = readPlacement(*chartRs, std::move(title));

    if (IsLoggedIn()) {
      page.beforeText();
      response().write(kCaptionHead);
      response().write("GraphObj.tu " + std::to_string(id_tu) + std::string(kCaptionTail));
    }

    dataConn = std::make_shared<Connection>();
    dataConn->setCursorLocation(kUseClient);
    dataConn->setConnectionString(
        resolveDataSource(CStr(chartRs->field("数据库").value()), folder()));
    dataConn->open("", "", -1);

    chartRs->close();
    chartRs->open(CStr(statement), dataConn, kOpenKeyset, kLockReadOnly, -1);
    if (chartRs->eof() || chartRs->bof()) {
      chartRs->close();
      return;
    }

    ChartData data = readChartData(*this, *chartRs);

    response().reserve(expectedPageBytes(data));
    page.beforeChart();
    drawChart(*this, placement, data);
    page.afterChart();
  } catch (const ScriptError& e) {
    page.beforeText();
    response().write(runErrorMessage(e));
  }
}

}  // namespace orvo
