// The stored benchmark charts, the visitor's chart page and the bare SQLite baseline.
#include "bench/tu_fixture.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "bench/chart_calls.h"
#include "benchmark/benchmark.h"
#include "component/graph.h"
#include "platform/page.h"
#include "store/chart_definitions.h"
#include "store/chart_store.h"

namespace orvo::bench {
namespace {

constexpr char kDataFile[] = "data.db";
// Names the same file as kDataFile: rows are written through that one and the chart's definition
// points here, so the two change together.
constexpr char kDataSource[] = "provider=sqlite; data source=$path_ky$data.db";

// Both the CREATE TABLE and the chart's statement take the name from here; 100 rows give
// "rows100".
std::string tableName(int32_t rows) { return "rows" + std::to_string(rows); }

// Fixture rows in one transaction; label and value as the benchmark charts have them.
std::string dataTableSql(int32_t rows) {
  const std::string table = tableName(rows);
  std::string sql = "BEGIN; CREATE TABLE " + table + " (label TEXT, amount NUMERIC);";
  // Rows count from 1, and zero rows leave an empty table. The label goes between quotes
  // unescaped, so rowLabel must give no single quote.
  for (int32_t i = 1; i <= rows; ++i) {
    sql += "INSERT INTO " + table + " VALUES ('" + rowLabel(i) + "', " +
           std::to_string(rowValue(i)) + ");";
  }
  return sql + "COMMIT;";
}

StoredChart createBarChart(const BenchInstallation& installation, int16_t id, int32_t rows) {
  // The statement is later placed inside a quoted SQL literal, so it has to stay free of single
  // quotes.
  StoredChart chart{id, "select label, amount from " + tableName(rows)};
  installation.exec(dataTableSql(rows), kDataFile);
  installation.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (" +
                    std::to_string(id) + ", 'Benchmark', '" + kDataSource + "', '" +
                    chart.statement + "', 10, 20, 600, 300, 1)");
  // A server's store is unchanged between edits, and its definition rows are kept once it has
  // settled: the pages measured see it so.
  std::this_thread::sleep_for(kStoreSettleTime + std::chrono::milliseconds(100));
  return chart;
}

// One SQLite connection for the bare baseline, closed with the object. It cannot be copied, since
// two owners would close the same handle. Failures become std::runtime_error carrying SQLite's own
// message.
struct Database {
  explicit Database(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. NOMUTEX
    // drops the connection's own locking, so one connection must not be used by two threads at
    // once.
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) fail();
    // Waits up to 5 seconds on a lock held by another connection before giving up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
  }
  ~Database() { sqlite3_close_v2(db); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  [[noreturn]] void fail() const {
    // SQLite leaves the handle null only when it could not allocate one, hence the fixed text. The
    // exception copies the message, so it outlives the connection.
    throw std::runtime_error(db ? sqlite3_errmsg(db) : "out of memory");
  }

  sqlite3_stmt* prepare(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      fail();
    }
    return stmt;
  }

  // Steps `stmt` through every row, reading each column by its storage class, and resets it.
  int64_t readRows(sqlite3_stmt* stmt) const {
    int64_t cells = 0;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Cells are counted whatever their type: 100 rows of two columns return 200.
      for (int i = 0; i < columns; ++i, ++cells) readCell(stmt, i);
    }
    // Reset comes before the check so the statement can be stepped again from its first row, after
    // a failure too. rc still holds the result of the last step, which tells a normal end from an
    // error.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) fail();
    return cells;
  }

  // Prepares, reads every row, finalizes.
  int64_t readAll(const std::string& sql) const {
    sqlite3_stmt* stmt = prepare(sql);
    int64_t cells = 0;
    try {
      cells = readRows(stmt);
    } catch (...) {
      // readRows has already copied the error text into the exception, so finalizing here does not
      // lose it.
      sqlite3_finalize(stmt);
      throw;
    }
    sqlite3_finalize(stmt);
    return cells;
  }

  static void readCell(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER:
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i));
        break;
      case SQLITE_FLOAT:
        benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
        break;
      case SQLITE_TEXT:
        // Text is fetched before its length, because sqlite3_column_text may convert the value and
        // the byte count then refers to the converted form.
        benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
        benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, i));
        break;
      // NULLs and blobs are not fetched, though readRows still counts them.
      default:
        break;
    }
  }

  sqlite3* db = nullptr;
};

}  // namespace

const StoredChart& storedBarChart(int32_t rows) {
  static std::map<int32_t, StoredChart> charts;
  auto it = charts.find(rows);
  if (it == charts.end()) {
    // Ids follow the order of first use: the first row count asked for gets 1, the next new one 2.
    // Repeated counts reuse their chart and skip the table build and the settling wait.
    const auto id = static_cast<int16_t>(charts.size() + 1);
    it = charts.emplace(rows, createBarChart(sharedInstallation(), id, rows)).first;
  }
  // Map nodes do not move on later inserts, so the reference stays valid until the program ends.
  return it->second;
}

std::string runChartPage(const BenchInstallation& installation,
                         const std::shared_ptr<PageSession>& visitor, const StoredChart& chart) {
  // Page, request and application are new for each call; only the visitor's session carries over
  // from one page to the next.
  Page page(installation.registry(), std::make_shared<PageRequest>(), visitor,
            std::make_shared<PageApplication>());
  auto graph = std::dynamic_pointer_cast<Graph>(page.createObject(kGraphProgId).object());
  int16_t id = chart.id;
  std::string time1 = "2008-1-5", time2 = "2008-1-5", str1, str2;
  int32_t int1 = 0, int2 = 0;
  graph->tu(id, time1, time2, str1, str2, int1, int2);
  return page.finish().body;
}

int64_t bareChartQueries(const BenchInstallation& installation, const StoredChart& chart) {
  // Each call pays for opening, preparing, reading and closing on both files, the costs
  // WarmChartQueries takes once in its constructor.
  Database store(installation.file("orvo.mdb"));
  int64_t cells = store.readAll(selectChartById(chart.id));
  Database data(installation.file(kDataFile));
  return cells + data.readAll(chart.statement);
}

// An open file with one statement kept prepared on it.
struct WarmChartQueries::Open {
  Open(const std::string& path, const std::string& sql) : database(path) {
    stmt = database.prepare(sql);
  }
  // The body runs before members are destroyed, so the statement is finalized while its connection
  // is still open. If prepare throws in the constructor, this does not run, but the database
  // member still closes.
  ~Open() { sqlite3_finalize(stmt); }
  Database database;
  sqlite3_stmt* stmt = nullptr;
};

WarmChartQueries::WarmChartQueries(const BenchInstallation& installation, const StoredChart& chart)
    : store_(std::make_unique<Open>(installation.file("orvo.mdb"), selectChartById(chart.id))),
      data_(std::make_unique<Open>(installation.file(kDataFile), chart.statement)) {}

// Defaulted here, where Open is a complete type, as the unique_ptr members need in order to delete
// it.
WarmChartQueries::~WarmChartQueries() = default;

// Can be called repeatedly: readRows resets each statement, so every run reads from the first row
// without preparing again.
int64_t WarmChartQueries::run() {
  int64_t cells = store_->database.readRows(store_->stmt);
  return cells + data_->database.readRows(data_->stmt);
}

}  // namespace orvo::bench
