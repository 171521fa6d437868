// Dates and numbers: a date read and written reads back as the same day and time; a number
// read and written in the number text form reads back within its 15 significant digits.
#include <cmath>

#include "platform/convert.h"
#include "platform/date.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::string_view text = fuzz::asText(data, size);
  if (std::optional<double> date = parseDate(text)) {
    std::optional<double> again = parseDate(dateText(*date));
    fuzz::check(again.has_value(), "a written date reads back");
    fuzz::check(std::fabs(*again - *date) < 1.0 / 86400, "to the same second");
  }
  if (std::optional<double> number = parseNumber(text); number && std::isfinite(*number)) {
    std::string written = numberText(*number);
    std::optional<double> again = parseNumber(written);
    fuzz::check(again.has_value(), "a written number reads back");
    double tolerance = std::fabs(*number) * 1e-14;
    fuzz::check(std::fabs(*again - *number) <= tolerance, "within 15 digits");
    fuzz::check(written.find_first_of("eE,") == std::string::npos, "plain digits");
  }
  return 0;
}
