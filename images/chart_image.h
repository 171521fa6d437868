// ChartImage ("Orvo_Graph.ChartImage"): a stored chart as an image address, for places where
// no page can run (e-mail, documents, chat). One object per page, bound by OnStartPage like
// Graph. Its methods take the seven fields of the chart page (id_tu, time1, time2, str1,
// str2, int1, int2), run the chart as the page does, and answer with data instead of a page
// (Response::setStatus and setContentType):
//   svg  the chart as a standalone SVG document, image/svg+xml; charset=utf-8
//   png  the same drawing as PNG, image/png, at Request("scale") 1 (default), 2 or 3
//   csv  the statement's rows as CSV (images/csv_text.h), text/csv; charset=utf-8
// A chart the store does not have answers 404, a chart that fails 422 (images/image_chart.h),
// a scale other than 1, 2 or 3 400, each with its text as text/plain; charset=utf-8. An
// empty result is a 422 for the images and a header-only CSV. No visitor sees a usage caption.
//
// Thread safety: one ChartImage belongs to one page; it is not shared between threads.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "images/image_chart.h"
#include "platform/dispatch.h"
#include "platform/host.h"

namespace orvo {

inline constexpr std::string_view kChartImageProgId = "Orvo_Graph.ChartImage";

class ChartImage : public Object {
 public:
  // `folder` is the component's own folder (where orvo.mdb and system.ini live), absolute.
  explicit ChartImage(std::string folder);

  // Late binding: OnStartPage, OnEndPage, svg, png, csv.
  std::span<const MethodInfo> methods() const override;

  void OnStartPage(Variant& PassedScriptingContext);
  void OnEndPage();
  void svg(const ImageFields& fields);
  void png(const ImageFields& fields);
  void csv(const ImageFields& fields);

 private:
  // The bound page's response; fails with 91 (object not set) before OnStartPage.
  Response& response() const;

  std::string folder_;
  std::shared_ptr<ScriptingContext> context_;
};

// Registers "Orvo_Graph.ChartImage" for components living in `folder`.
void registerChartImage(Registry& registry, std::string folder);

}  // namespace orvo
