// Connections and recordsets over ODBC, through unixODBC and Debian's SQLite ODBC driver on a
// SQLite file in a temporary folder: typed results, paging, the single-statement rule,
// AddNew/Update with bound values, the driver manager's errors, and UTF-8 text.
//
// The driver reports its own SQL types for SQLite's declared types (NUMERIC as DOUBLE, BLOB as
// BINARY, an INTEGER expression as INTEGER whatever its value); the cases below state the
// reported type they rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/odbc/odbc_engine.h"
#include "tests/support/script_errors.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::createSqliteDatabase;
using testing::errorOf;
using testing::sqliteScalar;

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class OdbcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDriver)) {
      GTEST_SKIP() << "the SQLite ODBC driver " << kDriver
                   << " is not installed (Debian package libsqliteodbc)";
    }
  }

  // Makes the database file with the SQLite library directly.
  void createDatabase(const std::string& script) { createSqliteDatabase(path_, script); }

  // The first column of the first row of a query, read with the SQLite library directly.
  std::string scalar(const std::string& sql) { return sqliteScalar(path_, sql); }

  std::string connectionString() const {
    return std::string("Driver=") + kDriver + ";Database=" + path_;
  }

  std::shared_ptr<Connection> connect() {
    auto connection = std::make_shared<Connection>();
    connection->setConnectionString(connectionString());
    connection->open("", "", -1);
    return connection;
  }

  std::unique_ptr<Recordset> query(const std::string& sql, int32_t lock = kLockReadOnly) {
    auto rs = std::make_unique<Recordset>();
    rs->open(sql, connection_ ? connection_ : (connection_ = connect()), kOpenKeyset, lock, -1);
    return rs;
  }

  testing::TempDir dir_;
  std::string path_ = dir_.file("data.db");
  std::shared_ptr<Connection> connection_;
};

TEST_F(OdbcTest, TypeCodesAndValuesFollowTheReportedSqlType) {
  createDatabase(
      "create table types(a SMALLINT, b TINYINT, c INTEGER, d BIGINT, e BIGINT, f VARCHAR(9),"
      " g TEXT, h DOUBLE, i DATE, j DATETIME, k TIME, l BOOLEAN, m BLOB, n SMALLINT);"
      "insert into types values(-7, 3, 9, 10, 5000000000, 'f', 'g', 3.25, '2008-01-05',"
      " '2008-01-05 13:05:00.5', '13:05:07', 1, x'0102', 70000);"
      "insert into types values(null, null, null, null, null, null, null, null, null, null,"
      " null, null, null, null);");
  struct Expected {
    int32_t code;
    VarType kind;
  };
  const Expected expected[] = {
      {2, VarType::Integer},  {2, VarType::Integer}, {3, VarType::Long},
      {20, VarType::Long},    {20, VarType::Double}, {202, VarType::String},
      {203, VarType::String}, {5, VarType::Double},  {7, VarType::Date},
      {7, VarType::Date},     {7, VarType::Date},    {11, VarType::Boolean},
      {205, VarType::String}, {2, VarType::Long},
  };
  auto rs = query("select * from types");
  ASSERT_EQ(static_cast<int32_t>(std::size(expected)), rs->fieldCount());
  EXPECT_EQ(2, rs->recordCount());
  for (int32_t i = 0; i < rs->fieldCount(); ++i) {
    SCOPED_TRACE(rs->field(i).name());
    EXPECT_EQ(expected[i].code, rs->field(i).type());
    EXPECT_EQ(expected[i].kind, rs->field(i).value().type());
  }
  EXPECT_EQ(-7, rs->field("A").value().integer());
  EXPECT_EQ(10, rs->field("d").value().lng());
  EXPECT_DOUBLE_EQ(5000000000.0, rs->field("e").value().dbl());
  EXPECT_EQ("g", rs->field("g").value().str());
  EXPECT_DOUBLE_EQ(3.25, rs->field("h").value().dbl());
  EXPECT_DOUBLE_EQ(makeDate(2008, 1, 5), rs->field("i").value().dateDays());
  EXPECT_DOUBLE_EQ(makeDate(2008, 1, 5, 13, 5, 0) + 0.5 / 86400, rs->field("j").value().dateDays());
  EXPECT_DOUBLE_EQ(makeDate(1899, 12, 30, 13, 5, 7), rs->field("k").value().dateDays());
  EXPECT_TRUE(rs->field("l").value().boolean());
  EXPECT_EQ("", rs->field("m").value().str());
  EXPECT_EQ(70000, rs->field("n").value().lng());  // widened, not cut to 16 bits

  rs->moveNext();
  for (int32_t i = 0; i < rs->fieldCount(); ++i) {
    EXPECT_TRUE(rs->field(i).value().isNull()) << rs->field(i).name();
  }
}

