// What the chart driver hands to the renderers and the rules they share:
//  - ValueTable (rows 0..RowCount, columns 0..2): (i, 1) the value of row i as a 32-bit
//    integer, (i, 2) its label; LabelValueTable (rows 0..RowCount, columns 0..1): (i, 0) the
//    label, (i, 1) the value; SeriesTable (rows 0..RowCount, columns 0..FieldCount-1): (i, j)
//    field j of row i as returned, (0, j) the SeriesStyle text of series j. Row 0 and column
//    0 hold nothing else. All three are VariantArray values (platform/variant.h).
//  - SeriesStyle: "colour,stroke weight,line type,point type,caption" of a line series.
//  - ScaleTop: the value at the far end of the value axis of bar and line charts.
//  - ColourTable: the light and strong colour of each bar or pie row.
//
// Thread safety: ScaleTop and parseSeriesStyle keep no state; seriesStyleFor and ColourTable
// draw from the Graph's colour generator, so they run on the thread of the Graph's page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace orvo {

class Graph;

// The style prefixes of series 1 to 10; the field name follows as the caption.
inline constexpr std::array<std::string_view, 10> DefaultSeriesStyles = {
    "#FF0000,1.5,1,2,", "#0000FF,1,2,3,", "#014050,1,3,1,", "#004D00,1,1,3,", "#d04D00,1,4,1,",
    "#0099CC,1,1,2,",   "#993366,1,1,2,", "#FF6600,1,1,2,", "#996633,1,1,2,", "#339900,1,1,2,"};

// The style text of series j (from 1) whose field is named `fieldName`: the name itself when
// it begins with "#", else a default prefix for j up to 10, else a random colour from
// graph.makeColor(6) with ",1.5,1,2," (after graph.reseedColour(j)).
std::string seriesStyleFor(Graph& graph, int32_t j, const std::string& fieldName);

// The five parts of a style text, split at every ","; parts after the fifth are ignored.
struct SeriesStyle {
  std::string colour;
  std::string stroke_weight;
  std::string line_type;
  std::string point_type;
  std::string caption;
};

// Splits a style text; fewer than five parts fail with "subscript out of range" (9).
SeriesStyle parseSeriesStyle(std::string_view text);

// The far end of the value axis for the largest value `max` (values of 0 or less never
// raise it): with m = Int(max), 5 for m <= 4, 10 for m <= 9, else the leading digit of m
// plus one (second digit above 4) or plus one half, times its power of ten.
double ScaleTop(double max);

// Light and strong colours of rows 1..rows: first a random pair per row (light "#" + six
// makeColor digits after graph.reseedColour(row), strong "#66" + the second to fifth of
// them), then the fixed pairs of rows 1 to 7. The pie chart uses another strong colour for row 7.
class ColourTable {
 public:
  static constexpr std::string_view kBarStrongSeven = "#44cc00";
  static constexpr std::string_view kPieStrongSeven = "#99cc00";

  // Fails with "subscript out of range" (9) when rows < 1.
  ColourTable(Graph& graph, int32_t rows, std::string_view strongSeven = kBarStrongSeven);

  // Each fails with "subscript out of range" (9) outside 1..rows.
  const std::string& light(int32_t row) const;
  const std::string& strong(int32_t row) const;

 private:
  std::vector<std::string> light_;   // index 0 unused
  std::vector<std::string> strong_;  // index 0 unused
};

}  // namespace orvo
