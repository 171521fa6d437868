// Graph::table2: the line chart. One polyline per series over a shared category axis: the
// first column of the series table holds the category labels, every further column a series
// drawn in the colour, stroke weight, dash style and point marker of its style text, with its
// caption in a legend over the right end of the plot. Points sit at the left edges of equal
// category slots; the value scale runs from 0 at the bottom edge to ScaleTop at the top.
//
// A Null value has no point: it gets no marker, and no segment is drawn from or to it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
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

// Category ticks reach this far below the plot.
constexpr double kCategoryTickLength = 15;
// The legend box: its left edge lies this far right of table_x + all_width (50 px inside the
// plot's right edge); captions and swatches are placed from the same point.
constexpr double kLegendOffset = 20;
constexpr double kLegendWidth = 100;
constexpr double kLegendCaptionOffset = 25;
constexpr double kLegendCaptionWidth = 60;
constexpr double kLegendSwatchOffset = 80;

// How many series the loops over 1..line_no visit.
int32_t seriesCountOf(double lineNo) {
  if (!(lineNo >= 1)) return 0;
  return static_cast<int32_t>(std::min(std::floor(lineNo), 2147483647.0));
}

// The values of rows 1..rows and series 1..series, read as numbers; a Null has no value.
class SeriesValues {
 public:
  // Reads row by row, each row series by series, so the first cell that does not read as a
  // number (13) or lies outside the table (9) is the one that fails.
  SeriesValues(const VariantArray& table, int32_t rows, int32_t series) : series_(series) {
    for (int32_t r = 1; r <= rows; ++r) {
      for (int32_t s = 1; s <= series; ++s) {
        const Variant& cell = table.at(r, s);
        cells_.push_back(cell.isNull() ? std::nullopt : std::optional<double>(CDbl(cell)));
      }
    }
  }

  const std::optional<double>& at(int32_t row, int32_t series) const {
    return cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(series_) +
                  static_cast<size_t>(series - 1)];
  }

  // The largest value, never below 0; Nulls are passed over.
  double largest() const {
    double max = 0;
    for (const std::optional<double>& value : cells_) {
      if (value && max < *value) max = *value;
    }
    return max;
  }

 private:
  int32_t series_;
  std::vector<std::optional<double>> cells_;
};

// The style texts of series 1..series (row 0 of the table), all split before any is drawn.
std::vector<SeriesStyle> readStyles(const VariantArray& table, int32_t series) {
  std::vector<SeriesStyle> styles;
  for (int32_t s = 1; s <= series; ++s) styles.push_back(parseSeriesStyle(CStr(table.at(0, s))));
  return styles;
}

// A line or point type code of a style, read as a number when it is first needed, so that a
// code that does not read as one fails where it is used.
class StyleCode {
 public:
  explicit StyleCode(const std::string& text) : text_(text) {}
  double number() {
    if (!read_) {
      number_ = CDbl(Variant(text_));
      read_ = true;
    }
    return number_;
  }

 private:
  const std::string& text_;
  bool read_ = false;
  double number_ = 0;
};

// The most a line chart of `rows` rows and `series` series draws: the value grid (five steps
// of a grid line, a tick and a label), the axes, per series a segment between neighbouring
// points and a marker per point, per row a category tick and label, the legend's frame and a
// caption and swatch per series, and the title.
ChartShapes lineChartShapes(size_t rows, size_t series) {
  ChartShapes shapes;
  shapes.lines = 5 * 2 + 2 + rows;
  shapes.labels = 5 + rows + series + 1;
  shapes.segments = series * (rows > 0 ? rows - 1 : 0);
  shapes.points = series * rows;
  shapes.rects = 1 + series;
  return shapes;
}

class LineChart {
 public:
  LineChart(ChartVocabulary& out, const PlotArea& plot, const VariantArray& table, int32_t rows,
            const SeriesValues& values, double scaleTop)
      : out_(out), plot_(plot), table_(table), rows_(rows), values_(values), scaleTop_(scaleTop) {}

  void drawFrame() {
    drawValueGrid();
    out_.plainLine(plot_.left(), plot_.bottom(), plot_.right(), plot_.bottom());
    out_.plainLine(plot_.left(), plot_.y, plot_.left(), plot_.bottom());
  }

  // Per point: the segment to the next point (opening tag, dash, closing tag), then the
  // point's marker.
  void drawSeries(int32_t s, const SeriesStyle& style) {
    StyleCode lineType(style.line_type);
    StyleCode pointType(style.point_type);
    for (int32_t i = 1; i <= rows_; ++i) {
      const std::optional<double>& here = values_.at(i, s);
      if (i < rows_) {
        const std::optional<double>& next = values_.at(i + 1, s);
        if (here && next) {
          out_.segmentOpen(xOf(i), yOf(*here), xOf(i + 1), yOf(*next), style.colour,
                           style.stroke_weight, style.caption);
          out_.dash(lineType.number());
          out_.segmentClose();
        }
      }
      if (here) {
        out_.marker(pointType.number(), xOf(i), yOf(*here), style.colour, caption(i, *here, style));
      }
    }
  }

