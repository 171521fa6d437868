// The SQL workbench on a real installation with a SQLite data source beside the component:
// the login check, where the statement comes from, how the test values reach it, the grid
// of names, type codes and rows, and what the page holds on every failure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/routes.h"
#include "component/settings_file.h"
#include "platform/error.h"
#include "platform/page.h"
#include "platform/text.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// The tests compare whole pages, so this text has to match byte for byte, down to the blanks
// around the body tag. Where an expected page begins with it, the page got past reading the id and
// finding the chart. Errors in those earlier steps are expected without it.
const std::string kHead =
    "<head>"
    "<style type=text/css>"
    ".STYLE1 {color: #FFFFFF}"
    "td{font-size:9pt;}"
    ".td {background-color: menu;border-top: 1px solid #ffffff;border-right: 1px solid "
    "#666666;border-bottom: 1px solid #666666;border-left: 1px solid #ffffff;}"
    ".td2 {background-color: #ffffff;border-top: 1px solid #666666;border-right: 1px solid "
    "#ffffff;border-bottom: 1px solid #ffffff;border-left: 1px solid #666666;}"
    "form { display:inline; } "
    "</style>"
    "<title>数据表字段对比查询器</title><meta http-equiv=Content-Type content=text/html; "
    "charset=gb2312></head>"
    " <body >";
// Closes both tables that header() opens, the grid and the frame around it, so a complete result
// is kHead, header(), the rows and then this.
const std::string kTail = "</table></td></tr></table><p>&nbsp;</p></body>";
// Expected with "|after" behind it: a refused login leaves the response open to later writes.
const std::string kNoPermission = "失败，没有权限！";
// Expected without "|after", because the word filter ends the response.
const std::string kRefusal =
    " SQL语句权限错误,不允许执行如下语句 ! ( "
    "delete,drop,update,insert,alter,create,exec,truncate ) ";
// The $path_ky$ tag becomes the component's folder with a closing slash, so the file name follows
// it directly.
const std::string kDataSource = "provider=sqlite; data source=$path_ky$data.db";
const std::string kPeopleSql = "select id, name, born, note, score from people order by id";

// A header field: its name and type code.
struct Column {
  std::string name;
  int code;
};

// The frame and the header row of the grid.
std::string header(const std::vector<Column>& columns) {
  // Leaves both tables open for row() and kTail. A column {"v", 3} adds the cell "v(3)".
  std::string out =
      "<table width=650 border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
      "borderColorDark=white>"
      "<tr><td height=22 background=bg1.gif><span class=STYLE1>&nbsp;SQL执行情况</span></td>"
      "</tr><tr><td valign=top>"
      "<table width=100% border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
      "borderColorDark=white>"
      "<tr><td height=22 >&nbsp;字段名&nbsp;&gt;&gt;</td>";
  for (const Column& c : columns) out += "<td>" + c.name + "(" + std::to_string(c.code) + ")</td>";
  return out + "</tr>";
}

// `n` counts from 1. The cells go in unescaped, so a caller passes markup as the page should write
// it. An empty or NULL value still leaves "&nbsp;" in its cell.
std::string row(int n, const std::vector<std::string>& cells) {
  std::string out = "<tr><td height=22>&nbsp;第" + std::to_string(n) + "行&nbsp;</td>";
  for (const std::string& cell : cells) out += "<td>" + cell + "&nbsp;</td>";
  return out + "</tr>";
}

// The whole page of a result with one field "v" and one row.
std::string onePage(int code, const std::string& value) {
  return kHead + header({{"v", code}}) + row(1, {value}) + kTail;
}

// `description` is inserted as it stands, so a test that expects markup in the message passes it
// already escaped.
std::string errorMessage(const std::string& description) {
  return "<br>(Zorka)发生错误,错误描述:<br>" + description;
}

// Makes a SQL literal by doubling the quotes inside: O'Neil becomes 'O''Neil'. Statements full of
// quotes can then be stored as chart text.
std::string sqlText(const std::string& s) { return "'" + replaceAll(s, "'", "''") + "'"; }

