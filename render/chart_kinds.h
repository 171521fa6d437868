// The kinds of chart a definition's 图形类型 names, in one table: for each its code, its caption
// in the console, the renderer that draws it, the tables that renderer takes and the style and
// bar width the chart page passes it. Every place that asks what a kind draws reads this table.
//
// Thread safety: the table is a constant; the lookups keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/variant.h"
#include "render/chart_data.h"

namespace orvo {

// The three renderers of the component's interface.
enum class ChartRenderer {
  kBars,   // table1
  kPie,    // table3
  kLines,  // table2
};

struct ChartKind {
  int code;
  std::string_view caption;  // as the console lists it
  ChartRenderer renderer;
  unsigned tables;         // the ChartTable bits the renderer takes
  std::string_view style;  // table_type of table1 and table3; empty for the line chart
  int16_t barWidth;        // table_width of table1; 0 for the other renderers
};

// The kinds in the console's list order, codes 1 to 5.
inline constexpr std::array<ChartKind, 5> kChartKinds = {{
    {1, "柱型图表－纵", ChartRenderer::kBars, kValueTable, "A", 30},
    {2, "柱型图表－横", ChartRenderer::kBars, kValueTable, "B", 20},
    {3, "扇型图表－１", ChartRenderer::kPie, kValueTable | kLabelValueTable, "A", 0},
    {4, "扇型图表－２", ChartRenderer::kPie, kValueTable | kLabelValueTable, "B", 0},
    {5, "折线图表", ChartRenderer::kLines, kSeriesTable, "", 0},
}};

// The kind whose code equals `number`, or null when none does (0, 1.5, 6). Never fails.
const ChartKind* chartKindCoded(double number);

// The kind a stored kind value names when it is compared with the codes as a number, as the
// chart page compares it: Null, Empty and empty text name none; a number, or a text that
// reads as one ("3", "5.0"), names the kind of that code or none. A text that does not read
// as a number fails with type mismatch (13).
const ChartKind* chartKindOf(const Variant& stored);

}  // namespace orvo
