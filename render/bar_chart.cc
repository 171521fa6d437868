// Graph::table1: the bar chart. Vertical bars (style "A") rise from the bottom axis with the
// value scale up the left axis; horizontal bars (style "B") grow right from the left axis with
// the scale along the bottom. Both stand before a 3-D back wall offset up and right by half
// the extrusion depth. Any other style draws only the background, the axes and the title.
#include <string>
#include <string_view>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "render/chart_geometry.h"
#include "render/chart_output.h"
#include "render/chart_tables.h"
#include "render/plot_background.h"
#include "render/renderer_arguments.h"

namespace orvo {
namespace {

// The largest value, never below 0.
double largestValue(const std::vector<double>& values) {
  double max = 0;
  for (size_t i = 1; i < values.size(); ++i) {
    if (max < values[i]) max = values[i];
  }
  return max;
}

// The most a bar chart of `bars` bars draws: the axes, the back wall and five scale steps of
// three lines and a label each, then per bar the bar, its value and its category, and the title.
ChartShapes barChartShapes(size_t bars) {
  ChartShapes shapes;
  shapes.lines = 3 + 5 * 3;
  shapes.labels = 5 + 2 * bars + 1;
  shapes.bars = bars;
  return shapes;
}

class BarChart {
 public:
  BarChart(ChartVocabulary& out, const PlotArea& plot, const ColourTable& colours,
           const VariantArray& table, const std::vector<double>& values, double scaleTop)
      : out_(out),
        plot_(plot),
        colours_(colours),
        table_(table),
        values_(values),
        scaleTop_(scaleTop),
        bars_(static_cast<double>(values.size() - 1)) {}

  // The axes; the background is written before the chart is made.
  void drawFrame() {
    out_.plainLine(plot_.left(), plot_.bottom(), plot_.right(), plot_.bottom());
    out_.plainLine(plot_.left(), plot_.y, plot_.left(), plot_.bottom());
  }

  void drawVertical(const Variant& thickness, const Variant& barWidth) {
    const double bw = CDbl(barWidth);
    const double gap = (plot_.width - bw * bars_) / bars_;
    const double depth = CDbl(thickness);
    drawVerticalScale(depth / 2);
    for (int32_t i = 1; i < static_cast<int32_t>(values_.size()); ++i) {
      drawVerticalBar(i, gap, bw, depth, depth / 2);
    }
  }

  void drawHorizontal(const Variant& thickness, const Variant& barWidth) {
    const double bw = CDbl(barWidth);
    const double gap = (plot_.height - bw * bars_) / bars_;
    const double depth = CDbl(thickness);
    drawHorizontalScale(depth / 2);
    for (int32_t i = 1; i < static_cast<int32_t>(values_.size()); ++i) {
      drawHorizontalBar(i, gap, bw, depth, depth / 2);
    }
  }

 private:
  // Back wall edge, then per step: diagonal, wall line, tick and label, labels from the top
  // edge down, reading ScaleTop down to one step.
  void drawVerticalScale(double d) {
    const double p = plot_.left();
    const double b = plot_.bottom();
    out_.gridLine(p + d, plot_.y, p + d, b - d);
    double label = scaleTop_;
    forEachScaleStep(plot_.height, [&](double c) {
      out_.gridLine(p, (b - d) - c, p + d, b - c);
      out_.gridLine(p + d, (b - d) - c, plot_.right(), (b - d) - c);
      out_.plainLine(plot_.tickStart(), plot_.y + c, p, plot_.y + c);
      out_.openLabelGroup();
      out_.label(Box{plot_.x, plot_.y + c, PlotArea::kLabelColumn, kLabelHeight}, Align::kRight,
                 label, LabelEnd::kCloseGroup);
      label -= scaleTop_ / 5;
    });
  }

