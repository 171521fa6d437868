// The shared steps of a chart request: the definition, the statement's tags, the data
// source and the renderer of the chart's kind.
#include "render/chart_request.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"
#include "render/driver_texts.h"
#include "render/forbidden_words.h"
#include "store/chart_definitions.h"

namespace orvo {

namespace {

// The scripting runtime's "invalid procedure call or argument".
constexpr int32_t kInvalidArgument = 5;

// A date text written back in the general date form; an empty or non-date text fails with
// type mismatch.
std::string dateTag(const std::string& text) { return CStr(CDate(Variant(text))); }

// Replaces every `tag` in `statement` by `value`; a statement without the tag is not copied.
void fillTag(std::string& statement, std::string_view tag, std::string_view value) {
  if (statement.find(tag) != std::string::npos) statement = replaceAll(statement, tag, value);
}

// A text with each "'" doubled, as it stands inside a quoted SQL text; a text without one is
// not copied.
std::string quotedText(const std::string& text) {
  return text.find('\'') == std::string::npos ? text : replaceAll(text, "'", "''");
}

// The tags are filled one after the other, so a value that holds a later tag has it filled
// too. Both dates are read (and may fail) whether the statement names them or not.
std::string fillTags(std::string statement, const TagValues& v) {
  std::string date1 = dateTag(v.time1);
  std::string date2 = dateTag(v.time2);
  checkTagValue(v.str1);
  checkTagValue(v.str2);
  fillTag(statement, "$time_ky1$", date1);
  fillTag(statement, "$time_ky2$", date2);
  fillTag(statement, "$str_ky1$", quotedText(v.str1));
  fillTag(statement, "$str_ky2$", quotedText(v.str2));
  fillTag(statement, "$int_ky1$", std::to_string(v.int1));
  fillTag(statement, "$int_ky2$", std::to_string(v.int2));
  return statement;
}

// The kind as a number, read as a value is when it is compared with a number: an empty kind
// (Null, Empty or empty text) selects no renderer, and a text that does not read as a number
// fails with type mismatch.
double chartKind(const Variant& value) {
  if (value.isNull() || (value.isString() && value.str().empty())) return 0;
  return CDbl(value);
}

void callRenderer(Graph& graph, std::string_view name, std::vector<Variant> args) {
  callByName(graph, name, args);
}

}  // namespace

bool openChartDefinition(Graph& graph, int16_t id) {
  graph.chartConn = std::make_shared<Connection>();
  ResultData rows =
      keptChartDefinitions().read(graph.storePath, graph.storeConnection(), id, *graph.chartConn);

  graph.chartRs = std::make_shared<Recordset>();
  graph.chartRs->openRows(std::move(rows), graph.chartConn, kLockReadOnly);
  if (hasNoRows(*graph.chartRs)) {
    graph.chartRs->close();
    return false;
  }
  return true;
}

void checkTagValue(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) {
    raise(kInvalidArgument, std::string(kNulInTagValueText));
  }
}

Variant filledStatement(const Variant& statement, const TagValues& values) {
  std::string filled = fillTags(statement.isNull() ? std::string() : CStr(statement), values);
  return statement.isNull() ? statement : Variant(std::move(filled));
}

bool tagDatesRead(const TagValues& values) {
  return parseDate(values.time1).has_value() && parseDate(values.time2).has_value();
}

ChartPlacement readPlacement(Recordset& row, Variant title) {
  ChartPlacement p;
  p.title = std::move(title);
  p.left = row.field("左").value();
  p.top = row.field("顶").value();
  p.width = row.field("宽").value();
  p.height = row.field("高").value();
  p.kind = row.field("图形类型").value();
  return p;
}

// A worker's pages read the same list until the settings change: each thread keeps the
// answer for the last list it was given.
DataAccess statementAccess(Graph& graph) {
  thread_local std::string lastList;
  thread_local bool lastWrites = false;
  std::string list;
  try {
    list = CStr(graph.session().get("forbid"));
  } catch (const ScriptError&) {
    return DataAccess::kReadWrite;
  }
  if (list != lastList) {
    lastWrites = forbidsWriting(list);
    lastList = std::move(list);
  }
  return lastWrites ? DataAccess::kReadOnly : DataAccess::kReadWrite;
}

void runChartStatement(Graph& graph, const Variant& statement) {
  graph.dataConn = std::make_shared<Connection>();
  openWithClientCursor(
      *graph.dataConn,
      resolveDataSource(CStr(graph.chartRs->field("数据库").value()), graph.folder()),
      statementAccess(graph));

  graph.chartRs->close();
  graph.chartRs->open(CStr(statement), graph.dataConn, kOpenKeyset, kLockReadOnly, -1);
}

bool hasNoRows(const Recordset& rows) { return rows.eof() || rows.bof(); }

bool drawsAChart(const ChartPlacement& placement) {
  const double kind = chartKind(placement.kind);
  return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5;
}

unsigned tablesDrawnFor(const ChartPlacement& placement) {
  double kind = 0;
  try {
    kind = chartKind(placement.kind);
  } catch (const ScriptError&) {
    return 0;
  }
  if (kind == 1 || kind == 2) return kValueTable;
  if (kind == 3 || kind == 4) return kValueTable | kLabelValueTable;
  if (kind == 5) return kSeriesTable;
  return 0;
}

// The tables go by reference: the renderer sees the driver's arrays themselves.
void drawChartOfKind(Graph& graph, const ChartPlacement& p, const ChartData& data) {
  const Variant rowCount(static_cast<int>(data.rowCount));
  const Variant thickness(short{20});
  const double kind = chartKind(p.kind);
  if (kind == 1 || kind == 2) {
    bool upright = kind == 1;
    callRenderer(graph, "table1",
                 {rowCount, Variant(data.valueTable), p.left, p.top, thickness,
                  Variant(short{upright ? short{30} : short{20}}), p.width, p.height,
                  Variant(upright ? "A" : "B"), p.title});
  } else if (kind == 3 || kind == 4) {
    callRenderer(graph, "table3",
                 {rowCount, Variant(data.labelValueTable), Variant(data.valueTable), p.left, p.top,
                  p.width, p.height, Variant(kind == 3 ? "A" : "B"), p.title});
  } else if (kind == 5) {
    callRenderer(graph, "table2",
                 {Variant(data.seriesTable), p.left, p.top, p.width, p.height,
                  Variant(static_cast<int>(data.seriesCount)), p.title});
  }
}

}  // namespace orvo