// Each test gets a fixture object of its own, and with it a new Installation, so charts, data rows
// and settings changed by one test don't reach the next.
class FieldTest : public ::testing::Test {
 protected:
  FieldTest() {
    // The rows differ on purpose: Ann's date has no time and her score has a fraction, while Bob
    // has a time, a NULL note and a whole number in a REAL column. The second argument sends the
    // script to data.db; without it, as in addChart(), it goes to the store that holds the charts.
    inst.exec(
        "CREATE TABLE people (id INTEGER, name VARCHAR(20), born DATE, note TEXT, score REAL);"
        "INSERT INTO people VALUES (1, 'Ann', '2008-01-05', 'first', 2.5),"
        " (2, 'Bob', '2008-01-05 13:05:00', NULL, 3);",
        "data.db");
  }

  // Both texts are written as quoted literals, so this can't store a Null. Tests that need one
  // insert the row themselves.
  void addChart(int id, const std::string& sql, const std::string& dataSource = kDataSource) {
    inst.exec("INSERT INTO 图表 (id, 数据库, sql) VALUES (" + std::to_string(id) + ", " +
              sqlText(dataSource) + ", " + sqlText(sql) + ")");
  }

  // Runs field on a fresh page of the administrator and returns what the page got; a write
  // after the call shows whether the response was ended.
  std::string run(KeyValues query, KeyValues form, const std::string& entered = "admin") {
    // "admin" is only a marker for the installation's real password. Any other `entered` goes into
    // the session unchanged, which is how the login test supplies wrong ones.
    GraphPage page(inst, visitorSession(entered == "admin" ? inst.password() : entered),
                   std::move(query), std::move(form));
    page.graph().field();
    // This text is in the result only if field() left the response open, so "|after" in an
    // expected page is itself a check.
    page.graph().response().write("|after");
    return page.finish();
  }

  // Runs a posted statement on the data file beside the component.
  std::string post(const std::string& sql, KeyValues form = {}) {
    // `form` is the caller's list of test values, taken by value so that the statement and data
    // source can be added to it here.
    form.add("sql", sql);
    form.add("sjk", kDataSource);
    return run({}, std::move(form));
  }

  Installation inst;
};

TEST_F(FieldTest, RefusesAnyoneButTheAdministratorBeforeAnythingElse) {
  addChart(1, "select 1 as v");
  for (const std::string entered : {"", "secret-pw1", "Secret-Pw1 ", "x"}) {
    // The id "abc" would give a type mismatch if it were read, so getting only the refusal shows
    // that the login check comes first.
    EXPECT_EQ(run({{"id", "abc"}}, {{"sql", "select 1"}, {"sjk", kDataSource}}, entered),
              kNoPermission + "|after")
        << "'" << entered << "'";
  }
}

TEST_F(FieldTest, ShowsEveryRowUnderTheFieldNamesAndTypeCodes) {
  // Built by hand rather than through run(), because the state of the graph has to be looked at
  // between field() and finish().
  GraphPage page(inst, visitorSession(inst.password()), {},
                 {{"SQL", kPeopleSql}, {"sjk", kDataSource}});  // the editor's field is SQL
  page.graph().field();
  // The recordset is released and both connections are closed.
  EXPECT_EQ(page.graph().rs, nullptr);
  // Stops the test before the next line would follow a null pointer. These checks come before
  // finish(), which releases the connection.
  ASSERT_NE(page.graph().storeConn, nullptr);
  EXPECT_FALSE(page.graph().storeConn->isOpen());
  // The type codes follow the declared column types: INTEGER 3, VARCHAR 202, DATE 7, TEXT 203,
  // REAL 5. Bob's NULL note is expected as an empty cell and his score as "3", without a decimal
  // part.
  EXPECT_EQ(page.finish(),
            kHead + header({{"id", 3}, {"name", 202}, {"born", 7}, {"note", 203}, {"score", 5}}) +
                row(1, {"1", "Ann", "2008-01-05", "first", "2.5"}) +
                row(2, {"2", "Bob", "2008-01-05 13:05:00", "", "3"}) + kTail);
}

// The type codes must come out right even though there is no value to take them from.
TEST_F(FieldTest, NoRowsShowsTheHeaderRowAndTheClosingPieces) {
  EXPECT_EQ(post("select name, score from people where 1=0"),
            kHead + header({{"name", 202}, {"score", 5}}) + kTail + "|after");
}

