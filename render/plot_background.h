// The first element of the bar and line charts: the shaded plot background, and the plot area
// read from the chart's position and size arguments.
// Thread safety: writes only into the vocabulary given, which belongs to one page.
#pragma once

#include "platform/variant.h"
#include "render/chart_geometry.h"
#include "render/chart_vocabulary.h"

namespace orvo {

// Writes the plot background and returns the plot area. Only the left edge is computed
// before the background; the top, width and height are written as they stand and read as
// numbers after it, where they are first used in arithmetic. So a top, width or height that
// is not a number fails with type mismatch (a Null with 94) after the background is written,
// and a left position that is not a number fails before it.
PlotArea drawPlotBackground(ChartVocabulary& out, const Variant& left, const Variant& top,
                            const Variant& width, const Variant& height);

}  // namespace orvo
