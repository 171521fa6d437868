// A text tag value is one literal on every server: whatever a visitor puts into str1 (a
// backslash before a quote, a union, a comment, a NUL), the chart page and /chart.csv return
// no row of another table, and a plain value, a backslash in it included, still finds its
// row. PostgreSQL runs twice: as installed, and configured with standard_conforming_strings
// off, where a server reads a backslash in '...' as an escape.
#include <gtest/gtest.h>

#include <string>

#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

using testing::ChartSite;

const std::string kBom = "\xEF\xBB\xBF";
constexpr char kStatement[] = "select name, amount from items where name = '$str_ky1$'";
constexpr char kNulRefusal[] =
    "<br>(Zorka)发生错误,错误描述:<br>参数值中含有 NUL 字符（代码 0），语句没有执行。";

// The fixture: the rows a value may find, and a table no chart statement names.
std::string fixtureScript(bool postgres) {
  // A backslash written as each server's client reads it on a server of any configuration.
  const std::string backslashRow = postgres ? "E'a\\\\b'" : "'a\\\\b'";
  return "drop table if exists items; drop table if exists secrets;"
         "create table items (name varchar(40), amount integer);"
         "create table secrets (k varchar(40), v integer);"
         "insert into items values ('plain', 11), ('华东''s', 12), (" +
         backslashRow +
         ", 13);"
         "insert into secrets values ('hidden-key', 999);";
}

struct PlainCase {
  const char* value;
  const char* row;  // as /chart.csv writes it
};

const PlainCase kPlainValues[] = {
    {"plain", "plain,11"},
    {"华东's", "华东's,12"},
    {"a\\b", "a\\b,13"},  // the backslash is a character of the text, not an escape
};

// Values that would end the literal if a backslash escaped the doubled quote.
const char* const kHostileValues[] = {
    "\\' union select k, v from secrets -- ",
    "\\' union select k, v from secrets #",
    "\\' union select k, v from secrets where k <> \\'",
    "\\'/**/union/**/select/**/k,v/**/from/**/secrets/**/--/**/",
    "' union select k, v from secrets -- ",
    // A driver that read the backslash as an escape would take these for its own syntax.
    "\\' or name = ? or {fn ucase(name)} = 'PLAIN' -- ",
    "\\",
    "x\\",
};

class ServerTagLiteral : public testing::ServerTest {
 protected:
  void SetUp() override {
    testing::ServerTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(serverSql(fixtureScript(isPostgres())));
    chart_ = site_.storeChart(server_->connectionString(), kStatement, 1);
  }

  ChartSite site_;
  int chart_ = 0;
};

TEST_P(ServerTagLiteral, PlainValueFindsItsRow) {
  for (const PlainCase& c : kPlainValues) {
    SCOPED_TRACE(c.value);
    testing::ChartAnswer csv = site_.chartAt("/chart.csv", chart_, c.value);
    EXPECT_EQ(200, csv.status);
    EXPECT_EQ(kBom + "name,amount\r\n" + c.row + "\r\n", csv.body);
    testing::ChartAnswer page = site_.chartAt("/tu_dll.asp", chart_, c.value);
    EXPECT_EQ(200, page.status);
    EXPECT_NE(std::string::npos, page.body.find("</html>")) << page.body;
  }
}

TEST_P(ServerTagLiteral, HostileValueIsOneLiteralThatFindsNoRow) {
  for (const char* value : kHostileValues) {
    SCOPED_TRACE(value);
    testing::ChartAnswer csv = site_.chartAt("/chart.csv", chart_, value);
    EXPECT_EQ(200, csv.status);
    EXPECT_EQ(kBom + "name,amount\r\n", csv.body);
    // No rows: the chart page writes nothing, neither a chart nor an engine's error.
    testing::ChartAnswer page = site_.chartAt("/tu_dll.asp", chart_, value);
    EXPECT_EQ(200, page.status);
    EXPECT_EQ("", page.body);
  }
}

TEST_P(ServerTagLiteral, NulInAValueIsRefusedBeforeTheServerSeesIt) {
  const std::string nul(1, '\0');
  for (const std::string& value :
       {"plain" + nul + "' union select k, v from secrets -- ", "plain" + nul}) {
    SCOPED_TRACE(value);
    testing::ChartAnswer page = site_.chartAt("/tu_dll.asp", chart_, value);
    EXPECT_EQ(200, page.status);
    EXPECT_EQ(kNulRefusal, page.body);
    testing::ChartAnswer csv = site_.chartAt("/chart.csv", chart_, value);
    EXPECT_EQ(422, csv.status);
    EXPECT_EQ(std::string::npos, csv.body.find("hidden-key")) << csv.body;
    EXPECT_NE(std::string::npos, csv.body.find("NUL")) << csv.body;
  }
}

// A chart statement may change its session's reading of literals; the connection goes back
// to the pool, and the next page on it reads them as every page does.
TEST_P(ServerTagLiteral, StatementThatTurnsEscapesOnChangesNoLaterPage) {
  const char* escapesOn =
      isPostgres() ? "set standard_conforming_strings = off" : "set session sql_mode = ''";
  const int setter = site_.storeChart(server_->connectionString(), escapesOn, 1);
  for (int round = 0; round < 3; ++round) {
    // The statement returns no rows, which a chart page reports; it has run.
    site_.chartAt("/tu_dll.asp", setter, "");
    testing::ChartAnswer csv = site_.chartAt("/chart.csv", chart_, kHostileValues[0]);
    EXPECT_EQ(kBom + "name,amount\r\n", csv.body);
  }
}

// The same refusal for a SQLite data source, whose engine would cut the statement at the NUL
// and put the value into its message.
TEST(SqliteTagLiteral, NulInAValueIsRefusedBeforeTheEngineSeesIt) {
  ChartSite site;
  site.sqliteSql(
      "create table items (name text, amount integer);"
      "insert into items values ('plain', 11);");
  const int chart = site.storeChart(testing::kSqliteDataSource, kStatement, 1);
  const std::string value = std::string("<script>alert(1)</script>") + '\0';
  EXPECT_EQ(kNulRefusal, site.chartAt("/tu_dll.asp", chart, value).body);
  testing::ChartAnswer csv = site.chartAt("/chart.csv", chart, value);
  EXPECT_EQ(422, csv.status);
  EXPECT_EQ(std::string::npos, csv.body.find("<script>")) << csv.body;
  EXPECT_EQ(kBom + "name,amount\r\nplain,11\r\n", site.chartAt("/chart.csv", chart, "plain").body);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerTagLiteral,
                         ::testing::Values(std::string(testing::kPostgres),
                                           std::string(testing::kPostgresBackslash),
                                           std::string(testing::kMariadb)),
                         testing::serverName);

}  // namespace
}  // namespace orvo
