// Reading a chart's result rows into ValueTable, LabelValueTable and SeriesTable in one walk
// over the rows.
#include "render/chart_data.h"

#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/page_bounds.h"
#include "platform/result_bounds.h"
#include "render/chart_tables.h"

namespace orvo {

namespace {

// Fills row i of the tables built from the recordset's current row: every field is read at
// most once, the value (field 1) converted with CLng in every row, the label (field 0) and
// the series cells copied into their places. Returns the heap bytes the copies took.
size_t readRow(const std::vector<Field>& fields, int32_t i, ChartData& data) {
  const Variant& labelValue = fields[0].value();
  size_t copied = 0;
  Variant number(static_cast<int>(CLng(fields[1].value())));
  const size_t labelBytes = heapBytesOf(labelValue);
  if (data.valueTable) {
    data.valueTable->at(i, 1) = number;
    data.valueTable->at(i, 2) = labelValue;
    copied += labelBytes;
  }
  if (data.labelValueTable) {
    data.labelValueTable->at(i, 0) = labelValue;
    data.labelValueTable->at(i, 1) = number;
    copied += labelBytes;
  }
  if (data.seriesTable) {
    data.seriesTable->at(i, 0) = labelValue;
    copied += labelBytes;
    for (size_t j = 1; j < fields.size(); ++j) {
      const Variant& value = fields[j].value();
      data.seriesTable->at(i, static_cast<int32_t>(j)) = value;
      copied += heapBytesOf(value);
    }
  }
  return copied;
}

// Rows between two charges of what the copies took and two looks at the page's deadline.
constexpr int32_t kRowsPerCharge = 1024;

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
  // The tables count against the page before they take their room.
  const size_t columns = ((tables & kValueTable) != 0 ? 3 : 0) +
                         ((tables & kLabelValueTable) != 0 ? 2 : 0) +
                         ((tables & kSeriesTable) != 0 ? static_cast<size_t>(fieldCount) : 0);
  chargePage(columns * (static_cast<size_t>(data.rowCount) + 1) * sizeof(Variant));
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
  size_t copied = 0;
  for (int32_t i = 1; i <= data.rowCount; ++i) {
    copied += readRow(fields, i, data);
    rows.moveNext();
    if (i % kRowsPerCharge == 0 || i == data.rowCount) {
      chargePage(copied);
      copied = 0;
      checkPageTime();
    }
  }
  for (int32_t j = 1; data.seriesTable && j < fieldCount; ++j) {
    data.seriesTable->at(0, j) = Variant(seriesStyleFor(graph, j, names[j]));
  }
  return data;
}

}  // namespace orvo
