// CSV text of a result.
#include "images/csv_text.h"

#include <vector>

#include "platform/convert.h"
#include "platform/page_bounds.h"

namespace orvo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Rows between two charges of the text's room to the page and two looks at its deadline.
constexpr size_t kRowsPerCharge = 1024;

void appendValue(std::string& out, const Variant& value) {
  // Null and empty values leave the field blank between its commas, just as an empty string does.
  if (value.isNull() || value.isEmpty()) return;
  appendCsvField(out, value.isString() ? value.str() : CStr(value));
}

}  // namespace

// Quotes are added only around a field holding a comma, a quote or a line break, and inner quotes
// are doubled: a"b becomes "a""b".
void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string csvOfRows(Recordset& rows) {
  std::string out(kUtf8Bom);
  const int32_t count = rows.fieldCount();
  std::vector<Field> fields;
  fields.reserve(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j) {
    // The Field objects are fetched once and kept; value() in the loop below reads them anew for
    // each row.
    fields.push_back(rows.field(j));
    if (j > 0) out += ',';
    appendCsvField(out, fields.back().name());
  }
  out += kLineEnd;
  size_t charged = 0;
  size_t row = 0;
  for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
    for (int32_t j = 0; j < count; ++j) {
      if (j > 0) out += ',';
      appendValue(out, fields[static_cast<size_t>(j)].value());
    }
    out += kLineEnd;
    if (++row % kRowsPerCharge == 0) {
      // Charges just the capacity gained since the last charge, so the charges add up to the final
      // capacity.
      chargePage(out.capacity() - charged);
      charged = out.capacity();
      checkPageTime();
    }
  }
  // Covers the rows after the last full 1024, and the whole text when there are fewer.
  chargePage(out.capacity() - charged);
  return out;
}

}  // namespace orvo
