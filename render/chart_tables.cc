// ScaleTop, the far end of the value axis of bar and line charts, and ColourTable, the light
// and strong colours of bar and pie rows.
#include "render/chart_tables.h"

#include <algorithm>
#include <cmath>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace orvo {

// Works in doubles: every whole number and power of ten involved is exact below 10^15 (the
// supported range), and m / p never rounds across a whole number there.
double ScaleTop(double max) {
  const double m = std::floor(max);
  if (!(m > 9)) return m > 4 ? 10 : 5;
  if (!std::isfinite(m)) return m;
  double p = 10;  // 10^(digits of m - 1)
  while (m / p >= 10) p *= 10;
  const double leading = std::floor(m / p);
  const double second = std::floor(m / (p / 10)) - leading * 10;
  return second > 4 ? (leading + 1) * p : leading * p + p / 2;
}

namespace {

struct ColourPair {
  std::string_view light;
  std::string_view strong;
};

// Rows 1 to 7; the strong colour of row 7 depends on the chart.
constexpr ColourPair kFixedColours[6] = {{"#d1ffd1", "#00ff00"}, {"#ffbbbb", "#ff0000"},
                                         {"#ffe3bb", "#ff9900"}, {"#cff4f3", "#33cccc"},
                                         {"#d9d9e5", "#666699"}, {"#ffc7ab", "#993300"}};
constexpr std::string_view kLightSeven = "#ecffb7";

}  // namespace

ColourTable::ColourTable(Graph& graph, int32_t rows, std::string_view strongSeven) {
  if (rows < 1) raise(errc::kSubscriptOutOfRange);
  const size_t size = static_cast<size_t>(rows) + 1;
  light_.resize(size);
  strong_.resize(size);
  // Rows 1 to 7 have fixed colours; only the rows after them draw a random one.
  for (size_t row = 8; row < size; ++row) {
    graph.reseedColour(static_cast<int32_t>(row));
    std::string digits = CStr(graph.makeColor(Variant(6)));
    light_[row] = "#" + digits;
    strong_[row] = "#66" + digits.substr(std::min<size_t>(1, digits.size()), 4);
  }
  for (size_t row = 1; row < size && row <= 6; ++row) {
    light_[row] = kFixedColours[row - 1].light;
    strong_[row] = kFixedColours[row - 1].strong;
  }
  if (size > 7) {
    light_[7] = kLightSeven;
    strong_[7] = strongSeven;
  }
}

const std::string& ColourTable::light(int32_t row) const {
  if (row < 1 || static_cast<size_t>(row) >= light_.size()) raise(errc::kSubscriptOutOfRange);
  return light_[static_cast<size_t>(row)];
}

const std::string& ColourTable::strong(int32_t row) const {
  if (row < 1 || static_cast<size_t>(row) >= strong_.size()) raise(errc::kSubscriptOutOfRange);
  return strong_[static_cast<size_t>(row)];
}

}  // namespace orvo
