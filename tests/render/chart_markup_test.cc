// The markup of a chart page on a real installation: the setting `markup` of system.ini with
// the visitor's User-Agent chooses VML or SVG on every page, and the SVG page is a whole
// HTML5 page around one <svg> with the texts of the VML page.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "component/settings.h"
#include "component/settings_file.h"
#include "platform/text.h"
#include "tests/render/chart_shapes.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::Installation;
using S = std::string;

// Renders chart pages through Graph::tu on an installation with one small chart and checks which
// markup comes back. A test writes system.ini with setMarkup and then calls render, which builds a
// new page and returns its body, so the setting has to be written before the page it should
// affect. A page's markup is recognised by its exact opening text, and the SVG frame is also cut
// away by its exact opening and closing. The last test calls the setting and browser functions
// directly and needs no installation.
const S kIe6 = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";
const S kIe9 = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)";
const S kIe10 = "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; Trident/6.0)";
const S kIe11 = "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";
const S kChromium =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/156.0.0.0 Safari/537.36";

const S kVmlPrologue = "<html xmlns:v=urn:schemas-microsoft-com:vml ";
// The chart's title is stored as "Sales & costs", so the &amp; here also checks that the title is
// escaped.
const S kSvgPrologue =
    "<!DOCTYPE html><html><head><meta charset=gb2312><title>Sales &amp; costs</title>"
    "<style>TD { FONT-SIZE: 9pt}</style></head><body>";
const S kSvgEpilogue = "</body></html>";
const S kCaptionHead = "<font color=red size=2 >预览,引用方法<br>";

class ChartMarkupTest : public ::testing::Test {
 protected:
  ChartMarkupTest() {
    inst.exec(
        "CREATE TABLE sales (month TEXT, amount NUMERIC);"
        "INSERT INTO sales VALUES ('Jan', 10), ('Feb', 20), ('Mar', 30);",
        "data.db");
    // This is the only chart row, with id 1, so any other id finds no chart.
    inst.exec(
        "INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (1, "
        "'Sales & costs', 'provider=sqlite; data source=$path_ky$data.db', "
        "'select month, amount from sales', 10, 20, 300, 200, 1)");
  }

  // system.ini as init writes it, with the line markup=`value` unless `value` is empty.
  void setMarkup(const S& value) {
    // Truncating drops the markup line of an earlier call, so one test can switch settings several
    // times.
    std::ofstream ini(inst.folder() + "/system.ini", std::ios::trunc);
    // The section name is not ASCII and is converted to GBK. The password is written back because
    // an admin render logs in with it.
    ini << utf8ToGbk("[配置信息]\nSystem_pass=" + inst.password() +
                     "\nforbid=delete,drop,update,insert,alter,create,exec,truncate\n");
    if (!value.empty()) ini << "markup=" << value << "\n";
    forgetSettingsLook(inst.folder() + "/system.ini");  // rewritten by this process
  }

  // A page of tu for chart `id` with `userAgent` ("" for none), in `session` when given.
  S render(const S& userAgent, bool admin = false, S time1 = "2026-01-01", int16_t id = 1,
           std::shared_ptr<PageSession> session = nullptr) {
    KeyValues variables;
    // An empty userAgent leaves the variable out altogether instead of sending it empty.
    if (!userAgent.empty()) variables.add("HTTP_USER_AGENT", userAgent);
    // `admin` only counts when no session is passed in; a given session is used as it is.
    if (!session) session = testing::visitorSession(admin ? inst.password() : "");
    Page page(inst.registry(), std::make_shared<PageRequest>(KeyValues{}, KeyValues{}, variables),
              session, std::make_shared<PageApplication>());
    auto graph = std::dynamic_pointer_cast<Graph>(page.createObject(kGraphProgId).object());
    S time2 = "2026-12-31", none;
    int32_t zero = 0;
    graph->tu(id, time1, time2, none, none, zero, zero);
    return page.finish().body;
  }

  Installation inst;
};

TEST_F(ChartMarkupTest, TheSettingAndTheUserAgentChooseTheMarkup) {
  // The rows pin the browser limit under auto (MSIE 9 gets VML, MSIE 10 gets SVG), that case is
  // ignored, and that a missing or unknown value gives VML even to Chromium.
  struct Case {
    const char* setting;  // "" for no key
    const S& userAgent;
    bool svg;
  } cases[] = {
      {"auto", kIe6, false},  {"auto", kIe9, false},     {"auto", kIe10, true},
      {"auto", kIe11, true},  {"auto", kChromium, true}, {"AUTO", kIe6, false},
      {"svg", kIe6, true},    {"Svg", kChromium, true},  {"vml", kChromium, false},
      {"", kChromium, false}, {"pdf", kChromium, false},
  };
  for (const Case& c : cases) {
    setMarkup(c.setting);
    S page = render(c.userAgent);
    EXPECT_EQ(page.starts_with(c.svg ? kSvgPrologue : kVmlPrologue), true)
        << c.setting << " / " << c.userAgent << ": " << page.substr(0, 80);
    // Looks for the drawing itself, since a right opening alone would not show which markup
    // follows it.
    EXPECT_EQ(page.find("<svg ") != S::npos, c.svg) << c.setting << " / " << c.userAgent;
  }
}