// The driver may report a whole-number type for an expression whose later rows hold
// fractions, and a SQLite column may hold text: number cells are read as text and converted,
// so nothing is cut and a text is kept as text.
TEST_F(OdbcTest, NumberCellsAreNeitherCutNorLost) {
  createDatabase(
      "create table s(m TEXT, v REAL, n NUMERIC);"
      "insert into s values ('a', 0, 1), ('b', 14.25, 'abc'), ('c', 99.9, 2.5), ('d', 0, null);");
  auto totals = query("select m, ifnull(sum(v), 0) as total from s group by m order by m");
  std::string read;
  for (; !totals->eof(); totals->moveNext()) read += CStr(totals->field("total").value()) + " ";
  EXPECT_EQ("0 14.25 99.9 0 ", read);

  auto cells = query("select n from s order by rowid");
  std::vector<Variant> values;
  for (; !cells->eof(); cells->moveNext()) values.push_back(cells->field(0).value());
  ASSERT_EQ(4u, values.size());
  EXPECT_EQ("1", CStr(values[0]));
  ASSERT_TRUE(values[1].isString());
  EXPECT_EQ("abc", values[1].str());
  EXPECT_DOUBLE_EQ(2.5, values[2].dbl());
  EXPECT_TRUE(values[3].isNull());
}

TEST_F(OdbcTest, EmptyResultIsAtBothEndsAndPagesMoveToTheirFirstRow) {
  createDatabase(
      "create table t(id integer primary key);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 12)"
      "insert into t select i from n;");
  auto empty = query("select * from t where id > 100");
  EXPECT_TRUE(empty->eof());
  EXPECT_TRUE(empty->bof());
  EXPECT_EQ(0, empty->recordCount());
  EXPECT_EQ(1, empty->fieldCount());
  EXPECT_EQ(errc::kNoCurrentRecord, errorOf([&] { empty->field("id").value(); }).number());

  auto rs = query("select id from t order by id");
  EXPECT_EQ(12, rs->recordCount());
  rs->setPageSize(5);
  EXPECT_EQ(3, rs->pageCount());
  rs->setAbsolutePage(3);
  EXPECT_EQ(11, rs->field("id").value().lng());
  int rowsOnPage = 0;
  for (; !rs->eof(); rs->moveNext()) ++rowsOnPage;
  EXPECT_EQ(2, rowsOnPage);
  EXPECT_EQ(-3, rs->absolutePage());
}

TEST_F(OdbcTest, OneStatementPerTextWithoutRunningAnythingElse) {
  createDatabase("create table t(id integer primary key); insert into t values (1), (2);");
  const std::string trailing = "Characters found after end of SQL statement.";
  const std::string noCommand = "Command text was not set for the command object.";
  struct Case {
    std::string sql;
    std::string refusal;  // "" when the text runs
  };
  const Case cases[] = {
      {"select count(*) from t; -- counted\n /* twice */ ;\n", ""},
      {"select ';' || 'it''s; x' from t", ""},
      {"select \"a;b\" from (select 1 as \"a;b\") -- note", ""},
      // [...] quotes no name in MySQL, which would end the statement at this ";".
      {"select [a;b] from (select 1 as [a;b])", trailing},
      {"select 1; delete from t", trailing},
      {"select 1;delete from t;", trailing},
      // A backslash is plain in standard SQL: the ";" ends the statement.
      {"select 'a\\'; delete from t; --'", trailing},
      // Where a backslash escapes a quote (MySQL), this is two statements; refused everywhere.
      {"select 'a\\''; delete from t; --'", trailing},
      // "#" starts a comment and "--x" does not in MySQL.
      {"select 1 # it's\n; delete from t", trailing},
      {"select 1 --x; delete from t", trailing},
      {"  \n", noCommand},
      {"-- nothing /* here */", noCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(query(c.sql));
    } else {
      ScriptError e = errorOf([&] { query(c.sql); });
      EXPECT_EQ(errc::kEngine, e.number());
      EXPECT_EQ(c.refusal, e.description());
    }
    EXPECT_EQ("2", scalar("select count(*) from t"));
  }

  auto rs = query("delete from t where id=1");  // no rows: the result stays closed
  EXPECT_FALSE(rs->isOpen());
  EXPECT_EQ("1", scalar("select count(*) from t"));
}

