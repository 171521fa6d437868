// The benchmark charts' tables and renderer calls (see chart_calls.h).
#include "bench/chart_calls.h"

#include <memory>
#include <vector>

#include "render/chart_tables.h"

namespace orvo::bench {
namespace {

// Geometry of every benchmark chart: the label column at (10, 20), a 600 x 300 plot.
const Variant kLeft = 10, kTop = 20, kWidth = 600, kHeight = 300;
const Variant kTitle = "Benchmark";

// A table of rows 0..rows and `columns` columns where fill(i) sets the cells of row i >= 1.
template <typename Fill>
std::shared_ptr<VariantArray> tableOf(int32_t rows, int32_t columns, Fill fill) {
  // Row 0 exists but fill never sees it, so its cells stay as the array made them unless the
  // caller sets them, as seriesTable does for its headings.
  auto table = std::make_shared<VariantArray>(rows + 1, columns);
  for (int32_t i = 1; i <= rows; ++i) fill(*table, i);
  return table;
}

std::shared_ptr<VariantArray> valueTable(int32_t rows) {
  // Column 0 is left unset here: the value goes in 1 and the label in 2, one place to the right of
  // where labelValueTable puts the label and value.
  return tableOf(rows, 3, [](VariantArray& t, int32_t i) {
    t.at(i, 1) = Variant(static_cast<int>(rowValue(i)));
    t.at(i, 2) = Variant(rowLabel(i));
  });
}

std::shared_ptr<VariantArray> labelValueTable(int32_t rows) {
  return tableOf(rows, 2, [](VariantArray& t, int32_t i) {
    t.at(i, 0) = Variant(rowLabel(i));
    t.at(i, 1) = Variant(static_cast<int>(rowValue(i)));
  });
}

// A label column and three series; series j of row i is the value of row i + j.
std::shared_ptr<VariantArray> seriesTable(int32_t rows) {
  constexpr int32_t kSeries = 3;
  auto table = tableOf(rows, kSeries + 1, [](VariantArray& t, int32_t i) {
    t.at(i, 0) = Variant(rowLabel(i));
    // Neighbouring rows share values: series 2 of row 1 and series 1 of row 2 both hold
    // rowValue(3), which is 3758.
    for (int32_t j = 1; j <= kSeries; ++j) t.at(i, j) = Variant(static_cast<int>(rowValue(i + j)));
  });
  // The headings go in after tableOf, which skips row 0. Series numbers start at 1 and the style
  // list at 0, hence j - 1.
  for (int32_t j = 1; j <= kSeries; ++j) {
    table->at(0, j) =
        Variant(std::string(DefaultSeriesStyles[j - 1]) + "series " + std::to_string(j));
  }
  return table;
}

}  // namespace

// Row 1 gives 1 + 7919 % 5000 = 2920 and row 2 gives 839. As 7919 and 5000 share no factor, no
// value repeats within 5000 consecutive rows. The product is taken in 64 bits because it outgrows
// 32 from row 271,182 on.
int32_t rowValue(int32_t i) { return 1 + static_cast<int32_t>((int64_t{i} * 7919) % 5000); }

std::string rowLabel(int32_t i) { return "类目 " + std::to_string(i); }

ChartCall barChartCall(int32_t rows) {
  struct Args {
    Variant t, total, x = kLeft, y = kTop, thickness = short{20}, barWidth = short{30};
    Variant width = kWidth, height = kHeight, type = "A", title = kTitle;
  };
  // The closure holds a shared pointer, so copies of the returned call share one set of arguments
  // and the tables are not built again or copied with it.
  auto a = std::make_shared<Args>();
  a->t = Variant(static_cast<int>(rows));
  a->total = Variant(valueTable(rows));
  return [a](Graph& graph) {
    graph.table1(a->t, a->total, a->x, a->y, a->thickness, a->barWidth, a->width, a->height,
                 a->type, a->title);
  };
}

ChartCall lineChartCall(int32_t rows) {
  struct Args {
    // The count must agree with kSeries in seriesTable, which lays out the columns.
    Variant total, x = kLeft, y = kTop, width = kWidth, height = kHeight, series = 3;
    Variant title = kTitle;
  };
  auto a = std::make_shared<Args>();
  a->total = Variant(seriesTable(rows));
  return [a](Graph& graph) {
    graph.table2(a->total, a->x, a->y, a->width, a->height, a->series, a->title);
  };
}

ChartCall pieChartCall(int32_t rows, const std::string& style) {
  struct Args {
    Variant t, labels, values, x = kLeft, y = kTop, width = kWidth, height = kHeight, type;
    Variant title = kTitle;
  };
  auto a = std::make_shared<Args>();
  a->t = Variant(static_cast<int>(rows));
  // Both tables carry the same labels and values, in different columns, so they must be built for
  // the same number of rows.
  a->labels = Variant(labelValueTable(rows));
  a->values = Variant(valueTable(rows));
  a->type = Variant(style);
  return [a](Graph& graph) {
    graph.table3(a->t, a->labels, a->values, a->x, a->y, a->width, a->height, a->type, a->title);
  };
}

}  // namespace orvo::bench
