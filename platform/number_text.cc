// The number text form, written straight from std::to_chars.
//
// A normal double below 1e15 takes its shortest round-trip digits in plain notation. When they
// are 15 significant digits or fewer they are exactly the value rounded to 15 digits: two
// 15-digit decimals of one decade lie further apart than one unit in the last place of the
// double, so the shortest text that reads back as the value is also the nearest 15-digit one.
// Longer shortest digits (16 or 17) are cut to 15 in place: they round the same way as the
// exact value, since a 16-digit half between them and the value would itself read back as the
// value and would have been the shorter text. Only when they end in a single 5 right after the
// 15th digit (the value may lie on either side of that half, or on it) is the value written
// again with exactly as many decimals as 15 digits need. Subnormal values (whose shortest
// digits can be fewer than their 15 correct ones) and values of 1e15 and above (whose plain
// notation has no decimals to cut) take 15 digits in scientific notation, laid out plain.
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace orvo {
namespace {

// Room for the longest plain text of a normal double below 1e15: "-0.", 307 zeros and up to
// 17 digits, or 322 decimals when written with a precision.
constexpr size_t kPlainCapacity = 352;

void appendInteger(std::string& out, int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The index of the first significant digit of a plain text without sign.
size_t firstSignificant(std::string_view plain) {
  size_t i = 0;
  while (i < plain.size() && (plain[i] == '0' || plain[i] == '.')) ++i;
  return i;
}

// Where the 15th significant digit of a plain text without sign ends, or npos when the text
// has 15 significant digits or fewer. A text of 1 or more has its point within its first 16
// characters (the value lies below 1e15), so the 15 digits end at 15 when the point is there
// and at 16 otherwise; a text below 1 ("0.00ddd") has them 15 after its first significant
// digit.
size_t endOfFifteenDigits(std::string_view plain) {
  const size_t first = firstSignificant(plain);
  size_t end = first + 15;
  if (first == 0) end = plain.size() > 15 && plain[15] == '.' ? 15 : 16;
  return end < plain.size() ? end : std::string_view::npos;
}

// Adds one in the last place of the digits before cut. A carry out of the first digit (all
// of them were 9) writes a 1 at digits[-1], which the caller must have room for, and returns
// true.
bool roundUp(char* digits, size_t cut) {
  for (size_t i = cut; i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits[-1] = '1';
  return true;
}

// Cuts the shortest plain digits (without sign) to 15 significant digits in place, moving
// end, and moves digits back by one when rounding up added a leading digit. False when they
// end in a single 5 right after the 15th digit; the digits are then left as they are.
bool cutToFifteenDigits(char*& digits, char*& end) {
  std::string_view plain(digits, end - digits);
  size_t cut = endOfFifteenDigits(plain);
  if (cut == std::string_view::npos) return true;
  size_t next = plain[cut] == '.' ? cut + 1 : cut;
  if (plain[next] == '5' && next + 1 == plain.size()) return false;
  end = digits + cut;
  if (plain[next] >= '5' && roundUp(digits, cut)) --digits;
  return true;
}

// The decimals that 15 significant digits of a plain text without sign need.
int decimalsForFifteenDigits(std::string_view plain) {
  size_t first = firstSignificant(plain);
  size_t point = plain.find('.');
  if (first < point) return 15 - static_cast<int>(point);
  return static_cast<int>(first - point - 1) + 15;
}

// Drops the trailing zeros of the decimals, and the point when no decimal is left.
std::string_view withoutTrailingZeros(std::string_view plain) {
  if (plain.back() != '0' || plain.find('.') == std::string_view::npos) return plain;
  size_t last = plain.find_last_not_of('0');
  if (plain[last] == '.') --last;
  return plain.substr(0, last + 1);
}

// A non-whole x of up to three decimals: x times 10, 100 or 1000 computed as a whole N below
// 1e15. Then x is within 2^-53 of N / 10^k relatively, while every rounding boundary of 15
// significant digits lies at least 5e-16 of the value away from a decimal of 15 digits or
// fewer such as N / 10^k: x rounds to exactly that decimal. False, writing nothing, for any
// other x (most have more decimals).
bool appendShortDecimal(std::string& out, double x) {
  constexpr double kScales[] = {10, 100, 1000};
  if (!(std::fabs(x) < 1e11)) return false;
  for (int k = 0; k < 3; ++k) {
    const double scaled = x * kScales[k];
    if (scaled != std::trunc(scaled)) continue;
    const auto n = static_cast<int64_t>(scaled);
    const auto scale = static_cast<int64_t>(kScales[k]);
    int64_t fraction = (n < 0 ? -n : n) % scale;
    if (n < 0) out += '-';
    appendInteger(out, (n < 0 ? -n : n) / scale);
    if (fraction == 0) return true;
    char decimals[4] = {'.', '0', '0', '0'};
    int count = k + 1;
    for (int i = count; i >= 1; --i, fraction /= 10) decimals[i] = static_cast<char>('0' + fraction % 10);
    while (decimals[count] == '0') --count;
    out.append(decimals, static_cast<size_t>(count) + 1);
    return true;
  }
  return false;
}

// A non-whole x with 1 <= |x| < 1e15, rounded to 15 significant digits as a whole number:
// |x| times the power of ten that gives it 15 digits before the point lies below 2^50, where
// the product is within 1/16 of the exact one, so rounding the product to a whole number gives
// what rounding the exact value gives unless the product lies within 1/8 of a half. False,
// writing nothing, there and outside the range: the exact path then writes x.
bool appendScaledFifteenDigits(std::string& out, double x) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double magnitude = std::fabs(x);
  if (!(magnitude >= 1 && magnitude < 1e15)) return false;
  int whole = 1;  // digits before the point
  while (magnitude >= kPowers[whole]) ++whole;
  const int decimals = 15 - whole;
  const double scaled = magnitude * kPowers[decimals];
  const double below = std::floor(scaled);
  if (std::fabs((scaled - below) - 0.5) <= 0.125) return false;
  const auto digits = static_cast<int64_t>(scaled - below < 0.5 ? below : below + 1);
  const auto unit = static_cast<int64_t>(kPowers[decimals]);
  if (x < 0) out += '-';
  appendInteger(out, digits / unit);
  int64_t fraction = digits % unit;
  if (fraction == 0) return true;
  char text[16];
  text[0] = '.';
  for (int i = decimals; i >= 1; --i, fraction /= 10) text[i] = static_cast<char>('0' + fraction % 10);
  int last = decimals;
  while (text[last] == '0') --last;
  out.append(text, static_cast<size_t>(last) + 1);
  return true;
}

// A normal, non-whole x below 1e15 in magnitude.
void appendPlain(std::string& out, double x) {
  char buffer[kPlainCapacity];
  char* text = buffer + 1;  // room for a digit that rounding up adds
  char* end = std::to_chars(text, buffer + sizeof buffer, x, std::chars_format::fixed).ptr;
  char* digits = text + (x < 0 ? 1 : 0);
  // Sixteen characters with the point hold at most 15 digits, and the shortest digits of a
  // value that is not whole never end in a zero: the text is already the number text.
  if (end - digits <= 16) {
    out.append(text, end);
    return;
  }
  if (cutToFifteenDigits(digits, end)) {
    if (x < 0) out += '-';
    out.append(withoutTrailingZeros(std::string_view(digits, end - digits)));
    return;
  }
  int decimals = decimalsForFifteenDigits(std::string_view(digits, end - digits));
  end = std::to_chars(text, buffer + sizeof buffer, x, std::chars_format::fixed, decimals).ptr;
  out.append(withoutTrailingZeros(std::string_view(text, end - text)));
}

// Lays out "d.dddddddddddddde±x" (15 digits) in plain notation without trailing zeros.
void appendScientificAsPlain(std::string& out, const char* text, const char* end) {
  if (*text == '-') out += *text++;
  char digits[15];
  int count = 0;
  for (; *text != 'e'; ++text) {
    if (*text != '.') digits[count++] = *text;
  }
  int exponent = 0;
  for (const char* p = text + 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (text[1] == '-') exponent = -exponent;
  while (count > 1 && digits[count - 1] == '0') --count;
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, count);
    return;
  }
  int wholeDigits = exponent + 1;
  if (count <= wholeDigits) {
    out.append(digits, count);
    out.append(static_cast<size_t>(wholeDigits - count), '0');
  } else {
    out.append(digits, wholeDigits);
    out += '.';
    out.append(digits + wholeDigits, count - wholeDigits);
  }
}

// A subnormal x, or one of 1e15 and above in magnitude.
void appendFifteenDigits(std::string& out, double x) {
  char buffer[32];  // "-d.dddddddddddddde-308"
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14).ptr;
  appendScientificAsPlain(out, buffer, end);
}

}  // namespace

std::string numberText(double x) {
  std::string out;
  appendNumberText(out, x);
  return out;
}

void appendNumberText(std::string& out, double x) {
  double magnitude = std::fabs(x);
  if (x == 0) {
    out += '0';  // -0 included
  } else if (!std::isfinite(x)) {
    out += std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
  } else if (magnitude >= 1e15 || magnitude < std::numeric_limits<double>::min()) {
    appendFifteenDigits(out, x);
  } else if (x == std::trunc(x)) {
    appendInteger(out, static_cast<int64_t>(x));
  } else if (!appendShortDecimal(out, x) && !appendScaledFifteenDigits(out, x)) {
    appendPlain(out, x);
  }
}

}  // namespace orvo
