// The chart request driver on a real installation with a SQLite data source next to the
// component: what the page gets on every failure, the filled statement that actually runs,
// the renderer call of each kind and the usage caption.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/convert.h"
#include "platform/error.h"
#include "platform/text.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// Expected opening of a chart page, compared byte for byte; a doubled backslash here is a single
// one on the page. A failure met before the renderer is chosen leaves it out, a failure in or
// after that choice follows it.
const std::string kPrologue =
    "<html xmlns:v=urn:schemas-microsoft-com:vml "
    "xmlns:o=urn:schemas-microsoft-com:office:office>"
    "<!--[if !mso]>"
    "<style>"
    "v\\:*         { behavior: url(#default#VML) }"
    "o\\:*         { behavior: url(#default#VML) }"
    ".shape       { behavior: url(#default#VML) }"
    "</style>"
    "<![endif]-->"
    "<meta http-equiv=Content-Type content=text/html; charset=gb2312>"
    "<style>TD { FONT-SIZE: 9pt}</style>";
const std::string kEpilogue = "</html>";
const std::string kErrorHead = "<br>(Zorka)发生错误,错误描述:<br>";
// The $path_ky$ tag in a data source becomes the installation's folder, as the missing.db case
// shows by the path in its message. data.db is the file the fixture fills.
const std::string kDataSource = "provider=microsoft.jet.oledb.4.0; data source=$path_ky$data.db";
// Yields three rows of a label and two numbers. The table sizes and cell values expected in the
// renderer calls follow from these rows, so a change here changes them too.
const std::string kSalesSql = "select month, amount, cost from sales";

// The caption an administrator gets ahead of the chart. Markup characters of the sample code are
// entities, so that the browser shows them as text; the id is the one part that varies.
std::string caption(int id) {
  return "<font color=red size=2 >预览,引用方法<br>&lt;%<br>Set GraphObj = "
         "Server.CreateObject(&quot;Orvo_Graph.Graph&quot;)<br>"
         "GraphObj.tu " +
         std::to_string(id) +
         ",时间参数1,时间参数2,字符参数1,字符参数2,数字参数1,数字参数2<br>%&gt;</font>";
}

std::string errorMessage(const std::string& description) { return kErrorHead + description; }

// Doubles single quotes so that a stored statement stays one SQL literal: month='Feb' goes in as
// 'month=''Feb'''.
std::string sqlText(const std::string& s) { return "'" + replaceAll(s, "'", "''") + "'"; }

struct TuArgs {
  // Both dates must be valid for tu to get as far as the chart, so the defaults are; a case then
  // names just the argument it is about.
  std::string time1 = "2008-1-5", time2 = "2008-1-5", str1 = {}, str2 = {};
  int32_t int1 = 0, int2 = 0;
};

// A stored chart; kind and width are SQL literals so that tests can store odd values.
struct ChartRow {
  // render() and most other callers ask for chart 1, so a different id here stands for a chart
  // that is not stored.
  int id = 1;
  std::string sql = kSalesSql;
  // No renderer belongs to 6. A default chart therefore goes through the data and writes the
  // prologue and the epilogue with nothing between them.
  std::string kind = "6";
  std::string dataSource = kDataSource;
  std::string width = "300";
};

class TuTest : public ::testing::Test {
 protected:
  TuTest() {
    // The second argument sends the statements to data.db; without it exec works on the database
    // that holds the 图表 table.
    inst.exec(
        "CREATE TABLE sales (month TEXT, amount NUMERIC, cost NUMERIC);"
        "INSERT INTO sales VALUES ('Jan', 10, 4), ('Feb', 20, 5), ('Mar', 30, 6);",
        "data.db");
  }

  // Kind and width are pasted into the statement as they are, so a text must bring its own quotes.
  // Title, left, top and height are fixed and reappear in the renderer arguments as Sales, 10, 20
  // and 200.
  void addChart(const ChartRow& c) {
    inst.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (" +
              std::to_string(c.id) + ", 'Sales', " + sqlText(c.dataSource) + ", " + sqlText(c.sql) +
              ", 10, 20, " + c.width + ", 200, " + c.kind + ")");
  }

