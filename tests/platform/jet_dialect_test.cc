// Jet statements over a SQLite file marked as converted from Jet give the rows Jet gives; the
// same texts over an unmarked file run as SQLite reads them; a Jet file itself is refused
// with a message that says how to carry it over.
#include "platform/sqlite/jet_dialect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "platform/sqlite/jet_mark.h"
#include "platform/sqlite/sqlite_engine.h"
#include "tests/support/script_errors.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::createSqliteDatabase;
using testing::errorOf;

// A sales table as convert-mdb writes one: dates in the date text form, Yes/No as -1/0,
// Currency as NUMERIC.
constexpr char kSales[] = R"sql(
CREATE TABLE sales (id INTEGER PRIMARY KEY, region TEXT, product TEXT, amount NUMERIC,
                    qty INTEGER, sold DATETIME, paid INTEGER, note TEXT);
INSERT INTO sales VALUES (1, '华东', 'Apple', 1234.5678, 7, '2026-01-31', -1, NULL);
INSERT INTO sales VALUES (2, 'north', 'apricot', 10.5, 2, '2026-02-01 13:05:00', 0, 'x');
INSERT INTO sales VALUES (3, 'South', 'Banana', 2.5, 3, '2025-12-31', -1, 'it''s');
INSERT INTO sales VALUES (4, NULL, 'cherry', 3.5, 4, '2026-03-15 08:00:30', 0, NULL);
)sql";

class JetDialectTest : public ::testing::Test {
 protected:
  JetDialectTest() {
    createSqliteDatabase(
        marked_,
        "PRAGMA application_id = " + std::to_string(kConvertedFromJetApplicationId) + ";" + kSales);
    createSqliteDatabase(plain_, kSales);
  }

  // The rows of `sql` on `path`, each as its cells' texts joined by "|" (Null as "Null").
  static std::vector<std::string> rows(const std::string& path, const std::string& sql) {
    ResultData result = openSqliteSession(path, DataAccess::kReadOnly)->execute(sql);
    std::vector<std::string> out;
    const size_t width = result.columns.size();
    for (size_t i = 0; i < result.cells.size(); i += width) {
      std::string row;
      for (size_t k = 0; k < width; ++k) {
        const Variant& cell = result.cells[i + k];
        row += (k ? "|" : "") + (cell.isNull() ? std::string("Null") : CStr(cell));
      }
      out.push_back(row);
    }
    return out;
  }

  testing::TempDir dir_;
  std::string marked_ = dir_.file("sales.mdb");
  std::string plain_ = dir_.file("demo.db");
};

struct Case {
  const char* jet;
  std::vector<std::string> rows;
};

void expectRows(const std::string& path, const std::vector<Case>& cases,
                std::vector<std::string> (*rowsOf)(const std::string&, const std::string&)) {
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(c.rows, rowsOf(path, c.jet)) << c.jet;
    } catch (const ScriptError& e) {
      ADD_FAILURE() << c.jet << ": " << e.description();
    }
  }
}

