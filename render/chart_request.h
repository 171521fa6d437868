// The steps of drawing one stored chart, shared by every output of a chart: the chart page
// (Graph::tu) and the chart images (images/). Each step takes what it needs as arguments and
// returns what it made: the definition row, the filled statement, the statement's result. The
// steps set no member of the Graph; tu keeps what they return in the members its interface
// names (chartConn, chartRs, dataConn). Nothing is written into the page except where a step
// says so; the caller orders the steps and frames the output.
//
// Every step fails with a ScriptError (the data layer's or the platform's number and
// description); nothing is caught here.
// Thread safety: the steps use only the Graph and the values given, which belong to one page
// and thread; statementAccess keeps a per-thread answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data.h"
#include "platform/variant.h"
#include "render/chart_data.h"

namespace orvo {

class Graph;

// The six values a chart request fills the statement's tags with.
struct TagValues {
  std::string time1, time2, str1, str2;
  int32_t int1 = 0, int2 = 0;
};

// The values a chart call takes from its definition row.
struct ChartPlacement {
  Variant left, top, width, height, title;
  Variant kind;  // as stored: a number or a one-character text
};

// A chart's definition as the store gave it. Both objects are shared, so that tu can keep
// them in its members while the steps go on with them.
struct ChartDefinitionRow {
  // The store's connection: open when the row was read from the store, closed when it was
  // kept from an earlier read of the unchanged store.
  std::shared_ptr<Connection> store;
  // On the definition's row; closed when the store has no such definition.
  std::shared_ptr<Recordset> row;

  bool found() const { return row->isOpen(); }
};

// Reads the definition `id` from the chart store at `storePath` (no login needed), through the
// kept definitions (store/chart_definitions.h). Fails as opening the store or reading it fails.
ChartDefinitionRow openChartDefinition(const std::string& storePath, int16_t id);

// The description of the refusal of a tag value that holds a NUL character.
inline constexpr std::string_view kNulInTagValueText =
    "参数值中含有 NUL 字符（代码 0），语句没有执行。";

// Fails (error 5, kNulInTagValueText) when a tag value holds a NUL character: engines and
// drivers end a statement's text there or read it their own way, so such a value never goes
// into a statement. Chart pages, chart images and the workbench check every value they fill.
void checkTagValue(std::string_view value);

// The stored statement with its six tags filled in order (so that tag text brought in by an
// earlier replacement is replaced again by a later one). Both dates are read first: an empty
// or non-date time1 or time2 fails with type mismatch whether or not its tag occurs. A text
// value with a NUL character fails (checkTagValue) whether or not its tag occurs. A text value
// goes between the statement's quotes with each of its quotes doubled: every data source
// reads that as one literal (the ODBC engine sets servers up so). A Null statement stays Null
// (it has no tags; it fails when it is run).
Variant filledStatement(const Variant& statement, const TagValues& values);

// True when both time texts read as dates, so that filledStatement does not fail on them.
// A request without times (the usual preview link) is answered without raising the error.
bool tagDatesRead(const TagValues& values);

// Left, top, width, height and kind of the definition row `row`, with `title`.
ChartPlacement readPlacement(Recordset& row, Variant title);

// What the connections of chart and workbench statements may do on graph's page: read only
// when the visitor's forbidden-word list (session value "forbid") forbids a writing word
// (forbidsWriting, render/forbidden_words.h), so that a statement that passes the words by
// another way still writes nothing; read and write for a list that forbids none, or a value
// that does not read as text.
DataAccess statementAccess(Graph& graph);

// What a chart's statement returned: its rows and the data source's connection they came on.
struct ChartResult {
  std::shared_ptr<Connection> dataSource;  // open
  // The statement's result, before its first row: open, also when it has no rows (see
  // hasNoRows); closed when the statement returns no result at all.
  std::shared_ptr<Recordset> rows;
};

// Opens a new connection on the data source of `definition` (its 数据库, "$path_ky$" resolved
// to the component's folder) with statementAccess(graph), and runs `statement` on it. Fails as
// the open or the statement fails; the connection made is then released.
ChartResult runChartStatement(Graph& graph, Recordset& definition, const Variant& statement);

// True when the open result `rows` is at its end or before its start.
bool hasNoRows(const Recordset& rows);

// Calls the renderer of the placement's kind (render/chart_kinds.h) directly, with the
// placement, the tables of `data` (by reference: the renderer sees these very arrays) and the
// kind's style and bar width: table1 for kinds 1 and 2, table3 for 3 and 4, table2 for 5,
// none for any other kind (an empty kind included). A kind text that does not read as a
// number fails with type mismatch. The renderer writes into graph's response in graph's chart
// markup and fails as it fails.
void drawChartOfKind(Graph& graph, const ChartPlacement& placement, const ChartData& data);

// True when drawChartOfKind draws a chart for the placement's kind (1 to 5). A kind text that
// does not read as a number fails with type mismatch.
bool drawsAChart(const ChartPlacement& placement);

// The tables (render/chart_data.h) drawChartOfKind gives the renderer of the placement's
// kind: none for a kind without a renderer, and none for a kind text that does not read as
// a number (drawChartOfKind fails on it, after the page frame is written). Never fails.
unsigned tablesDrawnFor(const ChartPlacement& placement);

}  // namespace orvo