TEST_F(FieldTest, RowsAreNumberedFromOne) {
  // Adds ids 3 to 12 to the two rows of the fixture. That makes twelve rows, enough to reach
  // two-digit row numbers, and each id equals its row number.
  inst.exec(
      "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 12)"
      " INSERT INTO people (id, name) SELECT i, 'p' || i FROM n",
      "data.db");
  std::string expected = kHead + header({{"id", 3}});
  for (int n = 1; n <= 12; ++n) expected += row(n, {std::to_string(n)});
  EXPECT_EQ(post("select id from people order by id"), expected + kTail + "|after");
}

TEST_F(FieldTest, CellsAreLookedUpByFieldName) {
  // Names match without regard to case, so "NAME" finds "name" too.
  for (const char* second : {"name", "NAME"}) {
    // The second column holds the id under a repeated name. Looking it up by name finds the first
    // column again, so both cells show "Ann" where a lookup by position would show 1.
    EXPECT_EQ(post("select name, id as " + std::string(second) + " from people order by id"),
              kHead + header({{"name", 202}, {second, 3}}) + row(1, {"Ann", "Ann"}) +
                  row(2, {"Bob", "Bob"}) + kTail + "|after")
        << second;
  }
}

TEST_F(FieldTest, CellsAndErrorTextsShowMarkupAsText) {
  struct Case {
    std::string value;
    std::string cell;   // the cell as the page writes it
    std::string error;  // "no such table: " and the value, as the page writes it
  } cases[] = {
      {"<script>alert(11)</script>", "&lt;script&gt;alert(11)&lt;/script&gt;",
       "no such table: &lt;script&gt;alert(11)&lt;/script&gt;"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;",
       "no such table: &lt;img src=x onerror=alert(1)&gt;"},
      {"R&D &lt;", "R&amp;D &amp;lt;", "no such table: R&amp;D &amp;lt;"},
      // Quotes stay in a cell; the workbench drops the statement's double quotes.
      {"\"q\" 'q'", "\"q\" 'q'", "no such table: q 'q'"},
  };
  // Each value takes both ways onto the page, first as stored data in a cell and then as part of
  // an error description.
  for (const Case& c : cases) {
    inst.exec("UPDATE people SET note = " + sqlText(c.value) + " WHERE id = 1", "data.db");
    EXPECT_EQ(post("select note as v from people where id = 1"), onePage(203, c.cell) + "|after")
        << c.value;
    // The square brackets make SQLite read the whole value as one table name, which it then
    // repeats in its "no such table" message.
    EXPECT_EQ(post("select v from [" + c.value + "]"), kHead + errorMessage(c.error) + "|after")
        << c.value;
  }
}

TEST_F(FieldTest, AStoredChartIsUsedWhenTheQueryNamesItsId) {
  // With int_ky1 posted as 2 the condition becomes "id = 2", which selects Bob. This shows that
  // the form still fills the tags of a stored statement.
  addChart(2, "select name as v from people where id = $int_ky1$");
  // The form's statement and data source are ignored; its test values still fill the tags.
  EXPECT_EQ(run({{"id", "2"}},
                {{"sql", "select 'form' as v"}, {"sjk", "provider=nothing"}, {"int_ky1", "2"}}),
            onePage(202, "Bob") + "|after");
  // An id that is present but empty reads the form.
  EXPECT_EQ(run({{"id", ""}}, {{"sql", "select 'form' as v"}, {"sjk", kDataSource}}),
            onePage(202, "form") + "|after");
}

TEST_F(FieldTest, TheIdIsRoundedHalfToEven) {
  // Each chart shows its own id, so the page tells which one the rounded id picked.
  for (int id : {2, 3, 4}) addChart(id, "select 'chart " + std::to_string(id) + "' as v");
  struct Case {
    const char* id;
    const char* shown;
  } cases[] = {{"2.5", "chart 2"}, {"3.5", "chart 4"}, {" 3 ", "chart 3"}, {"2.6", "chart 3"}};
  // The halves tell the rules apart: 2.5 gives 2, where rounding up would give 3, and 3.5 gives 4,
  // where cutting off would give 3. 2.6 gives 3 as the nearest number, and blanks around an id are
  // ignored.
  for (const Case& c : cases) {
    EXPECT_EQ(run({{"id", c.id}}, {}), onePage(202, c.shown) + "|after") << c.id;
  }
}

