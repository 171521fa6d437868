// orvo-graph import of a fixture installation: a Jet store with charts on two Jet data files,
// a SQL Server chart and a file that is missing; the report, the new store, settings and data
// files, the charts drawing, the old folder unchanged, and a failure that leaves no folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>

#include "app/commands.h"
#include "app/migrate_commands.h"
#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "platform/sqlite/jet_mark.h"
#include "platform/text.h"
#include "tests/support/command_run.h"
#include "tests/support/jet_fixtures.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::JetTable;
using testing::JetType;
using testing::JetValue;
using ::testing::Not;
using testing::runCommand;
using testing::sqliteScalar;

// Runs the import command on a small old installation built anew for each test, and checks the
// folder it produces. The fixture writes a chart store, two Jet data files and a GBK settings
// file; the import then reads them and writes a second folder, which the tests inspect through
// SQL, the settings reader and the render command. Snapshots of the old folder taken before and
// after show that it is left alone. Failing runs are checked for the opposite result: an error
// message and no new folder.
constexpr const char* kSqlServer =
    "Provider=SQLOLEDB;Data Source=dbserver;Initial Catalog=报表;User ID=sa;Password=x";

// Builds one row for the table in oldCharts. The values are matched to the columns by position, so
// the 17 values here and the 17 columns there must change together. The id also makes the title,
// and int1 is Null unless a chart's statement needs a number.
std::vector<JetValue> chart(int64_t id, const std::string& source, const std::string& sql,
                            JetValue int1 = std::monostate{}) {
  const JetValue null = std::monostate{};
  return {id,
          std::string("图") + std::to_string(id),
          source,
          sql,
          int64_t(0),
          int64_t(0),
          int64_t(400),
          int64_t(300),
          int64_t(1),
          std::string("2026-01-01"),
          std::string("2026-12-31"),
          null,
          null,
          std::move(int1),
          null,
          46053.0,
          std::string("旧的备注")};
}

// The old store: 图表 as the old engine kept it, with one column the new store lacks, and a
// second table.
JetTable oldCharts() {
  // The primary key is column 0, the id. The rows start empty and are filled below, and a test may
  // replace them before writing the store again.
  JetTable t{"图表",
             {{"id", JetType::kLong},
              {"标题", JetType::kText},
              {"数据库", JetType::kMemo},
              {"SQL", JetType::kMemo},
              {"左", JetType::kLong},
              {"顶", JetType::kLong},
              {"宽", JetType::kLong},
              {"高", JetType::kLong},
              {"图形类型", JetType::kLong},
              {"time_ky1", JetType::kText},
              {"time_ky2", JetType::kText},
              {"str_ky1", JetType::kText},
              {"str_ky2", JetType::kText},
              {"int_ky1", JetType::kLong},
              {"int_ky2", JetType::kLong},
              {"time", JetType::kDate},
              {"备注", JetType::kText}},
             {{"PrimaryKey", {0}, true, true}},
             {}};
  const std::string jet = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
  // Each chart covers one case. Charts 3 and 7 share a data file through an absolute Windows path,
  // chart 5 reaches the other through $path_ky$, and both spell the names in another case than the
  // disk does. Chart 7 asks for a column that does not exist, chart 9 uses another kind of
  // database, and chart 11 names a file that is not there.
  t.rows = {
      chart(3, jet + "C:\\web\\data\\sales.mdb",
            "select [名称 Ä], 金额 from [销售 数据] where 编号 < 3 order by 编号"),
      chart(5, jet + "$path_ky$data\\REGION.MDB",
            "select 代码, 人口 from 地区 where 人口 > $int_ky1$", int64_t(150)),
      chart(7, jet + "C:\\web\\data\\sales.mdb", "select nope from [销售 数据]"),
      chart(9, kSqlServer, "select 1"),
      chart(11, jet + "D:\\gone.mdb", "select 1"),
  };
  return t;
}

