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
#include <cstring>
#include <limits>
#include <string_view>

namespace orvo {
namespace {

// Room for the longest plain text of a normal double below 1e15: "-0.", 307 zeros and up to
// 17 digits, or 322 decimals when written with a precision.
constexpr size_t kPlainCapacity = 352;
static_assert(kNumberTextCapacity >= kPlainCapacity);

// Copies `text` to out and gives the end.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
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

// The two digits of every number below 100, in order.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of a value below 100, with a leading zero.
void writeTwoDigits(char* out, uint32_t value) {
  std::memcpy(out, kDigitPairs + size_t{2} * value, 2);
}

// The four digits of a value below 10^4, with leading zeros.
void writeFourDigits(char* out, uint32_t value) {
  writeTwoDigits(out, value / 100);
  writeTwoDigits(out + 2, value % 100);
}

// The digits of a whole number below 2^63 in magnitude, with "-" for a negative one; the short
// ones (most numbers in markup) straight from the pairs.
char* writeInteger(char* out, int64_t value) {
  if (value < 0) *out++ = '-';
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
  if (magnitude >= 10000) return std::to_chars(out, out + 24, magnitude).ptr;
  const auto v = static_cast<uint32_t>(magnitude);
  if (v < 10) {
    *out = static_cast<char>('0' + v);
    return out + 1;
  }
  if (v < 100) {
    writeTwoDigits(out, v);
    return out + 2;
  }
  if (v < 1000) {
    *out = static_cast<char>('0' + v / 100);
    writeTwoDigits(out + 1, v % 100);
    return out + 3;
  }
  writeFourDigits(out, v);
  return out + 4;
}

// Writes "." and the `count` decimals of `fraction` (below 10^count), without trailing zeros;
// nothing when fraction is 0.
char* writeDecimals(char* out, int64_t fraction, int count) {
  if (fraction == 0) return out;
  *out = '.';
  char* const end = out + 1 + count;
  char* p = end;
  auto rest = static_cast<uint64_t>(fraction);
  for (; count >= 2; count -= 2, rest /= 100) {
    p -= 2;
    writeTwoDigits(p, static_cast<uint32_t>(rest % 100));
  }
  if (count == 1) *--p = static_cast<char>('0' + rest);
  char* last = end;
  while (last[-1] == '0') --last;  // stops at a digit: the fraction is not 0
  return last;
}

// 10^15: the 15-digit numbers lie below it.
constexpr uint64_t kFifteenDigitsEnd = 1000000000000000;

// Lays out the 15 digits of `digits` (10^14 <= digits < 10^15) as the number digits / 10^decimals
// without trailing zeros: the whole digits, then the point and the decimals left, or "0.", the
// zeros a value below 1 needs, and the digits.
char* layOutFifteenDigits(char* out, uint64_t digits, int decimals) {
  char text[32] = {};  // the digits in text[0..15); copied 16 bytes at a time
  // Four independent groups of digits rather than one chain of divisions.
  const auto high = static_cast<uint32_t>(digits / 100000000);  // the first 7 digits
  const auto low = static_cast<uint32_t>(digits % 100000000);   // the last 8
  text[0] = static_cast<char>('0' + high / 1000000);
  writeTwoDigits(text + 1, high / 10000 % 100);
  writeFourDigits(text + 3, high % 10000);
  int last = 15;
  if (low == 0) {  // a short decimal: its last 8 digits are zeros
    std::memset(text + 7, '0', 8);
    last = 7;
  } else {
    writeFourDigits(text + 7, low / 10000);
    writeFourDigits(text + 11, low % 10000);
  }
  while (text[last - 1] == '0') --last;  // stops at a digit: the first is not 0
  if (decimals < 15) {
    const int whole = 15 - decimals;
    std::memcpy(out, text, 16);
    out += whole;
    if (last <= whole) return out;
    *out++ = '.';
    std::memcpy(out, text + whole, 16);
    return out + (last - whole);
  }
  out = put(out, "0.");
  const auto zeros = static_cast<size_t>(decimals - 15);
  std::memset(out, '0', zeros);
  out += zeros;
  std::memcpy(out, text, 16);
  return out + last;
}

// A non-whole x of up to three decimals: x times 10, 100 or 1000 computed as a whole N below
// 1e15. Then x is within 2^-53 of N / 10^k relatively, while every rounding boundary of 15
// significant digits lies at least 5e-16 of the value away from a decimal of 15 digits or
// fewer such as N / 10^k: x rounds to exactly that decimal. Null, writing nothing, for any
// other x (most have more decimals).
char* writeShortDecimal(char* out, double x) {
  constexpr double kScales[] = {10, 100, 1000};
  if (!(std::fabs(x) < 1e11)) return nullptr;
  for (int k = 0; k < 3; ++k) {
    const double scaled = x * kScales[k];
    if (scaled != std::trunc(scaled)) continue;
    const auto n = static_cast<int64_t>(scaled);
    const auto scale = static_cast<int64_t>(kScales[k]);
    const int64_t magnitude = n < 0 ? -n : n;
    if (n < 0) *out++ = '-';
    out = writeInteger(out, magnitude / scale);
    return writeDecimals(out, magnitude % scale, k + 1);
  }
  return nullptr;
}

// A non-whole x with 1e-4 <= |x| < 1e15, rounded to 15 significant digits as a whole number:
// |x| times the power of ten that gives it 15 digits before the point (at most 10^18, exact as
// a double) lies below 2^50, where the computed product is within 1/16 of the exact one, so
// rounding it to a whole number gives what rounding the exact value gives unless it lies
// within 1/16 of a half; there the exact product's side of the half is found with fma. Null,
// writing nothing, outside the range: the shortest-digits path then writes x. (The doubles
// nearest to 0.1, 0.01, 0.001 and 0.0001 lie above those values, so comparing x with them
// finds its first significant digit exactly.)
char* writeScaledFifteenDigits(char* out, double x) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                       1e14, 1e15, 1e16, 1e17, 1e18};
  static constexpr double kBelowOne[] = {1e-1, 1e-2, 1e-3, 1e-4};
  const double magnitude = std::fabs(x);
  if (!(magnitude >= 1e-4 && magnitude < 1e15)) return nullptr;
  int decimals = 0;
  if (magnitude >= 1) {
    int whole = 1;  // digits before the point
    while (magnitude >= kPowers[whole]) ++whole;
    decimals = 15 - whole;
  } else {
    int zeros = 0;  // zeros after the point before the first significant digit
    while (magnitude < kBelowOne[zeros]) ++zeros;
    decimals = 15 + zeros;
  }
  const double scaled = magnitude * kPowers[decimals];
  const double below = std::floor(scaled);
  const double half = (scaled - below) - 0.5;  // exact, as is every step below
  bool up = half > 0;
  if (std::fabs(half) <= 0.0625) {
    // Near a half the product's rounding error decides: fma gives it exactly, the exact
    // product being scaled + error. An exact half goes to the even neighbour.
    const double error = std::fma(magnitude, kPowers[decimals], -scaled);
    up = half > -error || (half == -error && std::fmod(below, 2) == 1);
  }
  const auto digits = static_cast<uint64_t>(up ? below + 1 : below);
  if (x < 0) *out++ = '-';
  if (digits >= kFifteenDigitsEnd) {  // rounded up to a power of ten: 10^(15 - decimals)
    const auto unit = static_cast<int64_t>(kPowers[decimals]);
    out = writeInteger(out, static_cast<int64_t>(digits) / unit);
    return writeDecimals(out, static_cast<int64_t>(digits) % unit, decimals);
  }
  return layOutFifteenDigits(out, digits, decimals);
}

