// The vocabulary of a page's markup.
#include "render/chart_output.h"

#include <stdexcept>

#include "render/svg_writer.h"

namespace orvo {

std::unique_ptr<ChartVocabulary> chartVocabulary(Graph& graph, Wrapping wrapping) {
  switch (graph.chartMarkup()) {
    case Markup::kSvg:
      return std::make_unique<SvgWriter>(graph.response());
    case Markup::kSvgDocument:
      return std::make_unique<SvgWriter>(graph.response(), SvgWriter::Frame::kDocument);
    case Markup::kPng:
      // The picture writer is a callable kept on the graph, so it must be set before a PNG chart
      // is drawn; table1 gets here before drawChart, so this throw leaves no chart to finish.
      if (!graph.pictureVocabulary)
        throw std::logic_error("a picture was asked for without its writer");
      return graph.pictureVocabulary(graph);
    case Markup::kVml:
      break;
  }
  // Only VML uses the wrapping choice; the other markups ignore it.
  return std::make_unique<VmlWriter>(graph.response(), wrapping);
}

}  // namespace orvo
