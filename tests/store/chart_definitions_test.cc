// The kept chart definitions on a real store: a row is given again only while the store file
// is the very version it was read from, and every change made by another hand is seen on the
// next read.
#include "store/chart_definitions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/convert.h"
#include "platform/error.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using std::chrono::milliseconds;
using testing::Installation;

// Longer than a tick of the file system's clock, short enough for a test.
constexpr milliseconds kSettle{50};

class ChartDefinitionsTest : public ::testing::Test {
 protected:
  ChartDefinitionsTest() { inst.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'first')"); }

  // Waits until the store's last change is older than kSettle.
  static void settle() { std::this_thread::sleep_for(kSettle + milliseconds(20)); }

  // The title of the row read ("(none)" without a row) and whether the store was opened.
  struct Read {
    std::string title;
    bool opened = false;
  };
  Read read(int32_t id = 1) {
    Connection store;
    ResultData rows = kept.read(inst.storePath(), id, store);
    EXPECT_EQ(store.connectionString(),
              "provider=microsoft.jet.oledb.4.0; data source=" + inst.storePath());
    EXPECT_EQ(store.cursorLocation(), kUseClient);
    Recordset rs;
    rs.openRows(std::move(rows));
    return {rs.eof() ? "(none)" : CStr(rs.field("标题").value()), store.isOpen()};
  }

  Installation inst;
  ChartDefinitions kept{4, kSettle};
};

TEST_F(ChartDefinitionsTest, ASettledStoreIsReadOnceAndAYoungOneEveryTime) {
  EXPECT_TRUE(read().opened) << "the store changed just now: nothing kept";
  EXPECT_TRUE(read().opened);
  settle();
  EXPECT_TRUE(read().opened);
  Read again = read();
  EXPECT_EQ(again.title, "first");
  EXPECT_FALSE(again.opened) << "the same version of the store gives the kept row";
  EXPECT_EQ(read(7).title, "(none)");
  EXPECT_FALSE(read(7).opened) << "no such chart is kept too";
  EXPECT_EQ(kept.size(), 2u);
}

// Every change another hand makes to the store is seen on the next read, also a change that
// leaves the file's size as it was and a store copied over the old one under the same inode.
TEST_F(ChartDefinitionsTest, EveryChangeOfTheStoreIsSeenOnTheNextRead) {
  Installation other;
  other.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'copied')");
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* title;
  } cases[] = {
      {"edited", [&] { inst.exec("UPDATE 图表 SET 标题='edits' WHERE id=1"); }, "edits"},
      {"deleted", [&] { inst.exec("DELETE FROM 图表 WHERE id=1"); }, "(none)"},
      {"added", [&] { inst.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'again')"); }, "again"},
      {"replaced in place",
       [&] {
         struct stat was {};
         ::stat(inst.storePath().c_str(), &was);
         std::filesystem::copy_file(other.storePath(), inst.storePath(),
                                    std::filesystem::copy_options::overwrite_existing);
         struct stat now {};
         ::stat(inst.storePath().c_str(), &now);
         ASSERT_EQ(was.st_ino, now.st_ino);
       },
       "copied"},
  };
  for (const Case& c : cases) {
    settle();
    read();
    ASSERT_FALSE(read().opened) << c.name << ": kept before the change";
    c.change();
    Read after = read();
    EXPECT_EQ(after.title, c.title) << c.name;
    EXPECT_TRUE(after.opened) << c.name;
  }
}

