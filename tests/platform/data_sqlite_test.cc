// Connections and recordsets over real SQLite files: the choice of provider, typed results,
// paging, field lookup, the refusal of a second statement, and AddNew/Update write-back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/data.h"
#include "platform/date.h"
#include "platform/error.h"
#include "tests/support/script_errors.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::createSqliteDatabase;
using testing::errorOf;
using testing::sqliteScalar;

// A database file in a temporary folder, made with the SQLite library directly.
class DataTest : public ::testing::Test {
 protected:
  // Builds the file without going through Connection, so a fault in the code under test cannot
  // also hide in the setup.
  void createDatabase(const std::string& script) { createSqliteDatabase(path_, script); }

  // The first column of the first row of a query, read with the library directly.
  std::string scalar(const std::string& sql) { return sqliteScalar(path_, sql); }

  // Each call makes a separate connection to the same file.
  std::shared_ptr<Connection> connect() {
    auto connection = std::make_shared<Connection>();
    connection->setConnectionString("provider=sqlite; data source=" + path_);
    connection->open("", "", -1);
    return connection;
  }

  // The connection is created inside the call and no handle to it is returned, so later calls such
  // as update() rely on what the recordset itself keeps. The lock defaults to read-only; a test
  // that writes must ask for kLockOptimistic.
  std::unique_ptr<Recordset> query(const std::string& sql, int32_t lock = kLockReadOnly) {
    auto rs = std::make_unique<Recordset>();
    rs->open(sql, connect(), kOpenKeyset, lock, -1);
    return rs;
  }

  // Must stay declared before path_, whose initializer calls it; members are initialized in order
  // of declaration.
  testing::TempDir dir_;
  std::string path_ = dir_.file("data.db");
};

TEST(ConnectionStringTest, SplitsTrimsUnquotesAndLowersKeys) {
  // Quotes around a value are dropped, a semicolon inside them does not end it, and a doubled
  // quote stands for one. Braces also protect semicolons but stay part of the value, and only when
  // they open it.
  auto pairs = parseConnectionString(
      " Provider = SQLite ;Data Source= \"/srv/a;b.db\" ; Note='it''s' ;"
      "Driver={SQLite3 ODBC; Driver}; provider=other;;flag; path=/srv/a{1.db; pwd={x}y");
  EXPECT_EQ("SQLite", pairs["provider"]);  // the first of a repeated key holds
  EXPECT_EQ("/srv/a;b.db", pairs["data source"]);
  EXPECT_EQ("it's", pairs["note"]);
  EXPECT_EQ("{SQLite3 ODBC; Driver}", pairs["driver"]);
  EXPECT_TRUE(pairs.contains("flag"));
  EXPECT_EQ("/srv/a{1.db", pairs["path"]) << "a brace inside a value opens nothing";
  EXPECT_EQ("{x}y", pairs["pwd"]);
  // provider, data source, note, driver, flag, path and pwd. The empty part between two semicolons
  // and the second provider add no entry.
  EXPECT_EQ(7u, pairs.size());
}

