// drawPlotBackground: the plot background written before the plot's size is read.
#include "render/plot_background.h"

#include <string>

#include "platform/convert.h"
#include "render/renderer_arguments.h"

namespace orvo {

PlotArea drawPlotBackground(ChartVocabulary& out, const Variant& left, const Variant& top,
                            const Variant& width, const Variant& height) {
  const double x = CDbl(left);
  std::string topText, widthText, heightText;
  out.background(BackgroundPlacement{x + PlotArea::kLabelColumn, textOf(top, topText),
                                     textOf(width, widthText), textOf(height, heightText)});
  return PlotArea{x, CDbl(top), CDbl(width), CDbl(height)};
}

}  // namespace orvo