  void drawCategories() {
    const double slot = plot_.width / rows_;
    std::string scratch;
    for (int32_t r = 1; r <= rows_; ++r) {
      const double x = xOf(r);
      out_.plainLine(x, plot_.bottom(), x, plot_.bottom() + kCategoryTickLength);
      out_.labelBox(Box{x, plot_.bottom(), slot, kLabelHeight});
      out_.labelText(Align::kLeft, textOf(table_.at(r, 0), scratch));
    }
  }

  // The frame, then per series a caption row kLegendRowHeight high: caption and swatch.
  void drawLegend(double lineNo, const std::vector<SeriesStyle>& styles) {
    const double origin = plot_.x + plot_.width;
    out_.legendFrame(
        Box{origin + kLegendOffset, plot_.y, kLegendWidth, kLegendRowHeight * lineNo + 20});
    for (size_t k = 0; k < styles.size(); ++k) {
      const double top = (plot_.y + 10) + kLegendRowHeight * static_cast<double>(k);
      out_.labelBox(Box{origin + kLegendCaptionOffset, top, kLegendCaptionWidth, kLegendRowHeight});
      out_.legendCaption(styles[k].caption);
      out_.swatch(origin + kLegendSwatchOffset, top + 4, styles[k].colour, styles[k].colour);
    }
  }

 private:
  // What point i of a series stands for, when the output shows it.
  ShapeCaption caption(int32_t i, double value, const SeriesStyle& style) {
    if (!out_.showsCaptions()) return {};
    return ShapeCaption{textOf(table_.at(i, 0), captionScratch_), value, {}, style.caption};
  }

  // Grid lines counted from the bottom edge, ticks and labels from the top edge; the labels
  // read ScaleTop down to one fifth of it.
  void drawValueGrid() {
    double label = scaleTop_;
    forEachScaleStep(plot_.height, [&](double i) {
      const double grid = plot_.bottom() - i;
      out_.gridLine(plot_.left(), grid, plot_.right(), grid);
      out_.plainLine(plot_.tickStart(), plot_.y + i, plot_.left(), plot_.y + i);
      out_.labelBox(Box{plot_.x, plot_.y + i, PlotArea::kLabelColumn, kLabelHeight});
      out_.labelText(Align::kRight, label);
      label -= scaleTop_ / 5;
    });
  }

  // Point r sits at the left edge of the r-th of `rows` equal slots of the plot width.
  double xOf(int32_t r) const {
    return plot_.left() + (static_cast<double>(r - 1) * plot_.width) / rows_;
  }
  double yOf(double value) const {
    return plot_.y + (plot_.height / scaleTop_) * (scaleTop_ - value);
  }

  ChartVocabulary& out_;
  const PlotArea& plot_;
  const VariantArray& table_;
  const int32_t rows_;  // RowCount
  const SeriesValues& values_;
  const double scaleTop_;
  std::string captionScratch_;
};

}  // namespace

Variant Graph::table2(Variant& total2, Variant& table_x, Variant& table_y, Variant& all_width,
                      Variant& all_height, Variant& line_no, Variant& biaoti_tu) {
  const VariantArray& table = tableOf(total2);
  const int32_t rows = table.rows() - 1;
  const double lineNo = CDbl(line_no);
  const int32_t series = seriesCountOf(lineNo);
  const SeriesValues values(table, rows, series);
  const double scaleTop = ScaleTop(values.largest());

  const auto out = chartVocabulary(*this, Wrapping::kBare);
  drawChart(*out, [&] {
    out->expect(lineChartShapes(static_cast<size_t>(std::max(rows, 0)),
                                static_cast<size_t>(series)));
    const PlotArea plot = drawPlotBackground(*out, table_x, table_y, all_width, all_height);
    LineChart chart(*out, plot, table, rows, values, scaleTop);
    chart.drawFrame();
    const std::vector<SeriesStyle> styles = readStyles(table, series);
    for (int32_t s = 1; s <= series; ++s) chart.drawSeries(s, styles[static_cast<size_t>(s - 1)]);
    chart.drawCategories();
    chart.drawLegend(lineNo, styles);
    std::string scratch;
    out->title(plot.left(), plot.bottom() + 20, plot.width, textOf(biaoti_tu, scratch));
  });
  return Variant();
}

}  // namespace orvo
