// The renderer calls the benchmarks time: the tables and arguments of a bar, line or pie
// chart of a given number of rows, built once, and the call on a bound Graph.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "component/graph.h"

namespace orvo::bench {

// One renderer call with its arguments already built; safe to repeat.
using ChartCall = std::function<void(Graph&)>;

// The value and label of row i (from 1) of every benchmark chart: whole values from 1 to
// 5000 in a fixed scattered order, and a label text that is not a number.
int32_t rowValue(int32_t i);
std::string rowLabel(int32_t i);

// table1 with vertical bars (style "A"), as the chart driver calls it.
ChartCall barChartCall(int32_t rows);
// table2 with three series.
ChartCall lineChartCall(int32_t rows);
// table3 in style "A" (legend) or "B" (leaders).
ChartCall pieChartCall(int32_t rows, const std::string& style);

}  // namespace orvo::bench
