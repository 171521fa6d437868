// Graph::tu, the chart request driver: loads a stored chart definition, fills the tags of
// its statement, lets the forbidden-word filter check it, runs it on the chart's data
// source, turns the rows into the renderer tables and calls the renderer of the chart's
// kind between the page prologue and epilogue (the steps are shared with the chart images:
// render/chart_request.h). Any error on the way ends the call with one error message in the
// page; what was written before it stays.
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
#include "render/chart_request.h"
#include "render/driver_texts.h"
#include "render/renderer_arguments.h"
#include "render/svg_writer.h"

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
  void write(std::string_view text) { graph_.response().write(text); }

 private:
  bool svg() { return graph_.chartMarkup() != Markup::kVml; }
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

// The one error message of a failed call, after what was written before it.
void writeRunError(ChartPage& page, const ScriptError& error) {
  page.beforeText();
  page.write(runErrorMessage(error));
}

constexpr std::string_view kCaptionHead =
    "<font color=red size=2 >预览,引用方法<br>&lt;%<br>Set GraphObj = "
    "Server.CreateObject(&quot;Orvo_Graph.Graph&quot;)<br>";
constexpr std::string_view kCaptionTail =
    ",时间参数1,时间参数2,字符参数1,字符参数2,数字参数1,数字参数2<br>%&gt;</font>";

// About what the markup of a chart takes, a little more rather than less (measured: about
// 1,000 bytes a bar row, 1,250 to 1,450 a pie row, 500 for each line series of a row, and up
// to 8 KB of axes, grid and title).
size_t expectedPageBytes(const ChartData& data) {
  constexpr size_t kFixedBytes = size_t{16} * 1024;
  size_t perRow = std::max<size_t>(1536, 512 * static_cast<size_t>(data.seriesCount) + 256);
  return kFixedBytes + static_cast<size_t>(data.rowCount) * perRow;
}

// The steps of tu after the definition is read: the statement with its tags, the filter, the
// caption, the data source, the tables and the renderer in the page's frame. The data source
// and the result go into graph's members as soon as they are open, so that they stay open
// until the page ends.
void drawStoredChart(Graph& graph, ChartPage& page, Recordset& definition, const Variant& stored,
                     const TagValues& tags, Variant title, int16_t id) {
  Variant statement = filledStatement(stored, tags);
  if (CInt(graph.forbid(statement)) == 1) {
    graph.response().end();
    return;
  }

  ChartPlacement placement = readPlacement(definition, std::move(title));

  if (graph.IsLoggedIn()) {
    page.beforeText();
    graph.response().write(kCaptionHead);
    graph.response().write("GraphObj.tu " + std::to_string(id) + std::string(kCaptionTail));
  }

  ChartResult result = runChartStatement(graph, definition, statement);
  graph.dataConn = result.dataSource;
  graph.chartRs = result.rows;
  Recordset& rows = *result.rows;
  if (hasNoRows(rows)) {
    rows.close();
    return;
  }

  ChartData data = readChartData(graph, rows, tablesDrawnFor(placement));

  graph.response().reserve(expectedPageBytes(data));
  page.beforeChart();
  drawChartOfKind(graph, placement, data);
  page.afterChart();
}

}  // namespace

void Graph::tu(int16_t& id_tu, std::string& time1, std::string& time2, std::string& str1,
               std::string& str2, int32_t& int1, int32_t& int2) {
  ChartPage page(*this);
  bool datesMismatch = false;
  try {
    // The members hold the definition first, then (chartRs) the chart's rows.
    const ChartDefinitionRow definition = openChartDefinition(storePath, id_tu);
    chartConn = definition.store;
    chartRs = definition.row;
    if (!definition.found()) return;

    Recordset& row = *definition.row;
    Variant title = row.field("标题").value();
    page.setTitle(title);
    const Variant& stored = row.field("sql").value();
    const TagValues tags{time1, time2, str1, str2, int1, int2};
    datesMismatch = !tagDatesRead(tags);
    if (!datesMismatch) drawStoredChart(*this, page, row, stored, tags, std::move(title), id_tu);
  } catch (const ScriptError& e) {
    writeRunError(page, e);
  }
  // The type mismatch filledStatement would raise, written as its catch would write it.
  if (datesMismatch) {
    writeRunError(page, ScriptError(errc::kTypeMismatch, platformDescription(errc::kTypeMismatch)));
  }
}

}  // namespace orvo
