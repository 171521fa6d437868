// Conversions between Variant kinds, following the scripting platform's rules:
// - CInt/CLng round to nearest with halves to even and fail with overflow (6) outside range;
// - a text converts when it reads as a number (surrounding blanks, sign, digits, one decimal
//   point, optional exponent), otherwise type mismatch (13);
// - Empty converts to 0 or ""; Null fails with invalid use of Null (94) where a number or a
//   text is required; Boolean True is -1;
// - an Object converts through its default value (Object::value()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/number_text.h"  // numberText, the text form CStr gives a number
#include "platform/variant.h"

namespace orvo {

int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
double CDbl(const Variant& v);
bool CBool(const Variant& v);
std::string CStr(const Variant& v);
// A Date variant: a Date as it is, a number as a day count, a text read as a date.
Variant CDate(const Variant& v);

// The platform's IsNumeric: true for numbers, Booleans, Empty and texts that read as numbers;
// false for Null, Dates, objects, arrays and other texts.
bool IsNumeric(const Variant& v);
// True for a Date, or a text that reads as a date.
bool IsDate(const Variant& v);

// x rounded toward minus infinity, keeping the kind of a number (Int(-2.5) is -3).
Variant Int(const Variant& v);

// Rounds to nearest with halves to even (the rounding of CInt and CLng).
double roundHalfEven(double x);

// Reads a whole text as a number, or nothing when it does not read as one.
std::optional<double> parseNumber(std::string_view text);

// Comparison with the platform's rules: two texts compare by their bytes (code points),
// a text with a number compares as numbers (the text must read as one), Empty is 0 or "".
// Returns <0, 0 or >0. Null on either side fails with invalid use of Null (94).
int compare(const Variant& a, const Variant& b);
bool equals(const Variant& a, const Variant& b);

}  // namespace orvo