TEST_F(OdbcTest, EngineErrorsCarryTheDriverManagersAndTheDriversMessage) {
  struct Case {
    std::string connectionString;
    std::string message;  // a part of the description
  };
  const Case cases[] = {
      {"DSN=orvo_no_such_dsn", "[unixODBC][Driver Manager]Data source name not found"},
      {"Driver=/nonexistent/libnothing.so;Database=x", "[unixODBC][Driver Manager]Can't open lib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connectionString);
    Connection connection;
    connection.setConnectionString(c.connectionString);
    ScriptError e = errorOf([&] { connection.open(); });
    EXPECT_EQ(errc::kEngine, e.number());
    EXPECT_NE(std::string::npos, e.description().find(c.message)) << e.description();
    EXPECT_FALSE(connection.isOpen());
  }

  createDatabase("create table t(x);");
  ScriptError e = errorOf([&] { query("select * from nope"); });
  EXPECT_EQ(errc::kEngine, e.number());
  EXPECT_NE(std::string::npos, e.description().find("no such table: nope")) << e.description();
}

TEST_F(OdbcTest, AReadOnlyConnectionWritesNothing) {
  createDatabase("create table t(id integer primary key, v text); insert into t values (1, 'a');");
  for (const char* sql :
       {"insert into t values (2, 'b')", "pragma user_version = 8", "create table u(a)"}) {
    SCOPED_TRACE(sql);
    auto connection = std::make_shared<Connection>();
    openWithClientCursor(*connection, connectionString(), DataAccess::kReadOnly);
    Recordset rs;
    ScriptError e = errorOf([&] { rs.open(sql, connection); });
    EXPECT_EQ(errc::kEngine, e.number());
    EXPECT_NE(std::string::npos, e.description().find("readonly database")) << e.description();
  }
  EXPECT_EQ("1|0", scalar("select count(*) || '|' || (select user_version from "
                          "pragma_user_version) from t"));
  EXPECT_EQ("0", scalar("select count(*) from sqlite_master where name = 'u'"));
  query("insert into t values (2, 'b')");  // a connection that may write still does
  EXPECT_EQ("2", scalar("select count(*) from t"));
}

class OdbcUpdateTest : public OdbcTest {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    if (IsSkipped()) return;
    createDatabase(
        "create table 图表(id integer primary key autoincrement, 标题 varchar(255),"
        " 左 numeric, time datetime, note text default 'none');"
        "insert into 图表(标题, 左) values ('one', 1), ('two', 2), ('three', 3);");
  }
};

TEST_F(OdbcUpdateTest, AddNewBindsTheValuesAndReadsTheRowBack) {
  const std::string title = "it's \"quoted\"; -- not a comment";
  auto rs = query("Select * From 图表 where id=0", kLockOptimistic);
  rs->addNew();
  rs->field("标题").setValue(Variant(title));
  rs->field("左").setValue(Variant("12"));  // the engine converts the text to the column's type
  rs->field("time").setValue(Variant::date(makeDate(2008, 1, 5, 13, 5, 0)));
  rs->update();

  EXPECT_EQ(4, rs->field("id").value().lng());  // assigned by the engine, read back
  EXPECT_EQ(title, rs->field("标题").value().str());
  EXPECT_DOUBLE_EQ(12, rs->field("左").value().dbl());  // NUMERIC is reported as DOUBLE
  EXPECT_DOUBLE_EQ(makeDate(2008, 1, 5, 13, 5, 0), rs->field("time").value().dateDays());
  EXPECT_EQ("none", rs->field("note").value().str());
  EXPECT_EQ(title + "|12|integer", scalar("select 标题 || '|' || 左 || '|' || typeof(左) "
                                          "from 图表 where id=4"));

  rs->addNew();  // no values: a row of defaults
  rs->update();
  EXPECT_EQ(5, rs->field("id").value().lng());
  EXPECT_EQ("none", rs->field("note").value().str());

  rs->addNew();  // a key given is the key
  rs->field("id").setValue(Variant(40));
  rs->field("标题").setValue(Variant("forty"));
  rs->update();
  EXPECT_EQ(40, rs->field("id").value().lng());
  EXPECT_EQ("forty", scalar("select 标题 from 图表 where id=40"));
}

TEST_F(OdbcUpdateTest, UpdateWritesOnlyTheRowOfTheKey) {
  auto rs = query("select * from [图表] where id=2", kLockOptimistic);
  rs->field("标题").setValue(Variant("deux's"));
  rs->field("左").setValue(Variant(2.5));
  rs->update();
  EXPECT_DOUBLE_EQ(2.5, rs->field("左").value().dbl());
  EXPECT_EQ("one|deux's|three",
            scalar("select group_concat(标题, '|') from (select 标题 from 图表 order by id)"));
  EXPECT_EQ(errc::kNotUpdatable, errorOf([&] { rs->field("id").setValue(Variant(9)); }).number());

  // The row went away since it was read: nothing is written, and the update says so.
  createDatabase("delete from 图表 where id=2;");
  rs->field("标题").setValue(Variant("gone"));
  ScriptError e = errorOf([&] { rs->update(); });
  EXPECT_EQ(errc::kEngine, e.number());
  EXPECT_EQ(0u, e.description().find("Row cannot be located for updating."));
  EXPECT_EQ("2", scalar("select count(*) from 图表"));
}

