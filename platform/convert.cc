// Conversions between Variant kinds, the reading of number texts, the number text form and
// comparison, with the rules of the scripting platform.
#include "platform/convert.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/date.h"
#include "platform/dispatch.h"
#include "platform/error.h"
#include "platform/text.h"

namespace orvo {
namespace {

// The automation date range: 100-01-01 to 9999-12-31.
constexpr double kMinDateDays = -657434;
// The fraction lets any time of day on the last date pass the check in CDate, while 2958466, the
// following midnight, is refused.
constexpr double kMaxDateDays = 2958465.99999999;

// Two kinds of failure are kept apart because textToNumber raises a different error for each;
// IsNumeric and parseNumber treat both as "not a number".
enum class NumberRead { kOk, kNotNumber, kOverflow };

// Checks the shape [sign] digits [. digits] [e [sign] digits] (at least one mantissa digit)
// of a text without surrounding blanks.
bool hasNumberShape(std::string_view s) {
  // std::from_chars alone would also take "inf" and "nan" and stop quietly at trailing characters,
  // so the shape is settled first. ".5" and "5." pass; "." fails for want of a digit, "1e" for
  // want of an exponent.
  size_t i = 0;
  auto digitsFrom = [&](size_t& k) {
    size_t start = k;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    return k - start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissaDigits = digitsFrom(i);
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissaDigits += digitsFrom(i);
  }
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digitsFrom(i) == 0) return false;
  }
  return i == s.size();
}

// True when a number text that is out of range is so by being too large rather than too
// small: the decimal exponent of its first significant digit is positive.
bool isTooLarge(std::string_view s) {
  // The text must have passed hasNumberShape: s[0] and the character after an "e" are read without
  // a bounds check. Example: "1e400" counts 1 integer digit plus 400, giving 401, too large;
  // "0.001e-400" gives -2 - 400 = -402, too small.
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  while (i < s.size() && s[i] == '0') ++i;
  long exponent = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++exponent;
  // Zeros after the point count only while no significant digit has come before it; in "12.003"
  // they say nothing about the magnitude.
  if (exponent == 0 && i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] == '0'; ++i) --exponent;
  }
  size_t e = s.find_first_of("eE");
  if (e != std::string_view::npos) {
    // std::from_chars accepts a "-" but no "+", so only a plus sign is stepped over.
    const char* first = s.data() + e + 1 + (s[e + 1] == '+');
    long written = 0;
    // Since the shape is known to be right, this fails only when the exponent does not fit a long;
    // its sign then decides the direction.
    if (std::from_chars(first, s.data() + s.size(), written).ec != std::errc()) {
      written = *first == '-' ? -100000 : 100000;  // beyond any double either way
    }
    exponent += written;
  }
  return exponent > 0;
}

NumberRead readNumber(std::string_view text, double& value) {
  text = trimSpacesAndTabs(text);
  if (!hasNumberShape(text)) return NumberRead::kNotNumber;
  // A leading "+" belongs to the accepted shape but not to what std::from_chars reads.
  std::string_view digits = text[0] == '+' ? text.substr(1) : text;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The same error code reports too large and too small, and value is left unset in both cases. A
  // too small number reads as zero with its sign kept: "-1e-400" becomes -0.0.
  if (error == std::errc::result_out_of_range) {
    if (isTooLarge(text)) return NumberRead::kOverflow;
    value = text[0] == '-' ? -0.0 : 0.0;
    return NumberRead::kOk;
  }
  if (error != std::errc() || end != digits.data() + digits.size()) return NumberRead::kNotNumber;
  return NumberRead::kOk;
}

double textToNumber(std::string_view text) {
  double value = 0;
  switch (readNumber(text, value)) {
    case NumberRead::kOk:
      return value;
    case NumberRead::kOverflow:
      raise(errc::kOverflow);
    case NumberRead::kNotNumber:
      break;
  }
  raise(errc::kTypeMismatch);
}