TEST_F(JetDialectTest, OperatorsAndLiteralsReadAsJetReadsThem) {
  std::vector<Case> cases = {
      // date literals, ISO and US, with and without a time, against the stored text form
      {"SELECT id FROM sales WHERE sold >= #2026-01-31# AND sold < #2/1/2026# ORDER BY id", {"1"}},
      {"SELECT id FROM sales WHERE sold = #1/31/2026#", {"1"}},
      {"SELECT id FROM sales WHERE sold = #2/1/2026 1:05:00 PM#", {"2"}},
      {"SELECT id FROM sales WHERE sold = #2026-03-15 08:00:30#", {"4"}},
      {"SELECT id FROM sales WHERE sold BETWEEN #12/31/25# AND #1/31/26# ORDER BY id", {"1", "3"}},
      // & joins texts, Null counting as empty text, and Null & Null is Null
      {"SELECT product & '-' & note FROM sales ORDER BY id",
       {"Apple-", "apricot-x", "Banana-it's", "cherry-"}},
      {"SELECT region & note FROM sales WHERE id = 4", {"Null"}},
      {"SELECT qty & amount + 1 FROM sales WHERE id = 3", {"33.5"}},
      // "..." is a text; a doubled "" inside is one "
      {"SELECT \"a\" & 1 & \"b\"\"c\" & \"'\"", {"a1b\"c'"}},
      // TOP n and TOP n PERCENT (rounded up to whole rows)
      {"SELECT TOP 2 id FROM sales ORDER BY amount DESC", {"1", "2"}},
      {"SELECT TOP 30 PERCENT id FROM sales ORDER BY id", {"1", "2"}},
      {"SELECT DISTINCT TOP 1 region FROM sales WHERE id < 4 ORDER BY id DESC;", {"South"}},
      // Like: * ? # [a-z] [!a], without regard to case
      {"SELECT id FROM sales WHERE product Like 'a*' ORDER BY id", {"1", "2"}},
      {"SELECT id FROM sales WHERE product Like '?PPLE'", {"1"}},
      {"SELECT id FROM sales WHERE product Like '[a-b]*' ORDER BY id", {"1", "2", "3"}},
      {"SELECT id FROM sales WHERE product Like '[!a]*' ORDER BY id", {"3", "4"}},
      {"SELECT id FROM sales WHERE product & qty Like 'b*#'", {"3"}},
      {"SELECT id FROM sales WHERE product Not Like '*a*' ORDER BY id", {"4"}},
      {"SELECT 'a%_' Like 'a%_', 'abc' Like 'a%', 'a]b' Like 'a[]]b', 'a-' Like '*[-]', "
       "'abcabd' Like '*ab?', 'aaa' Like '*a*a*a*', 'aa' Like '*a*a*a*'",
       {"-1|0|-1|-1|-1|-1|0"}},
      {"SELECT Len(String(5000, 'a')) FROM sales WHERE String(5000, 'a') Like '*a*a*a*a*a*a*b'",
       {}},
      // Mod and \ round their operands to whole numbers (halves to even) and bind as in Jet
      {"SELECT 7 Mod 3, 7 \\ 2, -7 \\ 2, 7.5 \\ 2, 2.5 Mod 2", {"1|3|-3|4|0"}},
      {"SELECT 2 + 7 Mod 3 * 2, 10 \\ 3 * 2, 2 * 5 \\ 3", {"3|1|3"}},
      {"SELECT (qty + 1) \\ 2 FROM sales WHERE id = 1", {"4"}},
      {"SELECT CASE WHEN qty > 5 THEN 'many' END & '!' & CASE qty WHEN 7 THEN 1 END FROM sales "
       "WHERE id = 1",
       {"many!1"}},
      // + and - count a text that reads as a date as that date; + joins two other texts
      {"SELECT sold + 1, sold - 1.5, #2026-03-01# - #2026-01-31#, 'a' + 'b', 7 - 2 - 1, "
       "2 - 5 * 2, -3 + 1, note + 1 FROM sales WHERE id = 1",
       {"2026-02-01|2026-01-29 12:00:00|29|ab|4|-8|-2|Null"}},
      {"SELECT id FROM sales WHERE sold > #2026-03-15# - 1 ORDER BY id", {"4"}},
      // / divides with a fraction
      {"SELECT 7 / 2, qty / 2 FROM sales WHERE id = 1", {"3.5|3.5"}},
      // True / False are -1 / 0; Not and Is Null as in SQL
      {"SELECT count(*) FROM sales WHERE paid = True", {"2"}},
      {"SELECT id FROM sales WHERE paid = False AND Not note Is Null", {"2"}},
      {"SELECT True, False", {"-1|0"}},
      // DISTINCTROW over one table
      {"SELECT DISTINCTROW product FROM sales WHERE id < 3 ORDER BY id", {"Apple", "apricot"}},
      // strings, quoted names and comments pass untouched
      {"SELECT 'a & b', '#1/2/2026#', [product] FROM sales WHERE id = 1 /* TOP 5 */ -- & True",
       {"a & b|#1/2/2026#|Apple"}},
  };
  expectRows(marked_, cases, rows);
}

