// Graph::copyright writes the vendor credit link and the version line of the console's
// toolbar; Graph::copyright_tishi writes the notice loader script, which defines the script
// namespace MiniSite and fills the toolbar's notice area from the notice script. Both only
// write into the page.
#include <array>
#include <string>
#include <string_view>

#include "component/graph.h"
#include "console/installation_settings.h"
#include "platform/convert.h"

namespace orvo {

namespace {

// The loader script, line by line, with its indentation as it stands. Line 45 (index 44)
// carries the notice script's address between its two pieces.
constexpr std::array<std::string_view, 61> kLoaderLines = {
    "<script language=javascript>",
    "var MiniSite = new Object();",
    "MiniSite.Browser = {",
    "    ie: /msie/.test(window.navigator.userAgent.toLowerCase()),",
    "    moz: /gecko/.test(window.navigator.userAgent.toLowerCase()),",
    "    opera: /opera/.test(window.navigator.userAgent.toLowerCase())",
    "};",
    "MiniSite.$ = function(s)",
    "{",
    "    return (typeof s == 'object') ? s: document.getElementById(s);",
    "};",
    "MiniSite.JsLoader = {",
    "    load: function(sUrl, fCallback)",
    "    {",
    "        var _script = document.createElement('script');",
    "        _script.setAttribute('type', 'text/javascript');",
    "        _script.setAttribute('src', sUrl);",
    "        document.getElementsByTagName('head')[0].appendChild(_script);",
    "        if (MiniSite.Browser.ie)",
    "        {",
    "            _script.onreadystatechange = function()",
    "            {",
    "                if (this.readyState=='loaded' || this.readyState=='complete')",
    "                {",
    "                    fCallback();",
    "                }",
    "            };",
    "        }",
    "        else if (MiniSite.Browser.moz)",
    "        {",
    "            _script.onload = function()",
    "            {",
    "                fCallback();",
    "            };",
    "       }",
    "        else",
    "        {",
    "           fCallback();",
    "        }",
    "    }",
    "};",
    "MiniSite.zorka = {",
    "    _print: function(conainter)",
    "    {",
    "",  // the address line, written with the notice address by copyright_tishi
    "        {",
    "            try",
    "           {",
    "               MiniSite.$(conainter).innerHTML =  __minisite__zorka__ ;",
    "           }",
    "           catch (e)",
    "           {",
    "           }",
    "        });",
    "    },",
    "    print: function(conainter)",
    "    {",
    "   MiniSite.zorka._print(conainter);",
    "    }",
    "};",
    "</script>",
};
constexpr size_t kAddressLine = 44;
constexpr size_t kEmptyWriteAfter = 54;  // one write of empty text follows this line

// True when `i` compares equal to the number 1. A value that cannot be compared with a
// number (Null, a text that is not a number) is not 1.
bool isOne(const Variant& i) {
  if (i.isNull() || (i.isString() && !parseNumber(i.str()))) return false;
  return equals(i, Variant(1));
}

}  // namespace

void Graph::copyright(Variant& i) {
  if (!isOne(i)) return;
  response().write("&nbsp;<a href=" + std::string(VendorSiteUrl) +
                   " target=_blank ><font color=009900>" + std::string(VersionCreditText) +
                   "</font></a>&nbsp;");
  response().write("版本号" + versionText + "&nbsp;&nbsp;");
}

void Graph::copyright_tishi() {
  for (size_t n = 0; n < kLoaderLines.size(); ++n) {
    if (n == kAddressLine) {
      response().write("       MiniSite.JsLoader.load('" + std::string(NoticeScriptUrl) +
                       "', function()");
    } else {
      response().write(kLoaderLines[n]);
    }
    response().write("\r\n");
    if (n == kEmptyWriteAfter) response().write("");
  }
}

}  // namespace orvo