TEST_F(DataTest, ProviderIsChosenByConnectionString) {
  createDatabase("create table t(x);");
  // One error covers an unknown provider, a string that names neither provider nor ODBC source,
  // and an empty string. A provider that is named takes precedence over a dsn beside it.
  const std::string notFound = "未找到提供程序。该程序可能未正确安装。";
  const std::string kDriverManager = "[unixODBC][Driver Manager]";  // the start of its messages
  struct Case {
    std::string text;
    int32_t number;  // 0: opens the SQLite file
    // For ODBC cases this is only the start of the expected text, for the others the whole of it.
    std::string description;
  };
  // The Jet provider name opens the SQLite file too, and keys and provider names match in any
  // letter case.
  const Case cases[] = {
      {"provider=microsoft.jet.oledb.4.0; data source=" + path_, 0, ""},
      {"  PROVIDER = Microsoft.Jet.OLEDB.4.0 ;DATA SOURCE= '" + path_ + "' ", 0, ""},
      {"Provider=SQLite;Data Source=\"" + path_ + "\";", 0, ""},
      // ODBC strings reach the driver manager, which knows neither name.
      {"driver={orvo no such driver};server=db", errc::kEngine, kDriverManager},
      {"DSN=orvo_no_such_dsn", errc::kEngine, kDriverManager},
      {"provider=msdaora; dsn=sales", errc::kProviderNotFound, notFound},
      {"data source=" + path_, errc::kProviderNotFound, notFound},
      {"", errc::kProviderNotFound, notFound},
  };
  // Each string twice in a row: the second open of a thread may reuse what the first one
  // read of the string, and must give the same session or the same error.
  for (size_t open = 0; open < 2 * std::size(cases); ++open) {
    // Halving the counter visits each case twice: 0 and 1 give case 0, 2 and 3 give case 1. An
    // even counter marks the first open.
    const Case& c = cases[open / 2];
    SCOPED_TRACE(c.text + (open % 2 == 0 ? " (first open)" : " (second open)"));
    // A new object on each pass means that anything reused comes from outside the connection, not
    // from its own fields.
    Connection connection;
    connection.setConnectionString(c.text);
    if (c.number == 0) {
      connection.open();
      EXPECT_TRUE(connection.isOpen());
    } else {
      ScriptError e = errorOf([&] { connection.open(); });
      EXPECT_EQ(c.number, e.number());
      if (c.description == kDriverManager) {
        // Position 0 makes it a prefix check, since the rest of the text comes from the driver
        // manager.
        EXPECT_EQ(0u, e.description().find(kDriverManager)) << e.description();
      } else {
        EXPECT_EQ(c.description, e.description());
      }
      EXPECT_FALSE(connection.isOpen());
    }
  }
}

TEST_F(DataTest, MissingFileIsAnErrorAndIsNotCreated) {
  std::string missing = dir_.file("missing.db");
  Connection connection;
  // SQLite creates a missing file by default when it opens one, so the connection has to ask for
  // an existing file; the last check of this block proves that none appeared.
  connection.setConnectionString("provider=sqlite; data source=" + missing);
  ScriptError e = errorOf([&] { connection.open(); });
  EXPECT_EQ(errc::kEngine, e.number());
  EXPECT_NE(std::string::npos, e.description().find(missing));
  EXPECT_FALSE(std::filesystem::exists(missing));

  // The same connection takes a new string after a failed open. A folder is refused like a missing
  // file.
  connection.setConnectionString("provider=sqlite; data source=" + dir_.path());
  EXPECT_EQ(errc::kEngine, errorOf([&] { connection.open(); }).number());
  connection.setConnectionString("provider=sqlite; data source=" +
                                 dir_.write("notes.db", "not a database at all, just text"));
  // SQLite reads the file header only when it first needs the content, so open() must touch the
  // database for a text file to fail here and not at the first query.
  EXPECT_EQ(errc::kEngine, errorOf([&] { connection.open(); }).number());
}

TEST_F(DataTest, OpenWithoutAnOpenConnectionFails) {
  Recordset rs;
  auto closed = std::make_shared<Connection>();
  // A Recordset is an Object but not a Connection, so it tests that the kind of object is checked
  // and not merely its presence.
  auto notAConnection = std::make_shared<Recordset>();
  EXPECT_EQ(errc::kConnectionClosed,
            errorOf([&] { rs.open("select 1", std::shared_ptr<Connection>()); }).number());
  EXPECT_EQ(errc::kConnectionClosed, errorOf([&] { rs.open("select 1", closed); }).number());
  // Empty, an object variant with no object, an object of the wrong class and a text all count as
  // having no open connection. The text is not taken as a connection string.
  for (const Variant& v : {Variant(), Variant(std::shared_ptr<Object>()),
                           Variant(std::shared_ptr<Object>(notAConnection)), Variant("x")}) {
    EXPECT_EQ(errc::kConnectionClosed, errorOf([&] { rs.open("select 1", v); }).number());
  }
  // None of the refused opens may leave the recordset half open.
  EXPECT_FALSE(rs.isOpen());
}

