// The chart image object: page binding, its three answers and its method table.
#include "images/chart_image.h"

#include <optional>
#include <utility>
#include <vector>

#include "images/csv_text.h"
#include "images/png_scale.h"
#include "platform/error.h"

namespace orvo {

namespace {

using Args = std::vector<Variant>;

// Sends `answer`; one the page cannot hold (beyond its bytes) goes as the 422 text of why, so
// that an image never ends in the host's HTML error page.
void sendBounded(Response& out, const ImageAnswer& answer) {
  // The 422 answer is sent from the handler, outside the try block, so a ScriptError raised by
  // that second send goes on to the caller.
  try {
    sendAnswer(out, answer);
  } catch (const ScriptError& e) {
    sendAnswer(out, textAnswer(422, e.description()));
  }
}

// Purely positional: a[0] to a[6] are taken in the order chartFields() declares them, id_tu first
// and int2 last, so a change to one list needs the same change in the other.
ImageFields fieldsOf(const Args& a) { return {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}; }

constexpr ParamInfo field(std::string_view name) { return {name, ParamType::Variant, false}; }

std::vector<ParamInfo> chartFields() {
  return {field("id_tu"), field("time1"), field("time2"), field("str1"),
          field("str2"),  field("int1"),  field("int2")};
}

std::vector<MethodInfo> buildTable() {
  // Gives svg, png and csv the same seven parameters, which is what lets each of them pass its
  // arguments through fieldsOf.
  auto entry = [](std::string_view name, auto code) {
    return bindMethod<ChartImage>(name, chartFields(), code);
  };
  return {
      bindMethod<ChartImage>("OnStartPage", {{"PassedScriptingContext", ParamType::Variant, true}},
                             [](ChartImage& c, Args& a) { c.OnStartPage(a[0]); }),
      bindMethod<ChartImage>("OnEndPage", {}, [](ChartImage& c, Args&) { c.OnEndPage(); }),
      entry("svg", [](ChartImage& c, Args& a) { c.svg(fieldsOf(a)); }),
      entry("png", [](ChartImage& c, Args& a) { c.png(fieldsOf(a)); }),
      entry("csv", [](ChartImage& c, Args& a) { c.csv(fieldsOf(a)); }),
  };
}

}  // namespace

ChartImage::ChartImage(std::string folder) : folder_(std::move(folder)) {}

std::span<const MethodInfo> ChartImage::methods() const {
  // Built on the first call and shared by all instances; the returned span points into it, so the
  // table must not change afterwards.
  static const std::vector<MethodInfo> table = buildTable();
  return table;
}

void ChartImage::OnStartPage(Variant& PassedScriptingContext) {
  auto context = std::dynamic_pointer_cast<ScriptingContext>(PassedScriptingContext.object());
  // The cast also yields null for an object of another class: that raises kTypeMismatch, while a
  // value that is no object raises kObjectNotSet. Either way context_ keeps what it held.
  if (!context)
    raise(PassedScriptingContext.isObject() ? errc::kTypeMismatch : errc::kObjectNotSet);
  context_ = std::move(context);
}

// From here until the next OnStartPage, response() raises kObjectNotSet.
void ChartImage::OnEndPage() { context_.reset(); }

Response& ChartImage::response() const {
  // svg, png and csv call this first, so without a page they raise before opening a chart, and png
  // can then use context_ unchecked.
  if (!context_ || !context_->response()) raise(errc::kObjectNotSet);
  return *context_->response();
}

void ChartImage::svg(const ImageFields& fields) {
  Response& out = response();
  ImageChart chart(folder_, context_);
  // A value here is the answer explaining why opening failed; drawImage runs only when it is
  // empty.
  std::optional<ImageAnswer> failed = chart.open(fields);
  sendBounded(out, failed ? *failed : chart.drawImage());
}

void ChartImage::png(const ImageFields& fields) {
  Response& out = response();
  if (!pngScaleOf(context_->request()->item("scale"))) {
    return sendAnswer(out, textAnswer(400, "scale 只能是 1、2 或 3"));
  }
  ImageChart chart(folder_, context_, Markup::kPng);
  std::optional<ImageAnswer> failed = chart.open(fields);
  sendBounded(out, failed ? *failed : chart.drawImage());
}

void ChartImage::csv(const ImageFields& fields) {
  Response& out = response();
  ImageChart chart(folder_, context_);
  std::optional<ImageAnswer> failed = chart.open(fields);
  if (failed) return sendAnswer(out, *failed);
  ImageAnswer answer;
  // Catches a failure while the text is built; one while it is sent is left to sendBounded. Both
  // end as a 422.
  try {
    answer = {200, "text/csv; charset=utf-8", csvOfRows(chart.rows())};
  } catch (const ScriptError& e) {
    answer = textAnswer(422, e.description());
  }
  sendBounded(out, answer);
}

void registerChartImage(Registry& registry, std::string folder) {
  // The factory keeps its own copy of the folder and makes a new object per call, so page contexts
  // are not shared between objects.
  registry.add(std::string(kChartImageProgId),
               [folder = std::move(folder)] { return std::make_shared<ChartImage>(folder); });
}

}  // namespace orvo