// A normal, non-whole x below 1e15 in magnitude.
char* writePlain(char* out, double x) {
  char buffer[kPlainCapacity];
  char* text = buffer + 1;  // room for a digit that rounding up adds
  char* end = std::to_chars(text, buffer + sizeof buffer, x, std::chars_format::fixed).ptr;
  char* digits = text + (x < 0 ? 1 : 0);
  // Sixteen characters with the point hold at most 15 digits, and the shortest digits of a
  // value that is not whole never end in a zero: the text is already the number text.
  if (end - digits <= 16) return put(out, std::string_view(text, end - text));
  if (cutToFifteenDigits(digits, end)) {
    if (x < 0) *out++ = '-';
    return put(out, withoutTrailingZeros(std::string_view(digits, end - digits)));
  }
  int decimals = decimalsForFifteenDigits(std::string_view(digits, end - digits));
  end = std::to_chars(text, buffer + sizeof buffer, x, std::chars_format::fixed, decimals).ptr;
  return put(out, withoutTrailingZeros(std::string_view(text, end - text)));
}

// Lays out "d.dddddddddddddde±x" (15 digits) in plain notation without trailing zeros.
char* writeScientificAsPlain(char* out, const char* text, const char* end) {
  if (*text == '-') *out++ = *text++;
  char digits[15];
  int count = 0;
  for (; *text != 'e'; ++text) {
    if (*text != '.') digits[count++] = *text;
  }
  int exponent = 0;
  for (const char* p = text + 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (text[1] == '-') exponent = -exponent;
  while (count > 1 && digits[count - 1] == '0') --count;
  const std::string_view significant(digits, static_cast<size_t>(count));
  if (exponent < 0) {
    out = put(out, "0.");
    const auto zeros = static_cast<size_t>(-exponent - 1);
    std::memset(out, '0', zeros);
    return put(out + zeros, significant);
  }
  const int wholeDigits = exponent + 1;
  if (count <= wholeDigits) {
    out = put(out, significant);
    const auto zeros = static_cast<size_t>(wholeDigits - count);
    std::memset(out, '0', zeros);
    return out + zeros;
  }
  out = put(out, significant.substr(0, static_cast<size_t>(wholeDigits)));
  *out++ = '.';
  return put(out, significant.substr(static_cast<size_t>(wholeDigits)));
}

// A subnormal x, or one of 1e15 and above in magnitude.
char* writeFifteenDigits(char* out, double x) {
  char buffer[32];  // "-d.dddddddddddddde-308"
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14).ptr;
  return writeScientificAsPlain(out, buffer, end);
}

}  // namespace

std::string numberText(double x) {
  std::string out;
  appendNumberText(out, x);
  return out;
}

void appendNumberText(std::string& out, double x) {
  char text[kNumberTextCapacity];
  out.append(text, static_cast<size_t>(writeNumberText(text, x) - text));
}

char* writeNumberText(char* out, double x) {
  const double magnitude = std::fabs(x);
  if (x == 0) {
    *out = '0';  // -0 included
    return out + 1;
  }
  if (!std::isfinite(x)) {
    return put(out, std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity"));
  }
  if (magnitude >= 1e15 || magnitude < std::numeric_limits<double>::min()) {
    return writeFifteenDigits(out, x);
  }
  if (x == std::trunc(x)) return writeInteger(out, static_cast<int64_t>(x));
  if (char* end = writeShortDecimal(out, x)) return end;
  if (char* end = writeScaledFifteenDigits(out, x)) return end;
  return writePlain(out, x);
}

}  // namespace orvo