TEST_F(DataTest, EmptyResultIsAtBothEnds) {
  createDatabase("create table t(id integer primary key, name text);");
  auto rs = query("select * from t");
  // With no rows the position is before the first and after the last at once. The columns are
  // still known, which AddNew on an empty result depends on.
  EXPECT_TRUE(rs->eof());
  EXPECT_TRUE(rs->bof());
  EXPECT_EQ(0, rs->recordCount());
  EXPECT_EQ(0, rs->pageCount());
  EXPECT_EQ(2, rs->fieldCount());
  EXPECT_EQ(errc::kNoCurrentRecord, errorOf([&] { rs->field("name").value(); }).number());
  // Moving on from the end is an error, not a call without effect, so loops must test eof() first.
  EXPECT_EQ(errc::kNoCurrentRecord, errorOf([&] { rs->moveNext(); }).number());
}

TEST_F(DataTest, PagesMoveToTheirFirstRow) {
  createDatabase(
      "create table t(id integer primary key);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 12)"
      "insert into t select i from n;");
  auto rs = query("select id from t order by id");
  // Twelve rows make two pages of 10, and three pages once the size is 5: rows 1 to 5, 6 to 10,
  // and 11 and 12.
  EXPECT_EQ(12, rs->recordCount());
  EXPECT_EQ(2, rs->pageCount());  // 10 rows a page by default
  EXPECT_EQ(1, rs->absolutePage());
  // The size may change while the recordset is open, and the page count follows at once.
  rs->setPageSize(5);
  EXPECT_EQ(3, rs->pageCount());

  rs->setAbsolutePage(3);
  EXPECT_EQ(3, rs->absolutePage());
  EXPECT_EQ(11, rs->field("id").value().lng());
  int rowsOnPage = 0;
  // Page 3 starts at row 11, so two moves reach the end.
  for (; !rs->eof(); rs->moveNext()) ++rowsOnPage;
  EXPECT_EQ(2, rowsOnPage);
  // Past the last row there is no page number; -3 is ADO's position value for the end.
  EXPECT_EQ(-3, rs->absolutePage());
  // Unlike an empty result, one that was read to its end is not also at its beginning.
  EXPECT_FALSE(rs->bof());

  rs->moveFirst();
  EXPECT_EQ(1, rs->field(0).value().lng());
  // Pages count from 1, so with three pages 0, 4 and -1 are all out of range and raise 3001, as
  // does a page size of 0.
  for (int page : {0, 4, -1}) {
    EXPECT_EQ(3001, errorOf([&] { rs->setAbsolutePage(page); }).number()) << page;
  }
  EXPECT_EQ(3001, errorOf([&] { rs->setPageSize(0); }).number());
}

TEST_F(DataTest, FieldByNameIsTheFirstOfThatNameWithoutRegardToCase) {
  createDatabase("create table t(x);");
  // The first two names differ only in case, so a lookup by name reaches just the first; the
  // second can be read by index.
  auto rs = query("select 1 as Value, 2 as VALUE, 3 as 标题");
  EXPECT_EQ(1, rs->field("value").value().lng());
  EXPECT_EQ(1, rs->field("VALUE").value().lng());
  EXPECT_EQ("VALUE", rs->field(1).name());
  EXPECT_EQ(3, rs->field("标题").value().lng());
  EXPECT_EQ(errc::kItemNotFound, errorOf([&] { rs->field("missing"); }).number());
  // Indexes start at 0, so with three fields 3 is the first one out of range.
  EXPECT_EQ(errc::kItemNotFound, errorOf([&] { rs->field(3); }).number());
}