  // Runs tu for chart `id` on a fresh page and returns what the page got; a write after the
  // call shows whether the response was ended.
  std::string render(int16_t id, bool admin, TuArgs a = {}) {
    // The installation's password in the session is what makes the caller an administrator; an
    // empty one gives an ordinary visitor.
    GraphPage page(inst, visitorSession(admin ? inst.password() : ""));
    page.graph().tu(id, a.time1, a.time2, a.str1, a.str2, a.int1, a.int2);
    page.graph().response().write("|after");
    return page.finish();
  }

  Installation inst;
};

// No expected text here holds the prologue. Rows are thus read and converted before it is written,
// even for kind 6, which draws nothing, and a bad value in the second or third row still leaves no
// half-drawn page.
TEST_F(TuTest, FailuresEndInOneMessageAfterWhatWasWritten) {
  // The filter's refusal comes without the usual error head, and it ends the response: the later
  // "|after" is missing from the page.
  const std::string refusal =
      " SQL语句权限错误,不允许执行如下语句 ! ( "
      "delete,drop,update,insert,alter,create,exec,truncate ) ";
  struct Case {
    const char* name;
    ChartRow chart;
    TuArgs args;
    // False for the failures that stop tu before the caption: no definition, a bad date, a refused
    // statement. From the opening of the data source on, the caption is already on the page.
    bool captionFirst;  // the caption comes first when the administrator calls
    // An empty result is no error and adds nothing of its own. In the overflow case the first row
    // already fails: 10 * 1000000000 is above 2147483647, the largest 32-bit value.
    std::string rest;   // what follows the caption, "|after" included
  } cases[] = {
      {"no definition", {.id = 2}, {}, false, "|after"},  // chart 1 is asked for
      {"empty time1", {}, {.time1 = ""}, false, errorMessage("类型不匹配") + "|after"},
      {"time2 not a date", {}, {.time2 = "soon"}, false, errorMessage("类型不匹配") + "|after"},
      {"refused by the filter", {.sql = "delete from sales where 1=1"}, {}, false, refusal},
      {"unknown provider",
       {.dataSource = "provider=nothing; data source=x"},
       {},
       true,
       errorMessage(platformDescription(errc::kProviderNotFound)) + "|after"},
      {"missing data file",
       {.dataSource = "provider=microsoft.jet.oledb.4.0; data source=$path_ky$missing.db"},
       {},
       true,
       errorMessage("Could not find file '" + inst.folder() + "/missing.db'.") + "|after"},
      {"statement fails",
       {.sql = "select a, b from nosuch"},
       {},
       true,
       errorMessage("no such table: nosuch") + "|after"},
      {"no rows", {.sql = kSalesSql + " where 1=0"}, {}, true, "|after"},
      {"one field",
       {.sql = "select month from sales"},
       {},
       true,
       errorMessage(platformDescription(errc::kItemNotFound)) + "|after"},
      {"null value",
       {.sql = "select month, case when month='Feb' then null else amount end from sales"},
       {},
       true,
       errorMessage("无效使用 Null") + "|after"},
      {"text value",
       {.sql = "select month, case when month='Mar' then 'many' else amount end from sales"},
       {},
       true,
       errorMessage("类型不匹配") + "|after"},
      {"value beyond 32 bits",
       {.sql = "select month, amount * 1000000000 from sales"},
       {},
       true,
       errorMessage("溢出") + "|after"},
  };
  for (const Case& c : cases) {
    // Most cases store their chart under id 1, so the row of the case before must go first.
    inst.exec("DELETE FROM 图表");
    addChart(c.chart);
    // Running both callers also proves that an administrator gets no caption where captionFirst is
    // false.
    for (bool admin : {false, true}) {
      std::string expected = (c.captionFirst && admin ? caption(1) : "") + c.rest;
      EXPECT_EQ(render(1, admin, c.args), expected) << c.name << (admin ? " (admin)" : "");
    }
  }
}

