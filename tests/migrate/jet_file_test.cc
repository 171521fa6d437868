// The Jet fixtures checked against an independent reader (mdbtools), and JetFile reading
// them: every type, Chinese names, several data pages, a memo over several LVAL pages, Nulls.
#include "migrate/jet_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"
#include "tests/support/jet_fixtures.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ProgramRun;
using testing::TempDir;

// Tests the Jet reader on a generated file in two independent ways, so that a mistake shared by
// the fixture writer and the reader cannot go unnoticed. One test has mdbtools list, export and
// describe the file, and is skipped where this check finds no mdb-export. The others open the same
// file with JetFile and compare its tables, columns, indexes and values with the same
// expectations. The last one needs no fixture and checks how a foreign file is refused.
bool haveMdbTools() { return std::system("command -v mdb-export >/dev/null 2>&1") == 0; }

// Splits at line feeds. A line feed at the very end adds no empty last element, so the size of the
// result can be compared with a row count directly.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// path_ is built from dir_, so dir_ must be declared first. The order of the two tables matters as
// well, since both readers are expected to list them in it.
class JetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeJet4File(path_, {testing::salesTable(), testing::regionTable()});
  }
  TempDir dir_;
  std::string path_ = dir_.file("销售.mdb");
};

TEST_F(JetFixture, IsAJetFileAsMdbToolsReadsIt) {
  if (!haveMdbTools()) GTEST_SKIP() << "mdbtools is not installed; the fixture is not checked";
  ProgramRun tables = testing::runProgram({"mdb-tables", "-1", path_}, dir_.file("log1"));
  EXPECT_THAT(lines(tables.output), ElementsAre("销售 数据", "地区"));

  ProgramRun exported = testing::runProgram(
      {"mdb-export", "-d", "|", "-T", "%Y-%m-%d %H:%M:%S", path_, "销售 数据"}, dir_.file("log2"));
  // A failed export stops the test here and prints the tool's own output, instead of failing later
  // on missing rows.
  ASSERT_TRUE(exported.ok()) << exported.output;
  std::vector<std::string> rows = lines(exported.output);
  ASSERT_EQ(rows.size(), size_t(testing::kSalesRows + 1));
  EXPECT_EQ(rows[0], "编号|名称 Ä|启用|字节|整数|金额|单精度|双精度|日期|备注|图片|小数|二进制");
  // Row 0 is checked in pieces, leaving out the columns whose printed form is the tool's own
  // choice, such as the raw picture bytes.
  EXPECT_THAT(rows[1], HasSubstr("0|\"北京 Ü\"|1|255|-32768|1234.5678|"));
  EXPECT_THAT(rows[1], HasSubstr("\"" + testing::longMemo() + "\"|"));
  EXPECT_THAT(rows[1], HasSubstr("|-1234.5678|"));
  // Twelve separators for thirteen columns: all are empty but the number and the Yes/No column.
  EXPECT_EQ(rows[2], "1||0||||||||||");
  // mdb-export pads currency to four decimals, so this is -0.0050, while JetFile gives -0.005 for
  // the same value.
  EXPECT_THAT(rows[3], HasSubstr("2|\"上海\"|0|0|32767|-0.0050|-2.5|"));
  EXPECT_THAT(rows[4],
              HasSubstr("3|\"城市3\"|1|3|3|3.0000|0.75|4.5|\"2026-02-03 12:00:00\"|\"备注 3\"||"
                        "0.0003|"));
  EXPECT_THAT(rows.back(),
              HasSubstr("399|\"城市399\"|1|143|399|399.0000|99.75|598.5|\"2027-03-06 12:00:00\"|"));

  ProgramRun schema = testing::runProgram({"mdb-schema", path_, "postgres"}, dir_.file("log3"));
  // mdb-schema's PostgreSQL form lowers the case of the names.
  EXPECT_THAT(schema.output, HasSubstr("\"名称 ä\"\t\t\tVARCHAR (255)"));
  EXPECT_THAT(schema.output, HasSubstr("PRIMARY KEY (\"编号\")"));
  EXPECT_THAT(schema.output, HasSubstr("ON \"销售 数据\" (\"名称 ä\")"));
}

