// The output of a chart: the vocabulary of the page's markup (VML, SVG, or a chart image's SVG
// document or PNG: Graph::chartMarkup) and the frame of drawing one chart through it, so that
// a chart is finished also when an error ends its drawing.
#pragma once

#include <memory>

#include "component/graph.h"
#include "render/chart_vocabulary.h"
#include "render/vml_writer.h"

namespace orvo {

// The vocabulary of the markup of `graph`'s page, writing into its response; it belongs to that
// page (and its thread) and must not outlive it. `wrapping` is the
// VML renderer's choice of conditional blocks around lines and the background; SVG has none.
std::unique_ptr<ChartVocabulary> chartVocabulary(Graph& graph, Wrapping wrapping);

// Runs draw() and then finishes the chart on `out`, also when draw() fails: what was drawn
// before the error is then in the page (SVG: a closed <svg>) before the error goes on.
template <typename Draw>
void drawChart(ChartVocabulary& out, Draw draw) {
  try {
    draw();
  } catch (...) {
    out.finish();
    throw;
  }
  out.finish();
}

}  // namespace orvo
