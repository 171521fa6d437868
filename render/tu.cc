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

}  // namespace

void Graph::tu(int16_t& id_tu, std::string& time1, std::string& time2, std::string& str1,
               std::string& str2, int32_t& int1, int32_t& int2) {
  ChartPage page(*this);
  try {
    if (!openChartDefinition(*this, id_tu)) return;

    Variant title = chartRs->field("标题").value();
    page.setTitle(title);
    Variant statement =
        filledStatement(chartRs->field("sql").value(), {time1, time2, str1, str2, int1, int2});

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

    runChartStatement(*this, statement);
    if (hasNoRows(*chartRs)) {
      chartRs->close();
      return;
    }

    ChartData data = readChartData(*this, *chartRs);

    response().reserve(expectedPageBytes(data));
    page.beforeChart();
    drawChartOfKind(*this, placement, data);
    page.afterChart();
  } catch (const ScriptError& e) {
    page.beforeText();
    response().write(runErrorMessage(e));
  }
}

}  // namespace orvo
