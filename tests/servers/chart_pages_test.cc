// Chart pages from PostgreSQL and MariaDB through the real HTTP host: every kind of chart,
// with a tag value holding a quote and Chinese text, draws exactly what the same data in a
// SQLite file draws. Six rows or fewer, so that every colour is a fixed one.
#include <gtest/gtest.h>

#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

using testing::ChartSite;

// The same data in every engine: the script reads alike in PostgreSQL, MariaDB and SQLite.
constexpr char kSalesScript[] =
    "create table sales (region varchar(20), label varchar(40), amount integer, "
    "target integer, day date);"
    "insert into sales values ('华东''s', 'O''Neil \"北\"', 120, 100, '2026-01-05'),"
    " ('华东''s', '上海', 340, 300, '2026-02-05'), ('华东''s', '杭州', 95, 150, '2026-03-05'),"
    " ('华东''s', '南京', 210, 200, '2026-11-30'), ('华东''s', '苏州', 60, 80, '2027-01-05'),"
    " ('华南', '广州', 500, 400, '2026-05-05');";
// Bars and pies draw the first two fields, lines every field after the first.
constexpr char kSalesStatement[] =
    "select label, amount, target from sales where region = '$str_ky1$' "
    "and day between '$time_ky1$' and '$time_ky2$' order by amount";

class ServerChartPages : public testing::ServerTest {};

TEST_P(ServerChartPages, EveryKindDrawsWhatTheSameSqliteDataDraws) {
  ASSERT_NO_FATAL_FAILURE(serverSql(std::string("drop table if exists sales;") + kSalesScript));
  ChartSite site;
  site.sqliteSql(kSalesScript);
  for (int kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    int fromServer = site.storeChart(server_->connectionString(), kSalesStatement, kind);
    int fromSqlite = site.storeChart(testing::kSqliteDataSource, kSalesStatement, kind);
    testing::ChartAnswer expected = site.chartPage(fromSqlite);
    testing::ChartAnswer page = site.chartPage(fromServer);
    ASSERT_EQ(200, expected.status);
    ASSERT_NE(std::string::npos, expected.body.find("<v:")) << expected.body;
    for (const char* label : {"O'Neil \"北\"", "上海", "杭州", "南京"}) {
      EXPECT_NE(std::string::npos, expected.body.find(label)) << label;
    }
    EXPECT_EQ(std::string::npos, expected.body.find("苏州")) << "a day after time2";
    EXPECT_EQ(200, page.status);
    EXPECT_EQ(expected.body, page.body);
  }
}

ORVO_ON_EACH_SERVER(ServerChartPages);

}  // namespace
}  // namespace orvo