TEST_F(ChartMarkupTest, AMissingKeyKeepsTheVmlPageByteForByte) {
  setMarkup("vml");
  const S vml = render(kChromium);
  setMarkup("");
  const S missing = render(kChromium);
  // The colours of bars 1 to 7 are fixed, so two pages of three bars are equal.
  EXPECT_EQ(missing, vml);
  // Two equally wrong pages would still compare equal, so the ending and the absence of <svg are
  // checked separately.
  EXPECT_TRUE(missing.ends_with("</v:shape></html>"));
  EXPECT_EQ(missing.find("<svg"), S::npos);
}

TEST_F(ChartMarkupTest, TheSettingIsReadOnEveryPageNotKeptInTheSession) {
  // One session serves all three renders, so a choice remembered from the first would show up in
  // the second.
  auto visitor = testing::visitorSession();
  setMarkup("svg");
  EXPECT_TRUE(render(kIe6, false, "2026-01-01", 1, visitor).starts_with(kSvgPrologue));
  setMarkup("vml");
  EXPECT_TRUE(render(kIe6, false, "2026-01-01", 1, visitor).starts_with(kVmlPrologue));
  setMarkup("auto");
  EXPECT_TRUE(render(kChromium, false, "2026-01-01", 1, visitor).starts_with(kSvgPrologue));
}

TEST_F(ChartMarkupTest, TheSvgPageIsOneHtml5PageAroundOneSvg) {
  setMarkup("svg");
  const S page = render(kChromium);
  ASSERT_TRUE(page.starts_with(kSvgPrologue)) << page.substr(0, 200);
  ASSERT_TRUE(page.ends_with(kSvgEpilogue));
  // The two ASSERTs above guarantee that both frame texts are there, which keeps this length from
  // going wrong.
  const S chart =
      page.substr(kSvgPrologue.size(), page.size() - kSvgPrologue.size() - kSvgEpilogue.size());
  std::vector<S> svgs = testing::shapes::svgsOf(chart);
  ASSERT_EQ(svgs.size(), 1u);
  // Equality with the whole remainder means that nothing stands before or after the <svg> in the
  // body.
  EXPECT_EQ(svgs[0], chart);
  EXPECT_EQ(testing::shapes::parseXml(chart).error, "");
}

TEST_F(ChartMarkupTest, CaptionAndErrorMessageAreTheVmlTextsInsideTheSvgPage) {
  setMarkup("vml");
  const S vmlAdmin = render(kChromium, true);
  // For an admin the caption comes before the VML prologue, so everything up to the prologue is
  // the caption.
  const S caption = vmlAdmin.substr(0, vmlAdmin.find(kVmlPrologue));
  ASSERT_TRUE(caption.starts_with(kCaptionHead));
  setMarkup("svg");
  // In the SVG page the same caption moves inside the body, directly before the drawing.
  EXPECT_TRUE(render(kChromium, true).starts_with(kSvgPrologue + caption + "<svg "));

  const S error = "<br>(Zorka)发生错误,错误描述:<br>类型不匹配";
  // The comparison is exact: the message follows the opened body and no closing tags come after
  // it.
  EXPECT_EQ(render(kChromium, false, "not a date"), kSvgPrologue + error);
  setMarkup("vml");
  // In VML the message is the whole page, without even the prologue.
  EXPECT_EQ(render(kChromium, false, "not a date"), error);
  // No chart of that id: nothing at all, in either markup.
  setMarkup("svg");
  EXPECT_EQ(render(kChromium, false, "2026-01-01", 9), "");
}

TEST(MarkupSetting, ValuesAndBrowsers) {
  EXPECT_EQ(markupSettingOf("svg"), MarkupSetting::kSvg);
  EXPECT_EQ(markupSettingOf("Auto"), MarkupSetting::kAuto);
  EXPECT_EQ(markupSettingOf("vml"), MarkupSetting::kVml);
  EXPECT_EQ(markupSettingOf(""), MarkupSetting::kVml);
  EXPECT_EQ(markupSettingOf("html"), MarkupSetting::kVml);
  EXPECT_TRUE(isVmlBrowser("Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)"));
  EXPECT_TRUE(isVmlBrowser("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)"));
  EXPECT_FALSE(isVmlBrowser(kIe10));
  // IE 11 sends no MSIE token, only Trident and rv.
  EXPECT_FALSE(isVmlBrowser(kIe11));
  EXPECT_FALSE(isVmlBrowser(""));
  // MSIE without a version number after it does not count as a VML browser.
  EXPECT_FALSE(isVmlBrowser("MSIE x"));
  // No browser to ask: auto is SVG.
  EXPECT_EQ(chooseMarkup(MarkupSetting::kAuto, ""), Markup::kSvg);
}

}  // namespace
}  // namespace orvo
