// The page's bounds on statements over ODBC (Debian's SQLite ODBC driver on a file in a
// temporary folder): the row limit, the rows against the page's bytes, and a page past its
// deadline running no further statement.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/data.h"
#include "platform/error.h"
#include "platform/page_bounds.h"
#include "platform/statement_timeout.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

std::string rowsStatement(int n) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
         std::to_string(n) + ") SELECT 'label ' || x, x FROM c";
}

class OdbcBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDriver)) GTEST_SKIP() << "no SQLite ODBC driver " << kDriver;
    testing::createSqliteDatabase(dir_.file("data.db"), "CREATE TABLE t(x);");
    connection_->setConnectionString(std::string("Driver=") + kDriver +
                                     ";Database=" + dir_.file("data.db"));
    connection_->open();
  }
  void TearDown() override { setStatementRowLimit(kDefaultStatementRows); }

  // "" when `sql` ran within `bounds`, else the error's number and description.
  std::string run(const std::string& sql, PageBounds* bounds) {
    CurrentPageBounds current(bounds);
    try {
      Recordset rows;
      rows.open(sql, connection_);
      return "";
    } catch (const ScriptError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
  }

  testing::TempDir dir_;
  std::shared_ptr<Connection> connection_ = std::make_shared<Connection>();
};

TEST_F(OdbcBoundsTest, RowsAreBoundedByTheRowLimitAndThePagesBytes) {
  setStatementRowLimit(50);
  EXPECT_EQ("", run(rowsStatement(50), nullptr));
  EXPECT_EQ(std::to_string(errc::kEngine) +
                " The statement returned more than 50 rows; at most 50 are read.",
            run(rowsStatement(51), nullptr));
  setStatementRowLimit(0);
  PageBounds page;
  page.limitBytes(256 << 10);
  EXPECT_EQ("", run(rowsStatement(100), &page));
  EXPECT_EQ("7 内存不足", run(rowsStatement(20000), &page));
  EXPECT_LE(page.charged(), page.byteLimit());
}

TEST_F(OdbcBoundsTest, APagePastItsDeadlineRunsNoFurtherStatement) {
  PageBounds page;
  page.limitTime(1ms, PageBounds::Clock::now() - 1s);
  EXPECT_EQ(std::to_string(kPageTimedOut) + " " + page.timeText(), run(rowsStatement(3), &page));
  PageBounds inTime;
  inTime.limitTime(60s);
  EXPECT_EQ("", run(rowsStatement(3), &inTime));
}

}  // namespace
}  // namespace orvo
