// Graph::table3: the pie chart. One sector per row inside the ellipse that fills the chart's
// box, its angle in proportion to the row's value; style "A" names the rows in a legend to
// the right of the pie, style "B" with a leader per sector ending in a text. Any other style
// draws only the sectors and the title.
#include <algorithm>
#include <cmath>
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
  PieChart(ChartVocabulary& out, const Box& box, const ColourTable& colours,
           const VariantArray& labels, const std::vector<double>& values)
      : out_(out),
        box_(box),
        colours_(colours),
        labels_(labels),
        values_(values),
        sum_(sumOf(values)),
        rows_(static_cast<int32_t>(values.size()) - 1) {}

  // The sectors in row order; start and sweep are cut down to whole units separately.
  void drawSectors() {
    double fraction = 0;
    for (int32_t i = 1; i <= rows_; ++i) {
      const double start = std::floor(kFullTurn * fraction);
      const double sweep = std::floor(share(kFullTurn * value(i)));
      if (out_.showsCaptions()) {
        out_.sector(box_, start, sweep, colours_.light(i), colours_.strong(i),
                    ShapeCaption{label(i), value(i), percent(i)});
      } else {
        out_.sector(box_, start, sweep, colours_.light(i), colours_.strong(i));
      }
      fraction += share(value(i));
    }
  }

  // The legend to the right of the pie: a frame and one 30 px line per row.
  void drawLegend() {
    const double right = box_.left + box_.width;
    out_.legendFrame(Box{right + 20, box_.top + 20, 180, rows_ * kLegendRowHeight + 20});
    for (int32_t i = 1; i <= rows_; ++i) {
      drawLegendRow(i, right, (box_.top + 30) + (i - 1) * kLegendRowHeight);
    }
  }

  // One leader per sector, pointing at the middle of its arc.
  void drawLeaders() {
    double fraction = 0;
    for (int32_t i = 1; i <= rows_; ++i) {
      const double a = (kPi * 2) * ((value(i) / (sum_ * 2)) + fraction);
      drawLeader(i, leaderAt(box_, a));
      fraction += share(value(i));
    }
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
  const Box box_;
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
  const Box box{CDbl(table_x), CDbl(table_y), CDbl(all_width), CDbl(all_height)};

  const auto out = chartVocabulary(*this, Wrapping::kBare);
  drawChart(*out, [&] {
    out->expect(pieChartShapes(values.size() - 1));
    PieChart chart(*out, box, colours, labels, values);
    chart.drawSectors();
    if (isStyle(table_type, "A")) {
      chart.drawLegend();
    } else if (isStyle(table_type, "B")) {
      chart.drawLeaders();
    }
    std::string scratch;
    out->title(box.left, (box.top + box.height) + 20, box.width, textOf(biaoti_tu, scratch));
  });
  return Variant();
}

}  // namespace orvo