TEST_F(FieldTest, TestValuesAreInsertedAsPosted) {
  struct Case {
    const char* name;
    std::string sql;
    KeyValues values;
    // The type code expected for the computed column: 202 for the text results, 5 for 1.5 + 1.
    int code;
    std::string shown;
  } cases[] = {
      {"a date stays as posted",
       "select '$time_ky1$' as v",
       {{"time_ky1", "2008-1-5"}},
       202,
       "2008-1-5"},
      {"a date need not be one", "select '$time_ky2$' as v", {{"time_ky2", "soon"}}, 202, "soon"},
      {"single quotes are not doubled",
       "select '$str_ky1$' as v",
       {{"str_ky1", "x' || 'y"}},
       202,
       "xy"},
      {"a number tag takes the posted text",
       "select $int_ky2$ + 1 as v",
       {{"int_ky2", "1.5"}},
       5,
       "2.5"},
      {"an empty value removes its tag", "select 'a$str_ky2$b' as v", {}, 202, "ab"},
      {"double quotes go, CR and LF become blanks",
       "select '$str_ky1$' as v",
       {{"str_ky1", "a\"b\r\nc"}},
       202,
       "ab  c"},
      {"a later tag brought in by an earlier value is filled",
       "select '$str_ky1$' as v",
       {{"str_ky1", "$int_ky1$"}, {"int_ky1", "7"}},
       202,
       "7"},
      {"an earlier tag brought in by a later value stays",
       "select '$int_ky1$' as v",
       {{"int_ky1", "$str_ky1$"}, {"str_ky1", "z"}},
       202,
       "$str_ky1$"},
      // The statement is tidied before the tags are filled, the filled text once more.
      {"spacing is tidied in the statement first",
       "select '$str_ky1$|a    b' as v",
       {{"str_ky1", "c    d"}},
       202,
       "c  d|a b"},
      {"tags match exactly", "select '$STR_KY1$' as v", {{"str_ky1", "x"}}, 202, "$STR_KY1$"},
  };
  // The spacing case depends on the two tidying passes. The four blanks in the statement shrink to
  // two and then to one, while the four inside the value meet only the second pass and end as two.
  // The tag cases fix the filling order: str_ky1 before int_ky1, so a tag brought in by the
  // earlier value is still filled, but not the other way round.
  for (const Case& c : cases) {
    EXPECT_EQ(post(c.sql, c.values), onePage(c.code, c.shown) + "|after") << c.name;
  }
}

TEST_F(FieldTest, AStoredChartTakesTheFormsTestValuesToo) {
  // One tag of each kind. The posted O''Neil lands between the statement's quotes unchanged, so
  // SQL reads the doubled quote as a single one.
  addChart(5, "select '$time_ky1$/$str_ky1$/$int_ky1$' as v");
  EXPECT_EQ(run({{"id", "5"}}, {{"time_ky1", "t"}, {"str_ky1", "O''Neil"}, {"int_ky1", "x"}}),
            onePage(202, "t/O'Neil/x") + "|after");
}

TEST_F(FieldTest, AForbiddenWordEndsThePageWithTheFiltersMessageOnly) {
  struct Case {
    const char* name;
    std::string sql;
    KeyValues values;
  } cases[] = {
      {"in the statement", "delete from people where id = 1", {}},
      {"in a test value", "select '$str_ky1$' as v from people", {{"str_ky1", "'; DROP table"}}},
      {"after a line break turned blank", "delete\nfrom people", {}},
  };
  for (const Case& c : cases) {
    // The expected page is the message alone, with no page head before it and no "|after" behind
    // it. "DROP" is caught although the list has it in lower case.
    EXPECT_EQ(post(c.sql, c.values), kRefusal) << c.name;
  }
  addChart(7, "update people set name = 'x'");
  EXPECT_EQ(run({{"id", "7"}}, {}), kRefusal);
  // Both rows must still be there under their old names. The delete would have left a count of 1,
  // the update a count of 0.
  EXPECT_EQ(post("select count(*) as v from people where name <> 'x'"), onePage(3, "2") + "|after")
      << "no refused statement ran";
}

