// Text on the chart pages of a real installation: the values of a statement's rows and the
// descriptions of errors are written as text, in VML and in SVG, each escaped exactly once;
// the chart's title and its field names (a line series' caption) stay the author's markup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "component/settings_file.h"
#include "platform/text.h"
#include "tests/render/chart_shapes.h"
#include "tests/render/vml_markup.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::GraphPage;
using ::testing::HasSubstr;
using testing::Installation;
using ::testing::Not;
using testing::visitorSession;
using testing::markup::leaderBody;
using testing::markup::textBody;
using S = std::string;

const S kTitle = "<br>份额";
const S kErrorHead = "<br>(Zorka)发生错误,错误描述:<br>";
// The SVG page of a chart titled kTitle, up to its body's content.
const S kSvgPrologue =
    "<!DOCTYPE html><html><head><meta charset=gb2312><title>&lt;br&gt;份额</title>"
    "<style>TD { FONT-SIZE: 9pt}</style></head><body>";
// The title's cell in the VML title box, as the author wrote it.
const S kVmlTitleCell = "cellspacing='2' width='100%' height='100%'><tr><td align='center'>" +
                        kTitle + "</td></tr></table></v:textbox></v:shape>";

// A row label from a careless data source and how each markup writes it.
struct HostileLabel {
  const char* name;
  S value;
  S html;  // a VML page's text
  S xml;   // an SVG page's text
};

const HostileLabel kLabels[] = {
    {"script", "<script>alert(11)</script>", "&lt;script&gt;alert(11)&lt;/script&gt;",
     "&lt;script&gt;alert(11)&lt;/script&gt;"},
    {"image with a handler", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;",
     "&lt;img src=x onerror=alert(1)&gt;"},
    {"ampersand", "R&D", "R&amp;D", "R&amp;D"},
    {"a reference", "&lt;b&gt;", "&amp;lt;b&amp;gt;", "&amp;lt;b&amp;gt;"},
    {"quotes", "\"q\" 'q'", "\"q\" 'q'", "&quot;q&quot; &#39;q&#39;"},
};

// The charts, one of each way a row label is drawn, all titled kTitle. The line chart's
// series field is named with markup: its caption is the author's.
enum ChartId : int16_t { kBars = 1, kPieLegend = 3, kPieLeaders = 4, kLines = 5, kNoTable = 9 };

class PageTextTest : public ::testing::Test {
 protected:
  PageTextTest() {
    inst.exec("CREATE TABLE t (label TEXT, amount NUMERIC);", "data.db");
    addChart(kBars, "select label, amount from t", 1);
    addChart(kPieLegend, "select label, amount from t", 3);
    addChart(kPieLeaders, "select label, amount from t", 4);
    addChart(kLines, "select label, amount as [<b>量</b>] from t", 5);
    addChart(kNoTable, "select label, amount from [$str_ky1$]", 1);
  }

  void addChart(int16_t id, const S& sql, int kind) {
    inst.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (" +
              std::to_string(id) + ", " + literal(kTitle) +
              ", 'provider=sqlite; data source=$path_ky$data.db', " + literal(sql) +
              ", 10, 20, 300, 200, " + std::to_string(kind) + ")");
  }

  // The rows of every chart: `label` of 5, then "plain" of 3.
  void setRows(const S& label) {
    inst.exec("DELETE FROM t; INSERT INTO t VALUES (" + literal(label) + ", 5), ('plain', 3);",
              "data.db");
  }

  // system.ini as init writes it, with markup=`markup` (vml or svg).
  void setMarkup(const S& markup) {
    std::ofstream ini(inst.folder() + "/system.ini", std::ios::trunc);
    ini << utf8ToGbk(
        "[配置信息]\nSystem_pass=" + inst.password() +
        "\nforbid=delete,drop,update,insert,alter,create,exec,truncate\nmarkup=" + markup + "\n");
    forgetSettingsLook(inst.folder() + "/system.ini");  // rewritten by this process
  }

  S render(int16_t id, S str1 = {}) {
    GraphPage page(inst, visitorSession());
    S time1 = "2026-01-01", time2 = "2026-12-31", str2;
    int32_t zero = 0;
    page.graph().tu(id, time1, time2, str1, str2, zero, zero);
    return page.finish();
  }

