// The kind a stored chart kind value names, read as the console compares it with 1 to 5.
#include "console/chart_kinds.h"

#include <optional>

#include "platform/convert.h"

namespace orvo {

namespace {

std::optional<double> kindNumber(const Variant& stored) {
  if (stored.isNumber()) return CDbl(stored);
  if (stored.isString()) return parseNumber(stored.str());
  return std::nullopt;
}

const ChartKind* kindNamed(const Variant& stored) {
  std::optional<double> number = kindNumber(stored);
  return number ? chartKindCoded(*number) : nullptr;
}

}  // namespace

int chartKindCode(const Variant& stored) {
  const ChartKind* kind = kindNamed(stored);
  return kind ? kind->code : 0;
}

std::string_view chartKindCaption(const Variant& stored) {
  const ChartKind* kind = kindNamed(stored);
  return kind ? kind->caption : std::string_view();
}

}  // namespace orvo