TEST_F(OdbcUpdateTest, TableWithoutKeyTakesNewRowsButNoChanges) {
  createDatabase("create table log(line text, n integer); insert into log values ('old', 1);");
  auto rs = query("Select * From log", kLockOptimistic);
  rs->field("n").setValue(Variant(5));
  EXPECT_EQ(errc::kNotUpdatable, errorOf([&] { rs->update(); }).number());
  rs->close();

  rs = query("Select * From log", kLockOptimistic);
  rs->addNew();
  rs->field("line").setValue(Variant("new"));
  rs->field("n").setValue(Variant("7"));
  rs->update();
  EXPECT_EQ(7, rs->field("n").value().lng());  // read back by its rowid
  EXPECT_EQ("old 1|new 7", scalar("select group_concat(line || ' ' || n, '|') from "
                                  "(select * from log order by rowid)"));
}

TEST_F(OdbcUpdateTest, ChineseTextGoesBothWaysWholeAndUnchanged) {
  // Longer than a read chunk, so multi-byte characters are split across chunks.
  std::string longText;
  for (int i = 0; i < 2000; ++i) longText += "图表数据";
  // A chunk holds 4,095 bytes and its terminating zero: texts that end exactly at, one short
  // of and one past a chunk's end.
  const std::string texts[] = {"华东区销售额",
                               longText,
                               "",
                               std::string(4094, 'a'),
                               std::string(4095, 'b'),
                               std::string(4096, 'c'),
                               std::string(8190, 'd'),
                               std::string(8191, 'e')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    auto rs = query("Select * From 图表 where id=1", kLockOptimistic);
    rs->field("标题").setValue(Variant(text));
    rs->update();
    EXPECT_EQ(text, scalar("select 标题 from 图表 where id=1"));
    auto read = query("select 标题 as 名称, note from 图表 where 标题 = '" + text + "'");
    ASSERT_EQ(1, read->recordCount());
    EXPECT_EQ("名称", read->field(0).name());
    EXPECT_EQ(text, read->field("名称").value().str());
  }
}

// The driver gets the string written anew from its pairs, so blanks and quotes the layer
// reads never reach a driver that would misread them, and the user and password are added
// when the string names none.
TEST(OdbcConnectionStringTest, IsWrittenAnewWithTheUserAndPassword) {
  struct Case {
    std::string text, user, password, expected;  // expected "" for an error
  };
  const Case cases[] = {
      {"DSN=sales", "", "", "dsn=sales"},
      {"DSN=sales;  ", "ann", "secret", "dsn=sales;UID=ann;PWD=secret"},
      {"DSN=sales;uid=bob", "ann", "pw", "dsn=sales;uid=bob;PWD=pw"},
      {"DSN=sales;Pwd=x", "ann", "pw", "dsn=sales;pwd=x;UID=ann"},
      {"DSN=sales;Pooling=No", "", "", "dsn=sales"},  // read by the layer, not the driver
      {"Driver = {PostgreSQL Unicode} ; Server = 127.0.0.1; Port= 5432 ;Note='a;b'", "", "",
       "driver={PostgreSQL Unicode};note={a;b};port=5432;server=127.0.0.1"},
      {"DSN=sales", " ann", "{x", "dsn=sales;UID={ ann};PWD={{x}"},
      // Some drivers end a braced value at its first ";": a password could add keys.
      {"DSN=sales", "ann", "a;DSN=other", ""},
      {"DSN=sales", "ann", "a}b", ""},
      {"DSN=sales", "ann", std::string("a\0b", 3), ""},
      {"DSN=sales;Note=' a}'", "", "", ""},
      // A quoted value that looks braced is one value: it never adds keys of its own, which
      // would override the user and password given.
      {"DSN=sales;Database='{a};UID=other;PWD=guess;x={b}'", "ann", "pw", ""},
      {"DSN=sales;Database={a}};UID=other}", "ann", "pw", ""},
      {std::string("DSN=sales;Database={a\0b}", 24), "", "", ""},
      {"Driver={PostgreSQL Unicode};Database={a b}", "", "", "database={a b};driver={PostgreSQL Unicode}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.user + " / " + c.password);
    if (c.expected.empty()) {
      EXPECT_EQ(errc::kEngine,
                errorOf([&] { withCredentials(c.text, c.user, c.password); }).number());
    } else {
      EXPECT_EQ(c.expected, withCredentials(c.text, c.user, c.password));
    }
  }
}

}  // namespace
}  // namespace orvo
