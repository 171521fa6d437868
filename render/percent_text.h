// The percentage text of the pie chart's legend and leaders: a percentage written with
// exactly two decimals, in the Chinese (PRC) regional number form.
// Thread safety: keeps no state.
#pragma once

#include <string>

namespace orvo {

// `percent` written as its number text (15 significant digits), then rounded half away
// from zero to two decimals on that decimal text, so 2.675 gives "2.68" although the double
// lies just below it. The whole part has a leading 0 below 1 and "," between groups of
// thousands; negatives have a leading "-" ("-1,234.50"), but a result that rounds to zero is
// "0.00". A value that is not finite is written in the number text form unchanged.
std::string percentText(double percent);

}  // namespace orvo
