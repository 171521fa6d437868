// Looking up the kind of chart a stored kind value names.
#include "render/chart_kinds.h"

#include "platform/convert.h"

namespace orvo {

const ChartKind* chartKindCoded(double number) {
  for (const ChartKind& kind : kChartKinds) {
    if (number == kind.code) return &kind;
  }
  return nullptr;
}

// An empty kind selects none without being read as a number, which would fail for Null.
const ChartKind* chartKindOf(const Variant& stored) {
  if (stored.isNull() || (stored.isString() && stored.str().empty())) return nullptr;
  return chartKindCoded(CDbl(stored));
}

}  // namespace orvo
