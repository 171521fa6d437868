// percentText: decimal rounding and grouping of a percentage done on its 15-digit text, so
// the result is what a reader of that text would round to, not what the binary double is.
#include "render/percent_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/convert.h"

namespace orvo {
namespace {

// Room for the hundredths of the longest number text: the plain digits of the largest double
// (309) or the decimals of the smallest one, and a carry.
constexpr size_t kDigitRoom = 512;

// The magnitude in hundredths as plain digits, rounded half away from zero on the text
// "whole[.fraction]", written into `room` (kDigitRoom bytes; the first is kept for a carry).
std::string_view hundredths(std::string_view magnitude, char* room) {
  const size_t point = std::min(magnitude.find('.'), magnitude.size());
  const std::string_view whole = magnitude.substr(0, std::min(point, kDigitRoom - 4));
  const std::string_view fraction =
      point < magnitude.size() ? magnitude.substr(point + 1) : std::string_view();
  char* begin = room + 1;
  char* end = std::copy(whole.begin(), whole.end(), begin);
  *end++ = fraction.size() > 0 ? fraction[0] : '0';
  *end++ = fraction.size() > 1 ? fraction[1] : '0';
  if (fraction.size() > 2 && fraction[2] >= '5') {
    char* digit = end;
    while (digit != begin && digit[-1] == '9') *--digit = '0';
    if (digit == begin) {
      *--begin = '1';
    } else {
      ++digit[-1];
    }
  }
  return {begin, static_cast<size_t>(end - begin)};
}

// Appends whole digits without leading zeros (at least "0"), grouped by three with ",".
void appendGroupedWhole(std::string& out, std::string_view digits) {
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  digits.remove_prefix(first);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
}

}  // namespace

std::string percentText(double percent) {
  // The number text of one call, kept by the thread so that its room is not made anew.
  thread_local std::string text;
  text.clear();
  appendNumberText(text, percent);
  if (!std::isfinite(percent)) return text;
  const bool negative = text.front() == '-';
  char room[kDigitRoom];
  std::string_view all = hundredths(std::string_view(text).substr(negative ? 1 : 0), room);
  std::string out;
  if (negative && all.find_first_not_of('0') != std::string_view::npos) out += '-';
  // The whole part has at least one digit, since the number text always has one.
  appendGroupedWhole(out, all.substr(0, all.size() - 2));
  out += '.';
  out += all.substr(all.size() - 2);
  return out;
}

}  // namespace orvo
