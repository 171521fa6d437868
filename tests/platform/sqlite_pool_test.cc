// Reuse of SQLite handles between connections: the same file reuses them, a replaced or
// removed file never gets an old one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

void makeDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

std::string firstValue(const std::string& file, const std::string& sql) {
  auto conn = std::make_shared<Connection>();
  conn->setConnectionString("provider=sqlite; data source=" + file);
  conn->open();
  Recordset rs;
  rs.open(sql, conn);
  return CStr(rs.field(0).value());
}

TEST(SqliteHandleReuse, AReplacedFileIsReadAfreshAndARemovedOneIsAnError) {
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE old(v); INSERT INTO old VALUES ('before');");
  EXPECT_EQ(firstValue(file, "select v from old"), "before");
  EXPECT_EQ(firstValue(file, "select v from old"), "before");  // a reused handle

  // Another file moved into its place: the pooled handle belongs to the old one.
  makeDatabase(dir.file("next.db"), "CREATE TABLE new(v); INSERT INTO new VALUES ('after');");
  std::filesystem::rename(dir.file("next.db"), file);
  EXPECT_EQ(firstValue(file, "select v from new"), "after");
  EXPECT_THROW(firstValue(file, "select v from old"), ScriptError);

  std::filesystem::remove(file);
  EXPECT_THROW(firstValue(file, "select v from new"), ScriptError);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SqliteHandleReuse, AnUnfinishedTransactionDoesNotReachTheNextConnection) {
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE t(v); INSERT INTO t VALUES (1);");
  {
    auto conn = std::make_shared<Connection>();
    conn->setConnectionString("provider=sqlite; data source=" + file);
    conn->open();
    Recordset rs;
    rs.open("BEGIN", conn);
    rs.open("INSERT INTO t VALUES (2)", conn);
  }  // closed with the transaction open
  EXPECT_EQ(firstValue(file, "select count(*) from t"), "1");
}

}  // namespace
}  // namespace orvo
