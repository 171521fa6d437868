// Column types from PostgreSQL and MariaDB: the workbench grid (field names, type codes and
// value texts) and the charts over each number type are the same as for the same data in a
// SQLite file. Where a server has no type of the same name, the table names the one it has
// for it (the README's type table says so too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

using testing::ChartSite;

struct ColumnCase {
  const char* name;
  const char* sqlite;    // declared type in SQLite
  const char* postgres;  // the same in PostgreSQL
  const char* mariadb;   // the same in MariaDB
  const char* value;     // a literal every engine reads alike
  int code;              // the field type code all three give
  bool number;           // drawn as a chart's values too
};

const ColumnCase kColumns[] = {
    {"c_small", "smallint", "smallint", "smallint", "-7", 2, true},
    {"c_int", "integer", "integer", "int", "70000", 3, true},
    {"c_big", "bigint", "bigint", "bigint", "5000000000", 20, false},
    {"c_big_small", "bigint", "bigint", "bigint", "123", 20, true},
    {"c_numeric", "numeric(10,2)", "numeric(10,2)", "decimal(10,2)", "14.25", 131, true},
    {"c_numeric_whole", "numeric(10,2)", "numeric(10,2)", "decimal(10,2)", "12", 131, true},
    {"c_real", "real", "real", "double", "2.5", 5, true},
    {"c_varchar", "varchar(20)", "varchar(20)", "varchar(20)", "'华东 O''Neil'", 202, false},
    {"c_text", "text", "text", "text", "'长文本 \"quoted\"'", 203, false},
    {"c_date", "date", "date", "date", "'2008-01-05'", 7, false},
    {"c_timestamp", "timestamp", "timestamp", "datetime", "'2008-01-05 13:05:00'", 7, false},
    // MariaDB's BOOLEAN is TINYINT(1), an integer (code 2); BIT(1) is its Boolean.
    {"c_bool", "boolean", "boolean", "bit(1)", "true", 11, false},
};

// The table types: row 1 holds every value, row 2 only NULLs.
std::string typesScript(const char* ColumnCase::*declared) {
  std::string columns = "id integer primary key", values = "1", nulls = "2";
  for (const ColumnCase& c : kColumns) {
    columns += std::string(", ") + c.name + " " + (c.*declared);
    values += std::string(", ") + c.value;
    nulls += ", null";
  }
  return "drop table if exists types; create table types (" + columns +
         "); insert into types values (" + values + "), (" + nulls + ");";
}

class ServerColumnTypes : public testing::ServerTest {};

TEST_P(ServerColumnTypes, GiveTheValuesAndTypeCodesOfTheSameSqliteData) {
  ASSERT_NO_FATAL_FAILURE(
      serverSql(typesScript(isPostgres() ? &ColumnCase::postgres : &ColumnCase::mariadb)));
  ChartSite site;
  site.sqliteSql(typesScript(&ColumnCase::sqlite));

  const std::string all = "select * from types order by id";
  std::string expected = site.workbenchPage(site.storeChart(testing::kSqliteDataSource, all, 1));
  for (const ColumnCase& c : kColumns) {
    EXPECT_NE(std::string::npos,
              expected.find("<td>" + std::string(c.name) + "(" + std::to_string(c.code) + ")</td>"))
        << c.name;
  }
  EXPECT_EQ(expected, site.workbenchPage(site.storeChart(server_->connectionString(), all, 1)));

  for (const ColumnCase& c : kColumns) {
    if (!c.number) continue;
    SCOPED_TRACE(c.name);
    const std::string statement =
        std::string("select c_varchar, ") + c.name + " from types where id = 1";
    testing::ChartAnswer sqlite =
        site.chartPage(site.storeChart(testing::kSqliteDataSource, statement, 1));
    ASSERT_NE(std::string::npos, sqlite.body.find("<v:")) << sqlite.body;
    EXPECT_EQ(sqlite.body,
              site.chartPage(site.storeChart(server_->connectionString(), statement, 1)).body);
  }
}

ORVO_ON_EACH_SERVER(ServerColumnTypes);

}  // namespace
}  // namespace orvo
