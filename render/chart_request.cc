// The shared steps of a chart request: the definition, the statement's tags, the data
// source and the renderer of the chart's kind.
#include "render/chart_request.h"

#include <memory>
#include <string_view>
#include <utility>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"
#include "render/chart_kinds.h"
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

// The kind of the placement, or null when it names none; a kind text that does not read as
// a number fails with type mismatch.
const ChartKind* kindOf(const ChartPlacement& p) { return chartKindOf(p.kind); }

// The depth of the bars' extrusion.
constexpr int16_t kBarThickness = 20;

// Each renderer takes its arguments as the caller's variables; these are copies, so that what
// a renderer does to them stays here.
void drawBars(Graph& graph, const ChartKind& kind, ChartPlacement p, const ChartData& data) {
  Variant rowCount(static_cast<int>(data.rowCount)), table(data.valueTable);
  Variant thickness(kBarThickness), barWidth(kind.barWidth), style(kind.style);
  graph.table1(rowCount, table, p.left, p.top, thickness, barWidth, p.width, p.height, style,
               p.title);
}

void drawPie(Graph& graph, const ChartKind& kind, ChartPlacement p, const ChartData& data) {
  Variant rowCount(static_cast<int>(data.rowCount)), labels(data.labelValueTable);
  Variant values(data.valueTable), style(kind.style);
  graph.table3(rowCount, labels, values, p.left, p.top, p.width, p.height, style, p.title);
}

void drawLines(Graph& graph, ChartPlacement p, const ChartData& data) {
  Variant series(data.seriesTable), seriesCount(static_cast<int>(data.seriesCount));
  graph.table2(series, p.left, p.top, p.width, p.height, seriesCount, p.title);
}

}  // namespace

ChartDefinitionRow openChartDefinition(const std::string& storePath, int16_t id) {
  ChartDefinitionRow definition{std::make_shared<Connection>(), std::make_shared<Recordset>()};
  ResultData rows = keptChartDefinitions().read(storePath, id, *definition.store);
  definition.row->openRows(std::move(rows), definition.store, kLockReadOnly);
  if (hasNoRows(*definition.row)) definition.row->close();
  return definition;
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

ChartResult runChartStatement(Graph& graph, Recordset& definition, const Variant& statement) {
  ChartResult result{std::make_shared<Connection>(), std::make_shared<Recordset>()};
  openWithClientCursor(*result.dataSource,
                       resolveDataSource(CStr(definition.field("数据库").value()), graph.folder()),
                       statementAccess(graph));
  result.rows->open(CStr(statement), result.dataSource, kOpenKeyset, kLockReadOnly, -1);
  return result;
}

bool hasNoRows(const Recordset& rows) { return rows.eof() || rows.bof(); }

bool drawsAChart(const ChartPlacement& placement) { return kindOf(placement) != nullptr; }

unsigned tablesDrawnFor(const ChartPlacement& placement) {
  try {
    const ChartKind* kind = kindOf(placement);
    return kind ? kind->tables : 0;
  } catch (const ScriptError&) {
    return 0;
  }
}

void drawChartOfKind(Graph& graph, const ChartPlacement& p, const ChartData& data) {
  const ChartKind* kind = kindOf(p);
  if (!kind) return;
  switch (kind->renderer) {
    case ChartRenderer::kBars:
      drawBars(graph, *kind, p, data);
      break;
    case ChartRenderer::kPie:
      drawPie(graph, *kind, p, data);
      break;
    case ChartRenderer::kLines:
      drawLines(graph, p, data);
      break;
  }
}

}  // namespace orvo
