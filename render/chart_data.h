// The chart data: the tables the renderers take, read from the rows a chart's statement
// returned (see render/chart_tables.h for their layout).
// Ownership: a ChartData shares its tables; the renderers' table arguments hold these very
// arrays. Thread safety: readChartData uses only the Graph and the recordset given, which
// belong to one page; a ChartData is not shared between threads.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/data.h"
#include "platform/variant.h"

namespace orvo {

class Graph;

// The tables readChartData builds, as a set of bits.
enum ChartTable : unsigned {
  kValueTable = 1,
  kLabelValueTable = 2,
  kSeriesTable = 4,
  kAllTables = kValueTable | kLabelValueTable | kSeriesTable,
};

struct ChartData {
  int32_t rowCount = 0;                           // RowCount: the record count of the result
  int32_t seriesCount = 0;                        // SeriesCount: the number of fields minus 1
  // Each table is null when it was not asked for.
  std::shared_ptr<VariantArray> valueTable;       // rows 0..rowCount, columns 0..2
  std::shared_ptr<VariantArray> labelValueTable;  // rows 0..rowCount, columns 0..1
  std::shared_ptr<VariantArray> seriesTable;      // rows 0..rowCount, columns 0..fields-1
};

// Reads every row of the open recordset `rows` (which must hold at least one row) into the
// tables of `tables` (the others stay null; the checks below are made all the same). Field values
// are looked up by the field's name, so of two fields with the same name both columns take the
// first one's values. The value column (field 1) is converted with CLng in every row: a Null, a
// text that is not a number or a value outside 32 bits fails the whole call (94, 13, 6). A result
// with fewer than two fields fails with the data layer's "item not found" (3265). Series styles
// come from seriesStyleFor, which uses graph.makeColor beyond the tenth series. Leaves the
// recordset at its end. The tables count against the current page's bytes (7, 内存不足, when they
// do not fit) and the page's deadline is looked at as the rows are read (platform/page_bounds.h).
ChartData readChartData(Graph& graph, Recordset& rows, unsigned tables = kAllTables);

}  // namespace orvo