  static S literal(const S& text) { return "'" + replaceAll(text, "'", "''") + "'"; }

  Installation inst;
};

TEST_F(PageTextTest, VmlPagesWriteRowLabelsAsTextAndTheTitleAndSeriesCaptionAsMarkup) {
  setMarkup("vml");
  for (const HostileLabel& c : kLabels) {
    SCOPED_TRACE(c.name);
    setRows(c.value);
    struct Page {
      ChartId id;
      S label;  // the label's body as the page must hold it
    } pages[] = {
        {kBars, textBody("center", c.html)},
        {kPieLegend, textBody("left", c.html)},
        {kPieLeaders, leaderBody(c.html + " (5) 62.50%")},
        {kLines, textBody("left", c.html)},
    };
    for (const Page& p : pages) {
      const S page = render(p.id);
      EXPECT_THAT(page, HasSubstr(p.label)) << p.id;
      EXPECT_THAT(page, HasSubstr(kVmlTitleCell)) << p.id;
      if (c.html != c.value) {
        EXPECT_THAT(page, Not(HasSubstr(c.value))) << p.id;
      }
    }
    EXPECT_THAT(render(kLines), HasSubstr(textBody("left", "<b>量</b>")));
  }
}

TEST_F(PageTextTest, SvgPagesEscapeEveryTextOnce) {
  setMarkup("svg");
  for (const HostileLabel& c : kLabels) {
    SCOPED_TRACE(c.name);
    setRows(c.value);
    struct Page {
      ChartId id;
      S label;    // the label's text element's end
      S tooltip;  // the title of the label's data shape
    } pages[] = {
        {kBars, ">" + c.xml + "</text></svg>", "<title>" + c.xml + ": 5</title>"},
        {kPieLegend, ">" + c.xml + "</text></svg>", "<title>" + c.xml + ": 5 (62.50%)</title>"},
        {kPieLeaders, ">" + c.xml + " (5) 62.50%</text></svg>",
         "<title>" + c.xml + ": 5 (62.50%)</title>"},
        {kLines, ">" + c.xml + "</text></svg>",
         "<title>&lt;b&gt;量&lt;/b&gt; " + c.xml + ": 5</title>"},
    };
    for (const Page& p : pages) {
      const S page = render(p.id);
      ASSERT_TRUE(page.starts_with(kSvgPrologue)) << page.substr(0, 200);
      EXPECT_THAT(page, HasSubstr(p.label)) << p.id;
      EXPECT_THAT(page, HasSubstr(p.tooltip)) << p.id;
      // Read back as XML, the texts are the row's value itself: escaped once, not twice.
      const std::vector<S> svgs = testing::shapes::svgsOf(page);
      ASSERT_EQ(svgs.size(), 1u) << p.id;
      const testing::shapes::Document doc = testing::shapes::parseXml(svgs[0]);
      ASSERT_EQ(doc.error, "") << p.id;
      int texts = 0;
      for (const testing::shapes::Element& e : doc.elements) {
        texts += e.text.starts_with(c.value) || e.text.ends_with(" " + c.value + ": 5");
      }
      EXPECT_GE(texts, 2) << p.id << ": the label and its shape's title";
    }
  }
}

TEST_F(PageTextTest, AnErrorsDescriptionIsWrittenAsTextInEitherMarkup) {
  // The engine's message quotes the table named by the tag value: "no such table: VALUE".
  struct Case {
    S str1;
    S description;  // as the page writes it
  } cases[] = {
      {"<script>alert(1)</script>", "no such table: &lt;script&gt;alert(1)&lt;/script&gt;"},
      {"<img src=x onerror=alert(1)>", "no such table: &lt;img src=x onerror=alert(1)&gt;"},
      {"R&D", "no such table: R&amp;D"},
      // The tag's quotes are doubled, and the filter drops double quotes from the statement.
      {"\"q\" 'q'", "no such table: q ''q''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.str1);
    setMarkup("vml");
    EXPECT_EQ(render(kNoTable, c.str1), kErrorHead + c.description);
    setMarkup("svg");
    EXPECT_EQ(render(kNoTable, c.str1), kSvgPrologue + kErrorHead + c.description);
  }
}

}  // namespace
}  // namespace orvo
