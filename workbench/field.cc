// Graph::field, the SQL workbench: runs a chart's statement, stored or posted by the chart
// editor, with the posted test values in its tags, and shows every returned row in a grid
// headed by the names and type codes of the returned fields. The cells show the values as
// text (escaped); the field names are written as the statement names them. Only the logged-in
// administrator may use it, and the statement passes the forbidden-word filter before it
// runs. Any run-time error ends the page with the error message after whatever was written;
// no closing tags follow it, and an open connection stays open until the page ends.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/data.h"
#include "platform/error.h"
#include "platform/text.h"
#include "render/chart_request.h"
#include "render/driver_texts.h"
#include "render/html_text.h"
#include "store/chart_store.h"

namespace orvo {

namespace {

constexpr std::array<std::string_view, 10> kPageHead = {
    "<head>",
    "<style type=text/css>",
    ".STYLE1 {color: #FFFFFF}",
    "td{font-size:9pt;}",
    ".td {background-color: menu;border-top: 1px solid #ffffff;border-right: 1px solid "
    "#666666;border-bottom: 1px solid #666666;border-left: 1px solid #ffffff;}",
    ".td2 {background-color: #ffffff;border-top: 1px solid #666666;border-right: 1px solid "
    "#ffffff;border-bottom: 1px solid #ffffff;border-left: 1px solid #666666;}",
    "form { display:inline; } ",
    "</style>",
    "<title>数据表字段对比查询器</title><meta http-equiv=Content-Type content=text/html; "
    "charset=gb2312></head>",
    " <body >"};

// The frame of the grid up to the first cell of the header row.
constexpr std::array<std::string_view, 5> kGridHead = {
    "<table width=650 border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
    "borderColorDark=white>",
    "<tr><td height=22 background=bg1.gif><span class=STYLE1>&nbsp;SQL执行情况</span></td>",
    "</tr><tr><td valign=top>",
    "<table width=100% border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
    "borderColorDark=white>",
    "<tr><td height=22 >&nbsp;字段名&nbsp;&gt;&gt;</td>"};
constexpr std::string_view kGridTail = "</table></td></tr></table>";
constexpr std::string_view kPageTail = "<p>&nbsp;</p></body>";

// The statement tags and the form keys of their test values, in the order they are filled.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTestValues = {{
    {"$time_ky1$", "time_ky1"},
    {"$time_ky2$", "time_ky2"},
    {"$str_ky1$", "str_ky1"},
    {"$str_ky2$", "str_ky2"},
    {"$int_ky1$", "int_ky1"},
    {"$int_ky2$", "int_ky2"},
}};

// What the workbench runs. Both come from the store or the form; a stored value may be Null,
// which has no text to rewrite and fails only when it is used to open or run.
struct Job {
  Variant statement;
  Variant dataSource;
};

// Every `from` in the text of `value` replaced by `to`; a Null stays Null.
Variant replacedIn(const Variant& value, std::string_view from, std::string_view to) {
  if (value.isNull()) return value;
  return Variant(replaceAll(CStr(value), from, to));
}

// The statement and data source of the stored chart whose id the query string names, else
// of the posted form. The store connection lives in graph.storeConn only while it is read.
Job readJob(Graph& graph) {
  graph.storeConn = std::make_shared<Connection>();
  openWithClientCursor(*graph.storeConn, graph.storeConnection());
  std::string id = graph.request().queryString("id");
  graph.rs = std::make_shared<Recordset>();
  Job job;
  if (!id.empty()) {
    // The statement gets the decimal text of the converted id, never the caller's text.
    int32_t key = CLng(Variant(std::move(id)));
    graph.rs->open(selectChartById(key), graph.storeConn, kOpenKeyset, kLockReadOnly, -1);
    job.statement = graph.rs->field("sql").value();
    job.dataSource = graph.rs->field("数据库").value();
    graph.rs->close();
  } else {
    job.statement = Variant(graph.request().form("sql"));
    job.dataSource = Variant(graph.request().form("sjk"));
  }
  graph.storeConn->close();
  return job;
}

// Each tag replaced by its posted test value as it stands (an empty value removes the tag).
// A value with a NUL character fails before any is filled in (checkTagValue).
void fillTags(Variant& statement, const orvo::Request& request) {
  for (const auto& [tag, key] : kTestValues) checkTagValue(request.form(key));
  for (const auto& [tag, key] : kTestValues) {
    statement = replacedIn(statement, tag, request.form(key));
  }
}

// The cell text of a value: its text form as HTML text (a value is data, never markup),
// nothing for a Null.
std::string cellText(const Variant& value) {
  return value.isNull() ? std::string() : htmlText(CStr(value));
}

// The frame and the header row: each field's name and its type code in brackets.
void writeHeader(Recordset& result, orvo::Response& out) {
  for (std::string_view piece : kGridHead) out.write(piece);
  for (int32_t i = 0; i < result.fieldCount(); ++i) {
    Field field = result.field(i);
    out.write("<td>");
    out.write(field.name());
    out.write("(" + std::to_string(field.type()) + ")");
    out.write("</td>");
  }
  out.write("</tr>");
}

// Rows 1 to `count` from the current row on. Cells are looked up by field name, so of two
// fields with one name both columns show the first one's value.
void writeRows(Recordset& result, int32_t count, const std::vector<std::string>& names,
               orvo::Response& out) {
  for (int32_t n = 1; n <= count; ++n) {
    out.write("<tr><td height=22>&nbsp;第" + std::to_string(n) + "行&nbsp;</td>");
    for (const std::string& name : names) {
      out.write("<td>");
      out.write(cellText(result.field(name).value()));
      out.write("&nbsp;</td>");
    }
    out.write("</tr>");
    result.moveNext();
  }
}

// Opens the data source (read-only where the forbidden words say so: statementAccess), runs
// the statement and writes the grid, then closes both.
void runAndShow(Graph& graph, const Job& job) {
  graph.storeConn = std::make_shared<Connection>();
  openWithClientCursor(*graph.storeConn, CStr(job.dataSource), statementAccess(graph));
  graph.rs = std::make_shared<Recordset>();
  graph.rs->open(CStr(job.statement), graph.storeConn, kOpenKeyset, kLockReadOnly, -1);
  Recordset& result = *graph.rs;
  // A statement that returns no rows leaves the recordset closed: the count fails.
  int32_t count = result.recordCount();
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(result.fieldCount()));
  for (int32_t i = 0; i < result.fieldCount(); ++i) names.push_back(result.field(i).name());

  writeHeader(result, graph.response());
  writeRows(result, count, names, graph.response());
  graph.response().write(kGridTail);
  graph.rs->close();
  graph.rs.reset();
  graph.storeConn->close();
  graph.response().write(kPageTail);
}

}  // namespace

void Graph::field() {
  if (!IsLoggedIn()) {
    response().write("失败，没有权限！");
    return;
  }
  try {
    Job job = readJob(*this);
    // Spacing and double quotes are tidied before the test values come in.
    FormatSQL(job.statement);
    if (!job.dataSource.isNull()) {
      job.dataSource = Variant(resolveDataSource(CStr(job.dataSource), folder()));
    }
    fillTags(job.statement, request());
    // The filter rewrites the statement in place; its rewrite is what runs.
    if (CInt(forbid(job.statement)) == 1) {
      response().end();
      return;
    }
    for (std::string_view piece : kPageHead) response().write(piece);
    runAndShow(*this, job);
  } catch (const ScriptError& e) {
    response().write(runErrorMessage(e));
  }
}

}  // namespace orvo
