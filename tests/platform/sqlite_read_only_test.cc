// Read-only SQLite sessions: no statement changes the file, whatever it is written with, and a
// handle kept by the pool serves each caller in the state the caller asked for, whatever the
// session before it asked or its statements set.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "platform/sqlite/handle_pool.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

constexpr char kReadOnlyText[] = "attempt to write a readonly database";

class SqliteReadOnly : public ::testing::Test {
 protected:
  SqliteReadOnly() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    sweepMovedHandles();
  }

  // Runs `sql` on a new connection with `access`; the engine's message, "" when it ran.
  std::string run(const std::string& sql, DataAccess access) {
    auto conn = std::make_shared<Connection>();
    openWithClientCursor(*conn, "provider=sqlite; data source=" + file_, access);
    Recordset rs;
    try {
      rs.open(sql, conn);
    } catch (const ScriptError& e) {
      return e.description();
    }
    return "";
  }

  std::string value(const std::string& sql) {
    auto conn = std::make_shared<Connection>();
    openWithClientCursor(*conn, "provider=sqlite; data source=" + file_, DataAccess::kReadOnly);
    Recordset rs;
    rs.open(sql, conn);
    return CStr(rs.field(0).value());
  }

  // Rows and user version: what a write would change.
  std::string state() {
    return value("select count(*) || '/' || group_concat(v) from t") + "|" +
           value("pragma user_version");
  }

  testing::TempDir dir_;
  std::string file_ = dir_.file("data.db");
};

TEST_F(SqliteReadOnly, NoStatementChangesTheFile) {
  const std::string before = state();
  for (const char* sql :
       {"insert into t values (2, 'b')", "replace into t values (1, 'x')", "update t set v = 'x'",
        "delete from t", "drop table t", "create table u(a)", "pragma user_version = 8", "vacuum",
        "create temp table w(a)"}) {
    EXPECT_EQ(run(sql, DataAccess::kReadOnly), kReadOnlyText) << sql;
  }
  EXPECT_EQ(state(), before);
  EXPECT_EQ(before, "1/a|0");
}

TEST_F(SqliteReadOnly, APooledHandleTakesTheStateEachCallerAsks) {
  const size_t idleBefore = idleHandleCount();
  EXPECT_EQ(run("insert into t values (2, 'b')", DataAccess::kReadOnly), kReadOnlyText);
  EXPECT_EQ(idleHandleCount(), idleBefore + 1);
  EXPECT_EQ(run("insert into t values (2, 'b')", DataAccess::kReadWrite), "");
  EXPECT_EQ(run("insert into t values (3, 'c')", DataAccess::kReadOnly), kReadOnlyText);
  // The state is the layer's: a statement cannot change it, for its session or a later one.
  for (const char* sql :
       {"pragma query_only = 0", "PRAGMA main.Query_Only=false", "/**/pragma query_only(0)"}) {
    EXPECT_EQ(run(sql, DataAccess::kReadOnly), "not authorized") << sql;
  }
  EXPECT_EQ(run("pragma query_only", DataAccess::kReadOnly), "") << "reading it is allowed";
  EXPECT_EQ(run("insert into t values (3, 'c')", DataAccess::kReadOnly), kReadOnlyText);
  EXPECT_EQ(run("pragma query_only = 1", DataAccess::kReadWrite), "not authorized");
  EXPECT_EQ(run("insert into t values (3, 'c')", DataAccess::kReadWrite), "");
  EXPECT_EQ(idleHandleCount(), idleBefore + 1) << "one handle served every caller";
  EXPECT_EQ(state(), "3/a,b,c|0");
}

}  // namespace
}  // namespace orvo
