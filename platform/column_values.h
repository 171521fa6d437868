// The value kinds an engine gives its numbers, shared by every engine so that a number reads
// the same from SQLite as through ODBC.
#pragma once

#include <cstdint>

#include "platform/variant.h"

namespace orvo {

// A whole number: Long, or Double when it does not fit 32 bits.
Variant wholeValue(int64_t x);
// A SMALLINT value: Integer, widened rather than cut when the value is larger.
Variant smallValue(int64_t x);
// A NUMERIC value: Long when whole and within 32 bits, else Double.
Variant numericValue(double x);

}  // namespace orvo
