// Reading a chart's result rows into the renderer tables, on a real SQLite data source.
#include "render/chart_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "platform/convert.h"
#include "platform/error.h"
#include "render/chart_tables.h"
#include "tests/support/installation.h"
#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// Runs real queries on a SQLite file and checks how their rows land in the value, label-value and
// series tables. The fixture creates table t and opens one connection. A test inserts its rows
// first, then opens the shared recordset on a query, through read() or directly, and hands it with
// the page's graph to readChartData. Reads that must fail are compared by error number.
class ChartDataTest : public ::testing::Test {
 protected:
  ChartDataTest() : page(inst, visitorSession()) {
    // NUMERIC affinity makes SQLite store 2.5 as a real and 7 as an integer but leave 'x' as text,
    // so one column can return cells of different types.
    inst.exec("CREATE TABLE t (label TEXT, value NUMERIC, other NUMERIC);", "data.db");
    connection->setConnectionString("provider=sqlite; data source=" + inst.dir().file("data.db"));
    connection->open();
  }

  ChartData read(const std::string& sql) {
    rows.open(sql, connection);
    return readChartData(page.graph(), rows);
  }

  // The error number of reading `sql`, 0 when it succeeds.
  int32_t errorOfReading(const std::string& sql) {
    return testing::errorNumberOf([&] { read(sql); });
  }

  // The order of the members matters: page is built from inst, so inst must come first, and on
  // destruction rows and connection go before the installation whose folder holds data.db.
  Installation inst;
  GraphPage page;
  std::shared_ptr<Connection> connection = std::make_shared<Connection>();
  Recordset rows;
};

TEST_F(ChartDataTest, FillsTheThreeTablesInResultOrder) {
  inst.exec("INSERT INTO t VALUES ('a', 2.5, 7), ('b', 3.5, NULL), ('c', -1, 'x')", "data.db");
  ChartData d = read("select label, value, other from t order by label");
  EXPECT_EQ(d.rowCount, 3);
  EXPECT_EQ(d.seriesCount, 2);
  // Row 0 is a header row, so three result rows make four table rows.
  ASSERT_EQ(d.valueTable->rows(), 4);
  ASSERT_EQ(d.valueTable->columns(), 3);
  ASSERT_EQ(d.labelValueTable->columns(), 2);
  // The label column and one column per series.
  ASSERT_EQ(d.seriesTable->columns(), 3);

  const int expectedValues[] = {2, 4, -1};  // halves to even
  const char* labels[] = {"a", "b", "c"};
  for (int i = 1; i <= 3; ++i) {
    const Variant& value = d.valueTable->at(i, 1);
    ASSERT_EQ(value.type(), VarType::Long) << i;
    EXPECT_EQ(value.lng(), expectedValues[i - 1]);
    EXPECT_EQ(d.valueTable->at(i, 2).str(), labels[i - 1]);
    EXPECT_TRUE(d.valueTable->at(i, 0).isEmpty());
    EXPECT_EQ(d.labelValueTable->at(i, 0).str(), labels[i - 1]);
    EXPECT_EQ(d.labelValueTable->at(i, 1).lng(), expectedValues[i - 1]);
    EXPECT_EQ(d.seriesTable->at(i, 0).str(), labels[i - 1]);
  }
  // Series cells are the values as returned, not converted.
  EXPECT_EQ(d.seriesTable->at(1, 1).dbl(), 2.5);
  EXPECT_EQ(d.seriesTable->at(1, 2).lng(), 7);
  EXPECT_TRUE(d.seriesTable->at(2, 2).isNull());
  // Text is accepted here because only the second field of the query has to convert to a number.
  EXPECT_EQ(d.seriesTable->at(3, 2).str(), "x");
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(d.valueTable->at(0, j).isEmpty());
  EXPECT_TRUE(d.seriesTable->at(0, 0).isEmpty());
  // A default style is a prefix that ends in a comma, and the field's name completes it as the
  // caption.
  EXPECT_EQ(d.seriesTable->at(0, 1).str(), "#FF0000,1.5,1,2,value");
  EXPECT_EQ(d.seriesTable->at(0, 2).str(), "#0000FF,1,2,3,other");
}

TEST_F(ChartDataTest, FieldsOfTheSameNameTakeTheFirstOnesValues) {
  inst.exec("INSERT INTO t VALUES ('a', 5, 7)", "data.db");
  // Names are matched without regard to case, so looking up N finds the first field, n, and gives
  // 5 instead of 7. Since n is also the label field, the label cells hold 5 too.
  ChartData d = read("select value as n, other as N, label from t");
  EXPECT_EQ(d.valueTable->at(1, 1).lng(), 5);
  EXPECT_EQ(d.valueTable->at(1, 2).lng(), 5);
  EXPECT_EQ(d.labelValueTable->at(1, 0).lng(), 5);
  EXPECT_EQ(d.seriesTable->at(1, 1).lng(), 5);
  EXPECT_EQ(d.seriesTable->at(0, 1).str(), "#FF0000,1.5,1,2,N") << "the style keeps its own name";
}

