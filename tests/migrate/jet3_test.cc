// Jet 3 (Access 97) files: the fixture checked against mdbtools, and convert-mdb reading its
// text in the code page --jet3-charset names (GBK unless told).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/migrate_commands.h"
#include "tests/support/child_process.h"
#include "tests/support/command_run.h"
#include "tests/support/jet_fixtures.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::runCommand;
using testing::sqliteScalar;

// Checks a Jet 3 file in two steps: first that an independent reader sees the intended rows in the
// fixture, then that convert-mdb brings the same rows into SQLite. Each test writes the file anew
// into its own temporary folder. Jet 3 stores text in a code page, so the second test converts the
// same file twice, under the default and under a wrong code page, and compares what comes out.
class Jet3 : public ::testing::Test {
 protected:
  void SetUp() override { testing::writeJet3File(jet_, {testing::jet3Table()}); }
  testing::TempDir dir_;
  std::string jet_ = dir_.file("旧.mdb");
  std::string out_ = dir_.file("旧.db");
};

TEST_F(Jet3, IsAJet3FileAsMdbToolsReadsIt) {
  // The shell returns a nonzero status when the tool is not found; the test is then skipped, not
  // failed, as the tool is no part of the program.
  if (std::system("command -v mdb-export >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "mdbtools is not installed; the fixture is not checked";
  }
  testing::ProgramRun version = testing::runProgram({"mdb-ver", jet_}, dir_.file("log1"));
  EXPECT_EQ(version.output, "JET3\n");
  ::setenv("MDB_JET3_CHARSET", "GBK", 1);
  testing::ProgramRun exported = testing::runProgram(
      {"mdb-export", "-T", "%Y-%m-%d %H:%M:%S", jet_, "销售表"}, dir_.file("log2"));
  std::vector<std::string> rows;
  std::istringstream in(exported.output);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // One line more than the rows, for the header. It is an ASSERT because the lines below index
  // into the list.
  ASSERT_EQ(rows.size(), size_t(testing::kJet3Rows + 1));
  EXPECT_EQ(rows[0], "编号,名称,启用,金额,日期,双精度,备注");
  EXPECT_EQ(rows[1],
            "0,\"北京\",1,1234.5678,\"2026-01-31 00:00:00\",0.5,\"" + testing::longMemo() + "\"");
  // In the row of Nulls just the number and the Yes/No column have a value. mdb-export prints Yes
  // as 1, where the converted file holds -1.
  EXPECT_EQ(rows[2], "1,,0,,,,");
  EXPECT_EQ(rows.back(), "299,\"城市299\",0,0.0299,\"2026-01-31 06:00:00\",299,\"短\"");
}

TEST_F(Jet3, ConvertsTextFromTheCodePage) {
  auto r = runCommand(convertMdbCommand, {jet_, out_});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("(Jet 3)"));
  EXPECT_THAT(r.out, HasSubstr("销售表: 300 rows"));
  // SQLite's length counts characters for text, so 3000 shows that the memo was decoded from GBK
  // and arrived whole.
  EXPECT_EQ(sqliteScalar(out_,
                         "SELECT quote(名称)||'|'||quote(启用)||'|'||quote(金额)||'|'||"
                         "quote(日期)||'|'||length(备注) FROM 销售表 WHERE 编号 = 0"),
            "'北京'|-1|1234.5678|'2026-01-31'|3000");
  EXPECT_EQ(sqliteScalar(out_, "SELECT quote(名称)||'|'||quote(金额) FROM 销售表 WHERE 编号 = 1"),
            "NULL|NULL");
  // Six in the morning keeps its time part, while row 0 at midnight is stored as a bare date.
  EXPECT_EQ(sqliteScalar(out_, "SELECT 日期 FROM 销售表 WHERE 编号 = 299"), "2026-01-31 06:00:00");

  // Read as Western text the same bytes give other names and values.
  std::string western = dir_.file("western.db");
  // A wrong code page is not an error: the run ends with 0, and the table merely gets another
  // name.
  auto w = runCommand(convertMdbCommand, {jet_, western, "--jet3-charset", "CP1252"});
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_THAT(w.out, Not(HasSubstr("销售表")));
  EXPECT_EQ(sqliteScalar(western, "SELECT count(*) FROM sqlite_master WHERE name = '销售表'"), "0");
}

}  // namespace
}  // namespace orvo
