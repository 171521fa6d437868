// The code a stored chart kind names, read as the console compares it with 1 to 5.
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

}  // namespace

int chartKindCode(const Variant& stored) {
  std::optional<double> number = kindNumber(stored);
  if (!number) return 0;
  for (const ChartKindCaption& kind : kChartKinds) {
    if (*number == kind.code) return kind.code;
  }
  return 0;
}

std::string_view chartKindCaption(const Variant& stored) {
  int code = chartKindCode(stored);
  return code == 0 ? std::string_view() : kChartKinds[code - 1].caption;
}

}  // namespace orvo
