// The vocabulary of a page's markup.
#include "render/chart_output.h"

#include "images/cairo_writer.h"
#include "images/png_scale.h"
#include "render/svg_writer.h"

namespace orvo {

std::unique_ptr<ChartVocabulary> chartVocabulary(Graph& graph, Wrapping wrapping) {
  switch (graph.chartMarkup()) {
    case Markup::kSvg:
      return std::make_unique<SvgWriter>(graph.response());
    case Markup::kSvgDocument:
      return std::make_unique<SvgWriter>(graph.response(), SvgWriter::Frame::kDocument);
    case Markup::kPng:
      // The image route refuses another scale before it draws.
      return std::make_unique<CairoWriter>(graph.response(),
                                           pngScaleOf(graph.request().item("scale")).value_or(1));
    case Markup::kVml:
      break;
  }
  return std::make_unique<VmlWriter>(graph.response(), wrapping);
}

}  // namespace orvo
