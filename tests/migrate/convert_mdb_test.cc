// orvo-graph convert-mdb over the Jet fixtures: every type round trips into SQLite (exact
// currency and decimals, dates in the date text form, Yes/No as -1/0, Nulls), with the mark,
// keys and indexes; a failure leaves no file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/migrate_commands.h"
#include "platform/sqlite/jet_mark.h"
#include "tests/support/command_run.h"
#include "tests/support/jet_fixtures.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using ::testing::HasSubstr;
using testing::runCommand;
using testing::sqliteScalar;

// Every column of one row of the converted sales table but the memo, through quote(): the
// storage class shows (text quoted, blobs as X'..', numbers bare).
constexpr const char* kQuotedRow =
    "SELECT quote(\"编号\")||'|'||quote(\"名称 Ä\")||'|'||quote(\"启用\")||'|'||quote(\"字节\")"
    "||'|'||quote(\"整数\")||'|'||quote(\"金额\")||'|'||quote(\"单精度\")||'|'||"
    "quote(\"双精度\")||'|'||quote(\"日期\")||'|'||quote(\"图片\")||'|'||quote(\"小数\")||'|'||"
    "quote(\"二进制\") FROM \"销售 数据\" WHERE \"编号\" = ";

// Each test starts with a fresh temporary folder holding one Jet 4 file of two tables, while out_
// is just a path where no file exists yet. The tests run the convert-mdb command on these paths,
// then query the result with SQL or check that the folder is as it was. dir_ has to stay declared
// before jet_ and out_, because their initializers call it and members are built in order of
// declaration.
class ConvertMdb : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeJet4File(jet_, {testing::salesTable(), testing::regionTable()});
  }
  // Sorted because a directory iterator promises no order, and FailuresLeaveNoFile compares two
  // listings element by element.
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::TempDir dir_;
  std::string jet_ = dir_.file("销售.mdb");
  std::string out_ = dir_.file("销售.db");
};

TEST_F(ConvertMdb, EveryTypeRoundTrips) {
  auto r = runCommand(convertMdbCommand, {jet_, out_});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("  销售 数据: 400 rows\n  地区: 2 rows\n2 tables, 402 rows.\n"));
  EXPECT_EQ(sqliteScalar(out_, "PRAGMA application_id"),
            std::to_string(kConvertedFromJetApplicationId));
  // Row 0 holds the edge values. Yes is -1, a date at midnight has no time part, and the binary
  // value 61 62 00 63 shows that a zero byte in the middle does not cut it short.
  EXPECT_EQ(sqliteScalar(out_, std::string(kQuotedRow) + "0"),
            "0|'北京 Ü'|-1|255|-32768|1234.5678|0.1|1234.5678|'0100-01-01'|X'0001FF'|"
            "-1234.5678|X'61620063'");
  // Row 1 is Null in each column that can be: the Yes/No column still gives 0, since Jet keeps no
  // Null for that type.
  EXPECT_EQ(sqliteScalar(out_, std::string(kQuotedRow) + "1"),
            "1|NULL|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL");
  EXPECT_EQ(sqliteScalar(out_, std::string(kQuotedRow) + "2"),
            "2|'上海'|0|0|32767|-0.005|-2.5|-1.0e-300|'9999-12-31 23:59:59'|NULL|0.0005|NULL");
  // The last row follows from its number: the byte column holds 399 - 256 = 143, and the others
  // 399 / 4 = 99.75, 399 * 1.5 = 598.5 and 399 / 10000 = 0.0399.
  EXPECT_EQ(sqliteScalar(out_, std::string(kQuotedRow) + "399"),
            "399|'城市399'|-1|143|399|399|99.75|598.5|'2027-03-06 12:00:00'|NULL|0.0399|NULL");
  EXPECT_EQ(sqliteScalar(out_, "SELECT \"备注\" FROM \"销售 数据\" WHERE \"编号\" = 0"),
            testing::longMemo());
  // Currency compares as a number: rows 301 to 399 and row 0 (1234.5678).
  EXPECT_EQ(sqliteScalar(out_, "SELECT count(*) FROM \"销售 数据\" WHERE \"金额\" > 300"), "100");
  EXPECT_EQ(sqliteScalar(out_, "SELECT \"人口\" FROM \"地区\" WHERE \"代码\" = '华北'"), "200");
}

