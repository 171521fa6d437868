// Readers of the engine beside writers of other processes (the sqlite3 shell): rows they
// change are read at once, a writer that died mid-commit is rolled back before anything is
// read or written, a log left in WAL mode is read, and a replaced file is read afresh within
// the look interval. Each reader first reads the file once, so that what this thread
// remembers of it (its version, its missing log) is fresh when the other process acts.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "platform/file_watch.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

class SqliteOtherWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::runProgram({"sqlite3", "-version"}, dir_.file("version.log")).status != 0) {
      GTEST_SKIP() << "the sqlite3 shell is missing (scripts/install-deps)";
    }
    // 3000 rows span enough pages that a writer with a tiny cache spills some of them into
    // the file before it commits.
    ASSERT_TRUE(
        shell("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT);"
              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
              "3000) INSERT INTO t SELECT x, 'orig' FROM c;"));
  }

  // Runs `script` in the sqlite3 shell on the file; true when the shell ended by itself
  // (a script that kills the shell gives false).
  bool shell(const std::string& script) {
    const std::string path = dir_.write("script.sql", script + "\n");
    return testing::runProgram({"sqlite3", "-batch", file_, ".read " + path},
                               dir_.file("shell.log"))
        .ok();
  }

  // The shell runs `statements` and dies before it can end its transaction or close.
  void shellDiesAfter(const std::string& statements) {
    shell(statements + "\n.shell kill -9 $PPID");
  }

  // A summary of the table's rows ("v:count" for each value), read through the engine.
  std::string rows(DataAccess access = DataAccess::kReadOnly) {
    auto conn = std::make_shared<Connection>();
    openWithClientCursor(*conn, "provider=sqlite; data source=" + file_, access);
    Recordset rs;
    rs.open("SELECT v || ':' || count(*) FROM t GROUP BY v ORDER BY v", conn);
    std::string out;
    for (; !rs.eof(); rs.moveNext()) out += CStr(rs.field(0).value()) + " ";
    return out;
  }

  void write(const std::string& sql) {
    auto conn = std::make_shared<Connection>();
    openWithClientCursor(*conn, "provider=sqlite; data source=" + file_);
    Recordset rs;
    rs.open(sql, conn);
  }

  bool exists(const std::string& suffix) { return std::filesystem::exists(file_ + suffix); }

  testing::TempDir dir_;
  std::string file_ = dir_.file("data.db");
};

TEST_F(SqliteOtherWriters, RowsChangedInPlaceAreReadAtOnce) {
  ASSERT_EQ(rows(), "orig:3000 ");
  ASSERT_TRUE(shell("UPDATE t SET v = 'new' WHERE k <= 10;"));
  EXPECT_EQ(rows(), "new:10 orig:2990 ");
}

// The dead writer had written changed pages into the file under its exclusive lock; its
// journal holds the pages as they were. Whatever this process does next, a read or a write of
// its own, finds the journal first and rolls the file back: no half-made change is read, and
// no journal of this process is written over the dead writer's.
TEST_F(SqliteOtherWriters, AWriterThatDiedMidCommitIsRolledBackFirst) {
  struct Case {
    const char* firstAction;
    bool writes;
  } cases[] = {{"a read", false}, {"a write", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstAction);
    ASSERT_EQ(rows(), "orig:3000 ");
    shellDiesAfter("PRAGMA cache_size = 2; BEGIN; UPDATE t SET v = 'half';");
    ASSERT_TRUE(exists("-journal")) << "the dead writer left its journal";
    if (c.writes) {
      write("UPDATE t SET v = 'mine' WHERE k = 1");
      EXPECT_EQ(rows(), "mine:1 orig:2999 ");
      write("UPDATE t SET v = 'orig' WHERE k = 1");
    } else {
      EXPECT_EQ(rows(), "orig:3000 ");
    }
    EXPECT_FALSE(exists("-journal")) << "rolled back";
  }
}

// A process switches the file to WAL mode, commits a row into the log and dies: the row is
// only in the log. The next read opens the log, although this thread found no log a moment
// ago.
TEST_F(SqliteOtherWriters, ALogLeftInWalModeIsReadAtOnce) {
  ASSERT_EQ(rows(), "orig:3000 ");
  ASSERT_FALSE(exists("-wal"));
  shellDiesAfter("PRAGMA journal_mode = WAL; INSERT INTO t VALUES (5000, 'logged');");
  ASSERT_TRUE(exists("-wal")) << "the row is in the log the shell left";
  EXPECT_EQ(rows(), "logged:1 orig:3000 ");
  write("UPDATE t SET v = 'orig' WHERE k = 5000");
  EXPECT_EQ(rows(), "orig:3001 ");
}

// Readers take the file as this thread found it within the last look interval: a file renamed
// into its place is read by the next writer at once and by every reader once the interval has
// passed; a removed one is then an error.
TEST_F(SqliteOtherWriters, AReplacedFileReachesReadersWithinTheLookInterval) {
  ASSERT_EQ(rows(), "orig:3000 ");
  const std::string next = dir_.file("next.db");
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(next.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'x')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::filesystem::rename(next, file_);
  EXPECT_EQ(rows(DataAccess::kReadWrite), "x:1 ");
  std::this_thread::sleep_for(kFileLookInterval + std::chrono::milliseconds(100));
  EXPECT_EQ(rows(), "x:1 ");

  std::filesystem::remove(file_);
  std::this_thread::sleep_for(kFileLookInterval + std::chrono::milliseconds(100));
  EXPECT_THROW(rows(), ScriptError);
}

}  // namespace
}  // namespace orvo
