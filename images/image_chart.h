// ImageChart: one stored chart opened for an image address (/chart.svg, .png, .csv). It runs
// the steps of the chart page (render/chart_request.h) on a Graph of its own, bound to the
// page's request, session and application but writing into a private buffer, so that what
// the steps and renderers write (the filter's refusal, the drawing) becomes the image or the
// error text instead of page markup. There is no usage caption, and the colours the chart page
// draws at random come from the chart's id and the row's or series' number (Graph::seedColours):
// an image is the same for every visitor and every request.
//
// Failures are answers, never exceptions: a definition the store does not have (or an id that
// is not a number from -32768 to 32767) is 404, and every error of the chart's own (a bad
// date, a number field that is not a number, the filter's refusal, a data source that does not
// open, a failing statement, an error while drawing) is 422 with its text. So is every bound
// of the page (platform/page_bounds.h) the chart passes: the rows of its statement, what its
// rows, tables and drawing hold (the private buffer counts against the page asking), and the
// page's deadline.
//
// Thread safety: an ImageChart belongs to the one page (and thread) that runs it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "component/graph.h"
#include "images/image_answer.h"
#include "platform/host.h"
#include "platform/page_objects.h"
#include "render/chart_request.h"

namespace orvo {

// The seven request fields of a chart, as the chart page takes them (id_tu, time1, time2,
// str1, str2, int1, int2): a missing field is Empty (0 or "").
struct ImageFields {
  Variant id, time1, time2, str1, str2, int1, int2;
};

class ImageChart {
 public:
  // `folder` is the component's folder; `page` the context of the page asking, which must
  // outlive this object.
  ImageChart(std::string folder, std::shared_ptr<ScriptingContext> page);
  ~ImageChart();
  ImageChart(const ImageChart&) = delete;
  ImageChart& operator=(const ImageChart&) = delete;

  // Loads the definition, fills the tags, lets the filter check the statement and runs it.
  // Returns the answer when there is nothing more to do (404, 422); nullopt when rows() is
  // open (possibly without rows). Call once.
  std::optional<ImageAnswer> open(const ImageFields& fields);

  // After a successful open(): the statement's result, before its first row.
  Recordset& rows();

  // After a successful open(): the chart as a standalone SVG document, or 422 when the result
  // has no rows, the kind draws no chart, or drawing fails.
  ImageAnswer drawSvg();

 private:
  class CapturingContext;

  std::optional<ImageAnswer> openSteps(Recordset& definition, const ImageFields& fields);

  std::shared_ptr<PageResponse> captured_;
  std::shared_ptr<Graph> graph_;
  std::shared_ptr<ScriptingContext> context_;
  ChartPlacement placement_;
  ChartResult result_;  // the statement's rows, after a successful open()
  bool bound_ = false;
};

}  // namespace orvo