TEST_F(DataTest, TypeCodesAndValueKindsFollowTheDeclaredType) {
  createDatabase(
      "create table types(a SMALLINT, b BIGINT, c INT, d INTEGER, e CHAR(5), f VARCHAR(9),"
      " g NVARCHAR(9), h TEXT, i CLOB, j MEMO, k REAL, l FLOAT, m DOUBLE, n NUMERIC,"
      " o DECIMAL(10,2), p DATE, q DATETIME, r BOOLEAN, s BLOB, t NUMERIC, u BIGINT,"
      " v DATETIME, w TEXT);"
      "insert into types values(7, 8, 9, 10, 'e', 'f', 'g', 'h', 'i', 'j', 1.5, 2, 3.25, '12',"
      " 2.5, '2008-01-05', '2008-01-05 13:05:00', 1, x'0102', null, 5000000000, 'soon', 12);");
  // The code comes from the column and the kind from the value in the row, so the two can
  // disagree.
  struct Expected {
    int32_t code;
    VarType kind;
  };
  // Column u is declared BIGINT, but 5000000000 does not fit 32 bits and comes as Double. Column v
  // is a DATETIME holding 'soon', which is no date and stays a String. The NUMERIC column n turns
  // the text '12' into an integer, which gives Long, while t is Null under the same code.
  const Expected expected[] = {
      {2, VarType::Integer},  {20, VarType::Long},    {3, VarType::Long},
      {3, VarType::Long},     {202, VarType::String}, {202, VarType::String},
      {202, VarType::String}, {203, VarType::String}, {203, VarType::String},
      {203, VarType::String}, {5, VarType::Double},   {5, VarType::Double},
      {5, VarType::Double},   {131, VarType::Long},   {131, VarType::Double},
      {7, VarType::Date},     {7, VarType::Date},     {11, VarType::Boolean},
      {205, VarType::String}, {131, VarType::Null},   {20, VarType::Double},
      {7, VarType::String},   {203, VarType::String},
  };
  auto rs = query("select * from types");
  // The loop indexes expected by field number, so the counts must match before it starts.
  ASSERT_EQ(static_cast<int32_t>(std::size(expected)), rs->fieldCount());
  for (int32_t i = 0; i < rs->fieldCount(); ++i) {
    SCOPED_TRACE(rs->field(i).name());
    EXPECT_EQ(expected[i].code, rs->field(i).type());
    EXPECT_EQ(expected[i].kind, rs->field(i).value().type());
  }
  EXPECT_EQ(12, rs->field("n").value().lng());
  EXPECT_DOUBLE_EQ(makeDate(2008, 1, 5, 13, 5, 0), rs->field("q").value().dateDays());
  EXPECT_TRUE(rs->field("r").value().boolean());
  // A blob reads as an empty text here although two bytes are stored.
  EXPECT_EQ("", rs->field("s").value().str());
  EXPECT_EQ("12", rs->field("w").value().str());

  // Without a declared type the first non-null value's storage class decides.
  auto expr = query("select 1, 1.5, 'x', x'00', null, column1 from (values (null), (4000000000))");
  const Expected undeclared[] = {{3, VarType::Long},     {5, VarType::Double},
                                 {202, VarType::String}, {205, VarType::String},
                                 {202, VarType::Null},   {3, VarType::Null}};
  for (int32_t i = 0; i < expr->fieldCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(undeclared[i].code, expr->field(i).type());
    EXPECT_EQ(undeclared[i].kind, expr->field(i).value().type());
  }
  expr->moveNext();
  // 4000000000 is beyond the 32-bit range of Long, so the value is a Double although the column's
  // code is 3.
  EXPECT_DOUBLE_EQ(4000000000.0, expr->field(5).value().dbl());
}

TEST_F(DataTest, SecondStatementIsRefusedWithoutRunningAnything) {
  createDatabase("create table t(id integer primary key); insert into t values (1), (2);");
  auto connection = connect();
  Recordset rs;
  // The first statement is valid by itself. The text after its semicolon is what causes the
  // refusal, and the count below shows that the delete did not run.
  ScriptError e = errorOf([&] { rs.open("select 1; delete from t", connection); });
  EXPECT_EQ(errc::kEngine, e.number());
  EXPECT_EQ("Characters found after end of SQL statement.", e.description());
  EXPECT_EQ("2", scalar("select count(*) from t"));

  // Comments, blanks and stray semicolons after the statement are not a second one. The recordset
  // and the connection both remain usable after the refused open.
  rs.open("select count(*) from t; -- counted\n /* twice */ ;\n", connection);
  EXPECT_EQ(2, rs.field(0).value().lng());
}