TEST_F(JetDialectTest, FunctionsGiveJetsResults) {
  const std::string stdev = CStr(Variant(std::sqrt(14.0 / 3)));  // qty 7 2 3 4: mean 4
  const std::string var = CStr(Variant(14.0 / 3));
  std::vector<Case> cases = {
      {"SELECT IIf(amount > 5, 'big', 'small'), Nz(note, 'none'), Nz(note), IsNull(note) "
       "FROM sales WHERE id = 1",
       {"big|none||-1"}},
      // Format: date patterns
      {"SELECT Format(sold, 'yyyy-mm-dd hh:nn:ss'), Format(sold, 'yyyy/m/d h:mm') FROM sales "
       "WHERE id = 2",
       {"2026-02-01 13:05:00|2026/2/1 13:05"}},
      {"SELECT Format(#2026-08-15#, 'q'), Format(#2026-01-31#, 'ww'), Format(#2026-01-31#, "
       "'yy mmm ddd')",
       {"3|5|26 Jan Sat"}},
      {"SELECT Format(sold, 'yyyy年m月d日'), Format(sold, 'General Date'), Format(sold, 'Short "
       "Date'), Format(sold, 'Short Time') FROM sales WHERE id = 2",
       {"2026年2月1日|2026-02-01 13:05:00|2026-02-01|13:05"}},
      {"SELECT Format(sold, 'yyyy-mm') AS ym, Sum(qty) FROM sales GROUP BY Format(sold, "
       "'yyyy-mm') ORDER BY 1",
       {"2025-12|3", "2026-01|7", "2026-02|2", "2026-03|4"}},
      // Format: number patterns (halves away from zero)
      {"SELECT Format(amount, '#,##0.00'), Format(amount, '0'), Format(2.5, '0'), "
       "Format(7, '0.00'), Format(-1234.5, '#,##0') FROM sales WHERE id = 1",
       {"1,234.57|1235|3|7.00|-1,235"}},
      {"SELECT Format(0.1234, 'Percent'), Format(1234.5, 'Fixed'), Format(1234567.891, "
       "'Standard'), Format(0.5, '0%'), Format(qty, '0 items') FROM sales WHERE id = 2",
       {"12.34%|1234.50|1,234,567.89|50%|2 items"}},
      // date parts and arithmetic
      {"SELECT Year(sold), Month(sold), Day(sold), Hour(sold), Minute(sold), Second(sold) FROM "
       "sales WHERE id = 4",
       {"2026|3|15|8|0|30"}},
      {"SELECT Weekday(#2026-01-31#), Weekday(#2026-01-31#, 2), DatePart('q', #2026-08-15#), "
       "DatePart('y', #2026-02-01#), DatePart('ww', #2026-01-04#)",
       {"7|6|3|32|2"}},
      {"SELECT DateAdd('m', 1, #2026-01-31#), DateAdd('d', -1, #3/1/2026#), DateAdd('h', 12, "
       "#2026-01-31 13:00#), DateAdd('yyyy', 1, #2024-02-29#)",
       {"2026-02-28|2026-02-28|2026-02-01 01:00:00|2025-02-28"}},
      {"SELECT DateDiff('d', #2026-01-31#, #2026-03-01#), DateDiff('m', #2026-01-31#, "
       "#2026-02-01#), DateDiff('yyyy', #2025-12-31#, #2026-01-01#), DateDiff('h', #2026-01-31 "
       "23:59#, #2026-02-01 00:01#), DateDiff('ww', #2026-01-31#, #2026-02-01#)",
       {"29|1|1|1|1"}},
      {"SELECT DateSerial(2026, 14, 1), DateSerial(26, 1, 0), DateValue(sold), CDate('2026-1-5') "
       "FROM sales WHERE id = 2",
       {"2027-02-01|2025-12-31|2026-02-01|2026-01-05"}},
      {"SELECT Date() Like '####-##-##', Now() Like '####-##-##*', Time() Like '1899-12-30*'",
       {"-1|-1|-1"}},
      // texts, in characters
      {"SELECT Left(region, 1), Right('abcdef', 2), Mid('abcdef', 2, 3), Mid('abc', 2), "
       "Len(region) FROM sales WHERE id = 1",
       {"华|ef|bcd|bc|2"}},
      {"SELECT InStr('abcABC', 'C'), InStr(4, 'abcabc', 'b'), InStr(1, 'abcABC', 'C', 0), "
       "InStr('abc', 'z')",
       {"3|5|6|0"}},
      {"SELECT LCase('ÄBC'), UCase('äbc'), '[' & LTrim('  a ') & RTrim(' b  ') & Trim('  c  ') "
       "& ']'",
       {"äbc|ÄBC|[a  bc]"}},
      {"SELECT Replace('aXbxc', 'x', '-'), Replace('aXbxc', 'x', '-', 1, -1, 1), "
       "Replace('xxx', 'x', 'y', 2, 1)",
       {"aXb-c|a-b-c|yx"}},
      {"SELECT '[' & Space(3) & ']', String(3, 'ab'), StrComp('a', 'B'), StrComp('a', 'A'), "
       "StrComp('a', 'A', 0)",
       {"[   ]|aaa|-1|0|1"}},
      // conversions and numbers
      {"SELECT CStr(1.5), CLng(2.5), CLng(3.5), CInt('7'), CDbl('1e3'), CCur(1.23456)",
       {"1.5|2|4|7|1000|1.2346"}},
      {"SELECT Val('12.5abc'), Val(' 1 2 '), Val('x'), Int(-2.5), Fix(-2.5), Abs(-3), "
       "Sgn(-0.1), Sqr(16)",
       {"12.5|12|0|-3|-2|3|-1|4"}},
      {"SELECT Round(2.5), Round(3.5), Round(-2.5), Round(2.675, 2), Round(2.665, 2), "
       "Round(amount, 2) FROM sales WHERE id = 1",
       {"2|4|-2|2.68|2.66|1234.57"}},
      {"SELECT CSng(0.1) = CDbl(0.1), CSng(0.5) = 0.5", {"0|1"}},
      // aggregates beside SQLite's own
      {"SELECT First(product), Last(product), StDev(qty), Var(qty), Sum(qty) FROM (SELECT * "
       "FROM sales ORDER BY id)",
       {"Apple|cherry|" + stdev + "|" + var + "|16"}},
      {"SELECT region, First(note) FROM sales WHERE id IN (2, 4) GROUP BY region ORDER BY 1",
       {"Null|Null", "north|x"}},
  };
  expectRows(marked_, cases, rows);
}

