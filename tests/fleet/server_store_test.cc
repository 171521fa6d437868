// The chart store on PostgreSQL and MariaDB: every store statement of the component runs there
// as on the local file, every write raises the store version, kept definitions follow the
// version, and the commands that make and fill a server store.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/commands.h"
#include "app/migrate_commands.h"
#include "component/graph.h"
#include "platform/convert.h"
#include "platform/text.h"
#include "store/chart_definitions.h"
#include "store/chart_store.h"
#include "store/store_health.h"
#include "store/store_version.h"
#include "tests/fleet/server_store_fixture.h"
#include "tests/support/jet_writer.h"

namespace orvo {
namespace {

using std::chrono::milliseconds;
using testing::CommandResult;
using testing::GraphPage;
using testing::Installation;
using testing::runCommand;
using testing::ServerStoreTest;
using testing::visitorSession;

// The editor's form for a chart titled `title`.
KeyValues chartForm(const std::string& title) {
  // The values are chosen to strain the store: a quote inside Chinese text, an empty string, a
  // negative number, a zero and a fraction all have to come back unchanged from whichever store is
  // in use.
  KeyValues form;
  for (auto [key, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"biaoti", title},
           {"sjk", "provider=sqlite; data source=$path_ky$data.db"},
           {"sql", "select a, b from t"},
           {"left", "12.5"},
           {"top", "20"},
           {"height", "300"},
           {"high", "200"},
           {"kind", "1"},
           {"time_ky1", "2026-01-01"},
           {"time_ky2", "2026-12-31"},
           {"str_ky1", "华东 'q'"},
           {"str_ky2", ""},
           {"int_ky1", "-7"},
           {"int_ky2", "0"}}) {
    form.add(key, value);
  }
  return form;
}

// Saves the chart `id` (0 with "add") from the editor's form as the administrator.
std::string save(const Installation& inst, const std::string& title, int id,
                 const std::string& action) {
  // The page carries an empty query and the chart's fields as its form; the id and the action go
  // to save() itself as Variants. The returned word, such as "add_ok" or "edit_ok", tells the
  // caller whether the write was accepted.
  GraphPage page(inst, visitorSession(inst.password()), {}, chartForm(title));
  Variant chartId(int32_t{id}), word(action);
  return CStr(page.graph().save(chartId, word));
}

// The page's whole output is the list, with a comma after each id, so charts 1 and 2 read "1,2,".
std::string listedIds(const Installation& inst) {
  GraphPage page(inst, visitorSession(inst.password()));
  page.graph().SayHello1();
  return page.finish();
}

// Here the id travels in the query, not in the form. The page's output is dropped, so a test has
// to confirm the deletion by another read.
void deleteChart(const Installation& inst, int id) {
  KeyValues query;
  query.add("id", std::to_string(id));
  GraphPage page(inst, visitorSession(inst.password()), query);
  page.graph().del();
  page.finish();
}

// The definition row of chart `id` as a chart page reads it.
ResultData definition(const Installation& inst, int id) {
  // The session carries no password, so the row is read as a plain visitor reads it. A new
  // ChartDefinitions is made for each call and holds nothing from an earlier one.
  GraphPage page(inst, visitorSession());
  Connection store;
  return ChartDefinitions(0).read(inst.storePath(), page.graph().storeConnection(), id, store);
}

class ServerStore : public ServerStoreTest {
 protected:
  // std::stoll throws when the output does not start with a number, so a missing table or a failed
  // statement ends the test instead of passing as a version.
  int64_t version() const { return std::stoll(onStore("select version from orvo_store_version")); }
};

TEST_P(ServerStore, EveryStoreStatementRunsThereAsOnTheFile) {
  Installation file;  // the same operations on the local store, side by side
  for (const Installation* where : {&file, &inst}) {
    // Both stores start without charts, so the two adds get ids 1 and 2; the edit, the deletion
    // and the reads below rely on that.
    EXPECT_EQ(save(*where, "first", 0, "add"), "add_ok");
    EXPECT_EQ(save(*where, "second", 0, "add"), "add_ok");
    EXPECT_EQ(save(*where, "first, edited", 1, "edit"), "edit_ok");
    EXPECT_EQ(listedIds(*where), "1,2,");
    deleteChart(*where, 2);
    EXPECT_EQ(listedIds(*where), "1,");
  }
  // Asked through the server's own client: it shows that the rows went to the server and not to a
  // local file that would have satisfied the checks above.
  EXPECT_EQ(onStore("select count(*) from 图表"), "1");

  ResultData onFile = definition(file, 1), onServer = definition(inst, 1);
  // Has to stop the test on a mismatch, because the loop uses one index for the columns and cells
  // of both rows.
  ASSERT_EQ(onServer.columns.size(), onFile.columns.size());
  for (size_t i = 0; i < onFile.columns.size(); ++i) {
    const std::string& name = onFile.columns[i].name;
    EXPECT_EQ(onServer.columns[i].name, name);
    EXPECT_EQ(onServer.columns[i].type, onFile.columns[i].type) << name;
    // Skipped only after the column's name and type were compared; just the cell's type and value
    // go unchecked.
    if (name == "time") continue;  // the moment of each save
    EXPECT_EQ(onServer.cells[i].type(), onFile.cells[i].type()) << name;
    EXPECT_EQ(CStr(onServer.cells[i]), CStr(onFile.cells[i])) << name;
  }
  EXPECT_TRUE(definition(inst, 2).cells.empty()) << "a deleted chart is no chart";
}

TEST_P(ServerStore, RenderDrawsAChartOfTheServerStore) {
  // Only the chart's definition is on the server. The data it draws is in the installation's
  // data.db, the file that the form's data source names, with the columns a and b its statement
  // selects.
  inst.exec("CREATE TABLE t (a TEXT, b INTEGER); INSERT INTO t VALUES ('x', 1), ('y', 2)",
            "data.db");
  ASSERT_EQ(save(inst, "drawn from the server", 0, "add"), "add_ok");
  CommandResult page = runCommand(
      renderCommand, {inst.folder(), "1", "--time1", "2026-01-01", "--time2", "2026-12-31"});
  EXPECT_EQ(page.code, 0) << page.err;
  EXPECT_NE(page.out.find("drawn from the server"), std::string::npos) << page.out;
  EXPECT_NE(page.out.find("<v:"), std::string::npos) << "a chart, not its error";
}

TEST_P(ServerStore, TheConsoleListsChartsInTheSameOrder) {
  Installation file;
  auto consolePage = [](const Installation& where) {
    GraphPage page(where, visitorSession(where.password()));
    page.graph().index();
    return page.finish();
  };
  // The titles mix cases, an underscore and Chinese, which databases sort differently under their
  // default collations. Saving them in one order on both stores also gives equal titles equal ids,
  // so the pages can be compared whole.
  for (const Installation* where : {&file, &inst}) {
    for (const char* title : {"b", "B", "中文", "a", "Z", "_x"}) save(*where, title, 0, "add");
  }
  // The list shows when each chart was saved: one moment for all, on both stores.
  const std::string saved = "'2026-05-06 07:08:09'";
  file.exec("UPDATE 图表 SET time = " + saved);
  // The column name is quoted in each server's own way: double quotes on PostgreSQL, backticks on
  // MariaDB.
  onStore(std::string("update 图表 set ") + (isPostgres() ? "\"time\"" : "`time`") + " = " + saved);
  const std::string onServer = consolePage(inst);
  // Shows that the update took effect and that the list has rows, so two empty pages cannot pass
  // as equal below.
  EXPECT_NE(onServer.find("2026-05-06 07:08:09"), std::string::npos);
  EXPECT_EQ(onServer, consolePage(file));
}

TEST_P(ServerStore, EveryWriteRaisesTheStoreVersion) {
  const int64_t start = version();
  save(inst, "a", 0, "add");
  const int64_t added = version();
  save(inst, "a2", 1, "edit");
  const int64_t edited = version();
  deleteChart(inst, 1);
  const int64_t deleted = version();
  // Only growth is required, not a step of one, so a write may raise the version more than once.
  EXPECT_LT(start, added);
  EXPECT_LT(added, edited);
  EXPECT_LT(edited, deleted);
  listedIds(inst);
  definition(inst, 1);
  EXPECT_EQ(version(), deleted) << "reads leave the version alone";
}

TEST_P(ServerStore, KeptDefinitionsFollowTheStoreVersion) {
  save(inst, "before", 0, "add");
  // `kept` holds a pointer to the watch, so the watch is declared first and destroyed last.
  StoreVersionWatch watch(readStoreVersion, milliseconds(50));
  ChartDefinitions kept(16, kStoreSettleTime, &watch);
  GraphPage page(inst, visitorSession());
  const std::string conn = page.graph().storeConnection();
  // Each call hands in a new, closed connection; if it is open afterwards, this read went to the
  // store, and if not, the row came from `kept`. The .at(1) throws when no row was found.
  auto title = [&](bool& opened) {
    Connection connection;
    ResultData rows = kept.read(inst.storePath(), conn, 1, connection);
    opened = connection.isOpen();
    return CStr(rows.cells.at(1));
  };
  bool opened = false;
  EXPECT_EQ(title(opened), "before");
  EXPECT_TRUE(opened);
  EXPECT_EQ(title(opened), "before");
  EXPECT_FALSE(opened) << "an unchanged store is not asked again";

  // The statement goes through the server's own client, so nothing in this process tells `kept` of
  // the change.
  onStore("update 图表 set 标题 = 'after' where id = 1");  // another host's edit
  std::string seen;
  // Ends as soon as the new title is seen and gives up after 100 waits of 20 ms, at least two
  // seconds, so a slow server does not fail the test.
  for (int i = 0; i < 100 && seen != "after"; ++i) {
    std::this_thread::sleep_for(milliseconds(20));
    seen = title(opened);
  }
  EXPECT_EQ(seen, "after");

  onStore("drop table orvo_store_version");  // a version that cannot be read keeps nothing
  // Three times the 50 ms given to the watch, which leaves it time to meet the missing table.
  std::this_thread::sleep_for(milliseconds(150));
  // The outcome of this first read is not judged; the next one must go to the store again.
  title(opened);
  EXPECT_EQ(title(opened), "after");
  EXPECT_TRUE(opened);
}

TEST_P(ServerStore, TheHealthCheckAsksTheStore) {
  EXPECT_EQ(checkStore(store), "");
  // The same server and database, with only the password changed, so a failure can come from
  // nothing else.
  const std::string wrongPassword = server_->connectionString(database, "not-the-password");
  EXPECT_NE(checkStore(wrongPassword), "");
}

TEST_P(ServerStore, InitMakesTheTablesOnceAndLeavesAnExistingTableAsItIs) {
  // The fixture's own database already has the store's tables; init needs one without them to show
  // that it makes them.
  const std::string fresh = server_->connectionString(
      testing::freshDatabase(*server_, isPostgres()), testing::kServerPassword);
  testing::TempDir dirs;
  CommandResult first =
      runCommand(initCommand, {dirs.file("a"), "--store", fresh, "--demo", "--password", "Pw-1x"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("was made"), std::string::npos) << first.out;
  EXPECT_FALSE(std::filesystem::exists(dirs.file("a/orvo.mdb")));
  EXPECT_TRUE(std::filesystem::exists(dirs.file("a/demo.db")));
  EXPECT_EQ(currentPageSettings(dirs.file("a/system.ini"))->store, fresh);
  EXPECT_EQ(first.out.find(testing::kServerPassword), std::string::npos);

  GraphPage page(inst, visitorSession());
  std::unique_ptr<EngineSession> server = openEngine(fresh);
  auto count = [&] { return CStr(server->execute("select count(*) from 图表").cells.at(0)); };
  const std::string demoCharts = count();
  EXPECT_NE(demoCharts, "0");
  // Leaves a mark for the second init: had it remade or refilled the table, the count would be
  // back at the first number. With 5 demo charts, say, it must find and leave 4.
  server->execute("delete from 图表 where id = 1");

  CommandResult second =
      runCommand(initCommand, {dirs.file("b"), "--store", fresh, "--demo", "--password", "Pw-1x"});
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_NE(second.out.find("left as it is"), std::string::npos) << second.out;
  EXPECT_EQ(std::stoi(count()), std::stoi(demoCharts) - 1) << "nothing dropped, emptied or added";

  // A refused login ends with code 1, writes no settings file and keeps the password out of the
  // message.
  CommandResult unreachable = runCommand(
      initCommand, {dirs.file("c"), "--store", server_->connectionString(database, "wrong-pw")});
  EXPECT_EQ(unreachable.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dirs.file("c/system.ini")));
  EXPECT_EQ(unreachable.err.find("wrong-pw"), std::string::npos) << unreachable.err;

  // A connection string that names no server is a usage error, code 2, as distinct from the 1 of a
  // server that cannot be used.
  CommandResult notAServer =
      runCommand(initCommand, {dirs.file("d"), "--store", "provider=sqlite; data source=x.db"});
  EXPECT_EQ(notAServer.code, 2);
}

TEST_P(ServerStore, CopyStoreKeepsIdsAndNewChartsTakeNoneOfThem) {
  Installation old;
  // Ids with gaps show that the copy carries them over and does not number the charts anew.
  old.exec("INSERT INTO 图表 (id, 标题, 左, time) VALUES (3, 'three', 1.5, '2020-02-03 04:05:06')");
  old.exec("INSERT INTO 图表 (id, 标题, 左) VALUES (7, 'seven', 2)");
  const std::string target = server_->connectionString(
      testing::freshDatabase(*server_, isPostgres()), testing::kServerPassword);
  CommandResult copied = runCommand(copyStoreCommand, {old.folder(), target});
  ASSERT_EQ(copied.code, 0) << copied.err;
  EXPECT_EQ(currentPageSettings(old.dir().file("system.ini"))->store, target);
  // The settings now name the target, so this list and the reads after it come from the server.
  EXPECT_EQ(listedIds(old), "3,7,");
  ResultData three = definition(old, 3);
  EXPECT_EQ(CStr(three.cells.at(1)), "three");
  EXPECT_EQ(CStr(three.cells.at(4)), "1.5");
  EXPECT_EQ(CStr(three.cells.back()), "2020-02-03 04:05:06");

  // Rows inserted with their own ids do not advance a PostgreSQL sequence, so the copy has to move
  // the numbering past the largest id. After 3 and 7 the next chart must be 8.
  EXPECT_EQ(save(old, "new", 0, "add"), "add_ok");
  EXPECT_EQ(listedIds(old), "3,7,8,");

  EXPECT_EQ(runCommand(copyStoreCommand, {old.folder() + "/none", target}).code, 2);
  EXPECT_EQ(runCommand(copyStoreCommand, {old.folder(), "provider=sqlite; data source=x"}).code, 2);
  Installation other;
  // The target holds 3, 7 and 8 by now, hence the three charts in the message; a copy into a store
  // with charts is refused with code 1.
  CommandResult again = runCommand(copyStoreCommand, {other.folder(), target});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("already holds 3 charts"), std::string::npos) << again.err;
}

