// Text forms shared by the console's list and editor: stored values as text and
// percent-encoding for values in link addresses (HTML escaping is platform/text.h's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/variant.h"

namespace orvo {

// A stored value as text: Null (and Empty) as empty text, anything else in the platform's
// text form (dates as "2026-01-05 13:05:00", numbers in the number text form).
std::string storedText(const Variant& value);

// `text` with the ASCII characters that would break a query string (blank % & # + ' " < >)
// written as %XX; every other character is kept as it is.
std::string queryValue(std::string_view text);

// A request text read as a number and rounded halves to even, as CInt and CLng convert it;
// nothing, instead of an error, when it is no number or the result lies outside [low, high].
std::optional<int32_t> wholeNumber(std::string_view text, int32_t low, int32_t high);

}  // namespace orvo
