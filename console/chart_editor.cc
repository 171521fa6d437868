// The console's chart editor: the add form with its defaults and the edit form of one stored
// chart, each with the line-chart help panel and the tag help table. The two forms share the
// position boxes, the kind list and the tag boxes; stored values are HTML-escaped into the
// edit form's boxes so that every value comes back intact when the form is saved.
#include "console/chart_editor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/chart_kinds.h"
#include "console/console_text.h"
#include "platform/convert.h"
#include "platform/text.h"
#include "platform/data.h"
#include "store/chart_store.h"

namespace orvo {

namespace {

constexpr std::string_view kAddFormHead =
    "<form name=Form method=post >"
    "<table  width=800 border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
    "borderColorDark=white><tr><td>"
    "<table width=100%  border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>"
    "<tr><td width=200 height=20 background=bg1.gif><span class=STYLE4>&nbsp;</span></td>"
    "<td background=bg1.gif><span class=STYLE4>&nbsp;</span></td> </tr> <tr><td><span "
    "class=STYLE4>名称</span></td> <td>"
    "<span class=STYLE4><input name=biaoti type=text id=biaoti size=76  maxlength=70 > "
    "</span></td></tr><tr>"
    "<td><span class=STYLE4>数据库</span></td> <td> <textarea name=sjk cols=75 rows=3 id=sjk "
    "></textarea></td></tr>"
    "<tr><td><span class=STYLE4>SQL 语言</span></td><td><span class=STYLE4><textarea name=SQL "
    "cols=75 rows=8 id=SQL ></textarea>"
    "<br>(第2个字段必须是数值型,具体可参考例子,请小心执行SQL语句,根据设置或许能执行删除等操作)"
    "</span></td></tr><tr><td><span class=STYLE4>图型位置</span></td>"
    "<td><span class=STYLE4>";
constexpr std::string_view kAddFormKindHead =
    " ( * )</span></td></tr>"
    "<tr><td><span class=STYLE4>图形类型</span></td><td><span class=STYLE4>"
    "<select name=kind id=kind >";
constexpr std::string_view kAddFormKindTail = "</select></span></td></tr>";
constexpr std::string_view kAddFormButtons =
    "<tr><td><span class=STYLE4>&nbsp;</span></td><td><span class=STYLE4>"
    "<input type=submit name=preview value=添加 "
    "onclick={document.Form.target='';document.Form.action='index.asp?a=add'}> "
    "<input type=submit name=preview value=执行SQL语句 "
    "onclick={document.Form.target='_blank';document.Form.action='field_dll.asp'}> "
    "</span></td></tr></table></td><td>";

constexpr std::string_view kEditFormHead =
    "<form name=Form method=post >"
    "<table  width=800 border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>"
    "<tr><td>"
    "<table width=100% border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
    "borderColorDark=white>"
    "<tr> <td width=200 height=20 background=bg1.gif><span class=STYLE4>&nbsp;</span></td>"
    "<td background=bg1.gif><span class=STYLE4>"
    "<input name=id type=hidden id=id value=";
constexpr std::string_view kEditSaved =
    "</span><span class=STYLE6 STYLE9 ><strong>修改成功</strong></span><span class=STYLE4>";
constexpr std::string_view kEditTitleHead =
    " </span></td></tr><tr><td><span class=STYLE4>名称</span></td><td><span class=STYLE4>"
    "<input name=biaoti type=text id=biaoti value='";
constexpr std::string_view kEditSourceHead =
    "' size=76 maxlength=70 >"
    "</span></td></tr><tr><td><span class=STYLE4>数据库</span></td><td>"
    "<textarea name=sjk cols=75 rows=3 id=sjk >";
constexpr std::string_view kEditStatementHead =
    "</textarea>"
    "</td></tr><tr><td><span class=STYLE4>SQL 语言</span></td><td><span class=STYLE4>"
    "<textarea name=SQL cols=75 rows=8 id=SQL >";
constexpr std::string_view kEditPositionHead =
    "</textarea><br>( 第二个字段必须是数值型,具体可参考例子,请小心执行SQL语句,"
    "根据设置或许能执行删除等操作 )</span></td>"
    "</tr><tr><td><span class=STYLE4>图型位置</span></td><td><span class=STYLE4>";
constexpr std::string_view kEditKindHead =
    "( * )</span></td>"
    "</tr><tr><td><span class=STYLE4>图形类型</span></td><td><span class=STYLE4>"
    "<select name=kind id=kind >";
constexpr std::string_view kEditKindTail = " </select></span></td></tr>";
constexpr std::string_view kEditButtonsHead =
    "<tr><td><span class=STYLE4>&nbsp;</span></td><td><span class=STYLE4>"
    "<input type=submit name='preview' value='保存' "
    "onclick={document.Form.target='';document.Form.action='index.asp?id=";
constexpr std::string_view kEditButtonsTail =
    "'}> "
    "<input type=submit name='preview' value='执行SQL语句' "
    "onclick={document.Form.target='_blank';document.Form.action='field_dll.asp'}>"
    "<label>&nbsp;<input type=reset name=Submit value=重置 ></label>&nbsp;";
constexpr std::string_view kEditHelpCell = " </span></td></tr></table></td><td valign=top >";

constexpr std::string_view kFormEnd = "</form>";

// The help panel on the series style of line charts; `gap` stands between the paragraphs of
// the first and the second parameter (the edit form has a blank there).
std::string linePanel(std::string_view gap) {
  std::string panel =
      "<table width=166 border=0 ><tr><td width=10 >&nbsp;</td>"
      "<td width=146 ><span class=STYLE5 >折线图的说明</span></td></tr>"
      "<tr><td height=275 >&nbsp;</td><td valign=top class=STYLE4><p>[#FF0000,1,1,2,搜狐]</p>"
      "<p>参数1,线条的颜色</p>";
  panel += gap;
  panel +=
      "<p>参数2,线条的宽度</p><p>参数3,线条的类型</p><p>参数4,转折点的类型</p>"
      "<p>参数5,线条名称</p><p>把它按照这个格式作为SQL数组的字段名即可控制.</p>"
      "<p><span class=STYLE5 >( 所写请不要包含 &quot; 号,如果没有正确生成图形请参考例子,"
      "检查SQL语句 )</span><br></p></td></tr>"
      "<tr><td>&nbsp;</td><td>&nbsp;</td></tr></table></td></tr></table>";
  return panel;
}

// The table that explains the statement tags and how a host page calls the component;
// `lead` comes before the table (it differs between the forms).
std::string tagHelpTable(std::string_view lead) {
  std::string table(lead);
  table +=
      "<table  width=800 border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
      "borderColorDark=white>"
      "<tr><td><span class=STYLE4 ><span class=STYLE5 >标签使用说明&nbsp;(请参看标签的例子)"
      "</span></span></td></tr>"
      "<tr><td><span class=STYLE4 >&lt;%<br>Set GraphObj = Server.CreateObject(\"";
  table += kGraphProgId;
  table +=
      "\")<br>GraphObj.tu 30,时间参数1,时间参数2,字符参数1,字符参数2,数字参数1,数字参数2"
      "<br>%&gt;&nbsp;</span></td></tr>"
      "<tr><td><span class=STYLE4 >控件提供了6个调用参数,在SQL语言插入对应标签即可使用,"
      "2个数字标签,2个时间标签,2个字符标签&nbsp;</span></td></tr>"
      "<tr><td><span class=STYLE4 >时间标签1 ( $time_ky1$ )&nbsp;、时间标签2 ( $time_ky2$ )"
      "</span></td></tr>"
      "<tr><td><span class=STYLE4 >字符标签1 ( $str_ky1$ )&nbsp;、字符标签2 ( $str_ky2$ )&nbsp;"
      "</span></td></tr>"
      "<tr><td><span class=STYLE4 >数字标签1 ( $int_ky1$ )&nbsp;、数字标签2 ( $int_ky2$ )&nbsp;"
      "</span></td></tr>"
      "<tr><td><span class=STYLE4 >DLL路径标签 ( $path_ky$ )&nbsp;</span></td></tr>"
      "</table>";
  return table;
}

// The four position and size boxes with their captions, in form order.
struct PositionBox {
  std::string_view caption;
  std::string_view name;
  std::string_view defaultValue;  // in the add form
  std::string_view column;        // shown in the edit form
};
constexpr std::array<PositionBox, 4> kPositionBoxes = {{
    {"距离左边", "left", "200", "左"},
    {",距离顶部分", "top", "100", "顶"},
    {",宽", "height", "250", "宽"},
    {",高", "high", "250", "高"},
}};

// The position boxes; `value` gives the value written into a box.
template <typename BoxValue>
std::string positionBoxes(BoxValue value) {
  std::string boxes;
  for (const PositionBox& box : kPositionBoxes) {
    const std::string name(box.name);
    boxes += std::string(box.caption) + "<input name=" + name + " type=text id=" + name +
             " value=" + value(box) + " size=5 maxlength=5 >";
  }
  return boxes;
}

// The entries of the kind list; the entry of `selected` (a code 1 to 5, or 0 for none) is
// marked.
std::string kindOptions(int selected) {
  std::string options;
  for (const ChartKind& kind : kChartKinds) {
    options += "<option value=" + std::to_string(kind.code) + " ";
    if (kind.code == selected) options += " selected ";
    options += ">" + std::string(kind.caption) + "</option>";
  }
  return options;
}

// The three rows of test values, two boxes each.
struct TagBoxRow {
  std::string_view caption;
  std::string_view lead;  // before each box's tag
  std::array<std::string_view, 2> names;
  std::string_view maxLength;
  std::string_view defaultAttribute;  // the value attribute of the add form
};
constexpr std::array<TagBoxRow, 3> kTagBoxRows = {{
    {"时间标签", "", {"time_ky1", "time_ky2"}, "19", ""},
    {"字符标签", "&nbsp;", {"str_ky1", "str_ky2"}, "19", ""},
    {"数据标签", "&nbsp;", {"int_ky1", "int_ky2"}, "9", "value=0 "},
}};

std::string tagBox(const TagBoxRow& row, size_t i, std::string_view valueAttribute) {
  const std::string name(row.names[i]);
  return std::string(row.lead) + "$" + name + "$<input name=" + name + " type=text id=" + name +
         " " + std::string(valueAttribute) + "size=19 maxlength=" + std::string(row.maxLength) +
         " >";
}

// The tag box rows; `valueAttribute(row, i)` gives the value attribute of box i of a row.
template <typename ValueAttribute>
std::string tagBoxRows(ValueAttribute valueAttribute) {
  std::string rows;
  for (const TagBoxRow& row : kTagBoxRows) {
    rows += "<tr><td><span class=STYLE4>" + std::string(row.caption) +
            "</span>&nbsp;</td><td><span class=STYLE4>" + tagBox(row, 0, valueAttribute(row, 0)) +
            "&nbsp;" + tagBox(row, 1, valueAttribute(row, 1)) + "(测试时用)</span></td></tr>";
  }
  return rows;
}

// A stored value as it goes into a box or a text area.
std::string boxText(Recordset& rs, std::string_view column) {
  return escapeHtml(storedText(rs.field(column).value()));
}

// The edit form from its head to the end of the kind list.
std::string editFormFields(Recordset& rs, bool saved) {
  std::string form(kEditFormHead);
  form += boxText(rs, "id") + " > &nbsp;";
  if (saved) form += kEditSaved;
  form += std::string(kEditTitleHead) + boxText(rs, "标题");
  form += std::string(kEditSourceHead) + boxText(rs, "数据库");
  form += std::string(kEditStatementHead) + boxText(rs, "sql");
  form += kEditPositionHead;
  form += positionBoxes([&rs](const PositionBox& box) { return boxText(rs, box.column); });
  form += kEditKindHead;
  form += kindOptions(chartKindCode(rs.field("图形类型").value()));
  form += kEditKindTail;
  return form;
}

// The preview of the stored chart with its stored test values, each as stored.
std::string editPreviewLink(Recordset& rs) {
  auto value = [&rs](std::string_view column) {
    return queryValue(storedText(rs.field(column).value()));
  };
  return "<a href=tu_dll.asp?id_tu=" + value("id") + "&time1=" + value("time_ky1") +
         "&time2=" + value("time_ky2") + "&str1=" + value("str_ky1") + "&str2=" + value("str_ky2") +
         "&int1=" + value("int_ky1") + "&int2=" + value("int_ky2") +
         " target=_blank>查看图表(保存后方生效)</a>&nbsp;";
}

std::string editForm(Recordset& rs, const std::string& receivedId, const std::string& page,
                     bool saved) {
  std::string form = editFormFields(rs, saved);
  form += tagBoxRows([&rs](const TagBoxRow& row, size_t i) {
    return "value='" + boxText(rs, row.names[i]) + "' ";
  });
  form += std::string(kEditButtonsHead) + receivedId + "&a=edit&page=" + page;
  form += kEditButtonsTail;
  form += editPreviewLink(rs);
  form += std::string(kEditHelpCell) + linePanel(" ");
  form += kFormEnd;
  form += tagHelpTable("  ");
  return form;
}

}  // namespace

void writeAddForm(Graph& graph) {
  std::string form(kAddFormHead);
  form += positionBoxes([](const PositionBox& box) { return std::string(box.defaultValue); });
  form += kAddFormKindHead;
  form += kindOptions(0);
  form += kAddFormKindTail;
  form +=
      tagBoxRows([](const TagBoxRow& row, size_t) { return std::string(row.defaultAttribute); });
  form += kAddFormButtons;
  form += linePanel("");
  form += tagHelpTable("<br>");
  form += kFormEnd;
  graph.response().write(form);
}

void writeEditForm(Graph& graph, const Variant& currentPage, std::string_view saveOutcome) {
  const std::string receivedId = graph.request().queryString("id");
  // An id that is no number, or too large for an id, names no chart.
  std::optional<int32_t> id = wholeNumber(receivedId, INT32_MIN, INT32_MAX);
  if (!id) return;
  graph.rs = std::make_shared<Recordset>();
  graph.rs->open(selectChartById(*id), graph.GetConn(), kOpenKeyset, kLockReadOnly, -1);
  if (graph.rs->eof()) return;
  graph.response().write(
      editForm(*graph.rs, receivedId, storedText(currentPage), saveOutcome == "edit_ok"));
}

}  // namespace orvo