TEST_P(ServerStore, ACopyThatFailsLeavesTheServerStoreEmpty) {
  Installation old;
  old.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'fits')");
  // SQLite does not enforce a declared text length, so the local file accepts 300 characters that
  // the server's column refuses. The first row fits, which makes the failure come with a good row
  // in the same copy.
  old.exec("INSERT INTO 图表 (id, 标题) VALUES (2, '" + std::string(300, 't') + "')");  // too long
  const std::string target = server_->connectionString(
      testing::freshDatabase(*server_, isPostgres()), testing::kServerPassword);
  CommandResult copied = runCommand(copyStoreCommand, {old.folder(), target});
  EXPECT_EQ(copied.code, 1);
  EXPECT_EQ(currentPageSettings(old.dir().file("system.ini"))->store, "") << "still the file";
  std::unique_ptr<EngineSession> server = openEngine(target);
  // Zero, not one: the row that fits must not stay behind either.
  EXPECT_EQ(CStr(server->execute("select count(*) from 图表").cells.at(0)), "0");
  // The long title is still there, so this copy is not expected to succeed and its code is not
  // checked; it only must not be turned away for charts left by the first.
  CommandResult again = runCommand(copyStoreCommand, {old.folder(), target});
  EXPECT_EQ(again.err.find("already holds"), std::string::npos) << "nothing half-copied in the way";
}