TEST_F(FieldTest, AnErrorEndsThePageWithItsMessageAfterWhatWasWritten) {
  addChart(8, "select 1 as v", "provider=sqlite; data source=$path_ky$missing.db");
  // Inserted directly because addChart() quotes its arguments and so can't write a Null.
  inst.exec("INSERT INTO 图表 (id, 数据库, sql) VALUES (9, " + sqlText(kDataSource) + ", NULL)");
  inst.exec("INSERT INTO 图表 (id, 数据库, sql) VALUES (10, NULL, 'select 1 as v')");
  struct Case {
    const char* name;
    KeyValues query;
    KeyValues form;
    std::string page;
  } cases[] = {
      {"id not a number", {{"id", "abc"}}, {}, errorMessage("类型不匹配")},
      {"id beyond 32 bits", {{"id", "99999999999"}}, {}, errorMessage("溢出")},
      {"no chart of that id",
       {{"id", "99"}},
       {},
       errorMessage(platformDescription(errc::kNoCurrentRecord))},
      {"unknown provider",
       {},
       {{"sql", "select 1"}, {"sjk", "provider=nothing; data source=x"}},
       kHead + errorMessage(platformDescription(errc::kProviderNotFound))},
      {"stored data file missing",
       {{"id", "8"}},
       {},
       kHead + errorMessage("Could not find file '" + inst.folder() + "/missing.db'.")},
      {"stored statement Null", {{"id", "9"}}, {}, kHead + errorMessage("无效使用 Null")},
      {"stored data source Null", {{"id", "10"}}, {}, kHead + errorMessage("无效使用 Null")},
      {"statement rejected",
       {},
       {{"sql", "select a from nosuch"}, {"sjk", kDataSource}},
       kHead + errorMessage("no such table: nosuch")},
      {"second statement",
       {},
       {{"sql", "select 1; select 2"}, {"sjk", kDataSource}},
       kHead + errorMessage("Characters found after end of SQL statement.")},
      {"no result set",
       {},
       {{"sql", "pragma foreign_keys = off"}, {"sjk", kDataSource}},
       kHead + errorMessage(platformDescription(errc::kObjectClosed))},
  };
  for (const Case& c : cases) {
    // "|after" follows every one of these messages: unlike the word filter, an error leaves the
    // response open.
    EXPECT_EQ(run(c.query, c.form), c.page + "|after") << c.name;
  }
}

TEST_F(FieldTest, AnErrorLeavesTheOpenConnectionToThePageEnd) {
  GraphPage page(inst, visitorSession(inst.password()), {},
                 {{"sql", "select a from nosuch"}, {"sjk", kDataSource}});
  page.graph().field();
  ASSERT_NE(page.graph().storeConn, nullptr);
  // After a success field() closes this connection itself; after an error it stays open until the
  // page ends.
  EXPECT_TRUE(page.graph().storeConn->isOpen());
  EXPECT_EQ(page.graph().storeConn->connectionString(),
            "provider=sqlite; data source=" + inst.folder() + "/data.db");
  // Called for its cleanup; the text it returns is not needed here.
  page.finish();
  EXPECT_EQ(page.graph().storeConn, nullptr) << "the page end releases it";
}

TEST_F(FieldTest, AMissingStoreEndsInTheMessageAlone) {
  // The posted statement needs no stored chart, yet the page still fails without the store, and
  // does so before the page head is written.
  std::filesystem::remove(inst.storePath());
  EXPECT_EQ(post("select 1 as v"),
            errorMessage("Could not find file '" + inst.storePath() + "'.") + "|after");
}