// Constructs outside the dialect, and Jet functions called wrongly, fail with an error rather
// than giving some other result; SQLite's functions of the same names are out of reach.
TEST_F(JetDialectTest, WhatTheDialectDoesNotHoldFails) {
  const char* statements[] = {
      "SELECT 2 ^ 3",
      "SELECT #31.31.2026#",
      "SELECT id FROM sales WHERE product Like 'a*' ESCAPE '!'",
      "SELECT Trim('xax', 'x')",
      "SELECT date('2026-01-01')",
      "SELECT time('13:00')",
      "SELECT Round(1.5, 1, 2)",
      "SELECT id FROM sales WHERE product Like '[a'",
      "SELECT CLng(note) FROM sales WHERE id = 1",
      "SELECT CLng('abc')",
      "SELECT 1 \\ 0",
      "SELECT DateAdd('x', 1, #2026-01-01#)",
      "SELECT Year('no date')",
      "SELECT Format(#2026-01-31#, 'Long Date')",
      "SELECT 'x' + 1",
      "SELECT id FROM (SELECT TOP 1 id FROM sales)",
      // texts beyond SQLite's length limit fail before they are made
      "SELECT Space(2000000000)",
      "SELECT String(2000000000, 'x')",
      "SELECT Len(Replace(String(100000, 'a'), 'a', String(100000, 'b')))",
  };
  for (const char* sql : statements) {
    EXPECT_EQ(errc::kEngine, errorOf([&] { rows(marked_, sql); }).number()) << sql;
  }
  EXPECT_EQ("wrong number of arguments to function trim()",
            errorOf([&] { rows(marked_, "SELECT Trim('xax', 'x')"); }).description());
}

