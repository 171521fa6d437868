// The console's chart list: the list query into the work recordset, the current page, the
// table of the page's rows with their preview, edit and delete links, the total and the
// page links. A title is written with its "<" and ">" as character references, its "&" as
// stored: the editor keeps a shown "<%" as "&lt;%", which the list must show as "<%" again.
// The other listed values are written as stored; the values in the preview link are
// percent-encoded.
#include "console/chart_list.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/chart_kinds.h"
#include "console/console_text.h"
#include "platform/convert.h"
#include "platform/data.h"
#include "platform/text.h"

namespace orvo {

namespace {

constexpr std::string_view kListQuery = "Select * From 图表 order by 标题";
constexpr int32_t kRowsPerPage = 5;
constexpr size_t kTitleChars = 40;

constexpr std::string_view kTableHead =
    "<table width=100%  border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>"
    "<tr>"
    "<td width=50% height=20 background=bg1.gif class=STYLE3><div align=center "
    "class=STYLE6><strong class=STYLE4>图表名称</strong></div></td>"
    "<td width=20% background=bg1.gif class=STYLE3><div align=center class=STYLE6><strong "
    "class=STYLE4>图表类型</strong></div></td>"
    "<td width=20% background=bg1.gif class=STYLE6><div align=center><strong>最后修改时间"
    "</strong></div></td>"
    "<td width=5% background=bg1.gif class=STYLE3><div align=center class=STYLE6><strong>修改"
    "</strong></div></td>"
    "<td width=5% background=bg1.gif class=STYLE3><div align=center class=STYLE6><strong>删除"
    "</strong></div></td>  </tr>";

// The shading of odd rows, one text per cell; each cell spells it with its own blanks.
constexpr std::string_view kShadeTitle = " bgcolor=#D2E6FF ";
constexpr std::string_view kShadeKind = " bgcolor=#D2E6FF  ";
constexpr std::string_view kShadeTime = "bgcolor=#D2E6FF";
constexpr std::string_view kShadeEdit = "bgcolor=#D2E6FF";
constexpr std::string_view kShadeDelete = " bgcolor=#D2E6FF ";

constexpr std::string_view kTotalsHead =
    " </table></td></tr><tr><td height=20 class=STYLE4><span class=STYLE3>";
constexpr std::string_view kFrameEnd = " &nbsp;</span></td></tr></table>";

// The current page when the request names no page of the list.
Variant firstPage() { return Variant(static_cast<short>(1)); }

std::string fieldText(Recordset& rs, std::string_view name) {
  return storedText(rs.field(name).value());
}

// A time test value for the preview: empty or Null stands for "0".
std::string timeTestValue(Recordset& rs, std::string_view name) {
  std::string text = fieldText(rs, name);
  return text.empty() ? std::string("0") : text;
}

// A number test value for the preview, normalised by adding zero: stored "007" gives "7" and
// "-0" gives "0". Null and empty text give empty text; a text that is no number is kept as it
// is, so that one odd row cannot break the whole list.
std::string numberTestValue(Recordset& rs, std::string_view name) {
  const Variant& value = rs.field(name).value();
  std::optional<double> number;
  if (value.isNumber()) number = CDbl(value);
  std::string text = storedText(value);
  if (!number) number = parseNumber(text);
  return number ? numberText(*number + 0.0) : text;
}

std::string previewLink(Recordset& rs, const std::string& id) {
  return "<a href=tu_dll.asp?id_tu=" + queryValue(id) +
         "&time1=" + queryValue(timeTestValue(rs, "time_ky1")) +
         "&time2=" + queryValue(timeTestValue(rs, "time_ky2")) +
         "&str1=" + queryValue(fieldText(rs, "str_ky1")) +
         "&str2=" + queryValue(fieldText(rs, "str_ky2")) +
         "&int1=" + queryValue(numberTestValue(rs, "int_ky1")) +
         "&int2=" + queryValue(numberTestValue(rs, "int_ky2")) + " target=_blank>";
}

// The first kTitleChars characters of a stored title, with "<" and ">" written as "&lt;" and
// "&gt;" so that no title opens an element; cut before the references come in, so that the
// cut counts the title's own characters.
std::string listedTitle(Recordset& rs) {
  std::string title = leftChars(fieldText(rs, "标题"), kTitleChars);
  return replaceAll(replaceAll(title, "<", "&lt;"), ">", "&gt;");
}

std::string_view shade(bool odd, std::string_view text) { return odd ? text : std::string_view(); }

// One row of the table for the current record; odd rows are shaded.
std::string listRow(Recordset& rs, bool odd, const std::string& page) {
  const std::string id = fieldText(rs, "id");
  std::string row = "<tr> ";
  row += "<td height=20 ";
  row += shade(odd, kShadeTitle);
  row += " class=STYLE4>&nbsp;" + previewLink(rs, id) + listedTitle(rs);
  row += " </a>&nbsp;</td><td class=STYLE4 ";
  row += shade(odd, kShadeKind);
  row += ">";
  row += chartKindCaption(rs.field("图形类型").value());
  row += "&nbsp;</td><td class=STYLE4 ";
  row += shade(odd, kShadeTime);
  row += " > " + fieldText(rs, "time") + "&nbsp;</td>  <td  ";
  row += shade(odd, kShadeEdit);
  row += " class=STYLE3><a href=?id=" + id + "&a=edit&page=" + page + "  >修改</a></td> <td  ";
  row += shade(odd, kShadeDelete);
  row +=
      " class=STYLE3 > <a "
      "href='javascript:if(confirm(\"确实要删除吗?\"))location=\"index.asp?a=del&id=" +
      id + "\"'>删除</a></td></tr>";
  return row;
}

// The page numbers after the total; the current page is plain text, the others are links.
std::string pageLinks(int32_t pageCount, const Variant& current) {
  std::string links;
  if (pageCount < 1) return links;
  const int32_t currentNumber = CInt(current);
  for (int32_t n = 1; n <= pageCount; ++n) {
    const std::string number = std::to_string(n);
    if (n == currentNumber) {
      links += "&nbsp;" + number + "&nbsp;";
    } else {
      links += "<b>&nbsp;<a href=index.asp?page=" + number + ">" + number + "</a>&nbsp;</b>";
    }
  }
  return links;
}

}  // namespace

ChartListPage openChartList(Graph& graph) {
  graph.rs = std::make_shared<Recordset>();
  Recordset& rs = *graph.rs;
  rs.open(kListQuery, graph.GetConn(), kOpenKeyset, kLockReadOnly, -1);
  ChartListPage page;
  if (rs.pageCount() > 0) {
    std::string requested = graph.request().item("page");
    rs.setPageSize(kRowsPerPage);
    // The page as a 16-bit number; one that is missing, no number or too large names no page.
    std::optional<int32_t> number = wholeNumber(requested, INT16_MIN, INT16_MAX);
    const bool onList = number && *number >= 1 && *number <= rs.pageCount();
    page.current = onList ? Variant(std::move(requested)) : firstPage();
    rs.setAbsolutePage(CLng(page.current));
  }
  return page;
}

void writeChartList(Graph& graph, const ChartListPage& page) {
  Recordset& rs = *graph.rs;
  Response& out = graph.response();
  out.write(kTableHead);
  const std::string current = storedText(page.current);
  for (int32_t i = 1; i <= rs.pageSize(); ++i) {
    if (rs.eof() || rs.bof()) break;
    out.write(listRow(rs, i % 2 == 1, current));
    rs.moveNext();
  }
  out.write(kTotalsHead);
  out.write("   (&nbsp;共&nbsp;" + std::to_string(rs.recordCount()) + "&nbsp;张图&nbsp;)");
  out.write(pageLinks(rs.pageCount(), page.current));
  rs.close();
  out.write(kFrameEnd);
}

}  // namespace orvo
