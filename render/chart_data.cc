// Reading a chart's result rows into ValueTable, LabelValueTable and SeriesTable: first the
// value and label walk over all rows, then one walk per field for the series columns.
#include "render/chart_data.h"

#include <string>
#include <vector>

#include "platform/convert.h"
#include "render/chart_tables.h"

namespace orvo {

namespace {

// Fills (i, 1) and (i, 2) of ValueTable and (i, 0) and (i, 1) of LabelValueTable for every
// row i from 1, walking from the first row.
void readValuesAndLabels(Recordset& rows, Field label, Field value, ChartData& data) {
  rows.moveFirst();
  for (int32_t i = 1; i <= data.rowCount; ++i) {
    int32_t number = CLng(value.value());
    const Variant& labelValue = label.value();
    data.valueTable->at(i, 1) = Variant(static_cast<int>(number));
    data.valueTable->at(i, 2) = labelValue;
    data.labelValueTable->at(i, 0) = labelValue;
    data.labelValueTable->at(i, 1) = Variant(static_cast<int>(number));
    rows.moveNext();
  }
}

// Fills column j of SeriesTable from `field`, walking from the first row.
void readSeriesColumn(Recordset& rows, Field field, int32_t j, ChartData& data) {
  rows.moveFirst();
  for (int32_t i = 1; i <= data.rowCount; ++i) {
    data.seriesTable->at(i, j) = field.value();
    rows.moveNext();
  }
}

}  // namespace

ChartData readChartData(Graph& graph, Recordset& rows) {
  ChartData data;
  data.rowCount = rows.recordCount();
  // Field 1 is looked for before anything is built: a one-field result fails here.
  std::string labelName = rows.field(0).name();
  std::string valueName = rows.field(1).name();
  int32_t fieldCount = rows.fieldCount();
  data.seriesCount = fieldCount - 1;
  data.valueTable = std::make_shared<VariantArray>(data.rowCount + 1, 3);
  data.labelValueTable = std::make_shared<VariantArray>(data.rowCount + 1, 2);
  data.seriesTable = std::make_shared<VariantArray>(data.rowCount + 1, fieldCount);

  readValuesAndLabels(rows, rows.field(labelName), rows.field(valueName), data);
  for (int32_t j = 0; j < fieldCount; ++j) {
    const std::string& name = rows.field(j).name();
    readSeriesColumn(rows, rows.field(name), j, data);
    if (j >= 1) data.seriesTable->at(0, j) = Variant(seriesStyleFor(graph, j, name));
  }
  return data;
}

}  // namespace orvo