// tmp_ must stay the first member, since old_ and dir_ are built from it. dir_ is only a path at
// first; the tests rely on it not existing until an import succeeds.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two folder names differ only in case, and each holds one data file. The charts write the
    // folder as data for both, so a lookup that settled on one of the two would miss a file.
    fs::create_directories(old_ + "/Data");
    fs::create_directories(old_ + "/data");
    JetTable users{"用户", {{"名字", JetType::kText}}, {}, {{std::string("管理员")}}};
    testing::writeJet4File(old_ + "/orvo.mdb", {oldCharts(), users});
    testing::writeJet4File(old_ + "/Data/Sales.MDB", {testing::salesTable()});
    testing::writeJet4File(old_ + "/data/region.mdb", {testing::regionTable()});
    // The password is stored here in plain text and the file is in GBK with CRLF line ends. The
    // stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a command reads it.
    std::ofstream(old_ + "/system.ini", std::ios::binary)
        << utf8ToGbk("[配置信息]\r\nSystem_pass=旧密码abc\r\nforbid=delete,drop\r\n");
  }
  // Maps each path below the folder to its content, with a fixed text for directories, so that an
  // added or removed empty folder also makes two snapshots differ. Times and permissions are not
  // compared.
  std::map<std::string, std::string> snapshot(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      files[e.path().string()] = e.is_regular_file() ? testing::readFile(e.path()) : "<dir>";
    }
    return files;
  }
  std::vector<std::string> entries(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
  }
  testing::TempDir tmp_;
  std::string old_ = tmp_.file("old");
  std::string dir_ = tmp_.file("new");
};

TEST_F(Import, CarriesTheInstallationAndReports) {
  const auto before = snapshot(old_);
  auto r = runCommand(importCommand, {old_, dir_});
  ASSERT_EQ(r.code, 0) << r.err;
  // Charts 9 and 11 have no converted file to run on, which leaves 3 statements run, and the one
  // of chart 7 fails. The rows are 400 + 2 = 402. Entries without a line end check just the start
  // of a line whose remainder is not fixed here.
  for (const char* line : {
           "  charts: 5\n",
           "  column 图表.备注 is not in the new store and was not carried\n",
           "  table 用户 of the old store was not carried\n",
           "  data files: 2, tables: 2, rows: 402\n",
           "    Data/Sales.MDB (Jet 4): 1 table, 400 rows\n",
           "    data/region.mdb (Jet 4): 1 table, 2 rows\n",
           "    chart 9: a SQL Server provider; write it as an ODBC string",
           "    chart 11: gone.mdb is not a data file in",
           "  statements: 3 run, 1 failed\n",
           "    chart 7: ",
       }) {
    EXPECT_THAT(r.out, HasSubstr(line));
  }
  // The reason given for chart 7 has to name the missing column.
  EXPECT_THAT(r.out, HasSubstr("nope"));
  EXPECT_EQ(snapshot(old_), before);

  // The new store keeps the old file name although it is now a SQLite file.
  const std::string store = dir_ + "/orvo.mdb";
  EXPECT_EQ(sqliteScalar(store, "SELECT group_concat(id || ':' || 标题) FROM 图表"),
            "3:图3,5:图5,7:图7,9:图9,11:图11");
  // The source is rewritten to the path on disk: REGION.MDB after a backslash becomes
  // data/region.mdb, still relative to $path_ky$, so the new folder does not depend on where it
  // lies.
  EXPECT_EQ(sqliteScalar(store, "SELECT 数据库 FROM 图表 WHERE id = 5"),
            "provider=microsoft.jet.oledb.4.0; data source=$path_ky$data/region.mdb");
  // A connection that the import cannot convert is carried over unchanged, and the report tells
  // the user to rewrite it.
  EXPECT_EQ(sqliteScalar(store, "SELECT 数据库 FROM 图表 WHERE id = 9"), kSqlServer);
  // The row stored the day number 46053.0. Jet counts days from 1899-12-30, which gives
  // 2026-01-31, and no time part follows because the fraction is zero.
  EXPECT_EQ(sqliteScalar(store, "SELECT time || '|' || int_ky1 FROM 图表 WHERE id = 5"),
            "2026-01-31|150");
  EXPECT_EQ(sqliteScalar(dir_ + "/Data/Sales.MDB", "PRAGMA application_id"),
            std::to_string(kConvertedFromJetApplicationId));

  // The plain password must come out as a hash that still accepts it, and forbid keeps its value.
  // The markup key is not in the old settings, so its value here comes from the import.
  const std::string settings = testing::readFile(dir_ + "/system.ini");
  const std::string stored = readIniValue(settings, "配置信息", "System_pass");
  EXPECT_TRUE(isPasswordHash(stored));
  EXPECT_TRUE(passwordMatches(stored, "旧密码abc"));
  EXPECT_EQ(readIniValue(settings, "配置信息", "forbid"), "delete,drop");
  EXPECT_EQ(readIniValue(settings, "配置信息", "markup"), "auto");

  // The charts draw from their converted files with their own test values.
  auto sales = runCommand(renderCommand, {dir_, "3", "--format", "csv", "--time1", "2026-01-01",
                                          "--time2", "2026-12-31"});
  EXPECT_EQ(sales.code, 0) << sales.err;
  EXPECT_THAT(sales.out, HasSubstr("北京 Ü"));
  // The value 150 takes the place of $int_ky1$ in the statement, so 华北 with 200 stays and 华东 with
  // 100 drops out.
  auto region = runCommand(renderCommand, {dir_, "5", "--format", "csv", "--time1", "2026-01-01",
                                           "--time2", "2026-12-31", "--int1", "150"});
  EXPECT_THAT(region.out, HasSubstr("华北"));
  EXPECT_THAT(region.out, Not(HasSubstr("华东")));
}