  // d is the back wall's offset, where the bar's extrusion is seen to end.
  void drawVerticalBar(int32_t i, double gap, double bw, double thickness, double d) {
    const double pos = ((plot_.left() + gap / 2) + gap * (i - 1)) + bw * (i - 1);
    const double fraction = values_[i] / scaleTop_;
    const double top = plot_.y + plot_.height * (1 - fraction);
    out_.bar(Box{pos, top, bw, plot_.height * fraction}, colours_.strong(i), colours_.light(i),
             thickness, d, BarGradient::kVertical, caption(i));
    out_.label(Box{pos, top - bw, gap + 15, kLabelHeight}, Align::kCenter, values_[i]);
    out_.label(Box{pos - gap / 2, plot_.bottom() + 1, gap + bw, kLabelHeight}, Align::kCenter,
               categoryLabel(i));
  }

  // Wall floor, then per step: diagonal, wall line, tick and label, labels from the left
  // reading one step up to ScaleTop, each ending at its tick.
  void drawHorizontalScale(double d) {
    const double p = plot_.left();
    const double b = plot_.bottom();
    out_.gridLine(p + d, b - d, p + plot_.width, b - d);
    double label = scaleTop_ / 5;
    forEachScaleStep(plot_.width, [&](double c) {
      const double tick = (p + c) + plot_.width / 5;
      out_.gridLine(p + c, b - d, (p + d) + c, b);
      out_.gridLine((p + d) + c, b - d, (p + d) + c, plot_.y);
      out_.plainLine(tick, b, tick, b + PlotArea::kTickLength);
      out_.openLabelGroup();
      out_.label(Box{tick - PlotArea::kLabelColumn, b, PlotArea::kLabelColumn, kLabelHeight},
                 Align::kRight, label, LabelEnd::kCloseGroup);
      label += scaleTop_ / 5;
    });
  }

  void drawHorizontalBar(int32_t i, double gap, double bw, double thickness, double d) {
    const double top = plot_.y + (((gap / 2) + gap * (i - 1)) + bw * (i - 1));
    const double length = plot_.width * (values_[i] / scaleTop_);
    out_.bar(Box{plot_.left(), top, length, bw}, colours_.strong(i), colours_.light(i), thickness,
             d, BarGradient::kHorizontal, caption(i));
    out_.label(Box{(plot_.left() + length) + thickness / 2, top, gap + 15, kLabelHeight},
               Align::kCenter, values_[i]);
    out_.label(Box{plot_.x, top, PlotArea::kLabelColumn, kLabelHeight}, Align::kRight,
               categoryLabel(i));
  }

  std::string_view categoryLabel(int32_t i) { return textOf(table_.at(i, 2), scratch_); }

  // What bar i stands for, when the output shows it (its label is read again for its box).
  ShapeCaption caption(int32_t i) {
    if (!out_.showsCaptions()) return {};
    return ShapeCaption{textOf(table_.at(i, 2), captionScratch_), values_[i]};
  }

  ChartVocabulary& out_;
  const PlotArea& plot_;
  const ColourTable& colours_;
  const VariantArray& table_;
  const std::vector<double>& values_;
  const double scaleTop_;
  const double bars_;  // n, the number of bars
  std::string scratch_;
  std::string captionScratch_;
};

}  // namespace

Variant Graph::table1(Variant& t, Variant& total, Variant& table_x, Variant& table_y,
                      Variant& thickness, Variant& table_width, Variant& all_width,
                      Variant& all_height, Variant& table_type, Variant& biaoti_tu) {
  const ColourTable colours(*this, CLng(t));
  const VariantArray& table = tableOf(total);
  const std::vector<double> values = readValues(table, table.rows() - 1);
  const double scaleTop = ScaleTop(largestValue(values));

  const auto out = chartVocabulary(*this, Wrapping::kConditional);
  drawChart(*out, [&] {
    out->expect(barChartShapes(values.size() - 1));
    const PlotArea plot = drawPlotBackground(*out, table_x, table_y, all_width, all_height);
    BarChart chart(*out, plot, colours, table, values, scaleTop);
    chart.drawFrame();
    if (isStyle(table_type, "A")) {
      chart.drawVertical(thickness, table_width);
    } else if (isStyle(table_type, "B")) {
      chart.drawHorizontal(thickness, table_width);
    }
    std::string scratch;
    out->title(plot.left(), plot.bottom() + 20, plot.width, textOf(biaoti_tu, scratch));
  });
  return Variant();
}

}  // namespace orvo
