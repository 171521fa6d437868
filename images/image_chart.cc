// A stored chart run for an image: the chart page's steps on a Graph that writes into a
// private buffer, with every way a chart can fail turned into an answer.
#include "images/image_chart.h"

#include <utility>

#include "images/cairo_writer.h"
#include "images/png_scale.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "platform/page_bounds.h"
#include "platform/text.h"

namespace orvo {

namespace {

constexpr std::string_view kNoRowsText = "图表语句没有返回数据";
constexpr std::string_view kNoChartKindText = "图表类型不在 1 到 5 之间，没有图形";
constexpr std::string_view kNothingDrawnText = "图表没有画出图形";

std::string trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

ImageAnswer noSuchChart(const Variant& id) {
  return textAnswer(404, "没有编号为 " + (id.isEmpty() ? std::string("0") : CStr(id)) + " 的图表");
}

}  // namespace

// The page's own objects, with the response replaced by the chart's private buffer.
class ImageChart::CapturingContext : public ScriptingContext {
 public:
  CapturingContext(std::shared_ptr<ScriptingContext> page, std::shared_ptr<PageResponse> captured)
      : page_(std::move(page)), captured_(std::move(captured)) {}

  std::shared_ptr<orvo::Application> application() const override { return page_->application(); }
  std::shared_ptr<orvo::Request> request() const override { return page_->request(); }
  std::shared_ptr<orvo::Response> response() const override { return captured_; }
  std::shared_ptr<orvo::Server> server() const override { return page_->server(); }
  std::shared_ptr<orvo::Session> session() const override { return page_->session(); }

 private:
  std::shared_ptr<ScriptingContext> page_;
  std::shared_ptr<PageResponse> captured_;
};

ImageChart::ImageChart(std::string folder, std::shared_ptr<ScriptingContext> page, Markup image)
    : captured_(std::make_shared<PageResponse>()),
      graph_(std::make_shared<Graph>(std::move(folder), image)),
      context_(std::make_shared<CapturingContext>(std::move(page), captured_)),
      image_(image) {
  // The drawing counts against the page asking for it, beside what it read.
  captured_->bound(currentPageBounds());
  if (image == Markup::kPng) {
    graph_->pictureVocabulary = [](Graph& graph) -> std::unique_ptr<ChartVocabulary> {
      // The image route refuses another scale before it draws.
      return std::make_unique<CairoWriter>(graph.response(),
                                           pngScaleOf(graph.request().item("scale")).value_or(1));
    };
  }
}

ImageChart::~ImageChart() {
  if (bound_) graph_->OnEndPage();
}

std::optional<ImageAnswer> ImageChart::open(const ImageFields& fields) {
  int16_t id = 0;
  try {
    id = CInt(fields.id);
  } catch (const ScriptError&) {
    return noSuchChart(fields.id);  // no definition has an id that is not such a number
  }
  // One request, one picture: the colours of rows after the seventh and of line series after
  // the tenth follow from the chart's id and their number.
  graph_->seedColours(id);
  try {
    Variant context{std::shared_ptr<Object>(context_)};
    graph_->OnStartPage(context);
    bound_ = true;
    ChartDefinitionRow definition =
        openChartDefinition(graph_->storePath, graph_->storeConnection(), id);
    if (!definition.found()) return noSuchChart(fields.id);
    return openSteps(*definition.row, fields);
  } catch (const ScriptError& e) {
    return textAnswer(422, e.description());
  }
}

std::optional<ImageAnswer> ImageChart::openSteps(Recordset& definition, const ImageFields& fields) {
  Graph& g = *graph_;
  TagValues values{CStr(fields.time1), CStr(fields.time2), CStr(fields.str1),
                   CStr(fields.str2),  CLng(fields.int1),  CLng(fields.int2)};
  Variant title = definition.field("标题").value();
  Variant statement = filledStatement(definition.field("sql").value(), values);
  if (CInt(g.forbid(statement)) == 1) {
    // The filter wrote its refusal into the buffer: that is the answer's text.
    return textAnswer(422, trimmed(captured_->takeBody()));
  }
  placement_ = readPlacement(definition, std::move(title));
  result_ = runChartStatement(g, definition, statement);
  return std::nullopt;
}

Recordset& ImageChart::rows() { return *result_.rows; }

ImageAnswer ImageChart::drawImage() {
  try {
    if (hasNoRows(rows())) return textAnswer(422, std::string(kNoRowsText));
    if (!drawsAChart(placement_)) return textAnswer(422, std::string(kNoChartKindText));
    ChartData data = readChartData(*graph_, rows());
    captured_->takeBody();
    drawChartOfKind(*graph_, placement_, data);
  } catch (const ScriptError& e) {
    return textAnswer(422, e.description());
  }
  std::string image = captured_->takeBody();
  // A chart whose every shape lies outside the drawing (nothing covered) writes nothing.
  if (image.empty()) return textAnswer(422, std::string(kNothingDrawnText));
  try {
    chargePage(image.size());  // the answer holds it now, no longer the buffer
  } catch (const ScriptError& e) {
    return textAnswer(422, e.description());
  }
  if (image_ == Markup::kPng) return {200, "image/png", std::move(image)};
  return {200, "image/svg+xml; charset=utf-8", std::move(image)};
}

}  // namespace orvo
