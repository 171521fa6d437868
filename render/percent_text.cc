// percentText: decimal rounding and grouping of a percentage done on its 15-digit text, so
// the result is what a reader of that text would round to, not what the binary double is.
#include "render/percent_text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/convert.h"

namespace orvo {
namespace {

// Adds one unit in the last place of a string of decimal digits, growing it on a carry.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The magnitude in hundredths as plain digits, rounded half away from zero on the text
// "whole[.fraction]".
std::string hundredths(std::string_view magnitude) {
  const size_t point = magnitude.find('.');
  std::string_view whole = magnitude.substr(0, point);
  std::string fraction(point == std::string_view::npos ? "" : magnitude.substr(point + 1));
  fraction.resize(std::max<size_t>(fraction.size(), 3), '0');
  std::string digits(whole);
  digits.append(fraction, 0, 2);
  if (fraction[2] >= '5') incrementDigits(digits);
  return digits;
}

// Whole digits without leading zeros (at least "0"), grouped by three with ",".
std::string groupedWhole(std::string_view digits) {
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  digits.remove_prefix(first);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string percentText(double percent) {
  std::string text = numberText(percent);
  if (!std::isfinite(percent)) return text;
  const bool negative = text.front() == '-';
  std::string digits = hundredths(std::string_view(text).substr(negative ? 1 : 0));
  digits.insert(0, 3 - std::min<size_t>(digits.size(), 3), '0');  // at least "0" + 2 decimals
  const std::string_view all(digits);
  std::string out;
  if (negative && all.find_first_not_of('0') != std::string_view::npos) out += '-';
  out += groupedWhole(all.substr(0, all.size() - 2));
  out += '.';
  out += all.substr(all.size() - 2);
  return out;
}

}  // namespace orvo
