// The PostgreSQL benchmark charts: the server, its table of rows, and the stored charts.
#include "bench/server_charts.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/chart_calls.h"
#include "tests/support/test_servers.h"

namespace orvo::bench {
namespace {

// Stored charts of the server take ids from here on, clear of the SQLite ones.
constexpr int16_t kFirstServerChartId = 1000;

// Started on the first call and kept in a static until the program ends. When start gives null,
// that null is kept too: later calls throw the same reason without another try.
const testing::PostgresServer& server() {
  static std::string whyNot;
  static std::unique_ptr<testing::PostgresServer> running = testing::PostgresServer::start(whyNot);
  if (!running) throw std::runtime_error("PostgreSQL is not available: " + whyNot);
  return *running;
}

std::string tableName(int32_t rows) { return "rows" + std::to_string(rows); }

// Sends the create and the inserts as one text. With rows = 0 the loop adds nothing and the table
// stays empty.
void createTable(int32_t rows) {
  std::string sql = "create table " + tableName(rows) + " (label text, amount numeric);";
  for (int32_t i = 1; i <= rows; ++i) {
    sql += "insert into " + tableName(rows) + " values ('" + rowLabel(i) + "', " +
           std::to_string(rowValue(i)) + ");";
  }
  // A failed statement shows in the text that comes back, so the text is searched and thrown as
  // the error.
  std::string out = server().sql(sql);
  if (out.find(" failed: ") != std::string::npos) throw std::runtime_error(out);
}

// The statement goes between single quotes as it is, so it must hold none; the connection string
// goes through sqlLiteral.
StoredChart storeChart(int16_t id, int32_t rows, bool pooled) {
  StoredChart chart{id, "select label, amount from " + tableName(rows)};
  std::string source = server().connectionString() + (pooled ? "" : ";Pooling=No");
  sharedInstallation().exec(
      "INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (" +
      std::to_string(id) + ", 'Benchmark', " + testing::sqlLiteral(source) + ", '" +
      chart.statement + "', 10, 20, 600, 300, 1)");
  return chart;
}

}  // namespace

const StoredChart& postgresBarChart(int32_t rows, bool pooled) {
  static std::map<std::pair<int32_t, bool>, StoredChart> charts;
  static std::map<int32_t, bool> tables;
  auto key = std::make_pair(rows, pooled);
  auto it = charts.find(key);
  if (it == charts.end()) {
    // The pooled and the unpooled chart of one row count share a table. The mark is set after
    // createTable returns, so a throw leaves it false.
    if (!tables[rows]) createTable(rows);
    tables[rows] = true;
    // The size before the insert gives the id: 1000 for the first chart, 1001 for the second.
    const auto id = static_cast<int16_t>(kFirstServerChartId + charts.size());
    it = charts.emplace(key, storeChart(id, rows, pooled)).first;
  }
  return it->second;
}

}  // namespace orvo::bench
