// Reuse of SQLite handles between connections: the same file reuses them, a replaced or
// removed file never gets an old one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "platform/sqlite/handle_pool.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

void makeDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

std::shared_ptr<Connection> connect(const std::string& file) {
  auto conn = std::make_shared<Connection>();
  conn->setConnectionString("provider=sqlite; data source=" + file);
  conn->open();
  return conn;
}

std::string firstValue(const std::string& file, const std::string& sql) {
  Recordset rs;
  rs.open(sql, connect(file));
  return CStr(rs.field(0).value());
}

// "name(type)=value" of every field of the first row.
std::string firstRow(const std::string& file, const std::string& sql) {
  Recordset rs;
  rs.open(sql, connect(file));
  std::string out;
  for (int32_t i = 0; i < rs.fieldCount(); ++i) {
    Field f = rs.field(i);
    out += f.name() + "(" + std::to_string(f.type()) + ")=" + CStr(f.value()) + " ";
  }
  return out;
}

int openDescriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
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

// A file truncated and written again with other content keeps its inode (a backup restored
// with cp, a store copied over); the next connection reads the new content, even when both
// versions have made the same number of changes and so carry the same change counter.
TEST(SqliteHandleReuse, AFileReplacedInPlaceIsReadAfresh) {
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE t(v); INSERT INTO t VALUES ('before');");
  makeDatabase(dir.file("other.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('after!');");
  EXPECT_EQ(firstValue(file, "select v from t"), "before");
  EXPECT_EQ(firstValue(file, "select v from t"), "before");  // a reused handle
  struct stat was {};
  ::stat(file.c_str(), &was);
  std::filesystem::copy_file(dir.file("other.db"), file,
                             std::filesystem::copy_options::overwrite_existing);
  struct stat now {};
  ::stat(file.c_str(), &now);
  ASSERT_EQ(was.st_ino, now.st_ino) << "replaced in place";
  EXPECT_EQ(firstValue(file, "select v from t"), "after!");
}

// A statement kept prepared on a pooled handle is prepared again when the table changes
// under it; its fields are those of the table as it is now.
TEST(SqliteHandleReuse, AKeptStatementReadsTheColumnsOfTheCurrentSchema) {
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE t(month TEXT, amount INT); INSERT INTO t VALUES ('Jan', 100);");
  EXPECT_EQ(firstRow(file, "select * from t"), "month(203)=Jan amount(3)=100 ");
  makeDatabase(file,
               "DROP TABLE t; CREATE TABLE t(amount INT, month TEXT, note VARCHAR(9));"
               "INSERT INTO t VALUES (250, 'Feb', 'new');");
  EXPECT_EQ(firstRow(file, "select * from t"), "amount(3)=250 month(203)=Feb note(202)=new ");
}

// One connection changes the table under its own kept statement, keeping the column names
// but not their declared types: the values are read by the new types.
TEST(SqliteHandleReuse, AKeptStatementReadsByTheDeclaredTypesOfTheCurrentSchema) {
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE t(amount INT, month TEXT); INSERT INTO t VALUES (100, 'Jan');");
  auto conn = connect(file);
  auto row = [&] {
    Recordset rs;
    rs.open("select * from t", conn);
    std::string out;
    for (int32_t i = 0; i < rs.fieldCount(); ++i) {
      out += std::to_string(rs.field(i).type()) + "=" + CStr(rs.field(i).value()) + " ";
    }
    return out;
  };
  EXPECT_EQ(row(), "3=100 203=Jan ");
  Recordset change;
  for (const char* sql : {"DROP TABLE t", "CREATE TABLE t(amount REAL, month DATE)",
                          "INSERT INTO t VALUES (2.5, '2008-01-05')"}) {
    change.open(sql, conn);
  }
  EXPECT_EQ(row(), "5=2.5 7=2008-01-05 ");
}

// Idle handles of a file that is gone are closed by the sweep: no descriptor stays open.
TEST(SqliteHandleReuse, HandlesOfRemovedFilesAreClosed) {
  testing::TempDir dir;
  sweepMovedHandles();
  const int before = openDescriptors();
  for (int i = 0; i < 20; ++i) {
    std::string file = dir.file("gone" + std::to_string(i) + ".db");
    makeDatabase(file, "CREATE TABLE t(v); INSERT INTO t VALUES (1);");
    EXPECT_EQ(firstValue(file, "select v from t"), "1");
    std::filesystem::remove(file);
  }
  sweepMovedHandles();
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_LE(idleHandleCount(), kIdleHandlesInAll);
}

// A handle that could open its file only for reading is not kept: once the file may be
// written, the next connection writes it.
TEST(SqliteHandleReuse, AFileMadeWritableIsWrittenByTheNextConnection) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE t(v); INSERT INTO t VALUES (1);");
  namespace fs = std::filesystem;
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_THROW(firstValue(file, "insert into t values (2)"), ScriptError);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  Recordset rs;
  rs.open("insert into t values (2)", connect(file));
  EXPECT_EQ(firstValue(file, "select count(*) from t"), "2");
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

// Another hand changes the file while a connection that only reads it is open; once that
// connection is gone, the next one reads the new content: the handle of the old state is
// not handed out again. A connection that writes the file itself leaves its handle for the
// next one, which reads what it wrote.
TEST(SqliteHandleReuse, AChangeDuringAReadingConnectionReachesTheNextOne) {
  testing::TempDir dir;
  std::string file = dir.file("data.db");
  makeDatabase(file, "CREATE TABLE t(v); INSERT INTO t VALUES ('before');");
  makeDatabase(dir.file("other.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('after!');");
  EXPECT_EQ(firstValue(file, "select v from t"), "before");
  {
    auto reader = connect(file);  // a pooled handle, the file as it was
    Recordset rs;
    rs.open("select v from t", reader);
    EXPECT_EQ(CStr(rs.field(0).value()), "before");
    std::filesystem::copy_file(dir.file("other.db"), file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(firstValue(file, "select v from t"), "after!");

  {
    Recordset rs;
    rs.open("update t set v = 'written'", connect(file));
  }
  EXPECT_EQ(firstValue(file, "select v from t"), "written");
  EXPECT_EQ(firstValue(file, "select count(*) from t"), "1");
}

}  // namespace
}  // namespace orvo