TEST_F(JetFixture, ListsTablesWithTheirColumnsAndIndexes) {
  JetFile file(path_, "GBK");
  EXPECT_EQ(file.version(), "Jet 4");
  EXPECT_THAT(file.tableNames(), ElementsAre("销售 数据", "地区"));
  JetTableInfo sales = file.table("销售 数据");
  ASSERT_EQ(sales.columns.size(), 13u);
  EXPECT_EQ(sales.columns[1].name, "名称 Ä");
  EXPECT_EQ(sales.rowCount, uint64_t(testing::kSalesRows));
  std::vector<std::string> types;
  for (const auto& c : sales.columns) types.push_back(sqliteTypeOf(c));
  // Yes/No and the three whole-number types all map to INTEGER. Currency and decimals become
  // NUMERIC with four places, apart from the two floating-point columns, which are REAL.
  EXPECT_THAT(types,
              ElementsAre("INTEGER", "TEXT", "INTEGER", "INTEGER", "INTEGER", "NUMERIC(19,4)",
                          "REAL", "REAL", "DATETIME", "TEXT", "BLOB", "NUMERIC(18,4)", "BLOB"));
  ASSERT_EQ(sales.indexes.size(), 3u);
  EXPECT_TRUE(sales.indexes[0].primary);
  EXPECT_THAT(sales.indexes[0].columns, ElementsAre(0u));
  EXPECT_EQ(sales.indexes[1].name, "名称索引");
  EXPECT_FALSE(sales.indexes[1].primary || sales.indexes[1].unique);
  EXPECT_THAT(sales.indexes[1].columns, ElementsAre(1u));
  EXPECT_TRUE(sales.indexes[2].unique);
  // Index columns are 0-based positions in the column list: 5 is 金额 and 8 is 日期. The descending
  // flags run parallel to them, so just the date is in falling order.
  EXPECT_THAT(sales.indexes[2].columns, ElementsAre(5u, 8u));
  EXPECT_THAT(sales.indexes[2].descending, ElementsAre(false, true));
  EXPECT_THROW(file.table("无此表"), std::runtime_error);
}

TEST_F(JetFixture, ReadsEveryValueExactly) {
  JetFile file(path_, "GBK");
  std::vector<std::vector<JetValue>> rows;
  // The callback gets one row at a time by reference, so each is copied to be compared once
  // reading has ended.
  file.readRows("销售 数据", [&](const std::vector<JetValue>& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), size_t(testing::kSalesRows));
  const JetValue null = std::monostate{};
  // Currency and decimals arrive as text, which keeps their digits exact, and floating-point
  // columns as doubles. The blobs are built with an explicit length, because a string made from
  // the bare literal would end at its first zero byte: empty for the first and just ab for the
  // second.
  EXPECT_EQ(rows[0],
            (std::vector<JetValue>{int64_t(0), std::string("北京 Ü"), int64_t(-1), int64_t(255),
                                   int64_t(-32768), std::string("1234.5678"), 0.1, 1234.5678,
                                   std::string("0100-01-01"), testing::longMemo(),
                                   JetBlob{std::string("\x00\x01\xFF", 3)},
                                   std::string("-1234.5678"), JetBlob{std::string("ab\0c", 4)}}));
  // A Null is the empty alternative of the value, distinct from an empty string or zero; the
  // Yes/No column gives 0 instead.
  EXPECT_EQ(rows[1], (std::vector<JetValue>{int64_t(1), null, int64_t(0), null, null, null, null,
                                            null, null, null, null, null, null}));
  EXPECT_EQ(rows[2], (std::vector<JetValue>{int64_t(2), std::string("上海"), int64_t(0), int64_t(0),
                                            int64_t(32767), std::string("-0.005"), -2.5, -1e-300,
                                            std::string("9999-12-31 23:59:59"), std::string("短"),
                                            null, std::string("0.0005"), null}));
  // The last row shows that reading carried on over all data pages in order. Index 8 is the date
  // column.
  EXPECT_EQ(rows[399][0], JetValue(int64_t(399)));
  EXPECT_EQ(rows[399][8], JetValue(std::string("2027-03-06 12:00:00")));
}

TEST(JetFile, RefusesAFileThatIsNotJetNamingIt) {
  TempDir dir;
  std::string path = dir.write("data.mdb", "SQLite format 3");
  try {
    JetFile file(path, "GBK");
    // Reached if the constructor accepts the file. FAIL records the failure and returns without
    // throwing, so the handler below does not swallow it.
    FAIL() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr(path));
  }
}

}  // namespace
}  // namespace orvo