// A kind that equals no renderer's number draws an empty chart without an error, NULL and the
// empty text included. 1.5 is not rounded to 1 or 2.
TEST_F(TuTest, KindsAreComparedAsNumbers) {
  for (const char* kind : {"6", "0", "-1", "1.5", "NULL", "''"}) {
    inst.exec("DELETE FROM 图表");
    addChart({.id = 30, .kind = kind});
    EXPECT_EQ(render(30, false), kPrologue + kEpilogue + "|after") << kind;
  }
  // The chart stored last by the loop is still there. The caption is spelled out in full, so that
  // caption() is itself held against a literal.
  EXPECT_EQ(render(30, true),
            "<font color=red size=2 >预览,引用方法<br>&lt;%<br>Set GraphObj = "
            "Server.CreateObject(&quot;Orvo_Graph.Graph&quot;)<br>"
            "GraphObj.tu 30,时间参数1,时间参数2,字符参数1,字符参数2,数字参数1,数字参数2<br>"
            "%&gt;</font>" +
                kPrologue + kEpilogue + "|after");
  // A kind is compared as a number: a text that does not read as one is a type mismatch
  // when the renderer is chosen, after the prologue.
  inst.exec("DELETE FROM 图表");
  addChart({.id = 30, .kind = "'x'"});
  // The epilogue is missing: after an error tu writes the message and nothing more.
  EXPECT_EQ(render(30, false), kPrologue + errorMessage("类型不匹配") + "|after");
  inst.exec("DELETE FROM 图表");
  addChart({.id = 30, .kind = "'5'"});
  // The text '5' reads as the number 5 and reaches a real renderer. A closing line tag is enough
  // to tell its drawing from the empty chart.
  EXPECT_NE(render(30, false).find("</v:line>"), std::string::npos);
}

TEST_F(TuTest, EachCallWritesItsOwnChartAndLeavesItsConnectionsOpen) {
  addChart({});
  GraphPage page(inst, visitorSession());
  TuArgs a;
  int16_t id = 1;
  page.graph().tu(id, a.time1, a.time2, a.str1, a.str2, a.int1, a.int2);
  // Taken before the second call, because that call puts a new connection into the same member.
  auto firstData = page.graph().dataConn;
  page.graph().tu(id, a.time1, a.time2, a.str1, a.str2, a.int1, a.int2);
  Graph& g = page.graph();
  EXPECT_NE(g.dataConn, firstData) << "a new call opens new connections";
  EXPECT_TRUE(g.chartConn->isOpen());
  EXPECT_TRUE(g.dataConn->isOpen());
  EXPECT_TRUE(g.chartRs->isOpen());
  // finish() must come after the isOpen checks, since it releases the connections and the
  // recordset they look at.
  EXPECT_EQ(page.finish(), kPrologue + kEpilogue + kPrologue + kEpilogue);
  EXPECT_EQ(g.chartRs, nullptr) << "the page end releases them";
}

// Once the store has not changed for two seconds, its definition rows are kept: the page
// reads the store no more (its connection stays closed) and writes the same; an edit or a
// deletion by another hand is seen by the very next page.
TEST_F(TuTest, ADefinitionKeptFromASettledStoreGivesWayToTheNextChange) {
  addChart({});
  // Every draw makes a page of its own, so a definition can't be carried over by the component
  // object. storeRead reports whether the store's connection was opened; a null connection counts
  // as not read.
  auto draw = [&](bool& storeRead) {
    GraphPage page(inst, visitorSession());
    TuArgs a;
    int16_t id = 1;
    page.graph().tu(id, a.time1, a.time2, a.str1, a.str2, a.int1, a.int2);
    storeRead = page.graph().chartConn && page.graph().chartConn->isOpen();
    page.graph().response().write("|after");
    return page.finish();
  };
  // Passes the two-second mark by 100 ms, counted from the insert above. Without the wait the
  // store would still count as changing and the second draw would read it again.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  bool storeRead = false;
  EXPECT_EQ(draw(storeRead), kPrologue + kEpilogue + "|after");
  // The store has settled by now, but nothing is kept yet: this first draw has to read it, and the
  // next one profits.
  EXPECT_TRUE(storeRead);
  EXPECT_EQ(draw(storeRead), kPrologue + kEpilogue + "|after");
  EXPECT_FALSE(storeRead) << "kept";

  // There is no wait after the update. The provider error proves that the new data source was used
  // and not the kept one.
  inst.exec("UPDATE 图表 SET 数据库='provider=none'");
  EXPECT_EQ(draw(storeRead), errorMessage("未找到提供程序。该程序可能未正确安装。") + "|after");
  EXPECT_TRUE(storeRead);
  inst.exec("DELETE FROM 图表");
  EXPECT_EQ(draw(storeRead), "|after");
}

