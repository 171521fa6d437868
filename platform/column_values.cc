// Value kinds of engine numbers.
#include "platform/column_values.h"

#include <cmath>
#include <limits>

namespace orvo {

Variant wholeValue(int64_t x) {
  if (x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max()) {
    return Variant(static_cast<int32_t>(x));
  }
  return Variant(static_cast<double>(x));
}

Variant smallValue(int64_t x) {
  if (x >= std::numeric_limits<int16_t>::min() && x <= std::numeric_limits<int16_t>::max()) {
    return Variant(static_cast<short>(x));
  }
  return wholeValue(x);
}

Variant numericValue(double x) {
  // The range is checked before the cast: a value outside it (or not finite) has no int32_t.
  if (x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x)) {
    return Variant(static_cast<int32_t>(x));
  }
  return Variant(x);
}

}  // namespace orvo