TEST_F(DataTest, StatementWithoutRowsLeavesTheResultClosed) {
  createDatabase("create table t(id integer primary key); insert into t values (1), (2);");
  // The delete runs during open(), as the count at the end confirms, but it yields no rows to
  // stand on. Even eof() then raises an error, so a caller must check isOpen() first.
  auto rs = query("delete From t where id=1", kLockOptimistic);
  EXPECT_FALSE(rs->isOpen());
  EXPECT_EQ(errc::kObjectClosed, errorOf([&] { rs->eof(); }).number());
  EXPECT_EQ(errc::kObjectClosed, errorOf([&] { rs->recordCount(); }).number());
  EXPECT_EQ("1", scalar("select count(*) from t"));
}

TEST_F(DataTest, EngineErrorCarriesTheEnginesMessage) {
  createDatabase("create table t(x);");
  ScriptError e = errorOf([&] { query("select * from nope"); });
  EXPECT_EQ(errc::kEngine, e.number());
  // The engine's text is passed on whole, with no prefix.
  EXPECT_EQ("no such table: nope", e.description());
}

class UpdateTest : public DataTest {
 protected:
  // Three rows take ids 1 to 3, so the next inserted row gets 4. The note column has a default
  // that the tests use to see whether a row was really read back.
  void SetUp() override {
    createDatabase(
        "create table 图表(id integer primary key autoincrement, 标题 varchar(255),"
        " 左 numeric, time datetime, note text default 'none');"
        "insert into 图表(标题, 左) values ('one', 1), ('two', 2), ('three', 3);");
  }
};

TEST_F(UpdateTest, AddNewInsertsAndReadsBackTheEnginesValues) {
  // No row has id 0, so this gives an empty result that still knows its table and columns, ready
  // for a new row.
  auto rs = query("Select * From 图表 where id=0", kLockOptimistic);
  rs->addNew();
  // The engine assigns the key on insert, so it stays Null until update().
  EXPECT_TRUE(rs->field("id").value().isNull());
  rs->field("标题").setValue(Variant("新图"));
  rs->field("左").setValue(Variant("12"));
  rs->field("time").setValue(Variant::date(makeDate(2008, 1, 5, 13, 5, 0)));
  rs->update();

  EXPECT_EQ(4, rs->field("id").value().lng());
  // The value was set as the text "12". Long shows that the field now holds what the engine stored
  // in its numeric column, not what was assigned.
  EXPECT_EQ(VarType::Long, rs->field("左").value().type());
  EXPECT_EQ(12, rs->field("左").value().lng());
  EXPECT_DOUBLE_EQ(makeDate(2008, 1, 5, 13, 5, 0), rs->field("time").value().dateDays());
  EXPECT_EQ("none", rs->field("note").value().str());
  EXPECT_EQ("新图|12|2008-01-05 13:05:00",
            scalar("select 标题 || '|' || 左 || '|' || time from 图表 where id=4"));

  rs->addNew();  // no values: a row of defaults
  rs->update();
  // The id moves on by one with each insert: 4, then 5, then 6 for the row whose key was set to
  // Null.
  EXPECT_EQ(5, rs->field("id").value().lng());
  EXPECT_EQ("none", rs->field("note").value().str());

  rs->addNew();  // a Null key: the engine assigns one, and the row is read back
  rs->field("id").setValue(Variant::null());
  rs->field("标题").setValue(Variant("第三"));
  rs->update();
  EXPECT_EQ(6, rs->field("id").value().lng());
  EXPECT_EQ("第三", rs->field("标题").value().str());
  // The three added rows belong to this recordset even though none of them matches its where id=0.
  EXPECT_EQ(3, rs->recordCount());
}