// Reads column v of the first row the chart's statement returned (tu leaves it open).
class TagTest : public TuTest {
 protected:
  std::string valueAfter(const std::string& sql, TuArgs a) {
    inst.exec("DELETE FROM 图表");
    addChart({.sql = sql});
    GraphPage page(inst, visitorSession());
    int16_t id = 1;
    page.graph().tu(id, a.time1, a.time2, a.str1, a.str2, a.int1, a.int2);
    // Fetched while the page is still open, because finishing the page releases the recordset.
    Recordset* rs = page.graph().chartRs.get();
    // When tu failed, its message goes into the returned text and so into the test's output.
    if (!rs || !rs->isOpen()) return "no result: " + page.finish();
    // tu may have moved through the rows already, so the cursor is put back on the first.
    rs->moveFirst();
    return CStr(rs->field("v").value());
  }
};

// The values show the filling rules. A date without a time gives 2008-01-05, one with a time gets
// seconds. Quotes in a string argument stay data. A $str_ky2$ brought in by the first string is
// still filled by the second. Tags are case-sensitive, and $path_ky$ is left alone in a statement.
TEST_F(TagTest, FilledStatementIsTheOneThatRuns) {
  struct Case {
    // The constant 1 is there because tu needs a second, numeric field; with v alone it would stop
    // with an item-not-found error.
    std::string sql;
    TuArgs args;
    std::string v;
  } cases[] = {
      {"select '$time_ky1$' as v, 1", {.time1 = "2008-1-5"}, "2008-01-05"},
      {"select '$time_ky2$' as v, 1", {.time2 = " 2008/1/5 13:05 "}, "2008-01-05 13:05:00"},
      {"select '$str_ky1$' as v, 1", {.str1 = "O'Neil"}, "O'Neil"},
      {"select '$str_ky1$' as v, 1", {.str1 = "x' as v, 1 --"}, "x' as v, 1 --"},
      {"select '$str_ky1$-$str_ky2$' as v, 1", {.str1 = "$str_ky2$", .str2 = "x'y"}, "x'y-x'y"},
      {"select $int_ky1$ as v, 1", {.int1 = -7}, "-7"},
      {"select $int_ky2$ + $int_ky1$ as v, 1", {.int1 = 1, .int2 = 2147483646}, "2147483647"},
      {"select '$STR_KY1$ $path_ky$' as v, 1", {.str1 = "x"}, "$STR_KY1$ $path_ky$"},
      {"select 'a\"b' as v, 1", {}, "ab"},  // the filter's rewrite is what runs
  };
  for (const Case& c : cases) EXPECT_EQ(valueAfter(c.sql, c.args), c.v) << c.sql;
}

// The renderer of each kind, called on a page of its own with the arguments the chart page
// gives it for the sales rows, against what tu writes between its prologue and epilogue.
class RendererCallTest : public TuTest {
 protected:
  // The tables of the sales rows, built here as the chart page hands them over.
  struct SalesTables {
    Variant values, labels, series;
  };
  using Draw = std::function<void(Graph&, SalesTables&)>;

  static SalesTables salesTables() {
    const char* months[] = {"Jan", "Feb", "Mar"};
    const int amounts[] = {10, 20, 30}, costs[] = {4, 5, 6};
    auto values = std::make_shared<VariantArray>(4, 3);
    auto labels = std::make_shared<VariantArray>(4, 2);
    auto series = std::make_shared<VariantArray>(4, 3);
    for (int32_t i = 1; i <= 3; ++i) {
      values->at(i, 1) = amounts[i - 1];
      values->at(i, 2) = months[i - 1];
      labels->at(i, 0) = months[i - 1];
      labels->at(i, 1) = amounts[i - 1];
      series->at(i, 0) = months[i - 1];
      series->at(i, 1) = amounts[i - 1];
      series->at(i, 2) = costs[i - 1];
    }
    series->at(0, 1) = "#FF0000,1.5,1,2,amount";
    series->at(0, 2) = "#0000FF,1,2,3,cost";
    return {Variant(values), Variant(labels), Variant(series)};
  }

