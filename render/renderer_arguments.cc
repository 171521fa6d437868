// Reading the renderers' arguments.
#include "render/renderer_arguments.h"

#include <algorithm>

#include "platform/convert.h"
#include "platform/error.h"

namespace orvo {

const VariantArray& tableOf(const Variant& table) {
  if (!table.isArray() || !table.array()) raise(errc::kTypeMismatch);
  return *table.array();
}

std::vector<double> readValues(const VariantArray& valueTable, int32_t rows) {
  // Clamping keeps a negative count from wrapping to a huge size: -1 gives one unused slot and no
  // reads, 3 gives four slots.
  std::vector<double> values(static_cast<size_t>(std::max(rows, 0)) + 1);
  for (int32_t i = 1; i <= rows; ++i) values[static_cast<size_t>(i)] = CDbl(valueTable.at(i, 1));
  return values;
}

std::string_view textOf(const Variant& value, std::string& scratch) {
  // A text is viewed in place, so the result depends on `value` staying alive; a converted one
  // holds only until `scratch` next changes.
  if (value.isString()) return value.str();
  if (value.isNull()) return {};
  scratch = CStr(value);
  return scratch;
}

bool isStyle(const Variant& tableType, std::string_view style) {
  return tableType.isString() && tableType.str() == style;
}

}  // namespace orvo
