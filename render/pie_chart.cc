// Graph::table3: the pie chart. One sector per row inside the ellipse that fills the chart's
// box, its angle in proportion to the row's value; style "A" names the rows in a legend to
// the right of the pie, style "B" with a leader per sector ending in a text. Any other style
// draws only the sectors and the title.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "render/chart_output.h"
#include "render/chart_tables.h"
#include "render/percent_text.h"
#include "render/renderer_arguments.h"

namespace orvo {
namespace {

// A full turn in the fixed-point degrees (1/65536 degree) of the VML arc command.
constexpr double kFullTurn = 23592960;
// π as the 15-digit literal the leader positions are computed with.
constexpr double kPi = 3.14159265358979;

// The sum of the values, added in row order.
double sumOf(const std::vector<double>& values) {
  double sum = 0;
  for (size_t i = 1; i < values.size(); ++i) sum += values[i];
  return sum;
}

// The number a position or size reads as, nullopt for one that is no number.
std::optional<double> numberOf(const Variant& value) {
  try {
    return CDbl(value);
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

// The chart's position and size as the table3 call gives them. The sectors write them as
// they stand; everything else converts the ones it computes with at the point it needs them,
// so that one that is no number fails there, after the pieces written before it.
class PieArguments {
 public:
  PieArguments(const Variant& left, const Variant& top, const Variant& width, const Variant& height)
      : left_(left), top_(top), width_(width), height_(height) {}

  // The placement of every sector; it refers to texts kept in this object.
  SectorPlacement sectorPlacement() {
    SectorPlacement placement{textOf(left_, texts_[0]), textOf(top_, texts_[1]),
                              textOf(width_, texts_[2]), textOf(height_, texts_[3]), std::nullopt};
    const auto left = numberOf(left_), top = numberOf(top_);
    const auto width = numberOf(width_), height = numberOf(height_);
    if (left && top && width && height) placement.box = Box{*left, *top, *width, *height};
    return placement;
  }

  // Each reads its argument as a number; one that is no number fails (13, Null 94).
  double left() const { return CDbl(left_); }
  double top() const { return CDbl(top_); }
  double width() const { return CDbl(width_); }
  double height() const { return CDbl(height_); }

  // The whole box, read in the order a leader's arithmetic uses them: the left edge and the
  // width for its x, the top and the height for its y.
  Box box() const {
    const double x = left();
    const double w = width();
    const double y = top();
    return Box{x, y, w, height()};
  }

 private:
  const Variant& left_;
  const Variant& top_;
  const Variant& width_;
  const Variant& height_;
  std::string texts_[4];
};

// The points of one leader: inside the sector, outside the rim, and the end of the
// horizontal line with the left edge of its text box.
struct Leader {
  double x1, y1, x2, y2, x3, textLeft;
};

// The leader of a sector whose middle lies at angle `a` (radians) in `box`.
Leader leaderAt(const Box& box, double a) {
  const double cx = box.left + box.width / 2;
  const double cy = box.top + box.height / 2;
  Leader leader{};
  leader.x1 = cx + ((std::cos(a) * box.width) * 3) / 8;
  leader.y1 = cy - ((std::sin(a) * box.height) * 3) / 8;
  leader.x2 = cx + ((std::cos(a) * box.width) * 3) / 4;
  leader.y2 = cy - ((std::sin(a) * box.height) * 3) / 4;
  // A sector centred exactly on the vertical through the centre turns left.
  const bool turnsRight = leader.x2 > cx;
  leader.x3 = turnsRight ? leader.x2 + 20 : leader.x2 - 20;
  leader.textLeft = turnsRight ? leader.x3 : leader.x3 - 100;
  return leader;
}

// The most a pie chart of `rows` sectors draws, with a legend (a frame, per row a swatch and
// two labels) or leaders (per row a dot, two lines and a label), and the title.
ChartShapes pieChartShapes(size_t rows) {
  ChartShapes shapes;
  shapes.sectors = rows;
  shapes.rects = 1 + rows;
  shapes.labels = 2 * rows + 1;
  shapes.points = rows;
  shapes.lines = 2 * rows;
  return shapes;
}

class PieChart {
 public:
  PieChart(ChartVocabulary& out, PieArguments& arguments, const ColourTable& colours,
           const VariantArray& labels, const std::vector<double>& values)
      : out_(out),
        arguments_(arguments),
        colours_(colours),
        labels_(labels),
        values_(values),
        sum_(sumOf(values)),
        rows_(static_cast<int32_t>(values.size()) - 1) {}

  // The sectors in row order; start and sweep are cut down to whole units separately. They
  // are placed by the chart's position and size as they stand, with no arithmetic on them.
  void drawSectors() {
    const SectorPlacement placement = arguments_.sectorPlacement();
    double fraction = 0;
    for (int32_t i = 1; i <= rows_; ++i) {
      const double start = std::floor(kFullTurn * fraction);
      const double sweep = std::floor(share(kFullTurn * value(i)));
      if (out_.showsCaptions()) {
        out_.sector(placement, start, sweep, colours_.light(i), colours_.strong(i),
                    ShapeCaption{label(i), value(i), percent(i)});
      } else {
        out_.sector(placement, start, sweep, colours_.light(i), colours_.strong(i));
      }
      fraction += share(value(i));
    }
  }

  // The legend to the right of the pie: a frame and one 30 px line per row. It reads the
  // left edge, the width and the top, never the height.
  void drawLegend() {
    const double right = arguments_.left() + arguments_.width();
    const double top = arguments_.top();
    out_.legendFrame(Box{right + 20, top + 20, 180, rows_ * kLegendRowHeight + 20});
    for (int32_t i = 1; i <= rows_; ++i) {
      drawLegendRow(i, right, (top + 30) + (i - 1) * kLegendRowHeight);
    }
  }

  // One leader per sector, pointing at the middle of its arc.
  void drawLeaders() {
    if (rows_ < 1) return;
    const Box box = arguments_.box();
    double fraction = 0;
    for (int32_t i = 1; i <= rows_; ++i) {
      const double a = (kPi * 2) * ((value(i) / (sum_ * 2)) + fraction);
      drawLeader(i, leaderAt(box, a));
      fraction += share(value(i));
    }
  }

  // The title under the pie's box: its top is computed from the top and the height.
  void drawTitle(const Variant& text) {
    const double top = (arguments_.top() + arguments_.height()) + 20;
    std::string scratch;
    out_.title(arguments_.left(), top, arguments_.width(), textOf(text, scratch));
  }

 private:
  void drawLegendRow(int32_t i, double right, double top) {
    out_.labelBox(Box{right + 25, top, 60, kLegendRowHeight});
    out_.labelText(Align::kLeft, label(i));
    out_.swatch(right + 80, top + 3, colours_.light(i), colours_.strong(i));
    out_.labelBox(Box{right + 110, top, 100, kLegendRowHeight});
    out_.legendValueText(value(i), percent(i));
  }

  void drawLeader(int32_t i, const Leader& leader) {
    out_.dot(leader.x1, leader.y1);
    out_.leaderLine(leader.x1, leader.y1, leader.x2, leader.y2);
    out_.leaderLine(leader.x2, leader.y2, leader.x3, leader.y2);
    out_.labelBox(Box{leader.textLeft, leader.y2 - 10, 200, kLeaderTextHeight});
    out_.leaderText(label(i), value(i), percent(i));
  }

  // x / S; a sum of 0 fails with division by zero, which the first sector's sweep meets
  // before anything is written.
  double share(double x) const {
    if (sum_ == 0) raise(errc::kDivisionByZero);
    return x / sum_;
  }

  double value(int32_t i) const { return values_[static_cast<size_t>(i)]; }
  // The percentage text of row i, made once: sectors that show captions and the legend or
  // the leaders share it.
  const std::string& percent(int32_t i) {
    if (percents_.empty()) percents_.resize(values_.size());
    std::string& text = percents_[static_cast<size_t>(i)];
    if (text.empty()) text = percentText(share(value(i) * 100));
    return text;
  }
  std::string_view label(int32_t i) { return textOf(labels_.at(i, 0), scratch_); }

  ChartVocabulary& out_;
  PieArguments& arguments_;
  const ColourTable& colours_;
  const VariantArray& labels_;
  const std::vector<double>& values_;
  const double sum_;
  const int32_t rows_;  // n, the number of sectors
  std::string scratch_;
  std::vector<std::string> percents_;  // index 0 unused
};

}  // namespace

Variant Graph::table3(Variant& t, Variant& total1, Variant& total, Variant& table_x,
                      Variant& table_y, Variant& all_width, Variant& all_height,
                      Variant& table_type, Variant& biaoti_tu) {
  const ColourTable colours(*this, CLng(t), ColourTable::kPieStrongSeven);
  const VariantArray& labels = tableOf(total1);
  const std::vector<double> values = readValues(tableOf(total), labels.rows() - 1);
  PieArguments arguments(table_x, table_y, all_width, all_height);

  const auto out = chartVocabulary(*this, Wrapping::kBare);
  drawChart(*out, [&] {
    out->expect(pieChartShapes(values.size() - 1));
    PieChart chart(*out, arguments, colours, labels, values);
    chart.drawSectors();
    if (isStyle(table_type, "A")) {
      chart.drawLegend();
    } else if (isStyle(table_type, "B")) {
      chart.drawLeaders();
    }
    chart.drawTitle(biaoti_tu);
  });
  return Variant();
}

}  // namespace orvo