  // What `draw` writes on a fresh page; `failure`, when given, receives the description of
  // the error it ends with.
  std::string drawn(const Draw& draw, std::string* failure = nullptr) {
    GraphPage page(inst, visitorSession());
    SalesTables tables = salesTables();
    try {
      draw(page.graph(), tables);
    } catch (const ScriptError& e) {
      if (!failure) throw;
      *failure = e.description();
    }
    return page.finish();
  }
};

TEST_F(RendererCallTest, EachKindCallsItsRendererWithItsArguments) {
  // The arguments the chart page passes: RowCount, the tables, 左 10, 顶 20, 宽 300, 高 200,
  // 标题 "Sales", and the kind's style and bar width.
  auto bars = [](short width, const char* style) -> Draw {
    return [=](Graph& g, SalesTables& t) {
      Variant rows(3), x(10), y(20), thickness(short{20}), barWidth(width), w(300), h(200);
      Variant type(style), title("Sales");
      g.table1(rows, t.values, x, y, thickness, barWidth, w, h, type, title);
    };
  };
  auto pie = [](const char* style) -> Draw {
    return [=](Graph& g, SalesTables& t) {
      Variant rows(3), x(10), y(20), w(300), h(200), type(style), title("Sales");
      g.table3(rows, t.labels, t.values, x, y, w, h, type, title);
    };
  };
  const Draw lines = [](Graph& g, SalesTables& t) {
    Variant x(10), y(20), w(300), h(200), seriesCount(2), title("Sales");
    g.table2(t.series, x, y, w, h, seriesCount, title);
  };
  struct Case {
    const char* kind;
    Draw draw;
  } cases[] = {
      {"1", bars(30, "A")}, {"2", bars(20, "B")}, {"3", pie("A")},
      {"'4'", pie("B")},    {"5.0", lines},
  };
  std::set<std::string> charts;
  for (const Case& c : cases) {
    inst.exec("DELETE FROM 图表");
    addChart({.kind = c.kind});
    const std::string chart = drawn(c.draw);
    charts.insert(chart);
    EXPECT_EQ(render(1, false), kPrologue + chart + kEpilogue + "|after") << c.kind;
  }
  // Five different drawings: each comparison above tells the kinds apart.
  EXPECT_EQ(charts.size(), std::size(cases));
}

TEST_F(RendererCallTest, RendererErrorFollowsWhatTheRendererWrote) {
  // A series named by a style text of two parts: the line chart draws its background and axes,
  // then fails on the style.
  addChart({.sql = "select month, amount as [#00FF00,3], cost from sales", .kind = "5"});
  std::string failure;
  const std::string written = drawn(
      [](Graph& g, SalesTables& t) {
        t.series.array()->at(0, 1) = "#00FF00,3";
        Variant x(10), y(20), w(300), h(200), seriesCount(2), title("Sales");
        g.table2(t.series, x, y, w, h, seriesCount, title);
      },
      &failure);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(failure, "下标越界");
  EXPECT_EQ(render(1, false), kPrologue + written + errorMessage(failure) + "|after");
}

TEST_F(TuTest, BarChartWithANonNumericWidthEndsInTheErrorMessage) {
  addChart({.kind = "1", .width = "'wide'"});
  std::string page = render(1, false);
  // Fatal on purpose: the search below starts behind the prologue and means nothing if the page
  // lacks it.
  ASSERT_EQ(page.substr(0, kPrologue.size()), kPrologue);
  EXPECT_NE(page.find(kErrorHead, kPrologue.size()), std::string::npos) << page;
  EXPECT_EQ(page.find(kEpilogue), std::string::npos) << page;
  // Markup between the prologue and the message is left open, since the renderer may have written
  // some before it met the width.
  EXPECT_TRUE(page.ends_with(errorMessage("类型不匹配") + "|after")) << page;
}

}  // namespace
}  // namespace orvo