TEST_F(ConvertMdb, KeepsKeysAndIndexes) {
  ASSERT_EQ(runCommand(convertMdbCommand, {jet_, out_}).code, 0);
  // The pk column of table_info is the 1-based place in the primary key and 0 for a column outside
  // it, so the text checks type and key together.
  EXPECT_EQ(sqliteScalar(out_,
                         "SELECT group_concat(name || ' ' || type || ' ' || pk, ', ') "
                         "FROM pragma_table_info('地区')"),
            "代码 TEXT 1, 人口 INTEGER 0");
  // Indexes that SQLite creates by itself have a NULL sql and are filtered out. The converted
  // names carry the table name in front: index names are shared across a whole SQLite database, so
  // two tables with an index of the same name would otherwise collide.
  EXPECT_EQ(sqliteScalar(out_,
                         "SELECT group_concat(sql, '; ') FROM sqlite_master WHERE type = "
                         "'index' AND tbl_name = '销售 数据' AND sql IS NOT NULL"),
            "CREATE INDEX \"销售 数据_名称索引\" ON \"销售 数据\" (\"名称 Ä\"); CREATE UNIQUE "
            "INDEX \"销售 数据_金额日期\" ON \"销售 数据\" (\"金额\", \"日期\" DESC)");
  EXPECT_EQ(sqliteScalar(out_, "SELECT pk FROM pragma_table_info('销售 数据') WHERE cid = 0"), "1");
}

TEST_F(ConvertMdb, ConvertsOnlyTheNamedTables) {
  auto r = runCommand(convertMdbCommand, {jet_, out_, "--tables", "地区"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("1 table, 2 rows."));
  // Listing the tables in the new file, not just reading the report, proves that the sales table
  // was not created even as an empty one.
  EXPECT_EQ(sqliteScalar(out_, "SELECT group_concat(name) FROM sqlite_master WHERE type='table'"),
            "地区");
}

// Exit code 1 stands for input that cannot be converted and 2 for a wrong command line. The folder
// is listed before the damaged files are written, so a leftover under any name, not just out_,
// shows up in the final comparison.
TEST_F(ConvertMdb, FailuresLeaveNoFile) {
  const std::vector<std::string> before = filesInDir();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const std::string notJet = dir_.write("other.mdb", std::string(4096, 'x'));
  // Damaged files: one cut inside a page, one cut before its catalog's pages (which the writer
  // puts last), one with a data page of the sales table wiped (page 6, after two LVAL pages).
  const std::string bytes = testing::readFile(jet_);
  // 20000 bytes are four pages of 4096 and 3616 bytes of a fifth, so the length alone gives the
  // damage away.
  const std::string cut = dir_.write("cut.mdb", bytes.substr(0, 20000));
  const std::string noCatalog = dir_.write("nocatalog.mdb", bytes.substr(0, bytes.size() - 4096));
  std::string wiped = bytes;
  // The page is replaced by as many zero bytes, which keeps the file length and page positions
  // intact. The loss shows only in the row count: 359 of 400 rows are left, so 41 were on that
  // page.
  wiped.replace(size_t{6} * 4096, 4096, std::string(4096, '\0'));
  const std::string hole = dir_.write("hole.mdb", wiped);
  // Where a list names one existing table and one unknown, the whole run must fail instead of
  // converting the table it knows.
  const std::vector<Case> cases = {
      {{cut, out_}, 1, "cut.mdb is damaged: it ends inside a page"},
      {{noCatalog, out_}, 1, "holds no user table (or its catalog is damaged)"},
      {{hole, out_},
       1,
       "hole.mdb is damaged: 359 rows of table 销售 数据 could be read, its "
       "definition counts 400"},
      {{jet_, out_, "--tables", "地区,无此表"}, 1, "no table 无此表"},
      {{notJet, out_}, 1, "other.mdb is not a Jet"},
      {{jet_}, 2, "usage: orvo-graph convert-mdb"},
      {{jet_, out_, "--jet3-charset", "NO-SUCH-CHARSET"}, 2, "iconv name"},
      {{jet_, out_, "--tables", ","}, 2, "names no table"},
  };
  for (const Case& c : cases) {
    auto r = runCommand(convertMdbCommand, c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back();
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // Checked after each case, so that a file left by one case is reported under that case's last
    // argument.
    EXPECT_FALSE(std::filesystem::exists(out_)) << c.args.back();
  }
  // The four inputs this test wrote itself are taken out of the listing before it is compared with
  // the first one.
  std::vector<std::string> after = filesInDir();
  for (const char* made : {"other.mdb", "cut.mdb", "nocatalog.mdb", "hole.mdb"}) {
    after.erase(std::find(after.begin(), after.end(), made));
  }
  EXPECT_EQ(after, before);
}

TEST_F(ConvertMdb, NeverReplacesAFile) {
  // This is the same path as out_, now taken by a file whose content shows whether the command
  // wrote to it.
  std::string existing = dir_.write("销售.db", "keep");
  auto r = runCommand(convertMdbCommand, {jet_, existing});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("already exists"));
  EXPECT_EQ(testing::readFile(existing), "keep");
}

}  // namespace
}  // namespace orvo
