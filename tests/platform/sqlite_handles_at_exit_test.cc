// The idle SQLite handles a one-shot process leaves open at its exit: only those that read a
// file without a write-ahead log, and none of them keeps another connection from writing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/data.h"
#include "platform/sqlite/handle_pool.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

void execOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Runs one statement through the data-access layer, whose session gives its handle back to
// the pool when it closes.
void runThroughPool(const std::string& path, const std::string& sql) {
  Connection conn;
  conn.setConnectionString("provider=sqlite; data source=" + path);
  conn.open();
  conn.session().execute(sql);
}

TEST(SqliteHandlesAtExit, OnlyHandlesThatReadAFileWithoutLogAreLeftOpen) {
  testing::TempDir dir;
  const struct {
    const char* name;
    const char* setup;      // the file as it is made
    const char* statement;  // what the pooled session runs on it
    bool leftOpen;
  } cases[] = {
      {"read", "CREATE TABLE t(v); INSERT INTO t VALUES (1);", "SELECT v FROM t", true},
      {"wrote rows", "CREATE TABLE t(v);", "INSERT INTO t VALUES (2)", false},
      {"write-ahead log", "PRAGMA journal_mode=WAL; CREATE TABLE t(v);", "SELECT v FROM t", false},
  };
  leaveUnwrittenIdleHandlesOpen();  // what earlier tests of this process gave back
  for (const auto& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".db");
    execOn(path, c.setup);
    runThroughPool(path, c.statement);
    const size_t idle = idleHandleCount();
    EXPECT_EQ(leaveUnwrittenIdleHandlesOpen(), c.leftOpen ? 1u : 0u) << c.name;
    EXPECT_EQ(idleHandleCount(), c.leftOpen ? idle - 1 : idle) << c.name;
    // A handle left open holds no lock: another connection writes at once.
    execOn(path, "PRAGMA busy_timeout=0; INSERT INTO t VALUES (3);");
  }
}

}  // namespace
}  // namespace orvo