// A chart written for the old engine (a date literal around a tag, &, Like with its own
// wildcards, whole-number division) runs in the report and draws from its converted file.
TEST_F(Import, ChartsInJetSqlRunOverTheirConvertedFiles) {
  JetTable charts = oldCharts();
  const std::string jet = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
  // Both region names match 华?, as the question mark stands for one character. The tag becomes
  // 2026-01-01 between the # signs, which is before the end of 2026, so the date condition keeps
  // both rows too.
  charts.rows = {chart(13, jet + "$path_ky$data\\region.mdb",
                       "select 代码 & '区', 人口 \\ 3 from 地区 where 代码 Like '华?' and "
                       "#$time_ky1$# <= #12/31/2026# order by 人口")};
  // Replaces the store written by SetUp, so this run sees a single chart and no second table.
  testing::writeJet4File(old_ + "/orvo.mdb", {charts});
  auto r = runCommand(importCommand, {old_, dir_});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("  statements: 1 run, 0 failed\n"));

  auto drawn = runCommand(renderCommand, {dir_, "13", "--format", "csv", "--time1", "2026-01-01",
                                          "--time2", "2026-12-31"});
  EXPECT_EQ(drawn.code, 0) << drawn.err;
  // 100 \ 3 and 200 \ 3, the names joined with their suffix.
  EXPECT_THAT(drawn.out, HasSubstr("华东区,33\r\n华北区,66\r\n"));
}

TEST_F(Import, TakesTheGivenPassword) {
  auto r = runCommand(importCommand, {old_, dir_, "--password", "新的密码9"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string stored =
      readIniValue(testing::readFile(dir_ + "/system.ini"), "配置信息", "System_pass");
  // Both checks are needed: the given password has to work, and the one from the old settings must
  // stop working.
  EXPECT_TRUE(passwordMatches(stored, "新的密码9"));
  EXPECT_FALSE(passwordMatches(stored, "旧密码abc"));
}

TEST_F(Import, AFailureLeavesNoFolder) {
  // A data file cut after its first page: a Jet header without its catalog.
  std::string sales = testing::readFile(old_ + "/Data/Sales.MDB");
  // 4096 bytes are exactly one Jet 4 page, so the file still begins like a Jet file and the import
  // fails later than it would on a foreign file.
  std::ofstream(old_ + "/Data/Sales.MDB", std::ios::binary | std::ios::trunc)
      << sales.substr(0, 4096);
  const auto before = snapshot(old_);
  auto r = runCommand(importCommand, {old_, dir_});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("Sales.MDB"));
  EXPECT_THAT(r.err, HasSubstr("nothing was changed"));
  EXPECT_FALSE(fs::exists(dir_));
  // The parent folder is listed as well, because a working folder left beside the target would not
  // show in the check on dir_ alone.
  EXPECT_EQ(entries(tmp_.path()), std::vector<std::string>{"old"});
  EXPECT_EQ(snapshot(old_), before);
}

// The folder named full serves twice: as a target that already has content, and as a source
// without a store. Code 1 is for folders that cannot be used and 2 for a wrong command line.
TEST_F(Import, RefusesWhatItMustNotTouch) {
  fs::create_directories(tmp_.file("full"));
  tmp_.write("full/x", "x");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{old_, tmp_.file("full")}, 1, "is not an empty folder"},
      {{old_, old_ + "/inside"}, 1, "never written"},
      {{tmp_.file("full"), dir_}, 1, "holds no Jet store orvo.mdb"},
      {{old_}, 2, "usage: orvo-graph import"},
      {{old_, dir_, "--jet3-charset", "NO-SUCH"}, 2, "iconv name"},
  };
  for (const Case& c : cases) {
    auto r = runCommand(importCommand, c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back();
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args.back();
  }
  // Checked once after all cases: neither target was created, and the file in the occupied folder
  // kept its content.
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_FALSE(fs::exists(old_ + "/inside"));
  EXPECT_EQ(testing::readFile(tmp_.file("full/x")), "x");
}

TEST_F(Import, IntoAnEmptyFolder) {
  // An existing target is accepted as long as it is empty, in contrast to the occupied one refused
  // above.
  fs::create_directories(dir_);
  auto r = runCommand(importCommand, {old_, dir_});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ + "/orvo.mdb"));
}

}  // namespace
}  // namespace orvo
