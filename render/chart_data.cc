// Reading a chart's result rows into ValueTable, LabelValueTable and SeriesTable in one walk
// over the rows.
#include "render/chart_data.h"

#include <string>
#include <vector>

#include "platform/convert.h"
#include "render/chart_tables.h"

namespace orvo {

namespace {

// Fills row i of the tables built from the recordset's current row: every field is read at
// most once, the value (field 1) converted with CLng in every row, the label (field 0) and
// the series cells copied into their places.
void readRow(const std::vector<Field>& fields, int32_t i, ChartData& data) {
  const Variant& labelValue = fields[0].value();
  Variant number(static_cast<int>(CLng(fields[1].value())));
  if (data.valueTable) {
    data.valueTable->at(i, 1) = number;
    data.valueTable->at(i, 2) = labelValue;
  }
  if (data.labelValueTable) {
    data.labelValueTable->at(i, 0) = labelValue;
    data.labelValueTable->at(i, 1) = number;
  }
  if (data.seriesTable) {
    data.seriesTable->at(i, 0) = labelValue;
    for (size_t j = 1; j < fields.size(); ++j) {
      data.seriesTable->at(i, static_cast<int32_t>(j)) = fields[j].value();
    }
  }
}

std::shared_ptr<VariantArray> tableIf(bool wanted, int32_t rows, int32_t columns) {
  return wanted ? std::make_shared<VariantArray>(rows, columns) : nullptr;
}

}  // namespace

ChartData readChartData(Graph& graph, Recordset& rows, unsigned tables) {
  ChartData data;
  data.rowCount = rows.recordCount();
  // Field 1 is looked for before anything is built: a one-field result fails here.
  std::string labelName = rows.field(0).name();
  std::string valueName = rows.field(1).name();
  int32_t fieldCount = rows.fieldCount();
  data.seriesCount = fieldCount - 1;
  data.valueTable = tableIf((tables & kValueTable) != 0, data.rowCount + 1, 3);
  data.labelValueTable = tableIf((tables & kLabelValueTable) != 0, data.rowCount + 1, 2);
  data.seriesTable = tableIf((tables & kSeriesTable) != 0, data.rowCount + 1, fieldCount);

  // Each column by its field's name: of two fields with one name, both read the first.
  std::vector<Field> fields;
  std::vector<std::string> names;
  for (int32_t j = 0; j < fieldCount; ++j) {
    names.push_back(rows.field(j).name());
    fields.push_back(rows.field(names.back()));
  }
  rows.moveFirst();
  for (int32_t i = 1; i <= data.rowCount; ++i) {
    readRow(fields, i, data);
    rows.moveNext();
  }
  for (int32_t j = 1; data.seriesTable && j < fieldCount; ++j) {
    data.seriesTable->at(0, j) = Variant(seriesStyleFor(graph, j, names[j]));
  }
  return data;
}

}  // namespace orvo
