// The chart driver end to end: stored bar charts over a SQLite data source of a given number
// of rows, a visitor's page that runs tu on one, and the same two statements run with the
// bare sqlite3 API as its baseline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/bench_host.h"
#include "platform/page_objects.h"

namespace orvo::bench {

// A stored chart: its id in the store and the statement it runs on data.db.
struct StoredChart {
  int16_t id = 0;
  std::string statement;
};

// The bar chart (kind 1) over a table of `rows` rows in data.db of the shared installation,
// created on first use with the data source "provider=sqlite; data source=$path_ky$data.db";
// the first use waits until the store has settled (store/chart_definitions.h), as a server's
// store is between edits.
const StoredChart& storedBarChart(int32_t rows);

// One page of a visitor who is not logged in: a Graph created through the page, tu on the
// chart, the page finished. Returns what the page wrote.
std::string runChartPage(const BenchInstallation& installation,
                         const std::shared_ptr<PageSession>& visitor, const StoredChart& chart);

// What tu asks of SQLite, with the bare API: open the store, read the definition row
// ("Select * From 图表 where id=N"), open data.db, read every row of the chart's statement,
// close both. Every column of every row is read by its storage class. Returns the number of
// cells read; throws std::runtime_error on an engine error.
int64_t bareChartQueries(const BenchInstallation& installation, const StoredChart& chart);

// The same two statements as SQLite runs them at best: both files kept open and both
// statements kept prepared, so a run is reset, step and column reads only. The data layer
// keeps handles and prepared statements for reuse between pages; this is the floor of that.
class WarmChartQueries {
 public:
  WarmChartQueries(const BenchInstallation& installation, const StoredChart& chart);
  ~WarmChartQueries();
  WarmChartQueries(const WarmChartQueries&) = delete;
  WarmChartQueries& operator=(const WarmChartQueries&) = delete;

  // Runs both statements to their end; returns the number of cells read.
  int64_t run();

 private:
  struct Open;
  std::unique_ptr<Open> store_;
  std::unique_ptr<Open> data_;
};

}  // namespace orvo::bench