TEST_F(ChartDataTest, SeriesStylesBeyondTheTenthAreRandomAndAliasesAreKept) {
  inst.exec("INSERT INTO t VALUES ('a', 1, 2)", "data.db");
  std::string sql = "select label";
  for (int j = 1; j <= 12; ++j) {
    // This alias is a complete style with commas of its own, so it is stored unchanged and the
    // third default style goes unused.
    sql += j == 3 ? ", 3 as \"#00FF00,3,2,1,Target\""
                  : ", " + std::to_string(j) + " as s" + std::to_string(j);
  }
  // The thirteenth series is past the defaults as well, but its alias is already a style, so no
  // random colour is drawn for it.
  sql += ", 13 as \"#123456,1,1,1,Late\" from t";
  ChartData d = read(sql);
  ASSERT_EQ(d.seriesCount, 13);
  for (int j = 1; j <= 10; ++j) {
    if (j == 3) continue;
    EXPECT_EQ(d.seriesTable->at(0, j).str(),
              std::string(DefaultSeriesStyles[j - 1]) + "s" + std::to_string(j));
  }
  EXPECT_EQ(d.seriesTable->at(0, 3).str(), "#00FF00,3,2,1,Target");
  EXPECT_EQ(d.seriesTable->at(0, 13).str(), "#123456,1,1,1,Late");
  // A random colour uses only the digits 4 to F, while the rest of the style is fixed, followed by
  // the name s11 or s12.
  const std::regex random("#[4-9A-F]{6},1\\.5,1,2,s1[12]");
  for (int j : {11, 12}) {
    EXPECT_TRUE(std::regex_match(d.seriesTable->at(0, j).str(), random))
        << d.seriesTable->at(0, j).str();
  }
}

TEST_F(ChartDataTest, ABadValueInAnyRowFailsTheWholeRead) {
  // 3e9 is above the largest Long, 2147483647. -2147483648.4 rounds to -2147483648, the smallest
  // one, and still fits. ' 12 ' counts as a number despite its spaces.
  inst.exec(
      "INSERT INTO t VALUES ('a', 1, 0), ('b', NULL, 1), ('c', 'many', 2), ('d', 3e9, 3),"
      "('e', -2147483648.4, 4), ('f', ' 12 ', 5)",
      "data.db");
  struct Case {
    const char* row;
    int32_t error;
  } cases[] = {{"b", errc::kInvalidUseOfNull},
               {"c", errc::kTypeMismatch},
               {"d", errc::kOverflow},
               {"e", 0},
               {"f", 0}};
  for (const Case& c : cases) {
    // Row a is valid and sorts first, so the bad value is met only in the second row, after one
    // row has been read.
    EXPECT_EQ(errorOfReading(std::string("select label, value from t where label in ('a', '") +
                             c.row + "') order by label"),
              c.error)
        << c.row;
  }
  // With a single field there is no value column to look up.
  EXPECT_EQ(errorOfReading("select label from t"), errc::kItemNotFound);
}

// Only the tables asked for are built, with the same cells as when all three are; the value
// column is converted in every row all the same, so a bad value fails a read that builds no
// value table too.
TEST_F(ChartDataTest, BuildsOnlyTheTablesAskedForAndChecksEveryValue) {
  inst.exec("INSERT INTO t VALUES ('a', 2.5, 7), ('b', 3.5, NULL)", "data.db");
  const std::string sql = "select label, value, other from t order by label";
  struct Case {
    unsigned tables;
    bool value, labelValue, series;
  } cases[] = {{kValueTable, true, false, false},
               {kValueTable | kLabelValueTable, true, true, false},
               {kSeriesTable, false, false, true},
               {0, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tables);
    // Opened again for every case, so that each read starts at the first row.
    rows.open(sql, connection);
    ChartData d = readChartData(page.graph(), rows, c.tables);
    // Both counts are filled in whatever tables are asked for, even with 0.
    EXPECT_EQ(d.rowCount, 2);
    EXPECT_EQ(d.seriesCount, 2);
    // A table that was not asked for is a null pointer. The ASSERTs leave the test on a mismatch,
    // so the cell checks below never go through one.
    ASSERT_EQ(d.valueTable != nullptr, c.value);
    ASSERT_EQ(d.labelValueTable != nullptr, c.labelValue);
    ASSERT_EQ(d.seriesTable != nullptr, c.series);
    if (c.value) {
      EXPECT_EQ(d.valueTable->at(2, 1).lng(), 4);
      EXPECT_EQ(d.valueTable->at(2, 2).str(), "b");
    }
    if (c.labelValue) {
      EXPECT_EQ(d.labelValueTable->at(1, 1).lng(), 2);
    }
    if (c.series) {
      EXPECT_EQ(d.seriesTable->at(1, 1).dbl(), 2.5);
      EXPECT_TRUE(d.seriesTable->at(2, 2).isNull());
      EXPECT_EQ(d.seriesTable->at(0, 2).str(), "#0000FF,1,2,3,other");
    }
  }
  // Inserted after the loop because it makes every later read of this query fail. It sorts last,
  // so the error comes from the third row.
  inst.exec("INSERT INTO t VALUES ('c', NULL, 1)", "data.db");
  for (unsigned tables : {0u, unsigned{kSeriesTable}}) {
    rows.open(sql, connection);
    EXPECT_EQ(testing::errorNumberOf([&] { readChartData(page.graph(), rows, tables); }),
              errc::kInvalidUseOfNull)
        << tables;
  }
}

}  // namespace
}  // namespace orvo