// A store that is gone or is no database any more fails on the next read as it would have
// without kept rows.
TEST(ChartDefinitions, AStoreThatCannotBeReadFailsOnTheNextRead) {
  struct Case {
    const char* name;
    std::function<void(const Installation&)> change;
  } cases[] = {
      {"removed", [](const Installation& i) { std::filesystem::remove(i.storePath()); }},
      {"not a database",
       [](const Installation& i) { i.dir().write("orvo.mdb", std::string(4096, 'x')); }},
      {"a folder",
       [](const Installation& i) {
         std::filesystem::remove(i.storePath());
         std::filesystem::create_directory(i.storePath());
       }},
  };
  for (const Case& c : cases) {
    Installation inst;
    inst.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'first')");
    ChartDefinitions kept{4, kSettle};
    std::this_thread::sleep_for(kSettle + milliseconds(20));
    Connection first;
    kept.read(inst.storePath(), 1, first);
    Connection second;
    kept.read(inst.storePath(), 1, second);
    ASSERT_FALSE(second.isOpen()) << c.name << ": kept before the change";
    c.change(inst);
    Connection after;
    EXPECT_THROW(kept.read(inst.storePath(), 1, after), ScriptError) << c.name;
    EXPECT_FALSE(after.isOpen()) << c.name;
  }
}

// In write-ahead-log mode a change waits in the log beside the store and leaves the store file
// as it was: nothing is kept, and a change committed while its writer stays open is seen.
TEST_F(ChartDefinitionsTest, AStoreInWriteAheadLogModeIsReadEveryTime) {
  inst.exec("PRAGMA journal_mode=WAL");
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(inst.storePath().c_str(), &writer), SQLITE_OK);
  settle();
  EXPECT_TRUE(read().opened);
  EXPECT_TRUE(read().opened);
  std::optional<FileVersion> was = fileVersion(inst.storePath());
  ASSERT_EQ(
      sqlite3_exec(writer, "UPDATE 图表 SET 标题='in log' WHERE id=1", nullptr, nullptr, nullptr),
      SQLITE_OK);
  EXPECT_TRUE(fileVersion(inst.storePath()) == was) << "the store file itself is unchanged";
  EXPECT_EQ(read().title, "in log");
  sqlite3_close(writer);
}

// Runs `sql` on the store as another process would, waiting for the readers' locks.
void editStore(const std::string& storePath, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(storePath.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Page workers read at once while the store is edited: each read gives a title the store had,
// and once the edits are done every worker sees the last one.
TEST_F(ChartDefinitionsTest, WorkersReadingAtOnceSeeTheStoreAsItWas) {
  const std::vector<std::string> titles = {"first", "t1", "t2", "t3"};
  std::atomic<bool> editing{true};
  auto worker = [&] {
    std::string last;
    // Goes on after the edits until it sees the last title (a bounded number of rounds).
    for (int after = 0; editing || (last != titles.back() && after < 1000); after += !editing) {
      for (int32_t id : {1, 2, 3, 4, 5, 6}) {
        Connection store;
        ResultData rows = kept.read(inst.storePath(), id, store);
        Recordset rs;
        rs.openRows(std::move(rows));
        if (id == 1) last = CStr(rs.field("标题").value());
      }
      EXPECT_NE(std::find(titles.begin(), titles.end(), last), titles.end()) << last;
    }
    return last;
  };
  std::vector<std::future<std::string>> workers;
  workers.reserve(4);
  for (int i = 0; i < 4; ++i) workers.push_back(std::async(std::launch::async, worker));
  for (size_t i = 1; i < titles.size(); ++i) {
    settle();
    editStore(inst.storePath(), "UPDATE 图表 SET 标题='" + titles[i] + "' WHERE id=1");
  }
  settle();
  editing = false;
  for (auto& w : workers) EXPECT_EQ(w.get(), "t3");
  EXPECT_EQ(read().title, "t3");
  EXPECT_LE(kept.size(), 4u);
}

TEST_F(ChartDefinitionsTest, AtMostCapacityRowsAreKeptTheLongestKeptGoingFirst) {
  settle();
  for (int32_t id : {1, 2, 3, 4, 5}) read(id);
  EXPECT_EQ(kept.size(), 4u);
  EXPECT_TRUE(read(1).opened) << "the first kept went first";
  EXPECT_FALSE(read(5).opened);
}

}  // namespace
}  // namespace orvo