// An unmarked file, such as the demo's, runs the same texts as SQLite reads them: & is the
// bitwise and, Like matches % and _ only, / of whole numbers is a whole number.
TEST_F(JetDialectTest, AnUnmarkedFileRunsStatementsAsBefore) {
  std::vector<Case> cases = {
      {"SELECT 6 & 3, 'a' & 'b', 7 / 2, '2026-01-31' + 1", {"2|0|3|2027"}},
      {"SELECT count(*) FROM sales WHERE product Like 'a*'", {"0"}},
      {"SELECT count(*) FROM sales WHERE product Like 'a%'", {"2"}},
      {"SELECT Round(2.5), Trim('xax', 'x'), Replace('aXbxc', 'x', '-'), Abs(-3)", {"3|a|aXb-c|3"}},
      {"SELECT \"product\" FROM sales WHERE id = 1", {"Apple"}},
  };
  expectRows(plain_, cases, rows);
  EXPECT_EQ(errc::kEngine, errorOf([&] { rows(plain_, "SELECT TOP 1 id FROM sales"); }).number());
}

// The mark is read when a handle opens; a handle back from the pool keeps the dialect.
TEST_F(JetDialectTest, APooledHandleKeepsItsDialect) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(std::vector<std::string>{"ab"}, rows(marked_, "SELECT 'a' & 'b'")) << round;
    EXPECT_EQ(std::vector<std::string>{"0"}, rows(plain_, "SELECT 'a' & 'b'")) << round;
  }
}

TEST(JetDateLiteral, ReadsIsoAndUsFormsWithTheirTimes) {
  struct {
    const char* content;
    const char* text;
  } cases[] = {
      {"2026-01-31", "2026-01-31"},
      {" 2026/1/5 13:05 ", "2026-01-05 13:05:00"},
      {"1/31/2026", "2026-01-31"},
      {"12/31/99", "1999-12-31"},
      {"1/2/29", "2029-01-02"},
      {"2/1/2026 1:05:09 PM", "2026-02-01 13:05:09"},
      {"0100-01-01", "0100-01-01"},
      {"2/30/2026", ""},
      {"13/1/2026", ""},
      {"1/2/026", ""},
      {"1-2/2026", ""},
      {"", ""},
      {"today", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, jetDateLiteralText(c.content)) << c.content;
}

// A Jet or ACE file where a SQLite file is expected, as a data source or as the chart store
// (whose connection string names the Jet provider), is refused with what to do.
TEST(JetFileMetAsSqlite, IsRefusedWithHowToConvertIt) {
  testing::TempDir dir;
  for (const char* engine : {"Standard Jet DB", "Standard ACE DB"}) {
    std::string header(2048, '\0');
    header[1] = 1;
    header.replace(4, 15, engine);
    const std::string path = dir.write("orvo.mdb", header);
    for (const std::string provider : {"provider=sqlite", "provider=microsoft.jet.oledb.4.0"}) {
      Connection connection;
      connection.setConnectionString(provider + "; data source=" + path);
      ScriptError e = errorOf([&] { connection.open(); });
      EXPECT_EQ(errc::kEngine, e.number());
      for (const std::string& part :
           {path, std::string("orvo-graph import"), std::string("orvo-graph convert-mdb")}) {
        EXPECT_NE(std::string::npos, e.description().find(part)) << engine << ": " << part;
      }
      EXPECT_FALSE(connection.isOpen());
    }
  }
  // Another file that is not a database keeps SQLite's own message.
  const std::string text = dir.write("notes.db", std::string(4096, 'x'));
  EXPECT_EQ("file is not a database", errorOf([&] { openSqliteSession(text); }).description());
}

}  // namespace
}  // namespace orvo