TEST_F(UpdateTest, UpdateWritesOnlyTheRowOfTheKey) {
  // Extra blanks and a bracketed table name must not keep the statement from being updatable.
  auto rs = query("  select *  from [图表] where id=2", kLockOptimistic);
  rs->field("标题").setValue(Variant("deux"));
  rs->field("左").setValue(Variant(2.5));
  rs->update();
  EXPECT_EQ(2.5, rs->field("左").value().dbl());
  // The neighbours keep their values, so the update was limited to id 2. The inner select fixes
  // the order in which the titles are joined.
  EXPECT_EQ("one|deux|three",
            scalar("select group_concat(标题, '|') from (select 标题 from 图表 order by id)"));
  EXPECT_EQ("1|2.5|3",
            scalar("select group_concat(左, '|') from (select 左 from 图表 order by id)"));

  // The key of a stored row is how the row is found, so it stays as read.
  EXPECT_EQ(errc::kNotUpdatable, errorOf([&] { rs->field("id").setValue(Variant(9)); }).number());
  rs->close();
  rs = query("Select * From 图表 where id=9", kLockOptimistic);  // no such row
  // Setting a field needs a current row; without addNew() an empty result has none, and no row is
  // created on the way.
  EXPECT_EQ(errc::kNoCurrentRecord,
            errorOf([&] { rs->field("标题").setValue(Variant("x")); }).number());
}

TEST_F(UpdateTest, TableWithoutKeyTakesNewRowsButNoChanges) {
  createDatabase("create table log(line text, n numeric); insert into log values ('old', 1);");
  auto rs = query("Select * From log", kLockOptimistic);
  // Assigning succeeds because the statement has the updatable form. Only update() needs a key to
  // find the stored row, so the refusal comes there.
  rs->field("n").setValue(Variant(5));
  EXPECT_EQ(errc::kNotUpdatable, errorOf([&] { rs->update(); }).number());
  rs->close();

  // A new recordset is opened so that the refused change to the old row cannot mix with the
  // insert.
  rs = query("Select * From log", kLockOptimistic);
  rs->addNew();
  rs->field("line").setValue(Variant("new"));
  rs->field("n").setValue(Variant("7"));
  rs->update();
  EXPECT_EQ(7, rs->field("n").value().lng());
  // "old 1" shows that the refused update wrote nothing, since the attempted value was 5.
  EXPECT_EQ(
      "old 1|new 7",
      scalar("select group_concat(line || ' ' || n, '|') from (select * from log order by rowid)"));
}

TEST_F(UpdateTest, OnlySelectStarFromOneTableWithLockThreeIsUpdatable) {
  struct Case {
    std::string sql;
    int32_t lock;
    bool updatable;
  };
  // Updatable means select * from a single plainly named table, quoted or not, with or without a
  // where part. A column list, a second table, a schema prefix, a subquery or a read-only lock
  // each rule it out.
  const Case cases[] = {
      {"Select * From 图表 where id=1", kLockOptimistic, true},
      {"\n\tSELECT * FROM \"图表\";", kLockOptimistic, true},
      {"select * from 图表", kLockOptimistic, true},
      {"Select * From 图表 where id=1", kLockReadOnly, false},
      {"Select id From 图表", kLockOptimistic, false},
      {"Select * From 图表, 图表 as b", kLockOptimistic, false},
      {"Select * From main.图表", kLockOptimistic, false},
      {"Select * From (select * from 图表)", kLockOptimistic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Opening succeeds for every case; a statement that cannot be updated shows it only at the
    // first attempt to edit.
    auto rs = query(c.sql, c.lock);
    if (c.updatable) {
      EXPECT_NO_THROW(rs->addNew());
    } else {
      EXPECT_EQ(errc::kNotUpdatable, errorOf([&] { rs->addNew(); }).number());
      // Changing an existing row is refused with the same error as adding one.
      EXPECT_EQ(errc::kNotUpdatable, errorOf([&] { rs->field(0).setValue(Variant(1)); }).number());
    }
  }
  EXPECT_EQ("3", scalar("select count(*) from 图表"));  // addNew alone writes nothing
}

}  // namespace
}  // namespace orvo