// The default value of an object variant; "Nothing" fails with 91.
Variant objectValue(const Variant& v) {
  if (!v.object()) raise(errc::kObjectNotSet);
  return v.object()->value();
}

// The value as a number: Empty is 0, True is -1, a Date its day count, a text must read.
double toNumber(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return 0;
    case VarType::Null:
      raise(errc::kInvalidUseOfNull);
    case VarType::Integer:
      return v.integer();
    case VarType::Long:
      return v.lng();
    case VarType::Double:
      return v.dbl();
    case VarType::String:
      return textToNumber(v.str());
    case VarType::Date:
      return v.dateDays();
    case VarType::Boolean:
      return v.boolean() ? -1 : 0;
    case VarType::Object:
      // Recursion lets a default value that is itself an object be resolved in turn.
      return toNumber(objectValue(v));
    case VarType::Array:
      break;
  }
  raise(errc::kTypeMismatch);
}

// A number rounded halves to even, failing with overflow outside [low, high].
double roundInRange(double x, double low, double high) {
  double rounded = roundHalfEven(x);
  // The range applies after rounding: for CInt 32767.4 passes as 32767 and -32768.5 as -32768, but
  // 32767.5 becomes 32768 and overflows. The negated test also refuses NaN, which compares false
  // with both bounds.
  if (!(rounded >= low && rounded <= high)) raise(errc::kOverflow);
  return rounded;
}

int compareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A variant reduced to what comparison sees: Empty, a text or a number.
Variant comparable(const Variant& v) {
  // Dates and Booleans fall to the default branch and become numbers, so True equals -1. Empty
  // stays Empty because compare decides from the other side whether it means "" or 0.
  switch (v.type()) {
    case VarType::Null:
      raise(errc::kInvalidUseOfNull);
    case VarType::Object:
      return comparable(objectValue(v));
    case VarType::Array:
      raise(errc::kTypeMismatch);
    case VarType::Empty:
    case VarType::String:
      return v;
    default:
      return Variant(toNumber(v));
  }
}

// Only ASCII letters are folded, so `word` must be given in lower case. When the result is false,
// value is left untouched.
bool isBooleanText(std::string_view text, bool& value) {
  text = trimSpacesAndTabs(text);
  auto equalsWord = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 0x20) : text[i];
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equalsWord("true"))
    value = true;
  else if (equalsWord("false"))
    value = false;
  else
    return false;
  return true;
}

}  // namespace

double roundHalfEven(double x) {
  // Testing the fraction avoids adding 0.5 first, which would itself round 0.49999999999999994 up
  // to 1. Halves: 2.5 has below 2, even, and gives 2; 3.5 gives 4; -2.5 has below -3, odd, and
  // gives -2.
  double below = std::floor(x);
  double fraction = x - below;  // exact for every finite x
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

int16_t CInt(const Variant& v) {
  if (v.type() == VarType::Integer) return v.integer();
  // The range check must come before the cast, as converting a double outside the target type is
  // undefined.
  return static_cast<int16_t>(roundInRange(toNumber(v), -32768.0, 32767.0));
}

int32_t CLng(const Variant& v) {
  if (v.type() == VarType::Long) return v.lng();
  return static_cast<int32_t>(roundInRange(toNumber(v), -2147483648.0, 2147483647.0));
}

double CDbl(const Variant& v) { return toNumber(v); }

bool CBool(const Variant& v) {
  if (v.type() == VarType::Boolean) return v.boolean();
  // The object is resolved before the word test, so a default value of "true" is read as a word
  // instead of failing in toNumber.
  if (v.type() == VarType::Object) return CBool(objectValue(v));
  bool word = false;
  if (v.isString() && isBooleanText(v.str(), word)) return word;
  // Other texts must read as numbers: "2" is True, "0" is False and "abc" raises a type mismatch.
  return toNumber(v) != 0;
}

std::string CStr(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return std::string();
    case VarType::Null:
      raise(errc::kInvalidUseOfNull);
    case VarType::Integer:
      return std::to_string(v.integer());
    case VarType::Long:
      return std::to_string(v.lng());
    case VarType::Double:
      return numberText(v.dbl());
    case VarType::String:
      return v.str();
    case VarType::Date:
      return dateText(v.dateDays());
    case VarType::Boolean:
      return v.boolean() ? "True" : "False";
    case VarType::Object:
      return CStr(objectValue(v));
    case VarType::Array:
      break;
  }
  raise(errc::kTypeMismatch);
}

