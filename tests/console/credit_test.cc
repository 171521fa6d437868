// The credit line and the notice loader script of the console's toolbar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/installation_settings.h"
#include "platform/convert.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// The argument is compared as a number, not by type: the text " 1 " and the double 1.0 both count
// as 1. Empty, null and non-numeric values write nothing and raise no error.
TEST(Credit, OneWritesTheCreditLinkAndTheVersionLine) {
  Installation inst;
  const std::string expected =
      "&nbsp;<a href=" + std::string(VendorSiteUrl) + " target=_blank ><font color=009900>" +
      std::string(VersionCreditText) + "</font></a>&nbsp;" + "版本号1.0&nbsp;&nbsp;";
  struct Case {
    Variant i;
    bool writes;
  } cases[] = {
      {Variant(short{1}), true}, {Variant("1"), true},    {Variant(1.0), true},
      {Variant(" 1 "), true},    {Variant(0), false},     {Variant(), false},
      {Variant(""), false},      {Variant("abc"), false}, {Variant::null(), false},
      {Variant(2), false},
  };
  for (auto& c : cases) {
    GraphPage page(inst, visitorSession());
    page.graph().copyright(c.i);
    // Null is replaced by a readable text before the conversion, so the label of a failing case
    // never depends on converting Null.
    EXPECT_EQ(page.finish(), c.writes ? expected : "")
        << CStr(c.i.isNull() ? Variant("Null") : c.i);
  }
}

// The script is compared byte for byte, so uneven indents such as 7, 11 and 3 and the spelling
// "conainter" belong to the expected output. Aligning or correcting them here alone breaks the
// match.
TEST(Credit, TheLoaderScriptIsWrittenLineByLineWithCrLf) {
  // Each line: its leading blanks and its text.
  const std::vector<std::pair<int, std::string>> lines = {
      {0, "<script language=javascript>"},
      {0, "var MiniSite = new Object();"},
      {0, "MiniSite.Browser = {"},
      {4, "ie: /msie/.test(window.navigator.userAgent.toLowerCase()),"},
      {4, "moz: /gecko/.test(window.navigator.userAgent.toLowerCase()),"},
      {4, "opera: /opera/.test(window.navigator.userAgent.toLowerCase())"},
      {0, "};"},
      {0, "MiniSite.$ = function(s)"},
      {0, "{"},
      {4, "return (typeof s == 'object') ? s: document.getElementById(s);"},
      {0, "};"},
      {0, "MiniSite.JsLoader = {"},
      {4, "load: function(sUrl, fCallback)"},
      {4, "{"},
      {8, "var _script = document.createElement('script');"},
      {8, "_script.setAttribute('type', 'text/javascript');"},
      {8, "_script.setAttribute('src', sUrl);"},
      {8, "document.getElementsByTagName('head')[0].appendChild(_script);"},
      {8, "if (MiniSite.Browser.ie)"},
      {8, "{"},
      {12, "_script.onreadystatechange = function()"},
      {12, "{"},
      {16, "if (this.readyState=='loaded' || this.readyState=='complete')"},
      {16, "{"},
      {20, "fCallback();"},
      {16, "}"},
      {12, "};"},
      {8, "}"},
      {8, "else if (MiniSite.Browser.moz)"},
      {8, "{"},
      {12, "_script.onload = function()"},
      {12, "{"},
      {16, "fCallback();"},
      {12, "};"},
      {7, "}"},
      {8, "else"},
      {8, "{"},
      {11, "fCallback();"},
      {8, "}"},
      {4, "}"},
      {0, "};"},
      {0, "MiniSite.zorka = {"},
      {4, "_print: function(conainter)"},
      {4, "{"},
      {7, "MiniSite.JsLoader.load('" + std::string(NoticeScriptUrl) + "', function()"},
      {8, "{"},
      {12, "try"},
      {11, "{"},
      {15, "MiniSite.$(conainter).innerHTML =  __minisite__zorka__ ;"},
      {11, "}"},
      {11, "catch (e)"},
      {11, "{"},
      {11, "}"},
      {8, "});"},
      {4, "},"},
      {4, "print: function(conainter)"},
      {4, "{"},
      {3, "MiniSite.zorka._print(conainter);"},
      {4, "}"},
      {0, "};"},
      {0, "</script>"},
  };
  // Checks the table itself before it is joined, so a line lost while editing shows up as a wrong
  // count and not as a long text difference.
  ASSERT_EQ(lines.size(), 61u);
  std::string expected;
  // Each entry becomes its blanks, its text and a CRLF, the last one included, so the output has
  // to end with a line break after the closing script tag.
  for (const auto& [blanks, text] : lines) expected += std::string(blanks, ' ') + text + "\r\n";

  Installation inst;
  GraphPage page(inst, visitorSession());
  page.graph().copyright_tishi();
  EXPECT_EQ(page.finish(), expected);
}

// Calls go through the name lookup, and the second name is spelled in mixed case to show that case
// does not matter there.
TEST(Credit, BothAreCallableByName) {
  Installation inst;
  GraphPage page(inst, visitorSession());
  callByName(page.graph(), "copyright", {Variant(short{1})});
  callByName(page.graph(), "Copyright_Tishi", {});
  std::string out = page.finish();
  // Both calls write to the same page, so one fragment of each output is enough here. The exact
  // texts are settled by the two tests above.
  EXPECT_NE(out.find("版本号1.0"), std::string::npos);
  EXPECT_NE(out.find("</script>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orvo