TEST_P(ServerStore, ImportCarriesAnOldInstallationIntoTheServerStore) {
  using testing::JetType;
  testing::TempDir tmp;
  const std::string old = tmp.file("old"), dir = tmp.file("new");
  std::filesystem::create_directories(old);
  testing::JetTable charts{"图表",
                           {{"id", JetType::kLong},
                            {"标题", JetType::kText},
                            {"数据库", JetType::kMemo},
                            {"SQL", JetType::kMemo}},
                           {{"PrimaryKey", {0}, true, true}},
                           {}};
  const std::string source = "Provider=SQLOLEDB;Data Source=dbserver;User ID=sa;Password=x";
  charts.rows = {{int64_t(4), std::string("四"), source, std::string("select 1")},
                 {int64_t(9), std::string("九"), source, std::string("select 2")}};
  testing::writeJet4File(old + "/orvo.mdb", {charts});
  // Binary mode keeps the \r\n as written on every platform. The temporary stream closes at the
  // end of the statement, so the file is complete before the import reads it.
  std::ofstream(old + "/system.ini", std::ios::binary)
      << utf8ToGbk("[配置信息]\r\nSystem_pass=旧密码abc\r\n");
  const std::string target = server_->connectionString(
      testing::freshDatabase(*server_, isPostgres()), testing::kServerPassword);

  CommandResult imported = runCommand(importCommand, {old, dir, "--store", target});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/orvo.mdb")) << "one store only: the server's";
  EXPECT_EQ(currentPageSettings(dir + "/system.ini")->store, target);
  std::unique_ptr<EngineSession> server = openEngine(target);
  ResultData rows = server->execute("select id, 标题 from 图表 order by id");
  // Cells lie in one flat list, row after row: two charts of two columns make four. The stop
  // protects the indexing below.
  ASSERT_EQ(rows.cells.size(), 4u);
  EXPECT_EQ(CStr(rows.cells[0]) + CStr(rows.cells[1]) + CStr(rows.cells[2]) + CStr(rows.cells[3]),
            "4四9九");
}

// A TEST_P body runs only once its suite is instantiated, which this line does for the servers.
ORVO_ON_EACH_SERVER(ServerStore);

}  // namespace
}  // namespace orvo