TEST_F(FieldTest, TheWorkbenchPageCallsFieldByName) {
  // Runs the page through its route instead of calling field() directly, so the route's link to
  // the method is covered too. Nothing is written afterwards, hence no "|after" in the expected
  // body.
  Page page(inst.registry(),
            std::make_shared<PageRequest>(
                KeyValues{}, KeyValues{{"sql", "select 'x' as v"}, {"sjk", kDataSource}}),
            visitorSession(inst.password()), std::make_shared<PageApplication>());
  PageResult result = page.run(*findRoute("/field_dll.asp"));
  EXPECT_FALSE(result.error.has_value());
  EXPECT_EQ(result.body, onePage(202, "x"));
}

TEST_F(FieldTest, ANulInATestValueEndsThePageBeforeTheStatementRuns) {
  // Built by length, because a "\0" literal converted to a string would come out empty.
  const std::string nul(1, '\0');
  // Only str_ky1 has a tag in the statement. The other keys show that a posted value is checked
  // even when nothing uses it.
  for (const char* key : {"time_ky1", "str_ky1", "str_ky2", "int_ky2"}) {
    EXPECT_EQ(post("select '$str_ky1$' as v", {{key, "x" + nul + "' or 1=1 --"}}),
              errorMessage("参数值中含有 NUL 字符（代码 0），语句没有执行。") + "|after")
        << key;
  }
}

// What the statements change: the rows of people and the file's user version.
class FieldWritesTest : public FieldTest {
 protected:
  // Reads the file through the SQLite library on a handle of its own, so the result doesn't depend
  // on the connections under test. The form is count/highest name|user version: "2/Bob|0" for the
  // untouched fixture.
  std::string state() {
    sqlite3* db = nullptr;
    sqlite3_open_v2((inst.folder() + "/data.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "select (select count(*) || '/' || max(name) from people) || '|' || "
                       "(select user_version from pragma_user_version)",
                       -1, &stmt, nullptr);
    std::string out;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // The statement has to be finalized first, since sqlite3_close() refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  }

  // system.ini with the forbidden-word list `list`.
  void setList(const std::string& list) {
    // The whole file is replaced, so the password is written again with the list; without it the
    // administrator's login in run() would no longer match.
    std::ofstream ini(inst.folder() + "/system.ini", std::ios::trunc);
    ini << utf8ToGbk("[配置信息]\nSystem_pass=" + inst.password() + "\nforbid=" + list + "\n");
    forgetSettingsLook(inst.folder() + "/system.ini");  // rewritten by this process
  }
};

TEST_F(FieldWritesTest, AListWithWritingWordsLetsNoStatementWrite) {
  const std::string before = state();
  ASSERT_EQ(before, "2/Bob|0");
  // None of these holds a listed word; the connection itself refuses them.
  for (const char* sql :
       {"pragma user_version = 8", "replace into people (id, name) values (3, 'Cy')"}) {
    // The page head in the expected text shows that the statements passed the word filter and
    // failed only when they ran.
    EXPECT_EQ(post(sql), kHead + errorMessage("attempt to write a readonly database") + "|after")
        << sql;
  }
  addChart(11, "replace into people (id, name) values (4, 'Di')");
  EXPECT_EQ(run({{"id", "11"}}, {}),
            kHead + errorMessage("attempt to write a readonly database") + "|after");
  EXPECT_EQ(state(), before);
}

TEST_F(FieldWritesTest, AListThatForbidsNothingKeepsWritableConnections) {
  setList("");
  EXPECT_EQ(post("pragma user_version = 8"),
            kHead + errorMessage(platformDescription(errc::kObjectClosed)) + "|after");
  EXPECT_EQ(state(), "2/Bob|8");
  // The handle the pool keeps for the file is read-only again for a list with writing words.
  setList("delete,drop,update,insert,alter,create,exec,truncate");
  EXPECT_EQ(post("pragma user_version = 9"),
            kHead + errorMessage("attempt to write a readonly database") + "|after");
  // This list is not empty but holds no writing word, so the connection has to be writable again.
  setList("select");
  EXPECT_EQ(post("replace into people (id, name) values (3, 'Cy')"),
            kHead + errorMessage(platformDescription(errc::kObjectClosed)) + "|after");
  // Cy is now the highest of three names, so the replace took effect. The version is still 8,
  // which confirms that setting it to 9 was refused.
  EXPECT_EQ(state(), "3/Cy|8");
}

}  // namespace
}  // namespace orvo
