// Text forms of stored values in console markup.
#include "console/console_text.h"

#include "platform/convert.h"

namespace orvo {

std::string storedText(const Variant& value) {
  // Null is answered here, so CStr never receives it.
  if (value.isNull()) return std::string();
  return CStr(value);
}

std::string queryValue(std::string_view text) {
  constexpr std::string_view kReserved = " %&#+'\"<>";
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (kReserved.find(c) == std::string_view::npos) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    // High four bits first, then the low four: '&' is 0x26 and becomes %26.
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::optional<int32_t> wholeNumber(std::string_view text, int32_t low, int32_t high) {
  std::optional<double> number = parseNumber(text);
  if (!number) return std::nullopt;
  // Rounding comes before the range test: with high 5, 5.5 becomes 6 and is refused.
  const double rounded = roundHalfEven(*number);
  // The negated test also refuses NaN, and it must precede the cast, which is undefined for values
  // outside int32_t.
  if (!(rounded >= low && rounded <= high)) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

}  // namespace orvo