Variant CDate(const Variant& v) {
  switch (v.type()) {
    case VarType::Date:
      return v;
    case VarType::Null:
      raise(errc::kInvalidUseOfNull);
    case VarType::String: {
      std::optional<double> days = parseDate(v.str());
      if (!days) raise(errc::kTypeMismatch);
      return Variant::date(*days);
    }
    case VarType::Object:
      return CDate(objectValue(v));
    default: {
      // Empty becomes day 0 and True day -1; an array is refused inside toNumber.
      double days = toNumber(v);
      if (!(days >= kMinDateDays && days <= kMaxDateDays)) raise(errc::kOverflow);
      return Variant::date(days);
    }
  }
}

bool IsNumeric(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Boolean:
      return true;
    case VarType::String: {
      double value = 0;
      // A text too large for a double, such as "1e400", is not numeric here, whereas CDbl reports
      // it as overflow.
      return readNumber(v.str(), value) == NumberRead::kOk;
    }
    default:
      return false;
  }
}

bool IsDate(const Variant& v) {
  if (v.type() == VarType::Date) return true;
  return v.isString() && parseDate(v.str()).has_value();
}

Variant Int(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return Variant(short{0});
    // Null passes through instead of raising, unlike in the C... conversions.
    case VarType::Null:
    case VarType::Integer:
    case VarType::Long:
      return v;
    case VarType::Double:
      return Variant(std::floor(v.dbl()));
    case VarType::String:
      // A text always yields a Double, even when the result is whole: "-2.5" gives -3 as a Double.
      return Variant(std::floor(textToNumber(v.str())));
    case VarType::Date:
      // Flooring drops the time of day; before day 0 it moves to the lower day number, so -1.25
      // becomes -2.
      return Variant::date(std::floor(v.dateDays()));
    case VarType::Boolean:
      return Variant(static_cast<short>(v.boolean() ? -1 : 0));
    case VarType::Object:
      return Int(objectValue(v));
    case VarType::Array:
      break;
  }
  raise(errc::kTypeMismatch);
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  if (readNumber(text, value) != NumberRead::kOk) return std::nullopt;
  return value;
}

int compare(const Variant& a, const Variant& b) {
  // Both sides are reduced before either is examined, so a Null or an array fails whatever the
  // other side holds.
  Variant left = comparable(a);
  Variant right = comparable(b);
  bool leftText = left.isString() || left.isEmpty();
  bool rightText = right.isString() || right.isEmpty();
  // Two texts are never compared as numbers: "10" sorts before "9", but "10" against the number 9
  // is greater. Empty against Empty also lands here and is equal.
  if (leftText && rightText) {
    // The views point into left and right, which must outlive them. An Empty side holds no text,
    // so it gets an empty view.
    std::string_view l = left.isString() ? std::string_view(left.str()) : std::string_view();
    std::string_view r = right.isString() ? std::string_view(right.str()) : std::string_view();
    int order = l.compare(r);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  // An Empty facing a number counts as 0 here; a text that does not read as a number raises a type
  // mismatch.
  return compareNumbers(toNumber(left), toNumber(right));
}

// Errors of compare come through: "abc" against 5 raises a type mismatch rather than giving false.
bool equals(const Variant& a, const Variant& b) { return compare(a, b) == 0; }

}  // namespace orvo
